// The 2D layer: pre-transformed line strips, triangle strips and rectangles collected during the frame into
// one vertex store and a list of batches, drawn in call order after the 3D render planes when the material
// system flushes (ZeMtlFlushPlanes calls ZeRndr2DFlush).
//
// Positions are sixteenths of a virtual screen (Ze2DVirtualWidth x Ze2DVirtualHeight, 640 x 224 unless a
// module changes them), so (0, 0, 10240, 3584) covers the screen. Colour words are 0xAABBGGRR; the layer
// swaps bytes 0 and 2 into the device's ARGB order. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZeMtl;

// A pre-transformed vertex (declaration 10): pixels, depth, rhw 1.0, ARGB colour, texture coordinates.
struct ZeVtx2D {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(ZeVtx2D) == 28, "a 2D vertex is 28 bytes");
static_assert(offsetof(ZeVtx2D, colour) == 16 && offsetof(ZeVtx2D, u) == 20, "2D vertex fields");

enum {
    ZE_2D_VERTICES = 10000,
    ZE_2D_BATCHES = 2048,
    ZE_2D_LINE_STRIP = 3,  // primitive types of a batch (the device's)
    ZE_2D_TRI_STRIP = 5,
};

// One batch of the frame: drawn with its material (the layer's default when the caller gave none).
struct ZeRndr2DBatch {
    ZeMtl* material;
    int firstVertex;
    int primitiveCount;
    int primitiveType;
};

// The virtual screen and the depth value written into every vertex.
extern int Ze2DVirtualWidth;
extern int Ze2DVirtualHeight;
extern int Ze2DDepth;

// Start-up: creates the 2D buffer, registers the layer's device-reset steps and resets the font print
// state. The buffer arguments are not used (no font loads here).
void ZeFontInit(uint8_t** cursor, uint8_t* end);
void ZeRndr2DCreateBuffer();
void ZeRndr2DReleaseBuffer();
// 1 while a frame is open (what the 2D calls collect is drawn by that frame's flush).
int Ze2DBegin();

// xy holds n points (x, y pairs in sixteenths), uv n pairs or null (0, 0).
void ZeRndrLineStrip2d(const int* xy, const float* uv, int count, uint32_t colour, ZeMtl* material);
void ZeRndrTriStrip2d(const int* xy, const float* uv, int count, uint32_t colour, ZeMtl* material);
// Corners (x, y), (x + w, y), (x, y + h), (x + w, y + h) with the four colours in that order.
void ZeRndrRect2d(int x, int y, int width, int height, const uint32_t* colours, ZeMtl* material);
void ZeRndrRect2d(int x, int y, int width, int height, uint32_t colour, ZeMtl* material);
void ZeRndrLine2d(int x0, int y0, int x1, int y1, uint32_t colour, ZeMtl* material);
// The rectangle's outline: a line strip of five points.
void ZeRndrRectFrame2d(int x, int y, int width, int height, uint32_t colour, ZeMtl* material);
// A rectangle whose place in the drawing order is taken now and whose corners and colour are given later
// in the same frame (ZeRndr2DReservedRectSet): what is drawn after it in the frame lies over it, whatever
// its size turns out to be. Until set it covers nothing. -> its batch, or -1 when the store has no room.
int ZeRndr2DRectReserve(ZeMtl* material);
// Gives a reserved rectangle of this frame its corners and colour (as ZeRndrRect2d); a batch that is not
// one of this frame's rectangles is left alone.
void ZeRndr2DReservedRectSet(int batch, int x, int y, int width, int height, uint32_t colour);
// The same for the box between normalised screen corners (-1 to 1 across and up, y up), kept on the screen.
void ZeRndr2DReservedBoxSet(int batch, float left, float top, float right, float bottom, uint32_t colour);
// A batch of ready vertices. Returns 1, or 0 when the store or the batch list has no room (the batch is
// dropped; reported once per frame).
int ZeRndr2DAddBatch(ZeMtl* material, int primitiveCount, int primitiveType, const ZeVtx2D* vertices, int count);
// The fade over the 3D frame with the given cover (0 clear, 1 covered): a full-screen black rectangle.
void ZeRndrFadeQuad(float cover);
// The most a fade quad covered the picture (0 to 1) since the last call, which starts the count again: the
// tone mapping does not adapt to a fade.
float ZeRndrFadeCoverTake();
// Draws and empties the 2D store (first the bitmap fonts' queued texts).
void ZeRndr2DFlush();

// The layer's default material and what the frame holds (tests, tools).
ZeMtl* ZeRndr2DDefaultMaterial();
int ZeRndr2DVertexCount();
int ZeRndr2DBatchCount();
const ZeRndr2DBatch* ZeRndr2DBatches();
const ZeVtx2D* ZeRndr2DVertices();
// 0xAABBGGRR to the device's 0xAARRGGBB (and back).
inline uint32_t Ze2DSwapRedBlue(uint32_t colour) {
    return (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
}
