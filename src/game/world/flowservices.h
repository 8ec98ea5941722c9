// The game's own services that the main routine and its loops call and that later steps of the game
// build (the camera module's move, the pad configuration, the level callbacks, the sky). Their bodies do
// the least that keeps the loops correct and never claim a success they did not earn; each moves to its
// own module when built.
#pragma once

// The loader and level start, the game-wide services, the lights and the cut scenes are modules of their
// own (declared at their headers); the loops reach them through this header too. Force objects:
// game/objects/force.h.
#include "game/cutscene/cut.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"
#include "game/world/rtlif.h"

struct WorldInfo;

// The pad-configuration step; its result goes to the camera-input step.
int PadConfigurationStep();

// Level callbacks
void LevelLeftStep(int area, int value);
void LevelAfterStep(struct WorldInfo* world);
void LevelModuleStep();
void ResetAreaState();
void AreaExtraDraw();

// Releases the three shared scenes (when loaded) at shut-down.
void SharedScenesRelease();

// The world's sky (sky.h) around the camera, when it has one.
void SkyDraw(struct WorldInfo* world);
