// The 2D layer: the frame's store of pre-transformed vertices and batches, and its flush.
#include "engine/render/ze2d.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zehooks.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeapi.h"
#include "engine/render/zefont.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"

// Collects the frame's 2D drawing on the CPU and sends it to the device in one go. Each drawing
// call checks for room, writes its vertices at the end of a fixed array and then adds a batch
// record that points at them. ZeRndr2DFlush copies the whole array into one dynamic vertex buffer,
// draws the batches in the order they were added and sets the counts back to zero. A batch index
// handed out by ZeRndr2DRectReserve is therefore good only until the next flush.
int Ze2DVirtualWidth = 640;
int Ze2DVirtualHeight = 224;
int Ze2DDepth = 0;

namespace {

ZeVtx2D gVertices[ZE_2D_VERTICES];
ZeRndr2DBatch gBatches[ZE_2D_BATCHES];
int gVertexCount = 0;
int gBatchCount = 0;
IDirect3DVertexBuffer9* gBuffer = nullptr;
// The batch of a full fade (an opaque black cover of the whole screen), -1 when none is queued: once it is
// drawn the frame is known to hold nothing else (d3dcalls.h), until the next draw.
int gCoverBatch = -1;
// The most a fade quad covered the picture since the tone mapping last took it (0 none, 1 black).
float gFadeCover = 0.0f;
// Starts at a number no early frame has, so the first overflow is reported.
uint32_t gFullReportedFrame = ~0u;

// The default material: alpha blend, no culling, depth off, untextured and unlit (vertex colours).
ZeMtl MakeDefaultMaterial() {
    ZeMtl material{};
    material.attrib.setAlpha(1);
    material.attrib.setCull(2);
    material.attrib.setZmode(3);
    material.attrib.setLighting(2);
    material.attrib.setAtst(1);
    material.diffuse[0] = material.diffuse[1] = material.diffuse[2] = 1.0f;
    material.alpha = 1.0f;
    return material;
}
ZeMtl gDefaultMaterial = MakeDefaultMaterial();

// Room for count vertices and one batch; else the batch is dropped with one report per frame.
bool Room(int count) {
    // The room left is compared with count, so no sum can overflow: with 9998 vertices held, a
    // rectangle's 4 exceed the remaining 2 and are refused. The short circuit also keeps a
    // negative count out.
    if (count >= 0 && gBatchCount < ZE_2D_BATCHES && count <= ZE_2D_VERTICES - gVertexCount) return true;
    if (gFullReportedFrame != ZeRndrFrameNumber()) {
        gFullReportedFrame = ZeRndrFrameNumber();
        ZE_ERROR("2D store full (%d vertices, %d batches): a batch of %d vertices is dropped", ZE_2D_VERTICES,
                 ZE_2D_BATCHES, count);
    }
    return false;
}

// Call this after Room has agreed and the vertices are written at gVertices + gVertexCount. The
// record takes gVertexCount as its first vertex before the count moves on: a rectangle added at
// 100 is recorded at 100 and leaves 104.
void AddBatchRecord(ZeMtl* material, int primitiveCount, int primitiveType, int count) {
    gBatches[gBatchCount++] = {material ? material : &gDefaultMaterial, gVertexCount, primitiveCount, primitiveType};
    gVertexCount += count;
}

// Integer conversion of the strips: (value >> 4) x screen size / virtual size.
float StripX(int value) { return float((value >> 4) * ZeScreenWidth / (Ze2DVirtualWidth ? Ze2DVirtualWidth : 1)); }
float StripY(int value) { return float((value >> 4) * ZeScreenHeight / (Ze2DVirtualHeight ? Ze2DVirtualHeight : 1)); }
// Unlike the strips, rectangles keep the sixteenths. On a screen 1280 wide with a virtual width of
// 640, the value 1000 becomes 62.5 x 2 = 125 here, but 62 x 2 = 124 in StripX.
float RectX(int value) { return value * 0.0625f * ZeScreenWidth / float(Ze2DVirtualWidth ? Ze2DVirtualWidth : 1); }
float RectY(int value) { return value * 0.0625f * ZeScreenHeight / float(Ze2DVirtualHeight ? Ze2DVirtualHeight : 1); }

void Strip(const int* xy, const float* uv, int count, uint32_t colour, ZeMtl* material, int primitiveCount, int type) {
    // Room comes last, so a strip with too few points is dropped without an overflow report.
    if (!xy || primitiveCount < 1 || !Room(count)) return;
    const uint32_t argb = Ze2DSwapRedBlue(colour);
    ZeVtx2D* out = gVertices + gVertexCount;
    for (int i = 0; i < count; ++i)
        out[i] = {StripX(xy[2 * i]),     StripY(xy[2 * i + 1]),    float(Ze2DDepth), 1.0f, argb,
                  uv ? uv[2 * i] : 0.0f, uv ? uv[2 * i + 1] : 0.0f};
    AddBatchRecord(material, primitiveCount, type, count);
}

void DrawBatch(const ZeRndr2DBatch& batch) {
    const ZeMtl* material = batch.material;
    ZeMtlSetRenderState(material);
    ZeMtlSetTextureStages(material);
    const int atst = int(material->attrib.atst());
    ZeMtlSetAlphaTest(material);
    d3dDrawPrimitive(D3DPRIMITIVETYPE(batch.primitiveType), UINT(batch.firstVertex), UINT(batch.primitiveCount));
    // With this test value one draw is enough; the default material takes this way out.
    if (atst == 1) return;
    // The pixels that failed the test, drawn again as the material's afail asks.
    DWORD colourWrite = D3DCOLORWRITEENABLE_ALL, depthWrite = 1;
    // Both write masks are read before ZeMtlSetAlphaFail and put back after the second draw, so
    // that one material's afail does not leak into the next batch.
    d3dGetRenderState(D3DRS_COLORWRITEENABLE, &colourWrite);
    d3dGetRenderState(D3DRS_ZWRITEENABLE, &depthWrite);
    ZeMtlSetAlphaFail(material);
    d3dDrawPrimitive(D3DPRIMITIVETYPE(batch.primitiveType), UINT(batch.firstVertex), UINT(batch.primitiveCount));
    d3dSetRenderState(D3DRS_COLORWRITEENABLE, colourWrite);
    d3dSetRenderState(D3DRS_ZWRITEENABLE, depthWrite);
}

}  // namespace

