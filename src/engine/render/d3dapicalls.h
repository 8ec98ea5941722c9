// Support routines of the Direct3D layer: buffer, texture and surface locks with their error texts,
// the engine-to-device primitive map, the render-target table of the swap chain and the render-target
// switch, the water-table stream, and null-safe release.
#pragma once

#include "platform/d3d9.h"

// Vertex-buffer locks: the whole buffer, or size bytes from offset. Null on failure (reported).
void* ZedxFw_LockVB(IDirect3DVertexBuffer9* buffer);
void* ZedxFw_LockVBRange(IDirect3DVertexBuffer9* buffer, UINT offset, UINT size);
// Returns 0.
int ZedxFw_UnlockVB(IDirect3DVertexBuffer9* buffer);
// The whole index buffer with the lock flags; null on failure (reported).
void* ZedxFw_LockIB(IDirect3DIndexBuffer9* buffer, DWORD flags);
int ZedxFw_UnlockIB(IDirect3DIndexBuffer9* buffer);

// Texture locks. A failure is the error "Failed to  pTexture->LockRect" (or "...->UnlockRect") and the
// device's result is returned. A null texture cannot be locked: D3DERR_INVALIDCALL (reported).
HRESULT ZedxFw_LockTexture(IDirect3DTexture9* texture, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                           DWORD flags);
HRESULT ZedxFw_UnlockTexture(IDirect3DTexture9* texture, UINT level);
// A level's surface (a reference the caller releases). Failure: the error "Failed to d3dGetSurfaceLevel";
// a null texture: a warning; both leave *surface null.
HRESULT d3dGetSurfaceLevel(IDirect3DTexture9* texture, UINT level, IDirect3DSurface9** surface);
// A level's description in one static record (overwritten by the next call); null for a null texture
// or a failure ("Failed to d3dGetLevelDesc").
D3DSURFACE_DESC* d3dGetLevelDesc(IDirect3DTexture9* texture, UINT level);
// Releases the object when there is one. Returns 0.
int ZedxFw_SafeRelease(IDirect3DObject9* object);

// Engine primitive types: 0 point list; 1, 4 line list; 2, 5 triangle list; 3, 6 triangle strip. Any
// other value is the error "ZedxFw_GetD3DPrimType : Unknown primitive type!" and gives a point list.
// The report of an unknown type; a point list.
D3DPRIMITIVETYPE ZedxFw_UnknownPrimType();
inline D3DPRIMITIVETYPE ZedxFw_GetD3DPrimType(int engineType) {
    // Loaders map every primitive block they read: a table, not a call.
    static constexpr D3DPRIMITIVETYPE kTypes[7] = {D3DPT_POINTLIST,     D3DPT_LINELIST, D3DPT_TRIANGLELIST,
                                                   D3DPT_TRIANGLESTRIP, D3DPT_LINELIST, D3DPT_TRIANGLELIST,
                                                   D3DPT_TRIANGLESTRIP};
    return static_cast<unsigned>(engineType) < 7 ? kTypes[engineType] : ZedxFw_UnknownPrimType();
}

// The render-target table: record 0 the swap chain's back buffer, records 1 to 15 a free chain.
struct ZeRenderTarget {
    int next;
    int previous;
    int width;
    int height;
    D3DFORMAT format;
    IDirect3DSurface9* surface;
    int spare;
};
enum { ZE_RENDER_TARGET_COUNT = 16 };

// Takes swap chain 0 and its back buffer (releasing what was held) and fills the table.
void ZedxFw_RenderTargetTableInit();
// Releases the held swap chain and back buffer (before a device reset).
void ZedxFw_RenderTargetTableRelease();
const ZeRenderTarget* ZedxFw_RenderTargetTable();

// The screen's texture id: switching to it draws into the scene texture again.
enum { ZE_TID_SCREEN = 1 };
// Switches render target 0 to a texture (tid other than 1: no depth-stencil surface) or back to the
// screen (tid 1: the frame's target, ZeD3DFrameSurface, with the core's depth-stencil surface, camera
// aspect 0.75). The
// target's size becomes ZeScreenWidth / ZeScreenHeight and the viewport. Returns 1, or 0 when the
// texture has no surface (nothing changes then).
int ZedxFw_SetRenderTarget(int tid);
// The same switch with the texture given (tid is remembered as the current target).
int ZedxFw_SetRenderTargetTexture(int tid, IDirect3DTexture9* texture);
// The texture id last switched to (1 at start).
int ZedxFw_GetRenderTarget();
// 1 while render target 0 is a texture rather than the screen.
int ZedxFw_DrawingOffScreen();

// The water-table stream: one float per vertex, the low 5 bits of byte 16 of each 36-byte vertex from
// firstVertex on, written into a 12,000-byte dynamic buffer (made on first use) and bound as stream 1
// with a stride of 4. At most 2,048 vertices fit the locked 8,192 bytes; more are reported and left out.
// Returns 1 when the stream is bound.
int ZedxFw_WaterTableStream(IDirect3DVertexBuffer9* vertices, int firstVertex, int vertexCount);
// Releases the stream buffer (before a device reset).
void ZedxFw_WaterTableRelease();
