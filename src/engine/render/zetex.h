// The texture table. Every texture the engine draws with has a texture id (tid) that indexes the table:
// ids 1 to 3,000 (entry tid - 1); 0 is none; id 1 is the back-buffer texture (backbuffer_tid). In a
// material, -1 binds the back-buffer texture and an id with bit 15 set indexes the owning scene's own
// texture array. Textures come from ".dds" images (through the file layer into the extension
// library), from ".bmp" files read here, from ".pnt" names (the ".dds" of that name with a material of
// its own) and from descriptions handed in by other modules.
//
// Threads: loaders run on the background worker, so the table changes under the engine lock
// (ZeEngineLock) per operation; reads take it too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/zeptr32.h"
#include "platform/d3d9.h"

struct ZeMtl;

enum {
    ZE_TEX_TABLE_SIZE = 3000,
    ZE_TEX_STACK_SIZE = 16,
    ZE_TEX_INFO_SIZE = 48,
};

// A texture description: the input of ZeTexCreate and ZeTexAddD3D and the output of the bitmap
// readers; the leading 36 bytes of a table entry. Pixel and palette memory are engine memory; the two
// device objects are handles of the module's device-object table.
struct ZeTexDesc {
    int32_t type;
    int32_t width;
    int32_t height;
    int32_t mipLevels;
    ZePtr32<uint8_t> pixels;   // rows top first, (width x bits + 7) / 8 bytes each, level after level
    ZePtr32<uint8_t> palette;  // 4-byte entries of a palettised bitmap
    uint16_t cellsAcross;
    uint16_t cellsDown;
    uint32_t spare;
    uint32_t secondObject;  // a second device object released with the entry
};
static_assert(sizeof(ZeTexDesc) == 36, "a texture description is 36 bytes");

// One table entry: the description, the Direct3D texture (a handle; the entry is free without one),
// the reference count and the in-use flag that marks a taken entry.
struct ZeTexInfo {
    ZeTexDesc desc;
    uint32_t texture;
    int32_t refCount;
    uint32_t inUse;
};
static_assert(sizeof(ZeTexInfo) == ZE_TEX_INFO_SIZE, "a texture entry is 48 bytes");
static_assert(offsetof(ZeTexInfo, texture) == 36 && offsetof(ZeTexInfo, refCount) == 40 &&
                  offsetof(ZeTexInfo, inUse) == 44,
              "entry fields after the description");
static_assert(offsetof(ZeTexDesc, pixels) == 16 && offsetof(ZeTexDesc, cellsAcross) == 24 &&
                  offsetof(ZeTexDesc, secondObject) == 32,
              "description fields");

// --- Set-up ---

// Releases every texture when set up already, empties the table, creates the back-buffer texture (id 1)
// and loads the four reference textures (white, grey, default, grey); a missing one is reported once and
// replaced by a 1 x 1 texture of its colour (white, grey, magenta).
void ZeTexInit();
// Releases every texture, the reference textures and the back-buffer copy surface and marks the table
// not set up (shut-down, tests).
void ZeTexReleaseAll();
// How many times the table was emptied (ZeTexReleaseAll, and so each ZeTexInit). A module that keeps a
// texture id and its texture across frames compares this too: after an emptying a new texture may take
// the same id and, its memory reused, the same address.
uint32_t ZeTexTableEpoch();
// The back-buffer texture: made as entry 1 when there is none, else remade at the back buffer's size;
// its top surface becomes the back-buffer copy surface.
void ZeTexCreateBackBuffer();
int ZeTexBackBufferTid();
IDirect3DSurface9* ZeTexBackBufferSurface();

// --- Making entries: each returns the new tid, or 0 (reported) when nothing was made ---

int ZeTexCreate(const ZeTexDesc* desc);
// Creates the device texture of an entry the caller chose; 0 when it already holds one.
int ZeTexCreateAt(int tid, const ZeTexDesc* desc);
// The entry takes over the caller's reference to the texture (released with the entry, or at once when
// the table is full).
int ZeTexAddD3D(const ZeTexDesc* desc, IDirect3DTexture9* texture);
// An image file (".dds" or ".bmp") through the file layer (archive first, then host), as A8R8G8B8.
int ZeTexLoadDDS(const char* name);
// "<base>.dds".
int ZeTexLoadNamed(const char* base);
// ZeTexLoadDDS, then type, size and cells from the description.
int ZeTexLoadDDSDesc(const ZeTexDesc* desc, const char* name);
// An image file's bytes in memory as a texture of the format (the scene and model images' textures).
int ZeTexLoadDDSMemory(const void* bytes, int size, D3DFORMAT format);
// A ".pnt" name: the ".dds" file of that name (DXT1 to DXT5 for types 23 to 27, else A8R8G8B8) and a
// material from the pool for it. Null when the texture or the material cannot be had.
ZeMtl* ZeTexLoadPntMaterial(int unused, const char* name, int unused2, int blend, int sortId, int depthMode, int type,
                            int flag);
