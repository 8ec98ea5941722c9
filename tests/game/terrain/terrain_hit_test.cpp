// Sphere hit tests: against spheres and boxes, against the level's faces, and swept through them.
#include "game/terrain/terrainhit.h"
#include "terrain_fixture.h"

namespace {

TEST(SphereHitTest, SpheresAndBoxesTouchWithinTheirReach) {
    HitShape sphere{HIT_SHAPE_SPHERE, {0, 0, 0}, 1.0f, {}, {}};
    HitShape box{HIT_SHAPE_BOX, {}, 0.0f, {-1, -1, -1}, {1, 1, 1}};
    struct Case {
        const HitShape* shape;
        ZeVec3 centre;
        float radius;
        int touches;
    } cases[] = {
        {&sphere, {1.4f, 0, 0}, 0.5f, 1},   // centres 1.4 apart, radii sum 1.5
        {&sphere, {1.6f, 0, 0}, 0.5f, 0},   // 1.6 apart
        {&sphere, {1.5f, 0, 0}, 0.5f, 1},   // touching counts
        {&sphere, {0.2f, 0, 0}, 0.1f, 1},   // inside
        {&box, {1.4f, 0, 0}, 0.5f, 1},      // 0.4 from a face
        {&box, {1.4f, 1.4f, 0}, 0.5f, 0},   // 0.57 from an edge
        {&box, {1.3f, 1.3f, 0}, 0.5f, 1},   // 0.42 from the edge
        {&box, {0.0f, 0.5f, 0}, 0.01f, 1},  // inside the box
        {&box, {0.0f, -1.6f, 0}, 0.5f, 0},  // below it
    };
    for (const Case& c : cases)
        EXPECT_EQ(SphereHitTest(&c.centre, c.radius, c.shape), c.touches)
            << c.centre.x << " " << c.centre.y << " r " << c.radius << " kind " << c.shape->kind;
    EXPECT_EQ(SphereHitTest(nullptr, 1.0f, &box), 0);
    EXPECT_EQ(SphereHitTest(&box.min, 1.0f, nullptr), 0);
}

class TerrainHit : public TerrainTest {
protected:
    void SetUp() override {
        TerrainTest::SetUp();
        // A floor at 0 and a wall at x = 3 facing -x.
        ASSERT_NE(
            Load(TerFileBuilder().Piece(
                0, {0, 0, 0}, {{TerFloor(-5, -5, 5, 5, 0.0f), TerQuad({3, 0, -5}, {3, 0, 5}, {3, 3, 5}, {3, 3, -5})}})),
            nullptr);
    }
};

TEST_F(TerrainHit, AWaveTouchesTheWorldWhenAFaceLiesWithinItsRadius) {
    struct Case {
        ZeVec3 centre;
        float radius;
        int touches;
    } cases[] = {
        {{0, 1.0f, 0}, 0.9f, 0},   // 1.0 above the floor
        {{0, 1.0f, 0}, 1.1f, 1},   // reaches it
        {{2, 2.0f, 0}, 1.1f, 1},   // the wall is 1.0 away
        {{2, 2.0f, 0}, 0.9f, 0},   // neither
        {{0, 1.0f, 0}, 0.0f, 0},   // no radius
        {{40, 1.0f, 0}, 5.0f, 0},  // beyond the level
    };
    for (const Case& c : cases)
        EXPECT_EQ(WaveHitWorld(nullptr, &c.centre, 1, c.radius, nullptr, 0, 0, 2), c.touches)
            << c.centre.x << " " << c.centre.y << " r " << c.radius;
    TerrainSetCurrent(nullptr);
    const ZeVec3 low = {0, 0.5f, 0};
    EXPECT_EQ(WaveHitWorld(nullptr, &low, 1, 1.0f, nullptr, 0, 0, 2), 0);
}

TEST_F(TerrainHit, ASweptSphereStopsAtTheFirstFaceAlongItsStep) {
    TerrainMover* current = TerrainMoverCurrent();
    float fraction = -1.0f;
    const ZeVec3 start = {0, 1.0f, 0}, step = {4, 0, 0};
    ASSERT_EQ(TerrainSphereSweep(&start, &step, 0.1f, &fraction, nullptr), 1);
    EXPECT_NEAR(fraction, 2.9f / 4.0f, 0.01f);  // the sphere meets the wall at x = 2.9
    const ZeVec3 along = {0, 0, 3}, down = {0, -2, 0};
    EXPECT_EQ(TerrainSphereSweep(&start, &along, 0.1f, &fraction, nullptr), 0);
    ASSERT_EQ(TerrainSphereSweep(&start, &down, 0.1f, &fraction, nullptr), 1);
    EXPECT_NEAR(fraction, 0.45f, 0.01f);
    EXPECT_EQ(TerrainMoverCurrent(), current);  // the module's mover is left as it was
}

}  // namespace
