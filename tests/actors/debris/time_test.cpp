// Debris over time: the clocks and their rebase, requests' ticks and room, placed emitters' periods,
// switches and cycles, and the event wheels' block life cycle and bounces.
#include <cmath>
#include <set>

#include "debris_fixture.h"

namespace {

// With an off time of 0 the on period never gives way to a pause, so a placed emitter of this type
// emits steadily. Tests that need pauses set offTime on the returned copy. At the default rate of
// 60 and life of 0.5 s, a particle is born about once a frame and lives 30 frames.
PtlType Quiet(const std::string& name, int rate = 60, float life = 0.5f) {
    PtlType t = PtlSparkType(name);
    t.rate = static_cast<uint16_t>(rate);
    t.life = life;
    t.onTime = 1.0f;
    t.offTime = 0.0f;
    return t;
}

}  // namespace

class TimeTest : public DebrisTest {
protected:
    // Reads the type's own table of attached emitters, which is how the tests reach an emitter
    // made by a request that returned no handle. A negative entry means none is attached and gives
    // null, so callers check the result before using it.
    static DebrisEmitter* Attached(int type, int slot = 0) {
        const int index = Type(type)->attached[slot];
        return index >= 0 ? &DebrisSys.emitters[index] : nullptr;
    }
};

TEST_F(TimeTest, PauseStopsTheGameClockAndThePlacedEmitters) {
    PtlType panel = Quiet("panel");
    panel.drawFlag = DEBRIS_PANEL_MODE;
    const std::vector<int> t = Load({Quiet("placed"), panel});
    int32_t placed = -1;
    DebrisEmitterCreate(&placed, t[0], 0, 0, 0);
    Update(2);
    const float game = Clock(DEBRIS_GAME_CLOCK), free = Clock(DEBRIS_FREE_CLOCK);
    // The ring index moves on with births, so an unchanged value across the paused frames shows
    // that nothing was emitted.
    const int16_t ring = Emitter(placed)->ringIndex;
    const ZeVec3 at{0, 0, 0};
    DebrisEmitCount(t[1], &at, 3, nullptr, nullptr);
    ASSERT_NE(Attached(t[1]), nullptr);
    // Half a second and a little more of paused frames: the panel's block is removed on its own clock.
    Update(40, 1);
    EXPECT_EQ(Clock(DEBRIS_GAME_CLOCK), game);
    // The pause holds back just the game clock. Its 40 frames add 40/60, about 0.67 s, to the free
    // clock, which is longer than the panel type's life of 0.5 s, so the panel's block comes due
    // within them.
    EXPECT_NEAR(Clock(DEBRIS_FREE_CLOCK), free + 40.0f / 60.0f, 1e-4f);
    EXPECT_EQ(Emitter(placed)->ringIndex, ring) << "no births while paused";
    EXPECT_EQ(Attached(t[1]), nullptr) << "the panel emitter's block was removed while paused";
    Update(2);
    EXPECT_NE(Emitter(placed)->ringIndex, ring);
}

