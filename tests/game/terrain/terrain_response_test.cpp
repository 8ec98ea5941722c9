// Terrain response: slope limits, the step response per hit kind, platforms (landing, carry), contacts,
// wall records, test moves, deferred calls and dynamic instances.
#include <cmath>
#include <vector>

#include "game/terrain/terrain_fixture.h"

namespace {

// These are instance indices and must follow the order of the Piece calls in SetUp. Platforms are
// also counted on their own: instance 2 is platform 0, and some calls take one number, some the
// other.
enum { FLOOR = 0, WALL = 1, PLATFORM = 2, SLIPPERY = 3 };

// The pieces stand far enough apart for a test to pick its surface by x alone: the wall at 3, the
// platform at 20 with its top at y 1, the slippery floor at -20, and bare floor at y 0 elsewhere
// between -5 and 25.
class TerrainResponseTest : public TerrainTest {
protected:
    // The base has to be set up first, as the builder's block and the scene store are used right
    // after it.
    void SetUp() override {
        TerrainTest::SetUp();
        TerFace slippery = TerFloor(-1, -1, 1, 1, 0);
        slippery.mask = 240;  // special value 1
        TerFace floor = TerFloor(-5, -5, 25, 5, 0);  // under the platform too
        // Surface, mask and flags are all different, so the contact test can tell from the bytes
        // 12, 1, 0x22 that each landed in its own place.
        floor.surface = 12;
        floor.mask = 1;
        floor.flags = 0x22;
        TerFileBuilder builder;
        builder.Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {{floor}})
            .Piece(TERRAIN_FIXED, ZeVec3{3, 0, 0},
                   {{TerQuad(ZeVec3{0, -1, -5}, ZeVec3{0, 3, -5}, ZeVec3{0, 3, 5}, ZeVec3{0, -1, 5})}})
            .Piece(TERRAIN_PLATFORM, ZeVec3{0, 0, 0}, {{TerFloor(-1, -1, 1, 1, 0)}}, 1)
            .Piece(TERRAIN_FIXED, ZeVec3{-20, 0, 0}, {{slippery}})
            .Models({{{TerFloor(-1, -1, 1, 1, 0)}}});
        block = Load(builder);
        ASSERT_NE(block, nullptr);
        // The file puts the platform at the origin; its scene matrix moves it to (20, 1, 0).
        // Writing it before the reset and update lets each test start with the platform at rest
        // there.
        sceneStore.matrices[1].m[3][0] = 20.0f;
        sceneStore.matrices[1].m[3][1] = 1.0f;
        TerrainReset();
        TerrainUpdate();
        TerrainMoverSetCurrent(&mover);
    }
    // Sets the whole mover up again, so anything a test wants different, such as wallFlag or
    // backOff, has to be written after this call.
    void Place(ZeVec3 centre, ZeVec3 step, float radius = 0.5f, float yScale = 1.0f) {
        TerrainMoverInit(&mover, &centre, radius, yScale);
        mover.step = step;
        mover.owner = owner;
    }
    // A real contact: sweep, contact test, world normal.
    int Collide(ZeVec3 centre, ZeVec3 step, uint8_t wallFlag = 0) {
        // The order matters: the sweep collects the faces along the step, the contact test picks
        // the hit from them, and the normal is then brought to world space for the response. The
        // response itself is left to the caller.
        Place(centre, step);
        mover.wallFlag = wallFlag;
        TerrainSweep(1, 0xFF, 0);
        const int kind = TerrainContactTest();
        TerrainHitNormalToWorld();
        return kind;
    }
    // Hit fields by hand.
    void Hit(int kind, int instance, bool face, ZeVec3 normal, float fraction = 0.5f, float skim = 0.0f) {
        // Writes the fields a contact test would leave, so a response can be tried with a normal
        // or kind that is hard to reach by real movement. Call it after Place, which would
        // otherwise wipe them.
        mover.hitKind = uint8_t(kind);
        mover.hitInstance = int16_t(instance);
        // The first face of the instance stands in for the one hit. An instance of -1, as for a
        // path segment, leaves no face at all.
        mover.hitFace = face && instance >= 0 ? const_cast<TerrainFace*>(TerrainGroupFacesOf(block, instance)) : nullptr;
        ZeVec3Normalise(&normal, &normal);
        mover.hitNormal = normal;
        mover.hitFraction = fraction;
        mover.skim = skim;
        TerrainHitNormalToWorld();
    }

