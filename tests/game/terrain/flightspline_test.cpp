// Flight-path splines: the ".FSP" versions, evaluation and arc lengths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/zeconsole.h"
#include "game/terrain/flightspline.h"
#include "game/world/gameflow.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/terrain_file.h"

namespace {

// These tests write a spline file into a temporary data folder, load it into a four-slot table and
// check the loaded fields, evaluated points and lengths. SetUp points the path roots at fresh
// folders and fills the table with 0x5A bytes, so a test can tell a slot the loader cleared from
// one it never wrote. Each load through the helper replaces the same file, which lets one test
// load several versions in turn over the same table.
class FlightSplineTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatDataRootSet(data.Path().c_str());
        PlatUserRootSet(user.Path().c_str());
        ZeConsoleEchoSet(0);
        memset(table, 0x5A, sizeof table);
    }
    // Returns the loader's own result, 1 for a load and 0 for a refusal. A tableSize above 4 would
    // claim more slots than the table has.
    int Load(int version, const std::vector<FspSpline>& splines, int tableSize = 4) {
        data.Write("route.FSP", FspFile(version, splines));
        return FspLoadSplinesFile("route.FSP", table, tableSize);
    }
    // Compares raw bytes, so a write to any field shows. It means something only while no load has
    // succeeded since the last 0x5A fill.
    bool TableUntouched() const {
        for (size_t i = 0; i < sizeof table; ++i)
            if (reinterpret_cast<const uint8_t*>(table)[i] != 0x5A) return false;
        return true;
    }
    // Spaces the points evenly along x from 0 to length, with y and z constant and w counting the
    // points: Straight(4, 3) gives x = 0, 2, 4. It needs at least two points, since one would
    // divide by zero.
    FspSpline Straight(float length, int points = 2) {
        FspSpline spline;
        for (int i = 0; i < points; ++i) spline.points.push_back(ZeVec4{length * i / (points - 1), 1, 2, float(i)});
        return spline;
    }

    TempDir data;
    TempDir user;
    FlightSpline table[4];
};

TEST_F(FlightSplineTest, OlderVersionsTakeTheDefaultsOfTheFieldsTheyLack) {
    FspSpline a = Straight(10), b = Straight(4, 3);
    a.value = 2.5f;
    a.kind = 3;
    a.second = 7.0f;
    a.configuredInt = 9;
    a.link = 1;
    a.identifier = 40;
    b.link = 5;
    b.identifier = 41;
    ASSERT_EQ(Load(1, {a, b}), 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(table[i].link, -1);
        // Without an identifier in the file, a spline takes its slot index.
        EXPECT_EQ(table[i].identifier, i);
        EXPECT_EQ(table[i].secondValue, 0.0f);
        EXPECT_EQ(table[i].configuredInt, 0);
        EXPECT_EQ(table[i].active, 1);
    }
    EXPECT_EQ(table[0].configuredValue, 2.5f);
    EXPECT_EQ(table[0].kind, 3);
    EXPECT_EQ(table[1].pointCount, 3);
    EXPECT_NEAR(table[0].totalLength, 10.0f, 1e-4f);  // measured
    // Slots past the last spline in the file are emptied, not left holding the fill pattern.
    EXPECT_EQ(table[2].pointCount, 0);
    EXPECT_EQ(table[3].pointCount, 0);
    // The same splines in version 3 bring back the values that version 1 dropped.
    ASSERT_EQ(Load(3, {a, b}), 1);
    EXPECT_EQ(table[0].link, 1);
    EXPECT_EQ(table[0].identifier, 40);
    EXPECT_EQ(table[1].identifier, 41);
    EXPECT_EQ(table[0].secondValue, 7.0f);
    EXPECT_EQ(table[0].configuredInt, 9);
    SplineCopyCurrent(table, 2);
    EXPECT_EQ(table[0].currentValue, 2.5f);
    EXPECT_EQ(table[0].currentInt, 9);
}

