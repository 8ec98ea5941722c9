// The checked device calls.
#include "engine/render/d3dcalls.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemem.h"
#include "platform/d3dx9.h"
#include "platform/dxerr9.h"

IDirect3DDevice9* ZeD3DDevice = nullptr;
namespace {
// Nothing is held before the first device: the mirror starts unknown, from the program's start.
constexpr PlatD3DStateMirror UnknownMirror() {
    PlatD3DStateMirror mirror{};
    for (uint64_t& entry : mirror.render) entry = kPlatD3DStateUnknown;
    for (auto& row : mirror.sampler)
        for (uint64_t& entry : row) entry = kPlatD3DStateUnknown;
    for (auto& row : mirror.stage)
        for (uint64_t& entry : row) entry = kPlatD3DStateUnknown;
    return mirror;
}
}  // namespace

constinit PlatD3DStateMirror ZeD3DHeld = UnknownMirror();
std::atomic<HRESULT> ZeD3DLastResultHeld{D3D_OK};
ZeD3DStreamBinding ZeD3DStream0Held;
IDirect3DIndexBuffer9* ZeD3DIndicesHeld;
IDirect3DSurface9* ZeD3DKnownBlackHeld;
IDirect3DSurface9* ZeD3DJustClearedHeld;

namespace {
std::atomic<HRESULT>& s_lastResult = ZeD3DLastResultHeld;

// The device that keeps ZeD3DHeld, or null.
IDirect3DDevice9* s_mirrorKeeper;

// Makes the device (or, with null, no device) keep ZeD3DHeld.
void HoldStatesOf(IDirect3DDevice9* device) {
    if (s_mirrorKeeper) PlatD3DKeepStateMirror(s_mirrorKeeper, nullptr);
    s_mirrorKeeper = device;
    if (device)
        PlatD3DKeepStateMirror(device, &ZeD3DHeld);
    else
        PlatD3DStateMirrorForget(&ZeD3DHeld);
}

// The render targets bound through these calls, and the one surface known to hold nothing but opaque black
// (null when none is): a full clear to opaque black, or a caller's note of a cover, makes it known; a draw, a
// copy or another clear into it forgets it. The passes that read a frame ask this before they shade it.
constexpr DWORD kTrackedTargets = 4;
IDirect3DSurface9* s_targets[kTrackedTargets];
IDirect3DSurface9*& s_knownBlack = ZeD3DKnownBlackHeld;
// The render target whose colour and depth a clear set whole, with nothing drawn, copied or cleared into it
// since (null when none is), and the depth that clear left.
IDirect3DSurface9*& s_justCleared = ZeD3DJustClearedHeld;
float s_clearedDepth;
constexpr float kWholeTarget = 1e30f;  // a clear's reach: the viewport alone bounds it

int BoundAsTarget(const IDirect3DSurface9* surface) {
    for (IDirect3DSurface9* target : s_targets)
        if (target == surface) return 1;
    return 0;
}

ZeD3DStreamBinding& s_stream0 = ZeD3DStream0Held;
IDirect3DIndexBuffer9*& s_indices = ZeD3DIndicesHeld;

void ForgetBindings() {
    s_stream0 = {};
    s_indices = nullptr;
}

// What was known goes when a device or a render target is made, or the device reset: a new surface may
// take a released one's address. The buffer bindings go with it (a reset or a new device holds none).
void ForgetTargets() {
    for (IDirect3DSurface9*& target : s_targets) target = nullptr;
    s_knownBlack = nullptr;
    s_justCleared = nullptr;
    ForgetBindings();
}

// A draw, copy or partial clear that may write the surfaces bound as targets.
void TargetsWritten() {
    if (s_knownBlack && BoundAsTarget(s_knownBlack)) s_knownBlack = nullptr;
    if (s_justCleared && BoundAsTarget(s_justCleared)) s_justCleared = nullptr;
}

// A render state of the device: from its held values when it has them (no device call), else asked.
DWORD HeldRenderState(D3DRENDERSTATETYPE state, DWORD otherwise) {
    const uint64_t held = DWORD(state) < D3D_RENDERSTATE_COUNT ? ZeD3DHeld.render[state] : kPlatD3DStateUnknown;
    if (held != kPlatD3DStateUnknown) return DWORD(held);
    DWORD value = otherwise;
    return SUCCEEDED(d3dGetRenderState(state, &value)) ? value : otherwise;
}

// Render target 0 is written whole by a clear or a cover reaching right and bottom: the viewport spans it
// and no scissor cuts it.
int WholeTarget0Writable(float right, float bottom) {
    if (!s_targets[0]) return 0;
    if (HeldRenderState(D3DRS_SCISSORTESTENABLE, 1)) return 0;
    D3DSURFACE_DESC desc{};
    D3DVIEWPORT9 viewport{};
    if (FAILED(s_targets[0]->GetDesc(&desc)) || FAILED(ZeD3DDevice->GetViewport(&viewport))) return 0;
    return right >= static_cast<float>(desc.Width) && bottom >= static_cast<float>(desc.Height) && viewport.X == 0 && viewport.Y == 0 && viewport.Width >= desc.Width && viewport.Height >= desc.Height;
}
}  // namespace

