// The checked device calls. No engine code calls the device directly: every call goes through
// d3d<Call>, which calls the device, keeps the result as the last device result and hands failures
// to the result checker, which writes one Direct3D warning line naming the call, the result code and
// its description. Callers go on with the returned result.
//
// The same module writes screenshots ("%s_pc%03d.bmp", 32-bit bottom-up BMP) of render target 0.
#pragma once

#include <atomic>

#include "platform/d3d9.h"

// The device (made by the device core, d3dcore.h); null until created.
extern IDirect3DDevice9* ZeD3DDevice;

// The result of the last checked call (any thread).
HRESULT ZeD3DLastResult();
// Writes the warning for a failed result: "ZED3DWARNING: <call>, DirectDescription: <name>, <text>".
// Successful results write nothing.
void ZeD3DCheckResult(HRESULT result, const char* callName);

// CreateDevice of the Direct3D interface; the new device becomes ZeD3DDevice.
HRESULT d3dCreateDevice(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, void* focusWindow, DWORD behaviourFlags,
                        D3DPRESENT_PARAMETERS* parameters);
HRESULT d3dBeginScene();
HRESULT d3dEndScene();
HRESULT d3dClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil);
HRESULT d3dPresent(const RECT* source, const RECT* dest, void* destWindow, const void* dirtyRegion);
HRESULT d3dReset(D3DPRESENT_PARAMETERS* parameters);
HRESULT d3dGetDeviceCaps(D3DCAPS9* caps);

HRESULT d3dCreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                         IDirect3DTexture9** texture, HANDLE* shared);
HRESULT d3dCreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                             IDirect3DCubeTexture9** texture, HANDLE* shared);
HRESULT d3dCreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                              HANDLE* shared);
HRESULT d3dCreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                             HANDLE* shared);
HRESULT d3dCreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration);
HRESULT d3dCreateVertexShader(const char* source, IDirect3DVertexShader9** shader);
HRESULT d3dCreatePixelShader(const char* source, IDirect3DPixelShader9** shader);

HRESULT d3dGetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface);
HRESULT d3dGetSwapChain(UINT index, IDirect3DSwapChain9** swapChain);
HRESULT d3dGetRenderTarget(DWORD index, IDirect3DSurface9** surface);
HRESULT d3dSetRenderTarget(DWORD index, IDirect3DSurface9* surface);
HRESULT d3dGetDepthStencilSurface(IDirect3DSurface9** surface);
HRESULT d3dSetDepthStencilSurface(IDirect3DSurface9* surface);
// Render target 0 and the depth-stencil surface together.
HRESULT d3dSetRenderTargetSurface(IDirect3DSurface9* surface, IDirect3DSurface9* depthStencil);
HRESULT d3dGetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination);
HRESULT d3dStretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest, const RECT* destRect,
                       D3DTEXTUREFILTERTYPE filter);

HRESULT d3dGetRenderState(D3DRENDERSTATETYPE state, DWORD* value);

// The state sets. The device keeps a mirror of its state tables here (so the sets made on it directly, by
// the effects, are seen too): a set of the value the device holds is a successful call with nothing to
// do, answered without calling the device. Without a device every entry is kPlatD3DStateUnknown, which no
// value matches, so every set goes to the device's call (and fails there).
extern PlatD3DStateMirror ZeD3DHeld;
extern std::atomic<HRESULT> ZeD3DLastResultHeld;
HRESULT d3dSetRenderStateOnDevice(D3DRENDERSTATETYPE state, DWORD value);
HRESULT d3dSetSamplerStateOnDevice(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
HRESULT d3dSetTextureStageStateOnDevice(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value);

// True, with D3D_OK as the last result, when the mirror's entry holds the value: the common case of a
// frame's sets, laid out as the straight path.
inline bool ZeD3DHolds(const uint64_t& entry, DWORD value) {
    if (entry != value) [[unlikely]]
        return false;
    ZeD3DLastResultHeld.store(D3D_OK, std::memory_order_relaxed);
    return true;
}

// A render-state set that changes the value is made on the keeping device's table (counted and marked as
// the call would), and through the device's call only while a failure is scripted or no device keeps the
// mirror.
inline HRESULT d3dSetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    if (DWORD(state) < D3D_RENDERSTATE_COUNT) {
        if (ZeD3DHolds(ZeD3DHeld.render[state], value)) return D3D_OK;
        if (PlatD3DSetRenderStateDirect(ZeD3DHeld, state, value)) {
            ZeD3DLastResultHeld.store(D3D_OK, std::memory_order_relaxed);
            return D3D_OK;
        }
    }
    return d3dSetRenderStateOnDevice(state, value);
}

