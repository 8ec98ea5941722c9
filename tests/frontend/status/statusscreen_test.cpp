// The status screen's sequence: the coins counted into the total, the skips of each item, the choice, the
// save prompt and the exits at the end of the list.
#include <vector>

#include "frontend/menus/menu.h"
#include "frontend/saves/savelayer.h"
#include "frontend/status/status.h"
#include "frontend/status/status_fixture.h"
#include "frontend/status/statusstate.h"
#include "support/flowrecorder.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSaveMenu = 1000;

class StatusScreenTest : public StatusTest {
protected:
    void SetUp() override {
        StatusTest::SetUp();
        CurrentLevel = LEVEL_STATUS;
        ScreenFade = -0.1f;
        FrameTime = kFrame;
    }
    void TearDown() override {
        StatusTest::TearDown();
        HudModeStart();  // the payment's coins land now
    }
    // A reset with a replayed chapter of area 1 (skippable), the given coins.
    void Screen(int coins0, int coins1, int area = 1, bool completed = true) {
        GameState.areas[area].completed = completed ? 1 : 0;
        Coins(coins0, coins1);
        StatusScreenReset(area, 0);
    }
    static uint8_t Item() { return StatusScreenRecord.items[StatusScreenRecord.currentItem]; }
    // Frames until the current item is the given one (at most a limit).
    static bool RunTo(uint8_t item, int limit = 3000) {
        for (int i = 0; i < limit && Item() != item; ++i) StatusScreenUpdate();
        return Item() == item;
    }
    void Press(int player, int bits) {
        pads_[player].pressed = bits;
        StatusScreenUpdate();
        pads_[player].pressed = 0;
    }
};

TEST_F(StatusScreenTest, CoinsCountSlowerAsTheyRunOut) {
    Screen(10000, 99);
    GameState.coinTotal = 0;
    ASSERT_TRUE(RunTo(STATUS_COINS));
    StatusScreen& s = StatusScreenRecord;
    // The first second waits.
    for (int i = 0; i < 58; ++i) StatusScreenUpdate();
    EXPECT_EQ(s.phase, 1);
    for (int i = 0; i < 10 && s.phase != 2; ++i) StatusScreenUpdate();
    ASSERT_EQ(s.phase, 2);
    struct Step {
        int before, after;
    };
    const int first = s.coins[0];
    StatusScreenUpdate();
    EXPECT_EQ(first - s.coins[0], first >= 10000 ? 500 : first >= 1000 ? 50 : first >= 100 ? 5 : 1);
    for (const Step step : {Step{10000, 9500}, Step{1000, 950}, Step{100, 95}, Step{99, 98}}) {
        s.coins[0] = step.before;
        s.coins[1] = 0;
        StatusScreenUpdate();
        EXPECT_EQ(s.coins[0], step.after) << step.before;
    }
    // Every coin counted lands in the total; both players done end the counting.
    const int64_t total = GameState.coinTotal;
    const int left = s.coins[0];
    for (int i = 0; i < 200 && s.phase == 2; ++i) StatusScreenUpdate();
    EXPECT_EQ(s.coins[0], 0);
    EXPECT_EQ(GameState.coinTotal, total + left);
    EXPECT_EQ(s.phase, 3);

    // A long frame counts no more than is left: one frame of half a second with 3 coins left (a step of 15
    // at 30 a second) adds exactly 3.
    s.phase = 2;
    s.coins[0] = 3;
    s.coins[1] = 0;
    const int64_t beforeLongFrame = GameState.coinTotal;
    FrameTime = 0.5f;
    StatusScreenUpdate();
    EXPECT_EQ(s.coins[0], 0);
    EXPECT_EQ(GameState.coinTotal, beforeLongFrame + 3);
}

TEST_F(StatusScreenTest, WhatASkipDoesToEachItem) {
    // Coins: the rest counted at once.
    Screen(3000, 500);
    GameState.coinTotal = 10;
    ASSERT_TRUE(RunTo(STATUS_COINS));
    Press(1, ZE_PAD_CROSS);
    EXPECT_EQ(GameState.coinTotal, 3510);
    EXPECT_NE(Item(), STATUS_COINS);

    // The save prompt is not skipped (it waits out its second).
    ASSERT_TRUE(RunTo(STATUS_CHOICE));
    for (int i = 0; i < 31; ++i) StatusScreenUpdate();
    Press(0, ZE_PAD_CROSS);
    ASSERT_EQ(Item(), STATUS_SAVE_PROMPT);
    Press(0, ZE_PAD_CROSS);
    EXPECT_EQ(Item(), STATUS_SAVE_PROMPT);

    // The last chapter's ending is not skipped either.
    SetUp();
    Screen(0, 0, AREA_BONUS, false);
    ASSERT_EQ(Item(), STATUS_ENDING);
    Press(0, ZE_PAD_CROSS);
    EXPECT_EQ(Item(), STATUS_ENDING);

    // New characters: all the rest at once, and the pause after them ends too.
    static const uint8_t characters[] = {10, 11, 12, 255};
    SetUp();
    AreaTable[1].characters = characters;
    Screen(0, 0, 1, false);
    ASSERT_TRUE(RunTo(STATUS_NEW_CHARACTERS_ITEM));
    for (int i = 0; i < 62 + 180; ++i) StatusScreenUpdate();  // the first appears
    EXPECT_TRUE(UnlockedCharacterHas(10));
    EXPECT_FALSE(UnlockedCharacterHas(11));
    Press(0, ZE_PAD_CROSS);
    EXPECT_TRUE(UnlockedCharacterHas(11));
    EXPECT_TRUE(UnlockedCharacterHas(12));
    EXPECT_NE(Item(), STATUS_PAUSE_AFTER_NEW);
    EXPECT_NE(Item(), STATUS_NEW_CHARACTERS_ITEM);
}

