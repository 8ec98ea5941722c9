// Debris births: the emission shapes and motions against hand-computed values, ghosts, the Glass kind's
// limits, bounce scheduling and the collision spheres' hit tests.
#include <algorithm>
#include <cmath>

#include "debris_fixture.h"
#include "game/config/chartype.h"
#include "support/capacity_cases.h"
#include "support/mtx_check.h"

namespace {

// A type whose births are not random: no start or velocity ranges.
PtlType Steady(const std::string& name, uint8_t shape, float velocity = 3.0f) {
    PtlType t = PtlSparkType(name);
    t.emitShape = shape;
    t.emitterVelocity = velocity;
    t.emitVariation[0] = t.emitVariation[1] = t.emitVariation[2] = 0.0f;
    t.life = 2.0f;
    t.gravity = 0.0f;
    return t;
}

}  // namespace

class EmissionTest : public DebrisTest {
protected:
    // One birth now at the point through the type's attached emitter; its first particle.
    const DebrisParticle* BirthOne(int type, ZeVec3 at = {0, 0, 0}, const ZeMtx* emission = nullptr) {
        DebrisEmitCount(type, &at, 1, emission, nullptr);
        const DebrisEmitter* e = AttachedEmitter(type);
        if (!e || e->ringIndex == 0) return nullptr;
        const int per = DebrisTypeBlockSlots(Type(type));
        const int last = e->ringIndex - 1 - DebrisTypeGhosts(Type(type));
        return &e->blocks[last / per]->Slots()[last % per];
    }
    static DebrisEmitter* AttachedEmitter(int type, int slot = 0) {
        const int index = Type(type)->attached[slot];
        return index >= 0 ? &DebrisSys.emitters[index] : nullptr;
    }
};

TEST_F(EmissionTest, ShapesPlaceTheirBirthsAsTheirRulesSay) {
    PtlType normal = Steady("normal", DEBRIS_SHAPE_NORMAL, 2.0f);
    normal.emitPointVelocity[0] = 1.0f;
    PtlType radial = Steady("radial", DEBRIS_SHAPE_RADIAL);
    radial.startVector[0] = 2.0f;      // radius
    radial.startVector[2] = 16384.0f;  // a quarter turn about Z
    PtlType ramped = radial;
    ramped.name = "ramped";
    ramped.rampTime = 2.0f;
    PtlType star4 = Steady("star4", DEBRIS_SHAPE_STAR_RADIAL);
    star4.startVector[0] = 2.0f;
    star4.startVector[1] = 4096.0f;  // an eighth of a turn about Y
    star4.starPoints = 4;
    star4.radiusRatio = 0.5f;
    PtlType star0 = star4;
    star0.name = "star0";
    star0.starPoints = 0;
    PtlType rotor = Steady("rotor", DEBRIS_SHAPE_RADIAL_ROTOR);
    rotor.startVector[0] = 1.0f;
    rotor.emitVariation[2] = 16384.0f;  // the rotor turns a quarter about Z each birth
    PtlType improved = Steady("improved", DEBRIS_SHAPE_IMPROVED_RADIAL);
    improved.startVector[0] = 3.0f;
    const std::vector<int> t = Load({normal, radial, ramped, star4, star0, rotor, improved});
    const float k = std::sin(static_cast<float>(M_PI) / 4.0f);
    const float starRadius = 2.0f * (0.5f + 0.5f * (1.0f - k));
    struct Case {
        const char* name;
        int type;
        float clockAfterCreate;  // the emitter is made at 10.0, the birth at this time
        ZeVec3 position, velocity;
    } cases[] = {
        // Normal: the point's drift since the cycle start (none yet) and the velocity up.
        {"normal", t[0], 10.0f, {5, 0, 0}, {0, 2, 0}},
        {"radial", t[1], 10.0f, {5 - 2, 0, 0}, {-3, 0, 0}},
        // Radial at half its ramp: half the radius.
        {"radial at half ramp", t[2], 11.0f, {5 - 1, 0, 0}, {-3, 0, 0}},
        {"star radial, 4 points", t[3], 10.0f, {5, starRadius, 0}, {0, 3, 0}},
        {"star radial, 0 points emits as radial", t[4], 10.0f, {5, 2, 0}, {0, 3, 0}},
        // The rotor turned a quarter about Z at the first birth.
        {"radial rotor", t[5], 10.0f, {5 - 1, 0, 0}, {-3, 0, 0}},
        {"improved radial", t[6], 10.0f, {5 + 3, 0, 0}, {3, 0, 0}},
    };
    for (const Case& c : cases) {
        Clock() = 10.0f;
        // The emitter is made by a first birth; the case's birth follows it.
        BirthOne(c.type, {5, 0, 0});
        Clock() = c.clockAfterCreate;
        const DebrisParticle* p = BirthOne(c.type, {5, 0, 0});
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_NEAR(p->position.x, c.position.x, 1e-3f) << c.name;
        EXPECT_NEAR(p->position.y, c.position.y, 1e-3f) << c.name;
        EXPECT_NEAR(p->position.z, c.position.z, 1e-3f) << c.name;
        EXPECT_NEAR(p->velocity.x, c.velocity.x, 1e-3f) << c.name;
        EXPECT_NEAR(p->velocity.y, c.velocity.y, 1e-3f) << c.name;
        EXPECT_NEAR(p->velocity.z, c.velocity.z, 1e-3f) << c.name;
        EXPECT_EQ(p->birth, c.clockAfterCreate) << c.name;
        EXPECT_EQ(p->ageRate, 32.0f) << c.name;
    }
    // The rotor turned a quarter at each of its two births.
    EXPECT_EQ(AttachedEmitter(t[5])->rotorZ, int16_t(32768 & 0xFFFF));
}