HRESULT ZeD3DLastResult() { return s_lastResult.load(std::memory_order_relaxed); }

void ZeD3DCheckResult(HRESULT result, const char* callName) {
    if (SUCCEEDED(result)) return;
    ZeConsoleD3DWarning(callName, DXGetErrorString9(result), DXGetErrorDescription9(result));
}

// Calls the device (a missing device is D3DERR_INVALIDDEVICE, reported like any failure), keeps the
// result and checks it.
#define ZE_D3D_CHECKED(name, call)                                           \
    HRESULT result = ZeD3DDevice ? ZeD3DDevice->call : D3DERR_INVALIDDEVICE; \
    s_lastResult.store(result, std::memory_order_relaxed);                   \
    if (result < 0) ZeD3DCheckResult(result, name);                          \
    return result

HRESULT d3dCreateDevice(IDirect3D9* d3d, UINT adapter, D3DDEVTYPE type, void* focusWindow, DWORD behaviourFlags,
                        D3DPRESENT_PARAMETERS* parameters) {
    IDirect3DDevice9* device = nullptr;
    HRESULT result =
        d3d ? d3d->CreateDevice(adapter, type, focusWindow, behaviourFlags, parameters, &device) : D3DERR_INVALIDCALL;
    s_lastResult.store(result, std::memory_order_relaxed);
    ZeD3DCheckResult(result, "d3dCreateDevice");
    ForgetTargets();
    if (SUCCEEDED(result)) {
        ZeD3DDevice = device;
        HoldStatesOf(device);
    }
    return result;
}

HRESULT d3dBeginScene() { ZE_D3D_CHECKED("d3dBeginScene", BeginScene()); }
HRESULT d3dEndScene() { ZE_D3D_CHECKED("d3dEndScene", EndScene()); }

HRESULT d3dClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) {
    const auto whole = [count] {
        return count == 0 && ZeD3DDevice && WholeTarget0Writable(kWholeTarget, kWholeTarget);
    };
    if (flags & D3DCLEAR_TARGET) {
        TargetsWritten();
        const bool depthToo = flags & D3DCLEAR_ZBUFFER;
        if ((colour == kZeOpaqueBlack || depthToo) && whole()) {
            if (colour == kZeOpaqueBlack) s_knownBlack = s_targets[0];
            if (depthToo) {
                s_justCleared = s_targets[0];
                s_clearedDepth = z;
            }
        }
    } else if ((flags & D3DCLEAR_ZBUFFER) && s_justCleared) {
        // The depth a just-cleared target holds changes whole, or in part (then it is no longer known).
        if (whole())
            s_clearedDepth = z;
        else
            s_justCleared = nullptr;
    }
    ZE_D3D_CHECKED("d3dClear", Clear(count, rects, flags, colour, z, stencil));
}

