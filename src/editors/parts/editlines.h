// A batch of marker lines for one material: boxes, lines and wire spheres gathered into a fixed vertex
// array and drawn as one line list (ZeRndrLines3d) when full or flushed. No allocation: a batch is a static
// record (its vertices are cleared once, then only their positions and colours are written).
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/render/zegeom.h"
#include "engine/render/zerndritem.h"

struct ZeMtl;

enum {
    EDIT_LINES_CIRCLE_SEGMENTS = 16,
};

struct EditLines {
    const ZeMtl* material;
    int count;  // vertices gathered
    int lines;  // lines drawn since the batch began (for the benchmarks)
    int cleared;
    ZeVtxTC1 vertices[ZE_RNDR_LINES3D_MAX];
};

void EditLinesBegin(EditLines* batch, const ZeMtl* material);
void EditLinesAdd(EditLines* batch, const ZeVec3& a, const ZeVec3& b, uint32_t colour);
// The 12 edges of a cube of the given side about the centre, along the world's axes.
void EditLinesBox(EditLines* batch, const ZeVec3& centre, float side, uint32_t colour);
// The same cube turned: centred on the frame's position (row 3), its edges along the frame's first three
// rows (unit axes).
void EditLinesBoxTurned(EditLines* batch, const ZeMtx& frame, float side, uint32_t colour);
// Three circles of 16 segments about the centre, one in each axis plane.
void EditLinesSphere(EditLines* batch, const ZeVec3& centre, float radius, uint32_t colour);
// Draws what is gathered.
void EditLinesFlush(EditLines* batch);
