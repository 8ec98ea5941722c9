#include "engine/render/zerndritem.h"

#include <cmath>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeapi.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zeapishader.h"
#include "engine/render/zecamera.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zerndrstore.h"
#include "engine/render/zetex.h"

namespace {

ZeRndrStats s_stats;
int s_screenCopyOnce;
IDirect3DVertexBuffer9* s_quadVB;
// The face-on vertex array: six vertices per quad.
ZeVtxLC1 s_faceOnVertices[6 * ZE_RNDR_FACEON_QUADS];
// Transformed copies of the immediate calls' vertices.
enum { kImmediateVertices = 1024 };
ZeVtxTLTC1 s_stripCopy[kImmediateVertices];
ZeVtxTC1 s_linesCopy[ZE_RNDR_LINES3D_MAX];
// The state block of objects drawn at once.
ZeRndrStateBlock s_drawNowBlock;

uint32_t SwapRedBlue(uint32_t colour) {
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

// Inside a run of the material system (ZeRndrRunBegin to ZeRndrRunEnd) nothing but the items sets device
// state, so a one-pass effect's pass stays open after an item for the next items of the run set up as it
// was (ZeShaderSameSetUp): they upload their matrices and draw, without the whole set-up, the pass's
// states and the shader binds. The pass is closed by the run's end or by any other item.
// Between the runs of a flush (ZeRndrRunsBegin to ZeRndrRunsEnd) the material system sets only device
// states, so the pass outlasts its run: the next run's first item, when its set-up differs from the pass's
// first item's only by its material (ZeShaderSameSetUpButMaterial), takes the pass up again with its
// material's values, the pass's states applied over the material's (ZeShaderResumePass).
int s_inRun;
int s_inRuns;                // between ZeRndrRunsBegin and ZeRndrRunsEnd
int s_shadersLeftBound;      // a pass closed between runs left its shaders bound
ZeShader* s_openShader;      // the effect whose pass is open for the run's next items, or null
ZeShader* s_leftShader;      // the effect whose pass an earlier run left open (device states set since), or null
ZeRndrGeomItem s_openFirst;  // the item that opened the pass, or the last that took it up again
uint32_t s_openStages;       // the texture stages the open pass binds when it begins (again)
// Stage textures set for runs while s_leftShader's pass binds its own there (ZeRndrSetRunStageTexture).
enum { kHeldStages = 2 };
uint32_t s_heldStages;  // bit per stage
IDirect3DBaseTexture9* s_heldTextures[kHeldStages];

void ClosePass() {
    ZeShader* shader = s_openShader ? s_openShader : s_leftShader;
    if (!shader) return;
    s_openShader = s_leftShader = nullptr;
    ZeRndrSetHeldStageTextures();
    ZeShaderEndPass(shader);
    if (s_inRuns) {
        ZeShaderEndKeepingShaders(shader);
        s_shadersLeftBound = 1;
    } else {
        ZeShaderEnd(shader);
    }
    ZeShaderTeardown(shader, &s_openFirst);
}

// Runs the item's effect around draw(shader): set-up (2 skips the item), the passes, the tear-down; or
// only draw(shader) in the pass the previous item of a run left open; or, for a run's first item, in the
// pass an earlier run of the flush left open, taken up again. mayStayOpen: the item type allows its pass
// to stay open.
template <class Draw>
int RunEffect(ZeRndrGeomItem* item, bool mayStayOpen, Draw draw) {
    if (ZeShader* open = s_openShader) {
        // The same id is the same effect object (the one that opened its pass had a valid id).
        if (item->effectId == s_openFirst.effectId && mayStayOpen && ZeShaderContinuePass(open, item, &s_openFirst)) {
            draw(open);
            ZeRndrStatsCount(ZE_RNDR_STAT_ITEMS_DRAWN);
            return 1;
        }
        ClosePass();
    }
    ZeShader* shader = ZeShaderGet(item->effectId);
    if (s_leftShader) {
        if (s_inRun && s_leftShader == shader && mayStayOpen &&
            ZeShaderSameSetUpButMaterial(shader, item, &s_openFirst)) {
            s_leftShader = nullptr;
            s_openShader = shader;
            s_heldStages = 0;  // the pass binds its own textures there again
            ZeShaderResumePass(shader, item);
            s_openFirst = *item;
            draw(shader);
            ZeRndrStatsCount(ZE_RNDR_STAT_ITEMS_DRAWN);
            return 1;
        }
        ClosePass();
    }
    if (ZeShaderSetup(shader, item) == 2) return 0;
    const int passes = ZeShaderBegin(shader, 1);
    const bool stayOpen = s_inRun && mayStayOpen && passes == 1 && ZeShaderPassMayStayOpen(shader, item);
    for (int pass = 0; pass < passes; ++pass) {
        ZeShaderBeginPass(shader, pass);
        draw(shader);
        if (stayOpen) {
            s_openShader = shader;
            s_openStages = PlatEffectPassTextureStages(shader->effect);
            s_openFirst = *item;
            ZeRndrStatsCount(ZE_RNDR_STAT_ITEMS_DRAWN);
            return 1;
        }
        ZeShaderEndPass(shader);
    }
    ZeShaderEnd(shader);
    ZeShaderTeardown(shader, item);
    ZeRndrStatsCount(ZE_RNDR_STAT_ITEMS_DRAWN);
    return 1;
}

// The block's indexed draw (inline: it is the item loop's draw).
[[gnu::always_inline]] inline void DrawIndexed(const ZePrim* block) {
    if (block->d3dType != D3DPT_TRIANGLELIST && block->d3dType != D3DPT_TRIANGLESTRIP) {
        ZE_ERROR("unknwon vertex type");
        return;
    }
    if (block->primitiveCount <= 0 || block->vertexCount <= 0) {
        ZE_ERROR("ZeRndrDrawGeomItem - a block of %d primitives over %d vertices is not drawn", block->primitiveCount,
                 block->vertexCount);
        return;
    }
    d3dDrawIndexedPrimitive(static_cast<D3DPRIMITIVETYPE>(block->d3dType), 0, static_cast<UINT>(block->minIndex),
                            static_cast<UINT>(block->vertexCount), static_cast<UINT>(block->startIndex),
                            static_cast<UINT>(block->primitiveCount));
}

// Binds the geometry's vertex buffer at the block's first vertex; 0 (reported) without one, or for a first
// vertex no buffer can hold (a block the loader let through unchecked because it draws nothing).
int BindVertices(const ZeGeom* geometry, const ZePrim* block) {
    IDirect3DVertexBuffer9* buffer = ZeGeomVertexBufferOf(geometry->vertexBuffer);
    const int stride = ZeVtxStride(geometry->vertexType);
    const int64_t offset = int64_t(stride) * block->firstVertex;
    if (!buffer || stride <= 0 || offset < 0 || offset > int64_t(UINT32_MAX)) {
        ZE_ERROR("i don't have a vb");
        return 0;
    }
    d3dSetStreamSource(0, buffer, static_cast<UINT>(offset), static_cast<UINT>(stride));
    return 1;
}

// The buffers a geometry's handles name, resolved for its first block: the previous geometry item of a
// run keeps its own, and the next naming the same handles, vertex type and first vertex (as a run's
// parts of one model do) takes them without the table lookups. Only a run's items keep it, and the run's
// start and end (or, for the runs of a flush, their start and end) forget it, so a handle released outside
// a run is looked up again.
struct Binding {
    uint32_t vertexHandle, indexHandle;
    int vertexType, firstVertex;
    IDirect3DVertexBuffer9* vertices;  // null: nothing kept
    UINT offset, stride;
    IDirect3DIndexBuffer9* indices;
};
Binding s_binding;

// Whether the kept binding was resolved for the handles, vertex type and first vertex of the block.
[[gnu::always_inline]] inline bool BindingNames(const ZeGeom* geometry, const ZePrim* block) {
    return s_binding.vertexHandle == geometry->vertexBuffer && s_binding.indexHandle == geometry->indexBuffer &&
           s_binding.vertexType == geometry->vertexType && s_binding.firstVertex == block->firstVertex;
}

// Whether the binding kept from the run's previous geometry item is the block's.
[[gnu::always_inline]] inline bool KeptBindingIs(const ZeGeom* geometry, const ZePrim* block) {
    return s_inRun && s_binding.vertices && BindingNames(geometry, block);
}

// The binding of the geometry's block; null (reported) without a vertex buffer or for a first vertex
// no buffer can hold.
const Binding* ResolveBinding(const ZeGeom* geometry, const ZePrim* block) {
    if (KeptBindingIs(geometry, block)) return &s_binding;
    IDirect3DVertexBuffer9* buffer = ZeGeomVertexBufferOf(geometry->vertexBuffer);
    const int stride = ZeVtxStride(geometry->vertexType);
    const int64_t offset = int64_t(stride) * block->firstVertex;
    if (!buffer || stride <= 0 || offset < 0 || offset > int64_t(UINT32_MAX)) {
        s_binding.vertices = nullptr;
        ZE_ERROR("i don't have a vb");
        return nullptr;
    }
    s_binding = Binding{geometry->vertexBuffer,
                        geometry->indexBuffer,
                        geometry->vertexType,
                        block->firstVertex,
                        buffer,
                        static_cast<UINT>(offset),
                        static_cast<UINT>(stride),
                        ZeGeomIndexBufferOf(geometry->indexBuffer)};
    return &s_binding;
}

// The texture a face-on part's material binds: its table texture, its scene's for ids with bit 15, the
// back-buffer texture for -1, the effect layer's white texture for none.
IDirect3DBaseTexture9* MaterialTexture(const ZeMtl* material) {
    if (!material || material->tid == 0) return ZeEffectsWhiteTexture();
    if (material->tid == -1) return ZeTexGetD3DTexture(1);
    if (material->tid & 0x8000) {
        const int32_t* table = material->sceneTextures.get();
        return table ? ZeTexGetD3DTexture(table[material->tid & 0x7FFF]) : nullptr;
    }
    return ZeTexGetD3DTexture(material->tid);
}

// Draws count face-on vertices by the material's alpha settings: blend mode 10 once with depth write on
// (alpha test greater-or-equal 128 when the test is off); any other mode once, and again for the pixels
// that failed the alpha test when it is on.
void DrawFaceOnVertices(const ZeMtl* material, int count) {
    if (count <= 0) return;
    const UINT triangles = static_cast<UINT>(count / 3);
    const uint32_t atst = material ? material->attrib.atst() : 1;
    if (atst == 1)
        d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    else
        ZeMtlSetAlphaTest(material);
    if (!material || material->attrib.alpha() != 10) {
        d3dDrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, s_faceOnVertices, sizeof(ZeVtxLC1));
        if (atst != 1) {
            DWORD colourWrite = D3DCOLORWRITEENABLE_ALL, depthWrite = 1;
            d3dGetRenderState(D3DRS_COLORWRITEENABLE, &colourWrite);
            d3dGetRenderState(D3DRS_ZWRITEENABLE, &depthWrite);
            ZeMtlSetAlphaFail(material);
            d3dDrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, s_faceOnVertices, sizeof(ZeVtxLC1));
            d3dSetRenderState(D3DRS_COLORWRITEENABLE, colourWrite);
            d3dSetRenderState(D3DRS_ZWRITEENABLE, depthWrite);
        }
        return;
    }
    if (atst == 1) {
        d3dSetRenderState(D3DRS_ALPHATESTENABLE, 1);
        d3dSetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
        d3dSetRenderState(D3DRS_ALPHAREF, 128);
    }
    DWORD depthWrite = 1;
    d3dGetRenderState(D3DRS_ZWRITEENABLE, &depthWrite);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
    d3dDrawPrimitiveUP(D3DPT_TRIANGLELIST, triangles, s_faceOnVertices, sizeof(ZeVtxLC1));
    d3dSetRenderState(D3DRS_ZWRITEENABLE, depthWrite);
}

