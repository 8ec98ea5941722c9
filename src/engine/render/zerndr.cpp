#include "engine/render/zerndr.h"

#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zemtl.h"

// pending: the render queue and the geometry objects (pools, planes, items, the bloom count)
void ZeRndrNopInit() {}
void ZeRndrStartupStep() {}
void ZeRndrInit(int) {}
void ZeGobjInit() {}
void ZeRndrRelease() {}
// pending: the render queue's frame protocol; until then a frame is the device's scene.
int ZeRndrBeginFrame(int flag) { return SUCCEEDED(ZedxFw_BeginScene(flag)) ? 1 : 0; }
void ZeRndrEndFrame() { d3dEndScene(); }
void ZeRndrEndFrameAlt(int) { d3dEndScene(); }
void ZeRndrPresentFrame(int flag) {
    ZeMtlBloomItemsReset();
    ZedxFw_Present(flag, 1);
}
void ZeRndrClear(int flags, uint32_t colour, float depth) {
    const DWORD clear = ((flags & 1) ? DWORD(D3DCLEAR_TARGET) : 0) | ((flags & 2) ? DWORD(D3DCLEAR_ZBUFFER) : 0) |
                        ((flags & 4) ? DWORD(D3DCLEAR_STENCIL) : 0);
    if (clear) d3dClear(0, nullptr, clear, colour, depth, 0);
}
// pending: the render queue; a two-colour clear clears with the first colour.
void ZeRndrClearTwoColour(int flags, uint32_t colourA, uint32_t, float depth) { ZeRndrClear(flags, colourA, depth); }
// pending: the render queue's frame steps and transient stores
void ZeRndrNopFrameStep() {}
void ZeRndrNopAfterOverlay() {}
void ZeRndrFadingQuads() {}
void ZeRndrPauseStep(int) {}
void ZeRndrClockStep(float) {}
void ZeRndrFogStep(float) {}
// pending: the render item drawing; until it lands an item draws nothing
int ZeRndrItem(ZeRndrGeomItem*) { return 0; }
// pending: the render queue's item depth; until it lands every item is at depth 0, so the transparent
// list keeps queue order
float ZeRndrItemDepth(const ZeRndrGeomItem*) { return 0.0f; }
// pending: the transient render stores' dynamic geometry
void ZeRndrFlushPrepare() {}
// pending: the geometry objects
void ZeGeomRelease(ZeGeom*) {}