TEST_F(FlightSplineTest, TwoPointsAreAStraightLineMeasuredInTwoHalves) {
    ASSERT_EQ(Load(1, {Straight(10)}), 1);
    ZeVec4 out;
    SplineEvaluate(&table[0], &out, 0.5f);
    EXPECT_NEAR(out.x, 5.0f, 1e-5f);
    EXPECT_NEAR(out.y, 1.0f, 1e-5f);
    EXPECT_NEAR(out.w, 0.5f, 1e-6f);
    // The single segment fills two entries, the length at its middle and the length at its end.
    EXPECT_NEAR(table[0].cumulative[0], 5.0f, 1e-4f);
    EXPECT_NEAR(table[0].cumulative[1], 10.0f, 1e-4f);
    EXPECT_NEAR(SplineMeasureSegments(&table[0]), 10.0f, 1e-4f);
    SplineEvaluate(&table[0], &out, 1.0f);
    EXPECT_FLOAT_EQ(out.x, 10.0f);
    SplineEvaluate(&table[0], &out, 7.0f);  // clamped
    EXPECT_FLOAT_EQ(out.x, 10.0f);
    // Below zero the parameter is held at the first point.
    SplineEvaluate(&table[0], &out, -1.0f);
    EXPECT_FLOAT_EQ(out.x, 0.0f);
}

TEST_F(FlightSplineTest, InteriorPointsFollowCatmullRom) {
    FspSpline spline;
    const ZeVec4 points[] = {{0, 0, 0, 1}, {2, 1, 0, 2}, {3, 3, 1, 3}, {5, 2, 4, 4}, {8, 0, 4, 5}};
    spline.points.assign(std::begin(points), std::end(points));
    ASSERT_EQ(Load(2, {spline}), 1);
    // Segment 1 (points 1-2) has real neighbours on both sides.
    for (float u : {0.0f, 0.25f, 0.6f}) {
        // Five points make four segments, so segment 1 covers t from 0.25 to 0.5; u = 0.6 gives t
        // = 0.4.
        const float t = (1.0f + u) / 4.0f;
        ZeVec4 out;
        SplineEvaluate(&table[0], &out, t);
        // Pointers to x let the loop index y and z as the next floats.
        const float* p[4] = {&points[0].x, &points[1].x, &points[2].x, &points[3].x};
        for (int axis = 0; axis < 3; ++axis) {
            const float p0 = p[0][axis], p1 = p[1][axis], p2 = p[2][axis], p3 = p[3][axis];
            // At u = 0.25 the x axis has 0, 2, 3, 5 and gives 0.5 * (4 + 0.75 - 0.1875 + 0.03125)
            // = 2.296875.
            const float expected = 0.5f * ((2 * p1) + (-p0 + p2) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u * u +
                                           (-p0 + 3 * p1 - 3 * p2 + p3) * u * u * u);
            EXPECT_NEAR((&out.x)[axis], expected, 1e-4f) << axis << " " << u;
        }
        EXPECT_NEAR(out.w, 2.0f + u, 1e-5f);
    }
}

TEST_F(FlightSplineTest, NoPointsGiveZerosAndOnePointThatPoint) {
    FspSpline one;
    one.points.push_back(ZeVec4{3, 4, 5, 6});
    ASSERT_EQ(Load(1, {FspSpline(), one}), 1);
    // The nines show that the zeros below were written by the evaluation.
    ZeVec4 out{9, 9, 9, 9};
    SplineEvaluate(&table[0], &out, 0.5f);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.w, 0.0f);
    EXPECT_EQ(table[0].totalLength, 0.0f);
    SplineEvaluate(&table[1], &out, 0.5f);
    EXPECT_EQ(out.x, 3.0f);
    EXPECT_EQ(out.w, 6.0f);
    // Two equal points: the extrapolated ends have no direction and stay on the point.
    FspSpline still;
    still.points = {ZeVec4{1, 1, 1, 0}, ZeVec4{1, 1, 1, 0}};
    ASSERT_EQ(Load(1, {still}), 1);
    SplineEvaluate(&table[0], &out, 0.3f);
    // A division by the zero distance would give NaN, which compares unequal to 1 and fails here.
    EXPECT_EQ(out.x, 1.0f);
}

TEST_F(FlightSplineTest, VersionsFourAndFiveReadTheLengthsThatFollowAllSplines) {
    FspSpline a = Straight(10), b = Straight(6, 3);
    // The stored totals differ from the true lengths of 10 and 6, so the result shows whether the
    // loader measured or read them.
    a.total = 99.0f;
    b.total = 77.0f;
    b.cumulative = {1, 2, 3};
    ASSERT_EQ(Load(4, {a, b}), 1);
    EXPECT_NEAR(table[0].totalLength, 10.0f, 1e-4f);  // version 4 measures again
    EXPECT_NEAR(table[1].totalLength, 6.0f, 1e-4f);
    a.cumulative = {4, 5};
    // Now the file's own numbers win. Checking the second spline as well shows that reading its
    // lengths starts where those of the first end.
    ASSERT_EQ(Load(5, {a, b}), 1);
    EXPECT_EQ(table[0].totalLength, 99.0f);
    EXPECT_EQ(table[0].cumulative[1], 5.0f);
    EXPECT_EQ(table[1].totalLength, 77.0f);
    EXPECT_EQ(table[1].cumulative[2], 3.0f);
}

