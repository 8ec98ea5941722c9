// The main routine's loops, run headless: the order of their phases, what the world step does paused,
// unpaused and without sound, the render's skip rules when a frame begin fails, the fades, mode and level
// requests, the window closing, screenshots, the start-up's party and a failed start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zeflow.h"
#include "engine/core/zemem.h"
#include "engine/pc/pcapi.h"
#include "engine/render/zeapieffects.h"
#include "game/loop/main.h"
#include "game/loop/pctamo.h"
#include "game/objects/pickups.h"
#include "game/world/gameflow.h"
#include "platform/d3d/d3d_null.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"

namespace {

using Names = std::vector<std::string>;

const Names kPhases = {"Startup", "LevelStart", "ModeStart", "Frame", "ModeEnd", "LevelEnd", "Shutdown"};
const Names kBegins = {"Frame1", "Frame2", "Frame3", "Frame4", "Frame5", "Frame2D", "FadedFrame"};

// What the device was asked for during one frame.
struct DeviceCalls {
    int begins = -1, ends = -1, presents = -1;
};

class LoopsTest : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        // The titles level's callbacks announce themselves, so a test sees which of them a frame ran.
        LevelInfo& titles = LevelTable[LEVEL_TITLES];
        savedTitles = titles;
        titles.modeStart = [] { ZeFlowNote("TitlesModeStart"); };
        titles.update = [] { ZeFlowNote("TitlesUpdate"); };
        titles.lateUpdate = [] { ZeFlowNote("TitlesLateUpdate"); };
        titles.render3D = [] { ZeFlowNote("TitlesRender3D"); };
        // Bloom and tone mapping run device scenes of their own; the frames here count the game's.
        WithoutBloomAndToneMapping();
    }
    void TearDown() override {
        LevelTable[LEVEL_TITLES] = savedTitles;
        GameRunTest::TearDown();
    }
    // Runs frames frames; action(frame) runs at the start of each frame (frame = frames of the mode). The
    // device's calls during frame watchFrame land in watched.
    int Run(int frames, std::function<void(int frame)> action = nullptr) {
        recorder.onStep = [this, action](const std::string& step, int value) {
            if (step != "Frame") return;
            if (watchFrame >= 0 && value == watchFrame + 1)
                watched = {NullD3DCallCount(NULLD3D_BEGINSCENE), NullD3DCallCount(NULLD3D_ENDSCENE),
                           NullD3DCallCount(NULLD3D_PRESENT)};
            if (value == watchFrame) NullD3DClearLog();
            if (action) action(value);
        };
        GameRunOptions options;
        options.frames = frames;
        return RunGameHeadless(options);
    }
    // Every frame begin succeeds except the named pass's; other filtered results stay as they are.
    void BeginsSucceedExcept(const std::string& failing) {
        recorder.filter = [failing](const std::string& step, int result) {
            if (step == failing) return 0;
            return Count(kBegins, step) ? 1 : result;
        };
    }
    // The steps of one frame: from the n-th "Frame" up to the next.
    Names FrameSteps(int n) {
        int at = -1;
        for (int i = 0; i <= n; ++i) at = recorder.Find("Frame", at + 1);
        return recorder.Between("Frame", "Frame", at);
    }
    std::vector<int> Values(const std::string& step) const {
        std::vector<int> values;
        for (const auto& entry : recorder.steps)
            if (entry.first == step) values.push_back(entry.second);
        return values;
    }
    static int Count(const Names& names, const std::string& name) {
        return static_cast<int>(std::count(names.begin(), names.end(), name));
    }
    static Names BeginsOf(const Names& names) {
        Names begins;
        for (const std::string& name : names)
            if (Count(kBegins, name)) begins.push_back(name);
        return begins;
    }

    LevelInfo savedTitles;
    FlowRecorder recorder;
    int watchFrame = -1;
    DeviceCalls watched;
};

