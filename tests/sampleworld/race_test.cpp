// The sample world's races through the whole program headless. The third race with the player's craft
// left standing at the start: the rival ahead lobs its mines at it, each thrown at 20 units a second; each
// lands near the craft within 3 s of its throw, and the mine that reaches the craft knocks it out (the race
// then starts again). Every restart of a race puts the craft back on its start line facing down the course,
// and leaving a race for the hub leaves the craft behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "actors/creature.h"
#include "actors/gameobject.h"
#include "actors/parts/parts.h"
#include "engine/core/zemath.h"
#include "frontend/menus/menu.h"
#include "frontend/menus/menus.h"
#include "game/levels/racelevels.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"
#include "platform/input/input_null.h"
#include "sample_run.h"
#include "sampleworld/layout.h"
#include "support/flowrecorder.h"

namespace {

constexpr int kSecond = 60;  // frames at the runs' fixed step
// Key codes of player 1's default map: the menus' select (jump) and back (swap).
constexpr int KEY_J = 0x24, KEY_G = 0x22;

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

// A restart of a race, and how the player's craft was driven away from its start before it: a time-out of
// the first race after the craft was turned about with D alone and driven back with W into the kerb across
// the course's near end; a knock-out by the third race's mines after a second of D alone turned it in
// place.
struct RestartCase {
    const char* name;
    const char* level;
    const char* pads;  // keys: D is 0x20, W 0x11
    bool knockOut;
    bool reachesNearEnd;  // driven back against the kerb across the course's near end
};

class SampleWorldRaceRestart : public SampleWorldRace, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(SampleWorldRaceRestart, PutsTheCraftOnItsStartLineFacingDownTheCourse) {
    const RestartCase& c = GetParam();
    const RaceCourse& course = COURSE;
    // The craft's centre keeps its radius from the kerbs' inner faces.
    const float inside = course.halfWidth - course.kerbWidth - course.craftRadius + 0.05f;
    const float nearEnd = course.startZ + course.kerbWidth + course.craftRadius - 0.05f;
    int modeStarts = 0, restartLooks = 0, framesOff = 0;
    bool knockedOut = false, movedAway = false;
    float farthestBack = 0.0f;
    recorder.onStep = [&](const std::string& step, int) {
        if (step == "ModeStart") ++modeStarts;
        if (step != "Frame" || !WorldInfo || !WorldInfo->race) return;
        const GameObject* craft = PlayerSlots[0];
        if (!craft) return;
        knockedOut = knockedOut || craft->lifeState != LIFE_ALIVE;
        const float turned = std::fabs(float(craft->yaw) * 360.0f / 65536.0f);
        movedAway = movedAway || ZeVec3DistXZ(&craft->pos, &course.start, nullptr) > 3.0f || turned > 30.0f;
        farthestBack = std::min(farthestBack, craft->pos.z);
        if (std::fabs(craft->pos.x) > inside || craft->pos.z < nearEnd) ++framesOff;
        // The first frame of the restarted race, before the player has moved the craft again.
        if (modeStarts == 2 && restartLooks++ == 0) {
            EXPECT_LT(ZeVec3DistXZ(&craft->pos, &course.start, nullptr), 0.1f)
                << "restarted at " << craft->pos.x << ", " << craft->pos.z;
            EXPECT_LT(turned, 1.0f) << "restarted facing " << turned << " degrees off the course";
        }
    };
    ASSERT_EQ(Run(24 * kSecond, c.pads, c.level), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_TRUE(movedAway) << "the craft never left its start";
    EXPECT_EQ(knockedOut, c.knockOut);
    EXPECT_GE(modeStarts, 2) << "the race never restarted";
    EXPECT_GT(restartLooks, 0);
    EXPECT_EQ(framesOff, 0) << "the craft left the course (as far back as z " << farthestBack << ")";
    if (c.reachesNearEnd) {
        EXPECT_LT(farthestBack, nearEnd + 0.2f) << "the craft never reached the near end's kerb";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Restarts, SampleWorldRaceRestart,
    ::testing::Values(RestartCase{"TimeOutAfterTurningAbout", "c04_race1",
                                  "200 key 0x20 down\n370 key 0x20 up\n370 key 0x11 down\n", false, true},
                      RestartCase{"MineKnockOutAfterTurningInPlace", "c04_race3",
                                  "20 key 0x20 down\n80 key 0x20 up\n", true, false}),
    [](const ::testing::TestParamInfo<RestartCase>& info) { return std::string(info.param.name); });

// Whatever route leaves a race for the hub, the player walks there: the race craft stays in the race. The
// pause menu's quit asks for the hub at once; the chapter's end goes through its status level, whose screen
// carries the players' characters (the craft among them) on to the hub as the party the hub starts with. The
// status screen is played as a player plays it: select (J) taps through its items and its choice, back (G)
// leaves the Save Game screen after it.
TEST_F(SampleWorldRace, LeavingARaceForTheHubLeavesTheCraftBehind) {
    const struct {
        const char* route;
        const char* through;  // the level asked for from the race
    } routes[] = {{"the pause menu's quit", "hub"}, {"the chapter's status level", "c04_status"}};
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        // Each run's party is the race's own, not the status the run before left at its level end.
        for (uint8_t& type : PlayerStatusArrays.type) type = 0xff;
        int frame = 0, hubFrames = 0;
        int raceType = -1, hubType = -1;
        recorder.onStep = [&](const std::string& step, int) {
            if (step != "Frame") return;
            ++frame;
            const GameObject* player = PlayerSlots[0];
            if (CurrentLevel == RACE_LEVEL_COLLAPSE && player) {
                raceType = player->typeNumber;
                if (frame == kSecond) RequestLevelChange(LevelFromName(r.through));
            }
            if (CurrentLevel == LEVEL_HUB && player && ++hubFrames == kSecond) hubType = player->typeNumber;
            const bool saveScreen = GameMenuOpenId() == MENU_ID_SAVE_SLOTS;
            const bool tap = LevelIsStatus(CurrentLevel) && frame % (kSecond / 2) == 0;
            PlatInputNullKeySet(KEY_J, tap && !saveScreen);
            PlatInputNullKeySet(KEY_G, tap && saveScreen);
        };
        ASSERT_EQ(Run(40 * kSecond, "", "c04_race1"), 0) << capture.All();
        EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
        ASSERT_EQ(raceType, COURSE.craftType) << "the race was driven by type " << raceType;
        ASSERT_GE(hubType, 0) << "the hub was not reached";
        EXPECT_NE(hubType, COURSE.craftType) << "the hub's player is the race craft";
        EXPECT_EQ(hubType, 0) << "the hub's player is not the first character the player has";
    }
}

}  // namespace
