#include "engine/render/zerndr.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zehooks.h"
#include "engine/core/zemath.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeapi.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zeapishader.h"
#include "engine/render/zecamera.h"
#include "engine/render/zeeffectselect.h"
#include "engine/render/zehdr.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndritem.h"
#include "engine/render/zerndrrec.h"
#include "engine/render/zerndrstore.h"
#include "engine/render/zeshadow.h"

namespace {

const char* const kNoItem = "ZeRndrGobj : No free geom item slots!";
const char* const kNoSkinItem = "ZeRndrGobjSkin : No free geom item slots!";

// The per-frame pools: counters that run down. Items share their state block by pointer: a new block is
// filled only when the camera or a lighting value changed since the last one, so a frame never needs
// more blocks than items.
ZeMtx s_matrices[ZE_RNDR_MATRIX_SLOTS];
ZeRndrGeomItem s_items[ZE_RNDR_ITEMS];
ZeRndrStateBlock s_blocks[ZE_RNDR_ITEMS];
// The pools are taken from the top down: the next free slot is the one below these (at the array's
// start, none is left).
ZeMtx* s_matricesTop = s_matrices;
ZeRndrGeomItem* s_itemsTop = s_items;
int s_blocksUsed;
// The camera serial the template's state block was filled under; 0 (no serial) when the next item needs
// a new block.
uint32_t s_currentBlockCamera;
int s_deformerUnits;
int s_blendWeights;
ZeRndrJointLocator s_locators[ZE_RNDR_JOINT_LOCATORS];
int s_locatorCount;
uint8_t s_locatorGroup;

int s_inFrame;
uint32_t s_frameNumber;
// What every item taken starts with, copied in one go: the settings' flags and depth-sort words, the
// state block of the current camera and lighting (null when the next item needs a new block), and the
// fixed values of a queued item.
ZeRndrGeomItem s_itemTemplate = [] {
    ZeRndrGeomItem item{};
    item.type = ZE_RNDR_RIGID;
    item.fixedWord = 1;
    return item;
}();
ZeMtl* s_override;
ZeMtl* s_defaultMtl;
ZeMtl* const* s_objectTable;
int s_floorReflectionPass;
// Set while a setting takes parts away from their own material or their plain effect choice (the
// override, the per-object table, the default material, the floor-reflection pass): one test for the
// common part.
bool s_rerouted;
int s_lodOff;
int s_cullOff;
int s_modelDraw = 1;
int s_locatorEmit = 1;
int s_locatorRecording;
int s_fogSupported;
int s_fogEnabled;
float s_fogStart;
int s_paused;

float s_itemAlpha = -1.0f;
ZeVec3 s_lightDirections[3];
float s_lightColours[4][4];
ZeMtx s_identity;
ZeMtx s_auxiliary;
uint32_t s_itemWord;

ZeVec3 s_shadowDirection;
uint32_t s_shadowColour;
float s_shadowNear, s_shadowFar;

// Scratch tables of ZeRndrHGobjLayer and ZeRndrGobjTree (a joint index is a byte).
ZeMtx s_jointWorld[256];
ZeMtx s_skinScratch[256];

// Models whose locators name joints they do not have, reported once each.
const ZeHGobj* s_reportedModels[64];
int s_reportedModelCount;

uint32_t SwapRedBlue(uint32_t colour) {
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}

uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The box test of an object at a matrix; with a next-LOD link and flag bit 1 clear, the box is tested at
// the matrix preceded by a translation by the three words after the link.
int CullObject(const ZeGobj* object, const ZeMtx* matrix) {
    if (!object->nextLod || (object->flags & ZEGOBJ_LOD_MEMBER))
        return ZeCameraClipObjectBox(&object->boxMin, &object->boxMax, *matrix);
    ZeMtx offset, moved;
    ZeMtxIdentity(&offset);
    offset.m[3][0] = object->lodDistance;
    offset.m[3][1] = object->lodDistanceSqr;
    std::memcpy(&offset.m[3][2], &object->centreFlags, sizeof(float));
    ZeMtxMul(&moved, &offset, matrix);
    return ZeCameraClipBox(&object->boxMin, &object->boxMax, &moved, 0.0f, 0);
}

// The box moved by the three words after the next-LOD link.
void MovedBox(const ZeGobj* object, ZeVec3* min, ZeVec3* max) {
    ZeVec3 offset{object->lodDistance, object->lodDistanceSqr, 0.0f};
    std::memcpy(&offset.z, &object->centreFlags, sizeof(float));
    ZeVec3Add(min, &object->boxMin, &offset);
    ZeVec3Add(max, &object->boxMax, &offset);
}

// The LOD chain member to draw at this distance.
const ZeGobj* WalkLod(const ZeGobj* object, const ZeMtx* matrix) {
    if (!(object->flags & ZEGOBJ_LOD_MEMBER) || s_lodOff) return object;
    ZeVec3 centre, camera;
    if (object->centreFlags & ZEGOBJ_CENTRE_AT_ORIGIN)
        centre = {matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]};
    else
        ZeVec3MtxTransform(&centre, &object->centre, matrix);
    ZeCameraGetPos(&camera);
    const float distanceSqr = ZeVec3DistSqr(&camera, &centre, nullptr);
    // A chain whose last member still has bit 1 set ends there.
    while ((object->flags & ZEGOBJ_LOD_MEMBER) && distanceSqr < object->lodDistanceSqr && object->nextLod)
        object = object->nextLod.get();
    return object;
}

