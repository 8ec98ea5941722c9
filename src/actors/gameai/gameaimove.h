// What the game's movement rows compute that other modules and tests read.
#pragma once

#include "engine/core/VuMath.h"

struct GameObject;

// How far ahead along the rails the rail followers aim (the pacing rows and the race's rival): 10.0.
extern float RailLookAhead;

// Where a sock follower steers: the point 10.0 ahead of its sock position (behind it when it runs
// backwards) plus its sock offset turned into the sock's frame there. Its own position on no sock.
ZeVec3 GameAISockFollowPoint(const GameObject* object);
