// The extension library's subset the engine calls: matrix and vector helpers (row-vector convention,
// left-handed), surface copy with format conversion and scaling, mip-map filtering, texture and
// cube-texture loading from ".dds" and ".bmp" images in files or memory, the debug text font, and the
// effect framework (effects described by descriptors built into the program, with GLSL shaders).
//
// Image loading checks every size and offset against the bytes it has: a bad or truncated file is
// reported and fails with D3DXERR_INVALIDDATA, it never reads past its end.
#pragma once

#include <cstdint>

#include "platform/d3d9.h"

constexpr HRESULT D3DXERR_INVALIDDATA = (HRESULT)0x88760B59u;

typedef D3DMATRIX D3DXMATRIX;

struct D3DXVECTOR3 {
    float x, y, z;
};

struct D3DXVECTOR4 {
    float x, y, z, w;
};

// ---------------------------------------------------------------------------------------------------
// Matrices and vectors. Every function writes its result through out and returns out; out may be one
// of the inputs.

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
// a then b: a point times the result is the point times a, then times b.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m);
// Null (out untouched) when the matrix cannot be inverted; determinant receives the determinant.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float sx, float sy, float sz);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle);
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle);
// The view matrix of an eye looking at a point, with an up direction.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
// Depth maps near to 0 and far to 1.
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float width, float height, float zNear, float zFar);
D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float left, float right, float bottom, float top,
                                       float zNear, float zFar);

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b);
float D3DXVec3Length(const D3DXVECTOR3* v);
// (x, y, z, 1) times m, divided by the resulting w.
D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
// (x, y, z, 0) times m.
D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);

// ---------------------------------------------------------------------------------------------------
// Surfaces, filtering and image loading.

// "Use the default" for sizes, level counts, formats and filters.
constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr UINT D3DX_DEFAULT_NONPOW2 = 0xFFFFFFFEu;
// Take the value of the image file (level count, format).
constexpr UINT D3DX_FROM_FILE = 0xFFFFFFFDu;
constexpr D3DFORMAT D3DFMT_FROM_FILE = 0xFFFFFFFDu;

enum : DWORD {
    D3DX_FILTER_NONE = 1,
    D3DX_FILTER_POINT = 2,
    D3DX_FILTER_LINEAR = 3,
    D3DX_FILTER_TRIANGLE = 4,
    D3DX_FILTER_BOX = 5,
};

enum : DWORD { D3DXIFF_BMP = 0, D3DXIFF_DDS = 4 };

struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;  // D3DRTYPE_TEXTURE or D3DRTYPE_CUBETEXTURE
    DWORD ImageFileFormat;         // D3DXIFF_BMP or D3DXIFF_DDS
};

// Copies a rectangle of one surface into a rectangle of another, converting the format and scaling
// (point or box filter). Null rectangles mean the whole surface. Palettes and the colour key are not
// used (pass null and 0). Works on the surfaces' memory, so render targets of the "gl" back end hold
// what was last written by the processor, not what was drawn.
HRESULT D3DXLoadSurfaceFromSurface(IDirect3DSurface9* dest, const void* destPalette, const RECT* destRect,
                                   IDirect3DSurface9* source, const void* sourcePalette, const RECT* sourceRect,
                                   DWORD filter, D3DCOLOR colourKey);

// Rebuilds the levels below sourceLevel (D3DX_DEFAULT: 0) from it with a box filter.
HRESULT D3DXFilterTexture(IDirect3DBaseTexture9* texture, const void* palette, UINT sourceLevel, DWORD filter);

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info);

// Width, height: D3DX_DEFAULT, D3DX_DEFAULT_NONPOW2 or 0 take the image's size. Levels: D3DX_DEFAULT or 0
// make a full chain, D3DX_FROM_FILE keeps the file's levels. Format: D3DFMT_UNKNOWN or D3DFMT_FROM_FILE
// keep the image's format. Levels the file does not hold are filtered from the top level.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD filter, DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info,
                                            void* palette, IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** texture);
HRESULT D3DXCreateCubeTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                              IDirect3DCubeTexture9** texture);

// The file variants read the named file through the host-path resolver (platform/hostpath.h): "\"
// separators and any letter case, inside the user and data folders.
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice9* device, const char* file, UINT width, UINT height,
                                     UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colourKey, D3DXIMAGE_INFO* info, void* palette,
                                     IDirect3DTexture9** texture);