    TerrainData* block = nullptr;
    TerrainMover mover;
    // This runs while the fixture is constructed, before SetUp, and the release in the destructor
    // comes after TearDown. The heap therefore has to be usable outside those two.
    uint8_t* owner = static_cast<uint8_t*>(ZE_ALLOC(16));  // a game object's collision record, in the arena
    ~TerrainResponseTest() override { ZE_FREE(owner); }
};

// A normal counts as floor when its y is above the limit. A unit normal never exceeds 1.1 and is
// always above -1.1, so those two values decide the matter whatever the slope.
TEST_F(TerrainResponseTest, TheSlopeLimitDependsOnWhatWasHit) {
    // The tilted normal has unit length: 0.4359 squared is 0.19 and 0.9 squared is 0.81. Its y of
    // 0.9 lies between 0.707 and 0.95, which is what separates the face and edge rows for the
    // platform.
    const ZeVec3 up{0, 1, 0}, tilted{0.4359f, 0.9f, 0};
    struct Case {
        int kind, instance;
        bool face;
        ZeVec3 normal;
        uint8_t wallFlag;
        float limit;
    } cases[] = {
        {1, FLOOR, true, up, 1, 1.1f},         // fixed, flag set: every surface a wall
        {1, FLOOR, true, up, 0, -1.1f},        // fixed, flag clear: every surface a floor
        {4, -1, false, {1, 0, 0}, 1, 1.1f},    // a path segment is not a platform
        {1, PLATFORM, true, up, 0, 0.707f},
        {1, PLATFORM, true, tilted, 0, 0.707f},
        {2, PLATFORM, true, tilted, 0, 0.98f},  // an edge of a platform leaning more than c 0.95
        {2, PLATFORM, true, up, 0, 0.707f},
        {18, PLATFORM, true, tilted, 0, 0.98f},
        {3, PLATFORM, false, up, 0, 0.98f},    // no face: c is 0.707
        {1, SLIPPERY, true, up, 0, 1.1f},      // special value 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " instance " << c.instance);
        Place(ZeVec3{0, 1, 0}, ZeVec3{0, 0, 0});
        mover.wallFlag = c.wallFlag;
        Hit(c.kind, c.instance, c.face, c.normal);
        EXPECT_FLOAT_EQ(TerrainSlopeLimit(), c.limit);
    }
}

TEST_F(TerrainResponseTest, NoContactMovesTheWholeStepAndGivesTheFootPoint) {
    // With a y scale of 2, the centre and step are in squashed units: 2 + 0.5 is 5 in the world,
    // and the foot lies 2 * 0.5 = 1 lower, at 4.
    Place(ZeVec3{0, 2, 0}, ZeVec3{1, 0.5f, 0}, 0.5f, 2.0f);
    Hit(TERRAIN_HIT_NONE, -1, false, ZeVec3{0, 1, 0});
    uint8_t ground[2] = {1, 1};
    ZeVec3 foot, velocity{0, 0, 0};
    TerrainRespond(&foot, &velocity, ground);
    EXPECT_FLOAT_EQ(foot.x, 1.0f);
    EXPECT_FLOAT_EQ(foot.y, (2.0f + 0.5f) * 2.0f - 2.0f * 0.5f);
    // The flag went in as 1, so this shows that a step without contact clears it and does not
    // merely leave it alone.
    EXPECT_EQ(ground[0], 0);
}

