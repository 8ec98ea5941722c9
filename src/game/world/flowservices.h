// The game's own services that the main routine and its loops call and that later steps of the game
// build (the loader, the game-wide services, level objects, turrets, pickups, force objects, lights,
// the camera, the level callbacks and cut scenes). Their bodies do the least that keeps the
// loops correct and never claim a success they did not earn; each moves to its own module when built.
#pragma once

#include <cstdint>

// The loader and level start, the level callbacks, the game-wide services and the lights are modules
// of their own; the loops reach them through this header too.
#include "game/world/gameservices.h"
#include "game/world/levels.h"
#include "game/world/rtlif.h"

struct GameObject;
struct WorldInfo;
struct LevelInfo;

// Level loader and level start
void LoadLevel(struct WorldInfo* world);
void StartLevel(struct WorldInfo* world);
// Undoes what a world's systems registered outside level memory (before it is freed).
void WorldRelease(struct WorldInfo* world);

// Game-wide services
void GameTimersTick();
void GameDeferredEventsProcess();
void ModeEffectsRelease();
void KillVolumesCheck();
void TrailsUpdate(float dt);
void TrailsDraw();
void ClearColourDriftUpdate();
// Turns the clear-colour drift into ClearColours.
void ClearColoursRefresh();

// Force objects
void ForceObjectsUpdate();
void ForceObjectsLateStep();
void ForceObjectsDrawPass(struct WorldInfo* world);
void ForceObjectsDraw();
void ForceEffectsDraw();
void ForceObjectsLateDraw();

// The camera module's move on the camera target (the level start's and the hub's camera moves).
void CameraModuleMove(float seconds, float rate);
// The pad-configuration step; its result goes to the camera-input step.
int PadConfigurationStep();

// Level callbacks
void LevelLeftStep(int area, int value);
void LevelAfterStep(struct WorldInfo* world);
void LevelModuleStep();
void ResetAreaState();
void AreaExtraDraw();

// Cut scenes
int CutScenePlaying();   // 1 while a cut scene plays
int CutSceneOwnsView();  // 1 while a cut scene owns the view
int CutSceneAllowsSky();
int CutSceneWipeFlag();
int CutScenePlay(int id);       // 1 when it starts
extern int32_t CutSceneQueued;  // started at the next mode start, -1 none
void CutScenesUpdate(int paused);
void CutSceneLetterbox(struct WorldInfo* world);
void CutSceneItemsDraw();
void CutSceneModeEnd(struct WorldInfo* world);
void CutSceneModuleStep();

// Releases the three shared scenes (when loaded) at shut-down.
void SharedScenesRelease();

// The world's sky (a special object) when it has one.
void SkyDraw(struct WorldInfo* world);
