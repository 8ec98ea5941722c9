// The sample world played the way a player finds it, headless: chapter one played from the title menu's
// New Game and started with -level is the same game (its party, the HUD's counters, the status screen's
// figures and save, the coins in the total), the chapter's end leads back to the hub, where the pause keys
// answer, and a level whose files are missing still pauses and quits.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "actors/creature.h"
#include "actors/gameobject.h"
#include "engine/pc/pcapi.h"
#include "frontend/hud/hudstate.h"
#include "frontend/menus/apimenu.h"
#include "frontend/menus/menus.h"
#include "frontend/menus/titlemenus.h"
#include "frontend/status/status.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "game/world/levels.h"
#include "route_driver.h"
#include "sample_run.h"
#include "platform/winuser.h"
#include "support/flowrecorder.h"

namespace {

class SampleWorldRoute : public SampleWorldGame {
protected:
    void SetUp() override {
        SampleWorldGame::SetUp();
        // Each run's party is what its own route gives, not the status an earlier run left at its level end.
        for (uint8_t& type : PlayerStatusArrays.type) type = 0xff;
    }
    // The warnings and errors the run reported.
    std::string Reported() const {
        std::string lines;
        for (const std::string& line : capture.Lines())
            if (line.find("ZEWARNING") != std::string::npos || line.find("ZEERROR") != std::string::npos) lines += line;
        return lines;
    }
    // Ends the run as closing the window does.
    static void Quit() {
        ze_quit_flag = 1;
        PostQuitMessage(0);
    }
    // Taps keys one after another from the driver's frame at.
    static void Taps(RouteDriver& driver, int at, const std::vector<int>& keys) {
        for (size_t i = 0; i < keys.size(); ++i) driver.Tap(at + kRouteKeyGap * int(i), keys[i]);
    }

    FlowRecorder recorder;
    ReportCapture capture;
};

// The pause menu's quit (its sixth item) and the question's "Yes".
const std::vector<int> kPauseQuit = {ROUTE_KEY_O, ROUTE_KEY_O, ROUTE_KEY_O, ROUTE_KEY_O,
                                     ROUTE_KEY_O, ROUTE_KEY_J, ROUTE_KEY_UP, ROUTE_KEY_J};

// How chapter one is started: its name for the test, and -level, or null: from the titles.
struct ChapterOneRoute {
    const char* name;
    const char* what;
    const char* level;
};
void PrintTo(const ChapterOneRoute& route, std::ostream* out) { *out << route.what; }

class SampleWorldRouteChapterOne : public SampleWorldRoute, public ::testing::WithParamInterface<ChapterOneRoute> {};

// Chapter one played three ways: from the title menu's New Game through the hub's door, and started with
// -level on its cut scene and on its story level. Each plays the chapter's party of two with the HUD's
// counters shown (no new game still starting), takes the coin and the piece, and gets the status screen's
// figures and its save offer; the coins reach the game's total, the piece the chapter's count, and the
// chapter's end leads to the hub (the sample world has no chapter two), where Escape pauses.
TEST_P(SampleWorldRouteChapterOne, NewGameAndLevelPlayTheSameChapterAndEndInTheHub) {
    const ChapterOneRoute& route = GetParam();
    RouteDriver driver;
    std::vector<int> partyTypes;
    float counterPanel = 0.0f;
    int statusActive = -1, statusItems = 0, newGameFlags = 0, pausedInHub = 0;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame") return;
        driver.Frame();
        if (CurrentLevel == kRouteChapterOneStory) {
            if (partyTypes.empty() && PlayerSlots[0])
                for (const GameObject* member : PlayerSlots)
                    if (member) partyTypes.push_back(member->typeNumber);
            counterPanel = std::max(counterPanel, HudCounters.counterPanel);
            newGameFlags |= NewGameFlags[0] | NewGameFlags[1];
        }
        if (CurrentLevel == kRouteChapterOneStatus && statusActive < 0) {
            statusActive = StatusScreenRecord.active;
            statusItems = StatusScreenRecord.itemCount;
        }
        // Back in the hub after the chapter: Escape pauses, and the run ends.
        if (CurrentLevel == LEVEL_HUB && driver.saveConfirmed && driver.LevelFrame() == 90)
            driver.Tap(driver.FrameCount() + 1, ROUTE_KEY_ESCAPE);
        if (CurrentLevel == LEVEL_HUB && GameMenuOpenId() == MENU_ID_PAUSE && !pausedInHub) {
            pausedInHub = 1;
            Quit();
        }
    };
    ASSERT_EQ(Run(6000, "", route.level, route.level ? -1 : LEVEL_TITLES, 0), 0) << route.what;
    EXPECT_EQ(Reported(), "") << route.what;
    EXPECT_EQ(partyTypes, (std::vector<int>{0, 3})) << route.what << ": chapter one's party";
    EXPECT_FLOAT_EQ(counterPanel, 1.0f) << route.what << ": the players' counters";
    EXPECT_EQ(newGameFlags, 0) << route.what << ": a new game still starting in the chapter";
    EXPECT_EQ(statusActive, 2) << route.what << ": the status screen's two players";
    EXPECT_GE(statusItems, 5) << route.what;
    EXPECT_TRUE(driver.saveConfirmed) << route.what << ": the status screen's save";
    EXPECT_EQ(GameState.coinTotal, 10) << route.what << ": the coin in the total";
    EXPECT_EQ(GameState.areas[0].piecesCollected, 1) << route.what << ": the chapter's piece";
    ASSERT_GE(driver.levels.size(), 2u) << route.what;
    EXPECT_EQ(driver.levels[driver.levels.size() - 2], kRouteChapterOneStatus) << route.what;
    EXPECT_EQ(driver.levels.back(), LEVEL_HUB) << route.what << ": after the status screen";
    EXPECT_EQ(pausedInHub, 1) << route.what << ": Escape in the hub";
}

