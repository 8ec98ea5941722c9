// The Direct3D 9-shaped device interface of the stand-in layer: the Direct3D object, the device, its
// resources (textures, cube textures, surfaces, vertex and index buffers, vertex declarations, shaders,
// swap chain) and the numeric constants the engine passes. Every value the engine passes as a number
// (formats, pools, usages, render states, result codes) keeps that number here.
//
// Two back ends stand behind it, chosen by the layer's chooser (platform/backend.h, PLAT_D3D,
// ZE_D3D_DRIVER) when the Direct3D object is made:
//   "gl"    OpenGL 3.3 on the program's window (needs a display);
//   "null"  no GPU: resources hold real memory, calls are recorded for tests (platform/d3d/d3d_null.h).
//
// Rules every back end keeps:
// - Reference counting: a new object has one reference; Release returns the count left and frees the
//   object at 0. A surface of a texture shares its texture's count. Objects bound to the device (render
//   targets, depth-stencil, textures, streams, indices, declarations, shaders) stay alive while bound,
//   but only the caller's references count for Reset: Reset fails with D3DERR_INVALIDCALL while any
//   default-pool object (including references taken on the back buffer, swap chain or automatic
//   depth-stencil surface) is still referenced by the caller. A successful Reset returns every state
//   to its default and unbinds everything; render target 0 is the new back buffer.
// - Locks are bounds-checked: a range outside the resource fails with D3DERR_INVALIDCALL; writing past
//   the locked range is reported at unlock and counted (PlatD3DLockOverruns). A texture or surface lock
//   may return a pitch larger than width x bytes per pixel: always step rows by the pitch. A lock of a
//   rectangle hands out the rectangle alone, with a pitch of its own, and costs what the rectangle holds.
// - Resources may be created, locked and filled on any thread; drawing happens on the main thread.
// - A creation that is given a back-buffer width, height or format of 0 fills the presentation
//   parameters in with the window's client size and the desktop format.
//
// Shaders: code handed to CreateVertexShader / CreatePixelShader is GLSL 3.30 without its #version line
// (the "gl" back end compiles it; "null" keeps it). The layer declares around it:
//   vertex: the inputs "ze_position", "ze_blendweight", "ze_blendindices", "ze_normal", "ze_colour0",
//     "ze_colour1", "ze_texcoord0" to "ze_texcoord7", "ze_psize", "ze_tangent" (all vec4, at the
//     locations of PlatD3DAttributeLocation) and the constants "uniform vec4 ze_vc[256]"; main() writes
//     gl_Position in this device's clip space (y up, depth from 0 to w) and the layer turns it into GL's;
//   pixel: the outputs "ze_out0" and "ze_out1" (render targets 0 and 1) and the constants
//     "uniform vec4 ze_pc[224]"; the alpha test of the render states is applied to ze_out0 after main().
// Samplers are declared by the shader: the texture of stage i is the uniform "ze_s<i>" (sampler2D,
// samplerCube, or sampler2DShadow for a D24S8 texture, which is bound with depth comparison). A vertex
// shader used without a pixel shader writes the fixed-function inputs "ze_vcolour" (vec4), "ze_vtex0",
// "ze_vtex1" (vec2) and "ze_vfogdepth" (float); a pixel shader used without a vertex shader may read them.
// With no shader set, the device draws with its fixed-function subset: world, view and projection
// transforms or pre-transformed positions, vertex colour, texture stages 0 and 1 (select, modulate, add,
// subtract, blend), alpha test, alpha blending and linear or exponential fog; no lighting.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

// ---------------------------------------------------------------------------------------------------
// Result codes.