TEST_F(EmissionTest, NormalBirthsStayWithinTheirRanges) {
    PtlType spread = Steady("spread", DEBRIS_SHAPE_NORMAL, 1.0f);
    spread.startVector[0] = 0.5f;
    spread.startVector[2] = 0.25f;
    spread.emitVariation[1] = 0.5f;
    PtlType spheroid = Steady("spheroid", DEBRIS_SHAPE_SPHEROID, 0.0f);
    spheroid.startVector[0] = 2.0f;
    spheroid.startVector[1] = 1.0f;
    spheroid.startVector[2] = 0.5f;
    const std::vector<int> t = Load({spread, spheroid});
    for (int i = 0; i < 50; ++i) {
        const DebrisParticle* p = BirthOne(t[0]);
        ASSERT_NE(p, nullptr);
        EXPECT_LE(std::fabs(p->position.x), 0.5f);
        EXPECT_EQ(p->position.y, 0.0f);
        EXPECT_LE(std::fabs(p->position.z), 0.25f);
        EXPECT_GE(p->velocity.y, 0.5f);
        EXPECT_LE(p->velocity.y, 1.5f);
        const DebrisParticle* q = BirthOne(t[1]);
        ASSERT_NE(q, nullptr);
        const float x = q->position.x / 2.0f, y = q->position.y / 1.0f, z = q->position.z / 0.5f;
        EXPECT_LE(x * x + y * y + z * z, 1.0001f) << "inside the ellipsoid";
    }
}

TEST_F(EmissionTest, MotionsReshapeTheVelocityAboutTheEmissionPoint) {
    // A Radial birth one unit along -X from the point (with velocity -3 along X), far from the origin.
    struct Case {
        uint8_t motion;
        ZeVec3 velocity;
    } cases[] = {
        {0, {-3, 0, 0}},  {1, {-2, 0, 0}},   {2, {1, 0, 0}},       {3, {-4, 0, 0}},
        {4, {-16, 0, 0}}, {5, {-2.4f, 0, 0}}, {6, {-5.4f, 0, 0}}, {200, {-3, 0, 0}},  // out of the table: none
    };
    for (const Case& c : cases) {
        Setup();
        PtlType type = Steady("moved", DEBRIS_SHAPE_RADIAL);
        type.startVector[0] = 1.0f;
        type.startVector[2] = 16384.0f;
        type.motion = c.motion;
        const int t = LoadOne(type);
        const DebrisParticle* p = BirthOne(t, {100, 50, 0});
        ASSERT_NE(p, nullptr) << int(c.motion);
        EXPECT_NEAR(p->velocity.x, c.velocity.x, 1e-4f) << int(c.motion);
        EXPECT_NEAR(p->velocity.y, c.velocity.y, 1e-4f) << int(c.motion);
        EXPECT_NEAR(p->position.x, 99.0f, 1e-4f) << int(c.motion);
        if (c.motion == 5) {
            // Swirl lowers the offset by 0.4 of its distance and lengthens the life by up to 2.2 %.
            EXPECT_NEAR(p->position.y, 50.0f - 0.4f, 1e-4f);
            EXPECT_LE(p->ageRate, 32.0f);
            EXPECT_GT(p->ageRate, 64.0f / (2.0f * (1.0f + 32767.0f / 1503238528.0f)) - 1e-4f);
        }
    }
}

