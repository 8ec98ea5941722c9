// Properties of whole moves, over seeded random cases (a failure prints its seed): spheres stay inside a
// closed box, walls keep the tangential part of a step, the contact fraction matches a brute-force
// search, and an ellipsoid lands with its lowest point on the floor.
#include <algorithm>
#include <array>
#include <cmath>
#include <random>

#include "game/terrain/terrain_fixture.h"
#include "support/test_seed.h"

namespace {

typedef std::array<double, 3> V3;
V3 D(const ZeVec3& v) { return V3{v.x, v.y, v.z}; }
V3 Sub(const V3& a, const V3& b) { return V3{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 Add(const V3& a, const V3& b) { return V3{a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
V3 Mul(const V3& a, double s) { return V3{a[0] * s, a[1] * s, a[2] * s}; }
double Dot(const V3& a, const V3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
V3 Cross(const V3& a, const V3& b) {
    return V3{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

V3 ClosestOnSegment(const V3& p, const V3& a, const V3& b) {
    const V3 e = Sub(b, a);
    double u = Dot(Sub(p, a), e) / Dot(e, e);
    u = u < 0 ? 0 : (u > 1 ? 1 : u);
    return Add(a, Mul(e, u));
}
double Length(const V3& v) { return std::sqrt(Dot(v, v)); }

// The point of triangle abc nearest p: its projection when that falls inside, else the nearest point
// of the edges. -> the distance.
double TriangleDistance(const V3& p, const V3& a, const V3& b, const V3& c, V3* closest = nullptr) {
    const V3 n = Cross(Sub(b, a), Sub(c, a));
    const V3 q = Sub(p, Mul(n, Dot(Sub(p, a), n) / Dot(n, n)));
    const bool inside = Dot(Cross(Sub(b, a), Sub(q, a)), n) >= 0 && Dot(Cross(Sub(c, b), Sub(q, b)), n) >= 0 &&
                        Dot(Cross(Sub(a, c), Sub(q, c)), n) >= 0;
    V3 best = q;
    if (!inside) {
        const V3 options[3] = {ClosestOnSegment(p, a, b), ClosestOnSegment(p, b, c), ClosestOnSegment(p, c, a)};
        best = options[0];
        for (const V3& option : options)
            if (Length(Sub(p, option)) < Length(Sub(p, best))) best = option;
    }
    if (closest) *closest = best;
    return Length(Sub(p, best));
}

// Whether the shape `kind` names is what a sphere of radius r centred at p touches on triangle abc. The
// inside is judged by where p projects (within 1e-3 of the triangle); an edge or a corner by its gap, the
// distance from p less r, within GAP: the time of a touch computed in float is uncertain by a few 1e-7,
// so where an edge meets a corner (or the inside an edge) either may be met first, and the point touched
// on the edge then lies up to about a millimetre from the corner while its gap differs by far less.
constexpr double GAP = 2e-5;
bool KindFits(int kind, const V3& p, double r, const V3& a, const V3& b, const V3& c) {
    const V3 n = Cross(Sub(b, a), Sub(c, a));
    const V3 projected = Sub(p, Mul(n, Dot(Sub(p, a), n) / Dot(n, n)));
    switch (kind) {
        case TERRAIN_HIT_FACE: return TriangleDistance(projected, a, b, c) < 1e-3;
        case TERRAIN_HIT_EDGE:
            return std::min({Length(Sub(p, ClosestOnSegment(p, a, b))), Length(Sub(p, ClosestOnSegment(p, b, c))),
                             Length(Sub(p, ClosestOnSegment(p, c, a)))}) -
                       r <
                   GAP;
        case TERRAIN_HIT_CORNER: return std::min({Length(Sub(p, a)), Length(Sub(p, b)), Length(Sub(p, c))}) - r < GAP;
        default: return false;
    }
}

// One sweep of a sphere against triangle `face`, whose corners (and box) it sets, checked against a brute-
// force search: the contact fraction and the shape met. -> the shape a square contact met (1 the inside, 2
// an edge, 3 a corner), 0 for none or a graze.
int CheckSweepAgainstBruteForce(TerrainFace* face, TerrainMover& mover, const V3 (&given)[3], double radius,
                                const V3& start, const V3& step) {
    V3 corners[3];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 3; ++i) {
            face->corners[c][i] = float(given[c][i]);
            corners[c][i] = face->corners[c][i];
        }
    for (int i = 0; i < 3; ++i) {  // the box follows the corners
        face->box[2 * i] = float(std::min({corners[0][i], corners[1][i], corners[2][i]}));
        face->box[2 * i + 1] = float(std::max({corners[0][i], corners[1][i], corners[2][i]}));
    }
    const ZeVec3 p{float(start[0]), float(start[1]), float(start[2])};
    TerrainMoverInit(&mover, &p, float(radius), 1.0f);
    mover.step = ZeVec3{float(step[0]), float(step[1]), float(step[2])};
    mover.faces[0].header.count = 1;
    mover.faces[0].header.instance = 0;
    mover.faces[1].face = ZePtr32<TerrainFace>::FromPointer(face);
    mover.faces[2].header.count = 0;
    const int kind = TerrainContactTest();

    // Brute force: the first of 4000 fine sub-steps that touches, then bisection. The gap along the step
    // is convex (the distance from a point on a line to a triangle, less the radius), so it falls up to the
    // closest sub-step and rises after: searching the sub-steps for the closest one, then the ones before
    // it for the first that touches, gives the sub-step a walk through all of them would.
    const V3 d = D(mover.step), p0 = D(mover.position);
    const double r = mover.radius;
    auto gap = [&](double t) { return TriangleDistance(Add(p0, Mul(d, t)), corners[0], corners[1], corners[2]) - r; };
    const int steps = 4000;
    auto gapAt = [&](int i) { return gap(double(i) / steps); };
    int near = 1, far = steps;
    while (far - near > 2) {
        const int third = (far - near) / 3;
        if (gapAt(near + third) <= gapAt(far - third))
            far -= third;
        else
            near += third;
    }
    int closest = near;
    for (int i = near + 1; i <= far; ++i)
        if (gapAt(i) < gapAt(closest)) closest = i;
    double found = -1;
    if (gapAt(closest) <= 0) {
        int clear = 0, touching = closest;  // the first touching sub-step lies in (clear, touching]
        while (touching - clear > 1) {
            const int middle = (clear + touching) / 2;
            (gapAt(middle) > 0 ? clear : touching) = middle;
        }
        double low = double(touching - 1) / steps, high = double(touching) / steps;
        for (int b = 0; b < 50; ++b) (gap((low + high) / 2) > 0 ? low : high) = (low + high) / 2;
        found = high;
    }
    SCOPED_TRACE(::testing::Message() << "kind " << kind << " brute " << found);
    if (found < 0) {
        // A graze finer than the sub-steps may still be met; it must then only just touch.
        if (kind != TERRAIN_HIT_NONE) {
            EXPECT_LT(gap(mover.hitFraction), 1e-4);
        }
        return 0;
    }
    // Grazing touches are ill-conditioned in float; the search compares the contacts met squarely.
    const double slope = (gap(std::max(0.0, found - 1e-3)) - gap(found)) / 1e-3;
    if (slope < 0.05 * std::sqrt(Dot(d, d))) return 0;
    EXPECT_NE(kind, TERRAIN_HIT_NONE);
    EXPECT_NEAR(mover.hitFraction, found, 1e-4);
    const V3 centre = Add(p0, Mul(d, found));
    EXPECT_TRUE(KindFits(kind, centre, r, corners[0], corners[1], corners[2]));
    V3 nearest;
    TriangleDistance(centre, corners[0], corners[1], corners[2], &nearest);
    const double toCorner = std::min(
        {Length(Sub(nearest, corners[0])), Length(Sub(nearest, corners[1])), Length(Sub(nearest, corners[2]))});
    return toCorner < 1e-9 ? 3 : KindFits(TERRAIN_HIT_FACE, centre, r, corners[0], corners[1], corners[2]) ? 1 : 2;
}

TEST_F(TerrainTest, ASphereMovedAtRandomStaysInsideAClosedBox) {
    const unsigned seed = TestSeed(0x5EED0001u);
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // A box of half size 3 turned at random, each side of 2 x 2 quads.
    ZeMtx turn;
    ZeMtxIdentity(&turn);
    ZeMtxRotateA(&turn, int(random() & 0xFFFF));
    ZeMtxRotateB(&turn, int(random() & 0xFFFF));
    const float h = 3.0f;
    struct Plane {
        ZeVec3 normal;  // inward
    } planes[6];
    TerGroup sides;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            auto corner = [&](float a, float b) {
                float p[3];
                p[axis] = sign * h;
                p[u] = a;
                p[v] = b;
                ZeVec3 local{p[0], p[1], p[2]}, world;
                ZeVec3MtxRotate(&world, &local, &turn);
                return world;
            };
            for (float a : {-h, 0.0f})
                for (float b : {-h, 0.0f})
                    sides.push_back(TerQuad(corner(a, b), corner(a + h, b), corner(a + h, b + h), corner(a, b + h)));
            float n[3] = {0, 0, 0};
            n[axis] = float(-sign);
            const ZeVec3 local{n[0], n[1], n[2]};
            ZeVec3MtxRotate(&planes[axis * 2 + (sign + 1) / 2].normal, &local, &turn);
        }
    TerFileBuilder builder;
    builder.Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {sides});
    ASSERT_NE(Load(builder), nullptr);

    const float radius = 0.5f;
    ZeVec3 foot{0, -radius, 0};
    uint8_t* record = static_cast<uint8_t*>(ZE_ALLOC(2));
    for (int move = 0; move < 1500; ++move) {
        const float length = (unit(random) + 1.0f) * 1.5f;
        ZeVec3 step{unit(random), unit(random), unit(random)};
        ZeVec3Normalise(&step, &step);
        ZeVec3Scale(&step, &step, length);
        TerrainSlideResult result;
        TerrainCollideAndSlide(&foot, &step, record, 0, 0.0f, radius, 1.0f, 0.0f, 0xFF, -1, &result);
        const ZeVec3 centre{foot.x, foot.y + radius, foot.z};
        for (const Plane& plane : planes) {
            const float distance = ZeVec3Dot(&centre, &plane.normal) + h;  // from the side, inward
            ASSERT_GE(distance, radius - 0.001f) << "move " << move;
        }
    }
    ZE_FREE(record);
}

TEST_F(TerrainTest, AStepIntoAWallKeepsItsTangentialPart) {
    const unsigned seed = TestSeed(0x5EED0002u);
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    TerFileBuilder builder;
    builder.Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0},
                  {{TerQuad(ZeVec3{0, -50, -50}, ZeVec3{0, 50, -50}, ZeVec3{0, 50, 50}, ZeVec3{0, -50, 50})}});
    ASSERT_NE(Load(builder), nullptr);
    uint8_t* record = static_cast<uint8_t*>(ZE_ALLOC(2));
    for (int move = 0; move < 300; ++move) {
        const float angle = 0.02f + unit(random) * 1.53f;  // from nearly head-on to nearly along the wall
        const float length = 0.6f + unit(random) * 3.0f;
        const float rise = (unit(random) - 0.5f) * 2.0f;
        const ZeVec3 start{1.0f + unit(random) * 0.05f, 0, unit(random)};
        ZeVec3 foot = start;
        const ZeVec3 step{-std::cos(angle) * length, rise, std::sin(angle) * length};
        TerrainSlideResult result;
        TerrainCollideAndSlide(&foot, &step, record, 0, 0.0f, 0.5f, 1.0f, 0.0f, 0xFF, -1, &result);
        SCOPED_TRACE(::testing::Message() << "move " << move << " angle " << angle << " length " << length);
        EXPECT_NEAR(foot.z - start.z, step.z, 0.002f);
        EXPECT_NEAR(foot.y - start.y, step.y, 0.002f);
        if (start.x + step.x < 0.5f) {
            EXPECT_GE(foot.x, 0.5f - 0.001f);
            EXPECT_LE(foot.x, 0.5f + 0.005f);
        }
    }
    ZE_FREE(record);
}

// A triangle loaded once and reshaped for each sweep, with the current mover and no path segments.
class TerrainSweepTest : public TerrainTest {
protected:
    void SetUp() override {
        TerrainTest::SetUp();
        TerFileBuilder builder;
        builder.Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0},
                      {{TerTriangle(ZeVec3{0, 0, 0}, ZeVec3{1, 0, 0}, ZeVec3{0, 0, 1})}});
        TerrainData* block = Load(builder);
        ASSERT_NE(block, nullptr);
        face = const_cast<TerrainFace*>(TerrainGroupFacesOf(block, 0));
        TerrainMoverSetCurrent(&mover);
        const ZeVec3 far{100, 100, 100};
        TerrainMoverInit(&mover, &far, 0.1f, 1.0f);
        TerrainSweep(0, 0xFF, 0);  // no segments
    }
    TerrainFace* face = nullptr;
    TerrainMover mover;
};

TEST_F(TerrainSweepTest, TheContactFractionMatchesABruteForceSearch) {
    const unsigned seed = TestSeed(0x5EED0003u);
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int byFeature[4] = {0, 0, 0, 0};
    for (int trial = 0; trial < 400; ++trial) {
        V3 corners[3];
        for (V3& corner : corners) corner = V3{unit(random) * 2 - 1, unit(random) * 2 - 1, unit(random) * 2 - 1};
        const double radius = float(0.1 + unit(random) * 0.5);
        V3 start;
        do start = V3{unit(random) * 6 - 3, unit(random) * 6 - 3, unit(random) * 6 - 3};
        while (TriangleDistance(start, corners[0], corners[1], corners[2]) < radius + 0.02);
        // Aim at a point near the triangle (inside, or past an edge or a corner).
        const double wa = unit(random) * 1.6 - 0.3, wb = unit(random) * 1.6 - 0.3;
        const V3 aim = Add(corners[0], Add(Mul(Sub(corners[1], corners[0]), wa), Mul(Sub(corners[2], corners[0]), wb)));
        const V3 step = Mul(Sub(aim, start), 0.6 + unit(random) * 0.8);
        SCOPED_TRACE(::testing::Message() << "trial " << trial);
        ++byFeature[CheckSweepAgainstBruteForce(face, mover, corners, radius, start, step)];
        if (HasFailure()) break;
    }
    // Each shape was met.
    for (int feature = 1; feature <= 3; ++feature) EXPECT_GT(byFeature[feature], 10) << feature;
}

// Sweeps met earlier runs showed hard: contacts where two shapes are met within the precision of float.
TEST_F(TerrainSweepTest, ContactsWhereTwoShapesMeetMatchTheBruteForceSearch) {
    struct Sweep {
        V3 corners[3];
        double radius;
        V3 start, step;
    };
    const Sweep sweeps[] = {
        // An edge touched a millimetre from its corner: the corner's time is met first in float.
        {{{-0.367879778, -0.59047991, -0.641957939},
          {-0.252882212, -0.612897396, 0.214340955},
          {-0.783578098, -0.685217977, -0.481694013}},
         0.440103680,
         {2.93067789, 2.54112005, -0.740920186},
         {-3.38473082, -3.14670587, 1.06515706}},
    };
    for (const Sweep& sweep : sweeps) {
        SCOPED_TRACE(::testing::Message() << "sweep " << (&sweep - sweeps));
        EXPECT_NE(CheckSweepAgainstBruteForce(face, mover, sweep.corners, sweep.radius, sweep.start, sweep.step), 0);
    }
}

TEST_F(TerrainTest, AnEllipsoidLandsWithItsLowestPointOnTheFloor) {
    TerFileBuilder builder;
    builder.Piece(TERRAIN_FIXED, ZeVec3{0, 40, 0}, {{TerFloor(-5, -5, 5, 5, 0)}});
    ASSERT_NE(Load(builder), nullptr);
    uint8_t* record = static_cast<uint8_t*>(ZE_ALLOC(2));
    record[0] = record[1] = 0;
    ZeVec3 foot{0.3f, 42.0f, -0.2f};
    const ZeVec3 step{0.1f, -5.0f, 0};
    TerrainSlideResult result;
    TerrainCollideAndSlide(&foot, &step, record, 0, 0.0f, 0.4f, 2.0f, 0.0f, 0xFF, -1, &result);
    EXPECT_NEAR(foot.y, 40.0f, 0.002f);
    EXPECT_GE(foot.y, 40.0f - 1e-4f);
    EXPECT_NEAR(foot.x, 0.4f, 1e-4f);
    EXPECT_EQ(record[1], 1);
    ASSERT_EQ(result.contactCount, 1);
    EXPECT_NEAR(result.contacts[0].position.y, 40.0f, 0.002f);
    EXPECT_NEAR(result.contacts[0].normal.y, 1.0f, 1e-5f);
    ZE_FREE(record);
}

}  // namespace
