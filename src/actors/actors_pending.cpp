// Bodies of the characters code's services that are not built yet: each does the least that keeps the
// game flow correct (nothing happens, nothing is found) and claims nothing it did not do.
#include "actors/creature.h"
#include "actors/debris.h"
#include "actors/gameobject.h"
#include "actors/parts.h"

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
int PlayerStatusCollect(int) { return 0; }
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
void HubPartySetup() {}
void FreePlayPartyChoose(int, int, int, int) {}
void ChapterContinuation(int) {}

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
