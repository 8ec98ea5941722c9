// The device core: creation with its fall-back and fatal path, resolution changes, the lost-device
// reset with the release and restore steps, the scene texture, and the frame's begin and present.
#include "engine/render/d3dcore.h"

#include <cstring>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/zeapi.h"
#include "engine/render/zeapieffects.h"

// ZeScreenSizeSet writes all four together, so the halves stay in step with the full size.
int ZeScreenWidth;
int ZeScreenHeight;
int ZeScreenHalfWidth;
int ZeScreenHalfHeight;

// The halves are whole numbers rounded down: 1365 x 768 gives 682 and 384.
void ZeScreenSizeSet(int width, int height) {
    ZeScreenWidth = width;
    ZeScreenHeight = height;
    ZeScreenHalfWidth = width / 2;
    ZeScreenHalfHeight = height / 2;
}

namespace {

// The defaults describe a 1024 x 768 window. They are in place before any start-up call, so
// settings made ahead of ZeD3DCoreInit overwrite them and are not lost.
ZeD3DCore s_core = [] {
    ZeD3DCore core{};
    core.windowed = 1;
    core.clientWidth = 1024;
    core.clientHeight = 768;
    core.fillMode = D3DFILL_SOLID;
    return core;
}();

// Owned here together with its level 0 surface, s_sceneSurface. Both are in the default pool, so
// ReleaseSceneTexture must drop them before the device can be reset.
IDirect3DTexture9* s_sceneTexture;
// The display mode the player kept from the video menus.
struct KeptMode {
    // The first three count only while kept is set; DisplayModeKept checks it first.
    int width, height, refresh, kept;
} s_keptMode;
IDirect3DSurface9* s_sceneSurface;
// The floating-point frame image of tone mapping (not held here) and whether frames go into it.
IDirect3DSurface9* s_frameImage;
// Run by ZedxFw_Present before the scene surface is copied to the back buffer, and only while the
// frame image is in use.
ZeD3DFrameStep s_frameCopyOut;
// ZeD3DUseFrameImage sets this only when there is an image, so it drops to 0 when the image is
// taken away.
int s_frameImageInUse;
ZeFramePassPixels s_passPixels;

// Whether the program's window is active; the entry point says when it changes.
int s_windowActive = 1;
// Counts up with each request and is not lowered here, so any value above 0 means a close was
// asked for.
int s_closeRequests;

const char* const kCreateFailed = "Failed to create d3d device. Application will now exit";

// Reads the presentation parameters, not the client size: a windowed device is asked for with size
// 0 x 0, and Direct3D writes the real size back into them. Call it only after a create or reset.
void SetScreenSizeFromBackBuffer(const ZeD3DCore* core) {
    ZeScreenSizeSet((int)core->presentation.BackBufferWidth, (int)core->presentation.BackBufferHeight);
}

// A slot without a release step is skipped, so a module need not register one.
void RunRelease(ZeD3DDeviceHookSlot slot) {
    if (ZeHooks.deviceObjects.release[slot]) ZeHooks.deviceObjects.release[slot]();
}

// Reads an adapter's modes of one format into a new list.
D3DDISPLAYMODE* ReadModes(IDirect3D9* d3d, D3DFORMAT format, int* count) {
    *count = 0;
    UINT total = d3d->GetAdapterModeCount(D3DADAPTER_DEFAULT, format);
    if (!total) return nullptr;
    // The list has room for every mode reported, but *count moves on only when a mode is read. A
    // failed read is overwritten by the next one: if the second of three fails, entries 0 and 1
    // hold the first and third modes and *count is 2.
    D3DDISPLAYMODE* modes = (D3DDISPLAYMODE*)ZE_ALLOC((int)(total * sizeof(D3DDISPLAYMODE)));
    if (!modes) return nullptr;
    for (UINT i = 0; i < total; ++i)
        if (SUCCEEDED(d3d->EnumAdapterModes(D3DADAPTER_DEFAULT, format, i, &modes[*count]))) ++*count;
    // The caller owns the list and frees it with ZE_FREE.
    return modes;
}

// The result points into the caller's list and lasts only as long as that list. With 60, 75, 85
// and 100 Hz listed for the size it is the 85 Hz entry; with 100 Hz alone it is null.
const D3DDISPLAYMODE* BestBelow95(const D3DDISPLAYMODE* modes, int count, int width, int height) {
    const D3DDISPLAYMODE* best = nullptr;
    for (int i = 0; i < count; ++i) {
        const D3DDISPLAYMODE& m = modes[i];
        if ((int)m.Width != width || (int)m.Height != height || m.RefreshRate >= 95) continue;
        // The strict comparison keeps the first of several entries with the same rate.
        if (!best || m.RefreshRate > best->RefreshRate) best = &m;
    }
    return best;
}

// The mode of a size the display lists, the highest refresh below 95 Hz, X8R8G8B8 before R5G6B5; its
// format in *format. Null when it lists none.
const D3DDISPLAYMODE* BestOfSize(const ZeD3DCore* core, int width, int height, D3DFORMAT* format) {
    *format = D3DFMT_X8R8G8B8;
    // Colour depth comes before refresh: a 32-bit mode at 60 Hz wins over a 16-bit one at 85 Hz.
    if (const D3DDISPLAYMODE* best = BestBelow95(core->modes32, core->modeCount32, width, height)) return best;
    *format = D3DFMT_R5G6B5;
    // *format stays R5G6B5 even when this finds nothing, so callers must test the returned pointer
    // before using the format.
    return BestBelow95(core->modes16, core->modeCount16, width, height);
}

// May be called again at any time, since ZeD3DRelease skips null and leaves null behind.
void ReleaseSceneTexture() {
    ZeD3DRelease(&s_sceneSurface);
    ZeD3DRelease(&s_sceneTexture);
}

// After a create or reset: the scene texture becomes render target 0, cleared.
void MakeSceneTarget(ZeD3DCore* core) {
    // The caps come first because ZeD3DCoreCheckFormat takes the adapter and device type from
    // them, and CheckRenderOptions runs right after this.
    d3dGetDeviceCaps(&core->caps);
    // The texture has the back buffer's size and format, so ZedxFw_Present can copy it across
    // without scaling or filtering.
    if (FAILED(d3dCreateTexture(core->presentation.BackBufferWidth, core->presentation.BackBufferHeight, 1,
                                D3DUSAGE_RENDERTARGET, core->presentation.BackBufferFormat, D3DPOOL_DEFAULT,
                                &s_sceneTexture, nullptr)))
        return;
    if (FAILED(d3dGetSurfaceLevel(s_sceneTexture, 0, &s_sceneSurface))) return;
    d3dSetRenderTarget(0, s_sceneSurface);
    d3dClear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // Bound last, so that the clear above reaches the scene texture and the frame then goes into
    // the image.
    if (s_frameImageInUse && s_frameImage) d3dSetRenderTarget(0, s_frameImage);
}

// After a create or reset, once the scene target is made: the render paths the device's formats cannot
// carry are switched off.
void CheckRenderOptions() {
    // Options are only switched off here. A format that passes its check does not switch one back
    // on, so a setting made elsewhere survives a reset.
    if (FAILED(ZeD3DCoreCheckFormat(D3DFMT_D24S8, D3DRTYPE_TEXTURE, D3DUSAGE_DEPTHSTENCIL))) {
        ZeWin32SetRenderOption(7, 0);
        ZeWin32SetRenderOption(5, 0);
    }
    // The 16-bit float format must be usable as a target, with filtering and with blending; R32F
    // need only be a target. One failed check switches both options off.
    if (FAILED(ZeD3DCoreCheckFormat(D3DFMT_A16B16G16R16F, D3DRTYPE_TEXTURE, D3DUSAGE_RENDERTARGET)) ||
        FAILED(ZeD3DCoreCheckFormat(D3DFMT_A16B16G16R16F, D3DRTYPE_TEXTURE, D3DUSAGE_QUERY_FILTER)) ||
        FAILED(ZeD3DCoreCheckFormat(D3DFMT_A16B16G16R16F, D3DRTYPE_TEXTURE, D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING)) ||
        FAILED(ZeD3DCoreCheckFormat(D3DFMT_R32F, D3DRTYPE_TEXTURE, D3DUSAGE_RENDERTARGET))) {
        ZeWin32SetRenderOption(17, 0);
        ZeWin32SetRenderOption(18, 0);
    }
}

// A window larger than the display is clamped to it (reported).
void ClampClientToDisplay(ZeD3DCore* core) {
    const int width = (int)core->desktop.Width, height = (int)core->desktop.Height;
    // A desktop size of zero means the display mode is not known, and then nothing is clamped.
    if (width <= 0 || height <= 0 || (core->clientWidth <= width && core->clientHeight <= height)) return;
    ZE_WARNING("ZeD3DCoreReset - a %d x %d window is larger than the %d x %d display; it is clamped",
               core->clientWidth, core->clientHeight, width, height);
    // Each side is clamped on its own, so the shape can change: 2000 x 900 on a 1920 x 1080
    // display becomes 1920 x 900.
    if (core->clientWidth > width) core->clientWidth = width;
    if (core->clientHeight > height) core->clientHeight = height;
}

// A full-screen mode the display lacks leaves the device as it was (the reset changes nothing): the
// previous mode and the settings that chose it are kept.
void ResetDevice(ZeD3DCore* core, int takeScreenSize, const D3DPRESENT_PARAMETERS& previous) {
    // Direct3D refuses a reset while default-pool objects are alive. The scene texture is not
    // among those released here; ZeD3DCoreReset drops it before calling.
    ZeD3DReleaseDeviceObjects();
    if (d3dReset(&core->presentation) == D3DERR_NOTAVAILABLE) {
        ZE_WARNING("ZeD3DCoreReset - the display has no %u x %u mode at %u Hz; the previous mode is kept",
                   core->presentation.BackBufferWidth, core->presentation.BackBufferHeight,
                   core->presentation.FullScreen_RefreshRateInHz);
        // Must come before the screen size is taken below, so that the size read is that of the
        // mode still in use.
        core->presentation = previous;
        core->windowed = previous.Windowed ? 1 : 0;
        core->clientWidth = (int)previous.BackBufferWidth;
        core->clientHeight = (int)previous.BackBufferHeight;
        // Otherwise the refused rate would be asked for again at the next full-screen reset.
        core->forcedRefresh = 0;
    }
    if (takeScreenSize) SetScreenSizeFromBackBuffer(core);
    // Also runs when the mode was refused, because the objects were released before the attempt.
    ZeD3DRestoreDeviceObjects();
}

}  // namespace