TEST_F(LoopsTest, TitlesRunPassesThroughItsPhasesAndQuitsOnTheFrameCount) {
    ReportCapture capture;
    const uint8_t* superBufferInFrames = nullptr;
    int playedLevel = -1;
    EXPECT_EQ(Run(5,
                  [&](int) {
                      superBufferInFrames = SuperBuffer;
                      playedLevel = WorldInfo->levelNumber;
                  }),
              0);
    // Closing at the frame count ends the mode and goes through no level end.
    EXPECT_EQ(recorder.Only(kPhases), (Names{"Startup", "LevelStart", "ModeStart", "Frame", "Frame", "Frame", "Frame",
                                             "Frame", "ModeEnd", "Shutdown"}));
    EXPECT_EQ(Values("LevelStart"), std::vector<int>{LEVEL_TITLES});
    EXPECT_EQ(Values("LoadLevel"), std::vector<int>{LEVEL_TITLES});
    EXPECT_TRUE(recorder.InOrder({"LevelStart", "LoadLevel", "ModeStart", "TitlesModeStart", "Frame"}));
    EXPECT_EQ(capture.Count("ZEDEBUG: NewLevel"), 1);
    EXPECT_EQ(capture.Count("ZEDEBUG: NewMode"), 1);
    EXPECT_LT(capture.All().find("NewLevel"), capture.All().find("NewMode"));
    EXPECT_EQ(CurrentLevel, LEVEL_TITLES);
    EXPECT_EQ(CurrentArea, LevelArea(LEVEL_TITLES));
    EXPECT_EQ(playedLevel, LEVEL_TITLES);
    // The SuperBuffer is there for the frames and given back at the shut-down.
    EXPECT_NE(superBufferInFrames, nullptr);
    EXPECT_EQ(SuperBuffer, nullptr);
    EXPECT_EQ(ze_quit_flag, 1);
}

// Frame 0 and 1 run unpaused, frame 2 paused, frame 3 with the sound off.
TEST_F(LoopsTest, TheWorldStepPausedUnpausedAndWithoutSound) {
    std::vector<float> countdowns, fades;
    Run(5, [&](int frame) {
        if (frame == 0) {
            LevelCountdowns[0] = 1.0f;
            LevelCountdowns[1] = 0.0f;
            LevelCountdowns[2] = -0.5f;
        }
        countdowns.push_back(LevelCountdowns[0]);
        fades.push_back(ScreenFade);
        GamePaused = frame == 2;
        SoundDisabled = frame == 3;
    });
    ASSERT_EQ(countdowns.size(), 5u);
    const float step = 1.0f / 60.0f;
    for (int frame = 0; frame < 4; ++frame) {
        const Names steps = FrameSteps(frame);
        const int unpaused = frame != 2;
        // The level's updates and countdowns run only unpaused; the screen fade runs on while paused.
        EXPECT_EQ(Count(steps, "TitlesUpdate"), unpaused) << frame;
        EXPECT_EQ(Count(steps, "TitlesLateUpdate"), unpaused) << frame;
        EXPECT_NEAR(countdowns[frame] - countdowns[frame + 1], unpaused ? step : 0.0f, 1e-5f) << frame;
        EXPECT_NEAR(fades[frame] - fades[frame + 1], 2.0f * step, 1e-5f) << frame;
        // The music is served every frame the sound is on, paused or not.
        EXPECT_EQ(Count(steps, "MusicUpdate"), frame != 3) << frame;
    }
    // Countdowns at or below 0 stay where they are.
    EXPECT_EQ(LevelCountdowns[1], 0.0f);
    EXPECT_EQ(LevelCountdowns[2], -0.5f);
}

