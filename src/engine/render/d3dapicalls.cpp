// Support routines of the Direct3D layer: locks, the primitive map, the render-target table and switch,
// the water-table stream.
#include "engine/render/d3dapicalls.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeviewport.h"
#include "engine/render/zecamera.h"
#include "engine/render/zetex.h"

// ---------------------------------------------------------------------------------------------------
// Locks.

void* ZedxFw_LockVB(IDirect3DVertexBuffer9* buffer) { return ZedxFw_LockVBRange(buffer, 0, 0); }

// An offset and size of 0 lock the whole buffer. The flags are 0, so Direct3D may wait until the
// device has finished with the buffer.
void* ZedxFw_LockVBRange(IDirect3DVertexBuffer9* buffer, UINT offset, UINT size) {
    void* data = nullptr;
    if (!buffer || FAILED(buffer->Lock(offset, size, &data, 0))) {
        ZE_ERROR("Failed to  pVertexBuffer->Lock");
        return nullptr;
    }
    return data;
}

// A null buffer is passed over without a report, and the result is 0 even when the unlock fails:
// the error text is the only sign of it.
int ZedxFw_UnlockVB(IDirect3DVertexBuffer9* buffer) {
    if (buffer && FAILED(buffer->Unlock())) ZE_ERROR("Failed to  pVertexBuffer->Unlock");
    return 0;
}

// The flags go to the device unchanged, so the caller decides whether old contents are discarded
// or kept.
void* ZedxFw_LockIB(IDirect3DIndexBuffer9* buffer, DWORD flags) {
    void* data = nullptr;
    if (!buffer || FAILED(buffer->Lock(0, 0, &data, flags))) {
        ZE_ERROR("Failed to  pIndexBuffer->Lock");
        return nullptr;
    }
    return data;
}

int ZedxFw_UnlockIB(IDirect3DIndexBuffer9* buffer) {
    if (buffer && FAILED(buffer->Unlock())) ZE_ERROR("Failed to  pIndexBuffer->Unlock");
    return 0;
}

HRESULT ZedxFw_LockTexture(IDirect3DTexture9* texture, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                           DWORD flags) {
    // A null texture has nothing to lock; answering success would hand the caller no bits to write.
    HRESULT result = texture ? texture->LockRect(level, locked, rect, flags) : D3DERR_INVALIDCALL;
    if (FAILED(result)) ZE_ERROR("Failed to  pTexture->LockRect");
    return result;
}

HRESULT ZedxFw_UnlockTexture(IDirect3DTexture9* texture, UINT level) {
    // Unlike the lock, a null texture counts as success here, since there is nothing to undo.
    if (!texture) return D3D_OK;
    HRESULT result = texture->UnlockRect(level);
    if (FAILED(result)) ZE_ERROR("Failed to  pTexture->UnlockRect");
    return result;
}

HRESULT d3dGetSurfaceLevel(IDirect3DTexture9* texture, UINT level, IDirect3DSurface9** surface) {
    *surface = nullptr;
    // The output is already null at this point, so callers such as ZedxFw_SetRenderTargetTexture
    // can test the surface instead of the result. The surface argument itself must not be null.
    if (!texture) {
        ZE_WARNING("d3dGetSurfaceLevel - no texture");
        return D3DERR_INVALIDCALL;
    }
    HRESULT result = texture->GetSurfaceLevel(level, surface);
    if (FAILED(result)) {
        ZE_ERROR("Failed to d3dGetSurfaceLevel");
        *surface = nullptr;
    }
    return result;
}

// All callers share the one record, so copy what must outlast the next call, and do not call this
// from two threads at once. A null texture is not reported, a failed query is.
D3DSURFACE_DESC* d3dGetLevelDesc(IDirect3DTexture9* texture, UINT level) {
    static D3DSURFACE_DESC desc;
    if (!texture) return nullptr;
    if (FAILED(texture->GetLevelDesc(level, &desc))) {
        ZE_ERROR("Failed to d3dGetLevelDesc");
        return nullptr;
    }
    return &desc;
}