HRESULT D3DXCreateTextureFromFileA(IDirect3DDevice9* device, const char* file, IDirect3DTexture9** texture);
HRESULT D3DXCreateCubeTextureFromFileA(IDirect3DDevice9* device, const char* file, IDirect3DCubeTexture9** texture);

// ---------------------------------------------------------------------------------------------------
// The debug text font: a built-in bitmap font scaled to the height asked for, drawn through the
// device as pre-transformed textured quads (its own texture, declaration and states, restored after).

enum : DWORD {
    DT_TOP = 0x0,
    DT_LEFT = 0x0,
    DT_CENTER = 0x1,
    DT_RIGHT = 0x2,
    DT_VCENTER = 0x4,
    DT_BOTTOM = 0x8,
    DT_SINGLELINE = 0x20,
    DT_NOCLIP = 0x100,
    DT_CALCRECT = 0x400,
};

class ID3DXSprite;

class ID3DXFont : public IDirect3DObject9 {
public:
    // Draws text (count -1: up to its terminator) into rect with the format bits above; with
    // DT_CALCRECT it only measures, widening rect->right and rect->bottom to the text. Returns the
    // height of the text in pixels, 0 on failure. Sprite must be null.
    virtual INT DrawTextA(ID3DXSprite* sprite, const char* text, INT count, RECT* rect, DWORD format,
                          D3DCOLOR colour) = 0;
    // The font's resources survive a device reset; these are kept for callers that bracket a reset.
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

// Height in pixels; width (built-in glyphs only) 0 keeps their proportions. Weight, mip levels, italic, character set,
// precision, quality and pitch are accepted and ignored; the face name picks the face the glyph source
// rasterises (the built-in glyphs without it).
HRESULT D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight, UINT mipLevels, BOOL italic,
                        DWORD charSet, DWORD outputPrecision, DWORD quality, DWORD pitchAndFamily,
                        const char* faceName, ID3DXFont** font);

// ---------------------------------------------------------------------------------------------------
// Effects. An effect's "compiled data" is a descriptor built into the program (PlatEffectDesc): its
// parameters (name, semantic, type, shape, shared flag, initial value) and its techniques, each a list
// of passes of state assignments with GLSL vertex and pixel code (or none: the device's fixed-function
// subset). The size handed to D3DXCreateEffect is sizeof(PlatEffectDesc).
//
// Creation checks the descriptor (magic and version, unique parameter and technique names, every
// parameter a state assignment names exists and has the right kind, matrices of 2 to 4 rows and columns,
// at most 16 texture parameters, the numeric parameters within the 256 vertex constants); a bad one is
// reported and creation fails with D3DERR_INVALIDCALL.
//
// Constant registers: the numeric parameters take registers in declaration order, arrays after the
// rest, so that the pixel shader's 224 registers hold everything but large arrays. A scalar or vector
// takes one register per element (its columns in x, y, z, w); a matrix of r rows and c columns takes c
// registers per element, register k holding column k (r components). The framework prepends to each
// pass's code the declarations that let the code name parameters directly:
//   scalar, vector      #define name ze_vc[R].x (.xy, .xyz, or the whole register)   ze_pc in pixel code
//   array of those      #define name(i) ze_vc[R + (i)]...
//   matrix              #define name matCxR(column 0, ..., column c - 1)   (GLSL: c columns, r rows)
//   array of matrices   #define name(i) matCxR(...)
//   integer             int(...) of the above
//   texture             uniform sampler2D / samplerCube / sampler2DShadow ze_s<stage>; #define name ze_s<stage>
// so that a row vector times a matrix parameter in GLSL (v * name) gives the engine's v x M after
// SetMatrix(M); SetMatrixTranspose(M) sends the transpose. Parameters whose registers lie past 223
// are declared in vertex code only. Textures take stages 0, 1, ... in declaration order; a pass with a
// pixel shader binds every texture parameter to its stage.
//
// SetFloatArray and SetValue fill the registers' components in order, packed (a matrix column of r
// components takes r floats): a 4 x 3 palette entry is twelve floats, the three columns of the matrix.
//
// State assignments: render, sampler and texture-stage states by number, a texture parameter on a
// stage (Texture[stage]), and a matrix parameter as the world, view or projection transform. Begin,
// BeginPass and CommitChanges apply what the pass needs (shaders, states, textures, constants that
// changed); nothing is restored at EndPass or End: pass states stay, as with do-not-save-state.
//
// Shared parameters (shared flag set, same name, type and shape) hold one value across every effect
// created with the same pool. Effects keep a reference to every texture set on them until it is
// replaced, until OnLostDevice (which lets go of them, so a reset is not held up) or until the effect
// goes. Handles are valid for the life of their effect.

