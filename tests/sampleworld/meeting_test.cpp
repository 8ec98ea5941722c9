// The sample world's story level played headless with its scripted walk: the level's own script follows
// its timer, the player walking past the baddie is seen, heard and chosen as its opponent, and the
// creature of type 43 that the test kills comes back in the scene's crate. Two runs with the same input
// give the same script notes, objects, parts, particles and random states at every frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "actors/ai/aisys.h"
#include "actors/gameobject.h"
#include "actors/pairs.h"
#include "actors/parts/parts.h"
#include "engine/core/zerand.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"
#include "sample_counts.h"
#include "sample_run.h"
#include "sampleworld/layout.h"
#include "support/capture.h"
#include "support/flowrecorder.h"

namespace {

constexpr int LEVEL_C01_A = SampleWorldGame::kStoryLevel;
constexpr float STEP = SampleWorldGame::kStep;
constexpr int LEVEL_SCRIPT = -1;  // the object index the level's own script announces its states with
constexpr int BADDIE = 1, CRATED = 2;  // the placements after the guard's
constexpr int ARENA_FRAMES = 90;       // a run of the arena, not a whole number of pickup bob cycles

class SampleWorldMeeting : public SampleWorldGame {};

// A state the level's script entered, and the frame it entered it in.
struct LevelState {
    std::string name;
    int frame;
    bool operator==(const LevelState& other) const { return name == other.name && frame == other.frame; }
};

// What a sampled frame of the level holds: every object in the table (its slot, type, activity, life,
// health, where it stands and faces, its place on its path, its idle timing, the directions it is lit
// from and what it has collected), the parts and debris particles alive, and the states of the game's and the engine's random
// generators. Two runs with the same input must agree on all of it exactly.
enum { OBJECT_FIELDS = 23 };
struct SampledFrame {
    int frame = 0;
    std::vector<float> objects;
    int parts = 0, particles = 0;
    uint32_t gameRandom = 0, engineRandom = 0;
};

SampledFrame Sample(int frame) {
    SampledFrame f;
    f.frame = frame;
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
        const GameObject& o = GameObjectTable[i];
        if (!(o.stateFlags & GOS_USED)) continue;
        const AIPathCnx* cnx = o.ai.pathRecord.cnx;
        const float path = cnx ? float(cnx->a * 256 + cnx->b) : -1.0f;
        f.objects.insert(f.objects.end(), {float(i), float(o.typeNumber), float(o.stateFlags & GOS_ACTIVE),
                                           float(o.lifeState), float(o.health), o.pos.x, o.pos.y, o.pos.z, float(o.yaw),
                                           path, o.ai.pathRecord.fraction, o.anim.idleTime, o.anim.idleLimit});
        for (const ZeVec3& direction : o.lightRec.direction)
            f.objects.insert(f.objects.end(), {direction.x, direction.y, direction.z});
        f.objects.push_back(float(o.control.collected));
    }
    f.parts = SampleLiveParts();
    f.particles = SampleLiveParticles();
    f.gameRandom = GameRandState;
    f.engineRandom = ZeRandStateGet();
    return f;
}

// The first difference of two samples, empty when they agree.
std::string Difference(const SampledFrame& a, const SampledFrame& b) {
    if (a.frame != b.frame || a.objects.size() != b.objects.size()) return "the frames or the objects";
    if (a.parts != b.parts) return "the parts alive";
    if (a.particles != b.particles) return "the particles alive";
    if (a.gameRandom != b.gameRandom) return "the game's random state";
    if (a.engineRandom != b.engineRandom) return "the engine's random state";
    for (size_t k = 0; k < a.objects.size(); ++k)
        if (a.objects[k] != b.objects[k])
            return "object " + std::to_string(int(a.objects[k - k % OBJECT_FIELDS])) + " field " +
                   std::to_string(k % OBJECT_FIELDS) + ": " + std::to_string(a.objects[k]) + " vs " +
                   std::to_string(b.objects[k]);
    return "";
}

// The first sampled frame where two runs differ, and how; empty when they agree throughout.
std::string FirstDifference(const std::vector<SampledFrame>& a, const std::vector<SampledFrame>& b) {
    if (a.size() != b.size())
        return "the runs sampled " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + " frames";
    for (size_t i = 0; i < a.size(); ++i) {
        const std::string difference = Difference(a[i], b[i]);
        if (!difference.empty()) return "frame " + std::to_string(a[i].frame) + ", " + difference;
    }
    return "";
}

