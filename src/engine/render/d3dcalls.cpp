// The checked device calls and the screenshot writer.
#include "engine/render/d3dcalls.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/d3dcore.h"
#include "platform/dxerr9.h"

IDirect3DDevice9* ZeD3DDevice = nullptr;

static std::atomic<HRESULT> s_lastResult{D3D_OK};

HRESULT ZeD3DLastResult() { return s_lastResult.load(std::memory_order_relaxed); }

void ZeD3DCheckResult(HRESULT result, const char* callName) {
    if (SUCCEEDED(result)) return;
    ZeConsoleD3DWarning(callName, DXGetErrorString9(result), DXGetErrorDescription9(result));
}

// Calls the device (a missing device is D3DERR_INVALIDDEVICE, reported like any failure), keeps the
// result and checks it.
#define ZE_D3D_CHECKED(name, call)                                                   \
    HRESULT result = ZeD3DDevice ? ZeD3DDevice->call : D3DERR_INVALIDDEVICE;         \
    s_lastResult.store(result, std::memory_order_relaxed);                           \
    if (result < 0) ZeD3DCheckResult(result, name);                                  \
    return result

HRESULT d3dCreateDevice(UINT adapter, D3DDEVTYPE type, void* focusWindow, DWORD behaviourFlags,
                        D3DPRESENT_PARAMETERS* parameters) {
    IDirect3D9* d3d = ZeD3DCoreGet()->d3d;
    IDirect3DDevice9* device = nullptr;
    HRESULT result = d3d ? d3d->CreateDevice(adapter, type, focusWindow, behaviourFlags, parameters, &device)
                         : D3DERR_INVALIDCALL;
    s_lastResult.store(result, std::memory_order_relaxed);
    ZeD3DCheckResult(result, "d3dCreateDevice");
    if (SUCCEEDED(result)) ZeD3DDevice = device;
    return result;
}

HRESULT d3dBeginScene() { ZE_D3D_CHECKED("d3dBeginScene", BeginScene()); }
HRESULT d3dEndScene() { ZE_D3D_CHECKED("d3dEndScene", EndScene()); }

HRESULT d3dClear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z, DWORD stencil) {
    ZE_D3D_CHECKED("d3dClear", Clear(count, rects, flags, colour, z, stencil));
}

HRESULT d3dPresent(const RECT* source, const RECT* dest, void* destWindow, const void* dirtyRegion) {
    ZE_D3D_CHECKED("d3dPresent", Present(source, dest, destWindow, dirtyRegion));
}

HRESULT d3dReset(D3DPRESENT_PARAMETERS* parameters) { ZE_D3D_CHECKED("d3dReset", Reset(parameters)); }

HRESULT d3dGetDeviceCaps(D3DCAPS9* caps) { ZE_D3D_CHECKED("d3dGetDeviceCaps", GetDeviceCaps(caps)); }

HRESULT d3dCreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                         IDirect3DTexture9** texture, HANDLE* shared) {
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

HRESULT d3dCreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                             IDirect3DIndexBuffer9** buffer, HANDLE* shared) {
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
    ZE_D3D_CHECKED("d3dSetRenderTarget", SetRenderTarget(index, surface));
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

HRESULT d3dStretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                       const RECT* destRect, D3DTEXTUREFILTERTYPE filter) {
    ZE_D3D_CHECKED("d3dStretchRect", StretchRect(source, sourceRect, dest, destRect, filter));
}

HRESULT d3dGetRenderState(D3DRENDERSTATETYPE state, DWORD* value) {
    ZE_D3D_CHECKED("d3dGetRenderState", GetRenderState(state, value));
}

HRESULT d3dSetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
    ZE_D3D_CHECKED("d3dSetRenderState", SetRenderState(state, value));
}

HRESULT d3dSetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    ZE_D3D_CHECKED("d3dSetSamplerState", SetSamplerState(sampler, type, value));
}

HRESULT d3dSetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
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

HRESULT d3dSetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
    ZE_D3D_CHECKED("d3dSetStreamSource", SetStreamSource(stream, buffer, offset, stride));
}

HRESULT d3dSetIndices(IDirect3DIndexBuffer9* buffer) { ZE_D3D_CHECKED("d3dSetIndices", SetIndices(buffer)); }