// Every pass that began is ended and none that failed is; the frame is presented whatever failed.
TEST_F(LoopsTest, AFailedFrameBeginSkipsWhatDependsOnIt) {
    struct Case {
        const char* failing;
        Names begins;  // the passes the frame tries
        int levelRender;
    };
    const Case cases[] = {
        {"none", {"Frame1", "Frame2", "Frame3", "Frame4", "Frame5", "Frame2D"}, 1},
        {"Frame1", {"Frame1", "Frame4", "Frame5", "Frame2D"}, 1},  // no sky or clear passes; the main pass runs
        {"Frame4", {"Frame1", "Frame2", "Frame3", "Frame4", "Frame2D"}, 0},  // no main pass, no Frame5
        {"Frame2D", {"Frame1", "Frame2", "Frame3", "Frame4", "Frame5", "Frame2D"}, 1},
    };
    for (const Case& c : cases) {
        recorder.Clear();
        BeginsSucceedExcept(c.failing);
        watchFrame = 1;
        Run(3);
        const Names frame = FrameSteps(1);
        EXPECT_EQ(BeginsOf(frame), c.begins) << c.failing;
        EXPECT_EQ(Count(frame, "TitlesRender3D"), c.levelRender) << c.failing;
        EXPECT_EQ(watched.begins, static_cast<int>(c.begins.size())) << c.failing;
        // The filter fails a begin the device made: the game does not end that frame, and the renderer's
        // next begin drops it and ends its device scene, so every device begin is ended.
        EXPECT_EQ(watched.ends, static_cast<int>(c.begins.size())) << c.failing;
        EXPECT_EQ(watched.presents, 1) << c.failing;
    }
}

TEST_F(LoopsTest, InactiveWindowUpdatesTheWorldButDrawsNothing) {
    BeginsSucceedExcept("none");
    watchFrame = 1;
    Run(3, [](int frame) {
        if (frame == 1) WindowActive = 0;
    });
    const Names frame = FrameSteps(1);
    EXPECT_EQ(Count(frame, "TitlesUpdate"), 1);
    EXPECT_EQ(BeginsOf(frame), Names{});
    EXPECT_EQ(watched.begins, 0);
    EXPECT_EQ(watched.presents, 0);
}

TEST_F(LoopsTest, ScreenFadeClearsThenALevelRequestFadesOutBeforeTheLevelChanges) {
    std::vector<float> fades;
    int requestedAt = -1;
    Run(120, [&](int frame) {
        if (CurrentLevel != LEVEL_TITLES) return;
        fades.push_back(ScreenFade);
        if (frame == 10) {  // still fading in: the fade-out waits for the screen to clear
            NextLevel = 2;
            requestedAt = frame;
        }
    });
    ASSERT_GE(fades.size(), 60u);
    EXPECT_FLOAT_EQ(fades[0], 1.0f);
    // 1.1 of fade at 2.0 per second and 1/60 s per frame: clear after 33 frames, covered 33 frames later.
    int cleared = -1;
    for (int i = 0; i < static_cast<int>(fades.size()); ++i)
        if (fades[i] == -0.1f) {
            cleared = i;
            break;
        }
    ASSERT_EQ(cleared, 33);
    for (int i = 1; i <= cleared; ++i) EXPECT_LT(fades[i], fades[i - 1]);
    // The fade-out starts on the frame the screen cleared and rises without a stop until it covers.
    for (int i = cleared + 2; i < static_cast<int>(fades.size()); ++i) EXPECT_GT(fades[i], fades[i - 1]) << i;
    EXPECT_NEAR(fades.back(), 1.0f - 2.0f / 60.0f, 1e-4f);  // the last frame before the screen is covered
    EXPECT_NEAR(static_cast<int>(fades.size()), cleared + 34, 1);
    EXPECT_EQ(requestedAt, 10);
    EXPECT_EQ(Values("LevelEnd"), std::vector<int>{2});
    EXPECT_EQ(PreviousLevel, LEVEL_TITLES);
    EXPECT_EQ(CurrentLevel, 2);
    EXPECT_EQ(Values("LoadLevel"), (std::vector<int>{LEVEL_TITLES, 2}));
    EXPECT_TRUE(recorder.InOrder({"ModeEnd", "LevelEnd", "LevelStart", "LoadLevel", "ModeStart", "Frame"}));
}

