// The sample world as a whole game, through the whole program headless: the start-up screens and the
// titles the way `make run` starts, with every file the loaders look for present (no warning, no error).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/menus/menu.h"
#include "frontend/menus/menus.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "sample_run.h"
#include "support/flowrecorder.h"

namespace {

// A frame as the game found it.
struct GameSample {
    int level = -1;
    int menu = -1;
};

class SampleWorldWholeGame : public SampleWorldGame {
protected:
    void SetUp() override {
        SampleWorldGame::SetUp();
        recorder.onStep = [this](const std::string& step, int) {
            if (step == "Frame") samples.push_back({CurrentLevel, GameMenuOpenId()});
        };
    }
    // The warnings and errors the run reported.
    std::string Reported() const {
        std::string lines;
        for (const std::string& line : capture.Lines())
            if (line.find("ZEWARNING") != std::string::npos || line.find("ZEERROR") != std::string::npos) lines += line;
        return lines;
    }

    FlowRecorder recorder;
    ReportCapture capture;
    std::vector<GameSample> samples;
};

// Frames of the start-up screens (about 410) and of the titles until the menu takes input (3 s).
constexpr int kStartupFrames = 420;
constexpr int kTitleMenuFrames = 200;

TEST_F(SampleWorldWholeGame, StartsAtTheStartUpScreensThenTheTitleMenuWithNothingMissing) {
    ASSERT_EQ(Run(kStartupFrames + kTitleMenuFrames, "", nullptr, -1, 0), 0);
    EXPECT_EQ(Reported(), "");
    EXPECT_TRUE(recorder.InOrder({"StartupScreensRun", "StartupLegalScene", "StartupMovie", "LevelStart"}));
    ASSERT_FALSE(samples.empty());
    EXPECT_EQ(samples.back().level, LEVEL_TITLES);
    EXPECT_EQ(samples.back().menu, MENU_ID_TITLE);
}

}  // namespace
