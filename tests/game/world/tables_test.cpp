// The level and area tables: every level sits in exactly one chapter list, the special rows, and the
// files every row names.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/world/areainfo.h"
#include "game/world/levelinfo.h"
#include "support/capture.h"

namespace {

// Checks the level and area tables against each other. LevelTableAreasFill walks the area lists
// and writes each listed level's area into LevelTable, so the fixture runs it before each case
// reads an area. The last case does without the fixture because it makes the fill fail on purpose,
// and it must repair the shared tables before it ends.
class TablesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(LevelTableAreasFill(), 1); }
};

TEST_F(TablesTest, AreaBytesComeFromTheLevelLists) {
    // The lists run over levels 0 to 123 in order, each level once, and the special rows have no area.
    int expected = 0;
    for (int area = 0; area < AREA_COUNT; ++area)
        for (const int16_t* level = AreaTable[area].levels; *level != -1; ++level) {
            // expected runs on from one area to the next, so a gap, a repeat or a swapped level
            // shows at the first place out of step.
            EXPECT_EQ(*level, expected++) << "area " << area;
            EXPECT_EQ(LevelTable[*level].area, area);
            EXPECT_EQ(LevelArea(*level), area);
        }
    EXPECT_EQ(expected, LEVEL_HUB + 1);
    for (int level : {LEVEL_TITLES, LEVEL_CREDITS, LEVEL_STATUS}) EXPECT_EQ(LevelTable[level].area, -1) << level;
    EXPECT_EQ(LevelArea(-1), -1);
    // LEVEL_COUNT is the first number past the table, so both ends of the range check are covered.
    EXPECT_EQ(LevelArea(LEVEL_COUNT), -1);
    EXPECT_EQ(AreaInfoGet(-1), nullptr);
}

TEST_F(TablesTest, SpecialRowsAndChapterShapes) {
    EXPECT_EQ(LevelTable[LEVEL_HUB].area, AREA_HUB);
    EXPECT_EQ(LevelTable[LEVEL_TITLES].flags, static_cast<uint32_t>(LEVELF_SCENE));
    EXPECT_EQ(LevelTable[LEVEL_CREDITS].flags, 0u);
    EXPECT_EQ(LevelTable[LEVEL_STATUS].flags, static_cast<uint32_t>(LEVELF_SCENE));
    EXPECT_STREQ(LevelTable[LEVEL_TITLES].folder, "titles");
    EXPECT_EQ(LevelIsStatus(LEVEL_STATUS), 1);
    EXPECT_EQ(LevelIsStatus(LEVEL_TITLES), 0);
    EXPECT_EQ(AreaTable[AREA_HUB].flags, AREAF_TWO_WORLD);
    EXPECT_EQ(AreaTable[AREA_BONUS].levels[0], 119);
    std::set<int> orders;
    for (int area = 0; area < AREA_COUNT; ++area) {
        const AreaInfo& row = AreaTable[area];
        int statusLevels = 0, last = -1;
        for (const int16_t* level = row.levels; *level != -1; ++level) {
            statusLevels += (LevelTable[*level].flags & LEVELF_STATUS) != 0;
            last = *level;
        }
        const bool ending = area == 6 || area == 12 || area == 19;
        if (ending) {
            EXPECT_EQ(row.flags, AREAF_ENDING) << area;
            EXPECT_EQ(row.chapterOrder, 255) << area;
        } else if (area < AREA_BONUS) {
            // A story chapter ends in its one status level.
            EXPECT_EQ(statusLevels, 1) << area;
            EXPECT_NE(LevelTable[last].flags & LEVELF_STATUS, 0u) << area;
            EXPECT_EQ(row.pieceCount, 10) << area;
        }
        if (row.chapterOrder != 255) {
            EXPECT_TRUE(orders.insert(row.chapterOrder).second) << area;
        }
    }
    // 255 marks a row without a place in the order. Eighteen different values with lowest 1 and
    // highest 18 can only be 1 to 18 without a gap.
    EXPECT_EQ(orders.size(), 18u);
    EXPECT_EQ(*orders.begin(), 1);
    EXPECT_EQ(*orders.rbegin(), 18);
}

// Each level loads files of its own: no two rows name the same folder and file.
TEST_F(TablesTest, EveryLevelNamesFilesOfItsOwn) {
    std::set<std::string> paths;
    for (int level = 0; level < LEVEL_COUNT; ++level) {
        const LevelInfo& row = LevelTable[level];
        // Stops before the strings are joined below, since building a std::string from a null
        // pointer is undefined.
        ASSERT_TRUE(row.folder && row.folder[0] && row.file && row.file[0]) << level;
        EXPECT_TRUE(paths.insert(std::string(row.folder) + "\\" + row.file).second) << level;
    }
}

TEST(TablesFill, ALevelListedTwiceOrOutsideTheTableIsReported) {
    const int16_t* kept = AreaTable[1].levels;
    // Level 0 already belongs to area 0 and 200 lies outside the table. One fill must report both,
    // so the first error does not end the walk.
    static const int16_t twice[] = {0, 200, -1};
    AreaTable[1].levels = twice;
    ReportCapture capture;
    EXPECT_EQ(LevelTableAreasFill(), 0);
    // The real list goes back before the checks; the fill at the end then writes the right areas
    // again for the cases that follow.
    AreaTable[1].levels = kept;
    EXPECT_TRUE(capture.Has("level 0 is listed by areas 0 and 1"));
    EXPECT_TRUE(capture.Has("area 1 lists level 200"));
    EXPECT_EQ(LevelTableAreasFill(), 1);
}

}  // namespace
