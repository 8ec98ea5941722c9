// Where a party character comes in beside another: player 2 joining beside player 1, or a player the
// two-player leash brings back beside the other. The place is one the level lets the character stand on,
// inside its walls: never beyond a wall the two stand against, over a drop or on deadly ground.
#pragma once

#include "engine/core/VuMath.h"

struct GameObject;

// The position (pos) for `character` beside `other`, PartyBesideDistance apart: on +x, else on -x, else on
// -z, else on +z, the first spot that
//   - no face that stops the character's moves parts from `other` (the line from the middle of other's body
//     to the middle of the character's body there, carried on by the character's radius, crosses none), and
//   - has ground under it within a step (GROUND_PROBE_ABOVE) of the ground under `other`, neither deadly nor
//     hurting (not asked where `other` has no ground under it: a level without terrain, or a jump over a
//     drop);
// else `other`'s own spot. The character's feet come as high over the ground found as other's are over its
// ground (on it when other stands, at a craft's flying height when it flies; at other's feet without ground).
ZeVec3 PartyPlaceBeside(const GameObject* character, const GameObject* other);
