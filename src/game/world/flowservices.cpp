// Bodies of the game services that later steps build (see flowservices.h).
#include "game/world/flowservices.h"

#include <cstdio>

#include "engine/core/zeflow.h"
#include "engine/core/zemissing.h"
#include "engine/pc/d3dinput.h"
#include "engine/scene/zegscn.h"
#include "game/world/gameflow.h"


// The controls screen's state word: -1 while it is not running.
int PadConfigurationStep() { return ControlSetupState; }

// The level-module steps no level gives work (the per-frame one is the hub's, in game/levels/hub.cpp).
void LevelLeftStep(int, int) {}
void LevelAfterStep(struct WorldInfo*) {}
// Area 3's extra draw in the main pass: none of the area's levels has anything to draw there.
void AreaExtraDraw() {}

// Frees every live scene at shut-down (the worlds' scenes are freed by the world release).
void SharedScenesRelease() { ZeGScnFreeAll(); }
