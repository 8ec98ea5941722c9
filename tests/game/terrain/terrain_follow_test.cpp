// Dynamic instances that follow a matrix as moving platforms: where they are gathered, carrying and
// turning their riders, what the players stand on, the bob, and the capacity.
#include <cmath>
#include <memory>

#include "actors/gameobject_record.h"
#include "game/terrain/terrain_fixture.h"
#include "game/world/gameflow.h"

namespace {

class TerrainFollowTest : public TerrainTest {
protected:
    void SetUp() override {
        TerrainTest::SetUp();
        // A floor far below, and model 0: a 2 x 0.2 x 2 box's top face (the box a lift is made of).
        TerFileBuilder builder;
        builder.Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {{TerFloor(-10, -10, 10, 10, 0)}})
            .Models({{{TerFloor(-1, -1, 1, 1, 0.1f)}}});
        block = Load(builder);
        ASSERT_NE(block, nullptr);
        matrix = static_cast<ZeMtx*>(ZE_ALLOC(int(sizeof(ZeMtx))));  // in the arena, as an object's is
        ZeMtxIdentity(matrix);
        matrix->m[3][1] = 2.0f;
        index = TerrainInstanceCreate(matrix, 0);
        ASSERT_GE(index, 0);
        TerrainInstanceSetMatrix(index, matrix);
        TerrainReset();
        TerrainUpdate();
        TerrainMoverSetCurrent(&mover);
    }
    void TearDown() override {
        PlayerSlots[0] = PlayerSlots[1] = nullptr;
        ZE_FREE(matrix);
        TerrainTest::TearDown();
    }
    float Ground(float x, float z) {
        const ZeVec3 above{x, 10, z};
        return GroundProbe(&above, nullptr, 20, -1);
    }
    // A sphere of radius 0.5 dropped onto the box at (x, z) and standing there.
    void Stand(float x, float z) {
        const ZeVec3 centre{x, 2.7f, z};
        TerrainMoverInit(&mover, &centre, 0.5f, 1.0f);
        mover.step = ZeVec3{0, -0.2f, 0};
        TerrainSweep(1, 0xFF, 0);
        ASSERT_EQ(TerrainContactTest(), TERRAIN_HIT_FACE);
        TerrainHitNormalToWorld();
        ASSERT_EQ(mover.hitInstance, index);
        uint8_t ground[2] = {0, 0};
        ZeVec3 velocity{0, 0, 0};
        TerrainRespond(nullptr, &velocity, ground);
    }
    // The next frame: the matrix moves, the terrain ticks, the rider is carried.
    int Carry() {
        TerrainUpdate();
        TerrainCarry carry{};
        ZeVec3 velocity{0, 0, 0};
        return TerrainPlatformCarry(&carry, &velocity);
    }

    TerrainData* block = nullptr;
    ZeMtx* matrix = nullptr;
    int index = -1;
    TerrainMover mover;
};

TEST_F(TerrainFollowTest, AFollowedBoxIsGatheredWhereItsMatrixPutsIt) {
    EXPECT_EQ(block->instances[index].type, TERRAIN_PLATFORM);
    EXPECT_EQ(block->instances[index].code, block->maxPlatforms);  // numbered after the file's platforms
    EXPECT_NEAR(Ground(0.5f, 0.5f), 2.1f, 1e-5f);
    matrix->m[3][0] = 4.0f;
    matrix->m[3][1] = 3.0f;
    TerrainReset();
    TerrainUpdate();
    EXPECT_NEAR(Ground(4.5f, 0.5f), 3.1f, 1e-5f);
    EXPECT_NEAR(Ground(0.5f, 0.5f), 0.0f, 1e-5f);  // gone from where it was: the floor below
    // Released, it leaves the gathers and its followed slot.
    TerrainInstanceRelease(index);
    EXPECT_NEAR(Ground(4.5f, 0.5f), 0.0f, 1e-5f);
    EXPECT_EQ(block->followedUsed[0], 0);
}

TEST_F(TerrainFollowTest, ItCarriesItsRiderUpAndAcrossAndTurnsItOnlyWhenMoving) {
    Stand(0.5f, 0);
    const ZeVec3 start = mover.position;
    matrix->m[3][0] += 0.2f;
    matrix->m[3][1] += 0.1f;
    EXPECT_EQ(Carry(), 0);
    EXPECT_NEAR(mover.position.x, start.x + 0.2f, 1e-4f);
    EXPECT_NEAR(mover.position.y, start.y + 0.1f, 0.002f);

    // A quarter turn about y: a platform that only translates leaves the rider where it is.
    TerrainReset();
    const ZeVec3 before = mover.position;
    ZeMtx turned;
    ZeMtxIdentity(&turned);
    ZeMtxRotateB(&turned, 0x4000);
    ZeMtxTranslate(&turned, reinterpret_cast<const ZeVec3*>(matrix->m[3]));
    *matrix = turned;
    EXPECT_EQ(Carry(), 1);
    EXPECT_NEAR(mover.position.x, before.x, 1e-6f);
    EXPECT_NEAR(mover.position.z, before.z, 1e-6f);

    // Moving, the same turn carries the rider round the centre.
    ZeMtxIdentity(matrix);
    matrix->m[3][0] = 0.2f;
    matrix->m[3][1] = 2.1f;
    TerrainInstanceSetMoving(index, 1);
    TerrainReset();
    *matrix = turned;
    EXPECT_EQ(Carry(), 0);
    const float radius = before.x - 0.2f;
    EXPECT_NEAR(mover.position.x, 0.2f, 0.02f);
    EXPECT_NEAR(fabsf(mover.position.z), radius, 0.02f);
}

