// Spline measures and followers on written scene splines.
#include "game/camera/splinefollow.h"
#include "engine/core/zemath.h"
#include "engine/scene/zespecial.h"
#include "game/camera/rails_fixture.h"

// Checks spline length, point lookup and the follower's stepping against four small splines whose
// answers can be worked out by hand. Set-up loads them into one scene and finds each by name; the
// tests then pass those pointers either to the stateless measures or to a follower that is started
// once and advanced by signed distances. A follower has to be started before it is advanced,
// because the start gives it its spline, length and looping mode.
class SplineFollowTest : public RailsTest {
protected:
    void SetUp() override {
        RailsTest::SetUp();
        scene = LoadSplines(
            {{"corner", {0, 0, 0, 3, 0, 0, 3, 0, 4}}, {"one", {5, 6, 7}}, {"none", {}}, {"flat", {2, 0, 2, 2, 0, 2}}});
        // A fatal failure here ends the set-up and keeps the test body from running, so the
        // lookups below do not see a null scene.
        ASSERT_NE(scene, nullptr);
        corner = ZeSplineFind(scene, "corner");
        one = ZeSplineFind(scene, "one");
        none = ZeSplineFind(scene, "none");
        flat = ZeSplineFind(scene, "flat");
    }
    ZeGScn* scene = nullptr;
    const ZeSpline *corner = nullptr, *one = nullptr, *none = nullptr, *flat = nullptr;
};

// Uses an absolute tolerance per axis, since many expected coordinates are 0, where a relative
// float comparison leaves almost no room for rounding.
static void ExpectPoint(const ZeVec3& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, 1e-5f);
    EXPECT_NEAR(p.y, y, 1e-5f);
    EXPECT_NEAR(p.z, z, 1e-5f);
}

TEST_F(SplineFollowTest, LengthsOpenAndLooped) {
    EXPECT_FLOAT_EQ(SplineLength(corner, 0), 7.0f);
    // Looping adds the closing leg from (3, 0, 4) back to the origin, which is 5 long: 3 + 4 + 5 =
    // 12.
    EXPECT_FLOAT_EQ(SplineLength(corner, 1), 12.0f);
    EXPECT_EQ(SplineLength(one, 1), 0.0f);
    EXPECT_EQ(SplineLength(none, 0), 0.0f);
    EXPECT_EQ(SplineLength(nullptr, 1), 0.0f);
}

TEST_F(SplineFollowTest, PointAndYawAtFractions) {
    struct Row {
        float fraction;
        ZeVec3 point;
        int yaw;
    };
    // Fractions are of the open length 7: 0.5 is distance 3.5, half a unit into the second leg.
    // Values outside 0 to 1 stop at the nearer end. Yaw belongs to the leg, 0x4000 along +x and 0
    // along +z.
    const Row rows[] = {
        {0.0f, {0, 0, 0}, 0x4000},  {0.5f, {3, 0, 0.5f}, 0}, {1.0f, {3, 0, 4}, 0},
        {-2.0f, {0, 0, 0}, 0x4000}, {3.0f, {3, 0, 4}, 0},    {1.5f / 7.0f, {1.5f, 0, 0}, 0x4000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fraction);
        ZeVec3 point;
        int32_t yaw = -1;
        SplinePointAt(corner, row.fraction, &point, &yaw, 0, 0);
        ExpectPoint(point, row.point.x, row.point.y, row.point.z);
        EXPECT_EQ(yaw, row.yaw);
    }
    // Filled with values that no result has, so an output left unwritten would fail the checks.
    ZeVec3 point{9, 9, 9};
    int32_t yaw = 7;
    SplinePointAt(one, 0.5f, &point, &yaw, 0, 0);
    ExpectPoint(point, 5, 6, 7);
    EXPECT_EQ(yaw, 0);
    SplinePointAt(none, 0.5f, &point, &yaw, 0, 0);
    ExpectPoint(point, 0, 0, 0);
}

TEST_F(SplineFollowTest, FollowerFinishesAtTheEndItMovesToward) {
    SplineFollower follower;
    SplineFollowerStart(&follower, corner, 0.0f, 0);
    EXPECT_EQ(follower.finished, 0);
    EXPECT_FLOAT_EQ(follower.length, 7.0f);
    SplineFollowerAdvance(&follower, 4.0f);
    ExpectPoint(follower.point, 3, 0, 1);
    EXPECT_EQ(follower.yaw, 0);
    EXPECT_EQ(follower.finished, 0);
    SplineFollowerAdvance(&follower, 5.0f);
    EXPECT_FLOAT_EQ(follower.distance, 7.0f);
    ExpectPoint(follower.point, 3, 0, 4);
    EXPECT_EQ(follower.finished, 1);

    // Backwards from the end: the start is the end it moves toward.
    SplineFollowerStart(&follower, corner, 7.0f, 0);
    // The start position is a distance, not a fraction: 7 - 6 = 1 lies on the first leg. The next
    // step reaches -1 and is held at 0.
    SplineFollowerAdvance(&follower, -6.0f);
    ExpectPoint(follower.point, 1, 0, 0);
    EXPECT_EQ(follower.finished, 0);
    SplineFollowerAdvance(&follower, -2.0f);
    EXPECT_FLOAT_EQ(follower.distance, 0.0f);
    EXPECT_EQ(follower.finished, 1);
}

TEST_F(SplineFollowTest, LoopedFollowerWrapsBothWays) {
    SplineFollower follower;
    SplineFollowerStart(&follower, corner, 0.0f, 1);
    EXPECT_FLOAT_EQ(follower.length, 12.0f);
    SplineFollowerAdvance(&follower, 10.0f);  // 3 along the closing segment from (3, 0, 4) to the start
    // Distance 10 is 3 past the open length of 7, on a closing leg of 5, hence the factor 3 / 5 =
    // 0.6.
    ExpectPoint(follower.point, 3.0f - 3.0f * 0.6f, 0.0f, 4.0f - 4.0f * 0.6f);
    SplineFollowerAdvance(&follower, 5.0f);  // 15 wraps to 3
    EXPECT_NEAR(follower.distance, 3.0f, 1e-5f);
    ExpectPoint(follower.point, 3, 0, 0);
    SplineFollowerAdvance(&follower, -4.0f);  // -1 wraps to 11
    EXPECT_NEAR(follower.distance, 11.0f, 1e-5f);
    EXPECT_EQ(follower.finished, 0);
}

TEST_F(SplineFollowTest, DegenerateSplines) {
    SplineFollower follower;
    SplineFollowerStart(&follower, one, 0.0f, 0);
    ExpectPoint(follower.point, 5, 6, 7);
    // An open spline with no length has nowhere to go, so it is finished at the start, before any
    // advance.
    EXPECT_EQ(follower.finished, 1);
    SplineFollowerStart(&follower, flat, 0.0f, 0);
    EXPECT_EQ(follower.finished, 1);
    SplineFollowerStart(&follower, flat, 0.0f, 1);  // looping on no length: never finishes, never moves
    SplineFollowerAdvance(&follower, 3.0f);
    EXPECT_EQ(follower.finished, 0);
    ExpectPoint(follower.point, 2, 0, 2);
    SplineFollowerStart(&follower, none, 0.0f, 0);
    ExpectPoint(follower.point, 0, 0, 0);
    SplineFollowerStart(&follower, nullptr, 0.0f, 0);
    EXPECT_EQ(follower.spline, nullptr);
    SplineFollowerAdvance(&follower, 1.0f);
    EXPECT_EQ(follower.finished, 0);
}
