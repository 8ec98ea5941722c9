// Hit tests of spheres: a sphere against another sphere or a box, a sphere against the level's faces, and
// a sphere swept along a segment through the faces. The combat code tests bolts, thrown pieces and shock
// waves with them.
#pragma once

#include "engine/core/VuMath.h"

// What a sphere is tested against.
enum { HIT_SHAPE_SPHERE = 0, HIT_SHAPE_BOX = 1 };
struct HitShape {
    int kind;       // HIT_SHAPE_*
    ZeVec3 centre;  // a sphere's
    float radius;
    ZeVec3 min, max;  // a box's
};

// 1 when the sphere touches the shape (touching counts).
int SphereHitTest(const ZeVec3* centre, float radius, const HitShape* shape);
// 1 when a face of the current terrain near the centre lies within radius of it. The owner, the box and
// the other values are the callers' and are not read.
int WaveHitWorld(const void* owner, const ZeVec3* centre, int flag, float radius, const ZeVec3* box, int a, int b,
                 int c);
// Sweeps a sphere of radius from start by step through the current terrain. -> 1 with the fraction of the
// step where it first touches a face in *fraction and the terrain instance of that face in *instance (each
// may be null), else 0.
int TerrainSphereSweep(const ZeVec3* start, const ZeVec3* step, float radius, float* fraction, int* instance);
