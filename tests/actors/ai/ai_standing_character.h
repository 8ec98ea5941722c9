// A character for the steering, separation and traversal tests and benchmarks: a zeroed GameObject of body
// radius 0.3 whose centre stands 1.0 above its foot point on the ground, a creature in play, its AI record
// bound to it with no placement, no current node, no special route and a move radius of 0.5.
#pragma once

#include <cstdint>
#include <cstring>

#include "actors/ai/aipath.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject_record.h"

// Puts the character's body centre at (x, y, z), its foot point and AI position 1.0 below.
inline void AIStandingCharacterPlace(GameObject* o, float x, float y, float z) {
    o->pos = {x, y, z};
    o->lowPoint = y - 1.0f;
    o->ai.aiPos = {x, y - 1.0f, z};
}

inline void AIStandingCharacterInit(GameObject* o, int index, float x, float y, float z) {
    memset(static_cast<void*>(o), 0, sizeof(GameObject));
    o->index = uint8_t(index);
    o->radius = 0.3f;
    o->scale = 1.0f;
    o->bottomNow = -1.0f;
    o->topNow = 1.0f;
    o->platformId = -1;
    o->groundContact = 1;
    o->stateFlags = GOS_USED | GOS_ACTIVE;
    o->kindFlags = GOK_CREATURE;
    o->ai.gameObject = o;
    o->aiPtr = &o->ai;
    o->ai.levelCharacterIndex = 0xff;
    o->ai.currentNode = -1;
    o->ai.specialRoute = AI_ROUTE_NONE;
    o->ai.moveRadius = 0.5f;
    AIStandingCharacterPlace(o, x, y, z);
}