int ZedxFw_SafeRelease(IDirect3DObject9* object) {
    if (object) object->Release();
    return 0;
}

// The point list is a valid device type, so the caller can carry on with the value after the
// report.
D3DPRIMITIVETYPE ZedxFw_UnknownPrimType() {
    ZE_ERROR("ZedxFw_GetD3DPrimType : Unknown primitive type!");
    return D3DPT_POINTLIST;
}

// ---------------------------------------------------------------------------------------------------
// The render-target table and the switch.

namespace {

ZeRenderTarget s_targets[ZE_RENDER_TARGET_COUNT];
// These two hold references. Direct3D 9 refuses a device reset while a back buffer is still
// referenced, so both must be released before one.
IDirect3DSwapChain9* s_swapChain;
IDirect3DSurface9* s_swapBackBuffer;
// Holds a texture id, not an index into s_targets; the switch below does not consult that table.
int s_currentTarget = ZE_TID_SCREEN;

}  // namespace

void ZedxFw_RenderTargetTableRelease() {
    ZeD3DRelease(&s_swapBackBuffer);
    ZeD3DRelease(&s_swapChain);
    // Record 0 only borrows the back buffer's pointer, so it must not outlive the reference
    // released above.
    s_targets[0].surface = nullptr;
}

void ZedxFw_RenderTargetTableInit() {
    ZedxFw_RenderTargetTableRelease();
    memset(s_targets, 0, sizeof s_targets);
    // Zeroed first, so record 0 gets size 0 by 0 and D3DFMT_UNKNOWN when the swap chain or its
    // back buffer cannot be had.
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(d3dGetSwapChain(0, &s_swapChain)) &&
        SUCCEEDED(s_swapChain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &s_swapBackBuffer)))
        s_swapBackBuffer->GetDesc(&desc);
    s_targets[0] = ZeRenderTarget{1, -1, (int)desc.Width, (int)desc.Height, desc.Format, s_swapBackBuffer, 0};
    // Each record links to its neighbours and -1 ends the chain: record 1 has next 2 and previous
    // 0, record 15 has next -1 and previous 14.
    for (int i = 1; i < ZE_RENDER_TARGET_COUNT; ++i)
        s_targets[i] = ZeRenderTarget{i + 1 < ZE_RENDER_TARGET_COUNT ? i + 1 : -1, i - 1, 0, 0, D3DFMT_UNKNOWN, nullptr, 0};
}

const ZeRenderTarget* ZedxFw_RenderTargetTable() { return s_targets; }

int ZedxFw_SetRenderTarget(int tid) {
    return ZedxFw_SetRenderTargetTexture(tid, tid == ZE_TID_SCREEN ? nullptr : ZeTexGetD3DTexture(tid));
}

// Both branches switch the device and work out the new size, then share the code that applies it
// to the screen size and the viewport. The texture's surface is fetched before anything changes,
// so a failure returns 0 with the old target still current.
int ZedxFw_SetRenderTargetTexture(int tid, IDirect3DTexture9* texture) {
    int width, height;
    if (tid != ZE_TID_SCREEN) {
        IDirect3DSurface9* surface = nullptr;
        d3dGetSurfaceLevel(texture, 0, &surface);
        if (!surface) {
            ZE_ERROR("ZedxFw_SetRenderTarget - texture %d has no surface to draw into", tid);
            return 0;
        }
        s_currentTarget = tid;
        d3dSetRenderTarget(0, surface);
        // Direct3D 9 wants a depth surface at least as large as the target, and the screen's may
        // be smaller than the texture. Drawing off screen therefore has no depth test.
        d3dSetDepthStencilSurface(nullptr);
        D3DSURFACE_DESC desc{};
        surface->GetDesc(&desc);
        width = (int)desc.Width;
        height = (int)desc.Height;
        // Drops the reference d3dGetSurfaceLevel handed over; the device keeps its own on a bound
        // target.
        surface->Release();
    } else {
        s_currentTarget = tid;
        d3dSetRenderTargetSurface(ZeD3DFrameSurface(), ZeD3DCoreGet()->depthStencil);
        ZeCameraSetCurrentAspect(0.75f);
        // The size comes from the presentation parameters here, not from the surface being bound.
        width = (int)ZeD3DCoreGet()->presentation.BackBufferWidth;
        height = (int)ZeD3DCoreGet()->presentation.BackBufferHeight;
    }
    ZeScreenSizeSet(width, height);
    // Must follow the target switch, because Direct3D 9 resets the viewport when render target 0
    // is set. The viewport covers the whole target with the full depth range 0 to 1.
    D3DVIEWPORT9 viewport = {0, 0, (DWORD)width, (DWORD)height, 0.0f, 1.0f};
    d3dSetViewport(&viewport);
    ZeViewportSetSize(width, height);
    ZeViewportFlush();
    return 1;
}