TEST_F(TimeTest, RebaseKeepsEveryAgeAndHit) {
    PtlType hurt = Quiet("hurt", 60, 2.0f);
    hurt.spheres = 1;
    hurt.collision[0] = {0.0f, 1.0f};
    hurt.collision[1] = {1.0f, 1.0f};
    hurt.emitterVelocity = 0.0f;
    hurt.emitVariation[0] = hurt.emitVariation[2] = 0.0f;
    hurt.gravity = 0.0f;
    const std::vector<int> t = Load({Quiet("placed", 60, 2.0f), hurt});
    // Thirty frames from 899 end at 899.5, still short of 900, so the frame update does not rebase
    // by itself before the ages are collected and the rebase can be called by hand.
    Clock() = 899.0f;
    Clock(DEBRIS_FREE_CLOCK) = 10.0f;
    int32_t placed = -1, gone = -1;
    DebrisEmitterCreate(&placed, t[0], 0, 0, 0);
    DebrisEmitterCreate(&gone, t[0], 5, 0, 0);
    Update(30);
    // The second's blocks are orphaned: they keep being drawn and must keep their ages too.
    DebrisEmitterRelease(&gone);
    const ZeVec3 at{0, 0, 0};
    DebrisEmitCount(t[1], &at, 1, nullptr, nullptr);
    std::vector<float> ages;
    // Walks the draw lists and not the emitters, because the released emitter's blocks can now be
    // reached only from there. Nothing is updated between the two calls, so both walk the blocks
    // in the same order and the ages can be compared index by index.
    auto collect = [&] {
        std::vector<float> out;
        for (DebrisDrawNode* list : DebrisSys.drawLists)
            for (DebrisDrawNode* n = list; n; n = n->next)
                for (DebrisBlock* b = n->first; b; b = b->next)
                    for (int i = 0; i < b->slotCount; ++i)
                        if (b->Slots()[i].ageRate < 100.0f) out.push_back(Clock() - b->Slots()[i].birth);
        return out;
    };
    ages = collect();
    // The placed emitter alone has about 30 births in half a second at 60 a second, so a larger
    // count needs particles from the other sources as well.
    ASSERT_GT(ages.size(), 30u);
    const float lastEmission = Emitter(placed)->lastEmission;
    const float free = Clock(DEBRIS_FREE_CLOCK);
    // 900 s pass: 800 come off the clock and off every time kept on it.
    DebrisClockRebase(DEBRIS_GAME_CLOCK);
    EXPECT_NEAR(Clock(), 899.5f - 800.0f, 1e-3f);
    EXPECT_NEAR(Emitter(placed)->lastEmission, lastEmission - 800.0f, 1e-3f);
    const std::vector<float> after = collect();
    ASSERT_EQ(after.size(), ages.size());
    for (size_t i = 0; i < ages.size(); ++i) EXPECT_NEAR(after[i], ages[i], 1e-3f);
    const ZeVec3 near{0.5f, 0, 0};
    EXPECT_GE(DebrisHitTest(&near, 0.5f, 1.0f, 3), 0) << "the sphere keeps its age";
    EXPECT_EQ(Clock(DEBRIS_FREE_CLOCK), free) << "the other clock is not touched";
    // The frame update rebases past 900.
    Clock() = 899.99f;
    Update(1);
    // One frame takes 899.99 to about 900.0067, and the 800 taken off leaves 100.0067.
    EXPECT_NEAR(Clock(), 100.0067f, 1e-3f);
}

TEST_F(TimeTest, RequestsTickAtTheRateUpToTheirCap) {
    // Rate times duration gives the expected births: 60 for 0.5 s is 30, with one allowed to fall
    // on the edge, and 10 for 0.05 s is half a tick, so 0 or 1. A rate of 1000 for 1 s would be
    // 1000 but stops at the cap of 99.
    struct Case {
        int rate;
        float duration;
        int low, high;
    } cases[] = {{60, 0.5f, 29, 30}, {1000, 1.0f, 99, 99}, {10, 0.05f, 0, 1}};
    for (const Case& c : cases) {
        Setup();
        const int type = LoadOne(Quiet("ticks", c.rate, 5.0f));
        Clock() = 10.0f;
        const ZeVec3 at{0, 0, 0};
        DebrisEmitAt(type, &at, nullptr, c.rate, c.duration, nullptr, nullptr, 30000, 0);
        const DebrisEmitter* e = Attached(type);
        // A request too short for a single tick may leave no emitter attached, which counts as no
        // births.
        const int births = e ? e->ringIndex : 0;
        EXPECT_GE(births, c.low) << c.rate;
        EXPECT_LE(births, c.high) << c.rate;
        if (e)
            for (float birth : Births(e)) {
                EXPECT_GE(birth, 10.0f - 1e-4f);
                EXPECT_LT(birth, 10.0f + c.duration);
            }
    }
}

