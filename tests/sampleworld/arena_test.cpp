// The sample world's arena played headless, reached by its `-level` name: two dozen AI characters walk
// their quarters' rings and fight, the turret fires, the fountains and PART throwers run, all at once, and
// the level's end takes every part and debris particle with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "actors/combat/bolts.h"
#include "actors/gameobject.h"
#include "actors/parts/parts.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "sample_counts.h"
#include "sample_run.h"
#include "sampleworld/layout.h"
#include "support/flowrecorder.h"

namespace {

constexpr int LEVEL_ARENA = 73;  // "c09_arena"

class SampleWorldArena : public SampleWorldGame {};

struct ArenaFrame {
    int active = 0;      // AI characters in play
    int fighting = 0;    // of them, with an opponent
    int parts = 0;       // parts alive
    int bolts = 0;       // bolts in flight
    int particles = 0;   // debris particles alive
};

ArenaFrame Count() {
    ArenaFrame f;
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
        const GameObject& o = GameObjectTable[i];
        if (!(o.stateFlags & GOS_USED) || !(o.stateFlags & GOS_ACTIVE) || o.ai.levelCharacterIndex == 0xff) continue;
        ++f.active;
        if (o.ai.opponent) ++f.fighting;
    }
    f.parts = SampleLiveParts();
    for (int b = 0; b < BOLT_POOL_SIZE; ++b) f.bolts += BoltPool()[b].active ? 1 : 0;
    return f;
}

TEST_F(SampleWorldArena, TwoDozenCharactersFightWhileTheTurretFiresAndTheEffectsRun) {
    const Arena& a = ARENA;
    ArenaFrame most;
    int arenaFrames = 0;
    // The bouncing sparks never stop and the fountains run a second in two: after the first second some
    // debris is always alive; once the level is over none is, drawn out or not.
    constexpr int kWarmFrames = 60;
    int framesWithoutParticles = 0, particlesAtShutdown = -1;
    // Every bolt fired ends once: a slot that turns active (or starts again younger) is a bolt fired, one
    // that stops being active (or starts again) a bolt ended.
    int fired = 0, ended = 0;
    bool active[BOLT_POOL_SIZE] = {};
    float age[BOLT_POOL_SIZE] = {};
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step == "Shutdown") particlesAtShutdown = SampleLiveParticles();
        if (step != "Frame" || CurrentLevel != LEVEL_ARENA) return;
        ++arenaFrames;
        ArenaFrame f = Count();
        f.particles = SampleLiveParticles();
        for (int b = 0; b < BOLT_POOL_SIZE; ++b) {
            const Bolt& bolt = BoltPool()[b];
            const bool again = active[b] && bolt.active && bolt.age < age[b];
            if ((bolt.active && !active[b]) || again) ++fired;
            if ((active[b] && !bolt.active) || again) ++ended;
            active[b] = bolt.active;
            age[b] = bolt.age;
        }
        most.active = std::max(most.active, f.active);
        most.fighting = std::max(most.fighting, f.fighting);
        most.parts = std::max(most.parts, f.parts);
        most.bolts = std::max(most.bolts, f.bolts);
        most.particles = std::max(most.particles, f.particles);
        if (f.particles == 0 && arenaFrames > kWarmFrames) ++framesWithoutParticles;
    };
    ReportCapture capture;
    EXPECT_EQ(Run(360, "", "c09_arena"), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_FALSE(capture.Has("ZEWARNING")) << capture.All();
    EXPECT_GT(arenaFrames, 300);
    EXPECT_EQ(most.active, 4 * a.perQuarter);
    EXPECT_GE(most.fighting, 8);
    EXPECT_GE(most.parts, 4);
    const ArenaFrame after = Count();
    EXPECT_EQ(after.parts, 0);  // the run's end takes every part with its level
    EXPECT_EQ(framesWithoutParticles, 0);
    EXPECT_GE(most.particles, 30);
    EXPECT_EQ(particlesAtShutdown, 0);
    for (int b = 0; b < BOLT_POOL_SIZE; ++b) ended += active[b] ? 1 : 0;  // still in flight at the end
    EXPECT_GE(fired, 3) << "the turret fires once a second at the player before it";
    EXPECT_EQ(ended, fired) << "a bolt ended twice or not at all";
}

}  // namespace