int ZedxFw_GetRenderTarget() { return s_currentTarget; }

int ZedxFw_DrawingOffScreen() { return s_currentTarget != ZE_TID_SCREEN; }

// ---------------------------------------------------------------------------------------------------
// The water-table stream.

namespace {

enum { kWaterBufferBytes = 12000, kWaterLockBytes = 8192, kWaterVertexStride = 36 };
IDirect3DVertexBuffer9* s_waterStream;

}  // namespace

// The buffer lives in the default pool, and a device reset fails while such a buffer still exists.
void ZedxFw_WaterTableRelease() { ZeD3DRelease(&s_waterStream); }

// Copies one small value per vertex out of the model's buffer into a second stream. Both buffers
// are locked together during the copy, so each early return has to undo the locks already taken.
int ZedxFw_WaterTableStream(IDirect3DVertexBuffer9* vertices, int firstVertex, int vertexCount) {
    if (!vertices || firstVertex < 0 || vertexCount <= 0) return 0;
    if (!s_waterStream &&
        FAILED(d3dCreateVertexBuffer(kWaterBufferBytes, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT,
                                     &s_waterStream, nullptr)))
        return 0;
    // The lock holds 8,192 bytes: one float for each of at most 2,048 vertices.
    const int capacity = kWaterLockBytes / 4;
    // Cut before the byte range is worked out, so only vertices that will be copied are locked:
    // 3000 become 2048, and the rest get no new value.
    if (vertexCount > capacity) {
        ZE_ERROR("ZedxFw_WaterTableStream - %d vertices, the water table holds %d", vertexCount, capacity);
        vertexCount = capacity;
    }
    // The first vertex comes from a model's draw fields: its byte offset can pass the 32-bit range.
    const int64_t from = int64_t(kWaterVertexStride) * firstVertex, bytes = int64_t(kWaterVertexStride) * vertexCount;
    // Both products are 64-bit, so they cannot overflow before the test. One vertex at 119304646
    // ends at byte 4294967292 and passes; one at 119304647 ends 36 bytes later and is refused.
    if (from + bytes > int64_t(UINT32_MAX)) {
        ZE_ERROR("ZedxFw_WaterTableStream - vertices from %d pass any vertex buffer", firstVertex);
        return 0;
    }
    const uint8_t* source = (const uint8_t*)ZedxFw_LockVBRange(vertices, (UINT)from, (UINT)bytes);
    if (!source) return 0;
    float* table = (float*)ZedxFw_LockVBRange(s_waterStream, 0, kWaterLockBytes);
    if (!table) {
        // The source is already locked here and would stay so without this.
        ZedxFw_UnlockVB(vertices);
        return 0;
    }
    // The source pointer already stands at firstVertex, so table[0] belongs to that vertex and not
    // to vertex 0 of the buffer. The mask gives 0 to 31: a byte of 0xE7 becomes 7.0. For i = 2 the
    // byte read is 2 * 36 + 16 = 88.
    for (int i = 0; i < vertexCount; ++i) table[i] = (float)(source[i * kWaterVertexStride + 16] & 0x1F);
    // Both buffers are unlocked before the bind, since Direct3D must not draw from a locked one.
    ZedxFw_UnlockVB(s_waterStream);
    ZedxFw_UnlockVB(vertices);
    return SUCCEEDED(d3dSetStreamSource(1, s_waterStream, 0, 4));
}