TEST_F(EmissionTest, GhostsFollowTheirParticleAtTheSeparation) {
    PtlType ghosted = Steady("ghosted", DEBRIS_SHAPE_NORMAL);
    ghosted.ghosts = 2;
    ghosted.ghostSeparation = 0.1f;
    const int t = LoadOne(ghosted);
    Clock() = 4.0f;
    const ZeVec3 at{1, 2, 3};
    DebrisEmitCount(t, &at, 1, nullptr, nullptr);
    const DebrisEmitter* e = AttachedEmitter(t);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ringIndex, 3);
    const DebrisParticle* p = e->blocks[0]->Slots();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(p[i].birth, 4.0f + 0.1f * i, 1e-5f);
        EXPECT_EQ(p[i].position.z, 3.0f);
        EXPECT_EQ(p[i].velocity.y, p[0].velocity.y);
    }
}

// A placed emitter's ring may be smaller than its type's ghost count (a budget of a few slots, or the
// ring limit under a huge count): the copies fill the ring's other slots once and never wrap onto the
// particle or over copies already written.
TEST_F(EmissionTest, GhostsBeyondTheRingLeaveTheParticleAndTheRingAsWritten) {
    PtlType ghosted = Steady("manyghosts", DEBRIS_SHAPE_NORMAL);
    ghosted.ghosts = 6;
    ghosted.ghostSeparation = 0.1f;
    const int t = LoadOne(ghosted);
    int32_t handle = -1;
    ASSERT_NE(DebrisEmitterCreate(&handle, t, 0.0f, 0.0f, 0.0f), -1);
    DebrisEmitterSetBudget(handle, 4);
    DebrisEmitter* e = Emitter(handle);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->slots, 4);
    Clock() = 2.0f;
    const DebrisParticle* p = DebrisEmitNormal(e, Type(t), 2.0f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p, e->blocks[0]->Slots());
    EXPECT_FLOAT_EQ(p->birth, 2.0f);
    EXPECT_EQ(e->ringIndex, 4);
    for (int i = 1; i < 4; ++i) EXPECT_NEAR(p[i].birth, 2.0f + 0.1f * i, 1e-5f) << "slot " << i;
}

TEST_F(EmissionTest, RadialShapesDoNotServeGlass) {
    PtlType radial = Steady("glassradial", DEBRIS_SHAPE_RADIAL);
    radial.renderKind = DEBRIS_GLASS;
    radial.ghosts = 3;
    EXPECT_EQ(BirthOne(LoadOne(radial)), nullptr);
}