HRESULT d3dSetVertexShader(IDirect3DVertexShader9* shader) {
    ZE_D3D_CHECKED("d3dSetVertexShader", SetVertexShader(shader));
}

HRESULT d3dSetPixelShader(IDirect3DPixelShader9* shader) { ZE_D3D_CHECKED("d3dSetPixelShader", SetPixelShader(shader)); }

HRESULT d3dSetVertexShaderConstantF(UINT start, const float* data, UINT count) {
    ZE_D3D_CHECKED("d3dSetVertexShaderConstantF", SetVertexShaderConstantF(start, data, count));
}

HRESULT d3dSetPixelShaderConstantF(UINT start, const float* data, UINT count) {
    ZE_D3D_CHECKED("d3dSetPixelShaderConstantF", SetPixelShaderConstantF(start, data, count));
}

HRESULT d3dDrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    ZE_D3D_CHECKED("d3dDrawPrimitive", DrawPrimitive(type, startVertex, primitiveCount));
}

HRESULT d3dDrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                UINT startIndex, UINT primitiveCount) {
    ZE_D3D_CHECKED("d3dDrawIndexedPrimitive",
                   DrawIndexedPrimitive(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount));
}

HRESULT d3dDrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices, UINT stride) {
    ZE_D3D_CHECKED("d3dDrawPrimitiveUP", DrawPrimitiveUP(type, primitiveCount, vertices, stride));
}

BOOL d3dShowCursor(BOOL show) { return ZeD3DDevice ? ZeD3DDevice->ShowCursor(show) : 0; }

HRESULT d3dSetFVF(DWORD) {
    ZE_ERROR("u are not allowed to use SetFVF anymore, use ZeWin32SetVertexDeclaration instead");
    return D3DERR_INVALIDCALL;
}

HRESULT ZeD3DTestCooperativeLevel() { return ZeD3DDevice ? ZeD3DDevice->TestCooperativeLevel() : D3DERR_INVALIDDEVICE; }

void ZeD3DReleaseDevice() { ZeD3DRelease(&ZeD3DDevice); }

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

// ---------------------------------------------------------------------------------------------------
// Screenshots.

namespace {

ZeScreenShotSizeHook s_sizeHook;

enum { kBmpHeaderBytes = 54, kMaxShotNumber = 9999 };

void Put16(uint8_t* p, uint16_t v) { memcpy(p, &v, 2); }
void Put32(uint8_t* p, uint32_t v) { memcpy(p, &v, 4); }

void BuildBmpHeaders(uint8_t* h, uint32_t width, uint32_t height) {
    uint32_t imageBytes = width * height * 4;
    memset(h, 0, kBmpHeaderBytes);
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, imageBytes + kBmpHeaderBytes);
    Put32(h + 10, kBmpHeaderBytes);
    Put32(h + 14, 40);
    Put32(h + 18, width);
    Put32(h + 22, height);
    Put16(h + 26, 1);
    Put16(h + 28, 32);
    Put32(h + 34, imageBytes);
    Put32(h + 38, 1);
    Put32(h + 42, 1);
}