// The six-argument form of the other subsystems: flag 0.
ZeMtl* ZeTexLoadPntMaterial(const char* name, int unused, int blend, int sortId, int depthMode, int type);

// --- Bitmaps ---

// Reads a ".bmp" file into the description: 4-bit (type 4, 16-colour palette), 8-bit (type 5, 256
// colours), 24-bit (type 2) or 32-bit (type 3; with an alpha mask its alpha) pixels, rows top first,
// palette entries in red-green-blue order; pixel memory for levels 0 to mipLevels (only level 0 filled).
// A null description only tests that the file opens. Returns 1, or 0 with a report (and the message text
// set for a file that does not open).
int ZeTexLoadBitmap(const char* path, int mipLevels, ZeTexDesc* desc);
// A new description filled by ZeTexLoadBitmap (levels 0); null when that fails.
ZeTexDesc* ZeTexLoadBitmapNew(const char* path);
// Fills the caller's description; on failure it is left zeroed. Returns 1 or 0.
int ZeTexLoadBitmapInto(const char* path, ZeTexDesc* destination);
// The in-memory twin: one allocation holds the pixels and, behind them, the palette as stored. Null
// (reported) for a bad or truncated image.
ZeTexDesc* ZeTexLoadBitmapMemory(const void* image, int size);
// Frees a description's pixel and palette memory (the pixels of a memory bitmap hold its palette too)
// and the description itself.
void ZeTexFreeBitmapDesc(ZeTexDesc* desc);
// The message of the last failed open.
const char* ZeTexMessage();
// Skips the 128-byte header of a ".dds" file and reads size bytes into the buffer.
void ZeTexReadDDSData(void* buffer, const char* name, int unused, int size);

// --- Entries ---

// The first free slot index, 3,000 when none; raises the highest slot used.
int ZeTexFindFree();
int ZeTexHighestSlotUsed();
int ZeTexLiveCount();
// Frees the pixel memory and both device objects and returns the entry; a free entry is left alone.
void ZeTexDelete(int tid);
// The same releases, the entry kept.
void ZeTexFreeResources(int tid);
int ZeTexAddRef(int tid);
int ZeTexRelease(int tid);
const ZeTexInfo* ZeTexGetInfo(int tid);
IDirect3DTexture9* ZeTexGetD3DTexture(int tid);
int ZeTexGetType(int tid);
int ZeTexGetWidth(int tid);
int ZeTexGetHeight(int tid);
int ZeTexHasAlpha(int tid);
// across | down << 16.
int ZeTexGetCells(int tid);
void ZeTexSetCells(int tid, int across, int down);
// 0x40000 for types 0 to 19 and 21; the second argument is not used.
int ZeTexGetReqSize(int tid, int unused = 0);
// n entries' bytes.
int ZeTexInfoSize(int count);

// --- Types ---

int ZeTexTypeBitsPerPixel(int type);
int ZeTexTypeAlphaBits(int type);
int ZeTexTypePaletteBytes(int type);
// Bytes of a texture of the type with its mip levels.
int ZeTexTypeByteSize(int type, int width, int height, int mipLevels);

// --- Binding ---

// Binds an entry's texture: 0 the white reference texture, 1 to 3,000 the entry; anything else is the
// error "Should not be in here. Throw something at Ferro" and binds nothing.
void ZeTexSetStageTexture(int stage, int tid);
// Stage 0 from a material's texture id: 0 white, positive the entry, -1 the back-buffer texture, other
// negative ids (bit 15) the material's scene texture array.
void ZeTexSetMtlTexture(const ZeMtl* material);
void ZeTexSetStageWhite(int stage);
void ZeTexSetStageGrey(int stage);

// --- The texture stack: 16 values; overflow is reported, popping an empty stack does nothing ---

void ZeTexStackPush(int value);
void ZeTexStackPop();
// The current value, 0 when the stack is empty.
int ZeTexStackTop();

// --- Retired and debug entries ---

// Cube maps are not loaded through the table: traces "ZeTexLoadCubeMap" and returns 0.
int ZeTexLoadCubeMap();
// Traces "does not work ZeTexLoadTextureFromFileInMemory"; the in-memory creator is ZeTexLoadDDSMemory.
void ZeTexLoadTextureFromFileInMemory();
// Fills an entry's texture with opaque magenta and regenerates its mip levels.
void ZeTexDebugFillMagenta(int tid);
