// Scenery instances: repeated scenery (plants, rocks, props) placed many times in a level, served by two
// tables of 512 slots that the level set-up and the animated-scenery editor fill and install.
//
// A collision slot makes terrain collision instances for its sub-objects only while one of up to eight
// tracked positions is near them (and the camera near the slot). A draw slot draws all copies of one
// scene object through the render queue's burst stream, with a near/far level-of-detail mark. The
// terrain is reached through the terrain hooks (zehooks.h); without them no collision instance is made.
//
// The tables live in memory only; the module keeps the caller's tables, it does not copy them.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct ZeGobj;

enum { ZE_SCENERY_SLOTS = 512, ZE_SCENERY_POSITIONS = 8 };

// A collision slot.
struct ZeSceneryInst {
    uint16_t used;
    uint16_t collide;  // non-zero: the sub-objects collide
    void* terrain;     // the collision set the instances belong to
    uint16_t kind;     // the collision model handed to instance creation
    ZeMtx* matrices;   // per sub-object; the translation row is its position
    int16_t* handles;  // per sub-object: its collision instance, -1 none
    ZeVec3 position;
    uint8_t nearFlag;  // 1 while the camera is within range
    uint16_t count;    // sub-objects
    float rangeSqr;
};

// A draw slot.
struct ZeSceneryDrawSlot {
    uint16_t used;
    ZeGobj* object;
    ZeMtx* matrices;  // per copy
    uint8_t drawn;    // 1 when a copy was queued this frame
    uint8_t enable;
    uint16_t count;  // copies
    float nearDistance;
    float farDistance;
};

// Installs the caller's two tables of ZE_SCENERY_SLOTS slots (null, null: none installed).
void ZeSceneryInstInstall(ZeSceneryInst* collision, ZeSceneryDrawSlot* draw);
// The frame's collision update with up to eight tracked positions (null entries: absent).
void ZeSceneryInstUpdate(const ZeVec3* const positions[ZE_SCENERY_POSITIONS]);
// The frame's draw pass (after the scene in the main pass).
void ZeSceneryInstDraw();
// The level start: every collision instance released, every near flag cleared.
void ZeSceneryInstReset();
// The draw slot the pass is drawing (or drew last), null before any.
const ZeSceneryDrawSlot* ZeSceneryInstCurrentSlot();
// The update's three counters (advanced by 501, 133 and 377 each update), for their readers.
uint32_t ZeSceneryInstCounter(int which);