int ReportLocatorJoints(const ZeHGobj* model) {
    for (int i = 0; i < s_reportedModelCount; ++i)
        if (s_reportedModels[i] == model) return 0;
    if (s_reportedModelCount < 64) s_reportedModels[s_reportedModelCount++] = model;
    ZE_ERROR("ZeRndrHGobj - a locator of model %p names a joint beyond its %d joints", static_cast<const void*>(model),
             model->jointCount);
    return 1;
}

void RecordLocators(const ZeHGobj* model, const ZeMtx* matrix, const ZeMtx* joints) {
    if (!s_locatorRecording || !model->locators || model->locatorsOff || model->locatorCount < 1 || !joints) return;
    const ZeHGobjLocator* locators = model->locators.get();
    for (int i = 0; i < model->locatorCount; ++i) {
        if (s_locatorCount >= ZE_RNDR_JOINT_LOCATORS || !s_locatorEmit) return;
        const ZeHGobjLocator& locator = locators[i];
        if (locator.joint >= model->jointCount) {
            ReportLocatorJoints(model);
            continue;
        }
        ZeRndrJointLocator& record = s_locators[s_locatorCount++];
        ZeMtxMul(&record.world, &joints[locator.joint], matrix);
        for (int w = 0; w < 3; ++w) record.words[w] = locator.words[w];
        if (locator.counts[2] == 0) record.words[2] = 0;
        record.direction = s_shadowDirection;
        record.colourByte = static_cast<int8_t>(s_shadowColour >> 24);
        record.nearValue = s_shadowNear;
        record.farValue = s_shadowFar;
        for (int c = 0; c < 3; ++c) record.counts[c] = locator.counts[c];
        record.group = s_locatorGroup++;
    }
}

int Visible(int result) { return result >= 2 ? 1 : result; }

// The next items take a new state block.
void StateBlockStale() {
    s_itemTemplate.stateBlock = nullptr;
    s_currentBlockCamera = 0;
}

void StateBlocksReset() {
    s_blocksUsed = 0;
    StateBlockStale();
}

// A new block for the current camera and lighting.
[[gnu::noinline]] ZeRndrStateBlock* NewStateBlock(uint32_t camera) {
    if (s_blocksUsed >= ZE_RNDR_ITEMS) return nullptr;  // never: at most one block per item taken
    ZeRndrStateBlock* block = &s_blocks[s_blocksUsed++];
    s_currentBlockCamera = camera;
    ZeRndrFillStateBlock(block);
    s_itemTemplate.stateBlock = block;
    return block;
}

// Whether the template holds the block of the current camera and lighting, filling a new one when they
// changed since the last.
[[gnu::always_inline]] inline bool StateBlockCurrent() {
    const uint32_t camera = ZeCameraSerial();
    return s_currentBlockCamera == camera || NewStateBlock(camera);
}

ZeMtx* TakeMatrices(int count) {
    if (count < 1 || count > s_matricesTop - s_matrices) return nullptr;
    s_matricesTop -= count;
    return s_matricesTop;
}

// TakeMatrices(1) of a submit, one compare.
[[gnu::always_inline]] inline ZeMtx* TakeMatrix() { return s_matricesTop == s_matrices ? nullptr : --s_matricesTop; }

// An item with the template's fields and the current state block.
[[gnu::always_inline]] inline ZeRndrGeomItem* TakeItem() {
    if (s_itemsTop == s_items || !StateBlockCurrent()) return nullptr;
    ZeRndrGeomItem* item = --s_itemsTop;
    *item = s_itemTemplate;
    return item;
}

// The fields of an item that are its own, over the template's. The template is a rigid item without an
// attached part: a rigid part's item (the common one, its type known where this is inlined) writes
// neither.
[[gnu::always_inline]] inline void SetOwnFields(ZeRndrGeomItem* item, int type, uint32_t extraFlags,
                                                const ZeMtx* matrix, ZeGeom* geometry, ZeFaceOnPart* part,
                                                uint32_t value) {
    if (type != ZE_RNDR_RIGID) item->type = type;
    item->flags |= extraFlags;
    item->matrix = matrix;
    item->geometry = geometry;
    if (part) item->attachedPart = part;
    item->itemValue = value;
}

// The per-object table's material for a part's own material: null when the table is off or the
// material names no slot (the table does not apply), else the slot's entry (itself null for none).
ZeMtl* const* ObjectTableSlot(const ZeMtl* own) {
    return s_objectTable && own && own->objectIndex ? &s_objectTable[own->objectIndex] : nullptr;
}

// The material whose FX kind chooses a part's effect: the override, else the table's entry when the
// table applies and has one, else the part's own.
const ZeMtl* KindMaterial(const ZeMtl* own, ZeMtl* const* tableSlot) {
    if (s_override) return s_override;
    return tableSlot && *tableSlot ? *tableSlot : own;
}

void UpdateRerouted() { s_rerouted = s_override || s_objectTable || s_defaultMtl || s_floorReflectionPass; }