constexpr HRESULT D3D_OK = 0;
constexpr HRESULT D3DOK_NOAUTOGEN = (HRESULT)0x0876086Fu;
constexpr HRESULT D3DERR_WRONGTEXTUREFORMAT = (HRESULT)0x88760818u;
constexpr HRESULT D3DERR_UNSUPPORTEDCOLOROPERATION = (HRESULT)0x88760819u;
constexpr HRESULT D3DERR_UNSUPPORTEDCOLORARG = (HRESULT)0x8876081Au;
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAOPERATION = (HRESULT)0x8876081Bu;
constexpr HRESULT D3DERR_UNSUPPORTEDALPHAARG = (HRESULT)0x8876081Cu;
constexpr HRESULT D3DERR_TOOMANYOPERATIONS = (HRESULT)0x8876081Du;
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREFILTER = (HRESULT)0x8876081Eu;
constexpr HRESULT D3DERR_UNSUPPORTEDFACTORVALUE = (HRESULT)0x8876081Fu;
constexpr HRESULT D3DERR_CONFLICTINGRENDERSTATE = (HRESULT)0x88760821u;
constexpr HRESULT D3DERR_UNSUPPORTEDTEXTUREFILTER = (HRESULT)0x88760822u;
constexpr HRESULT D3DERR_CONFLICTINGTEXTUREPALETTE = (HRESULT)0x88760826u;
constexpr HRESULT D3DERR_DRIVERINTERNALERROR = (HRESULT)0x88760827u;
constexpr HRESULT D3DERR_NOTFOUND = (HRESULT)0x88760866u;
constexpr HRESULT D3DERR_MOREDATA = (HRESULT)0x88760867u;
constexpr HRESULT D3DERR_DEVICELOST = (HRESULT)0x88760868u;
constexpr HRESULT D3DERR_DEVICENOTRESET = (HRESULT)0x88760869u;
constexpr HRESULT D3DERR_NOTAVAILABLE = (HRESULT)0x8876086Au;
constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = (HRESULT)0x8876017Cu;
constexpr HRESULT D3DERR_INVALIDDEVICE = (HRESULT)0x8876086Bu;
constexpr HRESULT D3DERR_INVALIDCALL = (HRESULT)0x8876086Cu;
constexpr HRESULT D3DERR_DRIVERINVALIDCALL = (HRESULT)0x8876086Du;
constexpr HRESULT D3DERR_WASSTILLDRAWING = (HRESULT)0x8876021Cu;

// ---------------------------------------------------------------------------------------------------
// Enumerations. They are plain 32-bit words so that callers may pass the numbers as the system does.