inline HRESULT d3dSetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (sampler < D3D_SAMPLER_COUNT && DWORD(type) < D3D_SAMPLERSTATE_COUNT &&
        ZeD3DHolds(ZeD3DHeld.sampler[sampler][type], value))
        return D3D_OK;
    return d3dSetSamplerStateOnDevice(sampler, type, value);
}

inline HRESULT d3dSetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage < D3D_TEXTURESTAGE_COUNT && DWORD(type) < D3D_TEXTURESTAGESTATE_COUNT &&
        ZeD3DHolds(ZeD3DHeld.stage[stage][type], value))
        return D3D_OK;
    return d3dSetTextureStageStateOnDevice(stage, type, value);
}
// Samplers 0-7: address U and V clamp, magnification and minification linear, no mip filter (the
// full-screen passes' and the plane flush's block). The 40 sets are made only when a sampler state of the
// device changed since this last made them.
void ZeD3DSetClampedLinearSamplers();
HRESULT d3dSetTexture(DWORD stage, IDirect3DBaseTexture9* texture);
HRESULT d3dSetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
HRESULT d3dGetViewport(D3DVIEWPORT9* viewport);
HRESULT d3dSetViewport(const D3DVIEWPORT9* viewport);
HRESULT d3dSetMaterial(const D3DMATERIAL9* material);
HRESULT d3dSetSoftwareVertexProcessing(BOOL software);

HRESULT d3dSetVertexDeclaration(IDirect3DVertexDeclaration9* declaration);

// Stream 0 and the index buffer as the last successful sets through these calls left them (null buffers
// when not known), so the item loop's set of the binding the device already holds costs no device call.
// The device's bindings change only through these calls (a user-pointer draw unbinds stream 0), and a
// bound buffer stays alive while bound, so its address cannot be taken by a new one meanwhile.
struct ZeD3DStreamBinding {
    IDirect3DVertexBuffer9* buffer;
    UINT offset, stride;
};
extern ZeD3DStreamBinding ZeD3DStream0Held;
extern IDirect3DIndexBuffer9* ZeD3DIndicesHeld;
HRESULT d3dSetStreamSourceOnDevice(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride);
HRESULT d3dSetIndicesOnDevice(IDirect3DIndexBuffer9* buffer);

inline HRESULT d3dSetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    if (stream != 0 || !buffer || buffer != ZeD3DStream0Held.buffer || offset != ZeD3DStream0Held.offset ||
        stride != ZeD3DStream0Held.stride) [[unlikely]]
        return d3dSetStreamSourceOnDevice(stream, buffer, offset, stride);
    ZeD3DLastResultHeld.store(D3D_OK, std::memory_order_relaxed);
    return D3D_OK;
}

inline HRESULT d3dSetIndices(IDirect3DIndexBuffer9* buffer) {
    if (!buffer || buffer != ZeD3DIndicesHeld) [[unlikely]]
        return d3dSetIndicesOnDevice(buffer);
    ZeD3DLastResultHeld.store(D3D_OK, std::memory_order_relaxed);
    return D3D_OK;
}

HRESULT d3dSetVertexShader(IDirect3DVertexShader9* shader);
HRESULT d3dSetPixelShader(IDirect3DPixelShader9* shader);
HRESULT d3dSetVertexShaderConstantF(UINT start, const float* data, UINT count);
HRESULT d3dSetPixelShaderConstantF(UINT start, const float* data, UINT count);

HRESULT d3dDrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount);

// The render target known to hold nothing but opaque black, or null (ZeD3DKnownBlack): a draw that may
// write it forgets it, through the out-of-line call.
extern IDirect3DSurface9* ZeD3DKnownBlackHeld;
// The render target just cleared whole, colour and depth (ZeD3DTarget0JustCleared), or null: a draw that may
// write it forgets it the same way.
extern IDirect3DSurface9* ZeD3DJustClearedHeld;
HRESULT d3dDrawIndexedPrimitiveOnDevice(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                        UINT startIndex, UINT primitiveCount);