TEST_F(SampleWorldMeeting, TheLevelScriptFollowsItsTimerAndTheWalkMeetsTheBaddie) {
    const Story& s = STORY;
    auto play = [&](std::vector<LevelState>* states, bool* paired, bool* targeted, float* closest,
                    std::vector<SampledFrame>* samples) {
        FlowRecorder recorder;
        int frame = 0;
        recorder.onStep = [&](const std::string& step, int value) {
            if (step == "Frame") {
                frame = value;
                if (CurrentLevel != LEVEL_C01_A || !WorldInfo) return;
                samples->push_back(Sample(frame));
                GameObject* player = PlayerSlots[0];
                GameObject* baddie = Placed(BADDIE);
                if (!player || !baddie || !(player->stateFlags & GOS_ACTIVE) || !(baddie->stateFlags & GOS_ACTIVE))
                    return;
                if (CharPairsCanSee(WorldInfo->charPairs, player, baddie) &&
                    CharPairsCanSee(WorldInfo->charPairs, baddie, player))
                    *paired = true;
                if (baddie->ai.opponent == player) *targeted = true;
                const float dx = player->pos.x - baddie->pos.x, dz = player->pos.z - baddie->pos.z;
                *closest = std::fmin(*closest, std::sqrt(dx * dx + dz * dz));
                return;
            }
            if (value == LEVEL_SCRIPT && (step == "Base" || step == "Watch")) states->push_back({step, frame});
        };
        ReportCapture capture;
        EXPECT_EQ(Run(600, SampleWorldWalkPads), 0) << capture.All();
        EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    };
    std::vector<LevelState> first, second;
    std::vector<SampledFrame> firstSamples, secondSamples;
    bool paired = false, targeted = false;
    float closest = 1e9f;
    play(&first, &paired, &targeted, &closest, &firstSamples);

    // "Base" on assignment, then a switch each time the state's timer passes its time.
    ASSERT_GE(first.size(), 4u);
    const int period = int(std::lround(s.levelScriptTime / STEP));
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, i % 2 ? "Watch" : "Base") << i;
        if (i >= 2) {
            EXPECT_NEAR(first[i].frame - first[i - 1].frame, period, 2) << i;
        }
    }
    EXPECT_TRUE(paired) << "the player and the baddie never saw each other";
    EXPECT_TRUE(targeted) << "the baddie never took the player as its opponent";
    EXPECT_GT(closest, 1.0f) << "the walk passed through the baddie";

    // Another level played between the two walks leaves nothing the second one depends on.
    {
        ReportCapture capture;
        EXPECT_EQ(Run(ARENA_FRAMES, "", "c09_arena"), 0) << capture.All();
    }
    bool paired2 = false, targeted2 = false;
    float closest2 = 1e9f;
    play(&second, &paired2, &targeted2, &closest2, &secondSamples);
    EXPECT_EQ(first, second) << "two runs with the same input switched the level script differently";
    ASSERT_GE(firstSamples.size(), 500u);
    EXPECT_EQ(FirstDifference(firstSamples, secondSamples), "");
}

TEST_F(SampleWorldMeeting, AKilledCreatureComesBackInTheScenesCrateAndIsActiveOnlyOnceItLands) {
    const Story& s = STORY;
    constexpr int kKillFrame = 30;
    int killed = -1, crated = -1, landed = -1;
    bool drawnCrate = false, activeInCrate = false;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame" || CurrentLevel != LEVEL_C01_A || landed >= 0) return;
        GameObject* creature = Placed(CRATED);
        if (!creature) return;
        if (frame == kKillFrame) {
            ASSERT_TRUE(creature->stateFlags & GOS_ACTIVE);
            GameObjectKill(creature, 2);
            killed = frame;
            return;
        }
        const Part* crate = nullptr;
        for (int i = 0; i < PART_POOL_SIZE; ++i)
            if ((PartPool()[i].state & PARTS_ALIVE) && PartPool()[i].carried == creature) crate = &PartPool()[i];
        if (crate && crated < 0) {
            crated = frame;
            drawnCrate = crate->object != nullptr;
        }
        if (crate && (creature->stateFlags & GOS_ACTIVE)) activeInCrate = true;
        if (crated >= 0 && !crate && (creature->stateFlags & GOS_ACTIVE)) {
            landed = frame;
            EXPECT_EQ(creature->ai.spawnState, AISPAWN_IN_PLAY);
            EXPECT_NEAR(creature->pos.x, s.crated01.x, 0.5f);
            EXPECT_NEAR(creature->pos.z, s.crated01.z, 0.5f);
        }
    };
    ReportCapture capture;
    EXPECT_EQ(Run(240, ""), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_EQ(killed, kKillFrame);
    EXPECT_GT(crated, killed);
    EXPECT_TRUE(drawnCrate) << "the crate has no model: the scene's \"crate\" special was not found";
    EXPECT_GT(landed, crated);
    EXPECT_FALSE(activeInCrate);
}

}  // namespace