// The debris system's pools and lists filled through emissions to their capacity and one past; the one
// past is refused (an emission that does not fit is dropped whole) or goes where there is room, and
// nothing is written outside (the address sanitizer watches the carved tables).
TEST_F(EmissionTest, ThePoolsAndListsAtTheirCapacityAndOnePast) {
    const ZeVec3 at{0, 0, 0};
    PtlType room = PtlSparkType("room");
    room.life = 0.5f;
    PtlType glass = Steady("glass", DEBRIS_SHAPE_NORMAL);
    glass.renderKind = DEBRIS_GLASS;
    glass.ghosts = 3;
    // 1,024 births: 32 blocks of 32 slots, all one emitter holds.
    auto fillOneEmitter = [&](int type) {
        for (int i = 0; i < 10; ++i) DebrisEmitCount(type, &at, 99, nullptr, nullptr);
        DebrisEmitCount(type, &at, 34, nullptr, nullptr);
    };
    const std::vector<CapacityCase> cases = {
        {"the emitters of a table of 4", 4, nullptr,
         [&](int n) {
             Setup(64, 4, 8);
             for (int i = 0; i < n; ++i) EXPECT_EQ(DebrisEmitterAlloc(), i < 4 ? i : -1) << i;
         }},
        // The 1,025th slot goes to the type's next attached emitter.
        {"an emitter's slots", 1024, nullptr,
         [&](int n) {
             const int type = LoadOne(room);
             fillOneEmitter(type);
             if (n > 1024) DebrisEmitCount(type, &at, n - 1024, nullptr, nullptr);
             DebrisEmitter* first = AttachedEmitter(type, 0);
             ASSERT_NE(first, nullptr);
             EXPECT_EQ(first->slots, 1024);
             EXPECT_EQ(first->blockCount, 32);
             if (n > 1024) {
                 ASSERT_NE(AttachedEmitter(type, 1), nullptr);
                 EXPECT_EQ(AttachedEmitter(type, 1)->slots, 1);
             } else {
                 EXPECT_EQ(AttachedEmitter(type, 1), nullptr);
             }
         }},
        // Eight full emitters of one type; a ninth emitter's births are refused.
        {"a type's attached emitters", DEBRIS_TYPE_EMITTERS, nullptr,
         [&](int n) {
             Setup(300);
             const int type = LoadOne(room);
             for (int e = 0; e < n; ++e) fillOneEmitter(type);
             for (int e = 0; e < DEBRIS_TYPE_EMITTERS; ++e) {
                 ASSERT_NE(AttachedEmitter(type, e), nullptr) << e;
                 EXPECT_EQ(AttachedEmitter(type, e)->slots, 1024) << e;
             }
             EXPECT_EQ(DebrisSys.emittersInUse, DEBRIS_TYPE_EMITTERS);
             EXPECT_EQ(BlocksInUse(), 8 * 32);
         }},
        // A pool of 8 blocks gives 7: two emissions of 99 take them, a third is dropped whole.
        {"the blocks of a pool of 8", 2, nullptr,
         [&](int n) {
             Setup(8);
             const int type = LoadOne(room);
             for (int i = 0; i < n; ++i) DebrisEmitCount(type, &at, 99, nullptr, nullptr);
             EXPECT_EQ(BlocksInUse(), 7);
             EXPECT_EQ(AttachedEmitter(type)->slots, 198) << "the emission that needed more was dropped whole";
         }},
        // Glass takes twelve-slot blocks of its own pool: 372 slots (93 births of 4) take 31 blocks, all
        // the pool gives; one birth more is refused. 97 births are past the 384 slots of one Glass emitter
        // and are refused whole at once.
        {"the Glass pool", 93, nullptr,
         [&](int n) {
             const int type = LoadOne(glass);
             DebrisEmitCount(type, &at, 97, nullptr, nullptr);
             EXPECT_EQ(AttachedEmitter(type), nullptr);
             EXPECT_EQ(BlocksInUse(1), 0);
             DebrisEmitCount(type, &at, 93, nullptr, nullptr);
             if (n > 93) DebrisEmitCount(type, &at, n - 93, nullptr, nullptr);
             const DebrisEmitter* e = AttachedEmitter(type);
             ASSERT_NE(e, nullptr);
             EXPECT_EQ(e->slots, 372);
             EXPECT_EQ(e->blockCount, 31);
             EXPECT_EQ(e->blocks[0]->slotCount, DEBRIS_GLASS_BLOCK_SLOTS);
             EXPECT_EQ(BlocksInUse(1), 31);
             EXPECT_EQ(BlocksInUse(0), 0);
         }},
    };
    RunCapacityCases(cases, reports, [this] { Setup(); });
}