// Each new character is heard coming: a cue one second into its three, the jump sound 0.4 s before it
// appears, and the brand's clicks as it becomes available.
TEST_F(StatusScreenTest, EachNewCharacterIsHeardBeforeItAppears) {
    static const uint8_t characters[] = {10, 11, 255};
    AreaTable[1].characters = characters;
    Screen(0, 0, 1, false);
    ASSERT_TRUE(RunTo(STATUS_NEW_CHARACTERS_ITEM));
    StatusScreen& s = StatusScreenRecord;
    for (int i = 0; i < 120 && s.phase != 1; ++i) StatusScreenUpdate();
    ASSERT_EQ(s.phase, 1);
    int frame = 0;
    std::vector<int> heard;
    FlowRecorder flow;
    flow.onStep = [&](const std::string& step, int) {
        if (step == "PlaySfxByName") heard.push_back(frame);
    };
    for (frame = 1; frame <= 240 && !UnlockedCharacterHas(10); ++frame) StatusScreenUpdate();
    ASSERT_TRUE(UnlockedCharacterHas(10));
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_NEAR(heard[0], 60, 1);
    EXPECT_NEAR(heard[1], 156, 1);
    EXPECT_EQ(heard[2], frame - 1) << "as it becomes available";
    EXPECT_NEAR(heard[2], 180, 1);
}

TEST_F(StatusScreenTest, ThePiecesAwardIsPaidOnce) {
    for (int skipAt : {0, 1}) {
        SetUp();
        AreaTable[1].pieceGoal = 2;
        GameState.areas[1].piecesCollected = 2;
        HudCounters.piecesFound = 2;
        Screen(0, 0);
        ASSERT_EQ(StatusScreenRecord.zindleAward, 1);
        GameState.coinTotal = 0;
        ASSERT_TRUE(RunTo(STATUS_PIECES));
        if (skipAt == 0) {
            // Skipped before the burst: the award is paid at once.
            Press(0, ZE_PAD_CROSS);
            EXPECT_EQ(GameState.coinTotal, 50000);
            EXPECT_EQ(StatusScreenRecord.zindleShown, 2);
        } else {
            // Run to the burst, then skip while its coins fly: no second 50,000.
            for (int i = 0; i < 3000 && !(StatusScreenRecord.phase == 6 &&
                                           StatusScreenRecord.elapsed >= StatusScreenRecord.duration);
                 ++i)
                StatusScreenUpdate();
            ASSERT_EQ(StatusScreenRecord.phase, 6);
            EXPECT_EQ(HudPanelWait(HUDSLOT_SOURCE_COUNTER, 0), 10);
            Press(0, ZE_PAD_CROSS);
            for (int i = 0; i < 120; ++i) HudPanelSlotsUpdate();
            EXPECT_EQ(GameState.coinTotal, 50000);
        }
        TearDown();
    }
}

TEST_F(StatusScreenTest, AreaZerosFirstCompletionCannotBeSkipped) {
    Screen(100, 100, 0, false);
    ASSERT_EQ(Item(), STATUS_FIRST_COMPLETION);
    for (int i = 0; i < 10; ++i) Press(0, ZE_PAD_CROSS);
    EXPECT_EQ(Item(), STATUS_FIRST_COMPLETION);
    ASSERT_TRUE(RunTo(STATUS_COINS));
    Press(0, ZE_PAD_CROSS);
    EXPECT_EQ(Item(), STATUS_COINS);
}

