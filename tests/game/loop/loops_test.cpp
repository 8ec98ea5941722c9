// The main routine's loops, run headless and recorded: the start-up order, GameUpdate's order paused and
// unpaused, the render's skip rules when a frame begin fails, the fades, mode and level requests, the
// window closing, screenshots and a failed SuperBuffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zemem.h"
#include "engine/pc/pcapi.h"
#include "game/gameflow.h"
#include "game/loop/main.h"
#include "platform/d3d9_null.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "game/loop/game_run.h"
#include "support/flowrecorder.h"

namespace {

using Names = std::vector<std::string>;

class LoopsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZeConsoleInstallPlatformHook();
        PlatUserRootSet(dir.Path().c_str());
        PlatDataRootSet(dir.Path().c_str());
        GetCurrentDirectoryA(MAX_PATH, startFolder);
    }
    void TearDown() override {
        SetCurrentDirectoryA(startFolder);
        PlatUserRootSet(nullptr);
        PlatDataRootSet(nullptr);
    }
    // Runs frames frames; action(frame) runs at the start of each frame (frame = frames of the mode).
    int Run(int frames, std::function<void(int frame)> action = nullptr) {
        recorder.onStep = [action](const std::string& step, int value) {
            if (step == "Frame" && action) action(value);
        };
        GameRunOptions options;
        options.frames = frames;
        return RunGameHeadless(options);
    }
    // Every frame begin succeeds (the render queue is not built, so by default each one fails).
    void BeginsSucceedExcept(const std::string& failing) {
        recorder.filter = [failing](const std::string& step, int) { return step == failing ? 0 : 1; };
    }
    // The steps of one frame: from the n-th "Frame" up to the next.
    Names FrameSteps(int n) {
        int at = -1;
        for (int i = 0; i <= n; ++i) at = recorder.Find("Frame", at + 1);
        return recorder.Between("Frame", "Frame", at);
    }
    static bool Has(const Names& names, const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    static Names Slice(const Names& names, const std::string& first, const std::string& last) {
        Names out;
        bool on = false;
        for (const std::string& name : names) {
            if (name == first) on = true;
            if (on) out.push_back(name);
            if (on && name == last) break;
        }
        return out;
    }

    TempDir dir;
    char startFolder[MAX_PATH];
    FlowRecorder recorder;
};

TEST_F(LoopsTest, TitlesRunStartsUpPassesOnceAndQuitsOnTheFrameCount) {
    ReportCapture capture;
    EXPECT_EQ(Run(5), 0);
    EXPECT_TRUE(recorder.InOrder({"PcStartup", "bgInit", "RtlInitDynamicLights", "LevelTableAreasFill",
                                  "MusicTrackTableSet", "AudioInit", "CharacterTypeTableInit", "APICharacterSysInit",
                                  "AIBufferCreate",
                                  "DebrisSetupBuffers", "ParticleListsReset", "ParticleListLoad", "ParticleListLoad",
                                  "StartupScreensRun", "IconSetLoad", "PartyStartup"}));
    EXPECT_TRUE(recorder.InOrder({"LevelMemoryClear", "WorldSharesPrepare", "WorldChoose", "LoadLevel", "StartLevel",
                                  "DebrisLevelReset", "MusicStart", "CharacterLevelPassStep", "ModeStart",
                                  "GameDeferredEventsProcess", "Frame"}));
    EXPECT_EQ(recorder.Count("Frame"), 5);
    EXPECT_EQ(recorder.Count("LoadLevel"), 1);
    EXPECT_EQ(capture.Count("ZEDEBUG: NewLevel"), 1);
    EXPECT_EQ(capture.Count("ZEDEBUG: NewMode"), 1);
    EXPECT_LT(capture.All().find("NewLevel"), capture.All().find("NewMode"));
    // Closing at the frame count goes through no level end.
    EXPECT_EQ(recorder.Count("PlayerStatusCollect"), 0);
    EXPECT_TRUE(recorder.InOrder({"GameObjectsRelease", "FreeSuperBuffer"}));
    EXPECT_EQ(CurrentLevel, LEVEL_TITLES);
    EXPECT_EQ(ze_quit_flag, 1);
}