TEST_F(TerrainResponseTest, AFloorStopsTheStepAtTheContactAndSlidesTheRest) {
    // The sphere's underside starts at 0.5 above the floor and the step goes down by 1, so contact
    // comes at half the step.
    ASSERT_EQ(Collide(ZeVec3{0, 1, 0}, ZeVec3{0.2f, -1, 0}), TERRAIN_HIT_FACE);
    EXPECT_NEAR(mover.hitFraction, 0.5f, 1e-5f);
    EXPECT_EQ(mover.hitInstance, FLOOR);
    // Preparing a hit can set result bits as well, so they are cleared here to leave only those of
    // the response.
    TerrainResultFlags = 0;
    uint8_t ground[2] = {0, 0};
    ZeVec3 foot, velocity{1, -5, 0};
    TerrainRespond(&foot, &velocity, ground);
    // Half of the step is used up to reach x 0.1. The other half stays in mover.step for the next
    // round, with its downward part removed so that it slides along the floor. The extra 0.0003
    // keeps the sphere from resting exactly on the face.
    EXPECT_NEAR(mover.position.x, 0.1f, 1e-5f);
    EXPECT_NEAR(mover.position.y, 0.5f + 0.0003f, 1e-5f);
    EXPECT_NEAR(mover.step.x, 0.1f, 1e-5f);
    EXPECT_NEAR(mover.step.y, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(velocity.x, 1.0f);
    EXPECT_NEAR(velocity.y, 0.0f, 1e-6f);
    EXPECT_EQ(ground[0], 1);
    EXPECT_EQ(ground[1], 1);
    EXPECT_EQ(TerrainResultFlags, TERRAIN_RESULT_FLOOR);
    EXPECT_NEAR(foot.y, 0.0003f, 1e-5f);
}

TEST_F(TerrainResponseTest, AWallPushesOutSlidesAndFillsAWallRecord) {
    // The front of the sphere is at x 2.5 and the wall at 3, so a step of 1 meets it halfway. The
    // wallFlag of 1 makes a fixed face count as a wall.
    ASSERT_EQ(Collide(ZeVec3{2, 1, 0}, ZeVec3{1, 0, 0.5f}, 1), TERRAIN_HIT_FACE);
    EXPECT_NEAR(mover.hitFraction, 0.5f, 1e-5f);
    TerrainResultFlags = 0;
    uint8_t ground[2] = {1, 1};
    ZeVec3 foot, velocity{2, 0, 1};
    TerrainRespond(&foot, &velocity, ground);
    // The centre stops one radius before the wall and is then pushed back by 0.0006. Only motion
    // into the wall is lost: the z part of the step and of the velocity survives.
    EXPECT_NEAR(mover.position.x, 2.5f - 0.0006f, 1e-5f);
    EXPECT_NEAR(mover.position.z, 0.25f, 1e-5f);
    EXPECT_NEAR(mover.step.x, 0.0f, 1e-6f);
    EXPECT_NEAR(mover.step.z, 0.25f, 1e-5f);
    EXPECT_NEAR(velocity.x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(velocity.z, 1.0f);
    EXPECT_EQ(ground[0], 0);
    EXPECT_EQ(TerrainResultFlags, TERRAIN_RESULT_WALL | TERRAIN_RESULT_NOT_PLATFORM);
    // Taking a record removes it from the queue, so a second take finds nothing. The taker holds
    // it until it is released; a record kept back is one less for later hits.
    TerrainWallRecord* record = TerrainWallRecordTake();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->kind, 4);
    EXPECT_EQ(record->owner.get(), owner);
    EXPECT_FLOAT_EQ(record->normal[0], -1.0f);
    EXPECT_FLOAT_EQ(TerrainLastWallNormal().x, -1.0f);
    EXPECT_EQ(TerrainWallRecordTake(), nullptr);  // taken
    TerrainWallRecordRelease(record);
}

TEST_F(TerrainResponseTest, EdgesAndCornersUseTheFloorLimit) {
    // One value lies on each side of 0.707. With 0.8 the x part is 0.6, and the other way round,
    // so both normals have unit length.
    for (float y : {0.8f, 0.6f}) {
        SCOPED_TRACE(y);
        Place(ZeVec3{0, 1, 0}, ZeVec3{0, -1, 0});
        mover.wallFlag = 1;  // a plain face would be a wall
        Hit(TERRAIN_HIT_EDGE, FLOOR, true, ZeVec3{std::sqrt(1 - y * y), y, 0});
        TerrainResultFlags = 0;
        uint8_t ground[2] = {0, 0};
        ZeVec3 velocity{0, 0, 0};
        // Both callers that want the foot point and those that do not are served: a null pointer
        // for it is allowed.
        TerrainRespond(nullptr, &velocity, ground);
        EXPECT_EQ(TerrainResultFlags, y > 0.707f ? TERRAIN_RESULT_FLOOR : TERRAIN_RESULT_WALL | TERRAIN_RESULT_NOT_PLATFORM);
    }
}

TEST_F(TerrainResponseTest, AnOverlapIsPushedOutByItsDepth) {
    // The centre at 0.4 is 0.1 closer to the floor than the radius of 0.5 allows, so the sphere
    // starts inside the face and skim is the depth as a negative number.
    ASSERT_EQ(Collide(ZeVec3{0, 0.4f, 0}, ZeVec3{0.1f, -0.1f, 0}), TERRAIN_HIT_FACE | TERRAIN_HIT_OVERLAP);
    EXPECT_NEAR(mover.skim, -0.1f, 1e-5f);
    TerrainResultFlags = 0;
    uint8_t ground[2] = {7, 7};
    ZeVec3 velocity{0, -1, 0};
    TerrainRespond(nullptr, &velocity, ground);
    // The push is 0.0035 plus 1.05 times the depth, here 0.105, plus 0.01. The path segment below,
    // which counts as a wall, is pushed without that last 0.01.
    EXPECT_NEAR(mover.position.y, 0.4f + 0.0035f + 0.105f + 0.01f, 1e-5f);
    EXPECT_NEAR(mover.step.y, 0.0f, 1e-6f);
    EXPECT_NEAR(velocity.y, 0.0f, 1e-6f);
    EXPECT_EQ(ground[0], 7);  // a floor overlap sets no ground flag
    EXPECT_EQ(TerrainResultFlags, 0);
}

TEST_F(TerrainResponseTest, APathSegmentOverlapIsAWallWithItsResultBit) {
    Place(ZeVec3{0, 1, 0}, ZeVec3{0, 0, 0.1f});
    Hit(TERRAIN_HIT_SEGMENT | TERRAIN_HIT_OVERLAP, -1, false, ZeVec3{0, 0, -1}, 0.0f, -0.05f);
    // This bit is already set when the hit is prepared, before the response runs, so the flags
    // must not be cleared between the two.
    EXPECT_EQ(TerrainResultFlags & TERRAIN_RESULT_SEGMENT, TERRAIN_RESULT_SEGMENT);
    uint8_t ground[2] = {0, 0};
    ZeVec3 velocity{0, 0, 1};
    TerrainRespond(nullptr, &velocity, ground);
    // A depth of 0.05 times 1.05 is 0.0525. The push follows the hit normal, which points to -z,
    // so the centre goes backwards from z 0.
    EXPECT_NEAR(mover.position.z, -(0.0035f + 0.0525f), 1e-5f);
    // Unlike a wall met during the step, which clears the first ground flag, a wall overlap sets
    // it.
    EXPECT_EQ(ground[0], 1);
    EXPECT_NEAR(velocity.z, 0.0f, 1e-6f);
    TerrainWallRecord* record = TerrainWallRecordTake();
    ASSERT_NE(record, nullptr);
    TerrainWallRecordRelease(record);
}

TEST_F(TerrainResponseTest, AFractionBelowTheBackOffMovesNothing) {
    ASSERT_EQ(Collide(ZeVec3{0, 1, 0}, ZeVec3{0.2f, -1, 0}), TERRAIN_HIT_FACE);
    // The contact is at half the step. A back-off of 0.6 exceeds that, so the fraction becomes 0
    // instead of negative, and only the 0.0003 push off the floor moves the centre.
    mover.backOff = 0.6f;
    uint8_t ground[2] = {0, 0};
    ZeVec3 velocity{0, 0, 0};
    TerrainRespond(nullptr, &velocity, ground);
    EXPECT_EQ(mover.hitFraction, 0.0f);
    EXPECT_EQ(mover.position.x, 0.0f);
    EXPECT_NEAR(mover.position.y, 1.0003f, 1e-6f);
}

TEST_F(TerrainResponseTest, ContactsRecordTheFaceTheDefaultSurfaceOrZeros) {
    TerrainContact contacts[3];
    // Filling with 0xAB makes sure that the zeros expected in the second contact were written by
    // the response and not there beforehand.
    memset(contacts, 0xAB, sizeof contacts);
    TerrainContactsSet(contacts, 3);
    uint8_t ground[2];
    ZeVec3 velocity{0, 0, 0};
    ASSERT_EQ(Collide(ZeVec3{0, 1, 0}, ZeVec3{0.2f, -1, 0}), TERRAIN_HIT_FACE);
    TerrainRespond(nullptr, &velocity, ground);
    Place(ZeVec3{0, 1, 0}, ZeVec3{0, 0, 0.1f});
    // A segment has no face to copy from. With no default surface set the four bytes are zero;
    // once one is set, the next contact takes its 5 and 6 instead.
    Hit(TERRAIN_HIT_SEGMENT, -1, false, ZeVec3{0, 0, -1});
    TerrainRespond(nullptr, &velocity, ground);
    TerrainDefaultSurfaceSet(1, 5, 6);
    // The hit is written anew because the response works on the mover's hit fields and may change
    // them, as it does with the fraction.
    Hit(TERRAIN_HIT_SEGMENT, -1, false, ZeVec3{0, 0, -1});
    TerrainRespond(nullptr, &velocity, ground);
    EXPECT_EQ(TerrainContactCount(), 3);
    EXPECT_NEAR(contacts[0].point[0], 0.1f, 1e-5f);
    EXPECT_NEAR(contacts[0].point[1], 0.0003f, 1e-5f);
    EXPECT_FLOAT_EQ(contacts[0].normal[1], 1.0f);
    const uint8_t floor[4] = {12, 1, 0x22, 0}, none[4] = {0, 0, 0, 0}, surface[4] = {5, 6, 0, 0};
    EXPECT_EQ(memcmp(contacts[0].face, floor, 4), 0);
    EXPECT_EQ(memcmp(contacts[1].face, none, 4), 0);
    EXPECT_EQ(memcmp(contacts[2].face, surface, 4), 0);
    // All three slots are used, so the count must stay at 3. Going on would write past the end of
    // the array.
    TerrainRespond(nullptr, &velocity, ground);  // full: nothing more
    EXPECT_EQ(TerrainContactCount(), 3);
    while (TerrainWallRecord* held = TerrainWallRecordTake()) TerrainWallRecordRelease(held);
}

TEST_F(TerrainResponseTest, AnEmptyWallRecordPoolIsReportedOnceAndTheRecordSkipped) {
    std::vector<TerrainWallRecord*> taken;
    ReportCapture capture;
    // Each record is taken and held, so the pool is dry after TERRAIN_WALL_RECORDS hits. The two
    // further hits must still be answered, but produce no record and only one report between them.
    for (int hit = 0; hit < TERRAIN_WALL_RECORDS + 2; ++hit) {
        ASSERT_EQ(Collide(ZeVec3{2, 1, 0}, ZeVec3{1, 0, 0}, 1), TERRAIN_HIT_FACE);
        uint8_t ground[2];
        ZeVec3 velocity{0, 0, 0};
        TerrainRespond(nullptr, &velocity, ground);
        if (TerrainWallRecord* record = TerrainWallRecordTake()) taken.push_back(record);
    }
    EXPECT_EQ(taken.size(), size_t(TERRAIN_WALL_RECORDS));
    EXPECT_EQ(capture.Count("no free wall record"), 1);
    for (TerrainWallRecord* record : taken) TerrainWallRecordRelease(record);
    // All records are back in the pool by now, so this second release has to be noticed and
    // reported rather than put the same record in twice.
    TerrainWallRecordRelease(taken[0]);  // twice
    EXPECT_TRUE(capture.Has("not a wall record in use"));
}

TEST_F(TerrainResponseTest, LandingOnAPlatformStartsItsBobAndHandsTheMoverToItsRider) {
    // The hook is a plain function pointer, so its lambda cannot capture anything and leaves its
    // results in statics. The count is reset by hand in case the test runs more than once.
    static int riders, riderPlatform;
    static void* riderOwner;
    riders = 0;
    const TerrainHooks hooks = {nullptr, [](void* who, ZeVec3*, ZeVec3*, int platform) {
                                    ++riders;
                                    riderOwner = who;
                                    riderPlatform = platform;
                                }};
    TerrainHooksInstall(&hooks);
    ASSERT_EQ(Collide(ZeVec3{20, 2, 0}, ZeVec3{0, -1, 0}), TERRAIN_HIT_FACE);
    EXPECT_EQ(mover.hitInstance, PLATFORM);
    uint8_t ground[2] = {0, 0};
    ZeVec3 velocity{0, -1, 0};
    TerrainRespond(nullptr, &velocity, ground);
    EXPECT_EQ(riders, 1);
    EXPECT_EQ(riderOwner, owner);
    EXPECT_EQ(riderPlatform, 0);
    TerrainPlatform& platform = block->platforms[0];
    // Landing only raises a flag. The next update turns it into a countdown and clears it, and the
    // bob itself starts with the update after that.
    EXPECT_TRUE(platform.flags & TERRAIN_PLATFORM_LANDED);
    // Push and stiffness are given by hand before the first update. The negative push is what
    // takes the offset below 0.
    platform.push = -0.01f;
    platform.stiffness = 0.1f;
    TerrainUpdate();
    EXPECT_EQ(platform.bobCountdown, TERRAIN_BOB_FRAMES);
    EXPECT_FALSE(platform.flags & TERRAIN_PLATFORM_LANDED);
    TerrainUpdate();
    EXPECT_EQ(platform.bobCountdown, TERRAIN_BOB_FRAMES - 1);
    EXPECT_LT(platform.offset, 0.0f);
    // Still works from the hit left in the mover, so it has to come before anything places the
    // mover anew.
    TerrainRecordPlatformHit();
    EXPECT_EQ(TerrainLastPlatform(), 0);
}

TEST_F(TerrainResponseTest, APlatformCarriesItsRiderOnlyWhenItMoves) {
    // The sphere's underside is exactly at the platform's top of 1, so the small downward step
    // makes contact at once and the mover ends up standing on it.
    ASSERT_EQ(Collide(ZeVec3{20, 1.5f, 0}, ZeVec3{0, -0.1f, 0}), TERRAIN_HIT_FACE);
    uint8_t ground[2] = {0, 0};
    ZeVec3 velocity{0, 0, 0};
    TerrainRespond(nullptr, &velocity, ground);
    TerrainCarry carry{};
    // The result is 1 while the platform is still and 0 once it has carried the mover along.
    EXPECT_EQ(TerrainPlatformCarry(&carry, &velocity), 1);
    // Taken after the landing, since the response has already lifted the mover slightly and the
    // carry has to be measured from there.
    const ZeVec3 before = mover.position;
    sceneStore.matrices[1].m[3][0] += 0.3f;  // the scene animation moves the platform
    sceneStore.matrices[1].m[3][1] += 0.05f;
    TerrainUpdate();
    EXPECT_EQ(TerrainPlatformCarry(&carry, &velocity), 0);
    EXPECT_NEAR(mover.position.x, before.x + 0.3f, 1e-4f);
    // The height gets a wider tolerance than x, leaving room for a small lift off the platform on
    // top of the 0.05 it rose.
    EXPECT_NEAR(mover.position.y, before.y + 0.05f, 0.002f);
    EXPECT_NEAR(carry.carried.x, before.x + 0.3f, 1e-4f);
    EXPECT_EQ(TerrainMoverCurrent(), &mover);
    // Reset at the next frame: still again.
    TerrainReset();
    EXPECT_EQ(TerrainPlatformCarry(&carry, &velocity), 1);
}

TEST_F(TerrainResponseTest, ATestMoveSwitchesOffOnePlatformAndPutsItBack) {
    // The step leads from y 2 down to -1, so the list gathered by the sweep holds both the
    // platform at 1 and the floor at 0. The test move relies on that list.
    Place(ZeVec3{20, 2, 0}, ZeVec3{0, -3, 0});
    TerrainSweep(1, 0xFF, 0);
    // A hit kind that the test move would not itself produce here, so finding it unchanged
    // afterwards proves that the mover's own hit was put back.
    mover.hitKind = TERRAIN_HIT_EDGE;
    ZeVec3 target{20, -1, 0}, normal{0, 0, 0};
    // The third argument is the platform's number, not its instance index: 0 here is the platform,
    // although instance 0 is the floor. The sphere comes to rest one radius above the floor, plus
    // 0.004.
    EXPECT_EQ(TerrainMoveExcluding(&target, &normal, 0, 1, 0), TERRAIN_HIT_FACE);
    EXPECT_NEAR(target.y, 0.5f + 0.004f, 1e-4f);  // through the platform onto the floor below
    EXPECT_FLOAT_EQ(normal.y, 1.0f);
    EXPECT_EQ(mover.hitKind, TERRAIN_HIT_EDGE);
    EXPECT_FLOAT_EQ(mover.step.y, -3.0f);
    // Goes from header to header by skipping the faces counted in each. All counts must be
    // positive again, or later users of the list would misread the group that was switched off.
    for (const TerrainFaceListEntry* entry = mover.faces; entry->header.count != 0; entry += 1 + entry->header.count)
        EXPECT_GT(entry->header.count, 0);
    // Without it switched off the platform is met first.
    Place(ZeVec3{20, 2, 0}, ZeVec3{0, -3, 0});
    TerrainSweep(1, 0xFF, 0);
    target = ZeVec3{20, -1, 0};
    // A platform number of -1 leaves everything on, so the sphere stops at 1.5, one radius above
    // the platform's top. The normal may be null when it is not wanted.
    EXPECT_EQ(TerrainMoveExcluding(&target, nullptr, -1, 1, 0), TERRAIN_HIT_FACE);
    EXPECT_NEAR(target.y, 1.5f + 0.004f, 1e-4f);
}

TEST_F(TerrainResponseTest, DeferredCallsRunAtTheNextTickInOrder) {
    // Static because the deferred functions are captureless lambdas. Each gets its number packed
    // into the pointer argument, which is enough to check the order.
    static std::vector<intptr_t> ran;
    ran.clear();
    ReportCapture capture;
    for (intptr_t i = 0; i < TERRAIN_DEFERRED_CALLS; ++i)
        EXPECT_EQ(TerrainDeferCall([](void* a) { ran.push_back(reinterpret_cast<intptr_t>(a)); },
                                   reinterpret_cast<void*>(i)),
                  1);
    // The list is full by now, so this call is refused with 0 and reported, and the 64 already
    // waiting must still run.
    EXPECT_EQ(TerrainDeferCall([](void*) {}, nullptr), 0);
    EXPECT_TRUE(capture.Has("deferred-call list (64) is full"));
    EXPECT_TRUE(ran.empty());
    TerrainUpdate();
    ASSERT_EQ(ran.size(), size_t(TERRAIN_DEFERRED_CALLS));
    for (intptr_t i = 0; i < TERRAIN_DEFERRED_CALLS; ++i) EXPECT_EQ(ran[i], i);
    // A second tick adds nothing, which shows that the list was emptied and each call runs once.
    TerrainUpdate();
    EXPECT_EQ(ran.size(), size_t(TERRAIN_DEFERRED_CALLS));
}

TEST_F(TerrainResponseTest, ADynamicInstanceCollidesFromEnableUntilReleased) {
    ZeMtx placed;
    ZeMtxIdentity(&placed);
    ZeMtxRotateC(&placed, 0x0800);  // a slight tilt about z
    placed.m[3][0] = 0.0f;
    placed.m[3][1] = 3.0f;
    placed.m[3][2] = 10.0f;
    const ZeVec3 above{0, 5, 10};
    const int index = TerrainInstanceCreate(&placed, 0);
    // Dynamic instances are numbered after the file's pieces, so the first free one has the index
    // pieceCount.
    ASSERT_EQ(index, block->pieceCount);
    EXPECT_EQ(GroundProbe(&above, nullptr, 10, -1), TERRAIN_NO_GROUND);  // not enabled yet
    TerrainInstanceEnable(index);
    // Several frames are run so that an error building up from one turn to the next would show.
    // The probe hits the centre of the tilt, where the height must stay 3.
    for (int frame = 0; frame < 10; ++frame) {
        TerrainReset();
        TerrainUpdate();
        EXPECT_NEAR(GroundProbe(&above, nullptr, 10, -1), 3.0f, 1e-4f) << frame;
    }
    // The model reaches 1 unit from its centre, so an 11.25 degree tilt lifts its edge by the sine
    // of that angle, about 0.195. The box has to be that of the turned faces, not of the flat
    // model.
    EXPECT_NEAR(block->instances[index].boxMax.y, 3.0f + ZeSin(0x0800), 1e-5f);
    // The sweep takes its turned faces too, and says it met a dynamic instance.
    Place(ZeVec3{0.5f, 4, 10}, ZeVec3{0, -2, 0});
    TerrainSweep(0, 0xFF, 0);
    EXPECT_EQ(TerrainContactTest(), TERRAIN_HIT_FACE);
    EXPECT_EQ(mover.hitInstance, index);
    TerrainInstanceRelease(index);
    EXPECT_EQ(GroundProbe(&above, nullptr, 10, -1), TERRAIN_NO_GROUND);
    ReportCapture capture;
    // The instance is already free, so this release must be reported and must change nothing. The
    // capture starts only now, after the valid one.
    TerrainInstanceRelease(index);
    EXPECT_TRUE(capture.Has("is not a dynamic instance in use"));
    EXPECT_EQ(TerrainInstanceCreate(&placed, 1), -1);  // no such model
    // The level reset releases every one still held.
    for (int i = 0; i < TERRAIN_DYNAMIC_SLOTS; ++i) ASSERT_GE(TerrainInstanceCreate(&placed, 0), 0);
    EXPECT_EQ(TerrainInstanceCreate(&placed, 0), -1);
    EXPECT_TRUE(capture.Has("all 128 dynamic instances are in use"));
    TerrainLevelReset();
    EXPECT_EQ(block->dynamicCount, 0);
    // Getting the first index again shows that the reset really freed the slots and did not just
    // zero the count.
    EXPECT_EQ(TerrainInstanceCreate(&placed, 0), index);
}

TEST_F(TerrainResponseTest, CollideAndSlideReturnsItsPlatformAndContacts) {
    ZeVec3 foot{20, 1.4f, 0.5f};
    const ZeVec3 step{0.2f, -1, 0};
    uint8_t* record = owner;
    // The response keeps its two ground flags in the first bytes of this record, so they start
    // from a known state.
    record[0] = record[1] = 0;
    TerrainSlideResult result;
    // The foot starts 0.4 above the platform and the step goes down by 1, so it stops at 1.0 and
    // the rest slides along, giving the full 0.2 in x.
    TerrainCollideAndSlide(&foot, &step, record, 7, 0.0f, 0.3f, 1.0f, 0.0f, 0xFF, -1, &result);
    EXPECT_NEAR(foot.x, 20.2f, 1e-4f);
    EXPECT_NEAR(foot.y, 1.0f, 0.001f);
    EXPECT_EQ(record[1], 1);
    EXPECT_EQ(result.platform, 0);
    ASSERT_GE(result.contactCount, 1);
    EXPECT_NEAR(result.contacts[0].position.y, 1.0f, 0.001f);
    EXPECT_NEAR(result.contacts[0].normal.y, 1.0f, 1e-5f);
    EXPECT_EQ(TerrainMoverCurrent(), &mover);  // the caller's mover is current again
    // With its own platform switched off the foot falls through it to the floor.
    foot = ZeVec3{20, 1.4f, 0.5f};
    // Here the platform is named by its instance index, 2, while the result gives its platform
    // number, 0. With it switched off the whole step is used: 1.4 - 1 leaves the foot at 0.4,
    // touching nothing, so platform is -1 and the ground flag is cleared.
    TerrainCollideAndSlide(&foot, &step, record, 7, 0.0f, 0.3f, 1.0f, 0.0f, 0xFF, PLATFORM, &result);
    EXPECT_NEAR(foot.y, 0.4f, 1e-4f);
    EXPECT_EQ(result.platform, -1);
    EXPECT_EQ(record[1], 0);
}

}  // namespace
