// A device core on the null back end kept from one case to the next of a fixture whose cases all start
// from a freshly made device: making one (its effects, render targets and font) costs far more than most
// cases' own work. The first case of the fixture's suite makes it; each later case takes it back with
// what a case can change put back as it was just after the device was made: render, sampler and stage
// states, transforms, viewport, shader constants, targets (render target 0, the frame's, cleared as the
// making clears it), nothing else bound, nothing known of the targets' pixels, the screen size and the
// device-object hooks the making registered. The suite's end releases it (SharedD3DDeviceRelease from
// TearDownTestSuite), so no other fixture finds a device it did not make. A case that released, reset or
// resized the device, or changed the frame's target, leaves one that the next case makes again.
// Header-only: it stands on the render tier.
#pragma once

#include <cstring>

#include "engine/core/zehooks.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "platform/d3d/d3d_null.h"

struct SharedD3DDeviceState {
    IDirect3DDevice9* device = nullptr;  // the device made, null when none is kept
    IDirect3DSurface9* sceneSurface = nullptr;
    IDirect3DSurface9* frameSurface = nullptr;  // render target 0: where frames are drawn
    int frameImageInUse = 0;
    IDirect3DSurface9* depthStencil = nullptr;
    D3DPRESENT_PARAMETERS presentation{};
    int screenWidth = 0, screenHeight = 0;
    ZeDeviceObjectHooks deviceHooks{};
    DWORD renderStates[D3D_RENDERSTATE_COUNT]{};
    DWORD samplerStates[D3D_SAMPLER_COUNT][D3D_SAMPLERSTATE_COUNT]{};
    DWORD stageStates[D3D_TEXTURESTAGE_COUNT][D3D_TEXTURESTAGESTATE_COUNT]{};
    D3DMATRIX transforms[11]{};  // view, projection, texture 0-7, world
    D3DVIEWPORT9 viewport{};
    float vertexConstants[256 * 4]{};
    float pixelConstants[224 * 4]{};
};

inline SharedD3DDeviceState& SharedD3DDevice() {
    static SharedD3DDeviceState state;
    return state;
}

inline D3DTRANSFORMSTATETYPE SharedD3DTransformAt(int slot) {
    if (slot == 0) return D3DTS_VIEW;
    if (slot == 1) return D3DTS_PROJECTION;
    if (slot == 10) return D3DTS_WORLD;
    return static_cast<D3DTRANSFORMSTATETYPE>(D3DTS_TEXTURE0 + (slot - 2));
}

// Whether the device is the one kept, as it was made: not released, reset or resized since.
inline bool SharedD3DDeviceIntact() {
    const SharedD3DDeviceState& kept = SharedD3DDevice();
    const ZeD3DCore* core = ZeD3DCoreGet();
    return kept.device && ZeD3DDevice == kept.device && ZeD3DSceneSurface() == kept.sceneSurface &&
           ZeD3DFrameSurface() == kept.frameSurface && ZeD3DFrameImageInUse() == kept.frameImageInUse &&
           core->depthStencil == kept.depthStencil &&
           std::memcmp(&core->presentation, &kept.presentation, sizeof kept.presentation) == 0;
}

