#include "editors/parts/editlines.h"

#include <cmath>
#include <cstring>

namespace {

// The unit circle's points, made once.
struct Circle {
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
const Circle& UnitCircle() {
    static const Circle circle;
    return circle;
}

}  // namespace

void EditLinesBegin(EditLines* batch, const ZeMtl* material) {
    batch->material = material;
    batch->count = 0;
    batch->lines = 0;
}

void EditLinesFlush(EditLines* batch) {
    if (batch->count > 0) ZeRndrLines3d(batch->vertices, batch->count, batch->material);
    batch->count = 0;
}

void EditLinesAdd(EditLines* batch, const ZeVec3& a, const ZeVec3& b, uint32_t colour) {
    if (batch->count + 2 > ZE_RNDR_LINES3D_MAX) EditLinesFlush(batch);
    ZeVtxTC1* v = &batch->vertices[batch->count];
    memset(static_cast<void*>(v), 0, 2 * sizeof *v);
    v[0].position = a;
    v[1].position = b;
    v[0].colour = v[1].colour = colour;
    batch->count += 2;
    ++batch->lines;
}

void EditLinesBox(EditLines* batch, const ZeVec3& centre, float side, uint32_t colour) {
    const float h = side * 0.5f;
    ZeVec3 corner[8];
    for (int i = 0; i < 8; ++i)
        corner[i] = ZeVec3{centre.x + ((i & 1) ? h : -h), centre.y + ((i & 2) ? h : -h), centre.z + ((i & 4) ? h : -h)};
    for (int i = 0; i < 8; ++i)
        for (int bit = 1; bit < 8; bit <<= 1)
            if (!(i & bit)) EditLinesAdd(batch, corner[i], corner[i | bit], colour);
}

void EditLinesSphere(EditLines* batch, const ZeVec3& centre, float radius, uint32_t colour) {
    const Circle& u = UnitCircle();
    for (int plane = 0; plane < 3; ++plane)
        for (int i = 0; i < EDIT_LINES_CIRCLE_SEGMENTS; ++i) {
            ZeVec3 p[2];
            for (int k = 0; k < 2; ++k) {
                const float a = u.c[i + k] * radius, b = u.s[i + k] * radius;
                p[k] = plane == 0   ? ZeVec3{centre.x + a, centre.y + b, centre.z}
                       : plane == 1 ? ZeVec3{centre.x + a, centre.y, centre.z + b}
                                    : ZeVec3{centre.x, centre.y + a, centre.z + b};
            }
            EditLinesAdd(batch, p[0], p[1], colour);
        }
}
