// The chapter models: pieces found by name at the hub and on a status level, carved from the world's
// memory without passing its end, and the hub's doors brought in line with the progress.
#include "frontend/hub/hubmodels.h"

#include "game/levels/hub.h"
#include "game/objects/objects_fixture.h"
#include "game/world/gamestate.h"

namespace {

// Checks that the chapter models find their pieces in a scene by name, take their memory from the
// world between memCursor and memEnd, and follow the player's progress, as the hub doors do. Each
// test loads a small scene of named objects, runs a builder or an update on WorldA and reads the
// models or door flags back. The scene must be loaded before the builder runs, and GameState set
// before the doors or collected marks are updated. WorldA and GameState are globals, so the
// fixture sets them afresh.
class ChapterModelsTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        GameStateNew(&GameState);
        WorldSetLevel(&WorldA, LEVEL_HUB);
    }
    void TearDown() override {
        // The tests change unlocks, piece counts and tokens, so the progress is renewed along with
        // the hub's rows before the base clears up.
        HubAreaRowsClear();
        GameStateNew(&GameState);
        ObjectsTest::TearDown();
    }
    // The bytes one model of count pieces takes from an aligned cursor.
    static size_t ModelBytes(int count) {
        size_t at = sizeof(ChapterModel);
        // Rounds up to the pieces' alignment, a power of two: with a header of 20 bytes and an
        // alignment of 8, (20 + 7) & ~7 gives 24.
        at = (at + alignof(ChapterModelPiece) - 1) & ~(alignof(ChapterModelPiece) - 1);
        return at + count * sizeof(ChapterModelPiece);
    }
};

// Chapter 0's model: piece 2 lies under two axis names, piece 3 under none with an axis.
TEST_F(ChapterModelsTest, TheHubFindsEachPieceOnceFirstAxisFirst) {
    LoadScene(SceneOf({{"reward_1_1_PosY_01", {0, 1, 0}},
                       {"reward_1_1_NegX_02", {1, 0, 0}},
                       {"reward_1_1_PosX_02", {2, 0, 0}},
                       {"reward_1_1_03", {3, 0, 0}},
                       {"reward_bonus_NegZ_17", {0, 0, 4}}}));
    uint8_t* before = WorldA.memCursor;
    BuildHubChapterList(&WorldA, &WorldA.memCursor);
    const ChapterModel* model = WorldA.chapterModels[0];
    ASSERT_NE(model, nullptr);
    // The hub's model has a slot for every piece of the chapter, found or not, and a name's number
    // less one is its slot: _01 goes to pieces[0], _17 to pieces[16].
    EXPECT_EQ(model->pieceCount, 10);
    EXPECT_EQ(model->area, 0);
    EXPECT_EQ(model->pieces[0].axis, 3);  // "PosY"
    EXPECT_TRUE(ZeSpecialValid(&model->pieces[0].special));
    EXPECT_FLOAT_EQ(model->pieces[0].matrix.m[3][1], 1.0f);
    EXPECT_EQ(model->pieces[1].axis, 0) << "NegX comes before PosX";
    // Row 3 of the matrix holds the position. An x of 1 is the NegX object's, where PosX would
    // give 2.
    EXPECT_FLOAT_EQ(model->pieces[1].matrix.m[3][0], 1.0f);
    EXPECT_FALSE(ZeSpecialValid(&model->pieces[2].special)) << "the hub looks only for names with an axis";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(model) % alignof(ChapterModel), 0u);
    // Areas without pieces have no model; the bonus area has its own with 17.
    EXPECT_EQ(WorldA.chapterModels[6], nullptr);
    EXPECT_EQ(WorldA.chapterModels[AREA_HUB], nullptr);
    ASSERT_NE(WorldA.chapterModels[AREA_BONUS], nullptr);
    EXPECT_EQ(WorldA.chapterModels[AREA_BONUS]->pieceCount, 17);
    EXPECT_TRUE(ZeSpecialValid(&WorldA.chapterModels[AREA_BONUS]->pieces[16].special));
    EXPECT_GT(WorldA.memCursor, before);
    EXPECT_LE(WorldA.memCursor, WorldA.memEnd);
}

