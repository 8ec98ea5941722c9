// The game camera inside the main routine's frames: a paused frame leaves it as it was and the engine
// camera takes its last matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/zecamera.h"
#include "game/camera/gamecamera.h"
#include "game/world/gameflow.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/scene_files.h"

class CameraInTheLoop : public GameRunTest {};

TEST_F(CameraInTheLoop, APausedFrameFreezesTheGameCamera) {
    FlowRecorder recorder;
    std::vector<float> shake;
    bool engineTookTheMatrix = false;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame") return;
        if (frame == 0) GameCameraShake(GameCamera, 1.0f, 10.0f, 1.0f);
        if (frame == 3) {
            ZeMtx engine;
            ZeCameraGetMtx(&engine);
            engineTookTheMatrix = memcmp(&engine, GameCameraMatrix(), sizeof engine) == 0;
        }
        shake.push_back(GameCamera->shakeTime);
        GamePaused = frame == 2;
    };
    GameRunOptions options;
    options.frames = 5;
    RunGameHeadless(options);
    ASSERT_EQ(shake.size(), 5u);
    // The shake runs down in the unpaused frames only.
    const float step = 1.0f / 60.0f;
    EXPECT_NEAR(shake[0] - shake[1], step, 1e-5f);
    EXPECT_NEAR(shake[1] - shake[2], step, 1e-5f);
    EXPECT_EQ(shake[2], shake[3]);
    EXPECT_NEAR(shake[3] - shake[4], step, 1e-5f);
    EXPECT_TRUE(engineTookTheMatrix);
}

// The titles level of a data folder whose titles scene has a two-point "titles_cam": the engine camera
// looks from the spline's first point to its second.
TEST_F(CameraInTheLoop, TheTitlesCameraLooksAlongItsSpline) {
    FixtureScene scene;
    scene.splines = {{"titles_cam", {1.0f, 2.0f, -8.0f, 1.0f, 0.0f, 0.0f}}};
    dir.Write("levels/titles/titles.gsc", WriteGsc(scene).bytes);
    FlowRecorder recorder;
    ZeMtx seen{};
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step == "Frame" && frame == 60) ZeCameraGetMtx(&seen);
    };
    GameRunOptions options;
    options.frames = 61;
    RunGameHeadless(options);
    EXPECT_NEAR(seen.m[3][0], 1.0f, 1e-4f);
    EXPECT_NEAR(seen.m[3][1], 2.0f, 1e-4f);
    EXPECT_NEAR(seen.m[3][2], -8.0f, 1e-4f);
    const float length = std::sqrt(4.0f + 64.0f);
    EXPECT_NEAR(seen.m[2][0], 0.0f, 2e-3f);
    EXPECT_NEAR(seen.m[2][1], -2.0f / length, 2e-3f);
    EXPECT_NEAR(seen.m[2][2], 8.0f / length, 2e-3f);
}