TEST_F(EmissionTest, BouncesAreScheduledWhenTheFlightCrossesThePlane) {
    PtlType bounceY = Steady("bouncey", DEBRIS_SHAPE_BOUNCE_Y, 5.0f);
    bounceY.gravity = -5.0f;
    bounceY.ghosts = 2;  // bouncing shapes have no ghosts
    PtlType bounceXZ = Steady("bouncexz", DEBRIS_SHAPE_BOUNCE_XZ, 2.0f);
    bounceXZ.life = 1.0f;
    PtlType slow = bounceXZ;
    slow.name = "slow";
    slow.emitterVelocity = 0.5f;
    const std::vector<int> t = Load({bounceY, bounceXZ, slow});
    // The emission matrix turns the upward velocity along +X, towards the wall one unit off the point.
    ZeMtx toX = Identity();
    ZeMtxRotateC(&toX, -16384);
    struct Case {
        const char* name;
        int type;
        const ZeMtx* emission;
        int kind;  // -1: nothing scheduled
        float time;
    } cases[] = {
        // -5 t^2 + 5 t + 1 = 0: the later root.
        {"BounceY", t[0], nullptr, DEBRIS_EVENT_BOUNCE_Y, (5.0f + std::sqrt(45.0f)) / 10.0f},
        {"BounceXZ", t[1], &toX, DEBRIS_EVENT_BOUNCE_XZ, 0.5f},
        {"BounceXZ within the wall", t[2], &toX, -1, 0.0f},
    };
    for (const Case& c : cases) {
        const int before = DebrisSys.eventsInUse;
        Clock() = 2.0f;
        const ZeVec3 at{0, 10, 0};
        DebrisEmitCount(c.type, &at, 1, c.emission, nullptr);
        DebrisEmitter* e = AttachedEmitter(c.type);
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->ringIndex, 1) << c.name << ": one particle, no ghosts";
        // Emitters made by a request have no bounce settings: the plane lies at the point; set them and
        // emit again.
        e->planeOffset = 1.0f;
        DebrisEmitCount(c.type, &at, 1, c.emission, nullptr);
        const DebrisEvent* found = nullptr;
        for (const DebrisSlotList& slot : DebrisSys.eventWheels[DEBRIS_GAME_CLOCK].slots)
            for (const DebrisEvent* ev = slot.first; ev; ev = ev->next)
                if (ev->kind == DEBRIS_EVENT_BOUNCE_Y || ev->kind == DEBRIS_EVENT_BOUNCE_XZ)
                    if (ev->type == c.type && ev->slot == 1) found = ev;
        if (c.kind < 0) {
            EXPECT_EQ(found, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->kind, c.kind) << c.name;
        EXPECT_NEAR(found->time, c.time, 1e-4f) << c.name;
        EXPECT_EQ(found->frames, static_cast<int>(c.time * 60.0f)) << c.name;
        EXPECT_GT(DebrisSys.eventsInUse, before);
    }
}