TEST_F(LoopsTest, WorldFadedOutDrawsOnlyTheClearedScreen) {
    BeginsSucceedExcept("none");
    watchFrame = 2;
    Run(4, [](int frame) {
        if (frame == 1) {
            WorldFade = 0.02f;  // above 0 after this frame's update, at 0 after the next
            WorldFadeTarget = 0.0f;
        }
    });
    EXPECT_EQ(Count(FrameSteps(1), "Frame1"), 1);
    const Names faded = FrameSteps(2);
    EXPECT_EQ(BeginsOf(faded), (Names{"FadedFrame", "Frame2D"}));
    EXPECT_EQ(Count(faded, "TitlesRender3D"), 0);
    EXPECT_EQ(watched.ends, 2);
    EXPECT_EQ(watched.presents, 1);
}

TEST_F(LoopsTest, ModeRequestStartsTheNextModeWithoutReloading) {
    ReportCapture capture;
    std::vector<float> rates;
    Run(100, [&](int frame) {
        if (frame == 0) rates.push_back(ScreenFadeRate);
        if (frame == 40 && CurrentMode == 0) {
            NextMode = 2;
            WipeRequested = 1;
        }
    });
    EXPECT_EQ(capture.Count("NewMode"), 2);
    EXPECT_EQ(capture.Count("NewLevel"), 1);
    EXPECT_EQ(Values("ModeEnd"), (std::vector<int>{2, -1}));
    EXPECT_EQ(Values("ModeStart"), (std::vector<int>{0, 2}));
    EXPECT_EQ(recorder.Count("TitlesModeStart"), 2);  // the level's mode start runs in each mode pass
    EXPECT_EQ(recorder.Count("LoadLevel"), 1);
    EXPECT_EQ(recorder.Count("LevelEnd"), 0);
    EXPECT_EQ(CurrentMode, 2);
    ASSERT_EQ(rates.size(), 2u);
    EXPECT_FLOAT_EQ(rates[0], -2.0f);
    EXPECT_FLOAT_EQ(rates[1], -1.0f);  // the wipe
    EXPECT_EQ(recorder.Count("PlaySfxByName"), 1);
}

