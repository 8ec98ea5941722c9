// The switch types that decide when a moving object or an animated piece of scenery plays, and the
// animation-state bits they drive. The editable objects (objectedit.h) and the animated scenery
// (animparams.h) share types 1 to 6; types 7 to 9 stand on terrain (objects only) and 10 to 12 force the
// scenery's state. Both animation records have the fields time and flags.
#pragma once

#include <cstdint>

#include "actors/debris/debrisrec.h"
#include "actors/debris/debristime.h"

enum ScenerySwitchType : int32_t {
    SCENERY_SWITCH_NONE = 0,
    SCENERY_SWITCH = 1,
    SCENERY_SWITCH_ONE_CYCLE = 2,
    SCENERY_SWITCH_CONTINUOUS = 3,
    SCENERY_PROXIMITY = 4,
    SCENERY_PROXIMITY_ONE_CYCLE = 5,
    SCENERY_PROXIMITY_CONTINUOUS = 6,
    SCENERY_TERRAIN = 7,
    SCENERY_TERRAIN_ONE_CYCLE = 8,
    SCENERY_TERRAIN_CONTINUOUS = 9,
    SCENERY_OVERRIDE_NOANIM = 10,
    SCENERY_OVERRIDE_PLAY = 11,
    SCENERY_OVERRIDE_PLAYCONT = 12,
    SCENERY_OBJECT_SWITCH_TYPES = 10,  // an object's types are 0 to 9
    SCENERY_SWITCH_TYPES = 13,         // the scenery's 0 to 12
};

// Animation-state flags.
enum : uint32_t {
    SCENERY_RUNNING = 0x1,
    SCENERY_BACKWARDS = 0x2,
    SCENERY_DELAYING = 0x4,
    SCENERY_CONTINUOUS = 0x8,
    SCENERY_OSCILLATE = 0x10,
};

// A switch is on while its id names a global switch byte (0 to 255) that is non-zero; any other id is
// no switch and reads as off.
inline bool ScenerySwitchValid(int id) { return id >= 0 && id < DEBRIS_SWITCHES; }
inline bool ScenerySwitchOn(int id) { return ScenerySwitchValid(id) && DebrisGlobalSwitches[id] != 0; }

// A cycle starts: time 1.0, forward, not delaying, running.
template <typename Anim>
void SceneryCycleStart(Anim& anim) {
    anim.time = 1.0f;
    anim.flags = (anim.flags & ~(SCENERY_BACKWARDS | SCENERY_DELAYING)) | SCENERY_RUNNING;
}

// Types 1 to 6 for one frame: on is the switch's state, near whether a player is closer than the
// radius. -> false for any other type (left to the caller).
template <typename Anim>
bool ScenerySwitchStep(Anim& anim, int type, bool on, bool near) {
    const bool running = anim.flags & SCENERY_RUNNING;
    switch (type) {
        case SCENERY_SWITCH:
        case SCENERY_PROXIMITY:
            if (type == SCENERY_SWITCH ? on : near)
                anim.flags |= SCENERY_RUNNING;
            else
                anim.flags &= ~SCENERY_RUNNING;
            return true;
        case SCENERY_SWITCH_ONE_CYCLE:
        case SCENERY_PROXIMITY_ONE_CYCLE:
            anim.flags &= ~SCENERY_CONTINUOUS;
            if ((type == SCENERY_SWITCH_ONE_CYCLE ? on : near) && !running) SceneryCycleStart(anim);
            return true;
        case SCENERY_SWITCH_CONTINUOUS:
        case SCENERY_PROXIMITY_CONTINUOUS:
            anim.flags |= SCENERY_CONTINUOUS;
            if (type == SCENERY_SWITCH_CONTINUOUS ? on : near) anim.flags |= SCENERY_RUNNING;
            return true;
        default:
            return false;
    }
}
