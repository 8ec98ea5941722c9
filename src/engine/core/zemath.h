// Vector, matrix and angle routines, the sine table and small float helpers.
//
// Every routine takes its output first and computes all of its results before it stores any, so the
// output may be one of the inputs. Matrices follow the row-vector convention of VuMath.h.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/VuMath.h"

// ---------------------------------------------------------------------------------------------------
// The sine table: entry i = sin(2 pi i / 32768). It is built by the compiler (see zemath.cpp), so it is
// complete before any code runs and needs no start-up call.
inline constexpr int ZE_SIN_TABLE_SIZE = 32768;
extern const std::array<float, ZE_SIN_TABLE_SIZE> ze_sin_table;

// sin(a) = table[(a >> 1) & 0x7FFF]; cos(a) = table[((a + 0x4000) >> 1) & 0x7FFF]. The sums are done
// unsigned so that any int angle wraps instead of overflowing.
inline float ZeSin(ZeAngle angle) {
    return ze_sin_table[(static_cast<uint32_t>(angle) >> 1) & 0x7FFF];
}
inline float ZeCos(ZeAngle angle) {
    return ze_sin_table[((static_cast<uint32_t>(angle) + 0x4000u) >> 1) & 0x7FFF];
}

// ---------------------------------------------------------------------------------------------------
// Angles.

// (a + b) wrapped to 16 bits: 0 to 0xFFFF.
inline ZeAngle ZeAngleAdd(ZeAngle a, ZeAngle b) {
    return static_cast<ZeAngle>((static_cast<uint32_t>(a) + static_cast<uint32_t>(b)) & 0xFFFF);
}
// a - b wrapped to half a turn either way (-32768 to 32767): adding it to b turns b onto a, its sign is
// the way of that turn and its magnitude the angle between them.
inline ZeAngle ZeAngleDiff(ZeAngle a, ZeAngle b) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)));
}

// The angle (0 to 0xFFFF) whose sine and cosine are proportional to s and c: 0 along +c, 0x4000 along
// +s, 0x8000 along -c, 0xC000 along -s. For a horizontal direction, ZeAtan2Angle(x, z) is its yaw.
// A NaN gives 0.
ZeAngle ZeAtan2Angle(float s, float c);
// The angle whose sine is s (clamped to -1..1), from 0xC000 through 0 to 0x4000.
ZeAngle ZeAsinAngle(float s);

// ---------------------------------------------------------------------------------------------------
// Float helpers.

// The square root of x; 0 when x <= 0.
float ZeFSqrt(float x);
// |x| with the sign bit cleared.
float ZeFAbs(float x);
// a - b * trunc(a / b).
float ZeFMod(float a, float b);
// The factor by which an offset of the given distance is scaled to have the given length:
// length / distance, 0 when distance <= 0.
float MoveScale(float length, float distance);

// ---------------------------------------------------------------------------------------------------
// Vectors.