typedef DWORD D3DCOLOR;  // 0xAARRGGBB
constexpr D3DCOLOR D3DCOLOR_ARGB(DWORD a, DWORD r, DWORD g, DWORD b) {
    return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

typedef DWORD D3DFORMAT;
enum : DWORD {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_A8 = 28,
    D3DFMT_X4R4G4B4 = 30,
    D3DFMT_A8B8G8R8 = 32,
    D3DFMT_X8B8G8R8 = 33,
    D3DFMT_A16B16G16R16 = 36,
    D3DFMT_P8 = 41,
    D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51,
    D3DFMT_D16 = 80,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_R16F = 111,
    D3DFMT_G16R16F = 112,
    D3DFMT_A16B16G16R16F = 113,
    D3DFMT_R32F = 114,
    D3DFMT_G32R32F = 115,
    D3DFMT_A32B32G32R32F = 116,
    D3DFMT_DXT1 = MAKEFOURCC('D', 'X', 'T', '1'),
    D3DFMT_DXT2 = MAKEFOURCC('D', 'X', 'T', '2'),
    D3DFMT_DXT3 = MAKEFOURCC('D', 'X', 'T', '3'),
    D3DFMT_DXT4 = MAKEFOURCC('D', 'X', 'T', '4'),
    D3DFMT_DXT5 = MAKEFOURCC('D', 'X', 'T', '5'),
};

typedef DWORD D3DPOOL;
enum : DWORD { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1, D3DPOOL_SYSTEMMEM = 2, D3DPOOL_SCRATCH = 3 };

// Usage bits of resources, and the query bits of CheckDeviceFormat.
enum : DWORD {
    D3DUSAGE_RENDERTARGET = 0x1,
    D3DUSAGE_DEPTHSTENCIL = 0x2,
    D3DUSAGE_WRITEONLY = 0x8,
    D3DUSAGE_SOFTWAREPROCESSING = 0x10,
    D3DUSAGE_DONOTCLIP = 0x20,
    D3DUSAGE_POINTS = 0x40,
    D3DUSAGE_DYNAMIC = 0x200,
    D3DUSAGE_AUTOGENMIPMAP = 0x400,
    D3DUSAGE_QUERY_FILTER = 0x20000,
    D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING = 0x80000,
};

// Lock flags.
enum : DWORD {
    D3DLOCK_READONLY = 0x10,
    D3DLOCK_NOSYSLOCK = 0x800,
    D3DLOCK_NOOVERWRITE = 0x1000,
    D3DLOCK_DISCARD = 0x2000,
    D3DLOCK_DONOTWAIT = 0x4000,
    D3DLOCK_NO_DIRTY_UPDATE = 0x8000,
};

typedef DWORD D3DRESOURCETYPE;
enum : DWORD {
    D3DRTYPE_SURFACE = 1,
    D3DRTYPE_VOLUME = 2,
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
    D3DRTYPE_VERTEXBUFFER = 6,
    D3DRTYPE_INDEXBUFFER = 7,
};

typedef DWORD D3DDEVTYPE;
enum : DWORD { D3DDEVTYPE_HAL = 1, D3DDEVTYPE_REF = 2, D3DDEVTYPE_SW = 3 };

// Behaviour flags of CreateDevice.
enum : DWORD {
    D3DCREATE_FPU_PRESERVE = 0x2,
    D3DCREATE_MULTITHREADED = 0x4,
    D3DCREATE_PUREDEVICE = 0x10,
    D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40,
    D3DCREATE_MIXED_VERTEXPROCESSING = 0x80,
};

constexpr UINT D3DADAPTER_DEFAULT = 0;
constexpr UINT D3D_SDK_VERSION = 32;

typedef DWORD D3DSWAPEFFECT;
enum : DWORD { D3DSWAPEFFECT_DISCARD = 1, D3DSWAPEFFECT_FLIP = 2, D3DSWAPEFFECT_COPY = 3 };

enum : DWORD { D3DPRESENT_INTERVAL_DEFAULT = 0, D3DPRESENT_INTERVAL_ONE = 1, D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u };

typedef DWORD D3DMULTISAMPLE_TYPE;
enum : DWORD { D3DMULTISAMPLE_NONE = 0 };

typedef DWORD D3DBACKBUFFER_TYPE;
enum : DWORD { D3DBACKBUFFER_TYPE_MONO = 0 };

typedef DWORD D3DCUBEMAP_FACES;
enum : DWORD {
    D3DCUBEMAP_FACE_POSITIVE_X = 0,
    D3DCUBEMAP_FACE_NEGATIVE_X = 1,
    D3DCUBEMAP_FACE_POSITIVE_Y = 2,
    D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
    D3DCUBEMAP_FACE_POSITIVE_Z = 4,
    D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};

// Clear flags.
enum : DWORD { D3DCLEAR_TARGET = 0x1, D3DCLEAR_ZBUFFER = 0x2, D3DCLEAR_STENCIL = 0x4 };

typedef DWORD D3DPRIMITIVETYPE;
enum : DWORD {
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLESTRIP = 5,
    D3DPT_TRIANGLEFAN = 6,
};

typedef DWORD D3DTRANSFORMSTATETYPE;
enum : DWORD {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    D3DTS_TEXTURE0 = 16,
    D3DTS_TEXTURE7 = 23,
    D3DTS_WORLD = 256,
};

typedef DWORD D3DRENDERSTATETYPE;
enum : DWORD {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_FOGCOLOR = 34,
    D3DRS_FOGTABLEMODE = 35,
    D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37,
    D3DRS_FOGDENSITY = 38,
    D3DRS_RANGEFOGENABLE = 48,
    D3DRS_STENCILENABLE = 52,
    D3DRS_STENCILFAIL = 53,
    D3DRS_STENCILZFAIL = 54,
    D3DRS_STENCILPASS = 55,
    D3DRS_STENCILFUNC = 56,
    D3DRS_STENCILREF = 57,
    D3DRS_STENCILMASK = 58,
    D3DRS_STENCILWRITEMASK = 59,
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_WRAP0 = 128,
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_FOGVERTEXMODE = 140,
    D3DRS_COLORVERTEX = 141,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_POINTSIZE = 154,
    D3DRS_POINTSPRITEENABLE = 156,
    D3DRS_MULTISAMPLEANTIALIAS = 161,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_BLENDOP = 171,
    D3DRS_SCISSORTESTENABLE = 174,
    D3DRS_SLOPESCALEDEPTHBIAS = 175,
    D3DRS_TWOSIDEDSTENCILMODE = 185,
    D3DRS_COLORWRITEENABLE1 = 190,
    D3DRS_BLENDFACTOR = 193,
    D3DRS_DEPTHBIAS = 195,
    D3DRS_SEPARATEALPHABLENDENABLE = 206,
    D3DRS_SRCBLENDALPHA = 207,
    D3DRS_DESTBLENDALPHA = 208,
    D3DRS_BLENDOPALPHA = 209,
};
// Render-state numbers run below this bound; the device keeps one word per number.
enum : DWORD { D3D_RENDERSTATE_COUNT = 256 };

enum : DWORD { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };
enum : DWORD { D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum : DWORD {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};
enum : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
    D3DBLEND_BLENDFACTOR = 14,
    D3DBLEND_INVBLENDFACTOR = 15,
};
enum : DWORD {
    D3DBLENDOP_ADD = 1,
    D3DBLENDOP_SUBTRACT = 2,
    D3DBLENDOP_REVSUBTRACT = 3,
    D3DBLENDOP_MIN = 4,
    D3DBLENDOP_MAX = 5,
};
enum : DWORD {
    D3DSTENCILOP_KEEP = 1,
    D3DSTENCILOP_ZERO = 2,
    D3DSTENCILOP_REPLACE = 3,
    D3DSTENCILOP_INCRSAT = 4,
    D3DSTENCILOP_DECRSAT = 5,
    D3DSTENCILOP_INVERT = 6,
    D3DSTENCILOP_INCR = 7,
    D3DSTENCILOP_DECR = 8,
};
enum : DWORD { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };
enum : DWORD { D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2 };
enum : DWORD {
    D3DCOLORWRITEENABLE_RED = 1,
    D3DCOLORWRITEENABLE_GREEN = 2,
    D3DCOLORWRITEENABLE_BLUE = 4,
    D3DCOLORWRITEENABLE_ALPHA = 8,
    D3DCOLORWRITEENABLE_ALL = 15,
};
enum : DWORD { D3DWRAP_U = 1, D3DWRAP_V = 2, D3DWRAP_W = 4 };

typedef DWORD D3DSAMPLERSTATETYPE;
enum : DWORD {
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_ADDRESSW = 3,
    D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
    D3DSAMP_MIPMAPLODBIAS = 8,
    D3DSAMP_MAXMIPLEVEL = 9,
    D3DSAMP_MAXANISOTROPY = 10,
    D3DSAMP_SRGBTEXTURE = 11,
};
enum : DWORD { D3D_SAMPLERSTATE_COUNT = 14, D3D_SAMPLER_COUNT = 16 };

typedef DWORD D3DTEXTUREFILTERTYPE;
enum : DWORD { D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2, D3DTEXF_ANISOTROPIC = 3 };
enum : DWORD {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
    D3DTADDRESS_MIRRORONCE = 5,
};

typedef DWORD D3DTEXTURESTAGESTATETYPE;
enum : DWORD {
    D3DTSS_COLOROP = 1,
    D3DTSS_COLORARG1 = 2,
    D3DTSS_COLORARG2 = 3,
    D3DTSS_ALPHAOP = 4,
    D3DTSS_ALPHAARG1 = 5,
    D3DTSS_ALPHAARG2 = 6,
    D3DTSS_TEXCOORDINDEX = 11,
    D3DTSS_TEXTURETRANSFORMFLAGS = 24,
    D3DTSS_COLORARG0 = 26,
    D3DTSS_ALPHAARG0 = 27,
    D3DTSS_RESULTARG = 28,
    D3DTSS_CONSTANT = 32,
};
enum : DWORD { D3D_TEXTURESTAGESTATE_COUNT = 33, D3D_TEXTURESTAGE_COUNT = 8 };
enum : DWORD {
    D3DTOP_DISABLE = 1,
    D3DTOP_SELECTARG1 = 2,
    D3DTOP_SELECTARG2 = 3,
    D3DTOP_MODULATE = 4,
    D3DTOP_MODULATE2X = 5,
    D3DTOP_MODULATE4X = 6,
    D3DTOP_ADD = 7,
    D3DTOP_ADDSIGNED = 8,
    D3DTOP_SUBTRACT = 10,
    D3DTOP_BLENDDIFFUSEALPHA = 12,
    D3DTOP_BLENDTEXTUREALPHA = 13,
};
enum : DWORD {
    D3DTA_DIFFUSE = 0,
    D3DTA_CURRENT = 1,
    D3DTA_TEXTURE = 2,
    D3DTA_TFACTOR = 3,
    D3DTA_SPECULAR = 4,
    D3DTA_TEMP = 5,
    D3DTA_CONSTANT = 6,
    D3DTA_COMPLEMENT = 0x10,
    D3DTA_ALPHAREPLICATE = 0x20,
};

// Vertex declarations.
typedef DWORD D3DDECLTYPE;
enum : DWORD {
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    D3DDECLTYPE_D3DCOLOR = 4,
    D3DDECLTYPE_UBYTE4 = 5,
    D3DDECLTYPE_SHORT2 = 6,
    D3DDECLTYPE_SHORT4 = 7,
    D3DDECLTYPE_UBYTE4N = 8,
    D3DDECLTYPE_SHORT2N = 9,
    D3DDECLTYPE_SHORT4N = 10,
    D3DDECLTYPE_USHORT2N = 11,
    D3DDECLTYPE_USHORT4N = 12,
    D3DDECLTYPE_FLOAT16_2 = 15,
    D3DDECLTYPE_FLOAT16_4 = 16,
    D3DDECLTYPE_UNUSED = 17,
};
enum : DWORD { D3DDECLMETHOD_DEFAULT = 0 };
typedef DWORD D3DDECLUSAGE;
enum : DWORD {
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT = 1,
    D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_PSIZE = 4,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_TANGENT = 6,
    D3DDECLUSAGE_BINORMAL = 7,
    D3DDECLUSAGE_POSITIONT = 9,
    D3DDECLUSAGE_COLOR = 10,
    D3DDECLUSAGE_FOG = 11,
};

struct D3DVERTEXELEMENT9 {
    WORD Stream;  // 0xFF ends the list
    WORD Offset;
    BYTE Type;    // D3DDECLTYPE
    BYTE Method;  // D3DDECLMETHOD
    BYTE Usage;   // D3DDECLUSAGE
    BYTE UsageIndex;
};
static_assert(sizeof(D3DVERTEXELEMENT9) == 8, "a declaration element is 8 bytes");
#define D3DDECL_END() {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}
enum : DWORD { MAXD3DDECLLENGTH = 64, D3D_STREAM_COUNT = 4 };

// The fixed attribute location of a declaration element in the "gl" back end's shaders (-1: none).
// POSITION/POSITIONT 0, BLENDWEIGHT 1, BLENDINDICES 2, NORMAL 3, COLOR0-1 4-5, TEXCOORD0-7 6-13,
// PSIZE 14, TANGENT and BINORMAL 15.
int PlatD3DAttributeLocation(int usage, int usageIndex);

// ---------------------------------------------------------------------------------------------------
// Records.

struct D3DDISPLAYMODE {
    UINT Width;
    UINT Height;
    UINT RefreshRate;
    D3DFORMAT Format;
};
static_assert(sizeof(D3DDISPLAYMODE) == 16, "a display mode record is 16 bytes");

struct D3DPRESENT_PARAMETERS {
    UINT BackBufferWidth;
    UINT BackBufferHeight;
    D3DFORMAT BackBufferFormat;
    UINT BackBufferCount;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    D3DSWAPEFFECT SwapEffect;
    void* hDeviceWindow;  // a window of the window stand-in (an HWND)
    BOOL Windowed;
    BOOL EnableAutoDepthStencil;
    D3DFORMAT AutoDepthStencilFormat;
    DWORD Flags;
    UINT FullScreen_RefreshRateInHz;
    UINT PresentationInterval;
};

// Capability bits the engine tests.
enum : DWORD {
    D3DDEVCAPS_HWTRANSFORMANDLIGHT = 0x10000,
    D3DPRASTERCAPS_FOGVERTEX = 0x80,
    D3DPRASTERCAPS_FOGTABLE = 0x100,
    D3DPTEXTURECAPS_POW2 = 0x2,
    D3DPTEXTURECAPS_CUBEMAP = 0x800,
};
constexpr DWORD D3DVS_VERSION(DWORD major, DWORD minor) { return 0xFFFE0000u | (major << 8) | minor; }
constexpr DWORD D3DPS_VERSION(DWORD major, DWORD minor) { return 0xFFFF0000u | (major << 8) | minor; }

// The capabilities the engine reads (a subset, in an order of our own).
struct D3DCAPS9 {
    D3DDEVTYPE DeviceType;
    UINT AdapterOrdinal;
    DWORD DevCaps;
    DWORD RasterCaps;
    DWORD TextureCaps;
    DWORD MaxTextureWidth;
    DWORD MaxTextureHeight;
    DWORD MaxSimultaneousTextures;
    DWORD MaxStreams;
    DWORD MaxPrimitiveCount;
    DWORD MaxVertexIndex;
    DWORD NumSimultaneousRTs;
    DWORD VertexShaderVersion;
    DWORD MaxVertexShaderConst;
    DWORD PixelShaderVersion;
};

struct D3DADAPTER_IDENTIFIER9 {
    char Driver[512];
    char Description[512];
    DWORD VendorId;
    DWORD DeviceId;
};

struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    D3DMULTISAMPLE_TYPE MultiSampleType;
    DWORD MultiSampleQuality;
    UINT Width;
    UINT Height;
};

