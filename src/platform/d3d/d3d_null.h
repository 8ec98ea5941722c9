// The "null" back end of the Direct3D stand-in: no GPU and no window. Resources keep real memory
// (locks, clears, StretchRect and render-target read-back work on it; clears are written when the bytes
// are read), state is kept so every Get returns what was Set, and the device records its calls for
// tests. Tests can script failures: the cooperative level, a failing CreateDevice, BeginScene or any
// other call.
//
// Everything here is for tests and tools; the engine never calls it.
#pragma once

#include "platform/d3d9.h"

// The calls a script can fail and the recorder counts.
enum NullD3DCall {
    NULLD3D_CREATEDEVICE,
    NULLD3D_RESET,
    NULLD3D_PRESENT,
    NULLD3D_BEGINSCENE,
    NULLD3D_ENDSCENE,
    NULLD3D_CLEAR,
    NULLD3D_GETSWAPCHAIN,
    NULLD3D_GETBACKBUFFER,
    NULLD3D_GETRENDERTARGET,
    NULLD3D_SETRENDERTARGET,
    NULLD3D_GETDEPTHSTENCILSURFACE,
    NULLD3D_SETDEPTHSTENCILSURFACE,
    NULLD3D_GETRENDERTARGETDATA,
    NULLD3D_STRETCHRECT,
    NULLD3D_CREATETEXTURE,
    NULLD3D_CREATECUBETEXTURE,
    NULLD3D_CREATEVERTEXBUFFER,
    NULLD3D_CREATEINDEXBUFFER,
    NULLD3D_CREATEVERTEXDECLARATION,
    NULLD3D_CREATEVERTEXSHADER,
    NULLD3D_CREATEPIXELSHADER,
    NULLD3D_SETRENDERSTATE,
    NULLD3D_GETRENDERSTATE,
    NULLD3D_SETSAMPLERSTATE,
    NULLD3D_SETTEXTURESTAGESTATE,
    NULLD3D_SETTEXTURE,
    NULLD3D_SETTRANSFORM,
    NULLD3D_SETVIEWPORT,
    NULLD3D_GETVIEWPORT,
    NULLD3D_SETMATERIAL,
    NULLD3D_SETSOFTWAREVERTEXPROCESSING,
    NULLD3D_SETVERTEXDECLARATION,
    NULLD3D_SETSTREAMSOURCE,
    NULLD3D_SETINDICES,
    NULLD3D_SETVERTEXSHADER,
    NULLD3D_SETPIXELSHADER,
    NULLD3D_SETVERTEXSHADERCONSTANTF,
    NULLD3D_SETPIXELSHADERCONSTANTF,
    NULLD3D_DRAWPRIMITIVE,
    NULLD3D_DRAWINDEXEDPRIMITIVE,
    NULLD3D_DRAWPRIMITIVEUP,
    NULLD3D_GETDEVICECAPS,
    NULLD3D_LOCK,  // every texture, surface and buffer lock
    NULLD3D_SETGAMMARAMP,
    NULLD3D_SHOWCURSOR,
    NULLD3D_TESTCOOPERATIVELEVEL,  // counted only: its answer is scripted by NullD3DSetCooperativeLevel
    NULLD3D_CALL_COUNT
};

// Puts the back end back to its start: no scripted failures, empty logs, default modes and caps,
// a virtual window of 1024 x 768, cooperative level OK. Devices already made keep working.
void NullD3DResetScript();

// The next `times` calls of `call` fail with `result` (times 0 cancels).
void NullD3DFailCall(NullD3DCall call, HRESULT result, int times);

// What TestCooperativeLevel answers from now on: D3D_OK, D3DERR_DEVICELOST, D3DERR_DEVICENOTRESET,
// D3DERR_DRIVERINTERNALERROR or any other code. While it is not D3D_OK, Present answers
// D3DERR_DEVICELOST; Reset fails with D3DERR_DEVICELOST while the answer is D3DERR_DEVICELOST, and a
// successful Reset sets the answer back to D3D_OK.
void NullD3DSetCooperativeLevel(HRESULT result);

