// Bodies of the characters code's services that are not built yet: each does the least that keeps the
// game flow correct (nothing happens, nothing is found) and claims nothing it did not do. The party steps
// the level end chooses between announce themselves (engine/core/zeflow.h), so its tests see the choice.
#include "actors/chartypes.h"
#include "actors/creature.h"
#include "actors/debris.h"
#include "actors/gameobject.h"
#include "actors/parts.h"
#include "engine/core/zeflow.h"

// pending: the game objects (the game-object table, respawn and update passes); the allocator hands out
// a free record of the current table, and the sizes follow the type
GameObject* GameObjectTable = nullptr;
int32_t GameObjectsUsed = 0;
void GameObjectsCountUsed() {
    GameObjectsUsed = 0;
    for (int i = 0; GameObjectTable && i < GAME_OBJECT_COUNT; ++i)
        if (GameObjectTable[i].stateFlags & GOS_USED) GameObjectsUsed = i + 1;
}
GameObject* GameObjectAlloc() {
    for (int i = 0; GameObjectTable && i < GAME_OBJECT_COUNT; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (object->stateFlags & GOS_USED) continue;
        *object = GameObject{};
        object->stateFlags = GOS_USED;
        object->index = static_cast<uint8_t>(i);
        object->owner = object;
        object->aiPtr = &object->ai;
        object->controlPtr = &object->control;
        object->ai.gameObject = object;
        object->contactBits = uint64_t(1) << i;
        object->partySlot = 0xff;
        object->ai.levelCharacterIndex = 0xff;
        GameObjectsCountUsed();
        return object;
    }
    return nullptr;
}
void GameObjectSizesRecompute(GameObject* object) {
    if (!object || !object->type) return;
    object->size = object->scale * CharacterTypeExtraOf(object->typeNumber)->sizeFactor;
    object->radius = object->typeRadius * object->scale;
    object->radiusOuter = object->radius * object->radiusFactor;
    object->height = (object->top - object->bottom) * object->lifeScale;
}
void GameObjectTypeSizesApply(GameObject* object) {
    if (!object || !object->type) return;
    const CharacterType& type = *object->type;
    object->weaponSet = CharacterTypeExtraOf(object->typeNumber)->weaponSet;
    object->lifeScale = object->lifeScale > 0.0f ? object->lifeScale : 1.0f;
    object->scale = type.scale * object->lifeScale;
    object->typeRadius = type.radius;
    object->bottom = object->bottomNow = type.minY;
    object->top = object->topNow = type.maxY;
    if (object->radiusFactor <= 0.0f) object->radiusFactor = 1.0f;
    GameObjectSizesRecompute(object);
}
void GameObjectsRespawnUpdate() {}
int GameObjectKill(GameObject*, int) { return 0; }
void GameObjectUngroup(GameObject*) {}
GameObjectTableRecord* GameObjectTableCreate(int, uint8_t**, uint8_t*) { return nullptr; }
void GameObjectsRelease(int) {}

// pending: the AI's creature creation, the per-frame character steps and the party steps of the hub,
// free play and chapter continuation
GameObject* GameCreatureCreate(int, const float*, int, const char*, void*, void*, int) { return nullptr; }
void CharacterTypesUpdate() {}
void ZipUpsUpdate() {}
void ZipUpPointsDraw(struct WorldInfo*) {}
void CharacterCutScenePadsStep() {}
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
GameObject* GameObjectFindByType(int, int, int) { return nullptr; }
GameObject* GameCharacterFind(AISysLevel*, const char*, int) { return nullptr; }
int GameObjectFallKill(GameObject*, int how, int, int) {
    ZeFlowNote("GameObjectFallKill", how);
    return 0;
}
void CharacterKill(int, GameObject*, int) {}
void PlayerCharacterDown(GameObject*) {}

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