// The effect of a part under the settings that reroute it, and the material it is queued in: null when
// the per-object table has no material for it (it is not drawn).
[[gnu::noinline]] ZeMtl* RoutePart(ZeRndrGeomItem* item, ZeMtl* own, int ownMaterial, bool* drawn) {
    ZeMtl* const* tableSlot = ObjectTableSlot(own);
    if (s_floorReflectionPass && item->matrix && ZeMtxMirrors(item->matrix)) item->flags |= ZE_RNDR_ITEM_MIRRORED;
    if (s_floorReflectionPass || item->type == ZE_RNDR_ATTACHED || item->type == ZE_RNDR_BURST_ATTACHED)
        item->effectId = ZeEffectSelect(item);
    else
        item->effectId = ZeEffectSelectGeomPart(item, *item->geometry, own, KindMaterial(own, tableSlot));
    *drawn = true;
    if (ownMaterial) return own;
    if (s_override) return s_override;
    if (tableSlot) {
        *drawn = *tableSlot != nullptr;
        return *tableSlot;
    }
    return s_defaultMtl ? s_defaultMtl : own;
}

// A material with a bloom value (its first file value) above 0 asks for a glow: its items go to the bloom
// list too.
inline bool Glows(const ZeMtl* material) { return material->fileValues[0] > 0.0f; }

[[gnu::noinline, gnu::cold]] void NoMaterial() {
    ZE_ERROR("ZeRndr - an item's geometry has no material (moved to a copy?); it is not drawn");
}

// Inlined into the submit calls: the submission of a plain item costs no call of its own. An item of a
// glowing material reaches the bloom list through ZeMtlAddItem.
[[gnu::always_inline]] inline void QueueItem(ZeMtl* material, ZeRndrGeomItem* item) {
    if (!material) [[unlikely]] {
        NoMaterial();
        return;
    }
    ZeMtlAddItem(material, item);
}

