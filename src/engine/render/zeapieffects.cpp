// The effect pool: the GPU level, the render options, the effects of the level, the effect layer's
// device resources, the second render target, the screen copies and the module's small operations.
#include "engine/render/zeapieffects.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zehooks.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeapishader.h"
#include "engine/render/zeeffectdesc.h"
#include "engine/render/zehdr.h"
#include "engine/render/zemtl.h"
#include "engine/render/zeshadow.h"

// Holds the renderer's effect set-up: which GPU level and options apply, which effects get
// initialised, and the textures, render targets and vertex buffer they share. ZeGpuLevelChoose
// must run before ZeEffectsInit, which picks the effect list by level. Init registers the device
// hooks, and through them the resources are released and made again around a device reset. The
// getters return the current pointers, which change whenever the resources are remade. The
// remaining functions store settings for other modules, copy the frame into textures and run the
// bloom pass.
int ZeGpuLevel = 0;

namespace {

// --- Options: one slot per switch; 16 shares 6's ---
enum { kOptions = 19 };
const int kOptionStart[kOptions] = {0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1};
// Must start equal to kOptionStart, which ZeWin32RenderOptionsDefault copies back over it.
int s_options[kOptions] = {0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 1};

int OptionSlot(int index) {
    // Indices 2 and 11 have no switch: they read as 0 and writes to them are ignored. Index 16 is
    // an alias, so setting it changes option 6 as well.
    if (index < 0 || index > 18 || index == 2 || index == 11) return -1;
    return index == 16 ? 6 : index;
}

// --- Level settings of later modules ---
int s_floorCopy, s_floorReflection;
int s_shadowMapSwitch, s_shadowMapCompanion;
float s_floorHeight;  // the level's bias value
int s_hdrLightOn;
ZeVec3 s_hdrLight;
float s_hdrFalloff;
float s_valueA;

// --- The pool and the resources ---
ID3DXEffectPool* s_pool;
IDirect3DCubeTexture9* s_cube;
IDirect3DTexture9* s_atten;
IDirect3DTexture9* s_debrisGlass;
IDirect3DTexture9* s_white;
IDirect3DTexture9* s_floorCopyTexture;
IDirect3DSurface9* s_floorCopySurface;
IDirect3DTexture9* s_rty;
IDirect3DSurface9* s_rtySurface;
IDirect3DTexture9* s_half[2];
IDirect3DSurface9* s_halfSurface[2];
IDirect3DVertexBuffer9* s_blendBuffer;

// The four textures; a missing one is reported once and a 1 x 1 stand-in takes its place.
enum { kCube, kAtten, kDebrisGlass, kWhite, kFiles };
const char* const kFileNames[kFiles] = {"PC\\valdra_cubemap.dds", "PC\\shadow_atten_map.dds", "PC\\debrisglass.dds",
                                        "PC\\white.bmp"};
// These flags are not cleared when the resources are remade, so a device reset does not repeat the
// warnings.
int s_fileReported[kFiles];

void ReportMissing(int file, const char* standIn) {
    if (s_fileReported[file]) return;
    s_fileReported[file] = 1;
    ZE_WARNING("ZeEffectsCreateResources - cannot load \"%s\"; a 1 x 1 %s texture stands in", kFileNames[file], standIn);
}

IDirect3DTexture9* SolidTexture(D3DCOLOR colour) {
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(d3dCreateTexture(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)) || !texture)
        return nullptr;
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(ZedxFw_LockTexture(texture, 0, &locked, nullptr, 0))) {
        // The four bytes are the single texel of a 1 x 1 A8R8G8B8 texture.
        std::memcpy(locked.pBits, &colour, 4);
        ZedxFw_UnlockTexture(texture, 0);
    }
    return texture;
}

IDirect3DCubeTexture9* SolidCube(D3DCOLOR colour) {
    IDirect3DCubeTexture9* cube = nullptr;
    if (FAILED(d3dCreateCubeTexture(1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr)) || !cube) return nullptr;
    for (int face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        if (SUCCEEDED(cube->LockRect(static_cast<D3DCUBEMAP_FACES>(face), 0, &locked, nullptr, 0))) {
            std::memcpy(locked.pBits, &colour, 4);
            cube->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), 0);
        }
    }
    return cube;
}

IDirect3DTexture9* LoadTexture(int file, D3DCOLOR standIn, const char* standInName) {
    IDirect3DTexture9* texture = nullptr;
    if (SUCCEEDED(D3DXCreateTextureFromFileA(ZeD3DDevice, kFileNames[file], &texture)) && texture) return texture;
    ReportMissing(file, standInName);
    return SolidTexture(standIn);
}

