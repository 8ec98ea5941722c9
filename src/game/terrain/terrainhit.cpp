// Hit tests of spheres against spheres, boxes and the level's faces.
#include "game/terrain/terrainhit.h"

#include <cmath>

#include "game/terrain/terrainmodule.h"

namespace {

// The mover the two terrain tests gather and sweep with (main thread, like the rest of the module).
TerrainMover s_mover;

ZeVec3 Sub(const ZeVec3& a, const ZeVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
ZeVec3 Add(const ZeVec3& a, const ZeVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
ZeVec3 Scale(const ZeVec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(const ZeVec3& a, const ZeVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The point of triangle abc nearest to p.
ZeVec3 NearestOnTriangle(const ZeVec3& p, const ZeVec3& a, const ZeVec3& b, const ZeVec3& c) {
    // Sorts p into one of seven regions: the three corners, the three edges, or the inside. Corner
    // tests return early, and the products d1 to d6 are then reused for the edges.
    const ZeVec3 ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f) return a;
    const ZeVec3 bp = Sub(p, b);
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3) return b;
    // vc, vb and va are the unscaled weights of corners c, b and a. A weight at or below zero puts
    // p beyond the opposite edge. With ab 2 long and p level with its middle, d1 = 2 and d3 = -2,
    // so the edge point lies at 2 / 4 = 0.5 of ab.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f) return Add(a, Scale(ab, d1 / (d1 - d3)));
    const ZeVec3 cp = Sub(p, c);
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f) return Add(a, Scale(ac, d2 / (d2 - d6)));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && d4 - d3 >= 0.0f && d5 - d6 >= 0.0f)
        return Add(b, Scale(Sub(c, b), (d4 - d3) / ((d4 - d3) + (d5 - d6))));
    const float denom = 1.0f / (va + vb + vc);
    return Add(a, Add(Scale(ab, vb * denom), Scale(ac, vc * denom)));
}

// Gathers the faces within reach of a sphere moving from start by step into s_mover's list, leaving the
// module's current mover as it was.
void Gather(const ZeVec3& start, const ZeVec3& step, float radius) {
    // The sweep works on the module's current mover, so s_mover has to be swapped in, and the
    // caller's put back before returning.
    TerrainMover* saved = TerrainMoverCurrent();
    TerrainMoverInit(&s_mover, &start, radius, 1.0f);
    s_mover.step = step;
    TerrainMoverSetCurrent(&s_mover);
    // Platforms are included, mask 0xFF takes a face with any mask bit, and exclude 0 turns the
    // flag test off.
    TerrainSweep(1, 0xFF, 0);
    TerrainMoverSetCurrent(saved);
}

}  // namespace

int SphereHitTest(const ZeVec3* centre, float radius, const HitShape* shape) {
    if (!centre || !shape) return 0;
    ZeVec3 nearest;
    float reach = radius;
    if (shape->kind == HIT_SHAPE_SPHERE) {
        nearest = shape->centre;
        reach += shape->radius;
    } else {
        // Clamping the centre into the box gives the nearest point. A centre inside the box gives
        // itself, at distance 0. For a box spanning x 0 to 2 and a centre at x 3, the nearest x is
        // 2.
        nearest = {std::fmax(shape->min.x, std::fmin(centre->x, shape->max.x)),
                   std::fmax(shape->min.y, std::fmin(centre->y, shape->max.y)),
                   std::fmax(shape->min.z, std::fmin(centre->z, shape->max.z))};
    }
    const ZeVec3 d = Sub(*centre, nearest);
    // The sign test is needed because squaring would turn a negative reach into a positive one.
    return reach >= 0.0f && Dot(d, d) <= reach * reach ? 1 : 0;
}

int WaveHitWorld(const void*, const ZeVec3* centre, int, float radius, const ZeVec3*, int, int, int) {
    TerrainData* block = g_terrain.current;
    if (!centre || !block || radius <= 0.0f) return 0;
    Gather(*centre, ZeVec3{0.0f, 0.0f, 0.0f}, radius);
    const float reachSq = radius * radius;
    const TerrainFaceListEntry* entry = s_mover.faces;
    while (entry->header.count != 0) {
        const int count = entry->header.count < 0 ? -entry->header.count : entry->header.count;
        const ZeVec3 origin = block->instances[entry->header.instance].position;
        const TerrainFaceListEntry* faces = entry + 1;
        entry = faces + count;
        for (int f = 0; f < count; ++f) {
            const TerrainFace* face = faces[f].face.get();
            // Face corners are relative to their instance, so the centre is moved into that space
            // instead of moving three corners per triangle.
            const ZeVec3 p = Sub(*centre, origin);
            const int triangles = TerrainFaceSingle(face) ? 1 : 2;
            for (int t = 0; t < triangles; ++t) {
                // A face is a fan around corner 0: triangle 0-1-2, then 0-2-3 unless it is single.
                const ZeVec3 q = NearestOnTriangle(p, TerrainCorner(face, 0), TerrainCorner(face, t + 1),
                                                   TerrainCorner(face, t + 2));
                const ZeVec3 d = Sub(p, q);
                if (Dot(d, d) <= reachSq) return 1;
            }
        }
    }
    return 0;
}

int TerrainSphereSweep(const ZeVec3* start, const ZeVec3* step, float radius, float* fraction, int* instance) {
    if (!start || !step || !g_terrain.current) return 0;
    Gather(*start, *step, radius);
    // Gather has already restored the caller's mover, so s_mover is made current a second time for
    // the contact test, which works on the list just gathered.
    TerrainMover* saved = TerrainMoverCurrent();
    TerrainMoverSetCurrent(&s_mover);
    const int kind = TerrainContactTest();
    TerrainMoverSetCurrent(saved);
    if (kind == TERRAIN_HIT_NONE) return 0;
    // A negative fraction is reported as 0, the start of the step.
    if (fraction) *fraction = s_mover.hitFraction < 0.0f ? 0.0f : s_mover.hitFraction;
    if (instance) *instance = s_mover.hitInstance;
    return 1;
}