TEST_F(StatusScreenTest, TheChoiceAndTheExits) {
    // Story play with a next chapter: down chooses the hub.
    Screen(0, 0, 1);
    ASSERT_TRUE(RunTo(STATUS_CHOICE));
    for (int i = 0; i < 31; ++i) StatusScreenUpdate();
    Press(0, ZE_PAD_DOWN);
    EXPECT_EQ(StatusScreenRecord.choice, 1);
    Press(1, ZE_PAD_UP);
    EXPECT_EQ(StatusScreenRecord.choice, 0);
    Press(1, ZE_PAD_DOWN);
    Press(0, ZE_PAD_CROSS);
    EXPECT_EQ(Item(), STATUS_SAVE_PROMPT);
    for (int i = 0; i < 400 && NextLevel == -1; ++i) StatusScreenUpdate();
    EXPECT_EQ(NextLevel, LEVEL_HUB);

    // Story play, choice 0: the save prompt leaves for the next chapter's first level at once.
    SetUp();
    Screen(0, 0, 1);
    ASSERT_TRUE(RunTo(STATUS_CHOICE));
    for (int i = 0; i < 31; ++i) StatusScreenUpdate();
    Press(0, ZE_PAD_CROSS);
    for (int i = 0; i < 400 && NextLevel == -1; ++i) StatusScreenUpdate();
    EXPECT_EQ(NextLevel, AreaTable[2].levels[0]);
    EXPECT_EQ(ChapterStartFlags[0], 1);
    EXPECT_EQ(Item(), STATUS_SAVE_PROMPT);

    // Free play: the choice cannot move; select keeps 0, and the list runs out to the hub.
    SetUp();
    FreePlay = 1;
    Screen(0, 0, 1);
    ASSERT_TRUE(RunTo(STATUS_CHOICE));
    for (int i = 0; i < 31; ++i) StatusScreenUpdate();
    Press(0, ZE_PAD_DOWN);
    EXPECT_EQ(StatusScreenRecord.choice, 0);
    Press(0, ZE_PAD_CROSS);
    for (int i = 0; i < 400 && NextLevel == -1; ++i) StatusScreenUpdate();
    EXPECT_EQ(NextLevel, LEVEL_HUB);
    FreePlay = 0;

    // The bonus area: the credits.
    SetUp();
    Screen(0, 0, AREA_BONUS, false);
    EXPECT_EQ(Item(), STATUS_ENDING);
    ASSERT_TRUE(RunTo(STATUS_CHOICE));
    for (int i = 0; i < 31; ++i) StatusScreenUpdate();
    Press(0, ZE_PAD_CROSS);
    for (int i = 0; i < 400 && NextLevel == -1; ++i) StatusScreenUpdate();
    EXPECT_EQ(NextLevel, LEVEL_CREDITS);
}

TEST_F(StatusScreenTest, WithoutTwoPlayersTheScreenLeavesAfterFiveSeconds) {
    PlayerSlots[1] = nullptr;
    Screen(0, 0);
    for (int i = 0; i < 299; ++i) StatusScreenUpdate();
    EXPECT_EQ(NextLevel, -1);
    StatusScreenUpdate();
    StatusScreenUpdate();
    EXPECT_EQ(NextLevel, LEVEL_HUB);
}

TEST_F(StatusScreenTest, ThePercentBarFillsToItsTarget) {
    AreaTable[1].storyCoinTarget = 200;
    Screen(50, 50);
    GameState.areas[1].targetAward = 0;
    ASSERT_EQ(Item(), STATUS_PERCENT_BAR);
    FlowRecorder flow;
    for (int i = 0; i < 61 + 200; ++i) StatusScreenUpdate();
    EXPECT_FLOAT_EQ(StatusScreenRecord.shownPercent, 50.0f);
    // A sound at 5, 15, 25, 35 and 45.
    EXPECT_GE(flow.Count("PlaySfxByName"), 5);
}

TEST_F(StatusScreenTest, TheSavePromptWaitsForABusySaveLayerThenOffersTheSaveMenu) {
    GameMenuReset();
    Screen(0, 0);
    ASSERT_TRUE(RunTo(STATUS_CHOICE));
    for (int i = 0; i < 31; ++i) StatusScreenUpdate();
    Press(0, ZE_PAD_DOWN);  // back to the hub: the prompt does not leave by itself
    SaveLayer.saveRunning = 1;
    Press(0, ZE_PAD_CROSS);
    ASSERT_EQ(Item(), STATUS_SAVE_PROMPT);
    for (int i = 0; i < 30; ++i) StatusScreenUpdate();
    EXPECT_EQ(Item(), STATUS_SAVE_PROMPT);
    EXPECT_NE(GameMenuOpenId(), kSaveMenu);
    SaveLayer.saveRunning = 0;  // the layer is idle: the prompt ends, the menu is not pushed over it
    for (int i = 0; i < 120 && Item() == STATUS_SAVE_PROMPT; ++i) StatusScreenUpdate();
    EXPECT_NE(GameMenuOpenId(), kSaveMenu);
    EXPECT_NE(Item(), STATUS_SAVE_PROMPT);

    // An idle layer at the prompt's first frame: the save menu opens.
    SetUp();
    GameMenuReset();
    Screen(0, 0);
    ASSERT_TRUE(RunTo(STATUS_CHOICE));
    for (int i = 0; i < 31; ++i) StatusScreenUpdate();
    Press(0, ZE_PAD_CROSS);
    ASSERT_EQ(Item(), STATUS_SAVE_PROMPT);
    StatusScreenUpdate();
    EXPECT_EQ(GameMenuOpenId(), kSaveMenu);
    GameMenuReset();
}

}  // namespace