// A render-target texture and its top surface.
void MakeTarget(UINT width, UINT height, D3DFORMAT format, IDirect3DTexture9** texture, IDirect3DSurface9** surface) {
    // Render targets must live in the default pool and so have to be released before a device
    // reset. The surface is fetched only once the texture exists, and callers test the surface
    // pointer to learn whether there is a target.
    if (SUCCEEDED(d3dCreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, texture, nullptr)))
        d3dGetSurfaceLevel(*texture, 0, surface);
}

void LoseEffects() {
    // Goes over every id and not just those of the current level.
    for (int id = 0; id < ZE_EFFECT_IDS; ++id) ZeShaderLost(ZeShaderGet(id));
}

void ResetEffects() {
    for (int id = 0; id < ZE_EFFECT_IDS; ++id) ZeShaderReset(ZeShaderGet(id));
}

// These two wrappers drop the int result, which gives the functions the form of a device step.
void RestoreResources() { ZeEffectsCreateResources(); }
void ReleaseResources() { ZeEffectsReleaseResources(); }

void Register(ZeD3DDeviceHookSlot slot, ZeD3DDeviceStep release, ZeD3DDeviceStep restore) {
    // The slot's present release function shows whether this pair is already in place, so a second
    // ZeEffectsInit does not register it again.
    if (ZeHooks.deviceObjects.release[slot] != release) ZeD3DRegisterDeviceHooks(slot, release, restore);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// GPU level and options.

void ZeGpuLevelChoose(const D3DCAPS9* caps) {
    if (!caps) return;
    // Either shader version below 1.1 gives level 0. With both sufficient, pixel shader 1.x gives
    // level 1, and 2.0 or higher gives 3 or 2 depending on option 17.
    if (caps->VertexShaderVersion < D3DVS_VERSION(1, 1) || caps->PixelShaderVersion < D3DPS_VERSION(1, 1))
        ZeGpuLevel = 0;
    else if (caps->PixelShaderVersion < D3DPS_VERSION(2, 0))
        ZeGpuLevel = 1;
    else
        ZeGpuLevel = ZeWin32GetRenderOption(17) ? 3 : 2;
    // Option 17 is read above before it can be turned off here. Levels 0 and 1 go through both
    // lists. The setter is used so that the shadow map's copy of its switch follows.
    if (ZeGpuLevel < 3)
        for (int option : {6, 17, 18}) ZeWin32SetRenderOption(option, 0);
    if (ZeGpuLevel < 2)
        for (int option : {3, 4, 5, 7, 12}) ZeWin32SetRenderOption(option, 0);
}

int ZeWin32GetRenderOption(int index) {
    const int slot = OptionSlot(index);
    return slot < 0 ? 0 : s_options[slot];
}

void ZeWin32SetRenderOption(int index, int value) {
    const int slot = OptionSlot(index);
    if (slot < 0) return;
    s_options[slot] = value;
    // The shadow map keeps its own copy of its switch (its debug draws read it).
    if (slot == ZE_SHADOW_SUPPORT_OPTION) ZeShadowMapSetOption(value);
}

void ZeWin32RenderOptionsDefault() {
    // This bypasses the setter, so the shadow map is told separately below. Every option that
    // ZeGpuLevelChoose turns off starts as 1 and comes back on here; to keep the level's limits,
    // call this before choosing the level.
    std::memcpy(s_options, kOptionStart, sizeof s_options);
    ZeShadowMapSetOption(s_options[ZE_SHADOW_SUPPORT_OPTION]);
}

// ---------------------------------------------------------------------------------------------------
// The effects.

int ZeEffectsLevelIds(int level, int* ids, int capacity) {
    // The lists build on each other: level 0 has 12 ids, level 1 has 18 (1 to 17 and 19), level 2
    // adds 20 to make 38, and levels 3 and 4 add 30 more to make 68.
    static const int kLevel0[] = {1, 2, 4, 5, 6, 9, 10, 12, 14, 15, 17, 19};
    static const int kLevel2Extra[] = {21, 22, 23, 24, 27, 28, 31, 32, 35, 36, 39, 40, 43, 44, 45, 46, 47, 48, 49, 50};
    static const int kLevel3Extra[] = {25, 26, 41, 42, 52, 53, 55, 59, 60, 65, 66, 67, 69, 73, 74,
                                       77, 78, 81, 82, 85, 86, 89, 92, 93, 94, 96, 97, 98, 99, 101};
    int count = 0;
    auto add = [&](int id) {
        // Ids beyond the capacity are counted but not written. With room for 10, level 1 counts
        // 18, writes 10 and returns 10, so a caller cannot see from the result that the list was
        // cut.
        if (count < capacity) ids[count] = id;
        ++count;
    };
    if (level < 0 || level > 4) return 0;
    if (level == 0) {
        for (int id : kLevel0) add(id);
        return count < capacity ? count : capacity;
    }
    for (int id = 1; id <= 17; ++id) add(id);
    add(19);
    if (level >= 2)
        for (int id : kLevel2Extra) add(id);
    if (level >= 3)
        for (int id : kLevel3Extra) add(id);
    return count < capacity ? count : capacity;
}

ID3DXEffectPool* ZeEffectsPool() { return s_pool; }

void ZeEffectsInit() {
    Register(ZED3D_HOOK_EFFECT_POOL, LoseEffects, ResetEffects);
    Register(ZED3D_HOOK_EFFECTS, ReleaseResources, RestoreResources);
    Register(ZED3D_HOOK_BLOOM, ZeBloomRelease, ZeBloomCreate);
    // The pool has to exist before the loop below, which hands it to each effect. If it cannot be
    // made, the effects are given null.
    if (!s_pool && FAILED(D3DXCreateEffectPool(&s_pool))) s_pool = nullptr;
    if (ZeGpuLevel > 4) {
        ZE_ERROR("Shaders do not exist for this GPU");
    } else {
        int ids[ZE_EFFECT_IDS];
        const int count = ZeEffectsLevelIds(ZeGpuLevel, ids, ZE_EFFECT_IDS);
        for (int i = 0; i < count; ++i)
            ZeShaderInit(ZeShaderGet(ids[i]), ZeEffectDescriptor(ZeGpuLevel, ids[i]), sizeof(PlatEffectDesc), ids[i],
                         s_pool);
    }
    ZeShadowMapInit();
    ZeEffectsCreateResources();
    ZeBloomInit();
}

void ZeEffectsShutdown() {
    ZeShadowMapRelease();
    ZeBloomRelease();
    ZeEffectsReleaseResources();
    // All ids are released, whatever level they were set up for. The pool goes last because the
    // effects share it.
    for (int id = 0; id < ZE_EFFECT_IDS; ++id) ZeShaderRelease(ZeShaderGet(id));
    ZeEffectsReleasePool();
}

int ZeEffectsReleasePool() {
    ZeD3DRelease(&s_pool);
    return 1;
}

int ZeEffectsCreateResources() {
    // Releasing first makes this usable both at start-up and as the restore step after a reset.
    ZeEffectsReleaseResources();
    if (!ZeD3DDevice) return 1;
    // The sizes come from the presentation parameters, so targets made after a change of
    // resolution fit the new back buffer.
    const D3DPRESENT_PARAMETERS& p = ZeD3DCoreGet()->presentation;
    const UINT w = p.BackBufferWidth, h = p.BackBufferHeight;
    if (ZeWin32GetRenderOption(17)) ZeHdrCreateResources();
    if (SUCCEEDED(D3DXCreateCubeTextureFromFileA(ZeD3DDevice, kFileNames[kCube], &s_cube)) && s_cube) {
    } else {
        ReportMissing(kCube, "grey cube");
        s_cube = SolidCube(0xFF808080u);
    }
    s_atten = LoadTexture(kAtten, 0xFFFFFFFFu, "white");
    s_debrisGlass = LoadTexture(kDebrisGlass, 0xFFFFFFFFu, "white");
    s_white = LoadTexture(kWhite, 0xFFFFFFFFu, "white");
    if (ZeWin32GetRenderOption(15)) {
        MakeTarget(w, h, p.BackBufferFormat, &s_floorCopyTexture, &s_floorCopySurface);
        ZeEffectsReleaseRTY();
        ZeEffectsCreateRTY();
    }
    // Half the size in each direction: a 1280 x 720 back buffer gives 640 x 360.
    for (int i = 0; i < 2; ++i) MakeTarget(w / 2, h / 2, p.BackBufferFormat, &s_half[i], &s_halfSurface[i]);
    // Twelve bytes per vertex are three floats, the size of the blended position that the skinned
    // layouts read from stream 1. The buffer is dynamic and write-only, to be refilled by the CPU
    // and never read back.
    d3dCreateVertexBuffer(ZE_BLEND_VERTICES * 12, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                          &s_blendBuffer, nullptr);
    if (ZeWin32GetRenderOption(17)) ZeHdrRestore();
    return 1;
}

int ZeEffectsReleaseResources() {
    ZeD3DRelease(&s_cube);
    ZeD3DRelease(&s_atten);
    ZeD3DRelease(&s_debrisGlass);
    ZeD3DRelease(&s_white);
    ZeD3DRelease(&s_floorCopySurface);
    ZeD3DRelease(&s_floorCopyTexture);
    // The pointer is tested as well, because option 15 may have been turned off since the target
    // was made.
    if (ZeWin32GetRenderOption(15) || s_rty) ZeEffectsReleaseRTY();
    for (int i = 0; i < 2; ++i) {
        ZeD3DRelease(&s_halfSurface[i]);
        ZeD3DRelease(&s_half[i]);
    }
    ZeD3DRelease(&s_blendBuffer);
    ZeHdrRelease();
    return 1;
}

void ZeEffectsCreateRTY() {
    const D3DPRESENT_PARAMETERS& p = ZeD3DCoreGet()->presentation;
    if (ZeD3DDevice) MakeTarget(p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat, &s_rty, &s_rtySurface);
    // A new render target has undefined contents, so it is cleared before anything samples it.
    ZeEffectsSecondTargetClear();
}

void ZeEffectsSecondTargetClear() {
    if (!ZeD3DDevice || !s_rtySurface) return;
    // Cleared as the only target, so that the frame's own target keeps its pixels; the target and the
    // viewport its setting changes are put back.
    IDirect3DSurface9* frame = nullptr;
    // Setting render target 0 resets the viewport to the whole target, so the frame's viewport has
    // to be saved first and put back last.
    D3DVIEWPORT9 viewport{};
    if (FAILED(d3dGetRenderTarget(0, &frame)) || !frame) return;
    d3dGetViewport(&viewport);
    // Slot 1 is emptied first, since the same surface may still be bound there. It stays empty
    // afterwards; ZeEffectsSetSecondTarget binds it again.
    d3dSetRenderTarget(1, nullptr);
    d3dSetRenderTarget(0, s_rtySurface);
    d3dClear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    d3dSetRenderTarget(0, frame);
    d3dSetViewport(&viewport);
    // Asking for the render target added a reference to it, which has to be given back.
    frame->Release();
}

void ZeEffectsReleaseRTY() {
    // The device holds a reference to a bound target, so it is unbound before the release;
    // otherwise the surface would outlive it and hinder a reset.
    if (ZeD3DDevice) d3dSetRenderTarget(1, nullptr);
    ZeD3DRelease(&s_rtySurface);
    ZeD3DRelease(&s_rty);
}

void ZeEffectsSetSecondTarget(int on, int force) {
    if (ZeShadowMapPassDrawing()) {
        ZE_ERROR("ZeEffectsSetSecondTarget - the second target cannot be set while the shadow map is drawn");
        return;
    }
    if (!ZeD3DDevice) return;
    // Force binds the target regardless of the other two conditions. Without it, on = 1 with
    // option 6 off still unbinds slot 1.
    if (force || (on && ZeWin32GetRenderOption(6)))
        d3dSetRenderTarget(1, s_rtySurface);
    else
        d3dSetRenderTarget(1, nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Settings of later modules.

void ZeEffectsSetFloorSwitches(int floorCopy, int floorReflection) {
    s_floorCopy = floorCopy;
    s_floorReflection = floorReflection;
}
int ZeEffectsFloorCopySwitch() { return s_floorCopy; }
int ZeEffectsFloorReflectionSwitch() { return s_floorReflection; }
// All three switches are needed, and the result is brought to 1 or 0 whatever non-zero values were
// stored.
int ZeEffectsFloorPathOn() { return ZeWin32GetRenderOption(6) && s_floorCopy && s_floorReflection ? 1 : 0; }
void ZeEffectsSetShadowMapSwitches(int shadowMap, int companion) {
    s_shadowMapSwitch = shadowMap;
    s_shadowMapCompanion = companion;
}
int ZeEffectsShadowMapSwitch() { return s_shadowMapSwitch; }
int ZeEffectsShadowMapCompanion() { return s_shadowMapCompanion; }
void ZeEffectsSetLevelBias(float bias) { s_floorHeight = bias; }
float ZeEffectsFloorHeight() { return s_floorHeight; }

void ZeEffectsSetHdrLight(int on, const ZeVec3* position, float falloff) {
    s_hdrLightOn = on;
    // A null position is stored as the origin, so no earlier light's position remains.
    s_hdrLight = position ? *position : ZeVec3{0.0f, 0.0f, 0.0f};
    s_hdrFalloff = falloff;
}
int ZeEffectsHdrLightOn() { return s_hdrLightOn; }
void ZeEffectsHdrLight(ZeVec4* position, float* falloff) {
    // Either output may be null when the caller does not need it.
    if (position) *position = ZeVec4{s_hdrLight.x, s_hdrLight.y, s_hdrLight.z, 0.0f};
    if (falloff) *falloff = s_hdrFalloff;
}
void ZeEffectsSetValueA(float value) { s_valueA = value; }
float ZeEffectsValueA() { return s_valueA; }

// ---------------------------------------------------------------------------------------------------
// Resources.

IDirect3DTexture9* ZeEffectsWhiteTexture() { return s_white; }
IDirect3DCubeTexture9* ZeEffectsCubeTexture() { return s_cube; }
IDirect3DTexture9* ZeEffectsAttenTexture() { return s_atten; }
IDirect3DTexture9* ZeEffectsDebrisGlassTexture() { return s_debrisGlass; }
// Any other index returns null instead of reading outside the array.
IDirect3DTexture9* ZeEffectsHalfCopy(int which) { return which == 0 || which == 1 ? s_half[which] : nullptr; }
IDirect3DTexture9* ZeEffectsFloorCopy() { return s_floorCopyTexture; }
IDirect3DTexture9* ZeEffectsSecondTargetTexture() { return s_rty; }
IDirect3DVertexBuffer9* ZeEffectsBlendBuffer() { return s_blendBuffer; }

namespace {
// Copies the frame into one of the module's copy targets. The frame may be the tone-mapping layer's
// floating-point image rather than the back buffer, and a copy moves pixels between surfaces of one layout
// only: a copy target of another format is made again, at its size, in the frame's.
void FrameCopy(IDirect3DTexture9** texture, IDirect3DSurface9** surface) {
    IDirect3DSurface9* frame = ZeD3DFrameSurface();
    if (!frame || !*surface) return;
    D3DSURFACE_DESC from{}, to{};
    frame->GetDesc(&from);
    (*surface)->GetDesc(&to);
    // When the frame is A16B16G16R16F and the target X8R8G8B8, for example, the target is
    // replaced. Its size comes from the description read above, as the old surface is gone by
    // then. The pointers are passed by address so that the module's own variables receive the new
    // objects; code that samples a copy should fetch its texture after copying.
    if (from.Format != to.Format) {
        ZeD3DRelease(surface);
        ZeD3DRelease(texture);
        MakeTarget(to.Width, to.Height, from.Format, texture, surface);
        if (!*surface) return;
    }
    // Null rectangles mean the whole of both surfaces, so the linear filter scales the frame down
    // for a half-size target.
    d3dStretchRect(frame, nullptr, *surface, nullptr, D3DTEXF_LINEAR);
}
}  // namespace

void ZeEffectsScreenCopy(int which) {
    // Only the second half-size texture is filled here; any value other than 0 selects the
    // full-size floor copy.
    if (which == 0)
        FrameCopy(&s_half[1], &s_halfSurface[1]);
    else
        FrameCopy(&s_floorCopyTexture, &s_floorCopySurface);
}

void ZeSurfaceCopy(IDirect3DSurface9* destination) {
    if (!destination) {
        FrameCopy(&s_half[1], &s_halfSurface[1]);
        return;
    }
    // A caller's own surface is used as it is and is not remade in another format, so it must
    // already suit the frame's.
    if (ZeD3DFrameSurface()) d3dStretchRect(ZeD3DFrameSurface(), nullptr, destination, nullptr, D3DTEXF_LINEAR);
}

// ---------------------------------------------------------------------------------------------------
// The frame and the module's other operations.

// The bloom list is read once, here: emptied after the pass whether the pass ran or not, so the items it
// holds (and the render queue keeps for it) are given up even in a frame that is not presented.
void ZeEffectsPostProcess() {
    ZeBloomPass();
    ZeMtlBloomItemsReset();
}

void ZeEditorOverlayDraw() {
    // The hook is optional, and without an editor nothing is drawn.
    if (ZeHooks.editor.overlayDraw) ZeHooks.editor.overlayDraw();
}


int ZeCharToUpper(int c) {
    // Covers ASCII and the Latin-1 letters, where the cases lie 0x20 apart: 0xE9 becomes 0xC9.
    // 0xF7 is the division sign and 0xFF has no capital in Latin-1, so both stay. Bytes must come
    // as 0 to 255; a negative value from a signed char is returned unchanged.
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
    return c;
}

int ZeCharToLower(int c) {
    // The mirror of the above: 0xD7 is the multiplication sign, and 0xDF, already a small letter,
    // lies outside the range.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
    return c;
}
