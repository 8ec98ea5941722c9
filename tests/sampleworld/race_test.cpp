// The sample world's third race through the whole program headless, the player's craft left standing at
// the start: the rival ahead lobs its mines at it, each thrown at 20 units a second; each lands near the
// craft within 3 s of its throw, and the mine that reaches the craft knocks it out (the race then starts
// again).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "actors/parts/parts.h"
#include "engine/core/zemath.h"
#include "game/levels/racelevels.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "sample_run.h"
#include "sampleworld/layout.h"
#include "support/flowrecorder.h"

namespace {

constexpr int kSecond = 60;  // frames at the runs' fixed step

class SampleWorldRace : public SampleWorldGame {
protected:
    FlowRecorder recorder;
    ReportCapture capture;
};

// The rival: the one character of the rival's type.
const GameObject* Rival() {
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i)
        if ((GameObjectTable[i].stateFlags & GOS_USED) && GameObjectTable[i].typeNumber == COURSE.rivalType)
            return &GameObjectTable[i];
    return nullptr;
}

// A mine part in flight: when it was thrown.
struct Flight {
    const Part* part;
    int thrown;
};

TEST_F(SampleWorldRace, TheRivalsMinesLandNearTheCraftWithinThreeSecondsAndKnockItOut) {
    std::vector<Flight> flying;
    std::vector<float> speeds;
    int frame = 0, thrown = 0, landed = 0, firstLanding = -1, knockedOut = -1;
    int slowest = 0;           // the longest flight, in frames
    float farthestMiss = 0.0f;  // the largest distance across from a new mine to the craft
    bool mineReachedIt = false;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame") return;
        ++frame;
        if (CurrentLevel != RACE_LEVEL_MINES || !WorldInfo || !WorldInfo->race || knockedOut >= 0) return;
        const GameObject* craft = PlayerSlots[0];
        if (!craft) return;
        // Parts that ended since the last frame landed: the mine-dropping step has made them mines.
        for (size_t i = 0; i < flying.size();) {
            const Part* part = flying[i].part;
            if ((part->state & PARTS_ALIVE) && part->callbacks.kill == RaceMinePartEnded) {
                ++i;
                continue;
            }
            ++landed;
            slowest = std::max(slowest, frame - flying[i].thrown);
            if (firstLanding < 0) firstLanding = frame;
            flying.erase(flying.begin() + long(i));
        }
        for (int i = 0; i < PART_POOL_SIZE; ++i) {
            const Part* part = &PartPool()[i];
            if (!(part->state & PARTS_ALIVE) || part->callbacks.kill != RaceMinePartEnded) continue;
            bool known = false;
            for (const Flight& f : flying) known = known || f.part == part;
            if (!known) {
                flying.push_back({part, frame});
                ++thrown;
                // Thrown at 20 a second from the rival's own motion (less the one step of gravity since).
                const GameObject* rival = Rival();
                if (rival) {
                    const ZeVec3 launch = {part->velocity.x - rival->vel.x, part->velocity.y + 10.0f / kSecond,
                                           part->velocity.z - rival->vel.z};
                    speeds.push_back(std::sqrt(ZeVec3Dot(&launch, &launch)));
                }
            }
        }
        for (const RaceMine& mine : Race.mines) {
            if (!mine.active) continue;
            const ZeVec3 at = {mine.x, mine.y, mine.z};
            const float across = ZeVec3DistXZ(&at, &craft->pos, nullptr);
            if (mine.age < 2.0f / kSecond) farthestMiss = std::max(farthestMiss, across);
            if (across < mine.size * Race.mineBaseRadius + craft->radius) mineReachedIt = true;
        }
        if (craft->lifeState != LIFE_ALIVE) knockedOut = frame;
    };
    ASSERT_EQ(Run(12 * kSecond, "", "c04_race3"), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_FALSE(capture.Has("mine parts ended in one frame")) << capture.All();
    ASSERT_GT(thrown, 0) << "the rival threw no mine";
    ASSERT_FALSE(speeds.empty());
    for (float speed : speeds) EXPECT_NEAR(speed, 20.0f, 0.1f) << "each thrown at the launch speed";
    ASSERT_GT(landed, 0) << thrown << " thrown, none landed";
    EXPECT_LE(slowest, 3 * kSecond) << "a mine flew longer than 3 s";
    EXPECT_LT(farthestMiss, 2.0f) << "a mine landed away from the craft";
    ASSERT_GE(knockedOut, 0) << "the mines never knocked the craft out";
    EXPECT_TRUE(mineReachedIt) << "knocked out without a mine touching it";
    EXPECT_LE(knockedOut, firstLanding + 2 * kSecond) << "a grown mine reaches the craft it landed by";
}

}  // namespace
