// Positions on the rails: the snap rules, the nearest position and moving along, the last two as seeded
// properties (a failure names its seed).
#include <cmath>
#include <random>

#include "engine/core/zemath.h"
#include "game/camera/rails_fixture.h"
#include "support/test_seed.h"

namespace {

// Sock 0: open, 5 points along x. Sock 1: looped, 6 points round a hexagon. Sock 2: disabled.
class RailsPositionTest : public RailsTest {
protected:
    // The ring is centred on x 100, far from sock 0, so no point of one lies near the other. Its a
    // and d splines at radius 9 and b and c at 11 put the mid line at radius 10 and height 1.
    void SetUp() override {
        RailsTest::SetUp();
        std::vector<FixtureSpline> ring;
        const char* prefixes[] = {"sock_cam_", "sock_a_", "sock_b_", "sock_c_", "sock_d_"};
        const float radius[] = {14.0f, 9.0f, 11.0f, 11.0f, 9.0f};
        const float height[] = {4.0f, 2.0f, 2.0f, 0.0f, 0.0f};
        for (int k = 0; k < 5; ++k) {
            FixtureSpline spline{SockName(prefixes[k], 1), {}};
            for (int i = 0; i < 6; ++i) {
                // Six points 60 degrees apart, without repeating the first: the looped flag
                // supplies the segment from point 5 back to point 0.
                const float angle = float(i) * 3.14159265f / 3.0f;
                spline.points.insert(spline.points.end(),
                                     {100.0f + radius[k] * std::cos(angle), height[k], radius[k] * std::sin(angle)});
            }
            ring.push_back(spline);
        }
        rails = Build(LoadRails({{.sock = 0}, {.sock = 2, .z = -30.0f}}, ring), "sock_start sock=1 looped sock_end");
        ASSERT_NE(rails, nullptr);
        // Sock 2 has to be built before it is switched off. That leaves a sock with real segments
        // that is disabled, unlike sock 3, which was never made.
        SockDisable(rails, 2);
    }
    SockSys* rails = nullptr;
};

// A point on a segment's mid line.
ZeVec3 OnMidLine(const SockSegment& segment, float fraction) {
    return {segment.midStart.x + (segment.midEnd.x - segment.midStart.x) * fraction,
            segment.midStart.y + (segment.midEnd.y - segment.midStart.y) * fraction,
            segment.midStart.z + (segment.midEnd.z - segment.midStart.z) * fraction};
}

}  // namespace

TEST_F(RailsPositionTest, SnapRules) {
    // When wantSock is -1 the other wanted values are placeholders and are not compared.
    struct Row {
        int sock, segment;
        float fraction;
        int wantSock, wantSegment, wantNext;
        float wantFraction;
    };
    // Sock 0 has segments 0 to 3, so 4 and 9 are held to 3 and -3 to 0. Sock 1 has 0 to 5 with the
    // closing one, so 5 stands, with 0 as its next, and 6 becomes 0. A fraction is held to 0 to 1,
    // and NAN becomes 0. Numbers out of range, the disabled sock 2 and the unbuilt sock 3 give -1.
    const Row rows[] = {
        {0, 0, -0.5f, 0, 0, 1, 0.0f},  {0, 1, 1.5f, 0, 1, 2, 1.0f},  {0, 4, 0.5f, 0, 3, 4, 0.5f},
        {0, 9, 0.5f, 0, 3, 4, 0.5f},   {0, -3, 0.5f, 0, 0, 1, 0.5f}, {1, 5, 0.5f, 1, 5, 0, 0.5f},
        {1, 6, 0.5f, 1, 0, 1, 0.5f},   {1, 2, NAN, 1, 2, 3, 0.0f},   {32, 0, 0.0f, -1, 0, 0, 0.0f},
        {-1, 0, 0.0f, -1, 0, 0, 0.0f}, {2, 0, 0.0f, -1, 0, 0, 0.0f}, {3, 0, 0.0f, -1, 0, 0, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.sock << " " << row.segment << " " << row.fraction);
        SockPos position{};
        // A leftover sock number, so that a refused snap has to write -1 and cannot pass by
        // leaving the position untouched.
        position.sock = 9;
        SockSnap(rails, &position, row.sock, row.segment, row.fraction);
        EXPECT_EQ(position.sock, row.wantSock);
        if (row.wantSock < 0) continue;
        EXPECT_EQ(position.segment, row.wantSegment);
        EXPECT_EQ(position.nextSegment, row.wantNext);
        EXPECT_EQ(position.fraction, row.wantFraction);
        EXPECT_EQ(position.valid, 1);
        EXPECT_EQ(position.sockBit, 1u << row.sock);
    }
    SockPos position{};
    SockSnap(nullptr, &position, 0, 0, 0.0f);
    EXPECT_EQ(position.sock, -1);

    // Segment 1 runs from x 2 to 4, so halfway is x 3. The rail point is taken from the camera
    // spline at the same fraction, and the distance along is the 2 before the segment plus 1
    // within it.
    SockSnap(rails, &position, 0, 1, 0.5f);
    EXPECT_FLOAT_EQ(position.mid[0], 3.0f);
    EXPECT_FLOAT_EQ(position.mid[1], 1.0f);
    EXPECT_FLOAT_EQ(position.rail[0], 3.0f);
    EXPECT_FLOAT_EQ(position.rail[1], 4.0f);
    EXPECT_FLOAT_EQ(position.rail[2], -6.0f);
    EXPECT_EQ(position.angles[0], 0);
    EXPECT_EQ(position.angles[1], 0x4000);
    EXPECT_FLOAT_EQ(SockDistanceAlong(rails, &position), 3.0f);
}