TEST_F(ChapterModelsTest, TheStatusLevelFindsEveryNameAndCountsPerAxis) {
    WorldSetLevel(&WorldA, 6);  // chapter one's status level
    // The area number is the model's index below, so a wrong area would make the test read another
    // slot.
    ASSERT_EQ(WorldA.areaNumber, 0);
    LoadScene(SceneOf({{"reward_1_1_NegX_00", {0, 0, 0}},
                       {"reward_1_1_PosX_00", {1, 0, 0}},
                       {"reward_1_1_NegX_01", {2, 0, 0}},
                       {"reward_1_1_05", {3, 0, 0}},
                       {"reward_1_1_PosZ_99", {4, 0, 0}}}));
    StatusChapterModelLoad(&WorldA);
    const ChapterModel* model = WorldA.chapterModels[WorldA.areaNumber];
    ASSERT_NE(model, nullptr);
    // Unlike at the hub, every name counts: number 00 gives two pieces, one for each axis, and the
    // list has no empty slots.
    ASSERT_EQ(model->pieceCount, 5);
    EXPECT_EQ(model->pieces[0].axis, 0);
    EXPECT_EQ(model->pieces[1].axis, 1);
    EXPECT_EQ(model->pieces[2].axisOrder, 1) << "the second NegX piece";
    EXPECT_EQ(model->pieces[3].axis, 3) << "a name without an axis";
    EXPECT_EQ(model->pieces[4].axis, 5);
    // No scene: the area is marked and nothing is found.
    ChapterModel empty{};
    empty.baseName = "reward_1_1";
    uint8_t* cursor = WorldA.memCursor;
    StatusSceneObjectsFind(&empty, &cursor);
    // The area becomes 255, and as no memory is taken the cursor stays where it was.
    EXPECT_EQ(empty.area, 255);
    EXPECT_EQ(empty.pieces, nullptr);
    EXPECT_EQ(cursor, WorldA.memCursor);
}

// The builders carve up to the world's end and never past it.
TEST_F(ChapterModelsTest, CarvingStopsAtTheWorldsEnd) {
    LoadScene(SceneOf({{"reward_1_1_PosY_01", {0, 1, 0}}}));
    // The cursor is moved up to a multiple of 64 so that no padding comes before the model and
    // ModelBytes is exact.
    uint8_t* start = WorldA.memCursor;
    while (reinterpret_cast<uintptr_t>(start) % 64) ++start;
    const size_t one = ModelBytes(10);
    uint8_t* savedEnd = WorldA.memEnd;
    // With 0 the first model fits to the last byte; with 1 it is a byte short, and then the cursor
    // must not move at all.
    for (int shortBy : {0, 1}) {
        WorldA.memEnd = start + one - shortBy;
        uint8_t* cursor = start;
        BuildHubChapterList(&WorldA, &cursor);
        EXPECT_EQ(WorldA.chapterModels[0] != nullptr, shortBy == 0) << shortBy;
        EXPECT_EQ(WorldA.chapterModels[1], nullptr) << "the rest of the list stays null";
        EXPECT_LE(cursor, WorldA.memEnd);
        EXPECT_EQ(cursor, shortBy == 0 ? start + one : start);
    }
    // The real end goes back before the teardown works on the world again.
    WorldA.memEnd = savedEnd;
}

