// The sample world's effects played headless: the shared and level particle lists and PART files load
// without a report, the level's spark fountain comes and goes with its periods, and the box thrower keeps
// a bounded number of parts in the air, each bouncing on the floor before it dies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "actors/debris/debris.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/particlelist.h"
#include "actors/parts/parts.h"
#include "actors/parts/parttypes.h"
#include "game/world/worldinfo.h"
#include "sampleworld/sampleworld.h"
#include "sample_counts.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"

namespace {

constexpr int LEVEL_C01_A = 2;

// The live particles of the level's placement of the named type, -1 when it has no emitter.
int FountainParticles(const char* type) {
    if (!WorldInfo || WorldInfo->particlePlacementSet < 0) return -1;
    for (const DebrisPlacement& p : ParticleListState.placements) {
        if (p.listSlot != WorldInfo->particlePlacementSet || strncmp(p.typeName, type, 16) != 0) continue;
        const DebrisEmitter* e = DebrisEmitterGet(p.emitter);
        return e && DebrisTypeGet(e->type) ? SampleLiveParticles(e) : -1;
    }
    return -1;
}

// The lives of the parts in the pool's slots, watched frame by frame: a life starts when its slot turns
// alive (or comes back younger), bounces when it rises again after falling onto the floor, and ends when
// the slot stops being alive or starts another life.
struct PartLives {
    struct Slot {
        bool alive = false, falling = false, bounced = false;
        float age = 0.0f;
    };
    Slot slots[PART_POOL_SIZE];
    int started = 0, bounced = 0, ended = 0, endedAfterBounce = 0;

    void End(Slot& slot) {
        ++ended;
        endedAfterBounce += slot.bounced;
        slot = Slot{};
    }
    void Watch(float floorY, float nearFloor) {
        for (int i = 0; i < PART_POOL_SIZE; ++i) {
            const Part& part = PartPool()[i];
            Slot& slot = slots[i];
            const bool alive = (part.state & PARTS_ALIVE) != 0;
            if (slot.alive && (!alive || part.age < slot.age)) End(slot);
            if (!alive) continue;
            if (!slot.alive) {
                slot.alive = true;
                ++started;
            }
            slot.age = part.age;
            const float bottom = part.matrix.m[3][1] - part.radius;
            if (part.velocity.y < 0.0f) {
                slot.falling = true;
            } else if (slot.falling && part.velocity.y > 0.0f && bottom < floorY + nearFloor) {
                bounced += !slot.bounced;
                slot.bounced = true;
                slot.falling = false;
            }
        }
    }
};

class SampleWorldEffects : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        ASSERT_TRUE(SampleWorldWrite(data.Path(), SampleWorldFiles()));
    }
    TempDir data, user;
};

TEST_F(SampleWorldEffects, FountainAndBoxThrowerRunWithinTheirBounds) {
    int mostParts = 0, mostSparks = 0, framesWithSparks = 0, framesWithout = 0, levelFrames = 0;
    int levelEmitterSet = -1;
    PartLives boxes;
    ReportCapture capture;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame" || !WorldInfo || WorldInfo->levelNumber != LEVEL_C01_A) return;
        ++levelFrames;
        levelEmitterSet = WorldInfo->emitterSet;
        const int parts = SampleLiveParts();
        if (parts > mostParts) mostParts = parts;
        const int sparks = FountainParticles("spark");
        if (sparks > mostSparks) mostSparks = sparks;
        if (sparks > 0) ++framesWithSparks;
        if (sparks == 0) ++framesWithout;
        boxes.Watch(0.0f, 0.3f);
    };
    GameRunOptions options;
    options.frames = 300;
    options.currentLevel = LEVEL_C01_A;
    options.dataFolder = data.Path().c_str();
    options.userFolder = user.Path().c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_GT(levelFrames, 200);
    // Every list and PART file is found and read whole.
    for (const std::string& line : capture.Lines()) {
        const bool effectsFile = line.find(".ptl") != std::string::npos || line.find(".par") != std::string::npos;
        EXPECT_FALSE(effectsFile && line.find("cannot open") != std::string::npos) << line;
        EXPECT_FALSE(line.find("ParticleListLoad") != std::string::npos && line.find("slot") == std::string::npos)
            << line;
        EXPECT_FALSE(line.find("PartFileRead") != std::string::npos && line.find("into slot") == std::string::npos)
            << line;
    }
    EXPECT_GE(levelEmitterSet, 1);
    // Two boxes a second during each second on, each living 3 s: a few at a time, never the whole pool.
    EXPECT_GE(mostParts, 2);
    EXPECT_LE(mostParts, 8);
    // 30 sparks a second living 1 s, on 1 s and off 1 s: the fountain fills, then empties in its pause.
    EXPECT_GE(mostSparks, 15);
    EXPECT_LE(mostSparks, 40);
    EXPECT_GT(framesWithSparks, 60);
    EXPECT_GT(framesWithout, 0);
    EXPECT_EQ(SampleLiveParts(), 0);  // the run's end takes every part with its level
    // The boxes thrown in the first second bounce on the floor and die of age before the run ends.
    EXPECT_GE(boxes.started, 2);
    EXPECT_GE(boxes.bounced, 2);
    EXPECT_GE(boxes.endedAfterBounce, 2) << boxes.ended << " ended";
}

}  // namespace
