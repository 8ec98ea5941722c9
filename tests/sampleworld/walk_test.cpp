// The sample world played headless with scripted input: what a player sees happen, checked on the game's
// own records as the frames go by.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "actors/gameobject.h"
#include "engine/core/zeconsole.h"
#include "game/loop/game_run.h"
#include "game/world/gameflow.h"
#include "sampleworld/layout.h"
#include "sampleworld/sampleworld.h"
#include "support/capture.h"
#include "support/flowrecorder.h"

namespace {

constexpr int LEVEL_C01_A = 2;
constexpr float STEP = 1.0f / 60.0f;

class SampleWorldRun : public ::testing::Test {
protected:
    void SetUp() override {
        ZeConsoleInstallPlatformHook();
        ASSERT_TRUE(SampleWorldWrite(data.Path(), SampleWorldFiles()));
    }
    // Runs the level with the pads script; after each frame, sample gets player 1 (or null).
    int Run(int level, int frames, const std::string& pads, const std::function<void(int, const GameObject*)>& sample) {
        const std::string padsPath = user.Write("pads.txt", pads);
        FlowRecorder recorder;
        recorder.onStep = [&](const std::string& step, int value) {
            if (step == "Frame") sample(value, PlayerSlots[0]);
        };
        GameRunOptions options;
        options.frames = frames;
        options.step = STEP;
        options.currentLevel = level;
        options.padsFile = padsPath.c_str();
        options.dataFolder = data.Path().c_str();
        options.userFolder = user.Path().c_str();
        return RunGameHeadless(options);
    }

    TempDir data, user;
};

// Player 1 holds W (forward) from frame 30 to frame 600: the character runs along +z, up the ramp and
// stands on the platform at its height.
TEST_F(SampleWorldRun, PlayerOneWalksUpTheRampOntoThePlatform) {
    const Story& s = STORY;
    float startZ = 0.0f, endY = 0.0f, endZ = 0.0f, endX = 0.0f;
    bool started = false;
    ReportCapture capture;
    const int result =
        Run(LEVEL_C01_A, 640, "30 key 0x11 down\n600 key 0x11 up\n", [&](int frame, const GameObject* p) {
            if (!p) return;
            if (frame == 25) {
                started = true;
                startZ = p->pos.z;
            }
            endX = p->pos.x;
            endY = p->pos.y;
            endZ = p->pos.z;
        });
    ASSERT_EQ(result, 0) << capture.All();
    ASSERT_TRUE(started) << "no player character by frame 25\n" << capture.All();
    EXPECT_NEAR(startZ, s.start.z, 0.5f);
    EXPECT_GT(endZ, s.rampEndZ) << "the character did not get past the ramp";
    EXPECT_LT(endZ, s.wallZ) << "the character went through the wall";
    EXPECT_NEAR(endY, s.platformHeight, 0.1f) << "the character is not standing on the platform";
    EXPECT_NEAR(endX, s.start.x, 0.5f);
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
}

}  // namespace