// One row of the copy in 32 bits: 32-bit formats as stored, 16-bit formats widened.
void WidenRow(const uint8_t* in, D3DFORMAT format, UINT width, uint32_t* out) {
    for (UINT x = 0; x < width; ++x) {
        uint16_t v;
        memcpy(&v, in + 2 * x, 2);
        uint32_t r, g, b, a = 0xFF;
        if (format == D3DFMT_R5G6B5) {
            r = (v >> 11) & 0x1F, g = (v >> 5) & 0x3F, b = v & 0x1F;
            r = (r << 3) | (r >> 2), g = (g << 2) | (g >> 4), b = (b << 3) | (b >> 2);
        } else {
            r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
            r = (r << 3) | (r >> 2), g = (g << 3) | (g >> 2), b = (b << 3) | (b >> 2);
            if (format == D3DFMT_A1R5G5B5) a = (v & 0x8000) ? 0xFF : 0;
        }
        out[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

}  // namespace

void ZeScreenShotSetSizeHook(ZeScreenShotSizeHook hook) { s_sizeHook = hook; }

namespace {

// The length of a host file, 0 when it does not exist.
int HostFileLength(const char* name) {
    ZeFileHandle file = ZeFileOpenHost(name, ZE_FILE_READ);
    if (!file) return 0;
    int length = ZeFileSize(file);
    ZeFileClose(file);
    return length;
}

// Writes render target 0 to fileName, or, with base, to the first free "%s_pc%03d.bmp". Returns the
// number written (0 for a given name), -1 on failure.
int WriteScreenShot(const char* base, const char* fileName) {
    IDirect3DSurface9* target = nullptr;
    if (FAILED(d3dGetRenderTarget(0, &target))) {
        ZE_ERROR("ZeScreenShot - there is no render target to copy");
        return -1;
    }
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    int wide = desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8;
    int narrow = desc.Format == D3DFMT_R5G6B5 || desc.Format == D3DFMT_X1R5G5B5 || desc.Format == D3DFMT_A1R5G5B5;
    if (!wide && !narrow) {
        ZE_ERROR("ZeScreenShot - render target format %u cannot be written as a 32-bit bitmap", desc.Format);
        target->Release();
        return -1;
    }
    if (s_sizeHook) s_sizeHook((int)desc.Width, (int)desc.Height);

    IDirect3DTexture9* copy = nullptr;
    IDirect3DSurface9* copySurface = nullptr;
    int number = fileName ? 0 : -1;
    char name[512];
    ZeFileHandle file = 0;
    uint32_t* row = nullptr;
    D3DLOCKED_RECT locked{};
    int lockedCopy = 0, written = 0;

    if (FAILED(d3dCreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr)) ||
        FAILED(d3dGetSurfaceLevel(copy, 0, &copySurface))) {
        ZE_ERROR("ZeScreenShot - no system-memory copy of %ux%u could be made", desc.Width, desc.Height);
        goto done;
    }
    if (fileName) {
        snprintf(name, sizeof name, "%s", fileName);
    } else {
        for (int n = 0; n <= kMaxShotNumber; ++n) {
            snprintf(name, sizeof name, "%s_pc%03d.bmp", base, n);
            if (HostFileLength(name) < 1) {
                number = n;
                break;
            }
        }
        if (number < 0) {
            ZE_ERROR("ZeScreenShot - every number up to %d of \"%s\" is taken", (int)kMaxShotNumber, base);
            goto done;
        }
    }
    if (FAILED(d3dGetRenderTargetData(target, copySurface))) {
        ZE_ERROR("ZeScreenShot - the render target could not be read back");
        goto done;
    }
    if (FAILED(ZedxFw_LockTexture(copy, 0, &locked, nullptr, D3DLOCK_READONLY))) goto done;
    lockedCopy = 1;
    file = ZeFileOpen(name, ZE_FILE_WRITE);
    if (!file) {
        ZE_ERROR("ZeScreenShot - cannot write \"%s\"", name);
        goto done;
    }
    {
        uint8_t headers[kBmpHeaderBytes];
        BuildBmpHeaders(headers, desc.Width, desc.Height);
        const int rowBytes = (int)(desc.Width * 4);
        int ok = ZeFileWrite(file, headers, kBmpHeaderBytes) == kBmpHeaderBytes;
        if (narrow) row = (uint32_t*)ZE_ALLOC(rowBytes);
        if (narrow && !row) ok = 0;
        for (int y = (int)desc.Height - 1; ok && y >= 0; --y) {
            const uint8_t* bits = (const uint8_t*)locked.pBits + (size_t)y * locked.Pitch;
            if (narrow) {
                WidenRow(bits, desc.Format, desc.Width, row);
                bits = (const uint8_t*)row;
            }
            ok = ZeFileWrite(file, bits, rowBytes) == rowBytes;
        }
        // A replacing write keeps the old file unless every write and the close succeeded.
        written = ZeFileClose(file) && ok;
        if (!written) ZE_ERROR("ZeScreenShot - writing \"%s\" failed", name);
    }

done:
    if (row) ZE_FREE(row);
    if (lockedCopy) ZedxFw_UnlockTexture(copy, 0);
    ZeD3DRelease(&copySurface);
    ZeD3DRelease(&copy);
    target->Release();
    return written ? number : -1;
}

}  // namespace

int ZeScreenShot(const char* base) { return base ? WriteScreenShot(base, nullptr) : -1; }

int ZeScreenShotFile(const char* fileName) { return fileName ? WriteScreenShot(nullptr, fileName) : -1; }