// ZeRndrQueueParts, inlined into the submit calls.
[[gnu::always_inline]] inline int QueueParts(const ZeGobj* object, int type, uint32_t flags, const ZeMtx* matrix,
                                             uint32_t value, uint16_t instances, int ownMaterial,
                                             const char* noItemText) {
    int queued = 0;
    for (ZeGeom* geometry = object->geoms.get(); geometry; geometry = geometry->next.get()) {
        ZeRndrGeomItem* item = TakeItem();
        if (!item) {
            ZE_ERROR("%s", noItemText);
            continue;
        }
        SetOwnFields(item, type, flags, matrix, geometry, nullptr, value);
        if (instances) item->instanceCount = instances;  // else the template's 0
        ZeMtl* const own = geometry->material.get();
        ZeMtl* material = own;
        if (s_rerouted || type == ZE_RNDR_ATTACHED || type == ZE_RNDR_BURST_ATTACHED) [[unlikely]] {
            bool drawn;
            material = RoutePart(item, own, ownMaterial, &drawn);
            if (!drawn) continue;
        } else {
            item->effectId = ZeEffectSelectGeomPart(item, *geometry, own, own);
        }
        QueueItem(material, item);
        ++queued;
    }
    return queued;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Pools and item filling.

ZeMtx* ZeRndrTakeMatrices(int count) { return TakeMatrices(count); }
ZeRndrGeomItem* ZeRndrTakeItem() { return TakeItem(); }

void ZeRndrFillItem(ZeRndrGeomItem* item, int type, uint32_t extraFlags, const ZeMtx* matrix, ZeGeom* geometry,
                    ZeFaceOnPart* part, uint32_t value) {
    ZeRndrStateBlock* const block = item->stateBlock;
    *item = s_itemTemplate;
    item->stateBlock = block;
    SetOwnFields(item, type, extraFlags, matrix, geometry, part, value);
}

void ZeRndrFillStateBlock(ZeRndrStateBlock* block) {
    ZeCameraGetViewMtx(&block->view);
    ZeCameraGetProjMtx(&block->projection);
    ZeCameraGetViewProjMtx(&block->viewProjection);
    block->itemAlpha = s_itemAlpha;
    std::memcpy(block->lightDirections, s_lightDirections, sizeof s_lightDirections);
    std::memcpy(block->lightColours, s_lightColours, sizeof s_lightColours);
    block->auxiliary = s_auxiliary;
    block->itemWord = s_itemWord;
}

int ZeRndrQueueParts(const ZeGobj* object, int type, uint32_t flags, const ZeMtx* matrix, uint32_t value,
                     uint16_t instances, int ownMaterial, const char* noItemText) {
    return QueueParts(object, type, flags, matrix, value, instances, ownMaterial, noItemText);
}

void ZeRndrQueueFaceOnPart(ZeFaceOnPart* part, int type, uint32_t flags, const ZeMtx* matrix, uint32_t value,
                           uint16_t instances, int ownMaterial, const char* noItemText) {
    if (!part) return;
    ZeRndrGeomItem* item = TakeItem();
    if (!item) {
        ZE_ERROR("%s", noItemText);
        return;
    }
    SetOwnFields(item, type, flags, matrix, nullptr, part, value);
    item->instanceCount = instances;
    item->effectId = ZeEffectSelect(item);
    ZeMtl* material = !ownMaterial && s_override ? s_override : part->material.get();
    if (!material) {
        ZE_ERROR("ZeRndr - a face-on part has no material; it is not drawn");
        return;
    }
    ZeMtlAddFaceOn(material, item);
    if (Glows(material)) [[unlikely]]
        ZeMtlAddBloomItem(material, item);
}

void ZeRndrQueueItem(ZeMtl* material, ZeRndrGeomItem* item) { QueueItem(material, item); }

const ZeMtx* ZeRndrIdentity() { return &s_identity; }
int ZeRndrMatrixSlotsFree() { return static_cast<int>(s_matricesTop - s_matrices); }
int ZeRndrItemsFree() { return static_cast<int>(s_itemsTop - s_items); }
int ZeRndrJointLocatorCount() { return s_locatorCount; }
const ZeRndrJointLocator* ZeRndrJointLocators() { return s_locators; }
int* ZeRndrDeformerUnits() { return &s_deformerUnits; }
int* ZeRndrBlendWeightsLeft() { return &s_blendWeights; }
uint32_t ZeRndrFrameNumber() { return s_frameNumber; }
int ZeRndrInFrame() { return s_inFrame; }

// ---------------------------------------------------------------------------------------------------
// Start-up and the frame.

void ZeRndrNopInit() {}
void ZeRndrStartupStep() {}

static void ReleaseDeviceObjects() {
    ZeRndrDynBufferRelease();
    ZeRndrQuadVBRelease();
}

static void RestoreDeviceObjects() {
    ZeRndrDynBufferCreate();
    ZeRndrQuadVBCreate();
}

void ZeRndrInit(int) {
    D3DCAPS9 caps{};
    s_fogSupported = SUCCEEDED(d3dGetDeviceCaps(&caps)) && (caps.RasterCaps & D3DPRASTERCAPS_FOGTABLE) ? 1 : 0;
    ZeMtxIdentity(&s_identity);
    s_auxiliary = s_identity;
    ZeRndrDynBufferCreate();
    ZeRndrQuadVBCreate();
    ZeRndrLocatorShadowsInit();
    if (ZeHooks.deviceObjects.release[ZED3D_HOOK_RENDER_QUEUE] != ReleaseDeviceObjects)
        ZeD3DRegisterDeviceHooks(ZED3D_HOOK_RENDER_QUEUE, ReleaseDeviceObjects, RestoreDeviceObjects);
    s_shadowDirection = {0.0f, -0.75f, -0.75f};
    s_shadowColour = 0x101010;
    s_shadowNear = 4.0f;
    s_shadowFar = 6.0f;
    s_locatorCount = 0;
    ZeRndrSpritesClear();
    ZeRndrFadingQuadsClear();
    s_itemAlpha = -1.0f;
    s_matricesTop = s_matrices + ZE_RNDR_MATRIX_SLOTS;
    s_itemsTop = s_items + ZE_RNDR_ITEMS;
    StateBlocksReset();
    s_deformerUnits = ZE_RNDR_DEFORMER_UNITS;
    s_blendWeights = ZE_RNDR_BLEND_WEIGHTS;
    s_inFrame = 0;
}

void ZeRndrRelease() {
    ReleaseDeviceObjects();
    ZeShadowMapRelease();
}

int ZeRndrBeginFrame(int flag) {
    if (s_inFrame) {
        // The open frame's items are still in the buckets and their slots are about to be handed out
        // again: the open frame is dropped (its items and its device scene) before the new one begins.
        ZE_ERROR("assert");
        ZeMtlClearBuckets();
        d3dEndScene();
    }
    // The bloom pass draws the glow items again after the displayed frame's last pass: while the bloom list
    // holds any, a begin goes on taking from the pools where they stand, so those items, their matrices,
    // state blocks, skin data and dynamic vertices are not handed out again before the list is emptied.
    if (ZeMtlBloomItemCount() == 0) {
        // Items queued since the last frame's draw (outside any frame) sit in slots handed out again now:
        // they are dropped, or a new item in the same slot would be linked twice into its material's list.
        ZeMtlClearBuckets();
        s_matricesTop = s_matrices + ZE_RNDR_MATRIX_SLOTS;
        s_itemsTop = s_items + ZE_RNDR_ITEMS;
        StateBlocksReset();
        s_deformerUnits = ZE_RNDR_DEFORMER_UNITS;
        s_blendWeights = ZE_RNDR_BLEND_WEIGHTS;
        ZeRndrDynFrameReset();
    } else {
        StateBlockStale();
    }
    s_itemTemplate.flags = 0;
    s_inFrame = 1;
    ++s_frameNumber;
    if (SUCCEEDED(ZedxFw_BeginScene(flag))) return 1;
    s_inFrame = 0;  // no frame began: the next begin is not a second one
    return 0;
}

int ZeRndrPassBegin(int flag, int, int) { return ZeRndrBeginFrame(flag); }

void ZeRndrEndFrame() {
    ShadowBracketsFrameEnd();
    s_inFrame = 0;
    ZeMtlFlushPlanes();
    d3dEndScene();
}

void ZeRndrEndFrameAlt(int) { ZeRndrEndFrame(); }

int ZeRndrFlush(int) {
    ZeMtlFlushPlanes();
    return 0;
}

int ZeRndrPresentFrame(int flag) {
    ZeMtlBloomItemsReset();
    s_locatorCount = 0;
    ZeRndrScreenCopyOnceReset();
    ZedxFw_Present(flag, 1);
    ZeHdrFramePresented();
    if (ZeEffectsFloorPathOn()) ZeEffectsSecondTargetClear();
    return 1;
}

void ZeRndrClear(int flags, uint32_t colour, float depth) {
    const DWORD clear = ((flags & 1) ? DWORD(D3DCLEAR_TARGET) : 0) | ((flags & 2) ? DWORD(D3DCLEAR_ZBUFFER) : 0) |
                        ((flags & 0xC) ? DWORD(D3DCLEAR_STENCIL) : 0);
    if (clear) d3dClear(0, nullptr, clear, SwapRedBlue(colour), depth, 0);
}

void ZeRndrClearTwoColour(int flags, uint32_t colourA, uint32_t colourB, float depth) {
    if (flags & 1) {
        const float w = static_cast<float>(ZeScreenWidth), h = static_cast<float>(ZeScreenHeight);
        const uint32_t top = SwapRedBlue(colourA), bottom = SwapRedBlue(colourB);
        const ZeVtxTLTC1 quad[4] = {{0.0f, 0.0f, 0.5f, 1.0f, top, 0.0f, 0.0f},
                                    {w, 0.0f, 0.5f, 1.0f, top, 1.0f, 0.0f},
                                    {0.0f, h, 0.5f, 1.0f, bottom, 0.0f, 1.0f},
                                    {w, h, 0.5f, 1.0f, bottom, 1.0f, 1.0f}};
        d3dSetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        d3dSetRenderState(D3DRS_ZWRITEENABLE, 0);
        d3dSetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        d3dSetRenderState(D3DRS_ALPHATESTENABLE, 0);
        d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        d3dSetRenderState(D3DRS_FOGENABLE, 0);
        d3dSetTexture(0, nullptr);
        d3dSetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        d3dSetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        d3dSetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        d3dSetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        ZeWin32SetVertexDeclaration(VTXDCL_TLTC1);
        d3dDrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ZeVtxTLTC1));
        d3dSetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        d3dSetRenderState(D3DRS_ZWRITEENABLE, 1);
        d3dSetRenderState(D3DRS_FOGENABLE, s_fogEnabled ? 1 : 0);
    }
    ZeRndrClear(flags & ~1, colourA, depth);
    // Colour and depth are written whole as a clear of both writes them.
    if ((flags & 3) == 3)
        ZeD3DNoteTarget0Filled(static_cast<float>(ZeScreenWidth), static_cast<float>(ZeScreenHeight), depth);
}