void ZeD3DNoteTargetCoveredBlack(float right, float bottom) {
    if (ZeD3DDevice && WholeTarget0Writable(right, bottom)) s_knownBlack = s_targets[0];
}

int ZeD3DKnownBlack(const IDirect3DSurface9* surface) { return surface && surface == s_knownBlack; }

void ZeD3DNoteTarget0Filled(float right, float bottom, float depth) {
    if (!ZeD3DDevice || !WholeTarget0Writable(right, bottom)) return;
    s_justCleared = s_targets[0];
    s_clearedDepth = depth;
}

int ZeD3DTarget0JustCleared(float* depth) {
    if (!s_justCleared || s_justCleared != s_targets[0]) return 0;
    if (depth) *depth = s_clearedDepth;
    return 1;
}

// Black stays black unless a colour channel is masked off or fog mixes in a colour other than black. Fog of
// a pre-transformed vertex goes by its depth: at depth 0 the exponential modes leave the colour whole, and
// linear fog does at any depth up to where it starts, when it ends at least a unit away.
int ZeD3DStatesKeepBlackAt(float z) {
    if ((HeldRenderState(D3DRS_COLORWRITEENABLE, 0) & D3DCOLORWRITEENABLE_ALL) != D3DCOLORWRITEENABLE_ALL) return 0;
    if (!HeldRenderState(D3DRS_FOGENABLE, 1) || (HeldRenderState(D3DRS_FOGCOLOR, 1) & 0x00FFFFFFu) == 0) return 1;
    DWORD mode = HeldRenderState(D3DRS_FOGTABLEMODE, D3DFOG_LINEAR);
    if (mode == D3DFOG_NONE) mode = HeldRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR);
    if (mode == D3DFOG_NONE) return 1;
    if (mode != D3DFOG_LINEAR) return z == 0.0f;
    const DWORD startBits = HeldRenderState(D3DRS_FOGSTART, 0), endBits = HeldRenderState(D3DRS_FOGEND, 0);
    float start, end;
    memcpy(&start, &startBits, sizeof start);
    memcpy(&end, &endBits, sizeof end);
    return start >= z && end >= 1.0f;
}

void ZeD3DForgetKnownBlack() {
    s_knownBlack = nullptr;
    s_justCleared = nullptr;
}

HRESULT d3dPresent(const RECT* source, const RECT* dest, void* destWindow, const void* dirtyRegion) {
    ZE_D3D_CHECKED("d3dPresent", Present(source, dest, destWindow, dirtyRegion));
}

HRESULT d3dReset(D3DPRESENT_PARAMETERS* parameters) {
    ForgetTargets();
    ZE_D3D_CHECKED("d3dReset", Reset(parameters));
}

HRESULT d3dGetDeviceCaps(D3DCAPS9* caps) { ZE_D3D_CHECKED("d3dGetDeviceCaps", GetDeviceCaps(caps)); }

HRESULT d3dCreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                         IDirect3DTexture9** texture, HANDLE* shared) {
    if (usage & D3DUSAGE_RENDERTARGET) s_knownBlack = s_justCleared = nullptr;
    ZE_D3D_CHECKED("d3dCreateTexture", CreateTexture(width, height, levels, usage, format, pool, texture, shared));
}

HRESULT d3dCreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                             IDirect3DCubeTexture9** texture, HANDLE* shared) {
    ZE_D3D_CHECKED("d3dCreateCubeTexture", CreateCubeTexture(edge, levels, usage, format, pool, texture, shared));
}

HRESULT d3dCreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                              HANDLE* shared) {
    ZE_D3D_CHECKED("d3dCreateVertexBuffer", CreateVertexBuffer(length, usage, fvf, pool, buffer, shared));
}

