// The extension library's subset the engine calls: matrix and vector helpers (row-vector convention,
// left-handed), surface copy with format conversion and scaling, mip-map filtering, texture and
// cube-texture loading from ".dds" and ".bmp" images in files or memory, and the debug text font.
// The effect framework is not here (the engine's effect layer builds its own).
//
// Image loading checks every size and offset against the bytes it has: a bad or truncated file is
// reported and fails with D3DXERR_INVALIDDATA, it never reads past its end.
#pragma once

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