// ---------------------------------------------------------------------------------------------------
// Submits.

int ZeRndrGobj(ZeGobj* gobj, const ZeMtx* matrix, uint32_t value) {
    if (!gobj || !matrix) {
        ZE_ERROR("ZeRndrGobj - no object or matrix");
        return 0;
    }
    const int result = CullObject(gobj, matrix);
    if (result == 0 && !s_cullOff) return 0;
    const uint32_t inside = (result == 1 || s_cullOff) ? ZE_RNDR_ITEM_INSIDE : 0;
    const ZeGobj* object = WalkLod(gobj, matrix);
    ZeMtx* slot = TakeMatrix();
    if (!slot) {
        ZE_ERROR("ZeRndrGobj : No free matrix slots!");
        return 0;
    }
    *slot = *matrix;
    QueueParts(object, ZE_RNDR_RIGID, inside, slot, value, 0, 0, kNoItem);
    if (object->faceOns)
        ZeRndrQueueFaceOnPart(object->faceOns.get(), ZE_RNDR_ATTACHED, inside, slot, value, 0, 0, kNoItem);
    return result;
}

int ZeRndrGobjVisible(ZeGobj* object, const ZeMtx* matrix) { return Visible(ZeRndrGobj(object, matrix, 0)); }
int ZeObjectDrawMtx(ZeGobj* object, const ZeMtx* matrix) { return ZeRndrGobjVisible(object, matrix); }

// The variants queue the geometry parts only, at one matrix slot.
static int QueueVariant(ZeGobj* object, const ZeMtx* matrix, uint32_t value, int result) {
    if (!s_cullOff && result == 0) return 0;
    ZeMtx* slot = TakeMatrix();
    if (!slot) {
        ZE_ERROR("ZeRndrGobj : No free matrix slots!");
        return 0;
    }
    *slot = *matrix;
    const uint32_t inside = (s_cullOff || result == 1) ? ZE_RNDR_ITEM_INSIDE : 0;
    ZeRndrQueueParts(object, ZE_RNDR_RIGID, inside, slot, value, 0, 0, kNoItem);
    return result;
}

int ZeRndrGobjOffset(ZeGobj* object, const ZeMtx* matrix, uint32_t value) {
    if (!object || !matrix) return 0;
    ZeVec3 min, max;
    MovedBox(object, &min, &max);
    return QueueVariant(object, matrix, value, ZeCameraClipBox(&min, &max, matrix, 0.0f, 0));
}