ZeD3DCore* ZeD3DCoreGet() { return &s_core; }

IDirect3DTexture9* ZeD3DSceneTexture() { return s_sceneTexture; }
ZeFramePassPixels* ZeD3DFramePassPixels() { return &s_passPixels; }
IDirect3DSurface9* ZeD3DSceneSurface() { return s_sceneSurface; }

// Null when there is neither an image in use nor a scene surface, as before the device is made.
IDirect3DSurface9* ZeD3DFrameSurface() { return s_frameImageInUse && s_frameImage ? s_frameImage : s_sceneSurface; }

// The image is borrowed: no reference is taken or released here, so its owner must pass null
// before releasing it. Null also returns frames to the scene surface.
void ZeD3DSetFrameTarget(IDirect3DSurface9* image, ZeD3DFrameStep copyOut) {
    s_frameImage = image;
    s_frameCopyOut = copyOut;
    ZeD3DUseFrameImage(image != nullptr);
}

void ZeD3DUseFrameImage(int on) {
    // Asking for the image when none is set leaves frames on the scene surface.
    s_frameImageInUse = on && s_frameImage;
    // Before the device exists only the flag is stored; MakeSceneTarget binds the image once there
    // is a device.
    if (ZeD3DDevice && ZeD3DFrameSurface()) d3dSetRenderTargetSurface(ZeD3DFrameSurface(), s_core.depthStencil);
}