TEST_F(TimeTest, PlacedEmittersFollowTheirPeriodsSwitchesAndCycles) {
    PtlType periodic = Quiet("periodic", 10, 0.5f);
    periodic.offTime = 2.0f;
    const int type = LoadOne(periodic);
    int32_t h = -1;
    DebrisEmitterCreate(&h, type, 0, 0, 0);
    // Particles live only 0.5 s, so births are gathered every frame before their blocks go. The
    // set keeps one entry for a birth seen in many frames, and at 10 a second births lie about 10
    // hundredths apart, so rounding does not merge two of them.
    std::set<int> births;  // in 1/100 s
    for (int frame = 0; frame < 9 * 60; ++frame) {
        DebrisUpdate(0);
        for (float birth : Births(Emitter(h))) births.insert(static_cast<int>(std::lround(birth * 100.0f)));
    }
    // On 1 s, off 2 s: births only in the first second of every three, about ten each time.
    int perPeriod[3] = {0, 0, 0};
    for (int birth : births) {
        const int within = birth % 300;
        // The period is 300 hundredths, with births in the first 100; the one extra allows for
        // rounding.
        EXPECT_LE(within, 101) << birth;
        // The bound keeps a birth at 9 s or later, which would give index 3, out of the three
        // counters.
        if (birth / 300 < 3) ++perPeriod[birth / 300];
    }
    for (int n : perPeriod) {
        EXPECT_GE(n, 9);
        EXPECT_LE(n, 11);
    }

    // A switched emitter emits while its global switch is on.
    Setup();
    const int switched = LoadOne(Quiet("switched"));
    DebrisEmitterCreate(&h, switched, 0, 0, 0);
    DebrisEmitterSetSwitch(h, 1, 5, 0.0f);
    Update(30);
    EXPECT_EQ(Emitter(h)->ringIndex, 0);
    DebrisGlobalSwitches[5] = 1;
    Update(30);
    EXPECT_GT(Emitter(h)->ringIndex, 20);
    // An id outside the table is no switch.
    DebrisEmitterSetSwitch(h, 1, 300, 0.0f);
    EXPECT_EQ(Emitter(h)->switchId, -1);

    // With two cycles left the emitter ends itself when its third period would begin.
    Setup();
    const int cycled = LoadOne(periodic);
    DebrisEmitterCreate(&h, cycled, 0, 0, 0);
    Emitter(h)->cyclesLeft = 2;
    // Periods last 3 s, so 5 s is still inside the second one, and the 2 s more pass the 6 s mark
    // where the third would begin.
    Update(5 * 60);
    EXPECT_NE(Emitter(h), nullptr);
    Update(2 * 60);
    EXPECT_EQ(Emitter(h), nullptr);
    EXPECT_EQ(DebrisSys.emittersInUse, 0);

    // Out of the camera's range, or of the level's group, an emitter rests and lets its blocks go.
    Setup();
    const int ranged = LoadOne(Quiet("ranged"));
    const ZeVec3 far{100, 0, 0};
    DebrisCameraPosition = &far;
    DebrisEmitterCreate(&h, ranged, 0, 0, 0);
    Update(60);
    EXPECT_EQ(Emitter(h)->active, 0);
    EXPECT_EQ(Emitter(h)->blockCount, 0);
    // The global points at a local of this test, so it has to be cleared before the test returns;
    // clearing it here also takes the range out of the group check that follows.
    DebrisCameraPosition = nullptr;
    DebrisLevelSwitch = 3;
    DebrisEmitterSetGroup(h, 2);
    Update(120);
    EXPECT_EQ(Emitter(h)->active, 0);
    DebrisLevelSwitch = 2;
    Update(120);
    EXPECT_EQ(Emitter(h)->active, 1);
    EXPECT_GT(Emitter(h)->blockCount, 0);
}

TEST_F(TimeTest, ABlockMovesThroughItsThreeStepsAtTheirFrames) {
    const int type = LoadOne(Quiet("steps", 60, 0.5f));
    const ZeVec3 at{0, 0, 0};
    DebrisEmitCount(type, &at, 3, nullptr, nullptr);
    DebrisEmitter* e = Attached(type);
    ASSERT_NE(e, nullptr);
    // Kept because the emitter gives up its block at removal, while the block itself must still be
    // followed through its two later steps.
    const DebrisBlock* block = e->blocks[0];
    // Removal after one life (30 frames, on the 31st update), draw-side release 4 frames on, return 4 more.
    Update(30);
    EXPECT_EQ(e->blockCount, 1);
    Update(1);
    EXPECT_EQ(Attached(type), nullptr) << "its last block removed, the emitter is free";
    EXPECT_EQ(e->type, 0);
    EXPECT_EQ(BlocksInUse(), 1);
    EXPECT_EQ(block->event->kind, DEBRIS_EVENT_RELEASE);
    Update(4);
    EXPECT_EQ(block->event->kind, DEBRIS_EVENT_RETURN);
    Update(3);
    EXPECT_EQ(BlocksInUse(), 1);
    // This is update 39: 31 to the removal, 4 to the draw-side release and 4 to the return.
    Update(1);
    EXPECT_EQ(BlocksInUse(), 0);
    EXPECT_EQ(block->event, nullptr);
    EXPECT_EQ(block->Slots()[0].birth, DEBRIS_FREE_BIRTH);
    EXPECT_EQ(DebrisSys.eventsInUse, 0);
    EXPECT_EQ(DebrisSys.emittersInUse, 0);
}

