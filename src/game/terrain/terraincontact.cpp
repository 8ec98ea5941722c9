// The contact test: the current mover's sphere (squashed space) swept along its step against the
// gathered faces (one or two triangles each, double-sided) and the path segments (vertical walls in x
// and z). The first contact wins; a sphere that already overlaps a surface it is not moving away from
// reports that overlap (kinds 17-20, the deepest first) ahead of any contact met during the step.
#include <algorithm>
#include <cmath>

#include "engine/core/zemath.h"
#include "game/terrain/terrainmodule.h"

namespace {

// Gaps this small count as touching rather than overlapping, so a sphere stopped on a surface starts its
// next step there without a push-out.
constexpr float TOUCH = 1e-5f;

struct Contact {
    int kind = TERRAIN_HIT_NONE;
    float fraction = 2.0f;
    float skim = 0.0f;
    float depth = 0.0f;  // overlaps: the gap (negative)
    ZeVec3 normal{0, 0, 0};
    int instance = -1;
    const TerrainFace* face = nullptr;
};

inline ZeVec3 Sub(const ZeVec3& a, const ZeVec3& b) { return ZeVec3{a.x - b.x, a.y - b.y, a.z - b.z}; }
inline ZeVec3 Add(const ZeVec3& a, const ZeVec3& b) { return ZeVec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
inline ZeVec3 Mul(const ZeVec3& a, float s) { return ZeVec3{a.x * s, a.y * s, a.z * s}; }
inline float Dot(const ZeVec3& a, const ZeVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline ZeVec3 Cross(const ZeVec3& a, const ZeVec3& b) {
    return ZeVec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The first t in [0, 1] at which a t^2 + b t + c <= 0 (a >= 0): 0 when it holds at the start and the
// value is falling, none (-1) when it holds at the start but rises.
float FirstRoot(float a, float b, float c) {
    if (c <= 0.0f) return b < 0.0f ? 0.0f : -1.0f;
    if (b >= 0.0f || a <= 0.0f) return -1.0f;               // rising from a positive start
    if (a + b + c > 0.0f && -b >= 2.0f * a) return -1.0f;   // still falling at 1 and positive there
    const float discriminant = b * b - 4.0f * a * c;
    if (discriminant < 0.0f) return -1.0f;
    const float t = (-b - sqrtf(discriminant)) / (2.0f * a);
    return t >= 0.0f && t <= 1.0f ? t : -1.0f;
}

// Closest point of segment a-b to p, with its parameter.
ZeVec3 ClosestOnSegment(const ZeVec3& p, const ZeVec3& a, const ZeVec3& b, float* along) {
    const ZeVec3 e = Sub(b, a);
    const float length = Dot(e, e);
    float u = length > 0.0f ? Dot(Sub(p, a), e) / length : 0.0f;
    u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
    if (along) *along = u;
    return Add(a, Mul(e, u));
}

// Closest point of triangle a-b-c to p; feature: 1 inside, 2 an edge, 3 a corner.
ZeVec3 ClosestOnTriangle(const ZeVec3& p, const ZeVec3& a, const ZeVec3& b, const ZeVec3& c, int* feature) {
    const ZeVec3 ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    *feature = TERRAIN_HIT_CORNER;
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const ZeVec3 bp = Sub(p, b);
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    *feature = TERRAIN_HIT_EDGE;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return Add(a, Mul(ab, d1 / (d1 - d3)));
    const ZeVec3 cp = Sub(p, c);
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    *feature = TERRAIN_HIT_CORNER;
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    *feature = TERRAIN_HIT_EDGE;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return Add(a, Mul(ac, d2 / (d2 - d6)));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return Add(b, Mul(Sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6))));
    *feature = TERRAIN_HIT_FACE;
    const float denominator = 1.0f / (va + vb + vc);
    return Add(a, Add(Mul(ab, vb * denominator), Mul(ac, vc * denominator)));
}

// Whether a point of the triangle's plane lies on the closed triangle (its edges too, such as a quad's
// diagonal), to within TOUCH. The edge functions are taken from the point, which keeps them precise on
// large faces.
bool TouchInside(const ZeVec3& touch, const ZeVec3& a, const ZeVec3& b, const ZeVec3& c, const ZeVec3& n) {
    const ZeVec3 ta = Sub(a, touch), tb = Sub(b, touch), tc = Sub(c, touch);
    const float ab = Dot(Cross(ta, tb), n), bc = Dot(Cross(tb, tc), n), ca = Dot(Cross(tc, ta), n);
    // Each value is the edge's length times the point's distance from it: a negative one within TOUCH
    // of the edge still counts as on it (compared squared, without the lengths' square roots).
    const ZeVec3 eab = Sub(b, a), ebc = Sub(c, b), eca = Sub(a, c);
    const float sab = TOUCH * TOUCH * Dot(eab, eab), sbc = TOUCH * TOUCH * Dot(ebc, ebc);
    const float sca = TOUCH * TOUCH * Dot(eca, eca);
    auto atLeast = [](float v, float slackSq) { return v >= 0.0f || v * v <= slackSq; };
    auto atMost = [](float v, float slackSq) { return v <= 0.0f || v * v <= slackSq; };
    return (atLeast(ab, sab) && atLeast(bc, sbc) && atLeast(ca, sca)) ||
           (atMost(ab, sab) && atMost(bc, sbc) && atMost(ca, sca));
}

// Keeps the better of two contacts: overlaps first (the deepest), then the earliest.
void Offer(Contact& best, const Contact& candidate) {
    const bool bestOverlaps = best.kind & TERRAIN_HIT_OVERLAP, overlaps = candidate.kind & TERRAIN_HIT_OVERLAP;
    if (best.kind == TERRAIN_HIT_NONE || (overlaps && !bestOverlaps) ||
        (overlaps && bestOverlaps && candidate.depth < best.depth) ||
        (!overlaps && !bestOverlaps && candidate.fraction < best.fraction))
        best = candidate;
}

// An overlap at the start with the closest point q, unless the step leaves it.
bool Overlap(const ZeVec3& p, const ZeVec3& q, float radius, const ZeVec3& step, const ZeVec3& fallback,
             int shape, Contact* out) {
    const ZeVec3 away = Sub(p, q);
    const float distance = sqrtf(Dot(away, away));
    if (distance >= radius - TOUCH) return false;
    const ZeVec3 normal = distance > 1e-6f ? Mul(away, 1.0f / distance) : fallback;
    if (Dot(step, normal) > 0.0f) return false;
    out->kind = shape | TERRAIN_HIT_OVERLAP;
    out->fraction = 0.0f;
    out->skim = out->depth = distance - radius;
    out->normal = normal;
    return true;
}

// The sphere swept against one segment a-b (an edge, or a wall in x and z): the time it first touches
// the segment's inside. -> t, or -1. The terms are taken from the line's point nearest the centre and
// divided by the segment's squared length, so that long edges far from the origin keep their precision.
float SweepSegment(const ZeVec3& p, const ZeVec3& d, float radius, const ZeVec3& a, const ZeVec3& b) {
    const ZeVec3 e = Sub(b, a);
    const float ee = Dot(e, e);
    if (ee <= 0.0f) return -1.0f;
    const float inverse = 1.0f / ee;
    const float nearest = Dot(Sub(p, a), e);
    const ZeVec3 m = Sub(p, Add(a, Mul(e, nearest * inverse)));
    const float ed = Dot(e, d), em = Dot(e, m);
    const float qa = Dot(d, d) - ed * ed * inverse;
    const float qb = 2.0f * (Dot(m, d) - em * ed * inverse);
    const float qc = Dot(m, m) - em * em * inverse - radius * radius;
    const float t = FirstRoot(qa, qb, qc);
    if (t < 0.0f) return -1.0f;
    const float along = (nearest + t * ed) * inverse;
    return along >= 0.0f && along <= 1.0f ? t : -1.0f;
}
float SweepPoint(const ZeVec3& p, const ZeVec3& d, float radius, const ZeVec3& v) {
    const ZeVec3 m = Sub(p, v);
    return FirstRoot(Dot(d, d), 2.0f * Dot(m, d), Dot(m, m) - radius * radius);
}

// Whether the centre moving along d never comes nearer to a triangle whose nearest point is q: the
// distance from a point moving on a line to a convex set is convex in time, so it never falls once
// it does not fall at the start.
bool Receding(const ZeVec3& p, const ZeVec3& d, const ZeVec3& q) { return Dot(d, Sub(p, q)) >= 0.0f; }

// The plane of one triangle (world squashed coordinates): a contact with its inside, or an overlap.
// -> true when the triangle's edges and corners need no test (nothing of it is in reach, or its plane
// gave its first contact). normal receives its unit normal toward the centre.
bool TestPlane(const ZeVec3& p, const ZeVec3& d, float r, const ZeVec3& a, const ZeVec3& b, const ZeVec3& c,
               Contact& best, int instance, const TerrainFace* face, ZeVec3* normal) {
    ZeVec3 n = Cross(Sub(b, a), Sub(c, a));
    const float nn = Dot(n, n);
    if (nn <= 1e-20f) return true;
    n = Mul(n, 1.0f / sqrtf(nn));
    float gap = Dot(Sub(p, a), n);
    if (gap < 0.0f) {
        n = Mul(n, -1.0f);
        gap = -gap;
    }
    *normal = n;
    const float approach = Dot(d, n);
    if (gap >= r - TOUCH && (approach >= 0.0f || gap + approach >= r)) return true;  // never within reach

    Contact candidate;
    candidate.instance = instance;
    candidate.face = face;
    int feature;
    if (gap < r - TOUCH) {
        const ZeVec3 q = ClosestOnTriangle(p, a, b, c, &feature);
        if (Overlap(p, q, r, d, n, feature, &candidate)) {
            Offer(best, candidate);
            return true;
        }
        return Receding(p, d, q);
    }
    const float t = gap > r ? (gap - r) / -approach : 0.0f;
    const ZeVec3 touch = Sub(Add(p, Mul(d, t)), Mul(n, r));
    if (!TouchInside(touch, a, b, c, n)) return Receding(p, d, ClosestOnTriangle(p, a, b, c, &feature));
    candidate.kind = TERRAIN_HIT_FACE;
    candidate.fraction = t;
    candidate.skim = gap - r;
    candidate.normal = n;
    Offer(best, candidate);
    return true;
}

// The edges (each's inside) and corners of the triangles of a face left open, each once: open bit 0 the
// triangle 0-1-2, bit 1 the triangle 0-2-3 (which shares the diagonal 0-2 and corners 0 and 2).
void TestBoundary(const ZeVec3& p, const ZeVec3& d, float r, const ZeVec3* corners, int open,
                  const ZeVec3& fallback, Contact& best, int instance, const TerrainFace* face) {
    // {from, to, triangles}: corners have from == to.
    static const uint8_t ELEMENTS[9][3] = {{0, 1, 1}, {1, 2, 1}, {0, 2, 3}, {2, 3, 2}, {3, 0, 2},
                                           {0, 0, 3}, {1, 1, 1}, {2, 2, 3}, {3, 3, 2}};
    Contact candidate;
    candidate.instance = instance;
    candidate.face = face;
    for (const uint8_t* element : ELEMENTS) {
        if (!(element[2] & open)) continue;
        const ZeVec3& from = corners[element[0]];
        const ZeVec3& to = corners[element[1]];
        const bool edge = element[0] != element[1];
        const float t = edge ? SweepSegment(p, d, r, from, to) : SweepPoint(p, d, r, from);
        if (t < 0.0f || (best.kind != TERRAIN_HIT_NONE && t >= best.fraction)) continue;
        const ZeVec3 centre = Add(p, Mul(d, t));
        const ZeVec3 q = edge ? ClosestOnSegment(centre, from, to, nullptr) : from;
        const ZeVec3 away = Sub(centre, q);
        const float length = sqrtf(Dot(away, away));
        candidate.kind = edge ? TERRAIN_HIT_EDGE : TERRAIN_HIT_CORNER;
        candidate.fraction = t;
        candidate.normal = length > 1e-6f ? Mul(away, 1.0f / length) : fallback;
        const ZeVec3 start = Sub(p, edge ? ClosestOnSegment(p, from, to, nullptr) : from);
        candidate.skim = sqrtf(Dot(start, start)) - r;
        Offer(best, candidate);
    }
}

// One face: the planes of its triangles, then the boundary of those a plane left open. A single
// triangle is its triangle 0-1-2 alone.
void TestFace(const ZeVec3& p, const ZeVec3& d, float r, const ZeVec3* corners, bool single, Contact& best,
              int instance, const TerrainFace* face) {
    ZeVec3 normal{0, 1, 0};
    int open = TestPlane(p, d, r, corners[0], corners[1], corners[2], best, instance, face, &normal) ? 0 : 1;
    if (!single && !TestPlane(p, d, r, corners[0], corners[2], corners[3], best, instance, face, &normal)) open |= 2;
    if (open) TestBoundary(p, d, r, corners, open, normal, best, instance, face);
}

// A path segment: a vertical wall, so the test runs in x and z only.
void TestWall(const ZeVec3& p3, const ZeVec3& d3, float r, const TerrainSegment& from, const TerrainSegment& to,
              Contact& best) {
    const ZeVec3 p{p3.x, 0, p3.z}, d{d3.x, 0, d3.z};
    const ZeVec3 a{from.point[0], 0, from.point[2]}, b{to.point[0], 0, to.point[2]};
    Contact candidate;
    const ZeVec3 q = ClosestOnSegment(p, a, b, nullptr);
    ZeVec3 fallback = Cross(Sub(b, a), ZeVec3{0, 1, 0});
    ZeVec3Normalise(&fallback, &fallback);
    if (Overlap(p, q, r, d, fallback, TERRAIN_HIT_SEGMENT, &candidate)) {
        Offer(best, candidate);
        return;
    }
    float t = SweepSegment(p, d, r, a, b);
    ZeVec3 touched;
    if (t >= 0.0f) {
        touched = ClosestOnSegment(Add(p, Mul(d, t)), a, b, nullptr);
    } else {
        const float ta = SweepPoint(p, d, r, a), tb = SweepPoint(p, d, r, b);
        if (ta >= 0.0f && (tb < 0.0f || ta <= tb)) {
            t = ta;
            touched = a;
        } else if (tb >= 0.0f) {
            t = tb;
            touched = b;
        } else {
            return;
        }
    }
    const ZeVec3 away = Sub(Add(p, Mul(d, t)), touched);
    const float length = sqrtf(Dot(away, away));
    candidate.kind = TERRAIN_HIT_SEGMENT;
    candidate.fraction = t;
    candidate.normal = length > 1e-6f ? Mul(away, 1.0f / length) : fallback;
    const ZeVec3 startGap = Sub(p, q);
    candidate.skim = sqrtf(Dot(startGap, startGap)) - r;
    Offer(best, candidate);
}

// Whether a face lies beyond the reach of the swept sphere: its box misses the box the sphere sweeps (taken
// relative to the face's instance), or the sphere around that box is farther from the path of the centre
// than the two radii together.
bool BoxOutOfReach(const TerrainFace* face, const float* localBox) {
    return face->box[0] > localBox[3] || face->box[1] < localBox[0] || face->box[2] > localBox[4] ||
           face->box[3] < localBox[1] || face->box[4] > localBox[5] || face->box[5] < localBox[2];
}
bool SphereOutOfReach(const ZeVec3& p, const ZeVec3& d, float r, const TerrainFace* face, const ZeVec3& origin) {
    const ZeVec3 half{(face->box[1] - face->box[0]) * 0.5f, (face->box[3] - face->box[2]) * 0.5f,
                      (face->box[5] - face->box[4]) * 0.5f};
    const ZeVec3 centre{face->box[0] + half.x + origin.x, face->box[2] + half.y + origin.y,
                        face->box[4] + half.z + origin.z};
    const float dd = Dot(d, d);
    float u = dd > 0.0f ? Dot(Sub(centre, p), d) / dd : 0.0f;
    u = u < 0.0f ? 0.0f : (u > 1.0f ? 1.0f : u);
    const ZeVec3 gap = Sub(centre, Add(p, Mul(d, u)));
    const float reach = r + sqrtf(Dot(half, half));
    return Dot(gap, gap) > reach * reach;
}

}  // namespace

int TerrainContactTest() {
    TerrainMover& mover = *g_terrain.mover;
    Contact best;
    TerrainData* block = g_terrain.current;
    const ZeVec3 p = mover.position, d = mover.step;
    const float r = mover.radius;
    if (block) {
        const float pathBox[6] = {std::min(p.x, p.x + d.x) - r, std::min(p.y, p.y + d.y) - r,
                                  std::min(p.z, p.z + d.z) - r, std::max(p.x, p.x + d.x) + r,
                                  std::max(p.y, p.y + d.y) + r, std::max(p.z, p.z + d.z) + r};
        const TerrainFaceListEntry* entry = mover.faces;
        while (entry->header.count != 0) {
            const int count = entry->header.count;
            const int index = entry->header.instance;
            const TerrainFaceListEntry* faces = entry + 1;
            entry = faces + (count < 0 ? -count : count);
            if (count < 0) continue;  // switched off
            const ZeVec3 origin = block->instances[index].position;
            const float localBox[6] = {pathBox[0] - origin.x, pathBox[1] - origin.y, pathBox[2] - origin.z,
                                       pathBox[3] - origin.x, pathBox[4] - origin.y, pathBox[5] - origin.z};
            for (int f = 0; f < count; ++f) {
                const TerrainFace* face = faces[f].face.get();
                if (BoxOutOfReach(face, localBox) || SphereOutOfReach(p, d, r, face, origin)) continue;
                const bool single = TerrainFaceSingle(face);
                ZeVec3 corners[4];
                for (int c = 0; c < 3; ++c) corners[c] = Add(TerrainCorner(face, c), origin);
                corners[3] = single ? corners[2] : Add(TerrainCorner(face, 3), origin);
                TestFace(p, d, r, corners, single, best, index, face);
            }
        }
    }
    for (int s = 0; s + 1 < g_terrain.segmentCount; s += 2)
        TestWall(p, d, r, g_terrain.segments[s], g_terrain.segments[s + 1], best);

    mover.hitKind = uint8_t(best.kind);
    if (best.kind == TERRAIN_HIT_NONE) {
        mover.hitInstance = -1;
        mover.hitFace = nullptr;
        mover.hitFraction = 1.0f;
        mover.skim = 0.0f;
        return TERRAIN_HIT_NONE;
    }
    mover.hitInstance = int16_t(best.instance);
    mover.hitFace = const_cast<TerrainFace*>(best.face);
    mover.hitFraction = best.fraction;
    mover.skim = best.skim;
    mover.hitNormal = best.normal;
    return best.kind;
}
