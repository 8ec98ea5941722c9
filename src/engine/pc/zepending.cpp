// Bodies of the engine services whose modules are not built yet (see zepending.h).
#include "engine/pc/zepending.h"

#include <mutex>
#include <string>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"

// pending: the Direct3D device core builds the device object, its settings and the cursor test
void ZeD3DCoreSetClientSize(int, int, int) {}
void ZeD3DCoreSetWindowed(int) {}
void ZeD3DCoreInit() {}
void ZeD3DCoreRelease() {}
void ZeD3DShutdown() {}
int ZeD3DCursorTest() { return 0; }
// pending: the checked device calls build d3dShowCursor and ZeScreenShot
void d3dShowCursor(int) {}
void ZeWin32CheckDevice() {}
// pending: the Direct3D support routines build the viewport
void ZeViewportInit() {}
void ZeScreenShot(const char* baseName) {
    ZE_WARNING("ZeScreenShot - screenshots are not built yet; \"%s\" not written", baseName ? baseName : "");
}

void ZeScreenShotFile(const char* fileName) {
    ZE_WARNING("ZeScreenShotFile - screenshots are not built yet; \"%s\" not written", fileName ? fileName : "");
}

// pending: the render queue, materials, textures, geometry objects and fonts (the render issues)
void ZeRndrNopInit() {}
void ZeRndrStartupStep() {}
void ZeMtlInit() {}
void ZeTexInit() {}
void ZeRndrInit(int) {}
void ZeGobjInit() {}
void ZeFontInit(uint8_t**, uint8_t*) {}
void ZeRndrRelease() {}
// pending: the render queue; no frame can be begun without it
int ZeRndrBeginFrame(int) { return 0; }
void ZeRndrEndFrame() {}
void ZeRndrEndFrameAlt(int) {}
void ZeRndrPresentFrame(int) {}
void ZeRndrClear(int, uint32_t, float) {}
void ZeRndrClearTwoColour(int, uint32_t, uint32_t, float) {}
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
