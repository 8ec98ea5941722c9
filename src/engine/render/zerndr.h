// The render queue. Submit calls cull an object against the current camera, copy its matrix into a
// per-frame matrix slot, take one geometry item per geometry part with a render-state block that
// snapshots the camera matrices and lighting (shared by pointer among the items queued under the same
// camera and lighting), choose the item's effect and hand the item to its
// material's bucket. Nothing is drawn at submit time: the frame end (or a mid-frame flush) runs the
// material system's plane passes, which draw every queued item through ZeRndrItem (zerndritem.h).
//
// The pools are static arrays with counters that run downward and are refilled at every frame begin;
// items, matrix slots and state blocks live until the next begin. Items queued in a glowing material (a
// bloom value above 0, zemtl.h) also go to the bloom list, and while it holds any a begin does not refill
// the pools: the bloom pass at the end of the displayed frame draws them again. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/render/zegeom.h"

struct ZeMtl;
struct ZeHGobj;
struct ZeHNode;

// Pool capacities.
enum {
    ZE_RNDR_MATRIX_SLOTS = 6144,
    ZE_RNDR_ITEMS = 4096,
    ZE_RNDR_DEFORMER_UNITS = 61184,
    ZE_RNDR_BLEND_WEIGHTS = 2048,
    ZE_RNDR_JOINT_LOCATORS = 280,
};

// Item types.
enum {
    ZE_RNDR_RIGID = 0,
    ZE_RNDR_SKINNED = 2,
    ZE_RNDR_BLENDED = 3,
    ZE_RNDR_ATTACHED = 4,
    ZE_RNDR_BURST = 5,
    ZE_RNDR_BURST_ATTACHED = 6,
    ZE_RNDR_DYNAMIC = 7,
};
// Item flags: bit 0 wholly inside the view, bit 1 depth-sorted (the transparent list), bit 8 the caller's,
// bit 9 its matrix mirrors (a negative determinant: drawn with the cull mode reversed). Mirroring is
// tested where mirrored matrices are queued, inside the reflection bracket (the floor-reflection pass
// takes the rerouted path), so the plain submission pays nothing for it.
enum {
    ZE_RNDR_ITEM_INSIDE = 0x1,
    ZE_RNDR_ITEM_DEPTH_SORTED = 0x2,
    ZE_RNDR_ITEM_FLAG8 = 0x100,
    ZE_RNDR_ITEM_MIRRORED = 0x200,
};

// What the item was queued under: the camera matrices, the item alpha, the lights and the auxiliary
// matrix. Filled at submit time so an item keeps them after another camera or light is set.
struct ZeRndrStateBlock {
    ZeMtx view;
    ZeMtx projection;
    ZeMtx viewProjection;
    float itemAlpha;  // -1.0 none
    ZeVec3 lightDirections[3];
    float lightColours[4][4];  // three lights and the ambient
    ZeMtx auxiliary;
    uint32_t itemWord;  // the lighting set-up's per-item word
};
static_assert(sizeof(ZeRndrStateBlock) == 364, "a render-state block is 364 bytes");
static_assert(offsetof(ZeRndrStateBlock, itemAlpha) == 192 && offsetof(ZeRndrStateBlock, auxiliary) == 296,
              "state block fields");

// One queued geometry item. It lives only in memory, so its layout is the compiler's.
struct ZeRndrGeomItem {
    ZeRndrGeomItem* link;  // the material system's bucket lists
    int32_t type;          // ZE_RNDR_RIGID ... ZE_RNDR_DYNAMIC
    uint32_t flags;
    uint32_t wordA;
    uint32_t wordB;
    uint16_t fixedWord;    // 1 when queued, 0 when built by ZeRndrGobjDrawNow
    uint16_t cellsAcross;  // written by the material system (face-on cells)
    uint16_t cellsDown;
    const ZeMtx* matrix;         // the first matrix (bursts: instanceCount consecutive matrices)
    ZeGeom* geometry;            // null for attached parts
    ZeFaceOnPart* attachedPart;  // types 4 and 6
    uint32_t itemValue;
    int32_t effectId;
    uint16_t instanceCount;  // bursts: the instances; skinned and blend items: the matrices (bones may name)
    ZeRndrStateBlock* stateBlock;
};

// Face-on items (types 4 and 6) run their own alpha-test and fail passes when they are drawn, so a run's
// pass of the pixels that failed the alpha test leaves them out.
inline bool ZeRndrDrawsOwnFailPass(const ZeRndrGeomItem* item) {
    return item->type == ZE_RNDR_ATTACHED || item->type == ZE_RNDR_BURST_ATTACHED;
}

