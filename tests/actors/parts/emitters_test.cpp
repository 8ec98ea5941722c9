// The PART emitters over time: their rate within the cut-off, periods and cycles, the trigger on entering
// the cut-off, the instances they pick, their sounds, and the rates and periods that must not hang them.
#include "editors/toolkit/editors.h"
#include "parts_fixture.h"

namespace {

class PartEmitters : public PartsTest {
protected:
    // A type without a model that throws parts which neither fall nor die, so that the live parts count
    // the spawns.
    static ParType Steady(const std::string& name = "steady") {
        ParType type = ParBoxType(name, 9999);
        type.gravity = 0;
        type.emitterVelocity = 0;
        type.life = 0;
        type.onTime = 100.0f;
        type.offTime = 0;
        type.flags = PARTF_IGNORE_TERRAIN | PARTF_KEEP_OFF_SCREEN;
        return type;
    }
    // Reads one type with one emitter into the General slot (enabled at once). -> the emitter's record.
    static PartEmitter* Place(const ParType& type, ZeVec3 at = {0, 0, 0}) {
        ParDescription d;
        d.types = {type};
        ParEmitter e;
        e.type = type.name;
        e.position[0] = at.x, e.position[1] = at.y, e.position[2] = at.z;
        d.emitters = {e};
        EXPECT_EQ(Read(d, 0), 0);
        return &PartTablesGet()->emitters[0];
    }
    // The parts spawned over frames at the camera distance.
    static int SpawnsOver(int frames, float distance) {
        const int before = Live();
        Distance() = distance;
        Frames(frames);
        return Live() - before;
    }
};

TEST_F(PartEmitters, TwoASecondWithinTheCutOffNoneOutside) {
    struct Case {
        const char* name;
        float cutOff, distance;
        int spawns;  // over 2 s, the last tick just at its end
    };
    const Case cases[] = {
        {"inside the cut-off", 10.0f, 5.0f, 4},
        {"outside the cut-off", 10.0f, 20.0f, 0},
        {"no cut-off", 0.0f, 1000.0f, 4},
    };
    for (const Case& c : cases) {
        PartsReset();
        PartTypesReset();
        ParType type = Steady();
        type.cutOffRadius = c.cutOff;
        Place(type);
        const int spawns = SpawnsOver(120, c.distance);
        EXPECT_GE(spawns, c.spawns) << c.name;
        EXPECT_LE(spawns, c.spawns + 1) << c.name;
    }
    // One every 0.5 s: a quarter second later nothing more, a half second later one more.
    PartsReset();
    PartTypesReset();
    Place(Steady());
    SpawnsOver(1, 0.0f);  // the first tick
    EXPECT_EQ(SpawnsOver(15, 0.0f), 0);
    EXPECT_EQ(SpawnsOver(30, 0.0f), 1);
}

TEST_F(PartEmitters, PeriodsOnAndOffAndCyclesThatRunOut) {
    ParType type = Steady();
    type.onTime = 1.0f;
    type.offTime = 1.0f;
    Place(type);
    const int first = SpawnsOver(60, 0.0f);
    EXPECT_GE(first, 2);
    EXPECT_LE(first, 3);
    EXPECT_EQ(SpawnsOver(55, 0.0f), 0);  // off
    EXPECT_GE(SpawnsOver(65, 0.0f), 2);  // on again

    // Two cycles left: the first period runs, the second frees the emitter as it opens.
    PartsReset();
    PartTypesReset();
    PartEmitter* emitter = Place(type);
    emitter->cyclesLeft = 2;
    const int spawns = SpawnsOver(300, 0.0f);
    EXPECT_GE(spawns, 2);
    EXPECT_LE(spawns, 3);
    EXPECT_EQ(emitter->type, -1);
    EXPECT_EQ(PartTablesGet()->emittersInUse, 0);

    // A stopped slot stands still; enabling it again restarts its emitters.
    PartsReset();
    PartTypesReset();
    Place(Steady());
    EmitterSetRelease(0);
    EXPECT_EQ(SpawnsOver(120, 0.0f), 0);
    EmitterSetLoad(0);
    EXPECT_GE(SpawnsOver(60, 0.0f), 2);
}

TEST_F(PartEmitters, TriggerInsideTheCutOffRunsOnePeriodEachEntry) {
    ParType type = Steady();
    type.onTime = 1.0f;
    type.offTime = 0.5f;
    type.cutOffRadius = 10.0f;
    type.flags |= PARTF_TRIGGER_INSIDE_CUTOFF;
    Place(type);
    EXPECT_EQ(SpawnsOver(60, 20.0f), 0);  // outside
    const int entered = SpawnsOver(60, 5.0f);
    EXPECT_GE(entered, 2);
    EXPECT_LE(entered, 3);
    EXPECT_EQ(SpawnsOver(180, 5.0f), 0);  // held inside: the pause never runs down
    EXPECT_EQ(SpawnsOver(60, 20.0f), 0);
    EXPECT_GE(SpawnsOver(60, 5.0f), 2);  // re-entered
}

TEST_F(PartEmitters, SequentialInstancesAlternateAndSceneKindsChooseTheModel) {
    ZeGScn* scene = Scene(8);
    ParType type = Steady();
    type.instances = {3, 7};
    type.scenes = {0, 0};
    type.distribution = PART_DISTRIBUTION_SEQUENTIAL;
    Place(type);
    Frames(150);  // spawns at 0, 0.5, ... 2.0 s, into slots 0, 1, ... in turn
    ASSERT_GE(Live(), 4);
    for (int slot = 0; slot < Live(); ++slot) {
        const Part& part = PartPool()[slot];
        EXPECT_EQ(part.instance, slot % 2 ? 7 : 3) << slot;
        EXPECT_EQ(part.object, PartSceneModel(scene, part.instance)) << slot;
    }

    struct Case {
        const char* name;
        int16_t instance;
        uint8_t kind;
        bool things;  // a things scene is loaded
        bool spawns;
        bool model;
    };
    const Case cases[] = {
        {"kind 0: the level's scene", 1, 0, false, true, true},
        {"kind 1 without a things scene", 1, 1, false, false, false},
        {"kind 1 with a things scene", 1, 1, true, true, true},
        {"the null instance", 9999, 0, false, true, false},
        {"an instance outside the scene", 50, 0, false, false, false},
        {"an unknown scene kind", 1, 9, false, false, false},
    };
    for (const Case& c : cases) {
        PartsReset();
        PartTypesReset();
        WorldA.vehicleScene = c.things ? Scene(2, true) : nullptr;
        ParType one = Steady();
        one.instances = {c.instance};
        one.scenes = {c.kind};
        Place(one);
        Frames(1);
        EXPECT_EQ(Live(), c.spawns ? 1 : 0) << c.name;
        if (c.spawns) {
            EXPECT_EQ(PartPool()[0].object != nullptr, c.model) << c.name;
        }
    }
}

TEST_F(PartEmitters, RatesAndPeriodsThatCouldHangTheLoop) {
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        float rate, on, randomOn, off, randomOff;
        int most;  // spawns over 1 s at most
    };
    const Case cases[] = {
        {"on time 0", 2.0f, 0.0f, 0.0f, 0.0f, 0.0f, 3},
        {"on and off time 0 at 60 a second", 60.0f, 0.0f, 0.0f, 0.0f, 0.0f, 61},
        {"a negative off time", 2.0f, 0.5f, 0.0f, -5.0f, 0.0f, 3},
        {"a negative random on time", 2.0f, 0.0f, -3.0f, 0.0f, 0.0f, 3},
        {"emits per second 0", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0},
        {"emits per second -1", -1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0},
    };
    for (const Case& c : cases) {
        PartsReset();
        PartTypesReset();
        ParType type = Steady();
        type.emitsPerSecond = c.rate;
        type.onTime = c.on;
        type.randomOnTime = c.randomOn;
        type.offTime = c.off;
        type.randomOffTime = c.randomOff;
        PartEmitter* emitter = Place(type);
        const int spawns = SpawnsOver(60, 0.0f);
        EXPECT_LE(spawns, c.most) << c.name;
        if (c.most > 0) {
            EXPECT_GE(spawns, 1) << c.name;
        }
        EXPECT_TRUE(std::isfinite(emitter->lastEmission) && std::isfinite(emitter->cycleStart) &&
                    std::isfinite(emitter->cycleEnd))
            << c.name;
        EXPECT_LE(emitter->lastEmission, PartClock() + 1.0f) << c.name;
    }
    // A rate that is not a number never reaches the tables through a file; set directly it never ticks.
    PartsReset();
    PartTypesReset();
    PartEmitter* emitter = Place(Steady());
    PartTablesGet()->types[emitter->type].emitsPerSecond = nan;
    EXPECT_EQ(SpawnsOver(60, 0.0f), 0);
}