// Records the freshly made device's state; false when it binds something this helper cannot put back
// (the device is then made for every case).
inline bool SharedD3DDeviceRecord() {
    SharedD3DDeviceState& kept = SharedD3DDevice();
    IDirect3DDevice9* device = ZeD3DDevice;
    for (DWORD stage = 0; stage < D3D_SAMPLER_COUNT; ++stage) {
        IDirect3DBaseTexture9* texture = nullptr;
        device->GetTexture(stage, &texture);
        if (texture) {
            texture->Release();
            return false;
        }
    }
    IDirect3DSurface9* target = nullptr;
    for (DWORD index = 1; index < 4; ++index) {
        if (SUCCEEDED(device->GetRenderTarget(index, &target)) && target) {
            target->Release();
            return false;
        }
    }
    device->GetRenderTarget(0, &target);
    if (target) target->Release();
    if (!target || target != ZeD3DFrameSurface()) return false;
    IDirect3DSurface9* depth = nullptr;
    device->GetDepthStencilSurface(&depth);
    if (depth) depth->Release();
    if (depth != ZeD3DCoreGet()->depthStencil) return false;
    if (NullD3DVertexShader(device) || NullD3DPixelShader(device)) return false;
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT offset = 0, stride = 0;
    device->GetStreamSource(0, &stream, &offset, &stride);
    if (stream) {
        stream->Release();
        return false;
    }

    kept.device = device;
    kept.sceneSurface = ZeD3DSceneSurface();
    kept.frameSurface = target;
    kept.frameImageInUse = ZeD3DFrameImageInUse();
    kept.depthStencil = depth;
    kept.presentation = ZeD3DCoreGet()->presentation;
    kept.screenWidth = ZeScreenWidth;
    kept.screenHeight = ZeScreenHeight;
    kept.deviceHooks = ZeHooks.deviceObjects;
    for (DWORD state = 0; state < D3D_RENDERSTATE_COUNT; ++state)
        device->GetRenderState(static_cast<D3DRENDERSTATETYPE>(state), &kept.renderStates[state]);
    for (DWORD sampler = 0; sampler < D3D_SAMPLER_COUNT; ++sampler)
        for (DWORD type = 0; type < D3D_SAMPLERSTATE_COUNT; ++type)
            device->GetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(type),
                                    &kept.samplerStates[sampler][type]);
    for (DWORD stage = 0; stage < D3D_TEXTURESTAGE_COUNT; ++stage)
        for (DWORD type = 0; type < D3D_TEXTURESTAGESTATE_COUNT; ++type)
            device->GetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type),
                                         &kept.stageStates[stage][type]);
    for (int slot = 0; slot < 11; ++slot) device->GetTransform(SharedD3DTransformAt(slot), &kept.transforms[slot]);
    device->GetViewport(&kept.viewport);
    std::memcpy(kept.vertexConstants, NullD3DShaderConstants(device, 0), sizeof kept.vertexConstants);
    std::memcpy(kept.pixelConstants, NullD3DShaderConstants(device, 1), sizeof kept.pixelConstants);
    return true;
}

// Puts the kept device back as it was recorded (through the device layer, so whatever it remembers of
// the device's state stays true).
inline void SharedD3DDevicePutBack() {
    const SharedD3DDeviceState& kept = SharedD3DDevice();
    ZeHooks.deviceObjects = kept.deviceHooks;
    for (DWORD stage = 0; stage < D3D_SAMPLER_COUNT; ++stage) d3dSetTexture(stage, nullptr);
    d3dSetStreamSource(0, nullptr, 0, 0);
    d3dSetIndices(nullptr);
    d3dSetVertexDeclaration(nullptr);
    d3dSetVertexShader(nullptr);
    d3dSetPixelShader(nullptr);
    for (DWORD index = 1; index < 4; ++index) d3dSetRenderTarget(index, nullptr);
    d3dSetRenderTarget(0, kept.frameSurface);
    d3dSetDepthStencilSurface(kept.depthStencil);
    for (DWORD state = 0; state < D3D_RENDERSTATE_COUNT; ++state)
        d3dSetRenderState(static_cast<D3DRENDERSTATETYPE>(state), kept.renderStates[state]);
    for (DWORD sampler = 0; sampler < D3D_SAMPLER_COUNT; ++sampler)
        for (DWORD type = 0; type < D3D_SAMPLERSTATE_COUNT; ++type)
            d3dSetSamplerState(sampler, static_cast<D3DSAMPLERSTATETYPE>(type), kept.samplerStates[sampler][type]);
    for (DWORD stage = 0; stage < D3D_TEXTURESTAGE_COUNT; ++stage)
        for (DWORD type = 0; type < D3D_TEXTURESTAGESTATE_COUNT; ++type)
            d3dSetTextureStageState(stage, static_cast<D3DTEXTURESTAGESTATETYPE>(type), kept.stageStates[stage][type]);
    for (int slot = 0; slot < 11; ++slot) d3dSetTransform(SharedD3DTransformAt(slot), &kept.transforms[slot]);
    d3dSetVertexShaderConstantF(0, kept.vertexConstants, 256);
    d3dSetPixelShaderConstantF(0, kept.pixelConstants, 224);
    d3dSetViewport(&kept.viewport);
    ZeScreenSizeSet(kept.screenWidth, kept.screenHeight);
    d3dClear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ZeD3DForgetKnownBlack();  // a freshly made device knows nothing of its targets' pixels
}

// Releases the device core, kept or not (the fixture's TearDownTestSuite).
inline void SharedD3DDeviceRelease() {
    ZeD3DCoreRelease();
    SharedD3DDevice().device = nullptr;
}

// Makes the device core or takes back the kept one (the fixture's SetUp, after the null back end is
// chosen and the window size set); false when no device could be made.
inline bool SharedD3DDeviceTake() {
    if (SharedD3DDeviceIntact()) {
        SharedD3DDevicePutBack();
        NullD3DClearLog();
        return true;
    }
    SharedD3DDeviceRelease();  // and any device a case made and left
    if (!ZeD3DCoreInit()) return false;
    if (!SharedD3DDeviceRecord()) SharedD3DDevice().device = nullptr;
    return true;
}