int ZeD3DFrameImageInUse() { return s_frameImageInUse; }

void ZeD3DCoreSetWindow(void* window) { s_core.window = window; }

// Only stores the values; they take effect at the next ZeD3DCoreReset. A refresh of 0 leaves the
// rate to the mode chosen from the display's list.
void ZeD3DCoreSetClientSize(int width, int height, int refresh) {
    s_core.clientWidth = width;
    s_core.clientHeight = height;
    s_core.forcedRefresh = refresh;
}

void ZeD3DCoreSetWindowed(int windowed) { s_core.windowed = windowed ? 1 : 0; }

int ZeD3DCursorTest() { return 0; }

void ZeD3DCoreRequestClose() {
    // Counted even when no window hook is set, so ZeD3DCloseRequests still shows the request.
    ++s_closeRequests;
    if (ZeHooks.window.postClose) ZeHooks.window.postClose(s_core.window);
}

int ZeD3DCloseRequests() { return s_closeRequests; }

// The slot decides when the steps run, not the order of registration: releases follow the sequence
// in ZeD3DReleaseDeviceObjects, restores follow the slot numbers.
void ZeD3DRegisterDeviceHooks(ZeD3DDeviceHookSlot slot, ZeD3DDeviceStep release, ZeD3DDeviceStep restore) {
    if (slot < 0 || slot >= ZED3D_HOOK_SLOT_COUNT) {
        ZE_ERROR("ZeD3DRegisterDeviceHooks - no slot %d", (int)slot);
        return;
    }
    ZeDeviceObjectHooks& hooks = ZeHooks.deviceObjects;
    if (hooks.release[slot] || hooks.restore[slot])
        ZE_WARNING("ZeD3DRegisterDeviceHooks - slot %d registered again; the new steps replace the old", (int)slot);
    // Both steps are replaced as a pair, so passing null for one clears the old one.
    hooks.release[slot] = release;
    hooks.restore[slot] = restore;
}