TEST_F(PartEmitters, SoundsPlayByTheirControls) {
    ParType type = Steady();
    type.onTime = 1.0f;
    type.offTime = 1.0f;
    type.sounds[0] = 10;
    type.soundControls[0] = PART_SOUND_ON_EDGE;
    type.sounds[1] = 11;
    type.soundControls[1] = PART_SOUND_OFF_EDGE;
    type.sounds[2] = 12;
    type.soundControls[2] = PART_SOUND_PER_PART;
    type.sounds[3] = 13;
    type.soundControls[3] = PART_SOUND_CONTINUOUS;
    Place(type, {1, 2, 3});
    Calls().clear();
    const int spawns = SpawnsOver(150, 0.0f);  // 2.5 s: two periods opened, one closed
    std::map<int, int> played, marked;
    for (const PartCall& call : Of("play")) {
        ++played[call.type];
        EXPECT_FLOAT_EQ(call.at.z, 3.0f);
    }
    for (const PartCall& call : Of("mark")) ++marked[call.type];
    EXPECT_EQ(played[10], 2);
    EXPECT_EQ(played[11], 1);
    EXPECT_EQ(played[12], spawns);
    EXPECT_EQ(played[13], 150);  // each frame
    for (int sound = 10; sound <= 13; ++sound) EXPECT_EQ(marked[sound], 150) << sound;
}

