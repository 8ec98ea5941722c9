// The pause menu, its questions and the development menu with its lists, driven by pad words given by
// hand over a fresh game flow.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "actors/gameobject.h"
#include "engine/pc/pcapi.h"
#include "engine/pc/zepad.h"
#include "frontend/hub/shoptables.h"
#include "frontend/menus/menus.h"
#include "frontend/menus/pausemenus.h"
#include "frontend/menus/videomenus.h"
#include "game/objects/obstacle.h"
#include "game/world/areainfo.h"
#include "game/world/devroutines.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "game/world/worldinfo.h"

namespace {

// Drives the pause menu and everything stacked over it through GameMenuUpdate, one call per
// simulated frame, with pad words in place of a real pad. The fixture rebuilds the global flow,
// world and game state before a test and clears them after it. A test opens a pause, gives a newly
// opened menu an idle frame, then places the cursor and presses cross or triangle. Results are
// read from globals: the open menu's id, the stack index, the pause flag and the requested next
// level. The development tests reach their menu through the pause's seventh item.
class PauseMenusTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameFlowReset();
        GameMenuStartup();
        // The word struct is required: a global variable has the same name as the type and hides
        // it. The fixture owns the object and the global only points at it.
        world_ = std::make_unique<struct WorldInfo>();
        world_->areaNumber = -1;
        WorldInfo = world_.get();
        CurrentLevel = 2;
        CurrentArea = 1;
        PauseSlot = -1;
        for (GameObject*& slot : PlayerSlots) slot = nullptr;
        GameStateNew(&GameState);
        // Copied after the reset, so a test starts with the live state equal to the area-start
        // state and a later difference is the test's own doing.
        GameStateAreaStart = GameState;
    }
    // The globals hold raw pointers into objects that the fixture's members own, so they are
    // nulled here, before those members are destroyed.
    void TearDown() override {
        GameMenuReset();
        GameMenuInterfaceReset();
        for (GameObject*& slot : PlayerSlots) slot = nullptr;
        LeadCharacter2 = nullptr;
        WorldInfo = nullptr;
        GameStateNew(&GameState);
        GameFlowReset();
    }
    // The same word fills both pad arguments. Cross is passed as the choosing button and triangle
    // as the one that goes back; the default 0 is an idle frame with nothing pressed.
    static void Frame(int32_t pressed = 0) {
        GameMenuUpdate(nullptr, pressed, pressed, 0, 0, 1.0f / 60.0f, ZE_PAD_CROSS, ZE_PAD_TRIANGLE, 0, 0);
    }
    // Writes the cursor directly instead of stepping to the item, so these tests don't depend on
    // cursor movement. A menu must be open, since the current level is dereferenced without a
    // check.
    static void Choose(int item) {
        GameMenuCurrentLevel()->item = static_cast<int16_t>(item);
        Frame(ZE_PAD_CROSS);
    }
    // The pause of a slot, past its first frame.
    static GameMenuLevel* Pause(int slot, int parameter) {
        PauseMenuOpen(slot, parameter);
        Frame();
        return GameMenuCurrentLevel();
    }
    // Two player characters in slots 0 and 1.
    void TwoPlayers() {
        for (int slot = 0; slot < 2; ++slot) {
            players_[slot] = std::make_unique<GameObject>();
            players_[slot]->stateFlags = GOS_USED | GOS_PLAYER;
            // Both start leashed so that a test can see the flag cleared on each of them when
            // player 2 drops out.
            players_[slot]->flagsB = GOB_LEASHED;
            PlayerSlots[slot] = players_[slot].get();
        }
        LeadCharacter2 = PlayerSlots[1];
    }

    std::unique_ptr<struct WorldInfo> world_;
    std::unique_ptr<GameObject> players_[2];
};

TEST_F(PauseMenusTest, PauseOpensWithTheSlotAndItsParameter) {
    GameMenuLevel* pause = Pause(1, 1);
    EXPECT_EQ(GamePaused, 1);
    EXPECT_EQ(PauseSlot, 1);
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_PAUSE);
    EXPECT_EQ(pause->parameter, 1);
    // Items count from 0, so a last item of 5 means six entries; the development entry makes it 6.
    EXPECT_EQ(pause->lastItem, 5);
    // Resuming ends every menu and the pause.
    Choose(0);
    EXPECT_EQ(GamePaused, 0);
    EXPECT_EQ(GameMenuIndex, -1);
    // With the development menu enabled it is the seventh item.
    DebugMenuEnabled = 1;
    EXPECT_EQ(Pause(0, 0)->lastItem, 6);
    Choose(6);
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_DEVELOPMENT);
}

