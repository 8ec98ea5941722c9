// The force module's own helpers, shared by its build and restart (force.cpp) and its per-frame update
// (forceupdate.cpp): the animation controls, the axis of a mover, and the steps that both the restore
// and the update run on an object. Not for other modules.
#pragma once

#include <cstring>

#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "game/objects/force.h"
#include "game/world/movies.h"
#include "game/world/worldinfo.h"

// Instance-animation flag bits (zegscn.h): running, backwards; bits 0 to 4 make the clock.
enum : uint32_t {
    FORCE_ANIM_RUNNING = 0x1,
    FORCE_ANIM_BACKWARD = 0x2,
    FORCE_ANIM_CLOCK = 0x1F,
};
constexpr float FORCE_EASE_RATE = 5.0f;  // the speed scale moves this much per second

inline ForceArena* ForceArenaOf(struct WorldInfo* world) {
    return world && !world->noForce ? world->forceArena : nullptr;
}

// Clears the frame's marks (clusters stepped and worked, per-object marks, centre sums).
inline void ForceFrameMarksClear(ForceArena* arena) {
    memset(arena->clusterHandled, 0, sizeof arena->clusterHandled);
    memset(arena->clusterWorked, 0, sizeof arena->clusterWorked);
    memset(arena->clusterSum, 0, sizeof arena->clusterSum);
    memset(arena->clusterTally, 0, sizeof arena->clusterTally);
    memset(arena->marks, 0, sizeof arena->marks);
}

inline bool ForceIsMover(int type) {
    return type == FORCE_MOVER_UP || (type >= FORCE_MOVER_X && type <= FORCE_MOVER_MINUS_Z);
}
// A mover's axis: x for 20 and 21, z for 23 and 24, y for every other type.
inline int ForceAxisOf(int type) {
    return type == FORCE_MOVER_X || type == FORCE_MOVER_MINUS_X   ? 0
           : type == FORCE_MOVER_Z || type == FORCE_MOVER_MINUS_Z ? 2
                                                                  : 1;
}
inline float& ForceAxis(ZeVec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
inline float ForceAxis(const ZeVec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
inline float ForceExtent(const ForceObject* object) { return ForceAxis(object->extents, object->axis); }

inline bool ForceVisible(const ForceObject* object) {
    return object->instance && (object->instance->flags & ZE_GSCN_INST_SHOWN);
}
inline void ForceInstanceShow(ZeGScnInst* instance, bool shown) {
    if (instance)
        instance->flags = shown ? instance->flags | ZE_GSCN_INST_SHOWN : instance->flags & ~ZE_GSCN_INST_SHOWN;
}
inline const SpecialObjectRecord* ForceRecord(const ForceObject* object) { return object->record; }
inline float ForceHoldTime(const ForceObject* object) { return object->record ? object->record->times[1] : 0.0f; }
inline float ForceReturnTime(const ForceObject* object) { return object->record ? object->record->times[2] : 0.0f; }
inline uint8_t ForceFlagsB(const ForceObject* object) { return object->record ? object->record->flagsB : 0; }
inline uint8_t ForceFlagsC(const ForceObject* object) { return object->record ? object->record->flagsC : 0; }

// --- The animation ---

inline bool ForceAnimPlaying(const ZeGScnInstAnim* anim) { return anim && (anim->flags & FORCE_ANIM_RUNNING); }
inline float ForceAnimFrames(const ZeGScnInstAnim* anim) { return anim && anim->clip ? anim->clip->length : 1.0f; }
// How far the clip has run, 0 to 1 (1 for a clip of one frame).
inline float ForceAnimProgress(const ZeGScnInstAnim* anim) {
    const float frames = ForceAnimFrames(anim);
    return frames > 1.0f ? (anim->time - 1.0f) / (frames - 1.0f) : 1.0f;
}
// A negative speed plays backward at the positive speed.
inline void ForceAnimSetSpeed(ZeGScnInstAnim* anim, float speed) {
    if (!anim) return;
    anim->flags = speed < 0.0f ? anim->flags | FORCE_ANIM_BACKWARD : anim->flags & ~FORCE_ANIM_BACKWARD;
    anim->speed = speed < 0.0f ? -speed : speed;
}
inline void ForceAnimPlay(ZeGScnInstAnim* anim, float speed) {
    if (!anim) return;
    ForceAnimSetSpeed(anim, speed);
    anim->flags |= FORCE_ANIM_RUNNING;
}
inline void ForceAnimStop(ZeGScnInstAnim* anim) {
    if (anim) anim->flags &= ~FORCE_ANIM_RUNNING;
}
// At its first frame, stopped, at its base speed.
inline void ForceAnimRewind(ZeGScnInstAnim* anim) {
    if (!anim) return;
    anim->flags &= ~FORCE_ANIM_CLOCK;
    anim->time = 1.0f;
    anim->speed = anim->baseSpeed;
}
// At its last frame, stopped.
inline void ForceAnimToEnd(ZeGScnInstAnim* anim) {
    if (!anim) return;
    anim->flags &= ~FORCE_ANIM_CLOCK;
    anim->time = ForceAnimFrames(anim);
}
inline float ForceEase(float value, float target, float step) {
    return value < target ? (value + step < target ? value + step : target)
                          : (value - step > target ? value - step : target);
}

// The instance's drawn position: its animation's, else its own matrix's.
inline ZeVec3 ForceAnimatedPosition(const ForceObject* object) {
    const ZeMtx* matrix = object->anim ? &object->anim->matrix : object->instance ? &object->instance->matrix : nullptr;
    return matrix ? ZeVec3{matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]} : object->startPosition;
}

// The object (and an x or z mover's shadow) placed at its start moved by its axis offset.
void ForcePlace(ForceObject* object);
// The player number of a character (0 or 1), -1 for none or another.
int ForcePlayerOf(const GameObject* character);

// --- The steps both the restore and the update run ---

// At its end: the animation at its last frame, stopped; a mover at its full offset; used up.
void ForceUsedStep(ForceObject* object, int effects);
// A restored group member: at its last frame, stopped, not moving.
void ForceMemberStep(ForceObject* object);
// A blow-up the object heads switches its targets, plays its sound and throws its debris.
void ForceEffectStep(struct WorldInfo* world, ForceObject* object);
// The completion note and the level's callback, for the player (-1 none).
void ForceCompletionStep(ForceObject* object, int player);
// One of the object's three sounds at its centre, when it has it.
void ForcePlaySound(const ForceObject* object, int slot);
// The decal scaled for the growth time left (0: full size).
void ForceGrowDecal(ForceObject* object, float remaining);
// The world's blow-up the object heads, null none; whether its prerequisites (level objects open or
// active, force objects completed or used up) are all met (true without a blow-up).
struct BlowUp* ForceBlowUpOf(struct WorldInfo* world, const ForceObject* object);
bool ForceBlowUpReady(struct WorldInfo* world, const ForceObject* object);
// The world an object's arena belongs to (its records lie in that world's memory).
struct WorldInfo* ForceWorldOf(const ForceObject* object);