// A joint locator record, written by ZeRndrHGobj for the locator pass.
struct ZeRndrJointLocator {
    ZeMtx world;  // the joint's matrix times the object matrix
    uint32_t words[3];
    ZeVec3 direction;
    int32_t colourByte;  // the colour word's top byte, sign-extended
    float nearValue;
    float farValue;
    uint8_t counts[3];
    uint8_t group;  // advanced for every record written, never reset
};
static_assert(sizeof(ZeRndrJointLocator) == 104, "a joint locator record is 104 bytes");
static_assert(offsetof(ZeRndrJointLocator, counts) == 100, "counts at 100");

// ---------------------------------------------------------------------------------------------------
// Start-up and the frame.

void ZeRndrNopInit();
void ZeRndrStartupStep();
// Start-up (the size hint is not used): fog support, the identity and auxiliary matrices, the dynamic
// vertex buffer, the full-screen quad buffer, the shadow-projection defaults, the sprites, the alpha.
void ZeRndrInit(int sizeHint);
// Shut-down: the queue's device buffers and the shadow map's objects.
void ZeRndrRelease();
// Refills the pools (unless the bloom list holds items) and opens the device frame; 1 when it began, else 0
// (the frame is not open then).
// A begin while a frame is open reports "assert" and drops what that frame queued.
int ZeRndrBeginFrame(int flag);
// The debris pass's begin: ZeRndrBeginFrame(flag); a and b are not used.
int ZeRndrPassBegin(int flag, int a, int b);
// Clears the in-frame flag, draws the queue (ZeMtlFlushPlanes) and ends the device scene.
void ZeRndrEndFrame();
void ZeRndrEndFrameAlt(int flag = 0);
// Draws what is queued and keeps the frame open; returns 0.
int ZeRndrFlush(int unused = 0);
// Once per displayed frame: resets the bloom count, the joint-locator count and the once-only
// screen-copy flag, then presents. Returns 1.
int ZeRndrPresentFrame(int flag);
// Readies the frame's dynamic geometry for drawing (called by the material system's flush).
void ZeRndrFlushPrepare();
// Bit 0 clears the colour, bit 1 the depth, bits 2 and 3 the stencil. Colours are 0xAABBGGRR.
void ZeRndrClear(int flags, uint32_t colour, float depth);
// As ZeRndrClear, but bit 0 fills the target with a vertical gradient from colour A at the top to colour
// B at the bottom.
void ZeRndrClearTwoColour(int flags, uint32_t colourA, uint32_t colourB, float depth);
int ZeRndrInFrame();

// ---------------------------------------------------------------------------------------------------
// Submits.

// Queues a scene object; returns the cull result (0 culled, 1 inside, 2 partly inside).
int ZeRndrGobj(ZeGobj* object, const ZeMtx* matrix, uint32_t value);
// ZeRndrGobj with value 0; 0 or 1.
int ZeRndrGobjVisible(ZeGobj* object, const ZeMtx* matrix);
int ZeObjectDrawMtx(ZeGobj* object, const ZeMtx* matrix);
int ZeRndrGobjOffset(ZeGobj* object, const ZeMtx* matrix, uint32_t value);
int ZeRndrGobjNear(ZeGobj* object, const ZeMtx* matrix, uint32_t value);
// Culls (or takes 1 with culling off) into *cullResult; null when culled; else n reserved slots.
ZeMtx* ZeRndrGobjSkin(ZeGobj* object, int count, const ZeMtx* cullMatrix, int* cullResult);
int ZeRndrGobjSkinItems(ZeGobj* object, int count, const void* unused, const ZeMtx* matrices, int cullResult);
int ZeRndrGobjBlendItems(ZeGobj* object, int count, const void* unused, uint32_t blendValue, const ZeMtx* matrices,
                         int cullResult);
int ZeRndrGobjSkinMtx(ZeGobj* object, int count, const ZeMtx* matrices);
int ZeRndrGobjBlendMtx(ZeGobj* object, int count, const ZeMtx* matrices, uint32_t blendValue);
int ZeRndrGobjTree(const ZeHNode* node, const ZeMtx* parent);
int ZeRndrGobjTreeRoot(const ZeHNode* node);
int ZeRndrHGobj(const ZeHGobj* model, const ZeMtx* matrix, int layerCount, const int16_t* layers, const ZeMtx* joints,
                const uint32_t* layerValues);
int ZeRndrHGobjSimple(const ZeHGobj* model, const ZeMtx* matrix, int layerCount, const int16_t* layers,
                      const ZeMtx* joints);
int ZeRndrHGobjLayer(const ZeHGobj* model, const ZeMtx* matrix, int layer);
int ZeSpecialDrawAlpha(void* special, const ZeMtx* matrix, float alpha);
// The item's view-space depth under its state block's view: of its matrix translation, or of the first
// vertex for dynamic geometry. Larger is farther.
float ZeRndrItemDepth(const ZeRndrGeomItem* item);

// ---------------------------------------------------------------------------------------------------
// Settings.