constexpr uint32_t PLAT_EFFECT_MAGIC = MAKEFOURCC('Z', 'E', 'F', 'X');
constexpr uint32_t PLAT_EFFECT_VERSION = 1;

enum PlatEffectParamType {
    PLAT_FX_FLOAT = 0,
    PLAT_FX_INT = 1,
    PLAT_FX_TEXTURE = 2,        // sampler2D
    PLAT_FX_TEXTURECUBE = 3,    // samplerCube
    PLAT_FX_TEXTURESHADOW = 4,  // sampler2DShadow (a depth texture, sampled with a depth comparison)
};

struct PlatEffectParam {
    const char* name;
    const char* semantic;  // null: none
    int type;              // PlatEffectParamType
    int rows;              // 1 for scalars and vectors
    int columns;           // 1 to 4
    int elements;          // 0: not an array
    int shared;
    const float* initial;  // rows x columns x max(1, elements) floats (row by row), or null: zeros
};

enum PlatEffectStateKind {
    PLAT_FX_RENDERSTATE = 0,   // state = D3DRS_*, value
    PLAT_FX_SAMPLERSTATE = 1,  // index = sampler, state = D3DSAMP_*, value
    PLAT_FX_STAGESTATE = 2,    // index = stage, state = D3DTSS_*, value
    PLAT_FX_TEXTURESTAGE = 3,  // index = stage, parameter = a texture parameter
    PLAT_FX_TRANSFORM = 4,     // state = D3DTS_WORLD / D3DTS_VIEW / D3DTS_PROJECTION, parameter = a 4 x 4
                               // matrix; value 1: its transpose
};

struct PlatEffectState {
    int kind;
    DWORD index;
    DWORD state;
    DWORD value;
    const char* parameter;
};

struct PlatEffectPass {
    const PlatEffectState* states;
    int stateCount;
    const char* defines;       // GLSL lines put before both shaders' code (switches), or null
    const char* vertexShader;  // GLSL 3.30 body (see d3d9.h), or null: the fixed-function subset
    const char* pixelShader;
};

struct PlatEffectTechnique {
    const char* name;
    const PlatEffectPass* passes;
    int passCount;
};

struct PlatEffectDesc {
    uint32_t magic;    // PLAT_EFFECT_MAGIC
    uint32_t version;  // PLAT_EFFECT_VERSION
    const char* creator;
    const PlatEffectParam* parameters;
    int parameterCount;
    const PlatEffectTechnique* techniques;
    int techniqueCount;
};

struct PlatEffectHandle;
typedef const PlatEffectHandle* D3DXHANDLE;

struct D3DXEFFECT_DESC {
    const char* Creator;
    UINT Parameters;
    UINT Techniques;
    UINT Functions;
};

// Begin flags (accepted; the framework never saves state).
enum : DWORD { D3DXFX_DONOTSAVESTATE = 0x1, D3DXFX_DONOTSAVESHADERSTATE = 0x2 };

class ID3DXEffectPool : public IDirect3DObject9 {};

class ID3DXEffect : public IDirect3DObject9 {
public:
    virtual HRESULT GetDesc(D3DXEFFECT_DESC* desc) = 0;
    // Null when there is none. Parameters have no members: parent must be null. Semantics are matched
    // without regard to case, names exactly.
    virtual D3DXHANDLE GetParameterByName(D3DXHANDLE parent, const char* name) = 0;
    virtual D3DXHANDLE GetParameterBySemantic(D3DXHANDLE parent, const char* semantic) = 0;
    virtual D3DXHANDLE GetTechniqueByName(const char* name) = 0;
    virtual HRESULT SetTechnique(D3DXHANDLE technique) = 0;
    virtual D3DXHANDLE GetCurrentTechnique() = 0;

