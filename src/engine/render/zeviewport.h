// The renderer's viewport: the device viewport read at start-up with its centre and edges, the current
// viewport (changed by the render-target switch and the camera and sent to the device when flushed),
// and the viewport matrix that maps clip space to pixels.
#pragma once

#include "engine/core/VuMath.h"
#include "platform/d3d9.h"

struct ZeViewport {
    D3DVIEWPORT9 viewport;
    float centreX, centreY;            // X + width / 2, Y + height / 2
    int left, top, right, bottom;      // X, Y, X + width, Y + height
    float pairA, pairB;                // a further pair of values of the viewport
};

// Reads the device viewport into the start-up record, makes it current, sets it on the device and
// builds the viewport matrix.
void ZeViewportInit();
// The current viewport becomes the start-up one again; set on the device; dirty.
void ZeViewportReset();
// Current X, Y = the truncated values; dirty.
void ZeViewportSetOrigin(float x, float y);
// Current width and height (the render-target switch calls it with the target's size); dirty.
void ZeViewportSetSize(int width, int height);
void ZeViewportSetZRange(float minimum, float maximum);
void ZeViewportSetPair(float a, float b);
void ZeViewportGetPair(float* a, float* b);
// When dirty: clears the flag, sets the current viewport on the device and rebuilds the matrix.
void ZeViewportFlush();
void ZeViewportMatrixReset();
void ZeViewportGetSize(float* width, float* height);
// value / width, value / height, value x width, value x height of the current viewport.
void ZeViewportFractions(float value, float out[4]);
const ZeViewport* ZeViewportStartup();
const ZeViewport* ZeViewportCurrent();
// m[0][0] = width / 2, m[1][1] = -height / 2, m[2][2] = maxZ - minZ, row 3 = (X + width / 2,
// Y + height / 2, minZ, 1).
const ZeMtx* ZeViewportMatrix();