void ZeRndrSetMtlOverride(ZeMtl* material);
void ZeRndrSetDepthSort(int on, uint32_t wordA, uint32_t wordB);
// 1 while the items queued are depth-sorted; the two item words into wordA and wordB (each may be null).
int ZeRndrDepthSortGet(uint32_t* wordA, uint32_t* wordB);
void ZeRndrSetItemFlag8(int on);
void ZeRndrSetCullOff(int on);
void ZeRndrSetLodOff(int on);
void ZeRndrSetDefaultMtl(ZeMtl* material);
// The table indexed by a material's per-object index (entry 0 unused); null for none.
void ZeRndrSetObjectMtlTable(ZeMtl* const* table);
void ZeRndrSetLocatorRecording(int on);
void ZeRndrSetModelDraw(int on);
void ZeRndrSetLocatorEmit(int on);
void ZeRndrSetItemAlpha(float alpha);
void ZeRndrSetAuxMatrix(const ZeMtx* matrix);
// The lighting layer's values: three light directions, four colours (three lights, then the ambient).
void ZeRndrSetLights(const ZeVec3 directions[3], const float colours[4][4]);
// The lights the next items are drawn with (the last ZeRndrSetLights).
void ZeRndrLightsGet(ZeVec3 directions[3], float colours[4][4]);
void ZeRndrSetShadowProjection(const ZeVec3* direction, uint32_t colour, float nearValue, float farValue);
void ZeRndrSetItemWord(uint32_t word);
// While set, the floor-reflection pass is being drawn (read by effect selection).
void ZeRndrSetFloorReflectionPass(int on);
int ZeRndrFloorReflectionPass();
void ZeRndrSetFog(int enable, int mode);
void ZeRndrSetFogRange(float start, float end);
int ZeRndrFogSupported();

// What effect selection reads of the queue's settings.
ZeMtl* ZeRndrMtlOverride();
ZeMtl* const* ZeRndrObjectMtlTable();
// The material whose FX kind chooses the effect of a part with the given own material: the override,
// else, for a geometry part, the per-object table's entry for it when there is one, else its own.
const ZeMtl* ZeRndrKindMaterial(const ZeMtl* own, int geometryPart);

// ---------------------------------------------------------------------------------------------------
// Frame steps of the game render and the game's clocks.

void ZeRndrNopFrameStep();
void ZeRndrNopAfterOverlay();
// Sets the fog end and enables fog while the value is above 0.
void ZeRndrFogStep(float fog);
void ZeRndrPauseStep(int paused);
// Advances the timed sprites by frame time x 60 ticks unless paused.
void ZeRndrClockStep(float frameTime);

// ---------------------------------------------------------------------------------------------------
// For the queue's other modules (bursts, dynamic geometry): the pools and the item filling.

// n consecutive matrix slots, or null (nothing taken) when fewer are left.
ZeMtx* ZeRndrTakeMatrices(int count);
// An item whose state block holds the current camera and lighting (the block of the previous item when
// neither changed since), or null when none is left.
ZeRndrGeomItem* ZeRndrTakeItem();
// Fills type, flags (template OR extraFlags), the item words, the fixed word, matrix, geometry,
// attached part and value.
void ZeRndrFillItem(ZeRndrGeomItem* item, int type, uint32_t extraFlags, const ZeMtx* matrix, ZeGeom* geometry,
                    ZeFaceOnPart* part, uint32_t value);
// Fills a state block from the current camera and the queue's lighting values.
void ZeRndrFillStateBlock(ZeRndrStateBlock* block);
// Queues one item per geometry part of the object (each with its effect and state block) and returns
// how many were queued. The bucket is the queue's choice (the override, the per-object table, whose null
// entry drops the item, the default material, the part's own) or, with ownMaterial, the part's own. A
// missing item reports noItemText and skips that part.
int ZeRndrQueueParts(const ZeGobj* object, int type, uint32_t flags, const ZeMtx* matrix, uint32_t value,
                     uint16_t instances, int ownMaterial, const char* noItemText);
// One item for a face-on part (type 4: the object's part list; type 6: that part alone).
void ZeRndrQueueFaceOnPart(ZeFaceOnPart* part, int type, uint32_t flags, const ZeMtx* matrix, uint32_t value,
                           uint16_t instances, int ownMaterial, const char* noItemText);
// Hands the item to the material's bucket; a null material is reported and drops the item.
void ZeRndrQueueItem(ZeMtl* material, ZeRndrGeomItem* item);
const ZeMtx* ZeRndrIdentity();
int ZeRndrMatrixSlotsFree();
int ZeRndrItemsFree();
int ZeRndrJointLocatorCount();
const ZeRndrJointLocator* ZeRndrJointLocators();
// The deformer units and blend weights left.
int* ZeRndrDeformerUnits();
int* ZeRndrBlendWeightsLeft();
// The frame's identity: a number advanced by every begin.
uint32_t ZeRndrFrameNumber();