TEST_F(TimeTest, AReusedIndexIsNotTouchedByItsOldBlocks) {
    const int type = LoadOne(Quiet("reuse", 60, 0.5f));
    const ZeVec3 at{0, 0, 0};
    int32_t once = -1;
    DebrisEmitOnce(&once, type, &at, 1);
    ASSERT_NE(Emitter(once), nullptr);
    const int blocks = BlocksInUse();
    ASSERT_GT(blocks, 0);
    Update(2);
    // Released with timed blocks: they drain from an orphan node; the index is taken at once.
    DebrisEmitterRelease(&once);
    int32_t again = -1;
    DebrisEmitterCreate(&again, type, 0, 0, 0);
    // A handle's low 16 bits are the emitter's index. This check makes sure the new emitter really
    // took the index just given back; with another index the rest of the test would prove nothing.
    ASSERT_EQ(again & 0xFFFF, DebrisSys.freeList[0]);
    Update(120);
    const DebrisEmitter* e = Emitter(again);
    ASSERT_NE(e, nullptr) << "the old blocks' removal freed the new emitter";
    EXPECT_GT(e->blockCount, 0);
    EXPECT_EQ(DebrisSys.emittersInUse, 1);
    // A block never returned would make the pool's count too high, and one returned twice would
    // make it too low.
    EXPECT_EQ(BlocksInUse(), e->blockCount) << "every old block is back in the pool, once";
    DebrisEmitterRelease(&again);
    Update(120);
    EXPECT_EQ(BlocksInUse(), 0);
    EXPECT_EQ(DebrisSys.emittersInUse, 0);
    EXPECT_EQ(DebrisSys.eventsInUse, 0);
}

TEST_F(TimeTest, BounceYHalvesItsSpeedUntilItRestsOnThePlane) {
    PtlType ball = Quiet("ball", 60, 10.0f);
    ball.emitShape = DEBRIS_SHAPE_BOUNCE_Y;
    ball.emitterVelocity = 0.0f;
    ball.emitVariation[0] = ball.emitVariation[2] = 0.0f;
    ball.gravity = -10.0f;
    const int type = LoadOne(ball);
    int32_t h = -1;
    DebrisEmitterCreate(&h, type, 0, 10, 0);
    DebrisEmitterSetBounce(h, 0, 0, 1.0f, 0.5f);
    DebrisEmitterSetBudget(h, 4);
    DebrisEmitter* e = Emitter(h);
    // Emits by hand, and the loop below runs only the event wheel, so no later birth takes over
    // slot 0. The life of 10 s also outlasts the 120 frames, which keeps the pointer to the
    // particle good.
    e->emit(e, Type(type), Clock());
    DebrisParticle* p = &e->blocks[0]->Slots()[0];
    const float birth = p->birth;
    int bounces = 0;
    float previousVy = p->velocity.y;
    // From rest, a fall of 1 under a gravity of 10 takes about 0.45 s. With each rebound at half
    // speed the whole motion adds up to about 1.34 s, some 80 frames, so 120 leave room.
    for (int frame = 0; frame < 120; ++frame) {
        DebrisEventsUpdate(DEBRIS_GAME_CLOCK);
        // The stored velocity changes only when a bounce rewrites it, not as gravity acts, so a
        // new value marks a bounce. Several bounces within one frame count as one, which is why
        // the test asks for at least four and not an exact number.
        if (p->velocity.y != previousVy) {
            ++bounces;
            previousVy = p->velocity.y;
            bool found = false;
            for (const DebrisSlotList& slot : DebrisSys.eventWheels[DEBRIS_GAME_CLOCK].slots)
                for (const DebrisEvent* ev = slot.first; ev; ev = ev->next)
                    if (ev->kind == DEBRIS_EVENT_BOUNCE_Y) found = true;
            // A bounce that schedules no further one has brought the ball to rest.
            if (!found) break;
        }
    }
    EXPECT_GE(bounces, 4);
    EXPECT_EQ(p->velocity.y, 0.0f) << "at rest";
    EXPECT_EQ(p->position.y, 9.0f) << "on the plane";
    // Bounces rewrite the motion but must leave the birth alone, since the particle's age is
    // counted from it.
    EXPECT_EQ(p->birth, birth);
    for (const DebrisSlotList& slot : DebrisSys.eventWheels[DEBRIS_GAME_CLOCK].slots)
        for (const DebrisEvent* ev = slot.first; ev; ev = ev->next) EXPECT_NE(ev->kind, DEBRIS_EVENT_BOUNCE_Y);
}