struct D3DVERTEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
    DWORD FVF;
};

struct D3DINDEXBUFFER_DESC {
    D3DFORMAT Format;
    D3DRESOURCETYPE Type;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Size;
};

struct D3DLOCKED_RECT {
    INT Pitch;
    void* pBits;
};

struct D3DRECT {
    LONG x1, y1, x2, y2;
};

struct D3DVIEWPORT9 {
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    float MinZ;
    float MaxZ;
};
static_assert(sizeof(D3DVIEWPORT9) == 24, "a viewport is 24 bytes");

// Row-vector convention: a point times the matrix; row 3 is the translation.
struct D3DMATRIX {
    float m[4][4];
};
static_assert(sizeof(D3DMATRIX) == 64, "a matrix is 16 floats");

struct D3DCOLORVALUE {
    float r, g, b, a;
};

struct D3DMATERIAL9 {
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power;
};

struct D3DGAMMARAMP {
    WORD red[256];
    WORD green[256];
    WORD blue[256];
};

// ---------------------------------------------------------------------------------------------------
// Interfaces.

class IDirect3DDevice9;

class IDirect3DObject9 {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IDirect3DObject9() = default;
};

class IDirect3DResource9 : public IDirect3DObject9 {
public:
    virtual D3DRESOURCETYPE GetType() = 0;
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
};