const Names kUnpausedUpdate = {
    "GameUpdate", "GameAIFrameUpdate", "PadConfigurationStep", "CameraInputStep", "ZeSoundUpdate", "SfxModuleStep",
    "MusicUpdate", "DynamicMusicUpdate", "ZeRndrPauseStep", "ZeTexAnimTrigger", "ZeTexAnimStep",
    "CutSceneModuleStep", "CutScenesUpdate", "ForceObjectsUpdate", "TurretsUpdate", "ObjectControllersUpdate",
    "ZeGScnAnimate", "ObjectEditorObjectsUpdate", "AnimObjectsAttachmentsUpdate", "ZeSceneryInstUpdate",
    "RtlAnimateLights", "GameObjectsRespawnUpdate", "GameObjectsUpdate", "CharacterTypesUpdate", "UpdateDoors",
    "DoorTriggersUpdate", "TubesUpdate", "ZipUpsUpdate", "LevelUpdateCall", "CombatUpdate", "PartUpdate",
    "LevelCountdowns", "TimedRampSlotsUpdate", "HudUpdate", "SfxGameStep", "ZePadRecordsStep", "DebrisUpdate",
    "KillVolumesCheck", "UpdateFadeNodes", "ZeMtlAnimateUV", "GameCameraUpdate", "CameraModuleStep", "TrailsUpdate",
    "PickupListsUpdate", "ForceObjectsLateStep", "MenuSceneStep", "LevelModuleStep", "SfxEventStep",
    "CutSceneModuleStep", "ZeTexAnimClock", "ZeRndrClockStep", "GameTimersTick", "ScreenFadeStep",
    "ClearColourDriftUpdate", "ClearColoursRefresh"};

const Names kPausedUpdate = {
    "GameUpdate", "PadConfigurationStep", "CameraInputStep", "ZeSoundUpdate", "SfxModuleStep", "MusicUpdate",
    "DynamicMusicUpdate", "ZeTexAnimStep", "ZeRndrPauseStep", "ZeCameraSetGameMatrix", "ZePadRecordsStep",
    "DebrisUpdate", "LevelModuleStep", "SfxEventStep", "CutSceneModuleStep", "ZeTexAnimClock", "ZeRndrClockStep",
    "GameTimersTick", "ScreenFadeStep", "ClearColourDriftUpdate", "ClearColoursRefresh"};

TEST_F(LoopsTest, GameUpdateRunsItsStepsInOrderPausedAndUnpaused) {
    Run(4, [](int frame) {
        GamePaused = frame == 2;
        SoundDisabled = frame == 3;
    });
    EXPECT_EQ(Slice(FrameSteps(1), "GameUpdate", "ClearColoursRefresh"), kUnpausedUpdate);
    EXPECT_EQ(Slice(FrameSteps(2), "GameUpdate", "ClearColoursRefresh"), kPausedUpdate);
    const Names quiet = FrameSteps(3);
    EXPECT_FALSE(Has(quiet, "MusicUpdate"));
    EXPECT_FALSE(Has(quiet, "ZeSoundUpdate"));
    EXPECT_TRUE(Has(quiet, "GameTimersTick"));
}

TEST_F(LoopsTest, AFailedFrameBeginSkipsWhatDependsOnIt) {
    struct Case {
        const char* failing;
        Names present;
        Names absent;
    };
    const Case cases[] = {
        {"none",
         {"Frame1", "Frame2", "Frame3", "ForceObjectsDrawPass", "Frame4", "MenuScene3D", "BoltsDraw", "ZeHdrStep",
          "Frame5", "DebrisRender", "ZeEffectsPostProcess", "Frame2D", "DrawOverlay", "ZeRndrPresentFrame"},
         {}},
        {"Frame1", {"Frame1", "Frame4", "MenuScene3D", "ZeEffectsPostProcess"}, {"Frame2", "Frame3", "ForceObjectsDrawPass"}},
        {"Frame4",
         {"Frame2", "Frame4", "PartDraw", "GameObjectsDraw", "CharactersDraw", "ZeEffectsPostProcess", "DrawOverlay"},
         {"MenuScene3D", "BoltsDraw", "LevelRenderCall", "ZeHdrStep", "Frame5", "DebrisRender"}},
        {"Frame2D", {"Frame2D", "ZeEffectsPostProcess", "ZeRndrPresentFrame"}, {"DrawOverlay", "ZeRndrRect2d"}},
    };
    for (const Case& c : cases) {
        recorder.Clear();
        BeginsSucceedExcept(c.failing);
        Run(2);
        const Names frame = FrameSteps(1);
        for (const std::string& name : c.present) EXPECT_TRUE(Has(frame, name)) << c.failing << ": " << name;
        for (const std::string& name : c.absent) EXPECT_FALSE(Has(frame, name)) << c.failing << ": " << name;
    }
}

