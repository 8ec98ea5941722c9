// Bodies of the characters code's services that are not built yet: each does the least that keeps the
// game flow correct (nothing happens, nothing is found) and claims nothing it did not do. The party steps
// the level end chooses between announce themselves (engine/core/zeflow.h), so its tests see the choice.
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/debris.h"
#include "actors/gameobject.h"
#include "actors/hits.h"
#include "actors/pairs.h"
#include "actors/parts.h"
#include "engine/core/zeflow.h"

// pending: the AI's creature creation, the per-frame character steps and the party steps of the hub,
// free play and chapter continuation
GameObject* GameCreatureCreate(int, const float*, int, const char*, void*, void*, int) { return nullptr; }
void CharacterTypesUpdate() {}
void ZipUpsUpdate() {}
void ZipUpPointsDraw(struct WorldInfo*) {}
void CharacterCutScenePadsStep() {}
// pending: the characters' camera state and model axes; no character hands the camera its axes yet
int CharacterCameraState(const GameObject*) { return 0; }
void CharacterModelAxes(const GameObject*, ZeVec3 axes[3]) {
    for (int i = 0; i < 3; ++i) axes[i] = {i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f};
}
int CharacterLeanAngle(const GameObject*) { return 0; }

// pending: the character pairs; no world has a pairs record yet
CharPairs* CharPairsCreate(uint8_t**, uint8_t*) { return nullptr; }
void CharPairsObjectAdd(CharPairs*, GameObject*) {}
void CharPairsObjectRemove(CharPairs*, GameObject*) {}

// pending: hit reactions, shattering and crates; a crate's creature lands at once
void GameObjectShatter(GameObject*, int, int, int) {}
void CrateDrop(GameObject* object, float, int) {
    object->ai.spawnState = AISPAWN_IN_PLAY;
    object->stateFlags |= GOS_ACTIVE;
}
void HubPartySetup() { ZeFlowNote("HubPartySetup"); }
void FreePlayPartyChoose(int, int, int area, int) { ZeFlowNote("FreePlayPartyChoose", area); }
void ChapterContinuation(int level) { ZeFlowNote("ChapterContinuation", level); }

// pending: physical parts, bolts, thrown pieces and combat
void PartUpdate(float) {}
void PartDraw(int) {}
Part* PartSpawn(const PartSpawnDesc*) { return nullptr; }
void PartKill(Part*, int) {}
int PartCountOfType(int) { return 0; }
void BoltsDraw() {}
void TimedRampSlotsUpdate() {}
void CombatUpdate() {}

// pending: debris types, emitters and drawing
void DebrisSetupBuffers(uint8_t**, uint8_t**, uint8_t*, const char*, int, int, int) {}
void DebrisUpdate(int) {}
void DebrisDrawList(void*, int) {}
void DebrisRender() {}
void DebrisEmittersReleaseFlagged() {}
void DebrisLevelReset() {}
void DebrisTypeSetRelease(int) {}
void DebrisKillVolumesRefresh(const float*, float) {}
int DebrisKillVolumeTest(const float*, int, float) { return -1; }
int DebrisKillVolumeTest2(const float*, int, float) { return -1; }
void DebrisPcRelease() {}
void DebrisDrawGlass() {}

// pending: the scripts' character look-up
GameObject* GameCharacterFind(AISysLevel*, const char*, int) { return nullptr; }

// pending: bolts, thrown pieces, parts and effects
void RippleEffectSpawn(const ZeMtx*, const RippleEffect*, int) {}
int BoltFire(GameObject*, const ZeVec3*, const ZeMtx*, float, float, int, int, int, int) { return -1; }
void ThrownPieceHitTest(Part*) {}
int PartTypeFind(const char*, int) { return -1; }
void PartDebrisSpawn(int, const ZeVec3*, int) {}
void EffectSpawn(EffectList*, int, const ZeVec3*) {}
void PartLightHook(RtlLightSet*) {}
void PickupSparkleEmit(const ZeVec3*, int) {}

// pending: debris emission
int DebrisTypeFind(const char*) { return -1; }
void DebrisEmitCount(int, const ZeVec3*, int, const ZeMtx*, const ZeMtx*) {}
void DebrisEmitOnce(int32_t*, int, const ZeVec3*, int) {}
void DebrisEmitterSetRotation(int, int, int) {}
int DebrisTypeExists(int) { return 0; }
int DebrisTypeParticlesPerSecond(int) { return 0; }
