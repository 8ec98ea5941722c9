// The renderer's viewport and its matrix.
#include "engine/render/zeviewport.h"

#include <cstring>

#include "engine/core/zemath.h"
#include "engine/render/d3dcalls.h"

namespace {

ZeViewport s_startup;
ZeViewport s_current;
int s_dirty;
ZeMtx s_matrix;

// Refreshes the centre and edges from the device record. ZeViewportSetOrigin and ZeViewportSetSize
// call it because they change the values it reads; a new depth range or pair leaves them as they
// were.
void Derive(ZeViewport* v) {
    const D3DVIEWPORT9& d = v->viewport;
    v->centreX = d.X + d.Width / 2.0f;
    v->centreY = d.Y + d.Height / 2.0f;
    v->left = (int)d.X;
    v->top = (int)d.Y;
    v->right = (int)(d.X + d.Width);
    v->bottom = (int)(d.Y + d.Height);
}

// Maps clip x from -1 to X and +1 to X + Width, and flips y because pixel rows count downwards. A
// 640 by 480 viewport at the origin sends clip (1, 1) to pixel (640, 0).
void RebuildMatrix() {
    const D3DVIEWPORT9& d = s_current.viewport;
    memset(&s_matrix, 0, sizeof s_matrix);
    s_matrix.m[0][0] = (float)d.Width / 2.0f;
    s_matrix.m[1][1] = -(float)d.Height / 2.0f;
    s_matrix.m[2][2] = d.MaxZ - d.MinZ;
    s_matrix.m[3][0] = (float)d.X + (float)d.Width / 2.0f;
    s_matrix.m[3][1] = (float)d.Y + (float)d.Height / 2.0f;
    s_matrix.m[3][2] = d.MinZ;
    s_matrix.m[3][3] = 1.0f;
}

}  // namespace

void ZeViewportInit() {
    memset(&s_startup, 0, sizeof s_startup);
    d3dGetViewport(&s_startup.viewport);
    Derive(&s_startup);
    s_current = s_startup;
    d3dSetViewport(&s_current.viewport);
    ZeViewportMatrixReset();
    RebuildMatrix();
    s_dirty = 0;
}

// The device gets the start-up viewport at once, but the matrix still describes the previous one
// until ZeViewportFlush sees the dirty flag.
void ZeViewportReset() {
    s_current = s_startup;
    d3dSetViewport(&s_current.viewport);
    s_dirty = 1;
}

void ZeViewportSetOrigin(float x, float y) {
    s_current.viewport.X = (DWORD)(int)x;
    s_current.viewport.Y = (DWORD)(int)y;
    Derive(&s_current);
    s_dirty = 1;
}

void ZeViewportSetSize(int width, int height) {
    s_current.viewport.Width = (DWORD)width;
    s_current.viewport.Height = (DWORD)height;
    Derive(&s_current);
    s_dirty = 1;
}

void ZeViewportSetZRange(float minimum, float maximum) {
    s_current.viewport.MinZ = minimum;
    s_current.viewport.MaxZ = maximum;
    s_dirty = 1;
}

void ZeViewportSetPair(float a, float b) {
    s_current.pairA = a;
    s_current.pairB = b;
    s_dirty = 1;
}

void ZeViewportGetPair(float* a, float* b) {
    *a = s_current.pairA;
    *b = s_current.pairB;
}

// Setters may be called in a row at no device cost: the flush sends their combined result once and
// brings the matrix into step with it.
void ZeViewportFlush() {
    if (!s_dirty) return;
    s_dirty = 0;
    d3dSetViewport(&s_current.viewport);
    RebuildMatrix();
}

// Leaves the dirty flag alone, so the identity stays until a later flush finds a change to apply
// or ZeViewportInit runs again.
void ZeViewportMatrixReset() { ZeMtxIdentity(&s_matrix); }

void ZeViewportGetSize(float* width, float* height) {
    *width = (float)s_current.viewport.Width;
    *height = (float)s_current.viewport.Height;
}

void ZeViewportFractions(float value, float out[4]) {
    float w = (float)s_current.viewport.Width, h = (float)s_current.viewport.Height;
    out[0] = value / w;
    out[1] = value / h;
    out[2] = value * w;
    out[3] = value * h;
}

const ZeViewport* ZeViewportStartup() { return &s_startup; }
const ZeViewport* ZeViewportCurrent() { return &s_current; }
const ZeMtx* ZeViewportMatrix() { return &s_matrix; }