TEST_F(LoopsTest, InactiveWindowUpdatesTheWorldButDrawsNothing) {
    BeginsSucceedExcept("none");
    Run(3, [](int frame) {
        if (frame == 1) WindowActive = 0;
    });
    const Names frame = FrameSteps(1);
    EXPECT_TRUE(Has(frame, "GameUpdate"));
    for (const char* name : {"Frame1", "Frame2D", "ZeRndrPresentFrame"}) EXPECT_FALSE(Has(frame, name)) << name;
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
    EXPECT_EQ(cleared, 33);
    for (int i = 1; i <= cleared; ++i) EXPECT_LT(fades[i], fades[i - 1]);
    EXPECT_EQ(recorder.Count("ScreenFadeOutStart"), 1);
    EXPECT_NEAR(fades.back(), 1.0f - 2.0f / 60.0f, 1e-4f);  // the last frame before the screen is covered
    EXPECT_NEAR(static_cast<int>(fades.size()), cleared + 34, 1);
    EXPECT_EQ(requestedAt, 10);
    EXPECT_EQ(CurrentLevel, 2);
    EXPECT_EQ(recorder.Count("LoadLevel"), 2);
}

TEST_F(LoopsTest, WorldFadedOutDrawsOnlyTheClearedScreen) {
    BeginsSucceedExcept("none");
    Run(4, [](int frame) {
        if (frame == 1) {
            WorldFade = 0.02f;  // above 0 after this frame's update, at 0 after the next
            WorldFadeTarget = 0.0f;
        }
    });
    EXPECT_TRUE(Has(FrameSteps(1), "Frame1"));
    const Names faded = FrameSteps(2);
    EXPECT_TRUE(Has(faded, "FadedFrame"));
    EXPECT_FALSE(Has(faded, "Frame1"));
    EXPECT_FALSE(Has(faded, "PartDraw"));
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
    EXPECT_EQ(recorder.Count("LoadLevel"), 1);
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
    EXPECT_EQ(recorder.Count("PlayerStatusCollect"), 0);
    EXPECT_EQ(recorder.Count("GameObjectsRelease"), 1);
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
    EXPECT_EQ(recorder.Count("ZeScreenShot"), 2);
    EXPECT_EQ(recorder.Count("ZeScreenShotFile"), 1);
    // The pictures of the device's render target: two numbered screenshots and the next free cube face.
    EXPECT_EQ(TempDir::Read(dir.File("dump/dump_pc000.bmp")).substr(0, 2), "BM") << capture.All();
    EXPECT_EQ(TempDir::Read(dir.File("dump/dump_pc001.bmp")).substr(0, 2), "BM");
    EXPECT_EQ(TempDir::Read(dir.File("dump/cub001_2.bmp")).substr(0, 2), "BM");
    EXPECT_EQ(pausedAfter, 1);
    EXPECT_EQ(ScreenshotRequest, 0);
}

TEST_F(LoopsTest, WithoutItsSuperBufferTheGameStopsCleanly) {
    ReportCapture capture;
    static uint8_t small[256];
    recorder.onStep = [](const std::string& step, int) {
        if (step == "AllocSuperBuffer") ZeMemBufferSet(small, sizeof small);
    };
    GameRunOptions options;
    EXPECT_EQ(RunGameHeadless(options), 1);
    ZeMemBufferClear();
    EXPECT_TRUE(capture.Has("Cannot allocate SuperBuffer!"));
    EXPECT_TRUE(capture.Has("GameMain - the game could not start"));
    EXPECT_EQ(recorder.Count("bgInit"), 0);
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
    EXPECT_EQ(recorder.Count("AllocSuperBuffer"), 0);
    EXPECT_EQ(capture.Count("NewLevel"), 0);
    EXPECT_EQ(capture.Count("D3DERR_INVALIDDEVICE"), 0) << capture.All();
}

}  // namespace
