// Bodies of the game services that later steps build (see flowservices.h).
#include "game/world/flowservices.h"

#include <cstdio>

#include "game/world/gameflow.h"
#include "engine/core/zepending.h"
#include "engine/core/zeflow.h"
#include "engine/scene/zegscn.h"

// pending: the level loader; the scene is reported once when it is missing, nothing is loaded, so the
// world's loaded flag stays 0. It announces the level it was asked for, so tests see each load.
void LoadLevel(struct WorldInfo* world) {
    ZeFlowNote("LoadLevel", world ? world->levelNumber : -1);
    if (!world || !world->levelInfo || !(world->levelInfo->flags & LEVELF_SCENE)) return;
    char name[WORLD_PATH_SIZE + 8];
    snprintf(name, sizeof name, "%s.gsc", world->levelPath);
    ZePendingLoadReport("LoadLevel", name);
}
// pending: the level start (modules reset, the level's init callback, the opening menu)
void StartLevel(struct WorldInfo*) {}
// pending: the world release step of the level loader
void WorldRelease(struct WorldInfo*) {}

// pending: the game-wide services build the timers, the blink flag, the HUD steps and the random step;
// the world fade moves toward its target here already, because the loops wait on it
void GameTimersTick() {
    if (WorldFade > WorldFadeTarget) {
        WorldFade -= FrameTime;
        if (WorldFade < WorldFadeTarget) WorldFade = WorldFadeTarget;
    } else if (WorldFade < WorldFadeTarget) {
        WorldFade += FrameTime;
        if (WorldFade > WorldFadeTarget) WorldFade = WorldFadeTarget;
    }
}
void GameDeferredEventsProcess() {}
void ModeEffectsRelease() {}
void KillVolumesCheck() {}
void TrailsUpdate(float) {}
void TrailsDraw() {}
void ClearColourDriftUpdate() {}
void ClearColoursRefresh() {}

// pending: level objects and doors, object controllers and turrets, pickups, force objects
void UpdateDoors() {}
void DoorTriggersUpdate() {}
void TubesUpdate() {}
void DoorsDraw() {}
void TurretsUpdate(float) {}
void ObjectControllersUpdate() {}
void PickupStep(GameObject*) {}
int SpawnPickup(GameObject*) { return 0; }
void PickupListsUpdate() {}
void PickupListDraw(int) {}
void PickupDropRingDraw() {}
void ForceObjectsUpdate() {}
void ForceObjectsLateStep() {}
void ForceObjectsDrawPass(struct WorldInfo*) {}
void ForceObjectsDraw() {}
void ForceEffectsDraw() {}
void ForceObjectsLateDraw() {}

// pending: the level lights interface and fade nodes
void* GameFadeNodePool = nullptr;
void UpdateFadeNodes(void*) {}
void FadeNodesDraw(void*) {}
void CharacterLightingCallback(void*) {}
void LightingStep() {}

// pending: the game camera
void* GameCamera = nullptr;
void GameCameraUpdate(void*, GameObject*) {}
void CameraSnap(void*) {}
void GameCameraBlend(void*, float, float) {}
void CameraModuleReset(int, int) {}
void CameraModuleStep() {}
int PadConfigurationStep() { return 0; }
void CameraInputStep(int, int, int, int, int, int) {}
const float* GameCameraMatrix() { return nullptr; }
int GameCameraYaw() { return 0; }

// pending: the level callback framework (slots 3 and 5 are called here already: they are plain rows)
void LevelUpdateCall() {
    if (WorldInfo && WorldInfo->levelInfo && WorldInfo->levelInfo->update) WorldInfo->levelInfo->update();
}
void LevelRenderCall() {
    if (WorldInfo && WorldInfo->levelInfo && WorldInfo->levelInfo->render3D) WorldInfo->levelInfo->render3D();
}
void FadeSpecialsDraw() {}
void LevelLeftStep(int, int) {}
void LevelAfterStep(struct WorldInfo*) {}
void LevelModuleStep() {}
// pending: the hub's area reset
void ResetAreaState() {}
void AreaExtraDraw() {}

// Frees every live scene at shut-down (the worlds' scenes are freed by the world release).
void SharedScenesRelease() { ZeGScnFreeAll(); }

// pending: special objects (the sky draw)
void SkyDraw(struct WorldInfo*) {}