class IDirect3DSurface9 : public IDirect3DResource9 {
public:
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    // rect null locks the whole surface.
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

class IDirect3DBaseTexture9 : public IDirect3DResource9 {
public:
    virtual DWORD GetLevelCount() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;
};

class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) = 0;
    virtual HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                             DWORD flags) = 0;
    virtual HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) = 0;
};

class IDirect3DVertexBuffer9 : public IDirect3DResource9 {
public:
    // offset 0 and size 0 lock the whole buffer.
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};

class IDirect3DIndexBuffer9 : public IDirect3DResource9 {
public:
    virtual HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags) = 0;
    virtual HRESULT Unlock() = 0;
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};

class IDirect3DVertexDeclaration9 : public IDirect3DObject9 {
public:
    // Copies the elements, end marker included, when elements is not null; count receives their number.
    virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) = 0;
};

class IDirect3DVertexShader9 : public IDirect3DObject9 {};
class IDirect3DPixelShader9 : public IDirect3DObject9 {};

class IDirect3DSwapChain9 : public IDirect3DObject9 {
public:
    virtual HRESULT GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) = 0;
    virtual HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) = 0;
};

class IDirect3DDevice9 : public IDirect3DObject9 {
public:
    // Device state: D3D_OK, D3DERR_DEVICELOST (not yet resettable) or D3DERR_DEVICENOTRESET.
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    virtual HRESULT Present(const RECT* source, const RECT* dest, void* destWindow, const void* dirtyRegion) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR colour, float z,
                          DWORD stencil) = 0;

    virtual HRESULT GetSwapChain(UINT index, IDirect3DSwapChain9** swapChain) = 0;
    virtual HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                  IDirect3DSurface9** surface) = 0;
    virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) = 0;
    // Target 0 may not be null. Setting target 0 resets the viewport to the whole target.
    virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) = 0;
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
    // Copies a render target into a system-memory surface of the same size and format.
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) = 0;
    virtual HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* dest,
                                const RECT* destRect, D3DTEXTUREFILTERTYPE filter) = 0;

    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) = 0;
    virtual HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DCubeTexture9** texture, HANDLE* shared) = 0;
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       IDirect3DVertexBuffer9** buffer, HANDLE* shared) = 0;
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, HANDLE* shared) = 0;
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) = 0;
    virtual HRESULT CreateVertexShader(const char* source, IDirect3DVertexShader9** shader) = 0;
    virtual HRESULT CreatePixelShader(const char* source, IDirect3DPixelShader9** shader) = 0;

    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT SetSoftwareVertexProcessing(BOOL software) = 0;

    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) = 0;
    // The buffer comes with a reference the caller releases (null when none is bound).
    virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset, UINT* stride) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    // count is in four-float registers.
    virtual HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) = 0;
    virtual HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) = 0;

    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex, UINT vertexCount,
                                         UINT startIndex, UINT primitiveCount) = 0;
    // Draws from caller memory; afterwards stream 0 is unbound, as the original does.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                    UINT stride) = 0;

    virtual void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) = 0;
    // Returns the previous visibility.
    virtual BOOL ShowCursor(BOOL show) = 0;
};

