// The sample world played headless with scripted input: what a player sees happen, checked on the game's
// own records as the frames go by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "engine/core/zeconsole.h"
#include "game/loop/game_run.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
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
    // Runs the level with the pads script; onStep sees every flow note (a "Frame" note after each frame).
    int Run(int level, int frames, const std::string& pads, const std::function<void(const std::string&, int)>& onStep,
            const char* levelOption = nullptr) {
        const std::string padsPath = user.Write("pads.txt", pads);
        FlowRecorder recorder;
        recorder.onStep = onStep;
        GameRunOptions options;
        options.frames = frames;
        options.step = STEP;
        options.currentLevel = level;
        options.padsFile = padsPath.c_str();
        options.dataFolder = data.Path().c_str();
        options.userFolder = user.Path().c_str();
        options.level = levelOption;
        return RunGameHeadless(options);
    }

    TempDir data, user;
};

// Player 1 holds W (forward) from frame 30 to frame 600. The door over the start opens as the level
// starts and stays open; the character runs along +z through it, collects the coin on the way, climbs
// the ramp at the ramp's height and stands on the platform, stopped by the wall.
TEST_F(SampleWorldRun, PlayerOneWalksThroughTheDoorOverTheCoinUpTheRamp) {
    const Story& s = STORY;
    ZeVec3 startPos{}, endPos{};
    bool started = false, doorOpenEarly = false;
    int rampSamples = 0, coinsCollected = 0;
    float worstRampError = 0.0f;
    uint32_t collected = 0;
    ReportCapture capture;
    const int result =
        Run(LEVEL_C01_A, 640, "30 key 0x11 down\n600 key 0x11 up\n", [&](const std::string& step, int value) {
            if (step == "PickupCollected") ++coinsCollected;
            if (step != "Frame") return;
            const GameObject* p = PlayerSlots[0];
            if (!p) return;
            if (value == 25) {
                started = true;
                startPos = p->pos;
            }
            if (value == 60) {
                const LevelObject* door = FindLevelObject(WorldInfo, "door01");
                doorOpenEarly = door && (door->flags & LOF_FINISHED);
            }
            // On the ramp (away from its ends, where the feet meet the floor or the platform's edge).
            if (p->pos.z > s.rampStartZ + 1.0f && p->pos.z < s.rampEndZ - 1.0f) {
                const float expected = (p->pos.z - s.rampStartZ) / (s.rampEndZ - s.rampStartZ) * s.platformHeight;
                worstRampError = std::max(worstRampError, std::fabs(p->pos.y - expected));
                ++rampSamples;
            }
            endPos = p->pos;
            collected = p->control.collected;
        });
    ASSERT_EQ(result, 0) << capture.All();
    ASSERT_TRUE(started) << "no player character by frame 25\n" << capture.All();
    EXPECT_NEAR(startPos.z, s.start.z, 0.5f);
    EXPECT_TRUE(doorOpenEarly) << "the door over the start did not open";
    EXPECT_GE(coinsCollected, 1);
    EXPECT_GT(collected, 0u) << "the coin counter did not go up";
    EXPECT_GT(rampSamples, 30);
    EXPECT_LT(worstRampError, 0.3f) << "the character left the ramp's surface";
    EXPECT_GT(endPos.z, s.rampEndZ) << "the character did not get past the ramp";
    EXPECT_LT(endPos.z, s.wallZ) << "the character went through the wall";
    EXPECT_NEAR(endPos.y, s.platformHeight, 0.1f) << "the character is not standing on the platform";
    EXPECT_NEAR(endPos.x, s.start.x, 0.5f);
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
}

// Player 1 walks left (A) to the pad, then forward (W) onto it: its trigger opens the locked door.
TEST_F(SampleWorldRun, StandingOnThePadOpensTheLockedDoor) {
    const Story& s = STORY;
    bool lockedAtFirst = false, openAtEnd = false;
    int fired = 0;
    ZeVec3 endPos{};
    ReportCapture capture;
    // About 4 units a second once running: left to x = -6, then forward to z = 0.
    const std::string pads = "30 key 0x1e down\n112 key 0x1e up\n112 key 0x11 down\n190 key 0x11 up\n";
    const int result = Run(LEVEL_C01_A, 330, pads, [&](const std::string& step, int value) {
        if (step == "DoorTriggerFired") ++fired;
        if (step != "Frame" || !PlayerSlots[0]) return;
        const LevelObject* door = FindLevelObject(WorldInfo, "door02");
        if (!door) return;
        if (value == 20) lockedAtFirst = (door->flags & LOF_LOCKED) != 0;
        openAtEnd = (door->flags & LOF_FINISHED) != 0;
        endPos = PlayerSlots[0]->pos;
    });
    ASSERT_EQ(result, 0) << capture.All();
    EXPECT_TRUE(lockedAtFirst);
    EXPECT_NEAR(endPos.x, s.pad01.x, s.padRange) << "the character did not reach the pad";
    EXPECT_NEAR(endPos.z, s.pad01.z, s.padRange) << "the character did not reach the pad";
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(openAtEnd);
}

// Each cut-scene level plays its cut scene, whole or streamed in parts, and its text leads into the
// story level.
TEST_F(SampleWorldRun, TheCutSceneLevelsLeadIntoTheStoryLevel) {
    struct CutSceneLevel {
        const char* name;
        int row;
    };
    for (const CutSceneLevel& intro : {CutSceneLevel{"c01_intro", 0}, CutSceneLevel{"c01_intro2", 1}}) {
        SCOPED_TRACE(intro.name);
        std::vector<int> started;
        ReportCapture capture;
        const int result = Run(
            LEVEL_C01_A, 400, "",
            [&](const std::string& step, int value) {
                if (step == "LevelStart") started.push_back(value);
            },
            intro.name);
        ASSERT_EQ(result, 0) << capture.All();
        EXPECT_EQ(started, (std::vector<int>{intro.row, LEVEL_C01_A})) << capture.All();
        EXPECT_EQ(capture.Count("CutScene - cut scene"), 2) << "the cut scene's start and end";
        EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    }
}

}  // namespace