// The kill volumes near the camera: the first set the damaging effects with spheres, the second those
// with a torus (a ring of the major radius, a tube of the minor radius, for the torus life of each cycle);
// a character's side is 2 for a baddie type, else 1; beyond the range nothing is listed.
TEST_F(EmissionTest, KillVolumesListTheDamagingEffectsNearTheCameraInTwoSets) {
    PtlType hurt = Steady("hurt", DEBRIS_SHAPE_NORMAL, 0.0f);
    hurt.spheres = 1;
    hurt.damageFlags = 1;  // the good side
    hurt.collision[0] = {0.0f, 1.0f};
    hurt.collision[1] = {1.0f, 1.0f};
    PtlType harmless = hurt;
    harmless.name = "harmless";
    harmless.damageFlags = 0;
    PtlType ring = Steady("ring", DEBRIS_SHAPE_NORMAL, 0.0f);
    ring.damageFlags = 2;  // the baddies
    ring.torusLife = 2.0f;
    ring.torusMajor = 3.0f;
    ring.torusMinor = 0.5f;
    const std::vector<int> t = Load({hurt, harmless, ring});
    Clock() = 1.0f;
    const ZeVec3 origin{0, 0, 0};
    DebrisEmitCount(t[0], &origin, 1, nullptr, nullptr);
    DebrisEmitCount(t[1], &origin, 1, nullptr, nullptr);
    int32_t ringHandle = -1;
    DebrisEmitterCreate(&ringHandle, t[2], 20, 0, 0);  // a placed emitter at (20, 0, 0)
    const int hurtEmitter = Type(t[0])->attached[0], ringEmitter = ringHandle & 0xFFFF;
    ASSERT_GE(hurtEmitter, 0);
    ASSERT_GE(ringHandle, 0);
    DebrisSys.emitters[ringEmitter].cycleStart = 1.0f;  // its cycle began at 1.0
    const int goodType = 0, baddieType = 5;
    const uint32_t savedFlags = CharacterTypeTable[baddieType].flags;
    CharacterTypeTable[baddieType].flags |= CHARF_BADDIE;

    const float camera[3] = {0, 0, 0};
    DebrisKillVolumesRefresh(camera, 50.0f);
    EXPECT_EQ(DebrisSys.hitTestRows, 1) << "the harmless effect and the ring have no spheres in the first set";
    EXPECT_EQ(DebrisSys.torusRows, 1);
    const struct {
        float position[3];
        int type;
        float radius;
        int first, second;
    } cases[] = {
        {{1.5f, 0, 0}, goodType, 1.0f, hurtEmitter, -1},
        {{1.5f, 0, 0}, baddieType, 1.0f, -1, -1},  // the spheres hurt the good side only
        {{23, 0, 0}, baddieType, 0.1f, -1, ringEmitter},
        {{20, 0, -3.55f}, baddieType, 0.1f, -1, ringEmitter},
        {{23, 0.55f, 0}, baddieType, 0.1f, -1, ringEmitter},
        {{23, 0.7f, 0}, baddieType, 0.1f, -1, -1},
        {{20, 0, 0}, baddieType, 0.1f, -1, -1},  // the middle of the ring
        {{23, 0, 0}, goodType, 0.1f, -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DebrisKillVolumeTest(c.position, c.type, c.radius), c.first) << c.position[0] << " " << c.type;
        EXPECT_EQ(DebrisKillVolumeTest2(c.position, c.type, c.radius), c.second) << c.position[0] << " " << c.type;
    }
    // Past the torus life the ring is gone; beyond the range nothing is listed.
    const float onRing[3] = {23, 0, 0};
    Clock() = 3.5f;
    EXPECT_EQ(DebrisKillVolumeTest2(onRing, baddieType, 0.1f), -1);
    Clock() = 1.5f;
    const float far[3] = {200, 0, 0};
    DebrisKillVolumesRefresh(far, 50.0f);
    EXPECT_EQ(DebrisSys.hitTestRows, 0);
    EXPECT_EQ(DebrisKillVolumeTest2(onRing, baddieType, 0.1f), -1);
    CharacterTypeTable[baddieType].flags = savedFlags;
}

// The refresh walks the emitters in use only: over a table of 150, past the first 64, the rows are exactly
// the damaging emitters alive, in index order, after releases and after freed slots are taken again.
TEST_F(EmissionTest, KillVolumesFollowTheEmittersInUseAcrossTheWholeTable) {
    Setup(64, 150);
    PtlType ring = Steady("ring", DEBRIS_SHAPE_NORMAL, 0.0f);
    ring.damageFlags = 1;
    ring.torusLife = 2.0f;
    const int type = LoadOne(ring);
    std::vector<int32_t> handles(150, -1);
    for (int32_t& h : handles) ASSERT_GE(DebrisEmitterCreate(&h, type, 0, 0, 0), 0);
    auto rows = [] {
        DebrisKillVolumesRefresh(nullptr, 0.0f);
        std::vector<int> listed;
        for (int row = 0; row < DebrisSys.torusRows; ++row) listed.push_back(DebrisSys.hitTests[1][row][0]);
        return listed;
    };
    auto live = [&] {
        std::vector<int> expected;
        for (int32_t h : handles)
            if (h != DEBRIS_NO_EMITTER) expected.push_back(h & 0xFFFF);
        std::sort(expected.begin(), expected.end());
        return expected;
    };
    EXPECT_EQ(rows(), live());
    for (size_t i = 0; i < handles.size(); i += 3) DebrisEmitterRelease(&handles[i]);
    EXPECT_EQ(rows(), live()) << "released emitters leave the rows";
    for (size_t i = 0; i < handles.size(); i += 6) ASSERT_GE(DebrisEmitterCreate(&handles[i], type, 0, 0, 0), 0);
    EXPECT_EQ(rows(), live()) << "freed slots taken again come back";
    DebrisLevelReset();
    EXPECT_TRUE(rows().empty());
}