void ZeFontInit(uint8_t**, uint8_t*) {
    ZeRndr2DCreateBuffer();
    // A repeated call makes the buffer again but does not register the hooks twice.
    if (ZeHooks.deviceObjects.release[ZED3D_HOOK_2D] != ZeRndr2DReleaseBuffer)
        ZeD3DRegisterDeviceHooks(ZED3D_HOOK_2D, ZeRndr2DReleaseBuffer, ZeRndr2DCreateBuffer);
    ZeFontResetPrintState();
}

// The buffer lives in the default pool, which Direct3D 9 requires to be released before a device
// reset, hence the pair of hooks registered in ZeFontInit.
void ZeRndr2DCreateBuffer() {
    ZeRndr2DReleaseBuffer();
    d3dCreateVertexBuffer(ZE_2D_VERTICES * sizeof(ZeVtx2D), D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                          &gBuffer, nullptr);
}

void ZeRndr2DReleaseBuffer() { ZeD3DRelease(&gBuffer); }

int Ze2DBegin() { return ZeRndrInFrame(); }

void ZeRndrLineStrip2d(const int* xy, const float* uv, int count, uint32_t colour, ZeMtl* material) {
    // n points make n - 1 lines, so a single point gives 0 and Strip drops it.
    Strip(xy, uv, count, colour, material, count - 1, ZE_2D_LINE_STRIP);
}

void ZeRndrTriStrip2d(const int* xy, const float* uv, int count, uint32_t colour, ZeMtl* material) {
    // Each point after the second adds a triangle: 4 points make 2.
    Strip(xy, uv, count, colour, material, count - 2, ZE_2D_TRI_STRIP);
}

