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
