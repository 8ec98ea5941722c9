// Bodies of the engine services whose modules are not built yet (see zepending.h).
#include "engine/pc/zepending.h"

#include <mutex>
#include <string>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/pc/d3dcalls.h"
#include "engine/pc/d3dcore.h"

// pending: the render queue, materials, textures, geometry objects and fonts (the render issues)
void ZeRndrNopInit() {}
void ZeRndrStartupStep() {}
void ZeMtlInit() {}
void ZeTexInit() {}
void ZeRndrInit(int) {}
void ZeGobjInit() {}
void ZeFontInit(uint8_t**, uint8_t*) {}
void ZeRndrRelease() {}
// pending: the render queue (pools, planes, the bloom count); until it lands a frame is the device's
// scene: begin, clear, end and present, so that what the frame loop clears reaches the screen.
int ZeRndrBeginFrame(int flag) { return SUCCEEDED(ZedxFw_BeginScene(flag)) ? 1 : 0; }
void ZeRndrEndFrame() { d3dEndScene(); }
void ZeRndrEndFrameAlt(int) { d3dEndScene(); }
void ZeRndrPresentFrame(int flag) { ZedxFw_Present(flag, 1); }
// Bit 0 clears the colour, bit 1 the depth, bit 2 the stencil.
void ZeRndrClear(int flags, uint32_t colour, float depth) {
    DWORD clear = ((flags & 1) ? D3DCLEAR_TARGET : 0) | ((flags & 2) ? D3DCLEAR_ZBUFFER : 0) |
                  ((flags & 4) ? D3DCLEAR_STENCIL : 0);
    if (clear) d3dClear(0, nullptr, clear, colour, depth, 0);
}
// A two-colour clear clears with the first colour.
void ZeRndrClearTwoColour(int flags, uint32_t colourA, uint32_t, float depth) { ZeRndrClear(flags, colourA, depth); }
void ZeRndrNopFrameStep() {}
void ZeRndrNopAfterOverlay() {}
void ZeRndrFadingQuads() {}
void ZeRndrRect2d(int, int, int, int, uint32_t*, ZeMtl*) {}
void ZeRndrPauseStep(int) {}
void ZeRndrClockStep(float) {}
void ZeRndrFogStep(float) {}
void ZeRndrFadeQuad(float) {}

// pending: the camera, effects, texture animation, HDR, scene, animation, light-set, character model
// and scenery modules (the render and scene issues)
void ZeCameraSet(ZeCamera*) {}
void ZeCameraSetGameMatrix(const float*) {}
void ZeEffectsPostProcess() {}
void ZeEditorOverlayDraw() {}
void ZeMtlAnimateUV(float, int) {}
void ZeTexAnimTrigger(int) {}
void ZeTexAnimStep(float, int) {}
void ZeTexAnimClock(float) {}
void ZeHdrStep(float) {}
void ZeGScnModuleReset(int) {}
void ZeGScnAnimate(float) {}
void ZeAnimModuleReset(int) {}
void ZeJointTableInit(int, uint8_t**, uint8_t*) {}
void RtlInitDynamicLights(uint8_t**, uint8_t*, int) {}
void RtlAnimateLights(RtlLightSet*, float) {}
void APICharacterSysInit(uint8_t**, uint8_t*, int, int, int, int, void*, ZeCharacterLightingCallback) {}
void APICharacterStoreRewind() {}
void ZeSceneryInstUpdate(const float*, int) {}

// pending: the Direct3D device core's platform set-up step
void ZePlatformSetup() {}
// pending: the input layer's pad-record step
void ZePadRecordsStep() {}

// For the loaders that are not built yet: each file they would read is reported once.
int ZePendingLoadReport(const char* caller, const char* name) {
    enum { REMEMBERED = 64 };
    static std::mutex lock;
    static std::string reported[REMEMBERED];
    static int count;
    const int exists = ZeFileExists(name);
    {
        std::lock_guard<std::mutex> guard(lock);
        for (int i = 0; i < count; ++i)
            if (reported[i] == name) return exists;
        if (count < REMEMBERED) reported[count++] = name;
    }
    if (exists) ZE_TRACE("%s - \"%s\" is there, but reading it is not built yet", caller, name);
    else ZE_WARNING("%s - cannot open \"%s\"", caller, name);
    return exists;
}
