// The game camera inside the main routine's frames: a paused frame leaves it as it was and the engine
// camera takes its last matrix.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/render/zecamera.h"
#include "game/camera/gamecamera.h"
#include "game/loop/game_run.h"
#include "game/world/gameflow.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/flowrecorder.h"

TEST(CameraInTheLoop, APausedFrameFreezesTheGameCamera) {
    TempDir dir;
    PlatUserRootSet(dir.Path().c_str());
    PlatDataRootSet(dir.Path().c_str());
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
    PlatUserRootSet(nullptr);
    PlatDataRootSet(nullptr);
    ASSERT_EQ(shake.size(), 5u);
    // The shake runs down in the unpaused frames only.
    const float step = 1.0f / 60.0f;
    EXPECT_NEAR(shake[0] - shake[1], step, 1e-5f);
    EXPECT_NEAR(shake[1] - shake[2], step, 1e-5f);
    EXPECT_EQ(shake[2], shake[3]);
    EXPECT_NEAR(shake[3] - shake[4], step, 1e-5f);
    EXPECT_TRUE(engineTookTheMatrix);
}