TEST_F(EmissionTest, HitTestsMeetTheSpheresOfDamagingEffects) {
    PtlType hurt = Steady("hurt", DEBRIS_SHAPE_NORMAL, 0.0f);
    hurt.spheres = 1;
    hurt.damageFlags = 1;  // the "Good" side
    hurt.collision[0] = {0.0f, 1.0f};
    hurt.collision[1] = {1.0f, 1.0f};
    PtlType many = hurt;
    many.name = "many";
    many.spheres = 200;  // counts as 8
    const std::vector<int> t = Load({hurt, many});
    Clock() = 1.0f;
    const ZeVec3 origin{0, 0, 0};
    DebrisEmitCount(t[0], &origin, 1, nullptr, nullptr);
    const int index = Type(t[0])->attached[0];
    ASSERT_GE(index, 0);
    EXPECT_EQ(DebrisSys.emitters[index].spheres[0].birth, 1.0f);
    struct Case {
        ZeVec3 point;
        float radius, scale;
        int mask;
        int hit;
    } cases[] = {
        {{1.5f, 0, 0}, 1.0f, 1.0f, 1, 1},
        {{2.5f, 0, 0}, 1.0f, 1.0f, 1, 0},
        {{0, 2.5f, 0}, 1.0f, 1.0f, 1, 0},
        {{0, 2.5f, 0}, 1.0f, 2.0f, 1, 1},  // a taller target: the height counts 2/3
        {{1.5f, 0, 0}, 1.0f, 1.0f, 2, 0},  // the other side is not hurt
        {{1.5f, 0, 0}, 1.0f, 1.0f, 3, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DebrisEmitterHitTest(index, &c.point, c.radius, c.scale, c.mask), c.hit)
            << c.point.x << " " << c.point.y << " " << c.scale << " " << c.mask;
        EXPECT_EQ(DebrisHitTest(&c.point, c.radius, c.scale, c.mask), c.hit ? index : -1);
    }
    // Past its life the sphere is gone.
    Clock() = 3.5f;
    const ZeVec3 near{0.5f, 0, 0};
    EXPECT_EQ(DebrisHitTest(&near, 1.0f, 1.0f, 1), -1);
    // A stored sphere count past 8 keeps 8 spheres.
    Clock() = 10.0f;
    for (int i = 0; i < 20; ++i) {
        Clock() += 1.0f;
        DebrisEmitCount(t[1], &origin, 1, nullptr, nullptr);
    }
    EXPECT_LT(DebrisSys.emitters[Type(t[1])->attached[0]].sphereIndex, 8);
}

TEST(DebrisBallistics, RootsOfTheHeightModel) {
    struct Case {
        float g, v, d;
        int solved;
        float first, second;
    } cases[] = {
        {-5, 5, 1, 1, (5 - std::sqrt(45.0f)) / 10, (5 + std::sqrt(45.0f)) / 10},
        {0, -2, 4, 1, 2, 2},  // no gravity: one crossing
        {0, 0, 4, 0, 0, 0},
        {-1, 0, -1, 0, 0, 0},  // never reaches it
        {1, 0, -4, 1, -2, 2},
    };
    for (const Case& c : cases) {
        float a = -99, b = -99;
        EXPECT_EQ(DebrisBallisticSolve(c.g, c.v, c.d, &a, &b), c.solved) << c.g << " " << c.v << " " << c.d;
        if (!c.solved) continue;
        EXPECT_NEAR(a, c.first, 1e-5f);
        EXPECT_NEAR(b, c.second, 1e-5f);
    }
}

TEST(DebrisEnvelopes, SegmentsInterpolateAndEndAtOne) {
    const DebrisKey keys[8] = {{0, 10}, {0.5f, 20}, {1, 0}};
    struct Case {
        float at, value;
    } cases[] = {{0, 10}, {0.25f, 15}, {0.5f, 20}, {0.75f, 10}, {1, 0}, {1.5f, 0}, {-0.5f, 0}};
    for (const Case& c : cases) EXPECT_NEAR(DebrisEnvelope(keys, c.at), c.value, 1e-5f) << c.at;
}
