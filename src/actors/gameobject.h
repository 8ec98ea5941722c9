// The game-object table: every character and creature in play is one GameObject, 64 in one table that
// each world carves from its memory. GameObjectTable names the current world's records; a record's place
// (0 to 63) is its bit in every object mask. The passes here: the used count, removal from every mask,
// the per-frame respawn pass, killing, the slot allocator and the release. No current table: every pass
// does nothing.
#pragma once

#include <cstdint>

#include "actors/gameobject_record.h"

struct AISysLevel;
struct WorldInfo;

enum { GAME_OBJECT_COUNT = 64 };

// The current world's records and one more than the highest used index.
extern GameObject* GameObjectTable;
extern int32_t GameObjectsUsed;

// The setting 1 to 10 that scales level creatures' respawns: 5 at start; read through DifficultyLevel.
extern uint8_t Difficulty;
// Difficulty clamped to 1 to 10.
int DifficultyLevel();

// The table a world carves from its memory: its second word is the record array.
struct GameObjectTableRecord {
    int32_t count;
    GameObject* records;
};
// Carves the header and 64 cleared records; recordSize must be sizeof(GameObject) (else reported, null).
GameObjectTableRecord* GameObjectTableCreate(int recordSize, uint8_t** cursor, uint8_t* end);
// Aims GameObjectTable at a world's records (null: none), clears the player slots and lead pointers that
// point elsewhere, and recounts the used slots.
void GameObjectTableSetCurrent(GameObjectTableRecord* table);
// Gives back the pads the table's records hold, as the world that holds the table goes: the pads are one
// pool for the whole run, the tables are carved again for every level.
void GameObjectTablePadsRelease(GameObjectTableRecord* table);

// Hands out a cleared free record (used, its index, contact bit and back pointers set, outside the party,
// no level character, no pad); null with a report when all 64 are in use.
GameObject* GameObjectAlloc();
// Releases the records: 0 those outside the party (a status level), 1 every record (shut-down). Each is
// ungrouped and its removal hook runs once.
void GameObjectsRelease(int all);

void GameObjectsCountUsed();
// Takes the object out of every mask and list that names it; it keeps its slot.
void GameObjectUngroup(GameObject* object);
void GameObjectsRespawnUpdate();
void GameObjectsUpdate();
// how: 1 or 2 leaves the object dying, 3 or 4 dead at once, 5 a script kill (no death effect). Returns 1.
int GameObjectKill(GameObject* object, int how);
void GameObjectSizesRecompute(GameObject* object);
void GameObjectTypeSizesApply(GameObject* object);

// Bringing creatures into play and back.
// Puts a waiting level creature at its placement, active and alive; counts each return after the first.
void CreatureActivate(GameObject* object, AISysLevel* level);
// Resets the object's state for play as at creation.
void CreatureRevive(GameObject* object);
void PlayerCharacterDown(GameObject* object);

// Looking objects up, and the ends of a character's life.
// The first used object of a character type; mustBeAlive: alive only; outsideParty: without a party slot.
GameObject* GameObjectFindByType(int type, int mustBeAlive, int outsideParty);
// The scripts' look-up of a character by name (case ignored), among used objects: the AI-placed creature
// whose placement has that name, else one whose own script has it, else one of the type of that name;
// outsideParty skips the party. Null for a null or empty name or when none matches.
GameObject* GameCharacterFind(AISysLevel* level, const char* name, int outsideParty);
// The fall kill (how 3 or 4) that ends in GameObjectKill with that kind.
int GameObjectFallKill(GameObject* object, int how, int a, int b);
// Kills a party character that entered a kill volume: (0, character, 1).
void CharacterKill(int zero, GameObject* character, int flag);
// The live creatures of the frame (used, active, alive, creature kind), counted by the update pass.
extern int32_t GameObjectsLiveCreatures;
// The sets that hold a living object this frame: the setMasks of every used, active, living object,
// rebuilt by the AI pass.
extern uint8_t GameObjectsLiveSetMask;
// The two-player leash: 0.01 while a player is held, 2.0 when a pull starts, counting down to 0.
extern float GameObjectsLeashStrength;

// The character that ended a run in a vehicle level (its kill chose the cut scene), null none.
extern GameObject* RunEndCharacter;
// The level logic's route flag: the end-of-run cut scene of level kind 3 is 31 while it is set, else 30.
extern int32_t RunRouteFlag;
// The logic of level 91 sets it while a party character's kill there fails the run.
extern int32_t LevelKillFails;