inline HRESULT d3dDrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                       UINT startIndex, UINT primitiveCount) {
    if (ZeD3DKnownBlackHeld || ZeD3DJustClearedHeld || !ZeD3DDevice) [[unlikely]]
        return d3dDrawIndexedPrimitiveOnDevice(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount);
    const HRESULT result =
        ZeD3DDevice->DrawIndexedPrimitive(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount);
    ZeD3DLastResultHeld.store(result, std::memory_order_relaxed);
    if (result < 0) [[unlikely]]
        ZeD3DCheckResult(result, "d3dDrawIndexedPrimitive");
    return result;
}
HRESULT d3dDrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride);

// Opaque black (alpha 255), the colour a pass can tell a frame holds nothing else of.
constexpr D3DCOLOR kZeOpaqueBlack = 0xFF000000u;
// Whether the surface is known to hold nothing but opaque black: it was cleared whole to opaque black (or
// covered so, as ZeD3DNoteTargetCoveredBlack notes) and nothing was drawn, copied or cleared into it since.
// The calls above keep this from the render targets they bind, and forget it when a device or a render
// target is made or the device reset; passes that read a frame skip work on it.
int ZeD3DKnownBlack(const IDirect3DSurface9* surface);
// A caller's note that its last draw left black over the pixels from (0, 0) to (right, bottom) of render
// target 0 (a black cover; the alpha it leaves may be less than opaque: no pass shows a black pixel's
// alpha, and the glow it carries scales black); nothing is noted unless that spans the target and neither the
// viewport nor a scissor leaves part of it out.
void ZeD3DNoteTargetCoveredBlack(float right, float bottom);
// Whether render target 0 was cleared whole, colour and depth, and nothing was drawn, copied or cleared
// into it since; the depth its pixels hold then goes to depth (when not null). A cover drawn first over such
// a target reaches every pixel its depth test passes at that depth.
int ZeD3DTarget0JustCleared(float* depth);
// A caller's note that it filled render target 0 from (0, 0) to (right, bottom) with a draw that tests no
// depth and then cleared its depth whole to depth: as after a clear of both, the target counts as just
// cleared (nothing is noted unless that spans the target and neither the viewport nor a scissor cuts it).
void ZeD3DNoteTarget0Filled(float right, float bottom, float depth);
// Whether black drawn at pre-transformed depth z reaches the target black under the device's states: no
// colour channel masked off and no fog mixing a colour in.
int ZeD3DStatesKeepBlackAt(float z);
// Forgets what is known (at the present, before surfaces may be released and made again).
void ZeD3DForgetKnownBlack();

// Shows or hides the cursor over the device's window; returns the previous visibility (never fails).
BOOL d3dShowCursor(BOOL show);

// Vertex formats are not set this way: the error "u are not allowed to use SetFVF anymore, use
// ZeWin32SetVertexDeclaration instead"; returns D3DERR_INVALIDCALL without calling the device.
HRESULT d3dSetFVF(DWORD fvf);

// --- Calls made without the checker ---

// The cooperative-level test (D3D_OK, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET, ...); D3DERR_INVALIDDEVICE
// without a device.
HRESULT ZeD3DTestCooperativeLevel();
// Releases the device and sets it to null.
void ZeD3DReleaseDevice();
// Hands the ramp to swap chain 0 (flags 0).
void ZeD3DSetGammaRamp(const D3DGAMMARAMP* ramp);
// Releases the object held in the variable, if any, and sets the variable to null.
template <class T>
inline void ZeD3DRelease(T** variable) {
    if (*variable) (*variable)->Release();
    *variable = nullptr;
}
// A range of a vertex or index buffer (offset, size in bytes, out pointer, lock flags), and the unlock.
HRESULT d3dLockVertexBufferRange(IDirect3DVertexBuffer9* buffer, UINT offset, UINT size, void** data, DWORD flags);
HRESULT d3dUnlockVertexBuffer(IDirect3DVertexBuffer9* buffer);
HRESULT d3dLockIndexBufferRange(IDirect3DIndexBuffer9* buffer, UINT offset, UINT size, void** data, DWORD flags);
HRESULT d3dUnlockIndexBuffer(IDirect3DIndexBuffer9* buffer);
