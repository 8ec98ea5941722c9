// The render queue: the frame protocol (begin, clear, end, present), the per-frame pools and the
// queue's start-up. Until the queue lands a frame is the device's scene: begin, clear, end and present
// reach the window, so that what the frame loop clears is seen.
#pragma once

#include <cstdint>

struct ZeGeom;
struct ZeMtx;
struct ZeRndrStateBlock;

// One queued geometry item: taken from the queue's per-frame pool, valid until the next frame begin.
struct ZeRndrGeomItem {
    ZeRndrGeomItem* link;  // the material system's bucket lists (zemtl)
    int32_t type;          // 0 rigid, 2 skinned, 3 skinned with a blend value, 4 attached part, 5 burst,
                           // 6 attached part of a burst, 7 dynamic geometry
    uint32_t flags;        // bit 0 wholly inside the view, bit 1 depth-sorted (transparent list), bit 8 caller flag
    uint32_t wordA;
    uint32_t wordB;
    uint16_t fixedWord;
    uint16_t cellsAcross;  // written by the material system (face-on cells)
    uint16_t cellsDown;
    const ZeMtx* matrix;
    ZeGeom* geometry;      // null for attached parts
    void* attachedPart;
    uint32_t itemValue;
    int32_t effectId;
    uint16_t instanceCount;
    ZeRndrStateBlock* stateBlock;
};
enum { ZE_RNDR_ITEM_DEPTH_SORTED = 0x2 };

// Draws one item with its material already applied; returns the draw routine's result.
int ZeRndrItem(ZeRndrGeomItem* item);
// The item's depth for the transparent list: larger is farther.
float ZeRndrItemDepth(const ZeRndrGeomItem* item);
// Readies the frame's dynamic geometry before the material system's plane passes.
void ZeRndrFlushPrepare();
// Releases what a geometry holds outside its record (its system-memory copy and device objects).
void ZeGeomRelease(ZeGeom* geometry);

void ZeRndrNopInit();
void ZeRndrStartupStep();
void ZeRndrInit(int itemBytes);
void ZeGobjInit();
void ZeRndrRelease();
// 1 when a frame was begun, 0 when the device could not begin one.
int ZeRndrBeginFrame(int flag);
void ZeRndrEndFrame();
void ZeRndrEndFrameAlt(int flag);
void ZeRndrPresentFrame(int flag);
// Bit 0 clears the colour, bit 1 the depth, bit 2 the stencil.
void ZeRndrClear(int flags, uint32_t colour, float depth);
void ZeRndrClearTwoColour(int flags, uint32_t colourA, uint32_t colourB, float depth);
void ZeRndrNopFrameStep();
void ZeRndrNopAfterOverlay();
void ZeRndrFadingQuads();
void ZeRndrPauseStep(int paused);
void ZeRndrClockStep(float frameTime);
void ZeRndrFogStep(float fog);