TEST_F(ChapterModelsTest, DoorsFollowTheProgressAndARightDoorIsLeftAlone) {
    LoadScene(SceneOf({{"ep1", {0, 0, 0}},
                       {"ep2", {2, 0, 0}},
                       {"1_1", {10, 0, 0}},
                       {"1_2", {12, 0, 0}},
                       {"ctrl_1_1", {20, 0, 0}},
                       {"lock_2_off", {0, 5, 0}},
                       {"lock_2_on", {0, 6, 0}}}));
    // Only 1_2 starts locked. The locks expected on ep2 and ctrl_1_1 must therefore come from the
    // hub's own calls.
    Configure(NamedObstacles({"ep1", "ep2", "1_1", "1_2 locked", "ctrl_1_1"}));
    HubDoorsSetup();
    LevelObject* chapter2 = FindLevelObject(&WorldA, "1_2");
    chapter2->closeCountdown = 4.25f;  // a reset would restart it
    UpdateHubDoors();
    EXPECT_FALSE(FindLevelObject(&WorldA, "ep1")->flags & LOF_LOCKED);
    EXPECT_TRUE(FindLevelObject(&WorldA, "ep2")->flags & LOF_LOCKED);
    // The two lock objects are shown in turn: the first is hidden and the second visible while
    // locked, and the other way round once unlocked.
    EXPECT_FALSE(ZeSpecialVisible(&LevelSpecials[0]));
    EXPECT_TRUE(ZeSpecialVisible(&LevelSpecials[1]));
    EXPECT_FALSE(FindLevelObject(&WorldA, "1_1")->flags & LOF_LOCKED);
    EXPECT_TRUE(chapter2->flags & LOF_LOCKED);
    EXPECT_EQ(chapter2->closeCountdown, 4.25f) << "already closed: not touched";
    EXPECT_TRUE(FindLevelObject(&WorldA, "ctrl_1_1")->flags & LOF_LOCKED);
    GameState.areas[1].unlocked = GameState.areas[7].unlocked = 1;
    GameState.areas[0].piecesCollected = 2;
    UpdateHubDoors();
    EXPECT_FALSE(chapter2->flags & LOF_LOCKED);
    EXPECT_FALSE(FindLevelObject(&WorldA, "ep2")->flags & LOF_LOCKED);
    EXPECT_TRUE(ZeSpecialVisible(&LevelSpecials[0]));
    EXPECT_FALSE(ZeSpecialVisible(&LevelSpecials[1]));
    EXPECT_FALSE(FindLevelObject(&WorldA, "ctrl_1_1")->flags & LOF_LOCKED);
}

TEST_F(ChapterModelsTest, CollectedPiecesAreTheFirstOnesAndTheBonusCountsTokens) {
    LoadScene(SceneOf({{"reward_1_1_PosY_01", {0, 1, 0}}, {"reward_1_1_PosY_02", {0, 2, 0}}}));
    BuildHubChapterList(&WorldA, &WorldA.memCursor);
    // Marking takes no world argument and works through this pointer.
    WorldInfo = &WorldA;
    GameState.areas[0].piecesCollected = 1;
    GameState.tokenCount = 3;
    HubChapterPiecesMark();
    EXPECT_EQ(WorldA.chapterModels[0]->pieces[0].collected, 1);
    EXPECT_EQ(WorldA.chapterModels[0]->pieces[1].collected, 0);
    // The scene has no bonus pieces, yet the bonus model exists and its slots are marked: 3 tokens
    // cover slots 0 to 2, so slot 3 stays 0.
    EXPECT_EQ(WorldA.chapterModels[AREA_BONUS]->pieces[2].collected, 1);
    EXPECT_EQ(WorldA.chapterModels[AREA_BONUS]->pieces[3].collected, 0);
    // Drawn above its door only: without a door nothing is drawn and nothing fails.
    HubChapterModelsAdvance(0.5f);
    // Counted from an angle of 0, a step of 0.5 giving 0.55 is a rate of 1.1.
    EXPECT_FLOAT_EQ(WorldA.chapterModels[0]->angles[0], 0.55f);
    HubChapterModelsDraw();
}

}  // namespace
