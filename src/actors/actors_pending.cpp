// Bodies of the characters code's services that are not built yet: each does the least that keeps the
// game flow correct (nothing happens, nothing is found) and claims nothing it did not do. The party steps
// the level end chooses between announce themselves (engine/core/zeflow.h), so its tests see the choice.
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/creaturedraw.h"
#include "actors/debris.h"
#include "actors/gameobject.h"
#include "actors/parts.h"
#include "engine/core/zeflow.h"

// pending: the game objects (the game-object table, respawn and update passes)
GameObject* GameObjectTable = nullptr;
int32_t GameObjectsUsed = 0;
void GameObjectsCountUsed() {}
void GameObjectsRespawnUpdate() {}
void GameObjectsUpdate() {}
int GameObjectKill(GameObject*, int) { return 0; }
void GameObjectUngroup(GameObject*) {}
GameObjectTableRecord* GameObjectTableCreate(int, uint8_t**, uint8_t*) { return nullptr; }
void GameObjectsRelease(int) {}

// pending: creatures and character models, the character steps and the party
void CreaturesMatrixUpdate() {}
void CreatureShadowProbesUpdate() {}
void GameObjectsDraw() {}
void CreatureTypeFlagsApply(GameObject*) {}
int PlayerStatusCollect(int count) {
    ZeFlowNote("PlayerStatusCollect", count);
    return 0;
}
void PlayerLightsAttach() {}
int LevelVehicleModelDraw(struct WorldInfo*, int, const float*, const float*) { return 0; }
GameObject* GameCreatureCreate(int, const float*, int, const char*, void*, void*, int) { return nullptr; }
void CharacterLevelPassStep() {}
void CharacterModeStartStep() {}
void CharacterTypesUpdate() {}
void ZipUpsUpdate() {}
void ZipUpPointsDraw(struct WorldInfo*) {}
void CharacterCutScenePadsStep() {}
void CharacterDrawStep() {}
void CharactersDraw() {}
void PartyStartup() {}
// pending: the creatures' level start (models, party, level creatures) and placement
void CreaturesLevelStart(struct WorldInfo*) {}
void GameObjectPlace(GameObject* object) {
    if (object) object->lastPos = object->pos;
}
int CreatureControlReset(CharacterControl*) { return -1; }
int LevelVehicleModelLoad(uint8_t**, uint8_t*, VehicleModel** record, const char*, int) {
    if (record) *record = nullptr;
    return 0;
}
void HubPartySetup() { ZeFlowNote("HubPartySetup"); }
void FreePlayPartyChoose(int, int, int area, int) { ZeFlowNote("FreePlayPartyChoose", area); }
void ChapterContinuation(int level) { ZeFlowNote("ChapterContinuation", level); }

// pending: physical parts, bolts, thrown pieces and combat
void PartUpdate(float) {}
void PartDraw(int) {}
Part* PartSpawn(const PartSpawnDesc*) { return nullptr; }
void PartKill(Part*, int) {}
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

// pending: look-ups and the ends of a character's life (the game objects)
int32_t GameObjectsLiveCreatures = 0;
GameObject* GameObjectFindByType(int, int, int) { return nullptr; }
GameObject* GameCharacterFind(AISysLevel*, const char*, int) { return nullptr; }
int GameObjectFallKill(GameObject*, int, int, int) { return 0; }
void CharacterKill(int, GameObject*, int) {}
void PlayerCharacterDown(GameObject*) {}
void CharacterActionReset(GameObject*) {}
void PadRumble(int, float) {}
void PadRumbleAllPlayers(float, float) {}

// pending: bolts, thrown pieces, parts and effects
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