TEST_F(PauseMenusTest, QuitGoesToTheTitlesFromTheHubAndToTheHubFromElsewhereAndDropsPlayerTwoWithoutAsking) {
    const struct {
        int area;
        int parameter;
        int question;  // opened by the pause's quit: -1 none
        int nextLevel;
    } cases[] = {
        {AREA_HUB, 0, MENU_ID_QUIT, LEVEL_TITLES},
        {1, 0, MENU_ID_QUIT, LEVEL_HUB},
        {1, 1, -1, -1},
    };
    // Each case calls SetUp and TearDown itself to start from a fresh flow. The framework's own
    // calls still surround the loop, so both must stand being run twice in a row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.area * 10 + c.parameter);
        SetUp();
        TwoPlayers();
        CurrentArea = c.area;
        Pause(c.parameter ? 1 : 0, c.parameter);
        Choose(5);
        if (c.question == -1) {
            // Player 2's pause closes as they drop out: player 1 plays on.
            EXPECT_EQ(GameMenuOpenId(), -1);
            EXPECT_EQ(GamePaused, 0);
            EXPECT_EQ(players_[1]->stateFlags & GOS_PLAYER, 0u);
            EXPECT_EQ(LeadCharacter2, nullptr);
            EXPECT_EQ(players_[0]->flagsB & GOB_LEASHED, 0u);
            EXPECT_EQ(players_[1]->flagsB & GOB_LEASHED, 0u);
        } else {
            ASSERT_EQ(GameMenuOpenId(), c.question);
            EXPECT_EQ(GameMenuCurrentLevel()->item, 1);  // "no" first
            // An idle frame, then item 0, the "yes" that requests the level. In the drop-out case
            // nothing is requested and NextLevel stays -1.
            Frame();
            Choose(0);
        }
        EXPECT_EQ(NextLevel, c.nextLevel);
        TearDown();
    }
}

// Item 1 is "no". Both ways out remove only the question, leave the pause open beneath it and
// request no level.
TEST_F(PauseMenusTest, QuestionsCloseOnNoOrBack) {
    Pause(0, 0);
    Choose(5);
    Frame();
    Choose(1);
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_PAUSE);
    Choose(5);
    Frame();
    Frame(ZE_PAD_TRIANGLE);
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_PAUSE);
    EXPECT_EQ(NextLevel, -1);
}

// Back (G) leaves every menu: each menu opened over the pause menu goes back to it, and the pause menu
// itself resumes play. The title menu, the bottom of the titles' stack, has nothing to go back to.
TEST_F(PauseMenusTest, BackLeavesEveryMenu) {
    const int menus[] = {MENU_ID_RESTART,         MENU_ID_OPTIONS,        MENU_ID_EXTRAS,          MENU_ID_QUIT,
                         MENU_ID_DEVELOPMENT,     MENU_ID_SPECIAL_LEVELS, MENU_ID_CHAPTERS,        MENU_ID_DOORS,
                         MENU_ID_DIFFICULTY,      MENU_ID_RESOLUTION,     MENU_ID_KEEP_RESOLUTION, MENU_ID_VIDEO,
                         MENU_ID_SWITCHES,        MENU_ID_SWITCHES_LOWER, MENU_ID_EXIT};
    Pause(0, 0);
    for (int id : menus) {
        SCOPED_TRACE(id);
        // Pushed over the pause that stays open. Back must take off exactly one level, or the next
        // round would not start from the pause again.
        GameMenuPush(id, -1);
        // The keep question counts its ten seconds from when the video list asked it.
        if (id == MENU_ID_KEEP_RESOLUTION) VideoMenu.questionStart = VideoMenuClock();
        Frame();
        ASSERT_EQ(GameMenuOpenId(), id);
        Frame(ZE_PAD_TRIANGLE);
        EXPECT_EQ(GameMenuOpenId(), MENU_ID_PAUSE);
        EXPECT_EQ(NextLevel, -1);
        // Backing out of the exit question must not count as agreeing to leave the program.
        EXPECT_EQ(ze_quit_flag, 0);
    }
    Frame(ZE_PAD_TRIANGLE);
    EXPECT_EQ(GameMenuOpenId(), -1);
    EXPECT_EQ(GamePaused, 0);
}