int ZeRndrGobjNear(ZeGobj* object, const ZeMtx* matrix, uint32_t value) {
    if (!object || !matrix) return 0;
    ZeVec3 min, max;
    MovedBox(object, &min, &max);
    const ZeVec3 translation{matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]};
    int result = 0;
    if (ZeVec3DistSqr(&min, &translation, nullptr) <= 100.0f) {
        ZeVec3 after{object->centreRadius, object->centreRadiusSqr, 0.0f};
        std::memcpy(&after.z, &object->flags, sizeof(float));
        result = ZeCameraClipBoxAlt(&object->centre, &after, matrix, 0.0f, 0, nullptr);
    }
    return QueueVariant(object, matrix, value, result);
}

ZeMtx* ZeRndrGobjSkin(ZeGobj* object, int count, const ZeMtx* cullMatrix, int* cullResult) {
    const int result =
        s_cullOff ? 1 : (object ? ZeCameraClipBox(&object->boxMin, &object->boxMax, cullMatrix, 0.0f, 0) : 0);
    if (cullResult) *cullResult = result;
    if (result == 0) return nullptr;
    ZeMtx* slots = TakeMatrices(count);
    if (!slots) ZE_ERROR("ZeRndrGobjSkin : No free matrix slots!");
    return slots;
}

int ZeRndrGobjSkinItems(ZeGobj* object, int count, const void*, const ZeMtx* matrices, int cullResult) {
    if (!object || !matrices || count < 0) return 0;
    ZeRndrQueueParts(object, ZE_RNDR_SKINNED, cullResult == 1 ? ZE_RNDR_ITEM_INSIDE : 0, matrices, 0,
                     static_cast<uint16_t>(count), 0, kNoSkinItem);
    return cullResult;
}

int ZeRndrGobjBlendItems(ZeGobj* object, int count, const void*, uint32_t blendValue, const ZeMtx* matrices,
                         int cullResult) {
    if (!object || !matrices || count < 0) return 0;
    ZeRndrQueueParts(object, ZE_RNDR_BLENDED, cullResult == 1 ? ZE_RNDR_ITEM_INSIDE : 0, matrices, blendValue,
                     static_cast<uint16_t>(count), 0, kNoSkinItem);
    return cullResult;
}

static ZeMtx* CopySkinMatrices(int count, const ZeMtx* matrices) {
    ZeMtx* slots = TakeMatrices(count);
    if (!slots) {
        ZE_ERROR("ZeRndrGobjSkin : No free matrix slots!");
        return nullptr;
    }
    std::memcpy(slots, matrices, sizeof(ZeMtx) * static_cast<size_t>(count));
    return slots;
}

int ZeRndrGobjSkinMtx(ZeGobj* object, int count, const ZeMtx* matrices) {
    if (!object || !matrices || count < 1) return 2;
    ZeMtx* slots = CopySkinMatrices(count, matrices);
    if (slots) ZeRndrQueueParts(object, ZE_RNDR_SKINNED, 0, slots, 0, static_cast<uint16_t>(count), 0, kNoSkinItem);
    return 2;
}

int ZeRndrGobjBlendMtx(ZeGobj* object, int count, const ZeMtx* matrices, uint32_t blendValue) {
    if (!object || !matrices || count < 1) return 0;
    const int result = s_cullOff ? 1 : ZeCameraClipBox(&object->boxMin, &object->boxMax, &matrices[0], 0.0f, 0);
    if (result == 0) return 0;
    ZeMtx* slots = CopySkinMatrices(count, matrices);
    if (slots)
        ZeRndrQueueParts(object, ZE_RNDR_BLENDED, result == 1 ? ZE_RNDR_ITEM_INSIDE : 0, slots, blendValue,
                         static_cast<uint16_t>(count), 0, kNoSkinItem);
    return result;
}

int ZeRndrGobjTree(const ZeHNode* node, const ZeMtx* parent) {
    if (!node) return 1;
    const ZeMtx* chosen = parent;
    switch (node->kind) {
        case 1: chosen = &node->local; break;
        case 2: chosen = &node->world; break;
        case 3:
            if (node->jointCount >= 256) {
                ZE_ERROR("assert");
                break;
            }
            if (!node->jointNodes || !node->bindMatrices) break;
            for (int j = 0; j < node->jointCount; ++j)
                ZeMtxMul(&s_skinScratch[j], &node->bindMatrices[j], &node->jointNodes[j]->world);
            ZeRndrGobjSkinMtx(node->object, node->jointCount, s_skinScratch);
            break;
        case 4:
            if (node->object) ZeRndrGobj(node->object, parent, 0);
            break;
        default: break;
    }
    for (const ZeHNode* child = node->firstChild; child; child = child->nextSibling) ZeRndrGobjTree(child, chosen);
    return 1;
}

int ZeRndrGobjTreeRoot(const ZeHNode* node) {
    ZeMtx identity;
    ZeMtxIdentity(&identity);
    return ZeRndrGobjTree(node, &identity);
}