inline void ZeVec3Add(ZeVec3* out, const ZeVec3* a, const ZeVec3* b) {
    const float x = a->x + b->x, y = a->y + b->y, z = a->z + b->z;
    out->x = x;
    out->y = y;
    out->z = z;
}
inline void ZeVec3Sub(ZeVec3* out, const ZeVec3* a, const ZeVec3* b) {
    const float x = a->x - b->x, y = a->y - b->y, z = a->z - b->z;
    out->x = x;
    out->y = y;
    out->z = z;
}
inline void ZeVec3Scale(ZeVec3* out, const ZeVec3* v, float s) {
    const float x = v->x * s, y = v->y * s, z = v->z * s;
    out->x = x;
    out->y = y;
    out->z = z;
}
inline float ZeVec3Dot(const ZeVec3* a, const ZeVec3* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

// out = v / |v|, or (0, 0, 0) when |v| <= 0. Returns |v|.
float ZeVec3Normalise(ZeVec3* out, const ZeVec3* v);
// |a - b|, 0 when the squared distance is <= 0. diff, when given, receives a - b.
float ZeVec3Dist(const ZeVec3* a, const ZeVec3* b, ZeVec3* diff);
// |a - b| squared. diff, when given, receives a - b.
float ZeVec3DistSqr(const ZeVec3* a, const ZeVec3* b, ZeVec3* diff);
// The same on x and z only; diff, when given, receives (a.x - b.x, 0, a.z - b.z).
float ZeVec3DistXZ(const ZeVec3* a, const ZeVec3* b, ZeVec3* diff);
float ZeVec3DistSqrXZ(const ZeVec3* a, const ZeVec3* b, ZeVec3* diff);
// The squared distance of p from the segment a-b (from a when the segment has no length).
float ZeSegmentDistSqr(const ZeVec3* a, const ZeVec3* b, const ZeVec3* p);

// out = v x Ry(angle): x' = x cos + z sin, y' = y, z' = z cos - x sin.
void ZeVec3RotateY(ZeVec3* out, const ZeVec3* v, ZeAngle angle);
// out = v x Rz(angle): x' = x cos - y sin, y' = y cos + x sin, z' = z.
void ZeVec3RotateZ(ZeVec3* out, const ZeVec3* v, ZeAngle angle);
// out = (v, 1) x m, the first three components.
void ZeVec3MtxTransform(ZeVec3* out, const ZeVec3* v, const ZeMtx* m);
// out = v x the upper 3 by 3 of m (a direction: no translation). Inline: the particle births and draws
// turn every particle with it.
inline void ZeVec3MtxRotate(ZeVec3* out, const ZeVec3* v, const ZeMtx* m) {
    const float vx = v->x, vy = v->y, vz = v->z;
    const float x = vx * m->m[0][0] + vy * m->m[1][0] + vz * m->m[2][0];
    const float y = vx * m->m[0][1] + vy * m->m[1][1] + vz * m->m[2][1];
    const float z = vx * m->m[0][2] + vy * m->m[1][2] + vz * m->m[2][2];
    out->x = x;
    out->y = y;
    out->z = z;
}
// out = v x m, all four components.
void ZeVec4MtxTransform(ZeVec4* out, const ZeVec4* v, const ZeMtx* m);
// The projecting transform: (x, y, z, w) = (v, 1) x m, out = (x, y, z) / w. A w of 0 (a point in the
// plane of the eye) has no projection; x, y and z are then stored undivided.
void ZeVec3MtxProject(ZeVec3* out, const ZeVec3* v, const ZeMtx* m);

// ---------------------------------------------------------------------------------------------------
// Matrices. The rotations are those of the row-vector convention, with c and s from the sine table:
// Rx = [[1, 0, 0], [0, c, s], [0, -s, c]], Ry = [[c, 0, -s], [0, 1, 0], [s, 0, c]],
// Rz = [[c, s, 0], [-s, c, 0], [0, 0, 1]].

void ZeMtxIdentity(ZeMtx* m);
// Makes p the translation row (p, 1); the axes are kept.
void ZeMtxTranslate(ZeMtx* m, const ZeVec3* p);
// Affine product a x b: upper 3 by 3 = a3 x b3, translation = a's translation x b3 + b's translation,
// column 3 = (0, 0, 0, 1). Projective terms are dropped: not for projection matrices.
void ZeMtxMul(ZeMtx* out, const ZeMtx* a, const ZeMtx* b);
// The full 4 by 4 product a x b, column 3 included: for products with a projection matrix.
void ZeMtxMulFull(ZeMtx* out, const ZeMtx* a, const ZeMtx* b);
// Upper 3 by 3 = a3 x b3, translation 0, column 3 = (0, 0, 0, 1).
void ZeMtxMulRot(ZeMtx* out, const ZeMtx* a, const ZeMtx* b);
// m = m x S: the x, y and z columns of every row (translation included) times s.x, s.y and s.z.
void ZeMtxScale(ZeMtx* m, const ZeVec3* s);
// m = S x m: rows 0, 1 and 2 times s.x, s.y and s.z; the translation row is kept.
void ZeMtxPreScale(ZeMtx* m, const ZeVec3* s);
// out = Rx(angles[0]) x Ry(angles[1]) x Rz(angles[2]), translation 0.
void ZeMtxFromAngles(ZeMtx* out, const int angles[3]);
// The upper 3 by 3 of ZeMtxFromAngles, for callers that scale or mirror it as they store it.
inline void ZeRotationFromAngles(float r[3][3], const int angles[3]) {
    const float cx = ZeCos(angles[0]), sx = ZeSin(angles[0]);
    const float cy = ZeCos(angles[1]), sy = ZeSin(angles[1]);
    const float cz = ZeCos(angles[2]), sz = ZeSin(angles[2]);
    r[0][0] = cy * cz;
    r[0][1] = cy * sz;
    r[0][2] = -sy;
    r[1][0] = sx * sy * cz - cx * sz;
    r[1][1] = sx * sy * sz + cx * cz;
    r[1][2] = sx * cy;
    r[2][0] = cx * sy * cz + sx * sz;
    r[2][1] = cx * sy * sz - sx * cz;
    r[2][2] = cx * cy;
}
// m = m x Rx(angle), m x Ry(angle), m x Rz(angle): a turn applied after what m already holds (the
// translation row turns too).
void ZeMtxRotateA(ZeMtx* m, ZeAngle angle);
void ZeMtxRotateB(ZeMtx* m, ZeAngle angle);
void ZeMtxRotateC(ZeMtx* m, ZeAngle angle);
// out = the full 4 by 4 inverse of m. Returns 1, or 0 with out untouched when m is singular.
int ZeMtxInvert(ZeMtx* out, const ZeMtx* m);
// True when the matrix's 3 x 3 part mirrors (its determinant is negative): a mirrored copy turns its faces'
// winding round.
inline bool ZeMtxMirrors(const ZeMtx* m) {
    const float(&a)[4][4] = m->m;
    const float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                      a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                      a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    return det < 0.0f;
}