// TwoPlayers is not called, so slot 1 is null when its pause quits. The two direct calls at the
// end have no expectation after them: returning normally is the whole check.
TEST_F(PauseMenusTest, ReleaseOfASlotWithoutACharacterDoesNothing) {
    Pause(1, 1);
    Choose(5);
    EXPECT_EQ(GameMenuOpenId(), -1);
    PlayerRelease(7);
    PlayerDrop(-1);
}

TEST_F(PauseMenusTest, RestartAsksThenRequestsTheLevelAgainFromTheAreaStart) {
    // Two different counts show where the restarted state comes from: after "yes" the live 9 must
    // have become the area start's 3.
    GameStateAreaStart.tokenCount = 3;
    GameState.tokenCount = 9;
    DebugMenuEnabled = 1;
    Pause(0, 0);
    Choose(6);
    Frame();
    Choose(3);
    ASSERT_EQ(GameMenuOpenId(), MENU_ID_RESTART);
    EXPECT_EQ(GameMenuCurrentLevel()->item, 1);
    Frame();
    Choose(0);
    EXPECT_EQ(NextLevel, CurrentLevel);
    EXPECT_EQ(LevelLeaveFlag, 1);
    EXPECT_EQ(GameState.tokenCount, 3);
    EXPECT_EQ(RestartFlag, 1);
    EXPECT_EQ(RestartMask & 1, 1);
}

class DevelopmentMenuTest : public PauseMenusTest {
protected:
    // The enabling flag is set before the pause opens, because the pause has its item 6 only when
    // the flag is on.
    GameMenuLevel* Development() {
        DebugMenuEnabled = 1;
        Pause(0, 0);
        Choose(6);
        Frame();
        return GameMenuCurrentLevel();
    }
};

TEST_F(DevelopmentMenuTest, SwitchesFlipAndTheSettingCycles) {
    GameMenuLevel* menu = Development();
    EXPECT_EQ(menu->lastItem, 19);
    const struct {
        int item;
        int32_t* word;
    } flips[] = {{6, &HudHidden}, {7, &LiftPlayer}, {8, &FpsDisplay}, {10, &KeepWorldsInArea}, {11, &StreamingDisplay}};
    // Each word is compared with the negation of its earlier value, so the starting value doesn't
    // matter. The menu stays open after a flip, so the loop needs no reopening.
    for (const auto& flip : flips) {
        SCOPED_TRACE(flip.item);
        const int32_t before = *flip.word;
        Choose(flip.item);
        EXPECT_EQ(*flip.word, !before);
        EXPECT_EQ(GameMenuOpenId(), MENU_ID_DEVELOPMENT);
    }
    Choose(5);
    EXPECT_EQ(FreePlay, 1);
    EXPECT_EQ(FreePlayNext, 1);
    // The setting wraps after 2: three presses starting from 0 give 1, 2 and 0 again.
    for (int expected : {1, 2, 0}) {
        Choose(18);
        EXPECT_EQ(DebugSettingGet(), expected);
    }
}

TEST_F(DevelopmentMenuTest, ClosingEntriesActAndResumePlay) {
    // The lambdas capture nothing, which lets them convert to plain function pointers; they read
    // only globals.
    const struct {
        int item;
        bool (*done)();
    } entries[] = {
        {12, [] { return GameState.areas[5].unlocked == 1 && GameState.areas[5].completed == 1; }},
        {13, [] { return GameState.areas[1].piecesCollected == AreaTable[1].pieceCount; }},
        {14, [] { return GameState.tokenCount == TokenCountRequired; }},
        {16, [] { return GameState.characters[CharacterUnlockTable[ShopFirstRow].type] != -1; }},
        {17, [] { return GameState.extras == 0xFFFFFFFFu; }},
        {19, [] { return GameState.characters[CharacterUnlockTable[ShopEndRow - 1].type] != -1; }},
    };
    // Choosing one of these entries closes all the menus, so each round opens them again. The
    // state is renewed first so that an earlier entry's unlocks can't satisfy a later check.
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.item);
        GameStateNew(&GameState);
        Development();
        Choose(entry.item);
        EXPECT_TRUE(entry.done());
        EXPECT_EQ(GameMenuOpenId(), -1);
        EXPECT_EQ(GamePaused, 0);
    }
    // The story characters stop where the shop begins.
    GameStateNew(&GameState);
    Development();
    Choose(15);
    // Checks both sides of the boundary: the last row before the shop is unlocked, while the
    // shop's first row still holds -1, the locked value.
    EXPECT_NE(GameState.characters[CharacterUnlockTable[ShopFirstRow - 1].type], -1);
    EXPECT_EQ(GameState.characters[CharacterUnlockTable[ShopFirstRow].type], -1);
}

