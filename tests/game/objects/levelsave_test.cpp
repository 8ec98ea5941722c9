// Level progress records: one per level row, kept across visits.
#include <gtest/gtest.h>

#include "game/objects/levelsave.h"
#include "game/world/gameflow.h"
#include "support/levelsave.h"

#include <cstring>

namespace {

// The record lives in LevelSaveTable and not in the world's memory: WorldFree drops the world's
// pointer to it, so a mark and a phase written through WorldA are read back through WorldB at the
// same level.
TEST(LevelSaveTest, AWorldNamesItsLevelsRecordAndTheRecordOutlivesTheWorld) {
    GameFlowReset();
    WorldsReset();
    LevelSaveTableReset();
    WorldSetLevel(&WorldA, 5);
    ASSERT_EQ(WorldA.saveRecord, &LevelSaveTable[5]);
    LevelSaveMarkVisited(WorldA.saveRecord);
    WorldA.saveRecord->chainPhases[3] = 2;
    WorldFree(&WorldA, -1);
    EXPECT_EQ(WorldA.saveRecord, nullptr);
    WorldSetLevel(&WorldB, 5);
    EXPECT_TRUE(LevelSaveVisited(WorldB.saveRecord));
    EXPECT_EQ(WorldB.saveRecord->chainPhases[3], 2);
    // Both a level of -1 and an index one past the last row give a null record, so a user of the
    // pointer has to expect null.
    WorldSetLevel(&WorldB, -1);
    EXPECT_EQ(WorldB.saveRecord, nullptr);
    EXPECT_EQ(LevelSaveRecordOf(LEVEL_COUNT), nullptr);
}

// Bit n sits in word n / 32 at position n % 32: 37 gives word 1, bit 5, and 255 gives word 7, bit
// 31.
TEST(LevelSaveTest, MaskBitsCountFromTheFirstWordsLowBit) {
    uint32_t mask[LEVEL_SAVE_OBJECT_BITS / 32] = {};
    LevelSaveBitSet(mask, 0);
    LevelSaveBitSet(mask, 37);
    LevelSaveBitSet(mask, 255);
    EXPECT_EQ(mask[0], 1u);
    EXPECT_EQ(mask[1], 1u << 5);
    EXPECT_EQ(mask[7], 0x80000000u);
    EXPECT_EQ(LevelSaveBit(mask, 37), 1);
    EXPECT_EQ(LevelSaveBit(mask, 36), 0);
}

// The writer's bytes and the record agree field by field (the save file holds the record as it lies).
TEST(LevelSaveTest, TheWritersBytesAreTheRecordsLayout) {
    // High indices and bits are set beside low ones, so that a field of the wrong width or offset
    // shows up in the checks.
    LevelSaveDesc desc;
    desc.progress = LEVEL_PROGRESS_VISITED;
    desc.levelFlags = 0x80000001u;
    desc.characterFlags[63] = 7;
    desc.pickupCollected = {0, 255};
    desc.pickupKind5 = {15};
    desc.levelObjects = {33};
    desc.chainPhases[1] = 4;
    desc.forceUsed = {383};
    desc.forceSecond = {32};
    desc.forceGroups[7] = {{3, 9}, -1};
    desc.flags = 0x10;
    const std::string bytes = LevelSaveBytes(desc);
    // The sizes have to agree before the copy, since memcpy would read past the end of a shorter
    // string.
    ASSERT_EQ(bytes.size(), sizeof(LevelSaveRecord));
    LevelSaveRecord record;
    memcpy(&record, bytes.data(), sizeof record);
    EXPECT_TRUE(LevelSaveVisited(&record));
    EXPECT_EQ(record.levelFlags, 0x80000001u);
    EXPECT_EQ(record.characterFlags[63], 7);
    EXPECT_TRUE(LevelSaveBit(record.pickupCollected, 0) && LevelSaveBit(record.pickupCollected, 255));
    EXPECT_EQ(record.pickupKind5, 0x8000);
    EXPECT_TRUE(LevelSaveBit(record.levelObjects, 33));
    EXPECT_EQ(record.chainPhases[1], 4);
    EXPECT_TRUE(LevelSaveBit(record.forceUsed, 383));
    EXPECT_TRUE(LevelSaveBit(record.forceSecond, 32));
    // The braces list the group's ids, so {3, 9} must arrive as a count of 2 with 9 in the second
    // place.
    EXPECT_EQ(record.forceGroups[7].count, 2);
    EXPECT_EQ(record.forceGroups[7].ids[1], 9);
    EXPECT_EQ(record.flags, 0x10u);
}

}  // namespace
