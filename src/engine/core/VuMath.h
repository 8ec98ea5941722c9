// The engine's vector and matrix records and the binary angle. Record headers that embed a vector or a
// matrix include this; the routines that work on them are in zemath.h.
//
// Row-vector convention: a point is a row vector multiplied on the left of a matrix. Rows 0 to 2 of a
// matrix are its axes, row 3 its translation, and the product A x B applies A first.
#pragma once

#include <cstddef>

struct ZeVec3 {
    float x, y, z;
};
static_assert(sizeof(ZeVec3) == 12, "ZeVec3 is three floats");

struct ZeVec4 {
    float x, y, z, w;
};
static_assert(sizeof(ZeVec4) == 16, "ZeVec4 is four floats");

// 16 floats row by row: m[row][column].
struct ZeMtx {
    float m[4][4];
};
static_assert(sizeof(ZeMtx) == 64, "ZeMtx is 16 floats");
static_assert(offsetof(ZeMtx, m[3][0]) == 48, "the translation row starts at byte 48");

// A 16-bit binary angle held in an int: 65,536 units per turn, 0x4000 a quarter turn. Only the low
// 16 bits count, so callers may add and subtract angles freely.
typedef int ZeAngle;