TEST_F(RailsPositionTest, PointsOnAMidLineComeBackProperty) {
    const unsigned seed = TestSeed(0x5EED0005u);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    // The ends are kept out because a point where two segments meet belongs to both, and the
    // segment found could then be either.
    std::uniform_real_distribution<float> fraction(0.02f, 0.98f);
    for (int trial = 0; trial < 400; ++trial) {
        const int sock = trial % 2;
        const Sock& record = rails->socks[sock];
        // The closing segment of a looped sock is not in segmentCount, so it is added here: 4
        // usable segments on sock 0 and 5 + 1 = 6 on sock 1.
        const int used = record.segmentCount + (record.looped ? 1 : 0);
        const int segment = int(random() % unsigned(used));
        const float f = fraction(random);
        const ZeVec3 point = OnMidLine(record.segments[segment], f);
        // Start from the right sock near or far from the segment, from another sock, or from none.
        const int startSock = int(random() % 3) - 1;
        // Runs from -3 to 8, so some starts lie below the first segment and some beyond the last.
        // The start is a hint for the search and must not change its answer.
        const int startSegment = int(random() % 12) - 3;
        SockPos position{};
        SockPosUpdate(rails, &point, startSock, startSegment, &position);
        ASSERT_EQ(position.sock, sock) << "trial " << trial;
        ASSERT_EQ(position.segment, segment) << "trial " << trial;
        ASSERT_NEAR(position.fraction, f, 1e-4f) << "trial " << trial;
    }
}

TEST_F(RailsPositionTest, NearestPositionOutsideTheRails) {
    SockPos position{};
    const ZeVec3 far = {50.0f, 1.0f, 50.0f};
    SockPosUpdate(rails, &far, 0, 1, &position);
    EXPECT_EQ(position.sock, -1);
    // Past the open sock's end the fraction is clamped.
    const ZeVec3 end = {8.02f, 1.0f, 0.0f};
    // The point is 0.02 past the last point at x 8, and the search still gives it to sock 0, at
    // the very end of segment 3. Being slightly outside the end is not the same as being off the
    // rails.
    SockPosUpdate(rails, &end, -1, 0, &position);
    EXPECT_EQ(position.sock, 0);
    EXPECT_EQ(position.segment, 3);
    EXPECT_EQ(position.fraction, 1.0f);
    // A disabled sock holds nothing.
    const ZeVec3 onDisabled = {3.0f, 1.0f, -30.0f};
    // Even with the disabled sock given as the starting one and the point on its mid line, the
    // search must not return it.
    SockPosUpdate(rails, &onDisabled, 2, 0, &position);
    EXPECT_EQ(position.sock, -1);
    SockPosUpdate(nullptr, &end, 0, 0, &position);
    EXPECT_EQ(position.sock, -1);
}

TEST_F(RailsPositionTest, MovingAlongAddsTheDistanceProperty) {
    const unsigned seed = TestSeed(0x5EED0005u);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int trial = 0; trial < 400; ++trial) {
        const int sock = trial % 2;
        const Sock& record = rails->socks[sock];
        const int used = record.segmentCount + (record.looped ? 1 : 0);
        // The end of the last usable segment is the full way round on the ring, closing segment
        // included: six sides of 10, about 60.
        const float length = record.segments[used - 1].distanceAlong + record.segments[used - 1].length;
        SockPos start{}, moved{};
        SockSnap(rails, &start, sock, int(random() % unsigned(used)), unit(random));
        // Up to one and a half lengths either way, so moves run off both ends of the open sock and
        // pass the start of the ring in both directions.
        const float distance = (unit(random) - 0.5f) * 3.0f * length;
        SockMoveAlong(rails, &start, distance, &moved);
        ASSERT_EQ(moved.sock, sock);
        float expected = SockDistanceAlong(rails, &start) + distance;
        if (record.looped) {
            // fmod keeps the sign of its first argument, so a move backwards past the start needs
            // one length added: with a length of 60, -70 gives -10 and then 50.
            expected = std::fmod(expected, length);
            if (expected < 0.0f) expected += length;
        } else {
            expected = std::fmin(std::fmax(expected, 0.0f), length);
        }
        const float got = SockDistanceAlong(rails, &moved);
        // On a loop the start and the end are one place.
        const float error = record.looped ? std::fmin(std::fabs(got - expected), length - std::fabs(got - expected))
                                          : std::fabs(got - expected);
        ASSERT_LT(error, 1e-3f) << "trial " << trial << " from " << SockDistanceAlong(rails, &start) << " by "
                                << distance;
    }
}

