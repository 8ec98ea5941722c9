// The status screen in the whole program, headless, over a data folder the writers made: the story level
// "c01_a" ends at frame 120 and the game goes on to the chapter's status level "c01_status", whose page
// runs the screen. Player 1 presses down and then select again and again: on a new game the screen still
// runs every item for its whole time (area 0's first completion cannot be skipped) and completes area 0;
// once area 0 has been completed, select on the coins item pays the rest at once. Down and select on the
// choice, and on the save menu's cancel, lead to the hub.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "frontend/menus/menu.h"
#include "frontend/status/status.h"
#include "game/world/areainfo.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/scene_files.h"

namespace {

constexpr int kStatusLevel = 6;  // "c01_status"
constexpr int kEndFrame = 120;
constexpr int kSaveMenu = 1000;
// A party of two (the screen runs only for two): type 0 twice.
const uint8_t kPartyOfTwo[] = {0, 0, 255};
// Player 1's down (O, its pad's down) and, 10 frames later, select (J, its jump), every 20 frames from the
// start.
const char* const kDownThenSelect = "0 key 0x18 down\n2 key 0x18 up\n10 key 0x24 down\n12 key 0x24 up\n20 repeat\n";

class StatusRun : public StoryRunTest {
protected:
    void SetUp() override {
        StoryRunTest::SetUp();
        savedCharacters = AreaTable[0].characters;
        AreaTable[0].characters = kPartyOfTwo;
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), StoryLevel()).empty());
        const uint8_t top[3] = {20, 20, 40}, bottom[3] = {40, 20, 20};
        LevelFolder status = LevelFolderTypical("chapter01", "c01_status", top, bottom);
        FixtureScene scene = FixtureSampleScene();
        for (const char* name : {"award_01", "reward_PosY_01", "reward_NegX_02"}) scene.specials.push_back({0, name});
        status.scene = WriteGsc(scene).bytes;
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), status).empty());
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), LevelFolderTypical("hub", "hub", top, bottom)).empty());
        // The next chapter's first scene: the screen offers to go on into it (down chooses the hub instead).
        dir.Write("levels/chapter02/c02_intro.gsc", WriteGsc(FixtureSampleScene()).bytes);
        WriteCharacterType(0, kStoryBody);
        recorder.onStep = [this](const std::string& step, int value) { Step(step, value); };
    }
    void TearDown() override {
        AreaTable[0].characters = savedCharacters;
        StoryRunTest::TearDown();
    }

    void Step(const std::string& step, int value) {
        if (step == "LevelEnd") levelsEnded.push_back(value);
        if (step == "StatusScreenReset") resetArea = value;
        if (step != "Frame") return;
        if (CurrentLevel == kStoryLevel) {
            if (onStory) onStory(value);
            if (value == kEndFrame && NextLevel == -1) NextLevel = kStatusLevel;
            return;
        }
        if (CurrentLevel != kStatusLevel) return;
        ++statusFrames;
        const StatusScreen& s = StatusScreenRecord;
        const int item = s.items[s.currentItem];
        if (items.empty() || items.back() != item) {
            items.push_back(item);
            itemFrames.push_back(statusFrames);
        }
        if (item == STATUS_COINS) coinFrames.push_back({s.coins[0] + s.coins[1], GameState.coinTotal});
        if (GameMenuOpenId() == kSaveMenu) saveMenuShown = true;
    }
    // How many frames the item at index i of those shown lasted.
    int Lasted(size_t i) const { return i + 1 < itemFrames.size() ? itemFrames[i + 1] - itemFrames[i] : -1; }

    const uint8_t* savedCharacters = nullptr;
    FlowRecorder recorder;
    std::function<void(int)> onStory;
    std::vector<int> levelsEnded;
    std::vector<int> items, itemFrames;
    // Each frame of the coins item: the coins still to count and the coin total.
    std::vector<std::pair<int, int>> coinFrames;
    int resetArea = -2;
    int statusFrames = 0;
    bool saveMenuShown = false;
};

TEST_F(StatusRun, ANewGamesFirstCompletionRunsEveryItemWhateverIsPressed) {
    ReportCapture reports;
    EXPECT_EQ(RunStory(1200, kDownThenSelect), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();

    EXPECT_EQ(resetArea, 0);
    EXPECT_EQ(GameState.areas[0].completed, 1);
    // The first completion, the coins, the pieces, the choice, the save prompt, a pause and the leaving,
    // which asks for the next level.
    const std::vector<int> expected = {STATUS_FIRST_COMPLETION, STATUS_COINS,       STATUS_PIECES, STATUS_CHOICE,
                                       STATUS_SAVE_PROMPT,      STATUS_SHORT_PAUSE, STATUS_LEAVE};
    EXPECT_EQ(items, expected);
    // Select skipped nothing: the announcement runs its 4 s, the coins and the pieces their waits.
    ASSERT_GE(itemFrames.size(), 3u);
    EXPECT_GE(Lasted(0), 240);
    EXPECT_GE(Lasted(1), 120);
    EXPECT_GE(Lasted(2), 120);
    EXPECT_TRUE(saveMenuShown);
    const std::vector<int> levels = {kStatusLevel, LEVEL_HUB};
    EXPECT_EQ(levelsEnded, levels);
}

TEST_F(StatusRun, AReplaysCoinsArePaidAtOnceOnSelectAndDownAndSelectLeadToTheHub) {
    onStory = [](int frame) {
        if (frame == 1) GameState.areas[0].completed = 1;
        if (frame == kEndFrame - 1 && PlayerSlots[0]) PlayerSlots[0]->control.collected = 5000;
    };
    ReportCapture reports;
    EXPECT_EQ(RunStory(1200, kDownThenSelect), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();

    EXPECT_EQ(resetArea, 0);
    ASSERT_FALSE(items.empty());
    // The coins item, skipped as soon as it may: the 5,000 coins reach the total in one frame.
    ASSERT_FALSE(coinFrames.empty());
    EXPECT_EQ(coinFrames.front(), std::make_pair(5000, 0));
    EXPECT_LE(coinFrames.size(), 20u);
    EXPECT_EQ(GameState.coinTotal, 5000);
    // Down then select on the choice, cancel on the save menu: the hub.
    EXPECT_TRUE(saveMenuShown);
    EXPECT_EQ(items.back(), STATUS_LEAVE);
    const std::vector<int> levels = {kStatusLevel, LEVEL_HUB};
    EXPECT_EQ(levelsEnded, levels);
}

}  // namespace