int ZeD3DCoreInit() {
    ZeD3DCore* core = &s_core;
    // An interface left from an earlier call is used again.
    if (!core->d3d) core->d3d = Direct3DCreate9(D3D_SDK_VERSION);
    if (!core->d3d) {
        ZeConsoleFatal(kCreateFailed);
        ZeD3DCoreRequestClose();
        return 0;
    }
    // Read before the device is made: this mode limits the window size and is the mode of a first
    // full-screen device.
    core->d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &core->desktop);
    // A repeated start-up frees the old lists before reading new ones.
    if (core->modes32) ZE_FREE(core->modes32);
    if (core->modes16) ZE_FREE(core->modes16);
    core->modes32 = ReadModes(core->d3d, D3DFMT_X8R8G8B8, &core->modeCount32);
    core->modes16 = ReadModes(core->d3d, D3DFMT_R5G6B5, &core->modeCount16);
    // This makes the device: ZeD3DSetResolution ends in ZeD3DCoreReset, which creates one when
    // there is none.
    ZeD3DSetResolution(core->clientWidth, core->clientHeight, 0, core->windowed);
    // ZeD3DSetResolution returns nothing, so the device pointer tells whether creation worked. The
    // failure has been reported and the close requested by then.
    if (!ZeD3DDevice) return 0;
    d3dSetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d3dSetRenderState(D3DRS_LIGHTING, 0);
    if (!core->debugFont && FAILED(D3DXCreateFontA(ZeD3DDevice, 14, 0, 0, 0, 0, 0, 0, 0, 0, "Arial", &core->debugFont)))
        ZE_WARNING("ZeD3DCoreInit - the debug font could not be made");
    // Creating a device does not run ZeD3DRestoreDeviceObjects, so the surfaces, target table and
    // vertex declarations are made here the first time.
    ZeD3DCoreGetSurfaces(core);
    ZedxFw_RenderTargetTableInit();
    ZeWin32CreateVertexDeclarations();
    ZeEffectsInit();
    return 1;
}

const D3DDISPLAYMODE* ZeD3DCoreChooseRefresh(ZeD3DCore* core, int width, int height) {
    // One shared result: the next call overwrites it, so callers copy what they need at once.
    static D3DDISPLAYMODE chosen;
    D3DFORMAT format;
    const D3DDISPLAYMODE* best = BestOfSize(core, width, height, &format);
    if (!best) {
        ZE_ERROR("failed to find suitable refresh rate for current resolution");
        return nullptr;
    }
    chosen = D3DDISPLAYMODE{(UINT)width, (UINT)height, best->RefreshRate, format};
    return &chosen;
}

