// The two worlds' shares of level memory and the world choice of a level pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/core/zecarve.h"
#include "game/world/gameflow.h"
#include "support/capture.h"

namespace {

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameFlowReset();
        WorldsReset();
        ASSERT_EQ(LevelTableAreasFill(), 1);
    }
};

TEST_F(WorldTest, EachWorldCarvesFromItsOwnHalf) {
    EXPECT_EQ(WorldA.memCursor, LevelMemory);
    EXPECT_EQ(WorldA.memEnd, LevelMemory + LEVEL_MEMORY_SIZE / 2);
    EXPECT_EQ(WorldB.memCursor, WorldA.memEnd);
    EXPECT_EQ(WorldB.memEnd, LevelMemory + LEVEL_MEMORY_SIZE);
    EXPECT_EQ(WorldInfo, &WorldA);
    EXPECT_EQ(WorldInfoNext, &WorldA);
}

TEST_F(WorldTest, EnteringATwoWorldAreaMakesWorldACurrentAndNextInTheUpperHalf) {
    WorldInfo = WorldInfoNext = &WorldB;
    CurrentArea = 14;  // a two-world chapter
    WorldChoose(1);
    EXPECT_EQ(WorldInfo, &WorldA);
    EXPECT_EQ(WorldInfoNext, &WorldA);
    EXPECT_EQ(WorldA.memEnd, LevelMemory + LEVEL_MEMORY_SIZE);
    EXPECT_EQ(WorldB.memCursor, LevelMemory);
    // Back in a plain chapter world A takes the lower half again.
    CurrentArea = 1;
    WorldChoose(1);
    EXPECT_EQ(WorldA.memCursor, LevelMemory);
    EXPECT_EQ(WorldB.memEnd, LevelMemory + LEVEL_MEMORY_SIZE);
}

TEST_F(WorldTest, FreeingEmptiesTheShareAndClearsTheLevel) {
    WorldSetLevel(&WorldA, 9);
    EXPECT_STREQ(WorldA.levelPath, "levels\\chapter02\\c02_b");
    EXPECT_EQ(WorldA.areaNumber, 1);
    EXPECT_EQ(WorldA.areaInfo, &AreaTable[1]);
    WorldA.loaded = WorldA.started = 1;
    ASSERT_NE(ZeCarve(&WorldA.memCursor, WorldA.memEnd, 1000, 64), nullptr);
    WorldFree(&WorldA, -1);
    EXPECT_EQ(WorldA.memCursor, LevelMemory);
    EXPECT_EQ(WorldA.loaded, 0);
    EXPECT_EQ(WorldA.started, 0);
    EXPECT_EQ(WorldA.levelNumber, -1);
    EXPECT_EQ(WorldA.particlePlacementSet, -1);
}

// What the worlds carved and the scratch they wrote above their cursors are gone after a clear.
TEST_F(WorldTest, ClearingLevelMemoryZeroesEveryByteAndRewindsTheCursor) {
    auto* carved = static_cast<uint8_t*>(ZeCarve(&WorldA.memCursor, WorldA.memEnd, 64, 16));
    ASSERT_NE(carved, nullptr);
    memset(carved, 0xAB, 64);
    WorldA.memCursor[100] = 0xCD;  // scratch above the cursor, never carved
    WorldB.memEnd[-1] = 0xEF;      // the last byte of level memory
    LevelMemoryCursor = LevelMemory + 256;
    LevelMemoryClear();
    EXPECT_EQ(LevelMemoryCursor, LevelMemory);
    EXPECT_TRUE(std::all_of(LevelMemory, LevelMemory + LEVEL_MEMORY_SIZE, [](uint8_t byte) { return byte == 0; }));
}

TEST_F(WorldTest, CarvingPastTheEndIsRefusedBeforeAnythingMoves) {
    ReportCapture capture;
    uint8_t* before = WorldA.memCursor;
    EXPECT_EQ(ZeCarve(&WorldA.memCursor, WorldA.memEnd, LEVEL_MEMORY_SIZE / 2 + 1, 4), nullptr);
    EXPECT_EQ(WorldA.memCursor, before);
    EXPECT_TRUE(capture.Has("Buffer overflow - please save at least 1 bytes."));
    // Alignment counts toward the end as well.
    uint8_t* cursor = WorldA.memEnd - 70;
    EXPECT_EQ(ZeCarve(&cursor, WorldA.memEnd, 65, 64), nullptr);  // aligned up to end - 64, 65 bytes do not fit
    EXPECT_EQ(cursor, WorldA.memEnd - 70);
    EXPECT_EQ(ZeCarve(&cursor, WorldA.memEnd, 6, 64), WorldA.memEnd - 64);
}

}  // namespace