// Expands and draws one part's quads at the matrix (rotation and scale of its axes, its translation).
void DrawFaceOnPart(const ZeFaceOnPart* part, const ZeMtx* m) {
    const ZeFaceOnItem* items = part->items.get();
    if (!items || part->itemCount <= 0) {
        ZE_ERROR("ZeRndrDrawFaceOnItem - a face-on part without items is not drawn");
        return;
    }
    const float l0 = m->m[0][0] * m->m[0][0] + m->m[0][1] * m->m[0][1] + m->m[0][2] * m->m[0][2];
    const float l1 = m->m[1][0] * m->m[1][0] + m->m[1][1] * m->m[1][1] + m->m[1][2] * m->m[1][2];
    const float l2 = m->m[2][0] * m->m[2][0] + m->m[2][1] * m->m[2][1] + m->m[2][2] * m->m[2][2];
    const float s = 0.5f * std::sqrt((l0 + l1 + l2) * 0.333333f);
    const ZeMtl* material = part->material.get();
    int written = 0;
    for (int i = 0; i < part->itemCount; ++i) {
        const ZeFaceOnItem& quad = items[i];
        const float w = s * quad.width, h = s * quad.height;
        ZeVec3 world, right, up, c;
        ZeVec3MtxTransform(&world, &quad.position, m);
        ZeCameraFaceOnAxes(&world, &right, &up, &c);
        ZeVec3 wr, hu;
        ZeVec3Scale(&wr, &right, w);
        ZeVec3Scale(&hu, &up, h);
        auto corner = [&](float sr, float su) {
            return ZeVec3{c.x + sr * wr.x + su * hu.x, c.y + sr * wr.y + su * hu.y, c.z + sr * wr.z + su * hu.z};
        };
        ZeVtxLC1* v = &s_faceOnVertices[6 * written];
        v[0] = {corner(-1, 1), quad.colour, 1.0f, 0.0f};
        v[1] = {corner(1, -1), quad.colour, 0.0f, 1.0f};
        v[2] = {corner(1, 1), quad.colour, 0.0f, 0.0f};
        v[3] = {corner(-1, 1), quad.colour, 1.0f, 0.0f};
        v[4] = {corner(-1, -1), quad.colour, 1.0f, 1.0f};
        v[5] = {corner(1, -1), quad.colour, 0.0f, 1.0f};
        if (++written == ZE_RNDR_FACEON_QUADS) {
            DrawFaceOnVertices(material, 6 * written);
            written = 0;
        }
    }
    DrawFaceOnVertices(material, 6 * written);
}

