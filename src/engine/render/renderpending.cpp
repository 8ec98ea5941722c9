// Stand-ins for the materials and effects modules (see renderpending.h). Frames drawn through them are
// honest: every queued item is drawn once, with its material's texture, opaque and depth-tested, by the
// device's fixed-function subset.
#include "engine/render/renderpending.h"

#include <algorithm>

#include "engine/core/zeerror.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/zeapi.h"
#include "engine/render/zerndr.h"
#include "engine/render/zerndritem.h"

// ---------------------------------------------------------------------------------------------------
// pending: the materials module. One frame list in queue order, drawn by ZeMtlFlushPlanes with the
// depth-sorted items last, far to near.

int ZeMtlScreenCopyCount;

namespace {

struct FrameEntry {
    ZeRndrGeomItem* item;
    ZeMtl* material;
    float depth;
};
FrameEntry s_frameList[ZE_RNDR_ITEMS];
int s_frameCount;
int s_sortedOrder[ZE_RNDR_ITEMS];
uint32_t s_reportedFrame = ~0u;

void Append(ZeMtl* material, ZeRndrGeomItem* item) {
    if (!material || !item) return;
    if (s_frameCount >= ZE_RNDR_ITEMS) {
        if (s_reportedFrame != ZeRndrFrameNumber()) {
            ZE_ERROR("ZeMtl - the frame list holds %d items; the item is not drawn", ZE_RNDR_ITEMS);
            s_reportedFrame = ZeRndrFrameNumber();
        }
        return;
    }
    const bool sorted = (item->flags & ZE_RNDR_ITEM_DEPTH_SORTED) != 0;
    s_frameList[s_frameCount++] = FrameEntry{item, material, sorted ? ZeRndrItemDepth(item) : 0.0f};
}

DWORD AlphaFunction(uint32_t atst) {
    static const DWORD kFunctions[8] = {D3DCMP_NEVER, D3DCMP_ALWAYS,       D3DCMP_LESS,    D3DCMP_LESSEQUAL,
                                        D3DCMP_EQUAL, D3DCMP_GREATEREQUAL, D3DCMP_GREATER, D3DCMP_NOTEQUAL};
    return kFunctions[atst & 7];
}

}  // namespace

void ZeMtlAddItem(ZeMtl* material, ZeRndrGeomItem* item) { Append(material, item); }
void ZeMtlAddFaceOn(ZeMtl* material, ZeRndrGeomItem* item) {
    if (material && item) {
        item->cellsAcross = material->cellsAcross;
        item->cellsDown = material->cellsDown;
    }
    Append(material, item);
}

int ZeMtlFlushPlanes() {
    ZeRndrFlushPrepare();
    ZeMtlScreenCopyCount = 0;
    int sortedCount = 0;
    for (int i = 0; i < s_frameCount; ++i) {
        const FrameEntry& entry = s_frameList[i];
        if (entry.item->flags & ZE_RNDR_ITEM_DEPTH_SORTED) {
            s_sortedOrder[sortedCount++] = i;
            continue;
        }
        ZeMtlApply(entry.material);
        ZeRndrItem(entry.item);
    }
    std::stable_sort(s_sortedOrder, s_sortedOrder + sortedCount,
                     [](int a, int b) { return s_frameList[a].depth > s_frameList[b].depth; });
    for (int i = 0; i < sortedCount; ++i) {
        const FrameEntry& entry = s_frameList[s_sortedOrder[i]];
        ZeMtlApply(entry.material);
        ZeRndrItem(entry.item);
    }
    s_frameCount = 0;
    return 0;
}

void ZeMtlClearBuckets() { s_frameCount = 0; }
int ZeMtlPendingItemCount() { return s_frameCount; }
ZeRndrGeomItem* ZeMtlPendingItem(int index) {
    return index >= 0 && index < s_frameCount ? s_frameList[index].item : nullptr;
}
ZeMtl* ZeMtlPendingMaterial(int index) {
    return index >= 0 && index < s_frameCount ? s_frameList[index].material : nullptr;
}

void ZeMtlApply(const ZeMtl* material) {
    ZeMtlSetTextureStages(material);
    ZeMtlSetRenderState(material);
}

void ZeMtlSetTextureStages(const ZeMtl* material) {
    d3dSetTexture(0, material && material->tid > 0 ? ZeTexGetD3DTexture(material->tid) : nullptr);
    d3dSetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d3dSetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d3dSetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    d3dSetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    d3dSetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    d3dSetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    d3dSetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
}

void ZeMtlSetRenderState(const ZeMtl*) {
    d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    d3dSetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
    d3dSetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3dSetRenderState(D3DRS_LIGHTING, 0);
}

void ZeMtlSetAlphaTest(const ZeMtl* material) {
    const uint32_t atst = material ? material->attrib.atst() : 1;
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, atst != 1 ? 1 : 0);
    if (atst == 1) return;
    d3dSetRenderState(D3DRS_ALPHAFUNC, AlphaFunction(atst));
    d3dSetRenderState(D3DRS_ALPHAREF, std::min<DWORD>(2 * material->attrib.alphaRef(), 255));
}

void ZeMtlSetAlphaFail(const ZeMtl* material) {
    const uint32_t atst = material ? material->attrib.atst() : 1;
    static const DWORD kInverse[8] = {D3DCMP_ALWAYS,   D3DCMP_NEVER, D3DCMP_GREATEREQUAL, D3DCMP_GREATER,
                                      D3DCMP_NOTEQUAL, D3DCMP_LESS,  D3DCMP_LESSEQUAL,    D3DCMP_EQUAL};
    d3dSetRenderState(D3DRS_ALPHAFUNC, kInverse[atst & 7]);
    const uint32_t afail = material ? material->attrib.afail() : 0;
    d3dSetRenderState(D3DRS_COLORWRITEENABLE, afail == 1   ? DWORD(D3DCOLORWRITEENABLE_ALL)
                                              : afail == 3 ? DWORD(D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_GREEN |
                                                                   D3DCOLORWRITEENABLE_BLUE)
                                                           : 0);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, afail == 2 ? 1 : 0);
}

void ZeMtlRemoveFromRenderPlane(ZeMtl*) {}
void ZeMtlSetRenderPlane(ZeMtl* material, int plane) {
    if (material) material->flags = static_cast<uint16_t>((material->flags & ~0xFF0u) | ((plane & 0xFF) << 4));
}
int ZeMtlGetPlane(const ZeMtl* material) { return material ? static_cast<int8_t>((material->flags >> 4) & 0xFF) : 0; }
void ZeMtlRefresh(ZeMtl*) {}
void ZeMtlBloomItemsReset() {}
ZeGeom* ZeMtlImmediateGeom(ZeMtl*) {
    ZE_WARNING("needs investigating");
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------
// pending: the effects module. Every item is drawn by the fixed-function subset in one pass: world =
// the item's matrix (each instance's for bursts, the identity for face-on quads, whose vertices are in
// world space), view and projection from the state block, stage 0 modulating texture and vertex colour.
// Skinned and blend items cannot be skinned that way: they are counted and not drawn.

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
    d3dSetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    d3dSetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    d3dSetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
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