INSTANTIATE_TEST_SUITE_P(Routes, SampleWorldRouteChapterOne,
                         ::testing::Values(ChapterOneRoute{"NewGame", "New Game", nullptr},
                                           ChapterOneRoute{"LevelIntro", "-level c01_intro", "c01_intro"},
                                           ChapterOneRoute{"LevelStory", "-level c01_a", "c01_a"}),
                         [](const ::testing::TestParamInfo<ChapterOneRoute>& info) {
                             return std::string(info.param.name);
                         });

class SampleWorldRouteMissingLevel : public SampleWorldRoute, public ::testing::WithParamInterface<const char*> {};

// A level the sample world has no files for, a cut-scene level (no party, its cut scene cannot play) and a
// story level: Escape pauses it, and the pause menu's quit leads to the hub, whose own quits to the titles.
TEST_P(SampleWorldRouteMissingLevel, ALevelWithoutItsFilesStillPausesAndQuitsToTheTitles) {
    const char* level = GetParam();
    RouteDriver driver;
    driver.enterChapter = false;
    std::vector<int> paused;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame") return;
        driver.Frame();
        const bool clear = ScreenFade == -0.1f && NextLevel == -1;
        if (clear && GameMenuOpenId() == -1 && driver.LevelFrame() % 60 == 0 && CurrentLevel != LEVEL_TITLES)
            driver.Tap(driver.FrameCount() + 1, ROUTE_KEY_ESCAPE);
        if (GameMenuOpenId() == MENU_ID_PAUSE && (paused.empty() || paused.back() != CurrentLevel)) {
            paused.push_back(CurrentLevel);
            Taps(driver, driver.FrameCount() + kRouteMenuSettle, kPauseQuit);
        }
        if (CurrentLevel == LEVEL_TITLES && driver.LevelFrame() == 30) Quit();
    };
    ASSERT_EQ(Run(3000, "", level, -1, 0), 0) << level;
    const int number = LevelFromName(level);
    EXPECT_EQ(paused, (std::vector<int>{number, LEVEL_HUB})) << level << ": paused in the level, then the hub";
    EXPECT_EQ(driver.levels, (std::vector<int>{number, LEVEL_HUB, LEVEL_TITLES})) << level;
}

INSTANTIATE_TEST_SUITE_P(Levels, SampleWorldRouteMissingLevel, ::testing::Values("c02_intro", "c02_a"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