// A face-on item: the part list from the item's part (type 4) or its part alone at every instance
// matrix (type 6).
int DrawFaceOns(ZeRndrGeomItem* item) {
    ClosePass();
    const ZeFaceOnPart* first = item->attachedPart;
    if (!first || !item->matrix) {
        ZE_ERROR("ZeRndrDrawFaceOnItem - the item has no part or matrix");
        return 0;
    }
    ZeWin32SetVertexDeclaration(VTXDCL_LC1);
    ZeShader* shader = ZeShaderGet(item->effectId);
    ZeShaderSetup(shader, item);
    const int passes = ZeShaderBegin(shader, 1);
    const bool bindTexture = item->effectId != 22;
    if (bindTexture) ZeShaderSetDiffuseTexture(shader, MaterialTexture(first->material.get()));
    const bool burst = item->type == ZE_RNDR_BURST_ATTACHED;
    const int instances = burst ? item->instanceCount : 1;
    for (int pass = 0; pass < passes; ++pass) {
        ZeShaderBeginPass(shader, pass);
        const ZeMtl* last = nullptr;
        for (int instance = 0; instance < instances; ++instance) {
            for (const ZeFaceOnPart* part = first; part; part = burst ? nullptr : part->next.get()) {
                const ZeMtl* material = part->material.get();
                if (material != last || !last) {
                    ZeMtlApply(material);
                    if (bindTexture) ZeShaderSetDiffuseTexture(shader, MaterialTexture(material));
                    ZeShaderCommitChanges(shader);
                    last = material;
                }
                DrawFaceOnPart(part, &item->matrix[instance]);
            }
        }
        ZeShaderEndPass(shader);
    }
    ZeShaderEnd(shader);
    ZeShaderTeardown(shader, item);
    ZeRndrStatsCount(ZE_RNDR_STAT_ITEMS_DRAWN);
    return 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Items.

namespace {
// Effects that read a copy of the screen behind the item: effects 12 and 5 take it before the first such
// item of each flush, effects 25 and 26 once until ZeRndrScreenCopyOnceReset. Their items never continue
// an open pass, since taking the copy closes it.
[[gnu::always_inline]] inline bool CopiesScreenPerFrame(int effectId) { return effectId == 12 || effectId == 5; }
[[gnu::always_inline]] inline bool CopiesScreenOnce(int effectId) { return effectId == 25 || effectId == 26; }
}  // namespace

namespace {
int DrawItemOfItsType(ZeRndrGeomItem* item);

// A mirrored item turns its faces' winding round: it is drawn alone (no pass stays open over it) with the
// cull mode the run set reversed, which is then restored.
[[gnu::noinline, gnu::cold]] int DrawMirrored(ZeRndrGeomItem* item) {
    ClosePass();
    DWORD cull = D3DCULL_CCW;
    d3dGetRenderState(D3DRS_CULLMODE, &cull);
    const DWORD reversed = cull == D3DCULL_CCW ? DWORD(D3DCULL_CW) : cull == D3DCULL_CW ? DWORD(D3DCULL_CCW) : cull;
    d3dSetRenderState(D3DRS_CULLMODE, reversed);
    const int drawn = DrawItemOfItsType(item);
    ClosePass();
    d3dSetRenderState(D3DRS_CULLMODE, cull);
    return drawn;
}
}  // namespace

int ZeRndrItem(ZeRndrGeomItem* item) {
    if (!item) return 0;
    if (item->flags & ZE_RNDR_ITEM_MIRRORED) [[unlikely]]
        return DrawMirrored(item);
    return DrawItemOfItsType(item);
}

namespace {
int DrawItemOfItsType(ZeRndrGeomItem* item) {
    if (CopiesScreenPerFrame(item->effectId)) {
        if (ZeMtlScreenCopyCount == 0) {
            ClosePass();
            ZeEffectsScreenCopy(0);
        }
        ++ZeMtlScreenCopyCount;
    }
    if (CopiesScreenOnce(item->effectId) && !s_screenCopyOnce) {
        ClosePass();
        ZeEffectsScreenCopy(1);
        s_screenCopyOnce = 1;
    }
    switch (item->type) {
        case ZE_RNDR_RIGID:
        case ZE_RNDR_SKINNED:
        case ZE_RNDR_BLENDED: return ZeRndrDrawGeomItem(item);
        case ZE_RNDR_ATTACHED:
        case ZE_RNDR_BURST_ATTACHED: return ZeRndrDrawFaceOnItem(item);
        case ZE_RNDR_BURST: return ZeRndrDrawInstancedItem(item);
        case ZE_RNDR_DYNAMIC: return ZeRndrDrawDynItem(item);
        default: ZE_ERROR("ZeRndrItem : Unknown render item type!"); return 0;
    }
}
}  // namespace

namespace {
// Draws the item in the pass the run's previous item left open when nothing but its matrices differs
// from what that pass was set up for, as ZeRndrItem would: an indexed geometry item of the pass's effect,
// not one that copies the screen first, on the kept binding. 0 for any other, having set at most the
// stream and indices ZeRndrItem's path sets first: that path then handles what differs. bound: the kept
// binding is known to be the device's stream 0 and indices (the loop's previous item set it, and nothing
// but its commit and draw came after); it is set again otherwise.
[[gnu::always_inline]] inline int DrawInOpenPass(ZeRndrGeomItem* item, bool& bound) {
    ZeShader* const open = s_openShader;
    const int effectId = item->effectId, type = item->type;
    if (!open || effectId != s_openFirst.effectId ||
        (type != ZE_RNDR_RIGID && type != ZE_RNDR_SKINNED && type != ZE_RNDR_BLENDED) ||
        (item->flags & ZE_RNDR_ITEM_MIRRORED))
        return 0;
    if (CopiesScreenPerFrame(effectId) || CopiesScreenOnce(effectId)) return 0;
    const ZeGeom* geometry = item->geometry;
    const ZePrim* block = geometry ? geometry->prims.get() : nullptr;
    if (!block) return 0;
    // Bound, the kept binding is known to hold both buffers, in a run.
    if (bound ? !BindingNames(geometry, block) : !KeptBindingIs(geometry, block) || !s_binding.indices) return 0;
    if (!block->indices && (block->kind == ZEPRIM_LIST || block->kind == ZEPRIM_STRIP)) return 0;
    if (!bound) {
        const HRESULT stream = d3dSetStreamSource(0, s_binding.vertices, s_binding.offset, s_binding.stride);
        const HRESULT indices = d3dSetIndices(s_binding.indices);
        bound = SUCCEEDED(stream) && SUCCEEDED(indices);
    }
    if (!ZeShaderContinuePass(open, item, &s_openFirst)) return 0;
    DrawIndexed(block);
    ZeRndrStatsCount(ZE_RNDR_STAT_ITEMS_DRAWN);
    return 1;
}
}  // namespace

void ZeRndrItems(ZeRndrGeomItem* first, int leaveFaceOns) {
    bool bound = false;
    for (ZeRndrGeomItem* item = first; item; item = item->link) {
        if (leaveFaceOns && ZeRndrDrawsOwnFailPass(item)) continue;
        if (DrawInOpenPass(item, bound)) continue;
        ZeRndrItem(item);
        bound = false;
    }
}

void ZeRndrScreenCopyOnceReset() { s_screenCopyOnce = 0; }

namespace {
// A run's start or end: between the runs of a flush the open pass and the resolved buffers stay for the
// next run (no handle is released while the flush holds the engine lock); a lone run forgets both.
void LeaveRun() {
    if (s_inRuns) {
        if (s_openShader) {
            s_leftShader = s_openShader;
            s_openShader = nullptr;
        }
        return;
    }
    ClosePass();
    s_binding.vertices = nullptr;
}
}  // namespace

void ZeRndrRunBegin() {
    LeaveRun();
    s_inRun = 1;
}

void ZeRndrRunEnd() {
    LeaveRun();
    s_inRun = 0;
}

void ZeRndrRunsBegin() {
    s_inRuns = 1;
    s_binding.vertices = nullptr;
}

void ZeRndrRunsEnd() {
    ClosePass();
    s_inRuns = 0;
    s_binding.vertices = nullptr;
    if (!s_shadersLeftBound) return;
    s_shadersLeftBound = 0;
    d3dSetVertexShader(nullptr);
    d3dSetPixelShader(nullptr);
}
const ZeVtxLC1* ZeRndrFaceOnVertices() { return s_faceOnVertices; }

void ZeRndrSetRunStageTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    if (s_leftShader && stage < kHeldStages && (s_openStages >> stage & 1u)) {
        s_heldTextures[stage] = texture;
        s_heldStages |= 1u << stage;
        return;
    }
    d3dSetTexture(stage, texture);
}