TEST_F(DevelopmentMenuTest, GoToDoorNeedsADoor) {
    Development();
    // With no doors in the world the entry opens nothing and the development menu stays up.
    Choose(2);
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_DEVELOPMENT);
    LevelDoor doors[2] = {};
    snprintf(doors[0].name, sizeof doors[0].name, "door_a");
    doors[0].targetLevel = 9;
    snprintf(doors[1].name, sizeof doors[1].name, "door_b");
    doors[1].targetLevel = 11;
    world_->levelDoors = doors;
    world_->levelDoorCount = 2;
    Choose(2);
    ASSERT_EQ(GameMenuOpenId(), MENU_ID_DOORS);
    // Two doors give items 0 and 1. Item 1 then requests level 11, the target of doors[1].
    EXPECT_EQ(GameMenuCurrentLevel()->lastItem, 1);
    Frame();
    Choose(1);
    EXPECT_EQ(NextLevel, 11);
    // The array is local to this test, so the world must not keep pointing at it once the test
    // returns.
    world_->levelDoors = nullptr;
}

TEST_F(DevelopmentMenuTest, DifficultyStacksANewDevelopmentMenuAndBackReturnsToTheList) {
    Difficulty = 4;
    Development();
    Choose(9);
    ASSERT_EQ(GameMenuOpenId(), MENU_ID_DIFFICULTY);
    // The list's item is the difficulty less one: 4 puts the cursor on item 3, and choosing item 6
    // sets 7.
    EXPECT_EQ(GameMenuCurrentLevel()->item, 3);
    Frame();
    Choose(6);
    EXPECT_EQ(Difficulty, 7);
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_DEVELOPMENT);
    // The index counts from 0: pause 0, development 1, difficulty list 2, new development menu 3.
    // Back therefore uncovers the list, not the first development menu.
    EXPECT_EQ(GameMenuIndex, 3);
    Frame();
    Frame(ZE_PAD_TRIANGLE);
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_DIFFICULTY);
}

TEST_F(DevelopmentMenuTest, ChapterGridStartsOnTheFirstAreaOutsideAnyAreaAndRequestsTheChosenLevel) {
    const struct {
        int level, area;
        int column, item;
    } cases[] = {
        {LEVEL_TITLES, -1, 0, 0},
        {AreaTable[3].levels[1], 3, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        SetUp();
        CurrentLevel = c.level;
        CurrentArea = c.area;
        Development();
        Choose(0);
        ASSERT_EQ(GameMenuOpenId(), MENU_ID_CHAPTERS);
        GameMenuLevel* grid = GameMenuCurrentLevel();
        EXPECT_EQ(grid->column, c.column);
        EXPECT_EQ(grid->item, c.item);
        EXPECT_EQ(grid->lastColumn, AREA_COUNT - 1);
        Frame();
        // Pressed without moving the cursor, so the level requested is the one the grid started
        // on.
        Frame(ZE_PAD_CROSS);
        EXPECT_EQ(NextLevel, AreaTable[c.column].levels[c.item]);
        TearDown();
    }
}

TEST_F(DevelopmentMenuTest, SpecialLevelsStartOnTheCurrentOneAndRequestTheChoice) {
    CurrentLevel = LEVEL_CREDITS;
    Development();
    Choose(1);
    ASSERT_EQ(GameMenuOpenId(), MENU_ID_SPECIAL_LEVELS);
    EXPECT_EQ(GameMenuCurrentLevel()->item, 1);
    Frame();
    Choose(0);
    EXPECT_EQ(NextLevel, LEVEL_TITLES);
    // Unlike the entries that resume play, a choice here requests the level and leaves the list
    // open.
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_SPECIAL_LEVELS);
}

}  // namespace
