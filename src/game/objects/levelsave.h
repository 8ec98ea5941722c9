// Level progress kept across visits: one LevelSaveRecord per level row, in a game-wide table that lives
// for the whole run. A saved game does not hold the table: a load always enters the hub, whose area change
// rebuilds the records from the game-state block's level words. A world names its level's record in
// saveRecord (WorldSetLevel); the level's systems write their state into it when the level is left
// (LevelLeavePrepare) and read it back when the level starts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/world/levelinfo.h"

struct WorldInfo;

enum {
    LEVEL_SAVE_CHARACTER_FLAGS = 64,  // one byte per game-object index
    LEVEL_SAVE_PICKUP_BITS = 256,
    LEVEL_SAVE_OBJECT_BITS = 256,
    LEVEL_SAVE_CHAIN_GROUPS = 64,
    LEVEL_SAVE_FORCE_BITS = 384,
    LEVEL_SAVE_FORCE_GROUPS = 8,
    LEVEL_SAVE_GROUP_MEMBERS = 8,
};

// progress bits
enum : uint16_t {
    LEVEL_PROGRESS_VISITED = 0x1,
};

// One force group's stack: the members' special indices, bottom of the stack first.
struct LevelSaveForceGroup {
    uint16_t ids[LEVEL_SAVE_GROUP_MEMBERS];
    uint8_t count;
    uint8_t spare;
};
static_assert(sizeof(LevelSaveForceGroup) == 18, "a saved force group is 18 bytes");

// The stored record (448 bytes). Masks are arrays of 32-bit words, bit i of the mask in word i / 32 at
// bit i % 32.
struct LevelSaveRecord {
    uint16_t progress;  // LEVEL_PROGRESS_*
    uint16_t spare2;
    uint32_t levelFlags;
    uint8_t characterFlags[LEVEL_SAVE_CHARACTER_FLAGS];
    uint32_t pickupCollected[LEVEL_SAVE_PICKUP_BITS / 32];  // bit i: pickup record i was collected
    uint16_t pickupKind5;                                   // bit j: the j-th kind-5 record was collected
    uint16_t spare106;
    uint32_t levelObjects[LEVEL_SAVE_OBJECT_BITS / 32];  // bit i: level object i counts as active
    uint8_t chainPhases[LEVEL_SAVE_CHAIN_GROUPS];
    uint32_t forceUsed[LEVEL_SAVE_FORCE_BITS / 32];    // bit i: force object i completed or used up
    uint32_t forceSecond[LEVEL_SAVE_FORCE_BITS / 32];  // read with the list record's finish-when-struck bit
    LevelSaveForceGroup forceGroups[LEVEL_SAVE_FORCE_GROUPS];
    uint32_t flags;  // bit 0 unused: the visited bit is progress bit 0
};
static_assert(sizeof(LevelSaveRecord) == 448, "a level save record is 448 bytes");
static_assert(offsetof(LevelSaveRecord, progress) == 0 && offsetof(LevelSaveRecord, levelFlags) == 4 &&
                  offsetof(LevelSaveRecord, characterFlags) == 8 && offsetof(LevelSaveRecord, pickupCollected) == 72 &&
                  offsetof(LevelSaveRecord, pickupKind5) == 104 && offsetof(LevelSaveRecord, levelObjects) == 108 &&
                  offsetof(LevelSaveRecord, chainPhases) == 140 && offsetof(LevelSaveRecord, forceUsed) == 204 &&
                  offsetof(LevelSaveRecord, forceSecond) == 252 && offsetof(LevelSaveRecord, forceGroups) == 300 &&
                  offsetof(LevelSaveRecord, flags) == 444,
              "level save record fields");

// Bit i of a mask of 32-bit words.
inline int LevelSaveBit(const uint32_t* mask, int bit) { return (mask[bit >> 5] >> (bit & 31)) & 1; }
inline void LevelSaveBitSet(uint32_t* mask, int bit) { mask[bit >> 5] |= 1u << (bit & 31); }

// The game-wide table: one record per level row.
extern LevelSaveRecord LevelSaveTable[LEVEL_COUNT];
// The record of a level, null outside 0 .. LEVEL_COUNT - 1.
LevelSaveRecord* LevelSaveRecordOf(int level);
// Clears every record and the area flags (a new game, and tests).
void LevelSaveTableReset();

inline int LevelSaveVisited(const LevelSaveRecord* record) {
    return record && (record->progress & LEVEL_PROGRESS_VISITED);
}
inline void LevelSaveMarkVisited(LevelSaveRecord* record) {
    if (record) record->progress |= LEVEL_PROGRESS_VISITED;
}

// Saves the current world's pickups, level objects and force objects into its record. Every way out
// of a level passes here first.
void LevelLeavePrepare();
// The same for a given world.
void LevelSaveWorld(struct WorldInfo* world);