int ZeRndrHGobj(const ZeHGobj* model, const ZeMtx* matrix, int layerCount, const int16_t* layers, const ZeMtx* joints,
                const uint32_t* layerValues) {
    if (!s_modelDraw) return 1;
    if (!model || !matrix || !joints) {
        ZE_ERROR("ZeRndrHGobj - no model, matrix or joint matrices");
        return 0;
    }
    RecordLocators(model, matrix, joints);
    int result = 0;
    const int passes = layers ? layerCount : 1;
    for (int e = 0; e < passes; ++e) {
        const int number = layers ? layers[e] : 0;
        if (number < 0 || number >= model->layerCount || !model->layers) continue;
        const ZeHGobjLayer& layer = model->layers.get()[number];
        ZeMtx world;
        for (const ZePtr32<ZeGobj>* table : {layer.rigid1.get(), layer.rigid2.get()}) {
            if (!table) continue;
            for (int j = 0; j < model->jointCount; ++j) {
                if (!table[j]) continue;
                ZeMtxMul(&world, &joints[j], matrix);
                result |= Visible(ZeRndrGobj(table[j].get(), &world, 0));
            }
        }
        ZeGobj* skinned1 = layer.skinned1.get();
        ZeGobj* skinned2 = layer.skinned2.get();
        if ((!skinned1 && !skinned2) || model->jointCount < 1 || !model->bindMatrices) continue;
        const ZeMtx* bind = model->bindMatrices.get();
        ZeMtx step, cullMatrix;
        ZeMtxMul(&step, &bind[0], &joints[0]);
        ZeMtxMul(&cullMatrix, &step, matrix);
        int cull = 0;
        ZeMtx* slots = ZeRndrGobjSkin(skinned1 ? skinned1 : skinned2, model->jointCount, &cullMatrix, &cull);
        if (!slots) continue;
        for (int j = 0; j < model->jointCount; ++j) {
            ZeMtxMul(&step, &bind[j], &joints[j]);
            ZeMtxMul(&slots[j], &step, matrix);
        }
        if (skinned1) result |= ZeRndrGobjSkinItems(skinned1, model->jointCount, nullptr, slots, cull);
        if (skinned2)
            result |= ZeRndrGobjBlendItems(skinned2, model->jointCount, nullptr, layerValues ? layerValues[number] : 0,
                                           slots, cull);
    }
    return result;
}

int ZeRndrHGobjSimple(const ZeHGobj* model, const ZeMtx* matrix, int layerCount, const int16_t* layers,
                      const ZeMtx* joints) {
    return ZeRndrHGobj(model, matrix, layerCount, layers, joints, nullptr);
}

int ZeRndrHGobjLayer(const ZeHGobj* model, const ZeMtx* matrix, int layerNumber) {
    if (!model || !matrix || !model->layers || layerNumber < 1 || layerNumber > model->layerCount) {
        ZE_ERROR("assert");
        return 0;
    }
    const ZeJoint* joints = model->joints.get();
    const int count = model->jointCount;
    if (count > 0 && !joints) {
        ZE_ERROR("assert");
        return 0;
    }
    for (int j = 0; j < count; ++j) {
        const int parent = joints[j].parent;
        if (parent == 255) {
            ZeMtxMul(&s_jointWorld[j], &joints[j].local, matrix);
        } else if (parent < j) {
            ZeMtxMul(&s_jointWorld[j], &joints[j].local, &s_jointWorld[parent]);
        } else {
            ZE_ERROR("ZeRndrHGobjLayer - joint %d names parent %d, not an earlier joint", j, parent);
            return 0;
        }
    }
    const ZeHGobjLayer& layer = model->layers.get()[layerNumber - 1];
    for (const ZePtr32<ZeGobj>* table : {layer.rigid1.get(), layer.rigid2.get()}) {
        if (!table) continue;
        for (int j = 0; j < count; ++j)
            if (table[j]) ZeRndrGobj(table[j].get(), &s_jointWorld[j], 0);
    }
    if (count > 0 && model->bindMatrices) {
        const ZeMtx* bind = model->bindMatrices.get();
        for (int j = 0; j < count; ++j) ZeMtxMul(&s_skinScratch[j], &bind[j], &s_jointWorld[j]);
        if (layer.skinned1) ZeRndrGobjBlendMtx(layer.skinned1.get(), count, s_skinScratch, 0);
        if (layer.skinned2) ZeRndrGobjBlendMtx(layer.skinned2.get(), count, s_skinScratch, 0);
    }
    return 1;
}

int ZeSpecialDrawAlpha(void* special, const ZeMtx* matrix, float alpha) {
    ZeRndrSetItemAlpha(alpha);
    // The specials module's draw, installed by the game in the scene hooks.
    if (ZeHooks.scene.specialDraw) ZeHooks.scene.specialDraw(special, matrix);
    ZeRndrSetItemAlpha(-1.0f);
    return 0;
}

float ZeRndrItemDepth(const ZeRndrGeomItem* item) {
    if (!item || !item->stateBlock) return 0.0f;
    ZeVec3 point{0.0f, 0.0f, 0.0f};
    if (item->type == ZE_RNDR_DYNAMIC) {
        const ZeVtxTC1* first = ZeRndrDynFirstVertex(item->geometry);
        if (first) point = first->position;
        if (item->matrix) ZeVec3MtxTransform(&point, &point, item->matrix);
    } else if (item->matrix) {
        point = {item->matrix->m[3][0], item->matrix->m[3][1], item->matrix->m[3][2]};
    }
    ZeVec3 view;
    ZeVec3MtxTransform(&view, &point, &item->stateBlock->view);
    return view.z;
}