int ZeD3DCoreReset(ZeD3DCore* core) {
    if (!core->d3d) return 0;
    D3DCAPS9 caps{};
    core->d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &caps);

    D3DPRESENT_PARAMETERS& p = core->presentation;
    // Kept so that a refused mode, or a size the display does not list, can fall back to the
    // values in use.
    const D3DPRESENT_PARAMETERS previous = p;
    p.hDeviceWindow = core->window;
    p.Windowed = core->windowed;
    p.EnableAutoDepthStencil = 1;
    p.Flags = 0;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.BackBufferCount = 1;
    p.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    p.MultiSampleType = D3DMULTISAMPLE_NONE;
    p.MultiSampleQuality = 0;
    if (core->windowed) {
        // Clamped before the window is fitted, so the window gets the clamped size.
        ClampClientToDisplay(core);
        if (ZeHooks.window.fitClient) ZeHooks.window.fitClient(core->window, core->clientWidth, core->clientHeight);
        // Zero sizes and an unknown format make Direct3D take the window's client size and the
        // desktop format, and write them back into p.
        p.BackBufferWidth = p.BackBufferHeight = 0;
        p.BackBufferFormat = D3DFMT_UNKNOWN;
        p.FullScreen_RefreshRateInHz = 0;
    } else if (!ZeD3DDevice) {
        // The first full-screen device takes the desktop mode whatever the client size says; the
        // client size picks a mode only once a device exists.
        p.BackBufferWidth = core->desktop.Width;
        p.BackBufferHeight = core->desktop.Height;
        p.BackBufferFormat = core->desktop.Format;
        p.FullScreen_RefreshRateInHz = core->desktop.RefreshRate;
    } else if (const D3DDISPLAYMODE* mode = ZeD3DCoreChooseRefresh(core, core->clientWidth, core->clientHeight)) {
        p.BackBufferWidth = mode->Width;
        p.BackBufferHeight = mode->Height;
        p.BackBufferFormat = mode->Format;
        // A forced rate replaces the listed one without being checked against the list: with 75
        // forced and 85 listed, 75 is asked for. If the display refuses it, ResetDevice puts the
        // previous mode back.
        p.FullScreen_RefreshRateInHz = core->forcedRefresh ? (UINT)core->forcedRefresh : mode->RefreshRate;
    } else {
        // No mode of that size: the reset goes on with the mode in use.
        p.BackBufferWidth = previous.BackBufferWidth;
        p.BackBufferHeight = previous.BackBufferHeight;
        p.BackBufferFormat = previous.BackBufferFormat;
        p.FullScreen_RefreshRateInHz = previous.FullScreen_RefreshRateInHz;
    }
    p.AutoDepthStencilFormat = D3DFMT_D24S8;

    // These flags matter only when a device is created; a reset keeps the vertex processing the
    // device was made with.
    DWORD behaviour = D3DCREATE_MULTITHREADED;
    if (core->forceSoftwareVertexProcessing) behaviour |= D3DCREATE_SOFTWARE_VERTEXPROCESSING;
    else if (caps.VertexShaderVersion >= D3DVS_VERSION(1, 1)) behaviour |= D3DCREATE_HARDWARE_VERTEXPROCESSING;
    else if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) behaviour |= D3DCREATE_MIXED_VERTEXPROCESSING;
    else behaviour |= D3DCREATE_SOFTWARE_VERTEXPROCESSING;

    ReleaseSceneTexture();
    D3DDEVTYPE type = core->useReferenceRasteriser ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;
    // Noted now because d3dCreateDevice sets ZeD3DDevice, after which a new device could not be
    // told from a reset one.
    const int creating = ZeD3DDevice == nullptr;

    if (!ZeD3DDevice) {
        if (FAILED(d3dCreateDevice(core->d3d, D3DADAPTER_DEFAULT, type, core->window, behaviour, &p))) {
            // Second and last try, at 640 x 480. The other parameters stay as they were.
            p.BackBufferWidth = 640;
            p.BackBufferHeight = 480;
            // A windowed device takes no refresh rate; 60 Hz is for the full-screen mode.
            p.FullScreen_RefreshRateInHz = core->windowed ? 0 : 60;
            if (FAILED(d3dCreateDevice(core->d3d, D3DADAPTER_DEFAULT, type, core->window, behaviour, &p))) {
                ZeConsoleFatal(kCreateFailed);
                ZeD3DCoreRequestClose();
                return 0;
            }
        }
        SetScreenSizeFromBackBuffer(core);
    } else if (s_windowActive) {
        // The level decides the path: a device ready for reset and a working one both go through
        // ResetDevice, a lost one is left alone, and other failures ask the program to close.
        HRESULT level = ZeD3DTestCooperativeLevel();
        if (level == D3DERR_DRIVERINTERNALERROR) {
            ZE_ERROR("Internal driver error. Aplication will now shut down. Please restart");
            ZeD3DCoreRequestClose();
        } else if (level == D3DERR_DEVICELOST) {
            // A later frame tries again.
        } else if (level == D3DERR_DEVICENOTRESET) {
            // The device is coming back from a loss, so the global screen size is left as it was.
            ResetDevice(core, 0, previous);
        } else if (FAILED(level)) {
            ZE_ERROR("Unknown Error. Aplication will now shut down. Please restart");
            ZeD3DCoreRequestClose();
        } else {
            // The device works, so this is a change of settings and the screen size follows the
            // new back buffer.
            ResetDevice(core, 1, previous);
        }
    }

    MakeSceneTarget(core);
    CheckRenderOptions();
    // Chosen once for each device made, after MakeSceneTarget has filled the caps; later resets
    // keep the level.
    if (creating) ZeGpuLevelChoose(&core->caps);
    // A new or reset device starts with Direct3D's default states, point filtering among them, so
    // the filters and the fill mode are set again each time.
    for (DWORD sampler = 0; sampler < 8; ++sampler) {
        d3dSetSamplerState(sampler, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        d3dSetSamplerState(sampler, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        d3dSetSamplerState(sampler, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
    d3dSetRenderState(D3DRS_FILLMODE, core->fillMode);
    if (ZeGpuLevel == 0) d3dSetSoftwareVertexProcessing(0);
    return ZeD3DDevice != nullptr;
}

void ZeD3DSetResolution(int width, int height, int refresh, int windowed) {
    static const int kFullScreenSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 1024}, {1600, 1200}};
    ZeD3DCore* core = &s_core;
    if (windowed) {
        ZeD3DCoreSetWindowed(1);
        // A window may have any size and passes refresh 0, which clears any forced rate.
        ZeD3DCoreSetClientSize(width, height, 0);
    } else {
        int accepted = 0;
        // Width and height must match the same row: 1280 x 1024 is accepted, 1280 x 720 is not.
        for (const auto& size : kFullScreenSizes) accepted |= size[0] == width && size[1] == height;
        if (accepted) {
            ZeD3DCoreSetClientSize(width, height, refresh);
            ZeD3DCoreSetWindowed(0);
        } else {
            ZE_WARNING("failed to adjust resolution");
        }
    }
    // Also runs after a refused size, with the settings unchanged, so the call from ZeD3DCoreInit
    // still ends in a device.
    ZeD3DCoreReset(core);
}

void ZeD3DReleaseDeviceObjects() {
    ZeD3DCore* core = &s_core;
    // The device holds a reference to each bound texture. Without this a default-pool texture
    // could outlive its owner's release and make the reset fail.
    if (ZeD3DDevice)
        for (DWORD stage = 0; stage < 4; ++stage) d3dSetTexture(stage, nullptr);
    RunRelease(ZED3D_HOOK_EFFECT_POOL);
    RunRelease(ZED3D_HOOK_TEXTURES);
    RunRelease(ZED3D_HOOK_2D);
    ZedxFw_RenderTargetTableRelease();
    // References to the device's own back buffer and depth surface also block a reset, so they go
    // here and are fetched again afterwards.
    ZeD3DRelease(&core->backBuffer);
    ZeD3DRelease(&core->depthStencil);
    ZeD3DRelease(&core->surfaces[0]);
    ZeD3DRelease(&core->surfaces[1]);
    RunRelease(ZED3D_HOOK_EFFECTS);
    RunRelease(ZED3D_HOOK_BLOOM);
    RunRelease(ZED3D_HOOK_RENDER_QUEUE);
    RunRelease(ZED3D_HOOK_SHADOW_MAP);
    RunRelease(ZED3D_HOOK_DEBRIS);
    RunRelease(ZED3D_HOOK_DEBRIS_PC);
    RunRelease(ZED3D_HOOK_SCENES);
    ZedxFw_WaterTableRelease();
    ZeWin32ReleaseVertexDeclarations();
    // Left null, which is what makes ZeD3DRestoreDeviceObjects build the font again.
    ZeD3DRelease(&core->debugFont);
}

void ZeD3DRestoreDeviceObjects() {
    ZeD3DCore* core = &s_core;
    if (!ZeD3DDevice) return;
    // The core's surfaces, targets and declarations come back before the modules' restore steps,
    // which can then use them.
    ZeD3DCoreGetSurfaces(core);
    ZedxFw_RenderTargetTableInit();
    ZeWin32CreateVertexDeclarations();
    if (!core->debugFont && FAILED(D3DXCreateFontA(ZeD3DDevice, 14, 0, 0, 0, 0, 0, 0, 0, 0, "Arial", &core->debugFont)))
        ZE_WARNING("ZeD3DRestoreDeviceObjects - the debug font could not be made");
    // Steps run in slot order; slots without one are skipped.
    for (ZeD3DDeviceStep restore : ZeHooks.deviceObjects.restore)
        if (restore) restore();
}

void ZeD3DCoreRelease() {
    ZeD3DCore* core = &s_core;
    // Every module's device objects go with the device, as before a reset: a module that keeps one past
    // the device (its buffer made lazily, at its first draw) would hand it to the next device made in this
    // process, which holds other objects under the same back-end names.
    if (ZeD3DDevice) ZeD3DReleaseDeviceObjects();
    if (core->modes32) ZE_FREE(core->modes32);
    if (core->modes16) ZE_FREE(core->modes16);
    // Clearing the pointers and counts keeps a second release from freeing the lists twice and
    // makes the mode queries answer that no mode is offered.
    core->modes32 = core->modes16 = nullptr;
    core->modeCount32 = core->modeCount16 = 0;
    // Does nothing when the release above ran; it covers the case where there is no device and
    // that step was skipped.
    ZeD3DRelease(&core->surfaces[0]);
    ZeD3DRelease(&core->surfaces[1]);
    ZeD3DRelease(&core->backBuffer);
    ZeD3DRelease(&core->depthStencil);
    ZeD3DRelease(&core->debugFont);
    // Must come while the device still exists, so before ZeD3DReleaseDevice.
    if (ZeD3DDevice) ZeEffectsShutdown();
    // The device objects of this layer go with the device.
    ReleaseSceneTexture();
    ZedxFw_RenderTargetTableRelease();
    ZedxFw_WaterTableRelease();
    ZeWin32ReleaseVertexDeclarations();
    ZeD3DReleaseDevice();
    // The interface goes last, after the device made from it.
    ZeD3DRelease(&core->d3d);
}

void ZeD3DShutdown() {
    // Only reports; releasing is the job of ZeD3DCoreRelease, which must be called first.
    if (ZeD3DDevice || s_core.d3d) ZE_WARNING("ZeD3DShutdown - the device layer was not released before shut-down");
}

HRESULT ZeD3DCoreCheckFormat(D3DFORMAT format, D3DRESOURCETYPE resourceType, DWORD usage) {
    ZeD3DCore* core = &s_core;
    // A failure code, so callers that test with FAILED treat the format as missing.
    if (!core->d3d) return D3DERR_NOTAVAILABLE;
    D3DDISPLAYMODE mode{};
    // Asked each time, because support depends on the display format now in use and that can
    // change after start-up.
    core->d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode);
    return core->d3d->CheckDeviceFormat(core->caps.AdapterOrdinal, core->caps.DeviceType, mode.Format, usage,
                                        resourceType, format);
}