void ZeRndrSetHeldStageTextures() {
    for (uint32_t stages = s_heldStages; stages; stages &= stages - 1) {
        const DWORD stage = static_cast<DWORD>(__builtin_ctz(stages));
        d3dSetTexture(stage, s_heldTextures[stage]);
    }
    s_heldStages = 0;
}

int ZeRndrDrawGeomItem(ZeRndrGeomItem* item) {
    ZeGeom* geometry = item->geometry;
    const ZePrim* block = geometry ? geometry->prims.get() : nullptr;
    if (!block) {
        ZE_ERROR("ZeRndrDrawGeomItem - the geometry has no primitive block");
        return 0;
    }
    const Binding* binding = ResolveBinding(geometry, block);
    if (!binding) return 0;
    d3dSetStreamSource(0, binding->vertices, binding->offset, binding->stride);
    const bool indexed = block->indices || (block->kind != ZEPRIM_LIST && block->kind != ZEPRIM_STRIP);
    IDirect3DIndexBuffer9* indices = binding->indices;
    if (indices) d3dSetIndices(indices);
    if (indexed && !indices) {
        ZE_ERROR("i don't have an ib");
        return 0;
    }
    // Inline at each of RunEffect's draws: it is the item loop's draw.
    auto drawBlock = [&](ZeShader*) __attribute__((always_inline)) {
        const int count = geometry->vertexCount;
        if (indexed) {
            DrawIndexed(block);
        } else if (count < 3) {
            ZE_ERROR("ZeRndrDrawGeomItem - a geometry of %d vertices is not drawn", count);
        } else if (block->kind == ZEPRIM_STRIP) {
            d3dDrawPrimitive(D3DPT_TRIANGLESTRIP, 0, static_cast<UINT>(count - 2));
        } else {
            d3dDrawPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(count / 3));
        }
    };
    return RunEffect(item, true, drawBlock);
}