TEST_F(PartEmitters, ABlowUpsPartEffectSpawnsOnePartOfItsType) {
    Place(Steady("burst"));
    EmitterSetRelease(0);  // the emitter stands still: only the blow-up spawns
    const int type = PartTypeFind("burst", 0);
    ASSERT_NE(type, -1);
    const ZeVec3 centre{4, 5, 6};
    Part* part = PartTypeSpawnAt(type, &centre);
    ASSERT_NE(part, nullptr);
    EXPECT_FLOAT_EQ(Position(part).y, 5.0f);
    EXPECT_EQ(PartTypeSpawnAt(-1, &centre), nullptr);
    EXPECT_EQ(PartTypeSpawnAt(PART_TYPES, &centre), nullptr);
    EXPECT_EQ(PartTypeSpawnAt(type + 1, &centre), nullptr);  // a free record
    EXPECT_EQ(Live(), 1);
}

TEST_F(PartEmitters, TheClockRebaseKeepsAnEmittersSpacing) {
    // The clock is the process's own and the other cases move it: start this one a second in, with the
    // whole run to the rebase and across it ahead.
    PartClockReset();
    PartClockAdvance(1.0f);
    ParType type = Steady();
    type.onTime = 1e6f;
    Place(type);
    // Run to just below the rebase, then across it, noting each spawn's frame.
    std::vector<int> spawnFrames;
    const int frames = int(901.0f / DT);
    for (int frame = 0; frame < frames; ++frame) {
        const int before = Live();
        PartUpdate(DT);
        if (Live() > before) spawnFrames.push_back(frame);
        if (Live() >= PART_POOL_SIZE - 1) PartsReset();
    }
    EXPECT_LT(PartClock(), 200.0f);  // rebased
    ASSERT_GT(spawnFrames.size(), 1700u);
    for (size_t i = 1; i < spawnFrames.size(); ++i) {
        const int gap = spawnFrames[i] - spawnFrames[i - 1];
        ASSERT_GE(gap, 29) << "spawn " << i;
        ASSERT_LE(gap, 31) << "spawn " << i;
    }
}

}  // namespace