TEST_F(RailsPositionTest, MovingAlongInPlaceAndOffTheRails) {
    SockPos position{};
    SockSnap(rails, &position, 0, 0, 0.25f);
    // The same position is read and written, so the move must not depend on fields it has already
    // overwritten. From x 0.5, 3 more is x 3.5, which is 0.75 of the way through segment 1.
    SockMoveAlong(rails, &position, 3.0f, &position);
    EXPECT_EQ(position.segment, 1);
    EXPECT_NEAR(position.fraction, 0.75f, 1e-6f);
    // An endless distance must finish, held at the end of the open sock.
    SockMoveAlong(rails, &position, INFINITY, &position);
    EXPECT_EQ(position.sock, 0);
    EXPECT_EQ(position.segment, 3);
    EXPECT_EQ(position.fraction, 1.0f);
    SockPos none{};
    none.sock = -1;
    // The output still holds a place on sock 0 from the move before, and has to be overwritten
    // with -1.
    SockMoveAlong(rails, &none, 1.0f, &position);
    EXPECT_EQ(position.sock, -1);
    EXPECT_EQ(SockDistanceAlong(rails, &position), 0.0f);
}

// A point held on the sock of its last position: across within the span between the a and b splines (their
// z of -1 and 1 on sock 0; radii 9 and 11 round the ring), the margin inside either side; along, between an
// open sock's ends; its height as it was.
TEST_F(RailsPositionTest, HoldingAPointOnTheSockAcrossAndAlong) {
    // held is where point must end up. With a margin of 0.25 a z of 2 comes back to 1 - 0.25 =
    // 0.75, and on the ring x 113 comes back to 100 + 11 - 0.25. A margin of 2 is more than half
    // the span, so the two limits would cross and the point goes to the middle, z 0. A result of 0
    // leaves the point as it was.
    struct Row {
        const char* what;
        int sock, segment;
        float fraction, margin;
        ZeVec3 point, held;
        int result;
    } rows[] = {
        {"inside", 0, 1, 0.5f, 0.25f, {3.0f, 7.0f, 0.5f}, {3.0f, 7.0f, 0.5f}, 1},
        {"past b", 0, 1, 0.5f, 0.25f, {3.0f, 1.0f, 2.0f}, {3.0f, 1.0f, 0.75f}, 1},
        {"past a", 0, 2, 0.5f, 0.25f, {5.5f, 1.0f, -5.0f}, {5.5f, 1.0f, -0.75f}, 1},
        {"margin wider than half the span", 0, 1, 0.5f, 2.0f, {3.0f, 1.0f, -0.5f}, {3.0f, 1.0f, 0.0f}, 1},
        {"before the start", 0, 0, 0.0f, 0.25f, {-1.5f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.5f}, 1},
        {"past the end and a side", 0, 3, 1.0f, 0.25f, {9.5f, 1.0f, 3.0f}, {8.0f, 1.0f, 0.75f}, 1},
        {"beyond the ring's outside", 1, 0, 0.0f, 0.25f, {113.0f, 1.0f, 0.0f}, {110.75f, 1.0f, 0.0f}, 1},
        {"on no sock", -1, 0, 0.0f, 0.25f, {3.0f, 1.0f, 9.0f}, {3.0f, 1.0f, 9.0f}, 0},
        {"on a disabled sock", 2, 0, 0.0f, 0.25f, {3.0f, 1.0f, 9.0f}, {3.0f, 1.0f, 9.0f}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SockPos position{};
        position.sock = -1;
        // SockSnap gives -1 for a disabled sock, so this position has to be filled in by hand.
        if (row.sock == 2) {
            position.sock = 2;  // a position kept from before the sock was disabled
            position.segment = 0;
            position.nextSegment = 1;
        } else if (row.sock >= 0) {
            SockSnap(rails, &position, row.sock, row.segment, row.fraction);
        }
        // The point is moved in place, so the row's own value is copied first and kept for working
        // out the expected move.
        ZeVec3 point = row.point, moved;
        EXPECT_EQ(SockHoldInside(rails, &position, row.margin, &point, &moved), row.result);
        EXPECT_NEAR(point.x, row.held.x, 1e-4f);
        EXPECT_EQ(point.y, row.held.y);
        EXPECT_NEAR(point.z, row.held.z, 1e-4f);
        EXPECT_NEAR(moved.x, row.held.x - row.point.x, 1e-4f);
        EXPECT_NEAR(moved.z, row.held.z - row.point.z, 1e-4f);
    }
    // The span's two sides where a position stands.
    SockPos position{};
    // Segment 2 runs from x 4 to 6, so a quarter along is x 4.5 on both sides of the span.
    SockSnap(rails, &position, 0, 2, 0.25f);
    ZeVec3 a, b;
    ASSERT_EQ(SockSpanAt(rails, &position, &a, &b), 1);
    EXPECT_FLOAT_EQ(a.x, 4.5f);
    EXPECT_FLOAT_EQ(a.z, -1.0f);
    EXPECT_FLOAT_EQ(b.z, 1.0f);
    position.sock = -1;
    EXPECT_EQ(SockSpanAt(rails, &position, &a, &b), 0);
}