HRESULT d3dCreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, IDirect3DIndexBuffer9** buffer,
                             HANDLE* shared) {
    ZE_D3D_CHECKED("d3dCreateIndexBuffer", CreateIndexBuffer(length, usage, format, pool, buffer, shared));
}

HRESULT d3dCreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** declaration) {
    ZE_D3D_CHECKED("d3dCreateVertexDeclaration", CreateVertexDeclaration(elements, declaration));
}

HRESULT d3dCreateVertexShader(const char* source, IDirect3DVertexShader9** shader) {
    ZE_D3D_CHECKED("d3dCreateVertexShader", CreateVertexShader(source, shader));
}

HRESULT d3dCreatePixelShader(const char* source, IDirect3DPixelShader9** shader) {
    ZE_D3D_CHECKED("d3dCreatePixelShader", CreatePixelShader(source, shader));
}

HRESULT d3dGetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) {
    ZE_D3D_CHECKED("d3dGetBackBuffer", GetBackBuffer(swapChain, index, type, surface));
}

HRESULT d3dGetSwapChain(UINT index, IDirect3DSwapChain9** swapChain) {
    ZE_D3D_CHECKED("d3dGetSwapChain", GetSwapChain(index, swapChain));
}

HRESULT d3dGetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
    ZE_D3D_CHECKED("d3dGetRenderTarget", GetRenderTarget(index, surface));
}

HRESULT d3dSetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
    HRESULT result = ZeD3DDevice ? ZeD3DDevice->SetRenderTarget(index, surface) : D3DERR_INVALIDDEVICE;
    s_lastResult.store(result, std::memory_order_relaxed);
    if (result < 0) {
        ZeD3DCheckResult(result, "d3dSetRenderTarget");
        return result;
    }
    if (index < kTrackedTargets) s_targets[index] = surface;
    return result;
}

HRESULT d3dGetDepthStencilSurface(IDirect3DSurface9** surface) {
    ZE_D3D_CHECKED("d3dGetDepthStencilSurface", GetDepthStencilSurface(surface));
}

HRESULT d3dSetDepthStencilSurface(IDirect3DSurface9* surface) {
    ZE_D3D_CHECKED("d3dSetDepthStencilSurface", SetDepthStencilSurface(surface));
}

HRESULT d3dSetRenderTargetSurface(IDirect3DSurface9* surface, IDirect3DSurface9* depthStencil) {
    HRESULT target = d3dSetRenderTarget(0, surface);
    HRESULT depth = d3dSetDepthStencilSurface(depthStencil);
    return FAILED(target) ? target : depth;
}

HRESULT d3dGetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) {
    ZE_D3D_CHECKED("d3dGetRenderTargetData", GetRenderTargetData(renderTarget, destination));
}

HRESULT d3dStretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest, const RECT* destRect,
                       D3DTEXTUREFILTERTYPE filter) {
    if (dest == s_knownBlack) s_knownBlack = nullptr;
    if (dest == s_justCleared) s_justCleared = nullptr;
    ZE_D3D_CHECKED("d3dStretchRect", StretchRect(source, sourceRect, dest, destRect, filter));
}

HRESULT d3dGetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    ZE_D3D_CHECKED("d3dGetRenderState", GetRenderState(state, value));
}

HRESULT d3dSetRenderStateOnDevice(D3DRENDERSTATETYPE state, DWORD value) {
    ZE_D3D_CHECKED("d3dSetRenderState", SetRenderState(state, value));
}

HRESULT d3dSetSamplerStateOnDevice(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    ZE_D3D_CHECKED("d3dSetSamplerState", SetSamplerState(sampler, type, value));
}

