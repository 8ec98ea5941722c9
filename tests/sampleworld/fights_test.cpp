// The sample world's story level fights, played headless: the chasing guard's script follows player 1
// into and out of the hall, and the level's script reacts to the hall in order. Checked on the game's own records as the frames go by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/ai/aicharacter.h"
#include "actors/gameobject.h"
#include "game/camera/gamecamera.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "sample_run.h"
#include "sampleworld/layout.h"
#include "support/flowrecorder.h"

namespace {

constexpr int CHASER = 3;  // the level's placement
constexpr int LEVEL_SCRIPT = -1;

class SampleWorldFights : public SampleWorldGame {};

// Player 1 walks right into the hall, stays, and walks back out: the chasing guard is alerted, chases,
// attacks, and goes back to waiting once the player has left. The level's script reacts to the hall once:
// the locked door opens, then the camera cuts to "camspot" for two seconds.
TEST_F(SampleWorldFights, TheChaserFollowsThePlayerThroughTheHallAndTheLevelScriptReacts) {
    const Story& s = STORY;
    const char* pads =
        "30 key 0x20 down\n"  // D: right, into the hall
        "240 key 0x20 up\n"
        "420 key 0x1E down\n"  // A: left, out of it
        "660 key 0x1E up\n";
    struct Entered {
        std::string state;
        int frame;
        bool playerInHall;
    };
    std::vector<Entered> chaser, level;
    int chaserIndex = -1, frame = 0, doorOpened = -1, cutFrames = 0, cutNearSpot = 0;
    bool inHall = false;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (CurrentLevel != kStoryLevel) return;
        if (step == "Frame") {
            frame = value;
            if (GameObject* guard = Placed(CHASER)) chaserIndex = guard->index;
            if (const GameObject* p = PlayerSlots[0])
                inHall = p->pos.x > s.hallArea[0] && p->pos.x < s.hallArea[3] && p->pos.z > s.hallArea[2] &&
                         p->pos.z < s.hallArea[5];
            const LevelObject* door = WorldInfo ? FindLevelObject(WorldInfo, "door02") : nullptr;
            if (doorOpened < 0 && door && (door->flags & LOF_FINISHED)) doorOpened = frame;
            if (!level.empty() && level.back().state == "Cut") {
                ++cutFrames;
                const ZeVec3 d = {GameCamera->eye.x - s.camspot.x, GameCamera->eye.y - s.camspot.y,
                                  GameCamera->eye.z - s.camspot.z};
                if (GameCamera->mode == CAMERA_MODE_CUT && d.x * d.x + d.y * d.y + d.z * d.z < 0.25f) ++cutNearSpot;
            }
            return;
        }
        if (value == LEVEL_SCRIPT && (step == "Hall" || step == "Cut" || step == "Done"))
            level.push_back({step, frame, inHall});
        if (value >= 0 && value == chaserIndex && (chaser.empty() || chaser.back().state != step))
            chaser.push_back({step, frame, inHall});
    };
    ReportCapture capture;
    EXPECT_EQ(Run(720, pads), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_FALSE(capture.Has("ZEWARNING")) << capture.All();

    std::string states;
    for (const Entered& e : chaser) states += e.state + "@" + std::to_string(e.frame) + " ";
    ASSERT_GE(chaser.size(), 5u) << states;
    EXPECT_EQ(chaser[0].state, "Base") << states;
    EXPECT_EQ(chaser[1].state, "Alert") << states;
    EXPECT_TRUE(chaser[1].playerInHall) << states;
    EXPECT_EQ(chaser[2].state, "Chase") << states;
    EXPECT_EQ(chaser[3].state, "Attack") << states;
    EXPECT_EQ(chaser.back().state, "Base") << states;
    EXPECT_FALSE(chaser.back().playerInHall) << states;
    for (size_t i = 1; i + 1 < chaser.size(); ++i) EXPECT_NE(chaser[i].state, "Base") << states;

    std::string reactions;
    for (const Entered& e : level) reactions += e.state + "@" + std::to_string(e.frame) + " ";
    ASSERT_EQ(level.size(), 3u) << reactions;
    EXPECT_EQ(level[0].state, "Hall");
    EXPECT_TRUE(level[0].playerInHall);
    EXPECT_EQ(level[1].state, "Cut");
    EXPECT_EQ(level[2].state, "Done");
    EXPECT_GE(doorOpened, level[0].frame) << reactions;
    EXPECT_LT(doorOpened, level[1].frame) << reactions;
    // The cut blends to the spot and holds it for most of its two seconds.
    EXPECT_GT(cutNearSpot, cutFrames / 2) << cutNearSpot << " of " << cutFrames;
}

}  // namespace
