// The stand-in for the effects module (see renderpending.h): queued items are drawn by the device's
// fixed-function subset in one pass, with the states their material applied.
#include "engine/render/renderpending.h"

#include "engine/core/zeerror.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/zeapi.h"
#include "engine/render/zerndr.h"
#include "engine/render/zerndritem.h"

// ---------------------------------------------------------------------------------------------------
// pending: the effects module. Every item is drawn by the fixed-function subset in one pass: world =
// the item's matrix (each instance's for bursts, the identity for face-on quads, whose vertices are in
// world space), view and projection from the state block; the texture stages are those its material's
// ZeMtlApply set (texture and vertex colour). Skinned and blend items cannot be skinned that way: they
// are counted and not drawn.

struct ZeShader {
    int unused;
};

namespace {
ZeShader s_fixedFunction;
}

int ZeEffectSelect(const ZeRndrGeomItem*) { return -1; }
ZeShader* ZeShaderGet(int) { return &s_fixedFunction; }

int ZeShaderSetup(ZeShader*, ZeRndrGeomItem* item) {
    if (!item) return 2;
    if (item->type == ZE_RNDR_SKINNED || item->type == ZE_RNDR_BLENDED) {
        ZeRndrStatsCount(ZE_RNDR_STAT_SKINNED_NOT_DRAWN);
        return 2;
    }
    const ZeMtx* world = item->attachedPart || !item->matrix ? ZeRndrIdentity() : item->matrix;
    d3dSetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(world));
    if (item->stateBlock) {
        d3dSetTransform(D3DTS_VIEW, reinterpret_cast<const D3DMATRIX*>(&item->stateBlock->view));
        d3dSetTransform(D3DTS_PROJECTION, reinterpret_cast<const D3DMATRIX*>(&item->stateBlock->projection));
    }
    d3dSetRenderState(D3DRS_LIGHTING, 0);
    if (item->geometry && item->geometry->vertexType == ZEVT_TC1) ZeWin32SetVertexDeclaration(VTXDCL_TC1);
    return 1;
}

void ZeShaderTeardown(ZeShader*, ZeRndrGeomItem*) {}
int ZeShaderBegin(ZeShader*, DWORD) { return 1; }
void ZeShaderBeginPass(ZeShader*, int) {}
void ZeShaderEndPass(ZeShader*) {}
void ZeShaderEnd(ZeShader*) {}
void ZeShaderCommitChanges(ZeShader*) {}
void ZeShaderSetWorld(ZeShader*, const ZeMtx* matrix) {
    d3dSetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(matrix));
}
void ZeShaderSetDiffuseTexture(ZeShader*, IDirect3DBaseTexture9* texture) { d3dSetTexture(0, texture); }
IDirect3DTexture9* ZeEffectsWhiteTexture() { return nullptr; }
void ZeEffectsScreenCopy(int) {}