// The adapter's desktop mode and its mode lists (the defaults offer 640x480 to 1600x1200 at 60, 75
// and 85 Hz in X8R8G8B8 and R5G6B5, desktop 1024 x 768 x 60 X8R8G8B8). At most 64 modes per format.
void NullD3DSetDesktopMode(const D3DDISPLAYMODE& mode);
void NullD3DSetModes(D3DFORMAT format, const D3DDISPLAYMODE* modes, int count);
// The mode the display shows: the desktop's, or the one a full-screen device's creation or reset set
// (a windowed reset gives the desktop's back; a mode the adapter does not offer is refused and changes
// nothing).
D3DDISPLAYMODE NullD3DDisplayMode();

// The capabilities CreateDevice's device and GetDeviceCaps report, and the formats CheckDeviceFormat
// refuses (usage bits that must all be asked for the refusal to apply; 0 refuses every use).
D3DCAPS9* NullD3DCaps();
void NullD3DRefuseFormat(D3DFORMAT format, DWORD usage);

// The client size of the virtual window used when the device window is not a window of the window stand-in.
void NullD3DSetWindowSize(int width, int height);

// The recorder. Counts are per call since the last NullD3DClearLog (failed calls included).
void NullD3DClearLog();
int NullD3DCallCount(NullD3DCall call);

struct NullD3DDraw {
    NullD3DCall call;  // NULLD3D_DRAWPRIMITIVE, NULLD3D_DRAWINDEXEDPRIMITIVE or NULLD3D_DRAWPRIMITIVEUP
    D3DPRIMITIVETYPE type;
    UINT start;           // start vertex, or start index for indexed draws
    UINT primitiveCount;
    INT baseVertex;
    UINT stride;          // stream 0's stride (the caller's stride for DrawPrimitiveUP)
    IDirect3DVertexDeclaration9* declaration;
    IDirect3DVertexBuffer9* stream0;
    UINT offset0;         // stream 0's byte offset
    IDirect3DBaseTexture9* texture0;
    IDirect3DSurface9* renderTarget0;
    IDirect3DVertexShader9* vertexShader;
    D3DMATRIX world;      // the world transform in force
    DWORD cullMode;       // the D3DRS_CULLMODE in force
    float vertexConstants[4][4];  // vertex shader constant registers 0-3 in force
    // A hash of everything else a draw reads: the render, sampler and stage states, the textures, both
    // shaders and every constant register of both stages. Equal records were drawn alike.
    uint64_t stateDigest;
};
// The draws since the last NullD3DClearLog (at most the first 4,096), and their records, oldest first.
// Writing a record costs as much as the rest of a draw, so draws are recorded only once a test asks
// (NullD3DRecordDraws(1), which also empties the log; the choice outlasts NullD3DResetScript). While
// recording is off NullD3DDrawAt answers null; draws are counted either way.
void NullD3DRecordDraws(int on);
int NullD3DDrawCount();
const NullD3DDraw* NullD3DDrawAt(int index);

// The device objects the caller still references in the default pool (the count Reset tests), with
// one line per object describing it into text when text is not null.
int NullD3DDefaultPoolHeld(IDirect3DDevice9* device, char* text, int textSize);
// Every live object of the device (any pool, caller references or bindings).
int NullD3DLiveObjects(IDirect3DDevice9* device);
// The last gamma ramp set, and the cursor visibility.
const D3DGAMMARAMP* NullD3DGammaRamp(IDirect3DDevice9* device);
BOOL NullD3DCursorShown(IDirect3DDevice9* device);
// The number of successful presents of the device.
int NullD3DPresentCount(IDirect3DDevice9* device);
// The shader constant registers of the device (four floats each): the vertex ones (256) or, with pixel
// set, the pixel ones (224). The shaders set now.
const float* NullD3DShaderConstants(IDirect3DDevice9* device, int pixel);
IDirect3DVertexShader9* NullD3DVertexShader(IDirect3DDevice9* device);
IDirect3DPixelShader9* NullD3DPixelShader(IDirect3DDevice9* device);
// The GLSL source a shader was created with.
const char* NullD3DShaderSource(IDirect3DObject9* shader);

// Clears are kept on the surface and written into its bytes when something reads them. The bytes of any
// surface of the device (depth-stencil surfaces and render targets too) as a lock would see them, with
// the bytes per row in pitch (null when a target's memory, had at its first use, cannot be); and the
// clears the surface holds unwritten.
const uint8_t* NullD3DSurfaceBytes(IDirect3DSurface9* surface, UINT* pitch);
int NullD3DPendingClears(IDirect3DSurface9* surface);