// ---------------------------------------------------------------------------------------------------
// Settings.

void ZeRndrSetMtlOverride(ZeMtl* material) {
    s_override = material;
    UpdateRerouted();
}
void ZeRndrSetDepthSort(int on, uint32_t wordA, uint32_t wordB) {
    uint32_t& flags = s_itemTemplate.flags;
    flags = on ? (flags | ZE_RNDR_ITEM_DEPTH_SORTED) : (flags & ~ZE_RNDR_ITEM_DEPTH_SORTED);
    s_itemTemplate.wordA = wordA;
    s_itemTemplate.wordB = wordB;
}
int ZeRndrDepthSortGet(uint32_t* wordA, uint32_t* wordB) {
    if (wordA) *wordA = s_itemTemplate.wordA;
    if (wordB) *wordB = s_itemTemplate.wordB;
    return (s_itemTemplate.flags & ZE_RNDR_ITEM_DEPTH_SORTED) ? 1 : 0;
}
void ZeRndrSetItemFlag8(int on) {
    uint32_t& flags = s_itemTemplate.flags;
    flags = on ? (flags | ZE_RNDR_ITEM_FLAG8) : (flags & ~ZE_RNDR_ITEM_FLAG8);
}
void ZeRndrSetCullOff(int on) { s_cullOff = on; }
void ZeRndrSetLodOff(int on) { s_lodOff = on; }
void ZeRndrSetDefaultMtl(ZeMtl* material) {
    s_defaultMtl = material;
    UpdateRerouted();
}
void ZeRndrSetObjectMtlTable(ZeMtl* const* table) {
    s_objectTable = table;
    UpdateRerouted();
}
void ZeRndrSetLocatorRecording(int on) { s_locatorRecording = on; }
void ZeRndrSetModelDraw(int on) { s_modelDraw = on; }
void ZeRndrSetLocatorEmit(int on) { s_locatorEmit = on; }
void ZeRndrSetItemAlpha(float alpha) {
    s_itemAlpha = alpha;
    StateBlockStale();
}
void ZeRndrSetAuxMatrix(const ZeMtx* matrix) {
    StateBlockStale();
    if (matrix)
        s_auxiliary = *matrix;
    else
        ZeMtxIdentity(&s_auxiliary);
}
void ZeRndrSetLights(const ZeVec3 directions[3], const float colours[4][4]) {
    StateBlockStale();
    if (directions) std::memcpy(s_lightDirections, directions, sizeof s_lightDirections);
    if (colours) std::memcpy(s_lightColours, colours, sizeof s_lightColours);
}
void ZeRndrLightsGet(ZeVec3 directions[3], float colours[4][4]) {
    std::memcpy(directions, s_lightDirections, sizeof s_lightDirections);
    std::memcpy(colours, s_lightColours, sizeof s_lightColours);
}
void ZeRndrSetShadowProjection(const ZeVec3* direction, uint32_t colour, float nearValue, float farValue) {
    if (direction) s_shadowDirection = *direction;
    s_shadowColour = colour;
    s_shadowNear = nearValue;
    s_shadowFar = farValue;
}
void ZeRndrSetItemWord(uint32_t word) {
    s_itemWord = word;
    StateBlockStale();
}
void ZeRndrSetFloorReflectionPass(int on) {
    s_floorReflectionPass = on;
    UpdateRerouted();
}
int ZeRndrFloorReflectionPass() { return s_floorReflectionPass; }
ZeMtl* ZeRndrMtlOverride() { return s_override; }
const ZeMtl* ZeRndrKindMaterial(const ZeMtl* own, int geometryPart) {
    return KindMaterial(own, geometryPart ? ObjectTableSlot(own) : nullptr);
}
ZeMtl* const* ZeRndrObjectMtlTable() { return s_objectTable; }

void ZeRndrSetFog(int enable, int mode) {
    if (!s_fogSupported) return;
    d3dSetRenderState(D3DRS_FOGENABLE, enable ? 1 : 0);
    d3dSetRenderState(D3DRS_FOGTABLEMODE, !enable ? D3DFOG_NONE : (mode == 1 ? D3DFOG_EXP : D3DFOG_LINEAR));
    s_fogEnabled = enable;
}

void ZeRndrSetFogRange(float start, float end) {
    s_fogStart = start;
    d3dSetRenderState(D3DRS_FOGSTART, FloatBits(start));
    d3dSetRenderState(D3DRS_FOGEND, FloatBits(end));
}

int ZeRndrFogSupported() { return s_fogSupported; }

// ---------------------------------------------------------------------------------------------------
// Frame steps.

void ZeRndrNopFrameStep() {}
void ZeRndrNopAfterOverlay() {}

void ZeRndrFogStep(float fog) {
    if (fog > 0.0f) {
        d3dSetRenderState(D3DRS_FOGEND, FloatBits(fog));
        ZeRndrSetFog(1, 0);
    } else {
        ZeRndrSetFog(0, 0);
    }
}

void ZeRndrPauseStep(int paused) { s_paused = paused; }

void ZeRndrClockStep(float frameTime) {
    if (!s_paused) ZeRndrSpritesUpdate(static_cast<int>(frameTime * 60.0f + 0.5f));
}