void ZeD3DCoreGetSurfaces(ZeD3DCore* core) {
    // Each fetch below adds a reference, so the old ones are released first and the function can
    // be called repeatedly. The two extra surfaces are left null.
    ZeD3DRelease(&core->backBuffer);
    ZeD3DRelease(&core->depthStencil);
    ZeD3DRelease(&core->surfaces[0]);
    ZeD3DRelease(&core->surfaces[1]);
    d3dGetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &core->backBuffer);
    d3dGetDepthStencilSurface(&core->depthStencil);
}

HRESULT ZedxFw_BeginScene(int) { return d3dBeginScene(); }

HRESULT ZedxFw_Present(int, int copyScene) {
    // The frame image must reach the scene surface before that is copied to the back buffer, or
    // the screen would miss the frame.
    if (copyScene && s_frameImageInUse && s_frameImage && s_frameCopyOut) s_frameCopyOut();
    // With copyScene 0 the back buffer is presented as it stands.
    if (copyScene && s_sceneSurface && s_core.backBuffer) {
        d3dStretchRect(s_sceneSurface, nullptr, s_core.backBuffer, nullptr, D3DTEXF_NONE);
        // Widened to 64 bits before multiplying. A 1024 x 768 frame adds 786432, and the total
        // keeps growing until its user clears it.
        s_passPixels.copied += uint64_t(s_core.presentation.BackBufferWidth) * s_core.presentation.BackBufferHeight;
    }
    // Held in a local because binding the frame image below replaces the last device result.
    const HRESULT result = d3dPresent(nullptr, nullptr, nullptr, nullptr);
    // The next frame learns afresh what its targets hold (surfaces may be released and made again between).
    ZeD3DForgetKnownBlack();
    // Switching the image off lasts for the rest of one frame; the next frame starts in it again.
    if (s_frameImage && !s_frameImageInUse) ZeD3DUseFrameImage(1);
    return result;
}