TEST_F(FlightSplineTest, TooManySplinesKeepTheFirstAndTheirLengths) {
    std::vector<FspSpline> splines;
    // The splines have 2, 3, 4, 2, 3 and 4 points. Because the lengths come after all the splines,
    // the loader has to get past the two it drops before it reaches those of the four it keeps.
    for (int i = 0; i < 6; ++i) {
        FspSpline spline = Straight(float(i + 1), 2 + i % 3);
        spline.total = 100.0f + i;
        // Each length names its spline and point, so 31 can only be point 1 of spline 3 and a
        // misplaced read is visible.
        for (int p = 0; p < int(spline.points.size()); ++p) spline.cumulative.push_back(10.0f * i + p);
        splines.push_back(spline);
    }
    ReportCapture capture;
    ASSERT_EQ(Load(5, splines, 4), 1);
    EXPECT_TRUE(capture.Has("Too many splines in route.FSP"));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(table[i].totalLength, 100.0f + i) << i;
        EXPECT_EQ(table[i].pointCount, 2 + i % 3);
        EXPECT_EQ(table[i].cumulative[1], 10.0f * i + 1);
    }
}

TEST_F(FlightSplineTest, BadFilesLeaveTheTableAsItWas) {
    FspSpline wide = Straight(1, 3);
    // Only the declared count is wrong, as three points are written. In its case below it follows
    // a good spline, so the loader must not have stored that one before refusing the file.
    wide.pointCountOverride = 65;
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a point count of 65", FspFile(2, {Straight(1), wide})},
        {"version 0", FspFile(0, {Straight(1)})},
        {"version 6", FspFile(6, {Straight(1)})},
        {"cut in a spline", FspFile(3, {Straight(1, 5)}).substr(0, 60)},
        {"cut in the lengths", FspFile(5, {Straight(1, 5)}).substr(0, FspFile(5, {Straight(1, 5)}).size() - 2)},
        {"a negative count", std::string("\x01\0\0\0\xFF\xFF\xFF\xFF", 8)},
        {"a header only", std::string("\x01\0\0", 3)},
    };
    // The table is not refilled between cases, so a write in one case also fails the ones after
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        data.Write("route.FSP", c.bytes);
        // A new capture for each case keeps an earlier report from satisfying this one.
        ReportCapture capture;
        EXPECT_EQ(FspLoadSplinesFile("route.FSP", table, 4), 0);
        EXPECT_TRUE(TableUntouched());
        EXPECT_TRUE(capture.Has("route.FSP")) << capture.All();
    }
    EXPECT_EQ(FspLoadSplinesFile("absent.FSP", table, 4), 0);
    EXPECT_TRUE(TableUntouched());
}

// The point limit at its edge: a spline of 64 points loads whole, one of 65 (all of them in the file) is
// refused for its count.
TEST_F(FlightSplineTest, SixtyFourPointsLoadAndSixtyFiveAreRefused) {
    // With length 63 over 63 steps, point i lies at x = i, so the last point is at 63.
    ASSERT_EQ(Load(2, {Straight(63, 64)}), 1);
    EXPECT_EQ(table[0].pointCount, 64);
    EXPECT_EQ(table[0].points[63].x, 63.0f);
    // The load above succeeded, so the pattern must be restored before TableUntouched can be used
    // again.
    memset(table, 0x5A, sizeof table);
    ReportCapture capture;
    EXPECT_EQ(Load(2, {Straight(64, 65)}), 0);
    EXPECT_TRUE(TableUntouched());
    EXPECT_TRUE(capture.Has("has 65 points (at most 64)")) << capture.All();
}

TEST_F(FlightSplineTest, TheLevelFormReadsTheFileOfTheWorldBeingLoaded) {
    WorldsReset();
    // The level path has backslashes and no extension, while the file is written with forward
    // slashes and ".FSP"; the load has to bridge both.
    snprintf(WorldInfoNext->levelPath, sizeof WorldInfoNext->levelPath, "levels\\c01\\c01_a");
    data.Write("levels/c01/c01_a.FSP", FspFile(1, {Straight(10)}));
    FspLoadSplines(table, 4);
    EXPECT_EQ(table[0].pointCount, 2);
    // Slot 1 held the fill pattern, so a zero here shows that this form clears unused slots too.
    EXPECT_EQ(table[1].pointCount, 0);
}

}  // namespace
