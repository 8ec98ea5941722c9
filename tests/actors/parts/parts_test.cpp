// The parts: their flight, bounces and ends, the slots they take, the order of their callbacks, their
// draw and off-screen end, and the debris, trails and lights they carry.
#include <functional>

#include "engine/render/zecamera.h"
#include "parts_fixture.h"
#include "support/capacity_cases.h"

namespace {

// What the callbacks saw, in order.
std::vector<std::string>& Seen() {
    // A function-local static, because the callbacks are free functions that get no more than the
    // part and so cannot reach the fixture. It outlives a test, so the log has to be cleared
    // before a new count.
    static std::vector<std::string> seen;
    return seen;
}
// Written by OnPerFrame and read by OnImpact, which runs earlier in a frame than perFrame does, so
// at an impact it still holds the velocity the frame before ended with.
ZeVec3& LastVelocity() {
    static ZeVec3 velocity;
    return velocity;
}
ZeVec3& BeforeImpact() {
    static ZeVec3 velocity;
    return velocity;
}
ZeVec3& ImpactVelocity() {
    static ZeVec3 velocity;
    return velocity;
}
float& MoveStep() {
    static float step;
    return step;
}

void OnPerFrame(Part* part) {
    Seen().push_back("perFrame");
    LastVelocity() = part->velocity;
}
// Records the step and leaves the part's matrix alone, so a part using it stays where it was
// spawned. It is not among the callbacks of Recording().
void OnMove(Part*, float step) {
    Seen().push_back("move");
    MoveStep() = step;
}
void OnImpact(Part* part) {
    Seen().push_back("impact");
    BeforeImpact() = LastVelocity();  // as the last frame left it
    ImpactVelocity() = part->velocity;
}
void OnCharCollision(Part*) { Seen().push_back("charCollision"); }
// The argument becomes part of the logged name: PartKill(part, 7) logs "kill7", while the update's
// own ends log "kill0".
void OnKill(Part*, int how) { Seen().push_back("kill" + std::to_string(how)); }
void OnAfterCollision(Part*) { Seen().push_back("afterCollision"); }
void OnStop(Part*) { Seen().push_back("stop"); }
void OnReplaced(Part*) { Seen().push_back("replaced"); }
// The 0 tells the draw to skip the part. It is hooked up by hand in the one test that needs it.
int OnDrawNone(Part*) {
    Seen().push_back("draw");
    return 0;
}

// The entries are positional. Move and draw stay null because they change what happens instead of
// just observing it: a move callback replaces the ballistic step, and a draw callback decides
// whether the part is drawn.
PartCallbacks Recording() {
    return {OnPerFrame, nullptr, OnImpact, OnCharCollision, OnKill, OnAfterCollision, OnStop, OnReplaced, nullptr};
}

// Compares whole names, each match adding 1. A kill must therefore be asked for with its number:
// "kill0" is found, plain "kill" never is.
int CountOf(const std::string& name) {
    int n = 0;
    for (const std::string& seen : Seen()) n += seen == name;
    return n;
}

class Parts : public PartsTest {
protected:
    // The log is cleared after the base set-up, so a test starts with no entries from the set-up
    // or from the test before it.
    void SetUp() override {
        PartsTest::SetUp();
        Seen().clear();
    }
};

constexpr float EPS = 1e-4f;

// Each row spawns one part in a fresh world and then steps and checks it itself. A row's check may
// rely on the start its own spawn gave, but not on anything a previous row left.
TEST_F(Parts, MotionAsATable) {
    struct Case {
        const char* name;
        bool floor, wall;
        std::function<Part*(Parts&)> spawn;
        std::function<void(Part*)> check;
    };
    // Shared by the rows that need the recorder and a choice of flags. Those rows capture it by
    // reference, which holds because they run inside this same function.
    auto falling = [](Parts& t, ZeVec3 at, ZeVec3 v, uint32_t flags) {
        PartSpawnDesc desc = t.At(at, v);
        desc.flags = flags;
        desc.callbacks = Recording();
        return Spawn(desc);
    };
    const Case cases[] = {
        {"grow-in: 1/30 of the radius at spawn, the full radius 0.5 s later", false, false,
         [](Parts& t) {
             PartSpawnDesc desc = t.At({0, 10, 0});
             // A radius of 1 makes currentRadius read directly as the grown fraction. With no
             // gravity and no terrain, growing is the one thing going on.
             desc.radius = 1.0f;
             desc.gravity = 0;
             desc.flags = PARTF_IGNORE_TERRAIN;
             return Spawn(desc);
         },
         [](Part* part) {
             // The spawn already counts one step of 1/60 s out of the 0.5 s, which is 1/30. After
             // 28 more frames it is 29/30, still short of full, and the 29th completes it.
             EXPECT_NEAR(part->currentRadius, 1.0f / 30.0f, EPS);
             Frames(28);
             EXPECT_LT(part->currentRadius, 1.0f);
             EXPECT_TRUE(part->state & PARTS_GROWING);
             Frames(1);  // 1/60 + 29/60 = 0.5 s of growing
             EXPECT_FLOAT_EQ(part->currentRadius, 1.0f);
             EXPECT_FALSE(part->state & PARTS_GROWING);
         }},
        {"gravity: the height kept in the first step, down 5 dt^2 in the second", false, false,
         [](Parts& t) {
             PartSpawnDesc desc = t.At({0, 10, 0});
             desc.flags = PARTF_IGNORE_TERRAIN;
             return Spawn(desc);
         },
         [](Part* part) {
             Frames(1);
             EXPECT_FLOAT_EQ(part->matrix.m[3][1], 10.0f);
             Frames(1);
             // With a step of 1/60 s the drop is 5/3600, about 0.0014. The tolerance of 1e-6 is
             // about one float step at a height of 10, so a different integration order would
             // show.
             EXPECT_NEAR(part->matrix.m[3][1], 10.0f - 5.0f * DT * DT, 1e-6f);
         }},
        {"a floor bounce keeps 0.75 of each component", true, false,
         [&](Parts& t) {
             return falling(t, {0, 1, 0}, {1, -4, 2}, 0);
         },
         [](Part* part) {
             // Stops at the first frame with an impact, so the two saved velocities belong to the
             // first bounce. The limit of 60 frames keeps a part that never lands from hanging the
             // test; the assert after it then fails.
             for (int i = 0; i < 60 && !CountOf("impact"); ++i) Frames(1);
             ASSERT_EQ(CountOf("impact"), 1);
             const ZeVec3 before = BeforeImpact(), after = ImpactVelocity();
             EXPECT_NEAR(after.x, 0.75f * before.x, EPS);
             // The floor's normal points up, so y also changes sign: 4 down would come back as 3
             // up, while a sideways 2 becomes 1.5 in the same direction.
             EXPECT_NEAR(after.y, -0.75f * before.y, EPS);
             EXPECT_NEAR(after.z, 0.75f * before.z, EPS);
             EXPECT_NEAR(part->impactNormal.y, 1.0f, EPS);
             EXPECT_FALSE(part->state & PARTS_STOPPED);
         }},
        {"a slow floor impact stops the part where it lands", true, false,
         [&](Parts& t) {
             // The centre starts 0.05 above its resting height of 0.1, with little speed, so the
             // part settles well within the 30 frames of the check.
             return falling(t, {0, 0.15f, 0}, {0, -0.3f, 0}, 0);
         },
         [](Part* part) {
             Frames(30);
             // Exactly one stop over the 30 frames: a part at rest must not report its stop again
             // in later frames.
             EXPECT_EQ(CountOf("stop"), 1);
             EXPECT_TRUE(part->state & PARTS_STOPPED);
             EXPECT_TRUE(part->state & PARTS_ALIVE);
             EXPECT_NEAR(part->matrix.m[3][1], 0.1f, 1e-3f);  // the radius above the floor
         }},
        {"a wall turns the horizontal speed back and keeps the vertical", true, true,
         [&](Parts& t) {
             PartSpawnDesc desc = t.At({4, 2, 0}, {6, 0, 0});
             // Without gravity the speed into the wall is still the 6 it was spawned with, so the
             // expected value is -0.75 * 6 = -4.5 and the vertical speed stays 0.
             desc.gravity = 0;
             desc.callbacks = Recording();
             return Spawn(desc);
         },
         [](Part* part) {
             for (int i = 0; i < 60 && !CountOf("impact"); ++i) Frames(1);
             ASSERT_EQ(CountOf("impact"), 1);
             EXPECT_NEAR(part->impactNormal.x, -1.0f, EPS);
             EXPECT_NEAR(ImpactVelocity().x, -4.5f, EPS);
             EXPECT_NEAR(ImpactVelocity().y, 0.0f, EPS);
         }},
        {"No Bounce stops the part at its impact", true, false,
         [&](Parts& t) {
             // The same fall speed of 4 bounces in the floor bounce row, so it is the flag that
             // makes this part stop.
             return falling(t, {0, 1, 0}, {0, -4, 0}, PARTF_NO_BOUNCE);
         },
         [](Part* part) {
             Frames(30);
             EXPECT_EQ(CountOf("stop"), 1);
             // The impact is still reported to its callback when the flag turns it into a stop.
             EXPECT_EQ(CountOf("impact"), 1);
             EXPECT_TRUE(part->state & PARTS_STOPPED);
             EXPECT_GT(part->matrix.m[3][1], 0.0f);
         }},
        {"Die when stopped ends the part once it stops", true, false,
         [&](Parts& t) {
             // The same drop as in the slow impact row, where the part stays alive after its stop.
             // The flag is the one difference.
             return falling(t, {0, 0.15f, 0}, {0, -0.3f, 0}, PARTF_DIE_WHEN_STOPPED);
         },
         [](Part* part) {
             Frames(30);
             EXPECT_EQ(CountOf("stop"), 1);
             EXPECT_EQ(CountOf("kill0"), 1);
             // Reading the part after its end is fine because the pointer refers to a pool slot,
             // which stays in place. A state of 0 marks the slot as free.
             EXPECT_EQ(part->state, 0u);  // the slot is free
         }},
        {"below the floor height", false, false,
         [&](Parts& t) {
             PartSpawnDesc desc = t.At({0, 5.1f, 0}, {0, -3, 0});
             // The part ignores the terrain, so this height stops nothing and just sets a state
             // bit. At 3 units a second it sinks 0.05 per frame: about 5.05 after one frame, and
             // under 5 after four.
             desc.floorHeight = 5.0f;
             desc.flags = PARTF_IGNORE_TERRAIN;
             return Spawn(desc);
         },
         [](Part* part) {
             Frames(1);
             EXPECT_FALSE(part->state & PARTS_BELOW_FLOOR);
             Frames(3);
             EXPECT_TRUE(part->state & PARTS_BELOW_FLOOR);
         }},
        {"shrink-out ends the part when its timer runs out", false, false,
         [](Parts& t) {
             PartSpawnDesc desc = t.At({0, 10, 0});
             desc.flags = PARTF_IGNORE_TERRAIN;
             desc.callbacks = Recording();
             Part* part = Spawn(desc);
             // The part is put into its shrink by hand, half-way through: 0.25 s left of the 0.5
             // s. Growing has to be cleared too, since the part was spawned growing.
             part->state = (part->state & ~PARTS_GROWING) | PARTS_SHRINKING;
             part->growTimer = 0.25f;
             return part;
         },
         [](Part* part) {
             Frames(1, 0.125f);
             // The timer now runs down: 0.125 s left of 0.5 s is a quarter of the radius of 0.1,
             // so 0.025.
             EXPECT_FLOAT_EQ(part->currentRadius, 0.125f / 0.5f * 0.1f);
             Frames(1, 0.125f);
             EXPECT_EQ(CountOf("kill0"), 1);
         }},
        {"life counts down and ends the part", false, false,
         [](Parts& t) {
             PartSpawnDesc desc = t.At({0, 10, 0});
             desc.flags = PARTF_IGNORE_TERRAIN;
             // Life and step are both exact in binary, so four steps of 0.125 s reach zero without
             // rounding. After three there is still 0.125 s left and the part must be alive.
             desc.life = 0.5f;
             desc.callbacks = Recording();
             return Spawn(desc);
         },
         [](Part* part) {
             Frames(3, 0.125f);
             EXPECT_TRUE(part->state & PARTS_ALIVE);
             EXPECT_EQ(CountOf("kill0"), 0);
             Frames(1, 0.125f);
             EXPECT_EQ(CountOf("kill0"), 1);
         }},
        {"Ignore Terrain falls through the floor", true, false,
         [&](Parts& t) {
             return falling(t, {0, 1, 0}, {0, -4, 0}, PARTF_IGNORE_TERRAIN);
         },
         [](Part* part) {
             Frames(30);
             EXPECT_EQ(CountOf("impact"), 0);
             // The starting speed alone takes it from 1 down to 1 - 4 * 0.5 = -1 in the 30 frames,
             // and gravity takes it further.
             EXPECT_LT(part->matrix.m[3][1], -1.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PartsReset();
        // The terrain of the previous row is dropped first, so rows without a floor do not inherit
        // one. The log is cleared after the reset, so nothing the reset may cause is counted.
        TerrainSetCurrent(nullptr);
        top = buffer;
        if (c.floor) Ground(c.wall);
        Seen().clear();
        Part* part = c.spawn(*this);
        ASSERT_NE(part, nullptr);
        // A failed ASSERT inside a check leaves just that lambda, so the remaining rows still run.
        // The null check above is in the test body and ends the whole test.
        c.check(part);
    }
}

// The module's fixed lists filled through the public calls to their capacity and one past: the pool of 32
// parts (a 33rd spawn replaces the cursor's part once; with every part kept it is refused and reported) and
// the 4 collect ids of parts that landed in one frame (a fifth is reported and kept out). The address
// sanitizer watches the module's arrays.
TEST_F(Parts, TheModulesListsAtTheirCapacityAndOnePast) {
    const std::vector<CapacityCase> cases = {
        {"the pool", PART_POOL_SIZE, nullptr,
         [&](int n) {
             PartSpawnDesc desc = At({0, 10, 0});
             desc.flags = PARTF_IGNORE_TERRAIN;
             desc.callbacks = Recording();
             // A reset pool hands out its slots in order from slot 0, which is what lets the next
             // spawn's victim be known in advance.
             for (int i = 0; i < PART_POOL_SIZE; ++i) ASSERT_EQ(Spawn(desc), &PartPool()[i]);
             if (n > PART_POOL_SIZE) {
                 EXPECT_EQ(Spawn(desc), &PartPool()[0]);
                 // The cursor has come round to slot 0. Its old part hears that it was replaced
                 // before it hears its kill, and the number of live parts stays at 32.
                 EXPECT_EQ(Seen(), (std::vector<std::string>{"replaced", "kill0"}));
             } else {
                 EXPECT_TRUE(Seen().empty());
             }
             EXPECT_EQ(Live(), PART_POOL_SIZE);
         }},
        {"the pool with every part kept", PART_POOL_SIZE, "all 32 part slots are alive and kept",
         [&](int n) {
             PartSpawnDesc kept = At({0, 10, 0});
             kept.flags = PARTF_IGNORE_TERRAIN | PARTF_SLOT_KEPT;
             for (int i = 0; i < PART_POOL_SIZE; ++i) ASSERT_NE(Spawn(kept), nullptr);
             if (n > PART_POOL_SIZE) {
                 // Unlike in the plain pool case, there is no part that may be given up, so the
                 // caller gets null and has to cope with it.
                 EXPECT_EQ(Spawn(kept), nullptr);
             }
             // A free slot is taken before any live one (the cursor stands at slot 0, which is alive).
             PartKill(&PartPool()[5], 0);
             PartSpawnDesc plain = At({1, 10, 0});
             plain.flags = PARTF_IGNORE_TERRAIN;
             EXPECT_EQ(Spawn(plain), &PartPool()[5]);
             EXPECT_EQ(Live(), PART_POOL_SIZE);
         }},
        // Parts that report their collect id when they land, all landing in the same frame.
        {"the landed collect ids", PART_LANDED_IDS, "the landed list is full",
         [&](int n) {
             Ground();
             for (int i = 0; i < n; ++i) {
                 // The parts share height and speed, so they land in the same frame, and they
                 // differ in x, so they lie side by side.
                 PartSpawnDesc desc = At({float(i), 0.15f, 0}, {0, -0.3f, 0});
                 desc.flags = PARTF_REPORT_COLLECT | PARTF_NO_BOUNCE;
                 Part* part = Spawn(desc);
                 ASSERT_NE(part, nullptr);
                 // The state bit and the collect id are set on the part itself after the spawn,
                 // before any frame has run.
                 part->state |= PARTS_END_WITH_STOP;
                 part->collectId = int16_t(100 + i);
             }
             // Sized to exactly the capacity, so in the run with five parts a fifth id copied out
             // would write past its end.
             int16_t ids[PART_LANDED_IDS] = {};
             int landed = 0;
             // Leaves at the first frame that reports a landing. A count of 4 then shows that they
             // were reported together and not gathered over several frames.
             for (int frame = 0; frame < 60 && landed == 0; ++frame) {
                 Frames(1);
                 landed = PartLandedCollectIds(ids);
             }
             ASSERT_EQ(landed, PART_LANDED_IDS);
             // The ids come in spawn order, 100 to 103. In the run with one part more, 104 is the
             // one left out.
             for (int i = 0; i < PART_LANDED_IDS; ++i) EXPECT_EQ(ids[i], 100 + i);
         }},
    };
    // Each run has to start from an empty pool, because the pool cases expect the first spawn in
    // slot 0, and from an empty log, because they compare it whole.
    RunCapacityCases(cases, reports, [] {
        PartsReset();
        Seen().clear();
    });
}

TEST_F(Parts, SpawnsWithoutAPlaceOrAnObjectAreRefused) {
    PartsReset();
    ZeGScn* scene = Scene(1);
    ZeGobj* box = PartSceneModel(scene, 0);
    ASSERT_NE(box, nullptr);
    const ZeVec3 source{3, 4, 5};
    struct Refusal {
        const char* name;
        std::function<void(PartSpawnDesc&)> change;
        bool spawns;
    };
    // Each row changes a description that spawns as it stands, as the last row shows, so a refusal
    // comes from that row's change. Instance 9999 passes without an object where instance 5 does
    // not.
    const Refusal refusals[] = {
        {"no matrix and no position source", [](PartSpawnDesc& d) { d.matrix = nullptr; }, false},
        {"a position source alone", [&](PartSpawnDesc& d) { d.matrix = nullptr, d.positionSource = &source; }, true},
        {"instance 5 without an object", [](PartSpawnDesc& d) { d.instance = 5; }, false},
        {"instance 5 with its object", [&](PartSpawnDesc& d) { d.instance = 5, d.object = box; }, true},
        {"the null instance 9999", [](PartSpawnDesc& d) { d.instance = 9999; }, true},
        {"no instance", [](PartSpawnDesc&) {}, true},
    };
    for (const Refusal& r : refusals) {
        PartSpawnDesc desc = At({0, 10, 0});
        r.change(desc);
        Part* part = Spawn(desc);
        EXPECT_EQ(part != nullptr, r.spawns) << r.name;
        // One spawning row has no matrix, the one with a position source, so 3 and 5 here are the
        // x and z of that source.
        if (part && !desc.matrix) {
            EXPECT_FLOAT_EQ(Position(part).x, 3.0f);
            EXPECT_FLOAT_EQ(Position(part).z, 5.0f);
        }
    }
}

// A replaced part whose callback spawns its successor: the successor never takes the slot being
// replaced, and a part spawned during the update moves from the next frame.
Part* s_spawnedByCallback;
PartSpawnDesc s_successor;
// The callback gets just the dying or updated part, so the description goes in and the new part
// comes out through file-level variables. s_successor has to be filled before a callback can fire.
void SpawnSuccessor(Part*) { s_spawnedByCallback = PartSpawn(&s_successor); }

TEST_F(Parts, ASpawnFromACallbackNeverTakesABusySlot) {
    PartSpawnDesc desc = At({0, 10, 0});
    desc.flags = PARTF_IGNORE_TERRAIN;
    for (int i = 0; i < PART_POOL_SIZE; ++i) ASSERT_NE(Spawn(desc), nullptr);
    PartPool()[0].callbacks.replaced = SpawnSuccessor;
    // Copied from the description, which does not carry SpawnSuccessor, so a successor does not
    // spawn one of its own and the nesting ends after one level.
    s_successor = desc;
    s_spawnedByCallback = nullptr;
    // The pool is full, so this spawn replaces slot 0, and the callback asks for another slot
    // while slot 0 is being handed over. The nested spawn has to choose a different one.
    Part* part = Spawn(desc);
    ASSERT_EQ(part, &PartPool()[0]);
    ASSERT_NE(s_spawnedByCallback, nullptr);
    EXPECT_NE(s_spawnedByCallback, part);
    EXPECT_TRUE(s_spawnedByCallback->state & PARTS_ALIVE);

    PartsReset();
    Part* spawner = Spawn(desc);
    spawner->callbacks.perFrame = SpawnSuccessor;
    s_spawnedByCallback = nullptr;
    Frames(1);
    Part* child = s_spawnedByCallback;
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child, spawner);
    EXPECT_EQ(child->age, 0.0f);  // spawned during the pass: not moved in it
    // Unhooked before the next frame, or the spawner would spawn again in it. The child now takes
    // part in the pass from its start and ages by one step.
    spawner->callbacks.perFrame = nullptr;
    Frames(1);
    EXPECT_FLOAT_EQ(child->age, DT);
}

void KillFromCallback(Part* part) { PartKill(part, 7); }

// However a life ends, and even when two ends meet, the kill callback, the emitter's release and
// the die debris must each happen exactly once.
TEST_F(Parts, OneEndPerLife) {
    PartSpawnDesc desc = At({0, 10, 0});
    desc.flags = PARTF_IGNORE_TERRAIN;
    desc.emitterDebris = 4;
    desc.dieDebris = 9;
    desc.callbacks = Recording();
    struct Case {
        const char* name;
        std::function<void(Part*)> end;
    };
    const Case cases[] = {
        {"two kills", [](Part* p) { PartKill(p, 3), PartKill(p, 3); }},
        {"a callback's kill, then the update's end",
         [](Part* p) {
             // Replaces the recorder's perFrame, so the part is killed from inside its own update,
             // which then has to notice that the part is already gone.
             p->callbacks.perFrame = KillFromCallback;
             Frames(1);
         }},
        {"an alive bit cleared by someone",
         [](Part* p) {
             // No PartKill here: the next update finds the slot without its alive bit and must
             // still carry out the complete end.
             p->state &= ~PARTS_ALIVE;
             Frames(1);
         }},
    };
    for (const Case& c : cases) {
        PartsReset();
        Calls().clear();
        Seen().clear();
        Part* part = Spawn(desc);
        ASSERT_NE(part, nullptr);
        // Read before the end, to compare with the handle that is released.
        const int32_t emitter = part->emitter;
        c.end(part);
        // One more frame, so that an end wrongly carried out a second time would appear in the
        // counts.
        Frames(1);
        int kills = 0;
        // Matches the beginning of the name, since the number after "kill" differs between the
        // rows.
        for (const std::string& seen : Seen()) kills += seen.rfind("kill", 0) == 0;
        EXPECT_EQ(kills, 1) << c.name;
        EXPECT_EQ(Of("release").size(), 1u) << c.name;
        // The size check above lets the test go on when it fails, so this one guards the read of
        // the first element.
        ASSERT_FALSE(Of("release").empty());
        EXPECT_EQ(Of("release")[0].handle, emitter) << c.name;
        const std::vector<PartCall> dies = Of("once");
        ASSERT_EQ(dies.size(), 1u) << c.name;
        EXPECT_EQ(dies[0].type, 9) << c.name;
        EXPECT_EQ(part->state, 0u) << c.name;
    }
}

TEST_F(Parts, CallbackOrderInAFrameWithAnImpact) {
    Ground();
    PartSpawnDesc desc = At({0, 0.15f, 0}, {0, -0.3f, 0});
    desc.flags = PARTF_COLLIDE_CHARACTERS;
    desc.callbacks = Recording();
    Part* part = Spawn(desc);
    ASSERT_NE(part, nullptr);
    for (int i = 0; i < 30 && !CountOf("impact"); ++i) {
        // Clearing before every frame leaves the callbacks of the last frame alone, the one with
        // the impact.
        Seen().clear();
        Frames(1);
    }
    // perFrame comes last, which is why OnImpact can still read the previous frame's velocity. The
    // first touch is a bounce here, since no stop is listed; a later one brings the part to rest.
    EXPECT_EQ(Seen(), (std::vector<std::string>{"impact", "charCollision", "afterCollision", "perFrame"}));
    // The frame it stops in: the stop before the impact's own callback.
    for (int i = 0; i < 120 && !CountOf("stop"); ++i) {
        Seen().clear();
        Frames(1);
    }
    EXPECT_EQ(Seen(), (std::vector<std::string>{"stop", "impact", "charCollision", "afterCollision", "perFrame"}));

    // A move callback replaces the ballistic step and gets the frame's seconds.
    PartsReset();
    PartSpawnDesc moved = At({0, 10, 0}, {1, 0, 0});
    moved.flags = PARTF_IGNORE_TERRAIN;
    moved.callbacks.move = OnMove;
    part = Spawn(moved);
    Frames(1);
    EXPECT_FLOAT_EQ(MoveStep(), DT);
    // OnMove moves nothing, so x is still 0 despite a speed of 1. The ballistic step would have
    // shown as about 0.017.
    EXPECT_FLOAT_EQ(Position(part).x, 0.0f);
}

TEST_F(Parts, OffScreenEnds) {
    ZeGScn* scene = Scene(1);
    ZeGobj* box = PartSceneModel(scene, 0);
    ASSERT_NE(box, nullptr);
    RenderQueue();
    struct Case {
        const char* name;
        ZeVec3 at;
        bool object;
        uint32_t flags;
        uint32_t state;
        int keep;
        bool survives;
    };
    // Positive z is in front of the camera. The keep-off-screen flag saves a part behind it, but
    // no longer once the part is also below its floor height.
    const Case cases[] = {
        {"in view", {0, 0, 10}, true, 0, 0, 0, true},
        {"behind the camera", {0, 0, -10}, true, 0, 0, 0, false},
        {"behind, kept while paused", {0, 0, -10}, true, 0, 0, 1, true},
        {"behind, Don't die when off-screen", {0, 0, -10}, true, PARTF_KEEP_OFF_SCREEN, 0, 0, true},
        {"behind and below the floor", {0, 0, -10}, true, PARTF_KEEP_OFF_SCREEN, PARTS_BELOW_FLOOR, 0, false},
        {"no object, its sphere in view", {0, 0, 10}, false, 0, 0, 0, true},
        {"no object, its sphere behind", {0, 0, -10}, false, 0, 0, 0, false},
        {"Disable Draw is never judged", {0, 0, -10}, true, PARTF_DISABLE_DRAW, 0, 0, true},
    };
    for (const Case& c : cases) {
        PartsReset();
        PartSpawnDesc desc = At(c.at);
        desc.flags = PARTF_IGNORE_TERRAIN | c.flags;
        if (c.object) desc.object = box, desc.instance = 0;
        Part* part = Spawn(desc);
        // No simulation frame runs in this test, so the below-floor bit is set by hand.
        part->state |= c.state;
        DrawFrame(c.keep);
        EXPECT_EQ((part->state & PARTS_ALIVE) != 0, c.survives) << c.name;
        // Surviving and being drawn are separate: a part without an object can survive with its
        // sphere in view and still gets no drawn bit.
        const bool seen = c.object && !(c.flags & PARTF_DISABLE_DRAW) && c.at.z > 0;
        EXPECT_EQ(part->state & (PARTS_DRAWN | PARTS_DRAWN_ALSO), seen ? uint32_t(PARTS_DRAWN | PARTS_DRAWN_ALSO) : 0u)
            << c.name;
    }

    // A draw callback answering 0 skips the part: not drawn, and not ended for it.
    PartsReset();
    // Behind the camera, where the second row of the table loses its part. Surviving here is
    // therefore due to the callback's answer.
    PartSpawnDesc desc = At({0, 0, -10});
    desc.object = box;
    desc.instance = 0;
    desc.callbacks.draw = OnDrawNone;
    Part* part = Spawn(desc);
    DrawFrame(0);
    EXPECT_EQ(CountOf("draw"), 1);
    EXPECT_TRUE(part->state & PARTS_ALIVE);
    EXPECT_FALSE(part->state & PARTS_DRAWN);
}

TEST_F(Parts, FindNear) {
    PartSpawnDesc desc = At({10, 0, 0});
    desc.flags = PARTF_IGNORE_TERRAIN | PARTF_DAMAGE_CHARACTERS;
    desc.owner = 7;
    // No frame has run, so the part has barely begun to grow, yet a point 0.4 away is found with a
    // search radius of 0.1. The reach thus uses the full 0.5, not currentRadius.
    desc.radius = 0.5f;
    Part* part = Spawn(desc);
    // Distances from the part at x = 10 are 10, 0.4 and 1.4. The last is within 0.5 + 1.0 = 1.5,
    // though out of reach of either radius alone.
    const ZeVec3 far{0, 0, 0}, near{10.4f, 0, 0}, touching{11.4f, 0, 0};
    const ZeVec3 wideMin{-20, -20, -20}, wideMax{20, 20, 20}, elsewhereMin{-20, -20, -20}, elsewhereMax{5, 5, 5};
    struct Case {
        const char* name;
        uintptr_t owner;
        std::vector<ZeVec3> points;
        float radius;
        const ZeVec3 *boxMin, *boxMax;
        // The part must hold every bit of the mask: one held bit of two is not enough. A mask of 0
        // asks for nothing.
        uint32_t mask;
        bool found;
    };
    const Case cases[] = {
        {"within the radii", 1, {near}, 0.1f, &wideMin, &wideMax, 0, true},
        {"the caller's own part", 7, {near}, 0.1f, &wideMin, &wideMax, 0, false},
        {"out of reach", 1, {far}, 0.1f, &wideMin, &wideMax, 0, false},
        {"reach is both radii", 1, {touching}, 1.0f, &wideMin, &wideMax, 0, true},
        {"any point of several", 1, {far, near}, 0.1f, &wideMin, &wideMax, 0, true},
        {"boxes apart", 1, {near}, 0.1f, &elsewhereMin, &elsewhereMax, 0, false},
        {"the mask held", 1, {near}, 0.1f, &wideMin, &wideMax, PARTF_DAMAGE_CHARACTERS, true},
        {"the mask not held", 1, {near}, 0.1f, &wideMin, &wideMax, PARTF_DAMAGE_CHARACTERS | PARTF_THROWN, false},
    };
    for (const Case& c : cases) {
        Part* found =
            PartFindNear(c.owner, c.points.data(), int(c.points.size()), c.radius, c.boxMin, c.boxMax, c.mask);
        EXPECT_EQ(found, c.found ? part : nullptr) << c.name;
    }
}

TEST_F(Parts, RandomSpinPicksTwoDifferentAxes) {
    PartSpawnDesc desc = At({0, 10, 0});
    Part* part = Spawn(desc);
    // Axes are numbered from 1 to 3, so index 0 stays unused.
    int seenAxis[4] = {};
    for (int i = 0; i < 500; ++i) {
        PartRandomSpin(part);
        const int a = part->randomSpinAxis[0], b = part->randomSpinAxis[1];
        ASSERT_GE(a, 1);
        ASSERT_LE(a, 3);
        ASSERT_GE(b, 1);
        ASSERT_LE(b, 3);
        ASSERT_NE(a, b);
        ++seenAxis[a];
        for (int32_t speed : part->randomSpinSpeed) {
            ASSERT_GE(speed, -65536);
            ASSERT_LE(speed, 65536);
        }
    }
    // Counts come from the first axis of each pair, so this asks that every axis has come up as
    // the first one at least once in the 500 picks.
    for (int axis = 1; axis <= 3; ++axis) EXPECT_GT(seenAxis[axis], 0) << axis;

    // The spins turn the part but never move it; the ordered spin stays within the variation.
    desc.flags = PARTF_IGNORE_TERRAIN | PARTF_ROTATE_RANDOMLY | PARTF_ORDERED_ROTATE;
    desc.gravity = 0;
    desc.spin[0] = 1000;
    desc.spin[2] = -2000;
    part = Spawn(desc);
    EXPECT_LE(std::abs(part->orderedSpin[0]), 1000);
    // The description leaves this axis at 0, so there is nothing to vary and the result is exactly
    // 0. For the others the given spin bounds the size, and the sign may differ.
    EXPECT_EQ(part->orderedSpin[1], 0);
    EXPECT_LE(std::abs(part->orderedSpin[2]), 2000);
    // A copy, because the frames change the part's matrix in place.
    const ZeMtx before = part->matrix;
    Frames(10);
    EXPECT_FLOAT_EQ(Position(part).y, 10.0f);
    EXPECT_NE(memcmp(before.m, part->matrix.m, sizeof before.m), 0);
}

TEST_F(Parts, EmitterTrailsDebrisAndLight) {
    Ground();
    PartSpawnDesc desc = At({0, 3, 0}, {2, 0, 0});
    desc.flags = PARTF_HAS_EMITTER | PARTF_HAS_TRAILS | PARTF_TRAILS_STOP;
    desc.emitterDebris = 4;
    desc.trailType[1] = 6;
    // Emitted as a whole number: 30.9 is cut to 30, not rounded to 31.
    desc.trailRate[1] = 30.9f;
    desc.impactDebris = 8;
    Part* part = Spawn(desc);
    ASSERT_EQ(Of("create").size(), 1u);
    const PartCall create = Of("create")[0];
    EXPECT_EQ(create.type, 4);
    EXPECT_FLOAT_EQ(create.at.y, 3.0f);
    EXPECT_EQ(part->emitter, create.handle);
    ASSERT_EQ(Of("prewarm").size(), 1u);
    EXPECT_EQ(Of("prewarm")[0].seconds, 0.0f);

    // Drops the calls made by the spawn, so the counts that follow are those of a single frame.
    Calls().clear();
    Frames(1);
    const std::vector<PartCall> moves = Of("move"), orients = Of("orient"), trails = Of("trail");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_FLOAT_EQ(moves[0].at.x, Position(part).x);
    ASSERT_EQ(orients.size(), 1u);
    EXPECT_NEAR(orients[0].matrix.m[2][0], 1.0f, 0.01f);  // facing away from the flight: row 2 along it
    ASSERT_EQ(trails.size(), 1u);
    EXPECT_EQ(trails[0].type, 6);
    EXPECT_EQ(trails[0].value, 30);
    EXPECT_FLOAT_EQ(trails[0].seconds, DT);
    EXPECT_TRUE(Of("hide").empty());

    // Hidden: the emitter hides, the trails stop.
    part->flags |= PARTF_DISABLE_DRAW;
    Calls().clear();
    Frames(1);
    ASSERT_EQ(Of("hide").size(), 1u);
    EXPECT_EQ(Of("hide")[0].value, 1);
    EXPECT_TRUE(Of("trail").empty());
    // Shown again before the flight goes on, since a hidden part emits no trails and would make
    // the later trail check pass for the wrong reason.
    part->flags &= ~PARTF_DISABLE_DRAW;

    // The impact debris is emitted once, turned to the floor's normal; once stopped, trails that stop
    // with the part stop and the emitter keeps its facing.
    Calls().clear();
    // Runs until the part rests, at most 600 frames. Emitter and trail calls pile up in the log
    // meanwhile, so the impact debris is picked out by its "once" calls.
    for (int i = 0; i < 600 && !(part->state & PARTS_STOPPED); ++i) Frames(1);
    ASSERT_TRUE(part->state & PARTS_STOPPED);
    const std::vector<PartCall> impacts = Of("once");
    ASSERT_FALSE(impacts.empty());
    EXPECT_EQ(impacts[0].type, 8);
    bool turned = false;
    // The flying emitter is oriented in the same log, so the handle tells the two apart. An
    // m[1][1] of 1 means the debris has its up row along the floor's normal.
    for (const PartCall& call : Calls())
        if (call.what == "orient" && call.handle == impacts[0].handle)
            turned = std::fabs(call.matrix.m[1][1] - 1.0f) < EPS;
    EXPECT_TRUE(turned);
    part->velocity = {0, 0, 0};
    Calls().clear();
    Frames(1);
    EXPECT_TRUE(Of("trail").empty());
    EXPECT_TRUE(Of("orient").empty());  // no velocity: the emitter keeps its facing
    // A resting part still places its emitter once a frame, even though it no longer turns it.
    EXPECT_EQ(Of("move").size(), 1u);
}

TEST_F(Parts, ALightOfTheLevelSetFollowsThePart) {
    // Static, so that it stays valid while the hook points to it, and zeroed, so that the lights
    // not filled in below count as empty.
    static RtlLightSet set{};
    set.lights[3].kind = RTL_POINT;
    set.lights[3].colourA = {1, 0.5f, 0};
    set.lights[3].inner = 2;
    set.lights[3].outer = 6;
    PartLightHook(&set);
    // Compared after each kill, so a light that was not given back would show as a count one
    // higher.
    const int before = RtlDynamicLightsInUse();
    struct Case {
        const char* name;
        uint32_t flags;
        int light;
        bool lit;
    };
    const Case cases[] = {
        {"a light of the set", PARTF_REAL_TIME_LIGHTING, 3, true},
        {"without Real Time Lighting", 0, 3, false},
        {"an empty light of the set", PARTF_REAL_TIME_LIGHTING, 4, false},
        {"an index outside the set", PARTF_REAL_TIME_LIGHTING, 500, false},
    };
    for (const Case& c : cases) {
        PartsReset();
        PartSpawnDesc desc = At({1, 2, 3});
        desc.flags = PARTF_IGNORE_TERRAIN | c.flags;
        desc.gravity = 0;
        desc.light = c.light;
        Part* part = Spawn(desc);
        EXPECT_EQ(part->light != -1, c.lit) << c.name;
        if (!c.lit) continue;
        // The pointer is kept across the frames below, so the position checks read the very light
        // the part took at its spawn.
        const RtlLight* light = RtlDynamicLight(part->light);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->kind, RTL_POINT);
        EXPECT_FLOAT_EQ(light->colourA.y, 0.5f);
        EXPECT_FLOAT_EQ(light->outer, 6.0f);
        Frames(1);
        EXPECT_FLOAT_EQ(light->position.z, 3.0f);
        part->flags |= PARTF_DISABLE_DRAW;
        Frames(1);
        // Hiding does not give the light back: the part still owns it, and the kill below is what
        // returns it.
        EXPECT_FLOAT_EQ(light->position.x, 10000.0f);  // parked while hidden
        PartKill(part, 0);
        EXPECT_EQ(part->light, -1);
        EXPECT_EQ(RtlDynamicLightsInUse(), before) << c.name;
    }
    PartsReset();
    PartLightHook(nullptr);
    PartSpawnDesc desc = At({1, 2, 3});
    desc.flags = PARTF_REAL_TIME_LIGHTING;
    desc.light = 3;
    // Index 3 gave a light while the set was hooked, so it is the missing set that refuses it
    // here.
    EXPECT_EQ(Spawn(desc)->light, -1);  // no light set
}

TEST_F(Parts, EffectLists) {
    DebrisTypes() = {{"spark", 3}, {"smoke", 11}};
    static EffectList list;
    // The null ends the table; the builder is given no length.
    const char* const names[] = {"spark", "missing", "smoke", nullptr};
    // An unknown name still takes up its entry, with type -1, so the indices keep matching the
    // name table: 0 gives 3, 1 gives nothing and 2 gives 11.
    EXPECT_EQ(EffectListBuild(&list, names), 3);
    EXPECT_EQ(list.entries[1].debrisType, -1);
    const ZeVec3 at{1, 2, 3};
    struct Case {
        const char* name;
        EffectList* list;
        int index;
        int type;  // emitted, -1 nothing
    };
    const Case cases[] = {
        {"the first entry", &list, 0, 3},   {"a missing name", &list, 1, -1},    {"the last entry", &list, 2, 11},
        {"past the entries", &list, 3, -1}, {"a negative index", &list, -1, -1}, {"past the list", &list, 9999, -1},
        {"no list", nullptr, 0, -1},
    };
    for (const Case& c : cases) {
        Calls().clear();
        // An index outside the entries, an unknown name and a null list all end quietly, with
        // nothing emitted.
        EffectSpawn(c.list, c.index, &at);
        const std::vector<PartCall> once = Of("once");
        if (c.type == -1) {
            EXPECT_TRUE(once.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(once.size(), 1u) << c.name;
        EXPECT_EQ(once[0].type, c.type) << c.name;
        EXPECT_EQ(once[0].value, 1) << c.name;
        EXPECT_FLOAT_EQ(once[0].at.z, 3.0f) << c.name;
    }
    Calls().clear();
    LevelDebrisEmit(&list, 2, &at);
    ASSERT_EQ(Of("once").size(), 1u);
    EXPECT_EQ(Of("once")[0].type, 11);

    // One effect particle of the kind's type, looked up once.
    DebrisTypes()["particle_144"] = 21;
    Calls().clear();
    // The first spawn finds type 21 by the name "particle_144". The name is then erased, so the
    // second spawn can get 21 just from what was kept.
    EffectParticleSpawn(144, &at, nullptr, 0.075f, 1.0f);
    DebrisTypes().erase("particle_144");
    EffectParticleSpawn(144, &at, nullptr, 0.075f, 1.0f);
    const std::vector<PartCall> counts = Of("count");
    ASSERT_EQ(counts.size(), 2u);
    EXPECT_EQ(counts[1].type, 21);
    EXPECT_EQ(counts[1].value, 1);
}

// The effects module's fixed lists filled to their capacity and one past: an effect list keeps 64 names
// (the rest reported and left out), and the particle kinds list keeps 16 kinds with their debris types (a
// 17th is reported once and looked up again on every spawn).
TEST_F(Parts, TheEffectListsAtTheirCapacityAndOnePast) {
    const ZeVec3 at = {0, 1, 0};
    const std::vector<CapacityCase> cases = {
        {"an effect list's names", EFFECT_LIST_SIZE, "more than 64 effect names",
         [](int n) {
             DebrisTypes() = {{"spark", 3}, {"smoke", 11}};
             std::vector<std::string> names(size_t(n), "spark");
             // The last name that fits differs from the rest, so type 11 in the last entry shows
             // that it was filled from its own name. In the run with 65 names the one left out is
             // a "spark".
             names[EFFECT_LIST_SIZE - 1] = "smoke";
             std::vector<const char*> table;
             // These pointers lead into the strings of names, which must not be changed or
             // destroyed before the build.
             for (const std::string& name : names) table.push_back(name.c_str());
             table.push_back(nullptr);
             static EffectList list;
             EXPECT_EQ(EffectListBuild(&list, table.data()), EFFECT_LIST_SIZE);
             EXPECT_EQ(list.entries[EFFECT_LIST_SIZE - 1].debrisType, 11);
         }},
        {"the particle kinds", 16, "the kinds list holds 16; kind 16",
         [&](int n) {
             for (int kind = 0; kind < n; ++kind) DebrisTypes()["particle_" + std::to_string(kind)] = 30 + kind;
             // This first round makes the module look up and keep the kinds; the round after the
             // names are erased shows which were kept.
             for (int kind = 0; kind < n; ++kind) EffectParticleSpawn(kind, &at, nullptr, 0.075f, 1.0f);
             // The types are forgotten by the name table: the kept kinds still find theirs, the one past
             // finds none and is not reported again.
             for (int kind = 0; kind < n; ++kind) DebrisTypes().erase("particle_" + std::to_string(kind));
             Calls().clear();
             for (int kind = 0; kind < n; ++kind) EffectParticleSpawn(kind, &at, nullptr, 0.075f, 1.0f);
             const std::vector<PartCall> counts = Of("count");
             // The same 16 in both runs: with 17 kinds, kind 16 has neither a kept type nor a name
             // to look up, so it emits nothing.
             ASSERT_EQ(counts.size(), 16u);
             for (int kind = 0; kind < 16; ++kind) EXPECT_EQ(counts[kind].type, 30 + kind);
             // Kind 16 was spawned twice by now, once per round, and still there is a single
             // report.
             EXPECT_EQ(reports.Count("the kinds list holds"), n > 16 ? 1 : 0) << "once until the kinds are forgotten";
         }},
    };
    // Kept kinds survive the erasing of their names, so without this the second run would not
    // start with an empty list.
    RunCapacityCases(cases, reports, [] { EffectParticleKindsForget(); });
}

}  // namespace