TEST_F(LoopsTest, ClosingTheWindowEndsTheLoopsWithoutALevelEnd) {
    Run(50, [](int frame) {
        if (frame == 3) SendMessageA(ze_hwnd, WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(recorder.Count("Frame"), 4);  // the pump of the next frame found the quit
    const Names phases = recorder.Only(kPhases);
    EXPECT_EQ(Names(phases.end() - 3, phases.end()), (Names{"Frame", "ModeEnd", "Shutdown"}));
    EXPECT_EQ(recorder.Count("LevelEnd"), 0);
    EXPECT_EQ(CurrentLevel, LEVEL_TITLES);
}

TEST_F(LoopsTest, ScreenshotAndCubeMapRequests) {
    dir.Write("dump/cub000_2.bmp", "BM");
    ReportCapture capture;
    int pausedAfter = -1;
    Run(8, [&](int frame) {
        if (frame == 1) ScreenshotRequest = 1;
        if (frame == 2) {
            ScreenshotSavedPause = 1;
            ScreenshotRequest = 12;
        }
        if (frame == 3) {
            pausedAfter = GamePaused;
            GamePaused = 0;
            ScreenshotRequest = 3;  // counts down to 1, then a screenshot
        }
    });
    // The pictures of the device's render target: two numbered screenshots and the next free cube face.
    EXPECT_EQ(TempDir::Read(dir.File("dump/dump_pc000.bmp")).substr(0, 2), "BM") << capture.All();
    EXPECT_EQ(TempDir::Read(dir.File("dump/dump_pc001.bmp")).substr(0, 2), "BM");
    EXPECT_FALSE(std::filesystem::exists(dir.File("dump/dump_pc002.bmp")));
    EXPECT_EQ(TempDir::Read(dir.File("dump/cub000_2.bmp")), "BM");  // taken numbers are left alone
    EXPECT_EQ(TempDir::Read(dir.File("dump/cub001_2.bmp")).substr(0, 2), "BM");
    EXPECT_FALSE(std::filesystem::exists(dir.File("dump/cub002_2.bmp")));
    EXPECT_EQ(pausedAfter, 1);
    EXPECT_EQ(ScreenshotRequest, 0);
}

// The start-up's party: the hub sets up its own; elsewhere free play chooses one when it is on.
TEST_F(LoopsTest, StartupSetsUpThePartyOfItsLevel) {
    struct Case {
        int level, freePlay;
        int hubSetups, freePlayChoices;
    };
    const Case cases[] = {
        {LEVEL_HUB, 1, 1, 0},  // the hub has no free play
        {8, 1, 0, 1},
        {8, 0, 0, 0},
    };
    for (const Case& c : cases) {
        recorder.Clear();
        recorder.onStep = [&c](const std::string& step, int) {
            if (step == "Startup") FreePlay = c.freePlay;
        };
        GameRunOptions options;
        options.frames = 1;
        options.currentLevel = c.level;
        EXPECT_EQ(RunGameHeadless(options), 0);
        const std::string label = std::to_string(c.level) + ", free play " + std::to_string(c.freePlay);
        EXPECT_EQ(recorder.Count("HubPartySetup"), c.hubSetups) << label;
        EXPECT_EQ(Values("FreePlayPartyChoose"), std::vector<int>(c.freePlayChoices, LevelArea(c.level))) << label;
    }
}

TEST_F(LoopsTest, WithoutItsSuperBufferTheGameStopsCleanly) {
    ReportCapture capture;
    static uint8_t small[256];
    // The hardware start-up's last step: the SuperBuffer is the next allocation.
    recorder.onStep = [](const std::string& step, int) {
        if (step == "Pads") ZeMemBufferSet(small, sizeof small);
    };
    GameRunOptions options;
    EXPECT_EQ(RunGameHeadless(options), 1);
    ZeMemBufferClear();
    EXPECT_TRUE(capture.Has("Cannot allocate SuperBuffer!"));
    EXPECT_TRUE(capture.Has("GameMain - the game could not start"));
    EXPECT_EQ(SuperBuffer, nullptr);
    EXPECT_EQ(recorder.Count("LevelStart"), 0);
    EXPECT_EQ(capture.Count("NewLevel"), 0);
}

// Without a graphics device the program ends after the fatal message with a failure status: nothing is
// set up on the missing device and the loops never start.
TEST_F(LoopsTest, WithoutAGraphicsDeviceTheProgramEndsBeforeItsLoops) {
    ReportCapture capture;
    NullD3DFailCall(NULLD3D_CREATEDEVICE, D3DERR_NOTAVAILABLE, 2);
    GameRunOptions options;
    EXPECT_EQ(RunGameHeadless(options), 1);
    NullD3DFailCall(NULLD3D_CREATEDEVICE, D3D_OK, 0);
    EXPECT_EQ(capture.Count("Failed to create d3d device. Application will now exit"), 1);
    EXPECT_TRUE(capture.Has("GameMain - the game could not start"));
    EXPECT_EQ(recorder.Count("ZeRndrInit"), 0);
    EXPECT_EQ(SuperBuffer, nullptr);
    EXPECT_EQ(recorder.Count("LevelStart"), 0);
    EXPECT_EQ(capture.Count("NewLevel"), 0);
    EXPECT_EQ(capture.Count("D3DERR_INVALIDDEVICE"), 0) << capture.All();
}

}  // namespace