void ZeD3DSetClampedLinearSamplers() {
    struct Setting {
        D3DSAMPLERSTATETYPE type;
        DWORD value;
    };
    static constexpr Setting kBlock[] = {{D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP},
                                         {D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP},
                                         {D3DSAMP_MAGFILTER, D3DTEXF_LINEAR},
                                         {D3DSAMP_MINFILTER, D3DTEXF_LINEAR},
                                         {D3DSAMP_MIPFILTER, D3DTEXF_NONE}};
    static_assert(D3D_SAMPLER_COUNT >= 8 && DWORD(D3DSAMP_MIPFILTER) < DWORD(D3D_SAMPLERSTATE_COUNT),
                  "the block fits the table");
    static uint32_t setAt;
    static int set;
    if (set && PlatD3DSamplerStateSerial() == setAt) return;
    // The values the device holds are read straight from its table, a sampler's five at once; only those
    // that differ reach the device, as d3dSetSamplerState would do one by one.
    const auto& held = ZeD3DHeld.sampler;
    auto rowHeld = [](const uint64_t* row) {
        return row[D3DSAMP_ADDRESSU] == D3DTADDRESS_CLAMP && row[D3DSAMP_ADDRESSV] == D3DTADDRESS_CLAMP &&
               row[D3DSAMP_MAGFILTER] == D3DTEXF_LINEAR && row[D3DSAMP_MINFILTER] == D3DTEXF_LINEAR &&
               row[D3DSAMP_MIPFILTER] == D3DTEXF_NONE;
    };
    int failed = 0;
    bool lastHeld = false;
    for (DWORD sampler = 0; sampler < 8; ++sampler) {
        lastHeld = rowHeld(held[sampler]);
        if (lastHeld) continue;
        for (const Setting& setting : kBlock) {
            lastHeld = held[sampler][setting.type] == setting.value;
            if (!lastHeld) failed |= FAILED(d3dSetSamplerStateOnDevice(sampler, setting.type, setting.value));
        }
    }
    if (lastHeld) ZeD3DLastResultHeld.store(D3D_OK, std::memory_order_relaxed);
    // A failed set (no device, a lost one) leaves the block to be made again next time.
    set = !failed;
    setAt = PlatD3DSamplerStateSerial();
}

HRESULT d3dSetTextureStageStateOnDevice(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    ZE_D3D_CHECKED("d3dSetTextureStageState", SetTextureStageState(stage, type, value));
}

HRESULT d3dSetTexture(DWORD stage, IDirect3DBaseTexture9* texture) {
    ZE_D3D_CHECKED("d3dSetTexture", SetTexture(stage, texture));
}

HRESULT d3dSetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
    ZE_D3D_CHECKED("d3dSetTransform", SetTransform(state, matrix));
}

HRESULT d3dGetViewport(D3DVIEWPORT9* viewport) { ZE_D3D_CHECKED("d3dGetViewport", GetViewport(viewport)); }
HRESULT d3dSetViewport(const D3DVIEWPORT9* viewport) { ZE_D3D_CHECKED("d3dSetViewport", SetViewport(viewport)); }
HRESULT d3dSetMaterial(const D3DMATERIAL9* material) { ZE_D3D_CHECKED("d3dSetMaterial", SetMaterial(material)); }

HRESULT d3dSetSoftwareVertexProcessing(BOOL software) {
    ZE_D3D_CHECKED("d3dSetSoftwareVertexProcessing", SetSoftwareVertexProcessing(software));
}

HRESULT d3dSetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) {
    ZE_D3D_CHECKED("d3dSetVertexDeclaration", SetVertexDeclaration(declaration));
}

HRESULT d3dSetStreamSourceOnDevice(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    HRESULT result = ZeD3DDevice ? ZeD3DDevice->SetStreamSource(stream, buffer, offset, stride) : D3DERR_INVALIDDEVICE;
    s_lastResult.store(result, std::memory_order_relaxed);
    if (stream == 0)
        s_stream0 = SUCCEEDED(result) && buffer ? ZeD3DStreamBinding{buffer, offset, stride} : ZeD3DStreamBinding{};
    if (result < 0) ZeD3DCheckResult(result, "d3dSetStreamSource");
    return result;
}