int ZeRndrDrawInstancedItem(ZeRndrGeomItem* item) {
    ZeGeom* geometry = item->geometry;
    const ZePrim* block = geometry ? geometry->prims.get() : nullptr;
    if (!block || !item->matrix) {
        ZE_ERROR("ZeRndrDrawInstancedItem - the geometry has no primitive block");
        return 0;
    }
    IDirect3DIndexBuffer9* indices = ZeGeomIndexBufferOf(geometry->indexBuffer);
    if (!BindVertices(geometry, block)) return 0;
    if (!indices) {
        ZE_ERROR("i don't have an ib");
        return 0;
    }
    d3dSetIndices(indices);
    return RunEffect(item, false, [&](ZeShader* shader) {
        if (geometry->vertexCount <= 0) return;
        for (int i = 0; i < item->instanceCount; ++i) {
            ZeShaderSetWorld(shader, &item->matrix[i]);
            ZeShaderCommitChanges(shader);
            DrawIndexed(block);
        }
    });
}

int ZeRndrDrawDynItem(ZeRndrGeomItem* item) {
    ZeGeom* geometry = item->geometry;
    const ZePrim* block = geometry ? geometry->prims.get() : nullptr;
    if (!block) {
        ZE_ERROR("ZeRndrDrawDynItem - the geometry has no primitive block");
        return 0;
    }
    const ZeMtl* material = geometry->material.get();
    const bool wrap = material && material->objectIndex == 255;
    ClosePass();
    if (!BindVertices(geometry, block)) return 0;
    if (wrap) d3dSetRenderState(D3DRS_WRAP0, D3DWRAP_U | D3DWRAP_V);
    const int result = RunEffect(item, false, [&](ZeShader*) {
        if (block->primitiveCount > 0)
            d3dDrawPrimitive(static_cast<D3DPRIMITIVETYPE>(block->d3dType), 0,
                             static_cast<UINT>(block->primitiveCount));
    });
    if (wrap) d3dSetRenderState(D3DRS_WRAP0, 0);
    return result;
}

