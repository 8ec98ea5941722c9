// The cut-scene table and its look-ups.
#include <gtest/gtest.h>

#include "game/cutscene/cut.h"
#include "game/world/worldinfo.h"

TEST(CutTable, RowsAndNames) {
    EXPECT_STREQ(CutSceneTable[0].name, "cut00");
    EXPECT_STREQ(CutSceneTable[95].name, "cut95");
    EXPECT_EQ(CutSceneTable[91].flags, CUTF_FULL | CUTF_DEFAULT);
    EXPECT_EQ(CutSceneTable[92].flags, 0u);
    EXPECT_EQ(CutSceneTable[7].music, -1);
    EXPECT_EQ(CutSceneTable[7].framesPerSecond, 30.0f);
    // The upper-case spelling finds row 17, so the name compare ignores case.
    EXPECT_EQ(CutSceneFindByName("CUT17"), 17);
    EXPECT_EQ(CutSceneIdFromName("cut95"), 95);
    // The table holds 96 rows, 0 to 95, so this name is one past the last; a failed name look-up
    // gives -1, and so does a null name.
    EXPECT_EQ(CutSceneFindByName("cut96"), -1);
    EXPECT_EQ(CutSceneFindByName(nullptr), -1);
}

TEST(CutTable, FindByIdTakesTheFirstSlotAndIgnoresIdsOutsideTheTable) {
    struct WorldInfo world {};
    // Bytes of 0xFF set every entry to all ones, which must read as "no slot": id 4 keeps that
    // value and finds nothing.
    memset(world.cutSceneSlotOfId, 0xFF, sizeof world.cutSceneSlotOfId);
    CutSceneSlot slots[2]{};
    // Only the pointer's identity matters; the test compares it and never reads an instance
    // through it.
    ZeGCutInstance* a = reinterpret_cast<ZeGCutInstance*>(&slots[0]);
    slots[0].instance = a;
    world.cutSceneSlots = slots;
    world.cutSceneCount = 2;
    world.cutSceneSlotOfId[5] = 0;
    world.cutSceneSlotOfId[6] = 7;  // beyond the count
    EXPECT_EQ(CutSceneFindById(&world, 5), a);
    EXPECT_EQ(CutSceneFindById(&world, 6), nullptr);
    EXPECT_EQ(CutSceneFindById(&world, 4), nullptr);
    EXPECT_EQ(CutSceneFindById(&world, -1), nullptr);
    EXPECT_EQ(CutSceneFindById(&world, 96), nullptr);
    EXPECT_EQ(CutSceneFindById(nullptr, 5), nullptr);
}
