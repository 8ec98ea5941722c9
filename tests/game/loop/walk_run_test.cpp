// The party leader walking by a scripted pad through the whole program, headless, over a data folder the
// writers made: the level's scene, floor and settings text with the start point, and type 0's model and
// clips. Player 1 is sampled at each frame: idle on the ground at the start point, running forward (the
// way the game camera looks) at its run speed while the stick is held up, idle again after it is let go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/animslot.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "game/camera/gamecamera.h"
#include "game/config/chartype.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/level_folder.h"
#include "support/scene_files.h"

namespace {

constexpr int kLevel = 2;  // "c01_a"

// Player 1 as one frame found it.
struct Sample {
    int frame = 0;
    ZeVec3 pos{};
    float feetY = 0.0f;  // the bottom of its bounds
    int slot = -1;       // the wanted animation slot
    int onGround = 0;
    int yaw = 0;        // its facing
    int cameraYaw = 0;  // the game camera's
};

class WalkRun : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        WithoutBloomAndToneMapping();
        const uint8_t top[3] = {30, 60, 90}, bottom[3] = {90, 60, 30};
        LevelFolder level = LevelFolderTypical("chapter01", "c01_a", top, bottom);
        level.settings = "start_x=1 start_y=0.5 start_z=-5\n" + level.settings;
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
        WriteCharacterType(0, "", 0.01f);
        // Player 1's stick up (its default map's W key, scan code 17) from frame 60 for two seconds.
        dir.Write("pads.txt",
                  "60 key 17 down\n"
                  "180 key 17 up\n");
    }

    FlowRecorder recorder;
};

TEST_F(WalkRun, ThePartyLeaderIdlesRunsForwardAndStopsByThePadScript) {
    std::vector<Sample> samples;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame" || CurrentLevel != kLevel) return;
        const GameObject* player = PlayerSlots[0];
        if (!player) return;
        Sample s;
        s.frame = value;
        s.pos = player->pos;
        s.feetY = player->pos.y + player->scale * player->bottomNow;
        s.slot = player->anim.curSlot;
        s.onGround = player->groundContact & 1;
        s.yaw = player->yaw & 0xFFFF;
        s.cameraYaw = GameCameraYaw();
        samples.push_back(s);
    };
    ReportCapture reports;
    GameRunOptions options;
    options.frames = 480;  // type 0 takes the default acceleration: its stop takes over three seconds
    options.level = "c01_a";
    const std::string pads = dir.Path() + "/pads.txt";
    options.padsFile = pads.c_str();
    EXPECT_EQ(RunGameHeadless(options), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    ASSERT_GE(samples.size(), 280u) << reports.All();
    auto at = [&](int frame) -> const Sample& {
        for (const Sample& s : samples)
            if (s.frame >= frame) return s;
        return samples.back();
    };

    // Before the push: idle on the ground at the start point.
    const Sample& still = at(50);
    EXPECT_EQ(still.slot, ANIMSLOT_IDLE);
    EXPECT_TRUE(still.onGround);
    EXPECT_NEAR(still.pos.x, 1.0f, 1e-3f);
    EXPECT_NEAR(still.pos.z, -5.0f, 1e-3f);
    EXPECT_NEAR(still.feetY, 0.0f, 0.02f);

    // Up to speed on the flat: running at the run speed the way the camera looks (forward is the
    // camera's yaw), facing there, feet on the floor.
    const Sample& a = at(130);
    const Sample& b = at(170);
    ASSERT_GT(b.frame, a.frame);
    const float run = CharacterTypeTable[0].params->runSpeed;
    const ZeVec3 moved = {b.pos.x - a.pos.x, 0.0f, b.pos.z - a.pos.z};
    const float speed = ZeFSqrt(moved.x * moved.x + moved.z * moved.z) / ((b.frame - a.frame) * options.step);
    EXPECT_NEAR(speed, run, 0.1f * run);
    EXPECT_NEAR(ZeAngleDiff(ZeAtan2Angle(moved.x, moved.z), b.cameraYaw), 0, 0x100);
    EXPECT_NEAR(ZeAngleDiff(b.yaw, b.cameraYaw), 0, 0x100);
    EXPECT_EQ(b.slot, ANIMSLOT_RUN);
    EXPECT_TRUE(b.onGround);
    EXPECT_NEAR(b.feetY, 0.0f, 0.02f);

    // Let go: idle again, standing where it stopped.
    const Sample& end = samples.back();
    EXPECT_EQ(end.slot, ANIMSLOT_IDLE);
    EXPECT_TRUE(end.onGround);
    EXPECT_NEAR(end.feetY, 0.0f, 0.02f);
}

}  // namespace