int ZeRndrDrawFaceOnItem(ZeRndrGeomItem* item) { return DrawFaceOns(item); }

// ---------------------------------------------------------------------------------------------------
// The full-screen quad buffer.

HRESULT ZeRndrQuadVBCreate() {
    ZeD3DRelease(&s_quadVB);
    HRESULT result = d3dCreateVertexBuffer(4 * sizeof(ZeVtxTLTC1), 0, 0, D3DPOOL_MANAGED, &s_quadVB, nullptr);
    if (FAILED(result) || !s_quadVB) return FAILED(result) ? result : E_FAIL;
    void* data = nullptr;
    result = d3dLockVertexBufferRange(s_quadVB, 0, 0, &data, 0);
    if (FAILED(result) || !data) return FAILED(result) ? result : E_FAIL;
    const float w = static_cast<float>(ZeScreenWidth), h = static_cast<float>(ZeScreenHeight);
    const float z = ZE_RNDR_SCREEN_QUAD_DEPTH;
    const ZeVtxTLTC1 quad[4] = {{0.0f, 0.0f, z, 1.0f, 0x28000000u, 0.0f, 0.0f},
                                {w, 0.0f, z, 1.0f, 0x28000000u, 0.0f, 0.0f},
                                {w, h, z, 1.0f, 0x28000000u, 0.0f, 0.0f},
                                {0.0f, h, z, 1.0f, 0x28000000u, 0.0f, 0.0f}};
    std::memcpy(data, quad, sizeof quad);
    return d3dUnlockVertexBuffer(s_quadVB);
}

