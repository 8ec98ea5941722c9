// The game-object table: every character and creature in play is one GameObject, 64 in one table.
// The record's fields are in gameobject_record.h; the characters code builds these operations.
#pragma once

#include <cstdint>

#include "actors/gameobject_record.h"

enum { GAME_OBJECT_COUNT = 64 };

// The current world's records and one more than the highest used index.
extern GameObject* GameObjectTable;
extern int32_t GameObjectsUsed;

void GameObjectsCountUsed();
// A cleared free record of the current table (used, its index, owner and contact bit set), or null.
GameObject* GameObjectAlloc();
// The sizes from the scale, the radius factor and the life scale; and first the type's sizes.
void GameObjectSizesRecompute(GameObject* object);
void GameObjectTypeSizesApply(GameObject* object);
void GameObjectsRespawnUpdate();
void GameObjectsUpdate();
int GameObjectKill(GameObject* object, int how);
void GameObjectUngroup(GameObject* object);
// The table a world carves from its memory: its second word is the record array.
struct GameObjectTableRecord {
    int32_t count;
    GameObject* records;
};
GameObjectTableRecord* GameObjectTableCreate(int recordSize, uint8_t** cursor, uint8_t* end);
// Releases the records: 0 the level's creatures (a status level), 1 everything (shut-down).
void GameObjectsRelease(int all);

// Looking objects up, and the ends of a character's life.
struct AISysLevel;
// The first used object of a character type; a: it must be alive, b: it must be outside the party.
GameObject* GameObjectFindByType(int type, int mustBeAlive, int outsideParty);
GameObject* GameCharacterFind(AISysLevel* level, const char* name, int outsideParty);
// The fall kill (how 3 or 4) that ends in GameObjectKill.
int GameObjectFallKill(GameObject* object, int how, int a, int b);
// Kills a party character that entered a kill volume: (0, character, 1).
void CharacterKill(int zero, GameObject* character, int flag);
void PlayerCharacterDown(GameObject* object);
void CharacterActionReset(GameObject* object);
// The live creatures of the frame (used, active, alive, creature kind), counted by the update pass.
extern int32_t GameObjectsLiveCreatures;
// Rumble requests; they do nothing on this platform.
void PadRumble(int device, float strength);
void PadRumbleAllPlayers(float strength, float duration);