TEST_F(TerrainFollowTest, StoodOnNamesTheInstancesThePlayersStandOn) {
    auto one = std::make_unique<GameObject>();
    auto two = std::make_unique<GameObject>();
    for (GameObject* o : {one.get(), two.get()}) {
        o->groundContact = 1;
        o->platformId = -1;
        o->pos = ZeVec3{0.5f, 2.1f, 0.5f};  // feet (scale 0) on the box's top
    }
    PlayerSlots[0] = one.get();
    PlayerSlots[1] = two.get();
    const int number = block->instances[index].code;
    struct Case {
        int platform1, platform2, ground1;
        int first, second, count, result;
    };
    const Case cases[] = {
        {-1, -1, 1, -1, -1, 0, -1},
        {number, -1, 1, index, -1, 1, index},
        {-1, number, 1, -1, index, 1, index},
        {number, number, 1, index, index, 2, index},
        {number, -1, 0, -1, -1, 0, -1},     // in the air it stands on nothing
        {number + 1, -1, 1, -1, -1, 0, -1},  // no such platform
    };
    for (const Case& c : cases) {
        one->platformId = int16_t(c.platform1);
        one->groundContact = uint8_t(c.ground1);
        two->platformId = int16_t(c.platform2);
        int first = 99, second = 99, count = 99;
        EXPECT_EQ(TerrainStoodOn(&first, &second, &count), c.result) << c.platform1 << " " << c.platform2;
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(count, c.count);
    }
    PlayerSlots[1] = nullptr;
    one->platformId = int16_t(number);
    one->groundContact = 1;
    EXPECT_EQ(TerrainStoodOn(nullptr, nullptr, nullptr), index);
    // A platform number kept after stepping off: on the floor below, or beside it, is not on it.
    one->pos = ZeVec3{0.5f, 0.0f, 0.5f};
    EXPECT_EQ(TerrainStoodOn(nullptr, nullptr, nullptr), -1);
    one->pos = ZeVec3{4.0f, 2.1f, 0.0f};
    EXPECT_EQ(TerrainStoodOn(nullptr, nullptr, nullptr), -1);
}

TEST_F(TerrainFollowTest, LandingStartsTheBobSetForIt) {
    TerrainInstanceSetBounce(index, -0.01f, 0.1f, 0.2f);
    const TerrainPlatform& platform = block->followed[0];
    EXPECT_FLOAT_EQ(platform.push, -0.01f);
    EXPECT_FLOAT_EQ(platform.stiffness, 0.1f);
    EXPECT_FLOAT_EQ(platform.damping, 0.2f);
    Stand(0, 0);
    TerrainUpdate();
    EXPECT_EQ(platform.bobCountdown, TERRAIN_BOB_FRAMES);
    matrix->m[3][1] = 2.0f;  // its owner puts the matrix back each frame
    TerrainUpdate();
    EXPECT_LT(platform.offset, 0.0f);
    EXPECT_NEAR(matrix->m[3][1], 2.0f + platform.offset, 1e-6f);
    // A file platform takes its bounce too; an instance that is no platform is left alone.
    TerFileBuilder builder;
    builder.Piece(TERRAIN_PLATFORM, ZeVec3{0, 0, 0}, {{TerFloor(-1, -1, 1, 1, 0)}}, 1);
    TerrainData* other = Load(builder);
    ASSERT_NE(other, nullptr);
    TerrainInstanceSetBounce(0, -0.02f, 0.3f, 0.4f);
    EXPECT_FLOAT_EQ(other->platforms[0].push, -0.02f);
    EXPECT_FLOAT_EQ(other->platforms[0].stiffness, 0.3f);
    TerrainInstanceSetBounce(5, 1, 1, 1);
    TerrainInstanceSetMoving(5, 1);
}

TEST_F(TerrainFollowTest, TheSixtyFifthIsReportedAndStaysPut) {
    int made[TERRAIN_FOLLOWED_SLOTS];
    made[0] = index;
    for (int i = 1; i < TERRAIN_FOLLOWED_SLOTS; ++i) {
        made[i] = TerrainInstanceCreate(matrix, 0);
        ASSERT_GE(made[i], 0);
        TerrainInstanceSetMatrix(made[i], matrix);
        ASSERT_EQ(block->instances[made[i]].type, TERRAIN_PLATFORM);
    }
    const int extra = TerrainInstanceCreate(matrix, 0);
    ASSERT_GE(extra, 0);
    ReportCapture capture;
    TerrainInstanceSetMatrix(extra, matrix);
    EXPECT_TRUE(capture.Has("all 64 followed instances are in use"));
    EXPECT_EQ(block->instances[extra].type, TERRAIN_UNUSED);
    // One let go makes room.
    TerrainInstanceRelease(made[10]);
    TerrainInstanceSetMatrix(extra, matrix);
    EXPECT_EQ(block->instances[extra].type, TERRAIN_PLATFORM);
    EXPECT_EQ(block->instances[extra].code, block->maxPlatforms + 10);
    // Nothing else can follow.
    TerrainInstanceSetMatrix(0, matrix);
    EXPECT_TRUE(capture.Has("0 is not a dynamic instance in use"));
}

}  // namespace