// Asking for a size's mode is not failing: these two report nothing when the display has none.
int ZeDisplayModeFind(int width, int height) {
    D3DFORMAT format;
    const D3DDISPLAYMODE* mode = BestOfSize(&s_core, width, height, &format);
    return mode ? (int)mode->RefreshRate : 0;
}

int ZeDisplayModeOffered(int width, int height) {
    D3DFORMAT format;
    return BestOfSize(&s_core, width, height, &format) ? 1 : 0;
}

// A window exactly as large as the desktop fits. Before ZeD3DCoreInit reads the desktop size every
// size is refused.
int ZeDisplayWindowFits(int width, int height) {
    const int desktopWidth = (int)s_core.desktop.Width, desktopHeight = (int)s_core.desktop.Height;
    return width > 0 && height > 0 && width <= desktopWidth && height <= desktopHeight ? 1 : 0;
}

int ZeDisplayCanChangeMode() { return s_core.modeCount32 + s_core.modeCount16 > 0; }

int ZeDisplayRefreshGet() {
    // A windowed device is set up with rate 0, so the desktop's rate is given instead.
    return s_core.presentation.FullScreen_RefreshRateInHz ? (int)s_core.presentation.FullScreen_RefreshRateInHz
                                                          : (int)s_core.desktop.RefreshRate;
}