void ZeRndrQuadVBRelease() { ZeD3DRelease(&s_quadVB); }
IDirect3DVertexBuffer9* ZeRndrQuadVB() { return s_quadVB; }

void ZeRndrScreenQuadDraw(int again) {
    if (!again) {
        ClosePass();
        d3dSetVertexShader(nullptr);
        d3dSetPixelShader(nullptr);
        s_binding.vertices = nullptr;  // the next item binds its own stream
        if (s_quadVB) {
            d3dSetStreamSource(0, s_quadVB, 0, sizeof(ZeVtxTLTC1));
            ZeWin32SetVertexDeclaration(VTXDCL_TLTC1);
        }
    }
    if (s_quadVB) d3dDrawPrimitive(D3DPT_TRIANGLEFAN, 0, 2);
}

// ---------------------------------------------------------------------------------------------------
// Statistics.

ZeRndrStats* ZeRndrStatsGet(ZeRndrStats* out) {
    if (!out) return nullptr;
    *out = s_stats;
    out->counters[13] = 0;
    out->counters[77] = 0;
    return out;
}
int ZeRndrStatsReset() {
    s_stats = ZeRndrStats{};
    return 0;
}
int ZeRndrStatsClear() { return ZeRndrStatsReset(); }
void ZeRndrStatsCount(int counter) {
    if (counter >= 0 && counter < ZE_RNDR_STATS_COUNTERS) ++s_stats.counters[counter];
}
void ZeRndrStatsBegin() { ZE_ERROR("Not yet implemented."); }
void ZeRndrStatsEnd() { ZE_ERROR("Not yet implemented."); }
void ZeRndrStatsNop() {}

// ---------------------------------------------------------------------------------------------------
// Immediate drawing.

namespace {

// The camera's transforms and the line states: the material's, or vertex colour with depth test and no
// blending.
void LineStates(const ZeMtl* material) {
    ZeMtx identity, view, projection;
    ZeMtxIdentity(&identity);
    ZeCameraGetViewMtx(&view);
    ZeCameraGetProjMtx(&projection);
    d3dSetTransform(D3DTS_WORLD, reinterpret_cast<const D3DMATRIX*>(&identity));
    d3dSetTransform(D3DTS_VIEW, reinterpret_cast<const D3DMATRIX*>(&view));
    d3dSetTransform(D3DTS_PROJECTION, reinterpret_cast<const D3DMATRIX*>(&projection));
    if (material) {
        ZeMtlSetTextureStages(material);
        ZeMtlSetRenderState(material);
    } else {
        d3dSetTexture(0, nullptr);
        d3dSetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d3dSetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        d3dSetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d3dSetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        d3dSetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    }
    d3dSetRenderState(D3DRS_LIGHTING, 0);
    ZeWin32SetVertexDeclaration(VTXDCL_TC1);
}

}  // namespace