class IDirect3D9 : public IDirect3DObject9 {
public:
    virtual UINT GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
    virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
    // D3D_OK when a resource of that type, usage and format can be made on the device; else
    // D3DERR_NOTAVAILABLE.
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    // Back-buffer width, height or format 0 are filled in (the window's client size, the desktop format).
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, void* focusWindow, DWORD behaviourFlags,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) = 0;
};

// ---------------------------------------------------------------------------------------------------
// Creation and back-end choice.

// Creates the Direct3D object of the back end the layer's chooser takes (platform/backend.h): "gl" when
// a display is present and the program is not headless, else "null". Null when no back end starts.
// The device window handed to CreateDevice is a window of the window stand-in (platform/winuser.h): the
// "gl" back end draws on its SDL window, and both back ends take its client size for a back-buffer size
// of 0 (the "null" back end keeps a virtual window of 1024 x 768 for any other handle).
IDirect3D9* Direct3DCreate9(UINT sdkVersion);

// Writes past the end of a locked range found at unlock since start-up (each is also reported).
int PlatD3DLockOverruns();
// The counts behind the serials below, moved by the devices alone (read inline: callers check them on
// every material switch).
struct PlatD3DStateSerials {
    std::atomic<uint32_t> sampler, stage, textureBind;
};
extern PlatD3DStateSerials PlatD3DSerials;
// A count that moves whenever a sampler state of any device changes (a set of a new value, or a device's
// defaults at its creation or reset). A caller that sets a block of sampler states can leave them while the
// count stands where it left it.
inline uint32_t PlatD3DSamplerStateSerial() { return PlatD3DSerials.sampler.load(std::memory_order_relaxed); }
// The same for texture-stage states, and for the textures bound to the stages.
inline uint32_t PlatD3DStageStateSerial() { return PlatD3DSerials.stage.load(std::memory_order_relaxed); }
inline uint32_t PlatD3DTextureBindSerial() { return PlatD3DSerials.textureBind.load(std::memory_order_relaxed); }