// A rectangle's four corners (x, y), (x + w, y), (x, y + h), (x + w, y + h) with their colours, at out.
static void RectVertices(ZeVtx2D* out, int x, int y, int width, int height, const uint32_t* colours) {
    // The far edges are converted from the sums, not from a converted width, so rectangles that
    // share an edge get the same pixel position for it.
    const float x0 = RectX(x), y0 = RectY(y), x1 = RectX(x + width), y1 = RectY(y + height);
    const float z = float(Ze2DDepth);
    // The corners go in a Z order, which a strip joins into two triangles. ZeRndr2DFlush relies on
    // the last one being the far corner.
    out[0] = {x0, y0, z, 1.0f, Ze2DSwapRedBlue(colours[0]), 0.0f, 0.0f};
    out[1] = {x1, y0, z, 1.0f, Ze2DSwapRedBlue(colours[1]), 1.0f, 0.0f};
    out[2] = {x0, y1, z, 1.0f, Ze2DSwapRedBlue(colours[2]), 0.0f, 1.0f};
    out[3] = {x1, y1, z, 1.0f, Ze2DSwapRedBlue(colours[3]), 1.0f, 1.0f};
}

void ZeRndrRect2d(int x, int y, int width, int height, const uint32_t* colours, ZeMtl* material) {
    if (!colours || !Room(4)) return;
    RectVertices(gVertices + gVertexCount, x, y, width, height, colours);
    AddBatchRecord(material, 2, ZE_2D_TRI_STRIP, 4);
}

int ZeRndr2DRectReserve(ZeMtl* material) {
    const int batch = gBatchCount;
    // The suffix in 0u picks the single-colour overload; a plain 0 would convert equally well to
    // the colour pointer and be ambiguous.
    ZeRndrRect2d(0, 0, 0, 0, 0u, material);
    return gBatchCount == batch + 1 ? batch : -1;
}

void ZeRndr2DReservedRectSet(int batch, int x, int y, int width, int height, uint32_t colour) {
    if (batch < 0 || batch >= gBatchCount) return;
    const ZeRndr2DBatch& record = gBatches[batch];
    // A record holds no vertex count, so it is derived from where the next batch starts: 100
    // followed by 104 means 4. Only a batch of exactly 4 is rewritten, which keeps the neighbours'
    // vertices intact.
    const int end = batch + 1 < gBatchCount ? gBatches[batch + 1].firstVertex : gVertexCount;
    if (record.primitiveType != ZE_2D_TRI_STRIP || record.primitiveCount != 2 || end - record.firstVertex != 4) return;
    const uint32_t colours[4] = {colour, colour, colour, colour};
    RectVertices(gVertices + record.firstVertex, x, y, width, height, colours);
}

void ZeRndr2DReservedBoxSet(int batch, float left, float top, float right, float bottom, uint32_t colour) {
    auto onScreen = [](float v) { return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v; };
    // Sixteenths of the virtual screen, y down.
    const float w = Ze2DVirtualWidth * 16.0f, h = Ze2DVirtualHeight * 16.0f;
    // With the 640 x 224 screen, left -0.5 gives 0.25 x 10240 = 2560, and top 0.5 gives 0.25 x
    // 3584 = 896, because y is flipped.
    const int x0 = static_cast<int>((onScreen(left) + 1.0f) * 0.5f * w);
    const int x1 = static_cast<int>((onScreen(right) + 1.0f) * 0.5f * w);
    const int y0 = static_cast<int>((1.0f - onScreen(top)) * 0.5f * h);
    const int y1 = static_cast<int>((1.0f - onScreen(bottom)) * 0.5f * h);
    ZeRndr2DReservedRectSet(batch, x0, y0, x1 - x0, y1 - y0, colour);
}

void ZeRndrRect2d(int x, int y, int width, int height, uint32_t colour, ZeMtl* material) {
    const uint32_t colours[4] = {colour, colour, colour, colour};
    ZeRndrRect2d(x, y, width, height, colours, material);
}

void ZeRndrLine2d(int x0, int y0, int x1, int y1, uint32_t colour, ZeMtl* material) {
    const int xy[4] = {x0, y0, x1, y1};
    ZeRndrLineStrip2d(xy, nullptr, 2, colour, material);
}

