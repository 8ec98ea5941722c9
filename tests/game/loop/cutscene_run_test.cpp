// Cut-scene levels in a headless run of the whole game over a data folder the writers made: the first
// cut-scene level ("c01_intro", cut scene 0, "cut00") with its scene, its ".cut" and its text, whose
// goto_level names the level that follows; once whole, once streamed in parts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zemath.h"
#include "engine/pc/pcapi.h"
#include "engine/render/zeapieffects.h"
#include "game/cutscene/cut.h"
#include "game/cutscene/gcutscn.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/cut_file.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/scene_files.h"

namespace {

constexpr int INTRO = 0;  // "c01_intro", cut scene 0
constexpr int NEXT = 2;   // "c01_a"

// A cut scene of `length` frames whose camera's x runs from base + 1 to base + length - 1.
CutFile CameraLine(float length, float base) {
    CutFile file;
    file.length = length;
    file.cameraSystem = true;
    file.cameras = {CutCamera{CutMatrix{}, 1, 0}};
    PackedCurve line;
    line.keyType = 1;
    line.keys = {PackedKey{1, 1.0f + base, 1.0f}, PackedKey{int(length), length + base, 1.0f}};
    file.curves = {line};
    file.records = {CutPackedRecord(length, 9, {}, {{0, 0}})};
    return file;
}

class CutSceneRunTest : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        WithoutBloomAndToneMapping();
        dir.Write("levels/chapter01/c01_intro.gsc", WriteGsc(FixtureThingScene({{"box", {0, 0, 0}}})).bytes);
        dir.Write("cutscenes/cut00.txt", "goto_level=\"c01_a\"\n");
        // The cut-scene camera is a global a cut scene run earlier in the process leaves behind: until this
        // run's cut scene makes its first matrix, the frames read the origin, not that one's last camera.
        ZeMtxIdentity(&ZeGCutCameraMatrix);
    }
    // Runs from the cut-scene level; records the levels started and, while the cut scene plays, the
    // part of it each frame shows (the camera's x over 1000).
    void Run() {
        recorder.onStep = [&](const std::string& step, int value) {
            if (step == "LevelStart") levels.push_back(value);
            if (step != "Frame" || CurrentLevel != INTRO || !CutScenePlaying()) return;
            // A streamed part loads on the background worker while the frames go on. Headless frames take
            // microseconds where the game's take a sixtieth of a second, so a busy machine would make the
            // part late; each frame waits here for the part asked for, as a frame at the game's pace would.
            if (ZeGCutStreamPending())
                recorder.HoldUntil([] { return ZeGCutStreamPending() == nullptr; }, std::chrono::seconds(1));
            const int part = static_cast<int>(ZeGCutCameraMatrix.m[3][0] / 1000.0f);
            if (parts.empty() || parts.back() != part) parts.push_back(part);
        };
        GameRunOptions options;
        options.frames = 900;
        options.currentLevel = INTRO;
        EXPECT_EQ(RunGameHeadless(options), 0);
    }

    FlowRecorder recorder;
    ReportCapture reports;
    std::vector<int> levels;
    std::vector<int> parts;
};

TEST_F(CutSceneRunTest, TheCutSceneLevelPlaysItsCutSceneThenGoesToTheNamedLevel) {
    dir.Write("cutscenes/cut00.cut", CutFileBuild(CameraLine(60.0f, 0.0f)).bytes);
    Run();
    ASSERT_GE(levels.size(), 2u) << reports.All();
    EXPECT_EQ(levels[0], INTRO);
    EXPECT_EQ(levels[1], NEXT);
    EXPECT_EQ(parts, std::vector<int>{0});
}

TEST_F(CutSceneRunTest, AStreamedCutScenePlaysItsPartsInOrder) {
    CutFile base = CameraLine(60.0f, 0.0f);
    base.version = 2;
    base.flags = 0x1;
    base.chunkSize = 8192;
    base.partCount = 3;
    dir.Write("cutscenes/cut00.cut", CutFileBuild(base).bytes);
    for (int n = 1; n <= 3; ++n) {
        CutFile part = CameraLine(60.0f, 1000.0f * n);
        part.version = 2;
        dir.Write("cutscenes/cut00" + std::to_string(n) + ".cut", CutFileBuild(part).bytes);
    }
    Run();
    ASSERT_GE(levels.size(), 2u) << reports.All();
    EXPECT_EQ(levels[1], NEXT);
    EXPECT_EQ(parts, (std::vector<int>{0, 1, 2, 3})) << reports.All();
}

}  // namespace
