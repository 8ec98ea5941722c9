// The menus through the whole program, headless, by pad and key scripts: the pause menu over the story
// level, the controls screen opened from it binding a key that the level then moves the player by (also in
// a second run, from the stored file), a pad bound to jump that then selects in the pause menu, and the
// title menu over an empty data folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "engine/pc/d3dinput.h"
#include "frontend/menus/menus.h"
#include "frontend/menus/titlemenus.h"
#include "game/world/gameflow.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"

namespace {

// The game as one frame found it.
struct MenuSample {
    int menu = -1;
    int paused = 0;
    ZeVec3 pos{};
};

class MenusRun : public StoryRunTest {
protected:
    void SetUp() override {
        StoryRunTest::SetUp();
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), StoryLevel()).empty());
        WriteCharacterType(0, kStoryBody);
        recorder.onStep = [this](const std::string& step, int) {
            if (step != "Frame" || CurrentLevel != kStoryLevel || !PlayerSlots[0]) return;
            samples.push_back({GameMenuOpenId(), GamePaused, PlayerSlots[0]->pos});
        };
    }
    // The first sample from which on `test` holds, -1 when none.
    int FirstWhere(bool (*test)(const MenuSample&), int from = 0) const {
        for (int i = from; i < static_cast<int>(samples.size()); ++i)
            if (test(samples[i])) return i;
        return -1;
    }
    static float Moved(const MenuSample& a, const MenuSample& b) {
        const float dx = a.pos.x - b.pos.x, dz = a.pos.z - b.pos.z;
        return dx * dx + dz * dz;
    }

    FlowRecorder recorder;
    std::vector<MenuSample> samples;
};

// Key codes of the script.
constexpr int kEscape = 0x01, kW = 0x11, kS = 0x1F, kJ = 0x24, kX = 0x2D, kEnter = 0x1C, kDownArrow = 0xD0;

std::string Tap(int frame, int key) {
    return std::to_string(frame) + " key " + std::to_string(key) + " down\n" + std::to_string(frame + 2) + " key " +
           std::to_string(key) + " up\n";
}

TEST_F(MenusRun, PauseOpensTheControlsScreenWhoseBindingMovesThePlayerAndIsStoredForTheNextRun) {
    // Script frames are keyboard reads: one a frame, and one a pass while the controls screen runs.
    std::string pads = Tap(60, kEscape);                                  // pause
    pads += Tap(80, kS) + Tap(84, kS) + Tap(90, kJ);                      // item 2: the controls screen
    pads += Tap(100, kDownArrow) + Tap(104, kEnter) + Tap(108, kX);       // MOVE RIGHT on X
    pads += Tap(114, kEscape);                                            // stored; the screen fades out
    pads += Tap(300, kW) + Tap(304, kW) + Tap(310, kJ);                   // item 0: resume
    pads += "360 key " + std::to_string(kX) + " down\n420 key " + std::to_string(kX) + " up\n";
    ReportCapture reports;
    ASSERT_EQ(RunStory(480, pads), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();

    const int paused = FirstWhere([](const MenuSample& s) { return s.paused == 1; });
    ASSERT_NE(paused, -1);
    EXPECT_EQ(samples[paused].menu, MENU_ID_PAUSE);
    // Paused, player 1 stands still.
    ASSERT_LT(paused + 60, static_cast<int>(samples.size()));
    for (int i = paused; i < paused + 60; ++i) EXPECT_EQ(Moved(samples[i], samples[paused]), 0.0f) << i;
    // The binding was stored and the pause resumed.
    EXPECT_EQ(ZeControlMaps[0].code[1], kX);
    EXPECT_NE(TempDir::Read(dir.File("controls.txt")).find("player1"), std::string::npos);
    const int resumed = FirstWhere([](const MenuSample& s) { return s.paused == 0; }, paused);
    ASSERT_NE(resumed, -1);
    EXPECT_EQ(samples[resumed].menu, -1);
    // X held moves the player.
    ASSERT_GT(samples.size(), 10u);
    EXPECT_GT(Moved(samples.back(), samples[resumed]), 0.25f);

    // A second run in the same user folder: X moves the player at once.
    samples.clear();
    ASSERT_EQ(RunStory(200, "60 key 45 down\n"), 0);
    ASSERT_GT(samples.size(), 100u);
    EXPECT_GT(Moved(samples.back(), samples[50]), 0.25f);
    ZeControlMaps[0] = ZeControlMapDefaults[0];
    ZeControlMaps[1] = ZeControlMapDefaults[1];
}

TEST_F(MenusRun, APadBoundToJumpOnTheScreenSelectsInThePauseMenu) {
    std::string pads = "0 pad 0 plug gamepad\n";
    pads += Tap(60, kEscape) + Tap(80, kS) + Tap(84, kS) + Tap(90, kJ);
    for (int i = 0; i < 6; ++i) pads += Tap(100 + 4 * i, kDownArrow);  // row 6: jump
    pads += Tap(130, kEnter);
    pads += "136 pad 0 button 3 down\n138 pad 0 button 3 up\n";
    pads += Tap(144, kEscape);
    pads += Tap(300, kW) + Tap(304, kW);
    pads += "310 pad 0 button 3 down\n312 pad 0 button 3 up\n";
    ReportCapture reports;
    ASSERT_EQ(RunStory(400, pads), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    EXPECT_EQ(ZeControlMaps[0].code[10], ZE_CONTROL_CONTROLLER0 + ZE_CONTROL_BUTTON0 + 3);
    const int paused = FirstWhere([](const MenuSample& s) { return s.paused == 1; });
    ASSERT_NE(paused, -1);
    EXPECT_NE(FirstWhere([](const MenuSample& s) { return s.paused == 0; }, paused), -1);
    ZeControlMaps[0] = ZeControlMapDefaults[0];
    ZeControlMaps[1] = ZeControlMapDefaults[1];
}

class TitlesRun : public GameRunTest {};

TEST_F(TitlesRun, SelectAfterThreeSecondsAsksForTheHubAndIdlePlaysTheIntroMovie) {
    FlowRecorder recorder;
    dir.Write("pads.txt", Tap(200, kJ));
    const std::string pads = dir.Path() + "/pads.txt";
    ReportCapture reports;
    GameRunOptions options;
    options.frames = 240;
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    EXPECT_EQ(recorder.Count("LevelEnd"), 1);
    EXPECT_NE(recorder.Find("LevelEnd"), -1);
    EXPECT_EQ(recorder.steps[recorder.Find("LevelEnd")].second, LEVEL_HUB);

    recorder.Clear();
    options.frames = 1900;
    options.padsFile = nullptr;
    ASSERT_EQ(RunGameHeadless(options), 0);
    // The movie's sound stop, then the menu back in after a second.
    EXPECT_GE(recorder.Count("AudioStopAll"), 1);
    EXPECT_LT(GameTitleClock.time, 2.0f);
    EXPECT_EQ(TitleState.state, TITLE_IDLE);
}

}  // namespace