// A copy of a device's render, sampler and texture-stage states that the device keeps up to date as its
// states change (by any caller, through resets), so a caller can tell a set of the value held without a
// call. Each entry is the state's value widened to 64 bits; kPlatD3DStateUnknown, which no value widens
// to, marks the entries of a mirror no device keeps.
constexpr uint64_t kPlatD3DStateUnknown = ~0ull;
// The keeping device's render-state table, open to PlatD3DSetRenderStateDirect (all null while no device
// keeps the mirror).
struct PlatD3DRenderStateTable {
    DWORD* values;          // the device's render states
    uint32_t* dirty;        // a bit per state, raised by a change for the back end to apply
    int* calls;             // the device's count of SetRenderState calls
    const int* failArmed;   // nonzero while the device's failure script may fail a call
};
struct PlatD3DStateMirror {
    uint64_t render[D3D_RENDERSTATE_COUNT];
    uint64_t sampler[D3D_SAMPLER_COUNT][D3D_SAMPLERSTATE_COUNT];
    uint64_t stage[D3D_TEXTURESTAGE_COUNT][D3D_TEXTURESTAGESTATE_COUNT];
    PlatD3DRenderStateTable renderTable;
};
// Fills every entry with kPlatD3DStateUnknown.
void PlatD3DStateMirrorForget(PlatD3DStateMirror* mirror);
// Has a device of this layer fill the mirror with its states and keep it from now on (one mirror a device),
// or, with a null mirror, stop keeping the one it kept. The kept mirror's render-state table is the
// device's own until it stops keeping it or goes.
void PlatD3DKeepStateMirror(IDirect3DDevice9* device, PlatD3DStateMirror* mirror);
// The keeping device's SetRenderState of a state below D3D_RENDERSTATE_COUNT, made on its table without
// the call: counted like the call, the value stored in the device and the mirror, the state marked for the
// back end when it changes. False, with nothing done, while no device keeps the mirror or a failure is
// armed: the caller then makes the call, which may fail as scripted.
[[gnu::always_inline]] inline bool PlatD3DSetRenderStateDirect(PlatD3DStateMirror& mirror, DWORD state, DWORD value) {
    const PlatD3DRenderStateTable& table = mirror.renderTable;
    if (!table.values || *table.failArmed) [[unlikely]]
        return false;
    ++*table.calls;
    if (table.values[state] == value) return true;
    table.values[state] = value;
    mirror.render[state] = value;
    table.dirty[state >> 5] |= 1u << (state & 31);
    return true;
}

