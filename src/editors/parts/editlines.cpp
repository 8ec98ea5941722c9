/*
 * Gathers coloured line segments as vertex pairs in a caller's batch and draws them together.
 * EditLinesBegin sets the material and zeroes the counts without drawing, so earlier lines must be
 * flushed first. The shape functions ask Reserve for room, which may draw what is already
 * gathered, then write their pairs and raise the counts themselves. A last EditLinesFlush is
 * needed, or the remaining lines stay undrawn.
 */
#include "editors/parts/editlines.h"

#include <cmath>
#include <cstring>

#include "engine/core/zemath.h"

namespace {

// The unit circle's points, made at start-up.
struct Circle {
    // One point more than the segments: the last, at a full turn, lies on the first, so the circle
    // closes without wrapping an index. With 16 segments, point 4 is at a quarter turn, cosine
    // about 0 and sine 1.
    float c[EDIT_LINES_CIRCLE_SEGMENTS + 1];
    float s[EDIT_LINES_CIRCLE_SEGMENTS + 1];
    Circle() {
        for (int i = 0; i <= EDIT_LINES_CIRCLE_SEGMENTS; ++i) {
            const float angle = 6.2831853f * float(i) / float(EDIT_LINES_CIRCLE_SEGMENTS);
            c[i] = cosf(angle);
            s[i] = sinf(angle);
        }
    }
};
const Circle s_circle;

// Room for count more vertices: what is gathered is drawn first when they would not fit.
ZeVtxTC1* Reserve(EditLines* batch, int count) {
    // A shape is not split over two draws, so a request must fit an empty batch; the sphere's 96
    // vertices are the largest here. The pointer holds only until the caller raises count.
    if (batch->count + count > ZE_RNDR_LINES3D_MAX) EditLinesFlush(batch);
    return &batch->vertices[batch->count];
}

inline void Put(ZeVtxTC1*& v, const ZeVec3& a, const ZeVec3& b, uint32_t colour) {
    v[0].position = a;
    v[0].colour = colour;
    v[1].position = b;
    v[1].colour = colour;
    v += 2;
}

}  // namespace

void EditLinesBegin(EditLines* batch, const ZeMtl* material) {
    // Only the positions and colours are written afterwards: the normals and texture coordinates stay 0.
    if (!batch->cleared) {
        // The flag outlives later Begins, so the whole array is cleared once; a new batch must
        // start with cleared at 0.
        memset(static_cast<void*>(batch->vertices), 0, sizeof batch->vertices);
        batch->cleared = 1;
    }
    batch->material = material;
    batch->count = 0;
    batch->lines = 0;
}

void EditLinesFlush(EditLines* batch) {
    if (batch->count > 0) ZeRndrLines3d(batch->vertices, batch->count, batch->material);
    batch->count = 0;
}

void EditLinesAdd(EditLines* batch, const ZeVec3& a, const ZeVec3& b, uint32_t colour) {
    ZeVtxTC1* v = Reserve(batch, 2);
    Put(v, a, b, colour);
    batch->count += 2;
    ++batch->lines;
}

void EditLinesBox(EditLines* batch, const ZeVec3& centre, float side, uint32_t colour) {
    ZeMtx frame;
    ZeMtxIdentity(&frame);
    frame.m[3][0] = centre.x;
    frame.m[3][1] = centre.y;
    frame.m[3][2] = centre.z;
    EditLinesBoxTurned(batch, frame, side, colour);
}

void EditLinesBoxTurned(EditLines* batch, const ZeMtx& frame, float side, uint32_t colour) {
    const float h = side * 0.5f;
    ZeVec3 corner[8];
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the corner number pick the sign along the frame's rows 0, 1 and 2:
        // corner 5 is +h, -h, +h.
        const float a = (i & 1) ? h : -h, b = (i & 2) ? h : -h, c = (i & 4) ? h : -h;
        float* out = &corner[i].x;
        for (int k = 0; k < 3; ++k)
            out[k] = frame.m[3][k] + a * frame.m[0][k] + b * frame.m[1][k] + c * frame.m[2][k];
    }
    ZeVtxTC1* v = Reserve(batch, 24);
    // Joins each corner to those with one more bit set, so an edge is met once, from its lower
    // end: corner 0 joins 1, 2 and 4, corner 7 none.
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) Put(v, corner[i], corner[i | bit], colour);
    batch->count += 24;
    batch->lines += 12;
}

void EditLinesSphere(EditLines* batch, const ZeVec3& centre, float radius, uint32_t colour) {
    constexpr int N = EDIT_LINES_CIRCLE_SEGMENTS;
    ZeVtxTC1* v = Reserve(batch, 6 * N);
    // The circles in the XY, XZ and YZ planes; each segment starts where the last one ended.
    const float cx = centre.x, cy = centre.y, cz = centre.z;
    // Each pair is a circle's running point, starting at angle 0, which is why the loop begins at
    // table entry 1.
    float pa = cx + radius, pb = cy;  // XY
    float qa = cx + radius, qb = cz;  // XZ
    float ra = cy + radius, rb = cz;  // YZ
    for (int i = 1; i <= N; ++i, v += 6) {
        const float a = s_circle.c[i] * radius, b = s_circle.s[i] * radius;
        v[0].position = ZeVec3{pa, pb, cz};
        pa = cx + a;
        pb = cy + b;
        v[1].position = ZeVec3{pa, pb, cz};
        v[2].position = ZeVec3{qa, cy, qb};
        qa = cx + a;
        qb = cz + b;
        v[3].position = ZeVec3{qa, cy, qb};
        v[4].position = ZeVec3{cx, ra, rb};
        ra = cy + a;
        rb = cz + b;
        v[5].position = ZeVec3{cx, ra, rb};
        v[0].colour = v[1].colour = v[2].colour = v[3].colour = v[4].colour = v[5].colour = colour;
    }
    batch->count += 6 * N;
    batch->lines += 3 * N;
}
