// The vertex declaration table and the frame loop's lost-device check.
#include "engine/render/zeapi.h"

#include "engine/core/zeerror.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"

namespace {

// Keeps one device vertex declaration per type number, built from a constant table of element
// layouts. ZeWin32CreateVertexDeclarations fills the slots, and drawing code then selects one by
// number through ZeWin32SetVertexDeclaration. The slots must be filled before the first selection
// and again whenever they have been released.
IDirect3DVertexDeclaration9* s_declarations[VTXDCL_COUNT];

// Pastes the short names onto the Direct3D prefixes, so FLOAT3 becomes D3DDECLTYPE_FLOAT3 and
// POSITION becomes D3DDECLUSAGE_POSITION.
#define ZE_ELEMENT(stream, offset, type, usage, index) \
    { stream, offset, D3DDECLTYPE_##type, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_##usage, index }

// Each offset is the sum of the sizes before it: 12 for the position, 12 for the normal and 4 for
// the colour put the uv at 28.
const D3DVERTEXELEMENT9 kTc1[] = {ZE_ELEMENT(0, 0, FLOAT3, POSITION, 0), ZE_ELEMENT(0, 12, FLOAT3, NORMAL, 0),
                                  ZE_ELEMENT(0, 24, D3DCOLOR, COLOR, 0), ZE_ELEMENT(0, 28, FLOAT2, TEXCOORD, 0),
                                  D3DDECL_END()};
const D3DVERTEXELEMENT9 kTc1Stream2[] = {ZE_ELEMENT(0, 0, FLOAT3, POSITION, 0), ZE_ELEMENT(0, 12, FLOAT3, NORMAL, 0),
                                         ZE_ELEMENT(0, 24, D3DCOLOR, COLOR, 0), ZE_ELEMENT(0, 28, FLOAT2, TEXCOORD, 0),
                                         ZE_ELEMENT(1, 0, FLOAT3, TEXCOORD, 1), D3DDECL_END()};
const D3DVERTEXELEMENT9 kTc1Water[] = {ZE_ELEMENT(0, 0, FLOAT3, POSITION, 0), ZE_ELEMENT(0, 12, FLOAT3, NORMAL, 0),
                                       ZE_ELEMENT(0, 24, D3DCOLOR, COLOR, 0), ZE_ELEMENT(0, 28, FLOAT2, TEXCOORD, 0),
                                       ZE_ELEMENT(1, 0, FLOAT1, TEXCOORD, 1), D3DDECL_END()};
#define ZE_SK3TC1_ELEMENTS                                                                           \
    ZE_ELEMENT(0, 0, FLOAT3, POSITION, 0), ZE_ELEMENT(0, 12, FLOAT3, BLENDWEIGHT, 0),              \
        ZE_ELEMENT(0, 24, UBYTE4, BLENDINDICES, 0), ZE_ELEMENT(0, 28, FLOAT3, NORMAL, 0),          \
        ZE_ELEMENT(0, 40, D3DCOLOR, COLOR, 0), ZE_ELEMENT(0, 44, FLOAT2, TEXCOORD, 0)
const D3DVERTEXELEMENT9 kSk3Tc1[] = {ZE_SK3TC1_ELEMENTS, D3DDECL_END()};
const D3DVERTEXELEMENT9 kSk3Tc1BlendStream2[] = {ZE_SK3TC1_ELEMENTS, ZE_ELEMENT(1, 0, FLOAT3, TEXCOORD, 1),
                                                 ZE_ELEMENT(2, 0, FLOAT3, TEXCOORD, 2), D3DDECL_END()};
const D3DVERTEXELEMENT9 kSk3Tc1Stream2[] = {ZE_SK3TC1_ELEMENTS, ZE_ELEMENT(1, 0, FLOAT3, TEXCOORD, 1), D3DDECL_END()};
// POSITIONT marks positions that are already in screen space, so the device skips vertex
// transformation. The offsets 0, 16 and 20 must match ZeVtx2D.
const D3DVERTEXELEMENT9 kTltc1[] = {ZE_ELEMENT(0, 0, FLOAT4, POSITIONT, 0), ZE_ELEMENT(0, 16, D3DCOLOR, COLOR, 0),
                                    ZE_ELEMENT(0, 20, FLOAT2, TEXCOORD, 0), D3DDECL_END()};
const D3DVERTEXELEMENT9 kLc1[] = {ZE_ELEMENT(0, 0, FLOAT3, POSITION, 0), ZE_ELEMENT(0, 12, D3DCOLOR, COLOR, 0),
                                  ZE_ELEMENT(0, 16, FLOAT2, TEXCOORD, 0), D3DDECL_END()};

// Types 8 and 9 share a layout: stream 1 holds the geometry's float3 stream or the blended positions.
const D3DVERTEXELEMENT9* const kLayouts[VTXDCL_COUNT] = {
    nullptr,           kTc1,           kTc1Stream2, kTc1Water, nullptr, kSk3Tc1, nullptr, kSk3Tc1BlendStream2,
    kSk3Tc1Stream2,    kSk3Tc1Stream2, kTltc1,      kLc1};

}  // namespace

void ZeWin32CreateVertexDeclarations() {
    // Releasing first lets this be called again without leaking the old declarations.
    ZeWin32ReleaseVertexDeclarations();
    for (int type = 0; type < VTXDCL_COUNT; ++type) {
        // Types 0, 4 and 6 have no layout, and their slots stay null.
        if (kLayouts[type]) d3dCreateVertexDeclaration(kLayouts[type], &s_declarations[type]);
    }
}

void ZeWin32ReleaseVertexDeclarations() {
    // The loop variable is a reference to the pointer, so the release acts on the table's slot and
    // not on a copy.
    for (IDirect3DVertexDeclaration9*& declaration : s_declarations) ZeD3DRelease(&declaration);
}

void ZeWin32SetVertexDeclaration(int type) {
    IDirect3DVertexDeclaration9* declaration = ZeWin32GetVertexDeclaration(type);
    if (!declaration) {
        ZE_WARNING("Attempted to set NULL vertex declaration VTXDCLTYPE<%i>", type);
        // The declaration set before stays in force.
        return;
    }
    d3dSetVertexDeclaration(declaration);
}

IDirect3DVertexDeclaration9* ZeWin32GetVertexDeclaration(int type) {
    // Null stands for both a number out of range and an empty slot.
    return type >= 0 && type < VTXDCL_COUNT ? s_declarations[type] : nullptr;
}