    // Setters and getters fail with D3DERR_INVALIDCALL for a handle that is not one of this effect's
    // parameters or a parameter of another kind.
    virtual HRESULT SetMatrix(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT GetMatrix(D3DXHANDLE parameter, D3DXMATRIX* matrix) = 0;
    virtual HRESULT SetMatrixTranspose(D3DXHANDLE parameter, const D3DXMATRIX* matrix) = 0;
    virtual HRESULT GetMatrixTranspose(D3DXHANDLE parameter, D3DXMATRIX* matrix) = 0;
    // At most the parameter's size; a larger count fails.
    virtual HRESULT SetFloatArray(D3DXHANDLE parameter, const float* values, UINT count) = 0;
    virtual HRESULT GetFloatArray(D3DXHANDLE parameter, float* values, UINT count) = 0;
    virtual HRESULT SetVector(D3DXHANDLE parameter, const D3DXVECTOR4* vector) = 0;
    virtual HRESULT GetVector(D3DXHANDLE parameter, D3DXVECTOR4* vector) = 0;
    virtual HRESULT SetFloat(D3DXHANDLE parameter, float value) = 0;
    virtual HRESULT GetFloat(D3DXHANDLE parameter, float* value) = 0;
    virtual HRESULT SetInt(D3DXHANDLE parameter, INT value) = 0;
    virtual HRESULT GetInt(D3DXHANDLE parameter, INT* value) = 0;
    // Bytes of a numeric parameter as floats (SetFloatArray of bytes / 4).
    virtual HRESULT SetValue(D3DXHANDLE parameter, const void* data, UINT bytes) = 0;
    virtual HRESULT GetValue(D3DXHANDLE parameter, void* data, UINT bytes) = 0;
    virtual HRESULT SetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9* texture) = 0;
    // The texture comes with a reference the caller releases (null when none is set).
    virtual HRESULT GetTexture(D3DXHANDLE parameter, IDirect3DBaseTexture9** texture) = 0;

    // The current technique's pass count into passes.
    virtual HRESULT Begin(UINT* passes, DWORD flags) = 0;
    virtual HRESULT BeginPass(UINT pass) = 0;
    // Sends what changed since the pass began (constants, textures, transforms) to the device.
    virtual HRESULT CommitChanges() = 0;
    virtual HRESULT EndPass() = 0;
    virtual HRESULT End() = 0;
    virtual HRESULT OnLostDevice() = 0;
    virtual HRESULT OnResetDevice() = 0;
};

HRESULT D3DXCreateEffectPool(ID3DXEffectPool** pool);
// The effects send a pass only the constant registers that changed since the device last received their
// values. A constant set on the device by anyone else, or a reset, is seen through the device's counts
// (PlatD3DConstantSetCounts): the effect's next pass then sends all of its registers again.

// An item's values and its commit in an open pass, in one call: what SetMatrix(matrixParameter, matrix),
// SetVector(vectorParameter, vector) (each left out when its handle is null) and CommitChanges() do, in
// that order, without their separate dispatch. Returns the first failure, else the commit's result.
HRESULT PlatEffectSetAndCommit(ID3DXEffect* effect, D3DXHANDLE matrixParameter, const D3DXMATRIX* matrix,
                               D3DXHANDLE vectorParameter, const D3DXVECTOR4* vector);

// Begins the open pass again after device states were set since it began or was last taken up: as
// BeginPass with the pass's index, except that a pass with no device states of its own, whose textures the
// device still binds (no stage texture bound anywhere, no texture parameter set since), only has its
// shaders set; its changed registers follow at the next commit.
HRESULT PlatEffectResumePass(ID3DXEffect* effect);

// The texture stages (a bit per stage) the effect's open pass binds when it begins: those its states bind,
// and its texture parameters' when it has pixel code. 0 with no pass open.
DWORD PlatEffectPassTextureStages(ID3DXEffect* effect);

// data: a PlatEffectDesc, size: its size. Defines, include and flags are accepted and not used; errors
// receives null (reports go through the layer's reporter).
HRESULT D3DXCreateEffect(IDirect3DDevice9* device, const void* data, UINT size, const void* defines, void* include,
                         DWORD flags, ID3DXEffectPool* pool, ID3DXEffect** effect, void** errors);