void ZeRndrRectFrame2d(int x, int y, int width, int height, uint32_t colour, ZeMtl* material) {
    // The first corner is repeated to close the outline. As a strip it drops the sixteenths that a
    // filled rectangle keeps.
    const int xy[10] = {x, y, x + width, y, x + width, y + height, x, y + height, x, y};
    ZeRndrLineStrip2d(xy, nullptr, 5, colour, material);
}

// The vertices are copied as they are, so they must already be in screen pixels with ARGB colours,
// and primitiveCount must fit count.
int ZeRndr2DAddBatch(ZeMtl* material, int primitiveCount, int primitiveType, const ZeVtx2D* vertices, int count) {
    if (!vertices || count <= 0 || !Room(count)) return 0;
    memcpy(gVertices + gVertexCount, vertices, sizeof(ZeVtx2D) * size_t(count));
    AddBatchRecord(material, primitiveCount, primitiveType, count);
    return 1;
}

void ZeRndrFadeQuad(float cover) {
    // Alpha on the 0 to 128 scale: the default material's stage doubles it, so 128 covers.
    float alpha = cover * 128.0f;
    // A cover of 0.5 gives alpha 64 and the colour 0x40000000; values outside 0 to 1 are clamped.
    alpha = alpha < 0.0f ? 0.0f : (alpha > 128.0f ? 128.0f : alpha);
    if (alpha / 128.0f > gFadeCover) gFadeCover = alpha / 128.0f;
    const int batch = gBatchCount;
    ZeRndrRect2d(0, 0, Ze2DVirtualWidth * 16, Ze2DVirtualHeight * 16, uint32_t(alpha) << 24, nullptr);
    // The count is compared because a full store drops the quad, and the index would then name no
    // batch.
    if (alpha == 128.0f && gBatchCount == batch + 1) gCoverBatch = batch;
}

void ZeRndr2DFlush() {
    // Comes before the empty test, so that a frame with nothing but queued text still gets it
    // printed.
    ZeFontPrintQueued();
    if (gBatchCount == 0) return;
    // Textures and shaders left by earlier drawing would otherwise still be bound for the first
    // batch.
    d3dSetTexture(0, nullptr);
    d3dSetTexture(1, nullptr);
    d3dSetVertexShader(nullptr);
    d3dSetPixelShader(nullptr);
    void* locked = nullptr;
    if (gBuffer &&
        SUCCEEDED(
            d3dLockVertexBufferRange(gBuffer, 0, UINT(gVertexCount * sizeof(ZeVtx2D)), &locked, D3DLOCK_DISCARD)) &&
        locked) {
        // The whole frame is copied at once under a discarding lock, which spares waiting for the
        // device to finish with the old contents.
        memcpy(locked, gVertices, sizeof(ZeVtx2D) * size_t(gVertexCount));
        d3dUnlockVertexBuffer(gBuffer);
        d3dSetStreamSource(0, gBuffer, 0, sizeof(ZeVtx2D));
        ZeWin32SetVertexDeclaration(VTXDCL_TLTC1);
        for (int i = 0; i < gBatchCount; ++i) {
            DrawBatch(gBatches[i]);
            if (i != gCoverBatch) continue;
            // Vertex 3 is the quad's far corner, so its x and y tell how much of the target is
            // covered.
            const ZeVtx2D& corner = gVertices[gBatches[i].firstVertex + 3];
            if (ZeD3DStatesKeepBlackAt(corner.z)) ZeD3DNoteTargetCoveredBlack(corner.x, corner.y);
        }
    }
    // The store is emptied even when the buffer could not be locked, so undrawn batches do not
    // pile up into the next frame.
    gCoverBatch = -1;
    gBatchCount = 0;
    gVertexCount = 0;
}

// Reading clears the value: a second call without a fade in between returns 0.
float ZeRndrFadeCoverTake() {
    const float cover = gFadeCover;
    gFadeCover = 0.0f;
    return cover;
}

ZeMtl* ZeRndr2DDefaultMaterial() { return &gDefaultMaterial; }
int ZeRndr2DVertexCount() { return gVertexCount; }
int ZeRndr2DBatchCount() { return gBatchCount; }
const ZeRndr2DBatch* ZeRndr2DBatches() { return gBatches; }
const ZeVtx2D* ZeRndr2DVertices() { return gVertices; }