int ZeRndrLine3d(const ZeVtxTC1 vertices[2], const ZeMtl* material, const ZeMtx* matrix) {
    if (!vertices) return 1;
    ZeVtxTC1 line[2] = {vertices[0], vertices[1]};
    for (ZeVtxTC1& v : line) {
        if (matrix) ZeVec3MtxTransform(&v.position, &v.position, matrix);
        v.colour = SwapRedBlue(v.colour);
    }
    LineStates(material);
    d3dDrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(ZeVtxTC1));
    return 1;
}

void ZeRndrLines3d(const ZeVtxTC1* vertices, int count, const ZeMtl* material) {
    if (!vertices || count < 2) return;
    if (count > ZE_RNDR_LINES3D_MAX) {
        ZE_ERROR("ZeRndrLines3d - %d vertices; at most %d are drawn", count, ZE_RNDR_LINES3D_MAX);
        count = ZE_RNDR_LINES3D_MAX;
    }
    count &= ~1;
    for (int i = 0; i < count; ++i) {
        s_linesCopy[i] = vertices[i];
        s_linesCopy[i].colour = SwapRedBlue(vertices[i].colour);
    }
    LineStates(material);
    d3dDrawPrimitiveUP(D3DPT_LINELIST, static_cast<UINT>(count / 2), s_linesCopy, sizeof(ZeVtxTC1));
}

void ZeRndrCross3d(float x, float y, float z, float halfLength) {
    for (int axis = 0; axis < 3; ++axis) {
        ZeVtxTC1 line[2] = {};
        line[0].position = line[1].position = {x, y, z};
        (&line[0].position.x)[axis] -= halfLength;
        (&line[1].position.x)[axis] += halfLength;
        line[0].colour = line[1].colour = 0xFFFFFFFFu;
        ZeRndrLine3d(line, nullptr, nullptr);
    }
}

void ZeRndrTriStrip3d(const ZeVtxTLTC1* vertices, int count, const ZeMtx* matrix, const ZeMtl* material) {
    if (!vertices || count < 3) return;
    if (count > kImmediateVertices) {
        ZE_ERROR("ZeRndrTriStrip3d - %d vertices; at most %d are drawn", count, kImmediateVertices);
        count = kImmediateVertices;
    }
    for (int i = 0; i < count; ++i) {
        s_stripCopy[i] = vertices[i];
        ZeVec3 p{vertices[i].x, vertices[i].y, vertices[i].z};
        if (matrix) ZeVec3MtxTransform(&p, &p, matrix);
        s_stripCopy[i].x = p.x;
        s_stripCopy[i].y = p.y;
        s_stripCopy[i].z = p.z;
        s_stripCopy[i].colour = SwapRedBlue(vertices[i].colour);
    }
    if (material) {
        ZeMtlSetTextureStages(material);
        ZeMtlSetRenderState(material);
    }
    d3dSetTexture(0, material ? MaterialTexture(material) : nullptr);
    d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
    ZeWin32SetVertexDeclaration(VTXDCL_TLTC1);
    d3dDrawPrimitiveUP(D3DPT_TRIANGLESTRIP, static_cast<UINT>(count - 2), s_stripCopy, sizeof(ZeVtxTLTC1));
}

// The material system supplies no immediate geometry on this platform, so there is never room: 0.
int ZeRndrTri3d(const ZeVtxTC1*, ZeMtl* material, const ZeMtx*) {
    ZeMtlImmediateGeom(material);
    return 0;
}
int ZeRndrRect(float, float, float, float, float, float, float, float, float, ZeMtl* material) {
    ZeMtlImmediateGeom(material);
    return 0;
}
int ZeRndrQuad3d(const ZeVtxTC1*, ZeMtl* material, const ZeMtx*) {
    ZeMtlImmediateGeom(material);
    return 0;
}

int ZeRndrGobjDrawNow(ZeGobj* object, const ZeMtx* matrix, int keepMaterial) {
    if (!object || !matrix) return 0;
    ZeRndrFillStateBlock(&s_drawNowBlock);
    for (ZeGeom* geometry = object->geoms.get(); geometry; geometry = geometry->next.get()) {
        ZeRndrGeomItem item{};
        ZeRndrFillItem(&item, ZE_RNDR_RIGID, 0, matrix, geometry, nullptr, 0);
        item.fixedWord = 0;
        item.stateBlock = &s_drawNowBlock;
        item.effectId = ZeEffectSelect(&item);
        if (!keepMaterial) {
            ZeMtlSetTextureStages(geometry->material.get());
            ZeMtlSetRenderState(geometry->material.get());
        }
        ZeRndrItem(&item);
    }
    return 0;
}