int ZeDisplayWindowed() { return s_core.windowed; }

// The back buffer's width, which can differ from the requested client width after clamping or a
// refused mode.
int ZeDisplayWidth() { return (int)s_core.presentation.BackBufferWidth; }

// A fixed answer that does not look at the rate in use.
int ZeDisplayIs60Hz() { return 1; }

// Only remembers the mode; the device is not changed.
void DisplayModeKeep(int width, int height, int refresh) {
    s_keptMode = {width, height, refresh, 1};
    ZE_TRACE("DisplayModeKeep - %d x %d at %d Hz kept for this run", width, height, refresh);
}

int DisplayModeKept(int* width, int* height, int* refresh) {
    // When nothing is kept the caller's variables are left untouched. A null pointer skips that
    // value.
    if (!s_keptMode.kept) return 0;
    if (width) *width = s_keptMode.width;
    if (height) *height = s_keptMode.height;
    if (refresh) *refresh = s_keptMode.refresh;
    return 1;
}
int ZeDisplayHeight() { return (int)s_core.presentation.BackBufferHeight; }

void ZeD3DCoreSetWindowActive(int active) { s_windowActive = active ? 1 : 0; }

void ZeWin32CheckDevice() {
    // ZeD3DCoreReset also leaves an existing device alone while the window is inactive, so
    // recovery waits until the window is active again.
    if (!s_windowActive) return;
    HRESULT level = ZeD3DTestCooperativeLevel();
    // A lost device cannot be reset yet; a later call finds it ready.
    if (level == D3D_OK || level == D3DERR_DEVICELOST) return;
    if (level == D3DERR_DEVICENOTRESET) {
        // ZeD3DCoreReset tests the level again and takes its path for a returning device, keeping
        // the screen size.
        ZeD3DCoreReset(ZeD3DCoreGet());
        return;
    }
    if (level == D3DERR_DRIVERINTERNALERROR)
        ZE_ERROR("Internal driver error. Aplication will now shut down. Please restart");
    else
        ZE_ERROR("Unknown Error. Aplication will now shut down. Please restart");
    ZeD3DCoreRequestClose();
}

// The settings start as the device core's defaults; the entry point's client size and windowed flag,
// set before the hardware start-up, stay.
void ZePlatformSetup() {
    // Only these four are put back. The window, client size, windowed flag and any Direct3D
    // objects are not touched.
    s_core.forceSoftwareVertexProcessing = 0;
    s_core.useReferenceRasteriser = 0;
    s_core.forcedRefresh = 0;
    s_core.fillMode = D3DFILL_SOLID;
}