// A device's counts of constant sets on its vertex [0] and pixel [1] stage, each advanced by every
// SetVertexShaderConstantF / SetPixelShaderConstantF and by whatever clears the registers (creation,
// reset). A caller that records the count after its own set knows the registers are still its own while
// the count stands there. The pointer is good for the device's life.
const uint32_t* PlatD3DConstantSetCounts(IDirect3DDevice9* device);
// Sets the same registers of both stages: what SetVertexShaderConstantF and then SetPixelShaderConstantF
// with these arguments do (each counted, checked and failing as alone, its result in results[0] and [1]),
// in one call that reads the values once.
void PlatD3DSetBothShaderConstantsF(IDirect3DDevice9* device, UINT start, const float* data, UINT count,
                                    HRESULT results[2]);
// Sets both shaders: what SetVertexShader and then SetPixelShader with these do (each counted and failing
// as alone), in one call that answers at once when the device holds both.
void PlatD3DSetShaders(IDirect3DDevice9* device, IDirect3DVertexShader9* vertexShader,
                       IDirect3DPixelShader9* pixelShader);

// Format facts shared by the back ends and the extension library.
struct PlatD3DFormatInfo {
    D3DFORMAT format;
    int bytesPerPixel;  // for block-compressed formats: bytes per 4 x 4 block
    int blockCompressed;
    int isDepth;
};
// Null for a format the stand-in does not know.
const PlatD3DFormatInfo* PlatD3DFormatFind(D3DFORMAT format);
// The bytes of one row of a level (one row of 4 x 4 blocks for compressed formats) and the number of
// such rows; 0 for an unknown format.
UINT PlatD3DRowBytes(D3DFORMAT format, UINT width);
UINT PlatD3DRowCount(D3DFORMAT format, UINT height);