HRESULT d3dSetIndicesOnDevice(IDirect3DIndexBuffer9* buffer) {
    HRESULT result = ZeD3DDevice ? ZeD3DDevice->SetIndices(buffer) : D3DERR_INVALIDDEVICE;
    s_lastResult.store(result, std::memory_order_relaxed);
    s_indices = SUCCEEDED(result) ? buffer : nullptr;
    if (result < 0) ZeD3DCheckResult(result, "d3dSetIndices");
    return result;
}

HRESULT d3dSetVertexShader(IDirect3DVertexShader9* shader) {
    ZE_D3D_CHECKED("d3dSetVertexShader", SetVertexShader(shader));
}

HRESULT d3dSetPixelShader(IDirect3DPixelShader9* shader) {
    ZE_D3D_CHECKED("d3dSetPixelShader", SetPixelShader(shader));
}

// The device counts these sets, so an effect sends its registers whole at its next pass.
HRESULT d3dSetVertexShaderConstantF(UINT start, const float* data, UINT count) {
    ZE_D3D_CHECKED("d3dSetVertexShaderConstantF", SetVertexShaderConstantF(start, data, count));
}

HRESULT d3dSetPixelShaderConstantF(UINT start, const float* data, UINT count) {
    ZE_D3D_CHECKED("d3dSetPixelShaderConstantF", SetPixelShaderConstantF(start, data, count));
}

HRESULT d3dDrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    TargetsWritten();
    ZE_D3D_CHECKED("d3dDrawPrimitive", DrawPrimitive(type, startVertex, primitiveCount));
}

HRESULT d3dDrawIndexedPrimitiveOnDevice(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                        UINT startIndex, UINT primitiveCount) {
    TargetsWritten();
    ZE_D3D_CHECKED("d3dDrawIndexedPrimitive",
                   DrawIndexedPrimitive(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount));
}

HRESULT d3dDrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
    TargetsWritten();
    s_stream0 = {};  // the device unbinds stream 0 after a user-pointer draw
    ZE_D3D_CHECKED("d3dDrawPrimitiveUP", DrawPrimitiveUP(type, primitiveCount, vertices, stride));
}

BOOL d3dShowCursor(BOOL show) { return ZeD3DDevice ? ZeD3DDevice->ShowCursor(show) : 0; }

HRESULT d3dSetFVF(DWORD) {
    ZE_ERROR("u are not allowed to use SetFVF anymore, use ZeWin32SetVertexDeclaration instead");
    return D3DERR_INVALIDCALL;
}

HRESULT ZeD3DTestCooperativeLevel() { return ZeD3DDevice ? ZeD3DDevice->TestCooperativeLevel() : D3DERR_INVALIDDEVICE; }

void ZeD3DReleaseDevice() {
    ForgetTargets();
    HoldStatesOf(nullptr);
    ZeD3DRelease(&ZeD3DDevice);
}

void ZeD3DSetGammaRamp(const D3DGAMMARAMP* ramp) {
    if (ZeD3DDevice) ZeD3DDevice->SetGammaRamp(0, 0, ramp);
}

HRESULT d3dLockVertexBufferRange(IDirect3DVertexBuffer9* buffer, UINT offset, UINT size, void** data, DWORD flags) {
    return buffer ? buffer->Lock(offset, size, data, flags) : D3DERR_INVALIDCALL;
}

HRESULT d3dUnlockVertexBuffer(IDirect3DVertexBuffer9* buffer) { return buffer ? buffer->Unlock() : D3DERR_INVALIDCALL; }

HRESULT d3dLockIndexBufferRange(IDirect3DIndexBuffer9* buffer, UINT offset, UINT size, void** data, DWORD flags) {
    return buffer ? buffer->Lock(offset, size, data, flags) : D3DERR_INVALIDCALL;
}

HRESULT d3dUnlockIndexBuffer(IDirect3DIndexBuffer9* buffer) { return buffer ? buffer->Unlock() : D3DERR_INVALIDCALL; }
