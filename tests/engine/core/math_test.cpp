/*
 * Checks the engine's vector, matrix and angle routines against hand-worked values, the standard
 * library and a reference matrix product. Angles are integers with 0x10000 to a full turn, and
 * vectors are rows multiplied from the left, so a matrix applied later stands on the right and
 * translation sits in row 3. Random matrices come from seeded generators local to each test, so no
 * test depends on another's draws. Later tests compare results byte by byte, to show that an
 * output may overlap an input and that the platform entries match the portable ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "support/capture.h"
#include "support/mtx_check.h"
#include "engine/core/zemath.h"
#include "engine/core/zemaths.h"

namespace {

// Absolute tolerance for values near 1. Products with larger entries use wider ones, since float
// spacing grows with the value.
constexpr float kEps = 1e-5f;

void ExpectVecNear(const ZeVec3& actual, const ZeVec3& expected, float tolerance = kEps) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Stricter than comparing floats: 0.0f and -0.0f differ here, and two NaNs with the same bits
// count as equal.
bool SameBytes(const void* a, const void* b, size_t size) { return std::memcmp(a, b, size) == 0; }

// A rotation with translation and a non-uniform scale, from a seeded generator.
ZeMtx RandomAffine(std::mt19937& rng) {
    std::uniform_int_distribution<int> angle(0, 0xFFFF);
    std::uniform_real_distribution<float> value(-10.0f, 10.0f), scale(0.2f, 4.0f);
    // A braced list is evaluated from left to right, so the three draws reach their places in a
    // fixed order. Function arguments would not promise that.
    const int angles[3] = {angle(rng), angle(rng), angle(rng)};
    ZeMtx m;
    ZeMtxFromAngles(&m, angles);
    // Scales start at 0.2, well away from zero, so the matrix stays invertible for the inverse
    // test.
    const ZeVec3 s = {scale(rng), scale(rng), scale(rng)};
    ZeMtxPreScale(&m, &s);
    const ZeVec3 t = {value(rng), value(rng), value(rng)};
    ZeMtxTranslate(&m, &t);
    return m;
}

// Fills all sixteen entries, column 3 included, so the result is projective in general and not an
// affine transform.
ZeMtx RandomGeneral(std::mt19937& rng) {
    std::uniform_real_distribution<float> value(-5.0f, 5.0f);
    ZeMtx m;
    for (auto& row : m.m)
        for (float& x : row) x = value(rng);
    return m;
}

// ---------------------------------------------------------------------------------------------------

TEST(SineTable, MatchesSineEverywhereAndHitsTheQuarterTurnsExactly) {
    // The bound lies just above 2^-25, half the float spacing between 0.5 and 1, so an entry there
    // must be about the nearest float to the true sine. ASSERT stops at the first bad entry
    // instead of printing thousands.
    for (int i = 0; i < ZE_SIN_TABLE_SIZE; ++i)
        ASSERT_NEAR(ze_sin_table[i], std::sin(2.0 * M_PI * i / ZE_SIN_TABLE_SIZE), 3e-8) << "entry " << i;
    EXPECT_EQ(ze_sin_table[0], 0.0f);
    EXPECT_EQ(ze_sin_table[8192], 1.0f);
    EXPECT_EQ(ze_sin_table[16384], 0.0f);
    // The comparison above accepts -0.0f as equal to zero, so the sign needs a check of its own.
    EXPECT_FALSE(std::signbit(ze_sin_table[16384]));
    EXPECT_EQ(ze_sin_table[24576], -1.0f);
}

TEST(SineTable, OnlyTheLow16BitsOfAnAngleCount) {
    struct Case { ZeAngle angle, same; };
    // Negative angles count by their two's complement bits: -0x4000 ends in 0xC000, which is three
    // quarters of a turn.
    const Case cases[] = {{0x1FFFF, 0xFFFF}, {-1, 0xFFFF}, {0x12345, 0x2345}, {-0x4000, 0xC000},
                          {0x7FFFFFFF, 0xFFFF}};
    for (const Case& c : cases) {
        EXPECT_EQ(ZeSin(c.angle), ZeSin(c.same)) << std::hex << c.angle;
        EXPECT_EQ(ZeCos(c.angle), ZeCos(c.same)) << std::hex << c.angle;
    }
    // These are exact comparisons: callers get a true 0 or 1 at quarter turns, where a cosine
    // computed from a rounded pi would leave a small residue.
    EXPECT_EQ(ZeCos(0), 1.0f);
    EXPECT_EQ(ZeCos(0x4000), 0.0f);
    EXPECT_EQ(ZeCos(0x8000), -1.0f);
    EXPECT_EQ(ZeSin(0xC000), -1.0f);
}

TEST(Rotation, QuarterTurnsMoveTheAxesAsTheRowVectorConventionSays) {
    // Each turn is wrapped in one signature, output then input, so that vector and matrix routines
    // share a table.
    struct Case { const char* name; std::function<void(ZeVec3*, const ZeVec3*)> turn; ZeVec3 in, out; };
    const int aboutX[3] = {0x4000, 0, 0};
    ZeMtx fromAngles;
    ZeMtxFromAngles(&fromAngles, aboutX);
    // 0x4000 is a quarter turn. About Y it takes x to -z and z to x, about Z it takes x to y, and
    // about X it takes y to z. The last case holds fromAngles by reference, so the matrix has to
    // be filled before the loop runs.
    const Case cases[] = {
        {"RotateY x", [](ZeVec3* o, const ZeVec3* v) { ZeVec3RotateY(o, v, 0x4000); }, {1, 0, 0}, {0, 0, -1}},
        {"RotateY z", [](ZeVec3* o, const ZeVec3* v) { ZeVec3RotateY(o, v, 0x4000); }, {0, 0, 1}, {1, 0, 0}},
        {"RotateY y kept", [](ZeVec3* o, const ZeVec3* v) { ZeVec3RotateY(o, v, 0x1234); }, {0, 2, 0}, {0, 2, 0}},
        {"RotateZ x", [](ZeVec3* o, const ZeVec3* v) { ZeVec3RotateZ(o, v, 0x4000); }, {1, 0, 0}, {0, 1, 0}},
        {"RotateZ y", [](ZeVec3* o, const ZeVec3* v) { ZeVec3RotateZ(o, v, 0x4000); }, {0, 1, 0}, {-1, 0, 0}},
        {"RotateZ half", [](ZeVec3* o, const ZeVec3* v) { ZeVec3RotateZ(o, v, 0x8000); }, {1, 2, 3}, {-1, -2, 3}},
        {"FromAngles x", [&](ZeVec3* o, const ZeVec3* v) { ZeVec3MtxTransform(o, v, &fromAngles); }, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZeVec3 out;
        c.turn(&out, &c.in);
        ExpectVecNear(out, c.out);
    }
}

TEST(Rotation, PerAxisTurnsComposeToFromAnglesAndAgreeWithTheVectorTurns) {
    std::mt19937 rng(12345);
    // Two full turns either way, so angles outside 16 bits and negative ones are covered as well.
    std::uniform_int_distribution<int> angle(-0x20000, 0x20000);
    for (int trial = 0; trial < 20; ++trial) {
        const int angles[3] = {angle(rng), angle(rng), angle(rng)};
        ZeMtx expected, built = Identity();
        ZeMtxFromAngles(&expected, angles);
        // The order A, B, C is part of what is checked. Each call applies its turn after what the
        // matrix already does, and another order would generally give another matrix.
        ZeMtxRotateA(&built, angles[0]);
        ZeMtxRotateB(&built, angles[1]);
        ZeMtxRotateC(&built, angles[2]);
        ExpectMtxNear(built, expected, kEps);

        // A turn applied after a matrix turns its translation row too.
        const ZeVec3 v = {1.5f, -2.0f, 0.25f};
        // With v as the translation row, turning the matrix must move that row exactly as
        // ZeVec3RotateY moves v. This ties the B turn to the Y axis.
        ZeMtx about = Identity();
        ZeMtxTranslate(&about, &v);
        ZeMtxRotateB(&about, angles[1]);
        ZeVec3 viaMatrix = {about.m[3][0], about.m[3][1], about.m[3][2]}, viaVector;
        ZeVec3RotateY(&viaVector, &v, angles[1]);
        ExpectVecNear(viaMatrix, viaVector);

        // The C turn is matched with ZeVec3RotateZ in the other way, by sending v through the
        // rotation part.
        about = Identity();
        ZeMtxRotateC(&about, angles[2]);
        ZeVec3MtxRotate(&viaMatrix, &v, &about);
        ZeVec3RotateZ(&viaVector, &v, angles[2]);
        ExpectVecNear(viaMatrix, viaVector);
    }
}

TEST(Angles, Atan2QuadrantsAndLimits) {
    struct Case { float s, c; ZeAngle expected; };
    // The sine comes first, as in atan2. An eighth of a turn is 0x2000, so (1, 1) gives 0x2000 and
    // (-1, 1) gives 0xE000. No direction, (0, 0), and a NaN both give 0. A tiny negative sine
    // beside a positive cosine gives 0 and not 0xFFFF, and half a turn comes out as 0x8000
    // whatever the sign of a zero sine.
    const Case cases[] = {
        {0, 1, 0},          {0, -1, 0x8000},     {0, 0, 0},           {-0.0f, -1, 0x8000},
        {1, 0, 0x4000},     {-1, 0, 0xC000},     {1, 1, 0x2000},      {1, -1, 0x6000},
        {-1, -1, 0xA000},   {-1, 1, 0xE000},     {3, 3, 0x2000},      {1, 1e-30f, 0x4000},
        {1e-30f, 1, 0},     {-1e-30f, 1, 0},     {-1e-30f, -1, 0x8000}, {NAN, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZeAtan2Angle(c.s, c.c), c.expected) << "s " << c.s << " c " << c.c;
}

TEST(Angles, Atan2RecoversAnAngleFromItsSineAndCosine) {
    // The odd step reaches even and odd angles alike without trying all 65,536.
    for (int a = 0; a < 0x10000; a += 7) {
        // Both inputs are scaled by 3, since the result may depend on their ratio and signs but
        // not on the vector's length.
        const int back = ZeAtan2Angle(ZeSin(a) * 3.0f, ZeCos(a) * 3.0f);
        ASSERT_GE(back, 0);
        ASSERT_LE(back, 0xFFFF);
        // ZeAngleDiff measures around the circle, so 0xFFFF against 0 counts as 1 unit apart, not
        // 65,535.
        ASSERT_LE(std::abs(ZeAngleDiff(back, a)), 2) << std::hex << a;
    }
}

TEST(Angles, AsinAngle) {
    struct Case { float s; ZeAngle expected; };
    // The sine 0.5 is a twelfth of a turn: 65536 / 12 = 5461.3, cut to 0x1555. Its negative is
    // 0x10000 - 0x1555 = 0xEAAB. Inputs beyond 1 in size are held to a quarter turn rather than
    // giving a NaN.
    const Case cases[] = {{0, 0}, {1, 0x4000}, {-1, 0xC000}, {0.5f, 0x1555}, {-0.5f, 0xEAAB}, {2, 0x4000}, {-7, 0xC000}};
    for (const Case& c : cases) EXPECT_EQ(ZeAsinAngle(c.s), c.expected) << c.s;
}

TEST(Angles, AddWrapsTo16BitsAndDiffToHalfATurn) {
    struct Case { ZeAngle a, b, sum, diff; };
    // Differences lie in -0x8000 to 0x7FFF. For 0x10 and 0xFFF0 the plain difference -0xFFE0 wraps
    // to 0x20, the short way round. Exactly half a turn gives -0x8000 from either side. In the
    // last row the true difference does not fit an int, yet its low 16 bits, 0xFFFE, must still
    // read as -2.
    const Case cases[] = {
        {0x0010, 0xFFF0, 0x0000, 0x20},   {0xFFF0, 0x0010, 0x0000, -0x20},
        {0xFFFF, 0x0002, 0x0001, -0x3},   {0x8000, 0x0000, 0x8000, -0x8000},
        {0x0000, 0x8000, 0x8000, -0x8000}, {0x7FFF, 0x0000, 0x7FFF, 0x7FFF},
        {0x12345, 0x2345, 0x468A, 0},     {-1, 0, 0xFFFF, -1},
        {0x7FFFFFFF, -0x7FFFFFFF, 0, -2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZeAngleAdd(c.a, c.b), c.sum & 0xFFFF) << std::hex << c.a << " + " << c.b;
        EXPECT_EQ(ZeAngleDiff(c.a, c.b), c.diff) << std::hex << c.a << " - " << c.b;
        // Adding the difference to b turns b onto a.
        EXPECT_EQ(ZeAngleAdd(c.b, ZeAngleDiff(c.a, c.b)), c.a & 0xFFFF);
    }
}

TEST(FloatHelpers, Table) {
    EXPECT_EQ(ZeFSqrt(4.0f), 2.0f);
    EXPECT_EQ(ZeFSqrt(0.0f), 0.0f);
    // A negative input gives 0 instead of a NaN, which would otherwise spread through whatever
    // uses the result.
    EXPECT_EQ(ZeFSqrt(-1.0f), 0.0f);
    EXPECT_EQ(ZeFAbs(-3.5f), 3.5f);
    EXPECT_FALSE(std::signbit(ZeFAbs(-0.0f)));
    EXPECT_EQ(ZeFMod(7.5f, 2.0f), 1.5f);
    // The remainder takes the sign of the first operand, as fmod does; the sign of the second has
    // no effect.
    EXPECT_EQ(ZeFMod(-7.5f, 2.0f), -1.5f);
    EXPECT_EQ(ZeFMod(7.5f, -2.0f), 1.5f);
    EXPECT_EQ(MoveScale(3.0f, 6.0f), 0.5f);
    // A second argument of zero or less gives 0, so callers meet neither a division by zero nor a
    // reversed scale.
    EXPECT_EQ(MoveScale(3.0f, 0.0f), 0.0f);
    EXPECT_EQ(MoveScale(3.0f, -1.0f), 0.0f);
}

TEST(Vectors, NormaliseReturnsTheLengthAndMapsZeroToZero) {
    ZeVec3 v = {3, 0, -4}, out;
    EXPECT_EQ(ZeVec3Normalise(&out, &v), 5.0f);
    ExpectVecNear(out, {0.6f, 0, -0.8f});
    const ZeVec3 zero = {0, 0, 0};
    // Nines show that the routine writes the zero vector and does not merely leave the output
    // alone.
    out = {9, 9, 9};
    EXPECT_EQ(ZeVec3Normalise(&out, &zero), 0.0f);
    EXPECT_TRUE(SameBytes(&out, &zero, sizeof out));
}

TEST(Vectors, DistancesAndTheirDifferences) {
    const ZeVec3 a = {4, 10, 5}, b = {1, -2, 1};
    ZeVec3 diff;
    // The difference is a - b: (3, 12, 4), with squares 9 + 144 + 16 = 169, hence the distance 13
    // below.
    EXPECT_EQ(ZeVec3DistSqr(&a, &b, &diff), 9.0f + 144.0f + 16.0f);
    ExpectVecNear(diff, {3, 12, 4});
    // The difference output is optional, and null skips it.
    EXPECT_EQ(ZeVec3Dist(&a, &b, nullptr), 13.0f);
    EXPECT_EQ(ZeVec3Dist(&a, &a, nullptr), 0.0f);
    diff = {9, 9, 9};
    // The height is left out of the distance, 9 + 16 = 25, and the y of the difference is written
    // as 0 rather than left at 9.
    EXPECT_EQ(ZeVec3DistSqrXZ(&a, &b, &diff), 25.0f);
    ExpectVecNear(diff, {3, 0, 4});
    EXPECT_EQ(ZeVec3DistXZ(&a, &b, nullptr), 5.0f);
    EXPECT_EQ(ZeVec3Dot(&a, &b), 4.0f - 20.0f + 5.0f);
}

TEST(Vectors, SegmentDistanceClampsToTheEnds) {
    struct Case { ZeVec3 a, b, p; float expected; };
    // All but the last case give 25 from a 3-4-5 triangle. For p = (-3, 4, 0) the nearest point is
    // held to the end a, giving 9 + 16; without the clamp the answer would be 16. The segment of
    // no length must not divide by its squared length of zero.
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, {5, 3, 4}, 25.0f},    // beside the middle
        {{0, 0, 0}, {10, 0, 0}, {-3, 4, 0}, 25.0f},   // before a
        {{0, 0, 0}, {10, 0, 0}, {13, 0, 4}, 25.0f},   // past b
        {{2, 2, 2}, {2, 2, 2}, {2, 5, 6}, 25.0f},     // a segment of no length
        {{0, 0, 0}, {0, 0, 8}, {0, 0, 3}, 0.0f},      // on it
    };
    for (const Case& c : cases) EXPECT_NEAR(ZeSegmentDistSqr(&c.a, &c.b, &c.p), c.expected, 1e-4f);
}

TEST(Vectors, MatrixTransforms) {
    ZeMtx m = Identity();
    // The turn goes in before the translation; the other way round, the offset (10, 20, 30) would
    // be turned too.
    ZeMtxRotateC(&m, 0x4000);
    const ZeVec3 t = {10, 20, 30};
    ZeMtxTranslate(&m, &t);
    const ZeVec3 v = {1, 2, 3};
    ZeVec3 out;
    ZeVec3MtxTransform(&out, &v, &m);
    ExpectVecNear(out, {10 - 2, 20 + 1, 33});
    // Only the upper three rows take part, so the offset has no effect on directions.
    ZeVec3MtxRotate(&out, &v, &m);
    ExpectVecNear(out, {-2, 1, 3});
    m.m[0][3] = 2.0f;  // a projective term reaches w
    const ZeVec4 v4 = {1, 2, 3, 0.5f};
    ZeVec4 out4;
    // The input w of 0.5 halves the translation: x = -2 + 10 * 0.5 and y = 1 + 20 * 0.5. The
    // output w is 1 * 2 + 0.5, from the entry set above.
    ZeVec4MtxTransform(&out4, &v4, &m);
    EXPECT_NEAR(out4.x, -2 + 5, kEps);
    EXPECT_NEAR(out4.y, 1 + 10, kEps);
    EXPECT_NEAR(out4.z, 3 + 15, kEps);
    EXPECT_NEAR(out4.w, 2 + 0.5f, kEps);
}

TEST(Matrices, MulIsTheAffineProductAndForcesColumnThree) {
    std::mt19937 rng(7);
    for (int trial = 0; trial < 10; ++trial) {
        const ZeMtx a = RandomAffine(rng), b = RandomAffine(rng);
        ZeMtx out;
        ZeMtxMul(&out, &a, &b);
        // Translation entries can reach tens, where float spacing nears 1e-5, so the comparison
        // allows 1e-3.
        ExpectMtxNear(out, FullProduct(a, b), 1e-3f);

        // Whatever column 3 of either input holds, the product's column 3 is (0, 0, 0, 1).
        ZeMtx projectiveA = a, projectiveB = b;
        projectiveA.m[0][3] = projectiveA.m[3][3] = 5.0f;
        // Infinity and NaN act as markers: even multiplied by zero they give NaN, so one read of
        // column 3 in a sum would spoil the result.
        projectiveB.m[1][3] = INFINITY;
        projectiveB.m[3][3] = NAN;
        ZeMtxMul(&out, &projectiveA, &projectiveB);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(out.m[i][3], i == 3 ? 1.0f : 0.0f);
        ExpectMtxNear(out, FullProduct(a, b), 1e-3f);

        // MulRot gives the same upper three rows, but its translation row is zero whatever the
        // inputs hold there.
        ZeMtxMulRot(&out, &a, &b);
        ZeMtx expected = FullProduct(a, b);
        expected.m[3][0] = expected.m[3][1] = expected.m[3][2] = 0.0f;
        ExpectMtxNear(out, expected, 1e-3f);
    }
}

TEST(Matrices, MulFullKeepsTheProjectiveColumn) {
    std::mt19937 rng(11);
    for (int trial = 0; trial < 10; ++trial) {
        const ZeMtx a = RandomGeneral(rng), b = RandomGeneral(rng);
        ZeMtx out;
        ZeMtxMulFull(&out, &a, &b);
        ExpectMtxNear(out, FullProduct(a, b), 1e-3f);
    }
}

TEST(Vectors, ProjectDividesByWAndLeavesAZeroWUndivided) {
    ZeMtx m = Identity();
    m.m[2][3] = 1.0f;  // w = z, as a perspective projection gives
    m.m[3][3] = 0.0f;
    ZeVec3 out;
    const ZeVec3 ahead = {2, 4, 8};
    // For (2, 4, 8) w equals z = 8, so the result is (2, 4, 8) / 8.
    ZeVec3MtxProject(&out, &ahead, &m);
    ExpectVecNear(out, {0.25f, 0.5f, 1.0f});
    const ZeVec3 inEyePlane = {2, 4, 0};
    // Here w is 0, and the transformed point comes back as it is instead of as infinities.
    ZeVec3MtxProject(&out, &inEyePlane, &m);
    ExpectVecNear(out, {2, 4, 0});
}

TEST(Matrices, ScaleAfterAndBefore) {
    ZeMtx m;
    // The entries run from 1 to 16, all different, so a factor applied to the wrong row or column
    // cannot pass unnoticed.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m.m[i][j] = float(i * 4 + j + 1);
    const ZeVec3 s = {2, 3, 4};
    ZeMtx post = m, pre = m;
    ZeMtxScale(&post, &s);
    ZeMtxPreScale(&pre, &s);
    const float factors[3] = {2, 3, 4};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Scaling after the matrix multiplies columns 0 to 2, which includes the translation
            // row. Scaling before it multiplies rows 0 to 2 and leaves the translation as it was.
            // Products of small whole numbers are exact, so no tolerance is needed.
            EXPECT_EQ(post.m[i][j], m.m[i][j] * (j < 3 ? factors[j] : 1.0f)) << i << j;
            EXPECT_EQ(pre.m[i][j], m.m[i][j] * (i < 3 ? factors[i] : 1.0f)) << i << j;
        }
}

TEST(Matrices, InverseRoundTrips) {
    std::mt19937 rng(99);
    std::vector<ZeMtx> matrices;
    for (int i = 0; i < 8; ++i) matrices.push_back(RandomAffine(rng));
    for (int i = 0; i < 8; ++i) matrices.push_back(RandomGeneral(rng));
    // Zero on the diagonal: only row swaps find the pivots.
    matrices.push_back(ZeMtx{{{0, 1, 0, 0}, {0, 0, 0, 2}, {3, 0, 0, 0}, {0, 0, 4, 0}}});
    // Rows of very different sizes: the pivot choice is by ratio, not by size.
    matrices.push_back(ZeMtx{{{1e-3f, 1e3f, 0, 0}, {1, 1, 0, 0}, {0, 0, 1e4f, 1}, {0, 0, 1, 1}}});
    for (const ZeMtx& m : matrices) {
        ZeMtx inverse;
        ASSERT_EQ(ZeMtxInvert(&inverse, &m), 1);
        // Both products are checked, so an error that shows on one side alone is caught. The
        // tolerance leaves room for rounding that inversion magnifies in less well-conditioned
        // matrices.
        ExpectMtxNear(FullProduct(m, inverse), Identity(), 2e-4f);
        ExpectMtxNear(FullProduct(inverse, m), Identity(), 2e-4f);
    }
}

TEST(Matrices, SingularMatricesLeaveTheOutputUntouched) {
    std::mt19937 rng(5);
    // Three ways to have no inverse: a zero column, a zero row and nothing but zeros.
    ZeMtx zeroColumn = RandomGeneral(rng), zeroRow = RandomGeneral(rng), zero{};
    for (int i = 0; i < 4; ++i) zeroColumn.m[i][2] = 0.0f;
    for (int j = 0; j < 4; ++j) zeroRow.m[1][j] = 0.0f;
    for (const ZeMtx* m : {&zeroColumn, &zeroRow, &zero}) {
        ZeMtx out;
        for (auto& row : out.m)
            for (float& x : row) x = 7.0f;
        const ZeMtx before = out;
        // A return of 0 promises that the output was not half written, so a caller can keep its
        // earlier matrix there. The sevens make a stray write visible.
        EXPECT_EQ(ZeMtxInvert(&out, m), 0);
        EXPECT_TRUE(SameBytes(&out, &before, sizeof out));
    }
}

// Each routine gives the same result when its output is also an input.
TEST(Aliasing, VectorRoutines) {
    std::mt19937 rng(3);
    const ZeMtx m = RandomAffine(rng);
    const ZeVec3 other = {0.5f, -1.0f, 2.0f};
    struct Case { const char* name; std::function<void(ZeVec3*, const ZeVec3*)> op; };
    // Sub passes v as the second operand, so overlap with that side is covered too. The two
    // distance cases write the difference over the first point.
    const Case cases[] = {
        {"Add", [&](ZeVec3* o, const ZeVec3* v) { ZeVec3Add(o, v, &other); }},
        {"Sub", [&](ZeVec3* o, const ZeVec3* v) { ZeVec3Sub(o, &other, v); }},
        {"Scale", [&](ZeVec3* o, const ZeVec3* v) { ZeVec3Scale(o, v, 3.0f); }},
        {"Normalise", [&](ZeVec3* o, const ZeVec3* v) { ZeVec3Normalise(o, v); }},
        {"RotateY", [&](ZeVec3* o, const ZeVec3* v) { ZeVec3RotateY(o, v, 0x1234); }},
        {"RotateZ", [&](ZeVec3* o, const ZeVec3* v) { ZeVec3RotateZ(o, v, 0x5678); }},
        {"MtxTransform", [&](ZeVec3* o, const ZeVec3* v) { ZeVec3MtxTransform(o, v, &m); }},
        {"MtxRotate", [&](ZeVec3* o, const ZeVec3* v) { ZeVec3MtxRotate(o, v, &m); }},
        {"MtxProject", [&](ZeVec3* o, const ZeVec3* v) { ZeVec3MtxProject(o, v, &m); }},
        {"DistSqr diff", [&](ZeVec3* o, const ZeVec3* v) { ZeVec3DistSqr(v, &other, o); }},
        {"DistXZ diff", [&](ZeVec3* o, const ZeVec3* v) { ZeVec3DistXZ(v, &other, o); }},
    };
    for (const Case& c : cases) {
        const ZeVec3 in = {1.25f, -3.5f, 7.0f};
        ZeVec3 separate, same = in;
        c.op(&separate, &in);
        // A routine that stored x before reading it for y or z would differ here from the run with
        // a separate output.
        c.op(&same, &same);
        EXPECT_TRUE(SameBytes(&separate, &same, sizeof same)) << c.name;
    }
    // The four-component transform has its own types, so it is checked outside the table.
    const ZeVec4 in4 = {1, 2, 3, 4};
    ZeVec4 separate4, same4 = in4;
    ZeVec4MtxTransform(&separate4, &in4, &m);
    ZeVec4MtxTransform(&same4, &same4, &m);
    EXPECT_TRUE(SameBytes(&separate4, &same4, sizeof same4));
}

TEST(Aliasing, MatrixRoutines) {
    std::mt19937 rng(4);
    const ZeMtx a = RandomAffine(rng), b = RandomAffine(rng);
    struct Case { const char* name; std::function<void(ZeMtx*, const ZeMtx*, const ZeMtx*)> op; };
    const Case cases[] = {
        {"Mul", [](ZeMtx* o, const ZeMtx* x, const ZeMtx* y) { ZeMtxMul(o, x, y); }},
        {"MulRot", [](ZeMtx* o, const ZeMtx* x, const ZeMtx* y) { ZeMtxMulRot(o, x, y); }},
        {"MulFull", [](ZeMtx* o, const ZeMtx* x, const ZeMtx* y) { ZeMtxMulFull(o, x, y); }},
        {"MulPc", [](ZeMtx* o, const ZeMtx* x, const ZeMtx* y) { ZeMtxMulPc(o, x, y); }},
        {"Invert", [](ZeMtx* o, const ZeMtx* x, const ZeMtx*) { ZeMtxInvert(o, x); }},
    };
    for (const Case& c : cases) {
        ZeMtx separate, first = a, second = b;
        // The separate output is the reference; the next two calls write over the first and then
        // the second operand.
        c.op(&separate, &a, &b);
        c.op(&first, &first, &b);
        c.op(&second, &a, &second);
        EXPECT_TRUE(SameBytes(&separate, &first, sizeof first)) << c.name << " out = a";
        // Invert ignores its third argument, so writing over b is no overlap for it. The
        // std::string makes this a comparison of text, not of pointers.
        if (c.name != std::string("Invert")) {
            EXPECT_TRUE(SameBytes(&separate, &second, sizeof second)) << c.name << " out = b";
        }
    }
    ZeMtx same = a, separate;
    ZeMtxMul(&separate, &a, &a);
    // One matrix is both operands and the output, so a copy of just one operand would not be
    // enough.
    ZeMtxMul(&same, &same, &same);
    EXPECT_TRUE(SameBytes(&separate, &same, sizeof same)) << "Mul out = a = b";
}

TEST(PlatformEntries, ForwardToThePortableRoutines) {
    std::mt19937 rng(8);
    const ZeMtx a = RandomAffine(rng), b = RandomAffine(rng);
    const ZeVec3 s = {2, 0.5f, -1};
    const int angles[3] = {0x1000, 0x2345, 0xF000};
    ZeMtx portable, platform;
    ZeMtxFromAngles(&portable, angles);
    ZeMtxFromAnglesPc(&platform, angles);
    EXPECT_TRUE(SameBytes(&portable, &platform, sizeof portable));
    ZeMtxMulRot(&portable, &a, &b);
    ZeMtxMulRotPc(&platform, &a, &b);
    EXPECT_TRUE(SameBytes(&portable, &platform, sizeof portable));
    // Both start again from a, because the scale calls change their matrix in place.
    portable = platform = a;
    ZeMtxScale(&portable, &s);
    ZeMtxScalePc(&platform, &s);
    EXPECT_TRUE(SameBytes(&portable, &platform, sizeof portable));
    // Applied on top of the matrices scaled above, which the check before has shown to be
    // identical.
    ZeMtxPreScale(&portable, &s);
    ZeMtxPreScalePc(&platform, &s);
    EXPECT_TRUE(SameBytes(&portable, &platform, sizeof portable));
}

TEST(PlatformEntries, ClipTestPointIsMissingAndSaysSo) {
    ReportCapture capture;
    const ZeVec3 p = {0, 0, 0};
    const ZeMtx m = Identity();
    EXPECT_EQ(ZeVecClipTestPoint(&p, &m), 0);
    // The expected text includes the source path of the routine, so moving that file means
    // changing this line.
    EXPECT_TRUE(capture.Has("ZEDEBUG: Missing ZeVecClipTestPoint (VU CODE) - File: src/engine/core/zemaths.cpp"));
}

}  // namespace
