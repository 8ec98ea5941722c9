// The texture table: entries, device textures behind handles, image and bitmap loading, the
// back-buffer texture and its remaking around a device reset, binding and the texture stack.
#include "engine/render/zetex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zehandle.h"
#include "engine/core/zemem.h"
#include "engine/core/zepool.h"
#include "engine/core/zestring.h"
#include "engine/render/d3dapicalls.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zemtl.h"
#include "platform/d3dx9.h"

namespace {

// Limits checked before memory is allocated. The pixel limit, 256 << 20 = 268,435,456 bytes, stays
// well below the largest int, so the casts of byte counts to int at the allocations cannot
// overflow.
enum {
    kMaxImageBytes = 64 << 20,  // an image file larger than this is refused
    kMaxBitmapSide = 16384,
    kMaxPixelBytes = 256 << 20,
    kMaxBitmapLevels = 15,
    kDdsHeaderBytes = 128,
};

// The reference textures: the white and grey ones bind neutral stages; the default one stands in for
// what is missing.
enum { kRefWhite, kRefGrey, kRefDefault, kRefGrey2, kRefCount };
// One reference texture: the file to load and what stands in for it when the load gives nothing.
struct Reference {
    const char* file;
    D3DFORMAT format;
    D3DCOLOR standIn;  // the colour of the 1 x 1 texture made when the file is missing
    const char* colourName;
};
// The rows must keep the order of the enum above, because LoadReferences uses one index for the
// row, the texture and the reported flag. Two rows name the grey file, so it is loaded twice into
// two textures that are released separately.
const Reference kReferences[kRefCount] = {
    {"pc\\stuff\\ref_white.dds", D3DFMT_R5G6B5, 0xFFFFFFFFu, "white"},
    {"pc\\stuff\\ref_grey.dds", D3DFMT_R5G6B5, 0xFF808080u, "grey"},
    {"pc\\default.dds", D3DFMT_A8R8G8B8, 0xFFFF00FFu, "magenta"},
    {"pc\\stuff\\ref_grey.dds", D3DFMT_R5G6B5, 0xFF808080u, "grey"},
};

// Slot n holds tid n + 1, so tid 0 can mean no texture. An entry with inUse set may still have no
// device texture; its texture field is a handle into s_textures, with 0 for none.
ZeTexInfo s_table[ZE_TEX_TABLE_SIZE];
// Types 11, 14, 15 and 28 live in the default pool: released before a device reset, remade after it.
bool s_remake[ZE_TEX_TABLE_SIZE];
// Entries hold handles into these two tables instead of device pointers. The code here calls the
// device object's own Release before it gives up the handle.
ZeHandleTable<IDirect3DTexture9*, ZE_TEX_TABLE_SIZE> s_textures("texture table's texture");
ZeHandleTable<IDirect3DObject9*, ZE_TEX_TABLE_SIZE> s_secondObjects("texture table's second object");
// Counts entries with inUse set: each place that sets inUse raises it, ZeTexDelete lowers it and
// ZeTexReleaseAll zeroes it.
int s_live;
// A zero-based high-water mark. Deleting an entry does not lower it; ZeTexReleaseAll sets it back
// to 0.
int s_highestSlot;
int s_setUp;
uint32_t s_epoch;  // the table's emptyings
// 0 until the back-buffer texture is made, then expected to be 1; ZeTexCreateBackBuffer refuses to
// work with another value.
int s_backBufferTid;
// A counted reference to level 0 of the back-buffer texture. It keeps that texture's memory alive,
// so it must be dropped along with the texture before a device reset.
IDirect3DSurface9* s_backBufferSurface;
IDirect3DTexture9* s_reference[kRefCount];
// ZeTexReleaseAll leaves these flags alone, so a second ZeTexInit does not repeat the warnings.
bool s_referenceReported[kRefCount];
// The last "Cannot open file" text of ZeTexLoadBitmap, handed out by ZeTexMessage. The 32 extra
// bytes hold the 18-character prefix and the terminator.
char s_message[ZE_FILE_PATH_MAX + 32];
int s_stack[ZE_TEX_STACK_SIZE];
// The index of the next free place, so the top value is at s_stackDepth - 1.
int s_stackDepth;
const int s_cellOverride = 0;  // nothing sets it: new entries keep their own cells

// Creation modes of the device textures: 1 managed (lockable, kept across a reset), 2 a render target
// in the default pool.
IDirect3DTexture9* CreateDeviceTexture(int width, int height, int levels, int mode) {
    // A level count of 0 asks Direct3D for the full chain down to 1 x 1. Any mode other than 1
    // takes the render-target branch. The caller owns the reference it gets and must handle null.
    IDirect3DTexture9* texture = nullptr;
    if (width <= 0 || height <= 0) {
        ZE_ERROR("ZeTex - a texture of %d x %d cannot be made", width, height);
        return nullptr;
    }
    const HRESULT result =
        mode == 1 ? d3dCreateTexture(width, height, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr)
                  : d3dCreateTexture(width, height, levels, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                     &texture, nullptr);
    return SUCCEEDED(result) ? texture : nullptr;
}

// The types made with creation mode 2. The reset steps pick their textures with this test, so it
// must agree with the type cases of ZeTexCreate and ZeTexCreateAt: a default-pool texture missed
// here would still be alive at the reset.
bool IsDefaultPoolType(int type) { return type == 11 || type == 14 || type == 15 || type == 28; }

// tid 1 to 3,000; above is the error "assert", below 1 nothing.
ZeTexInfo* Entry(int tid) {
    if (tid > ZE_TEX_TABLE_SIZE) {
        ZE_ERROR("assert");
        return nullptr;
    }
    // The entry may be a free one, since inUse is not looked at. tid 1 is slot 0 and tid 3,000 is
    // slot 2,999.
    return tid >= 1 ? &s_table[tid - 1] : nullptr;
}

// Answers null for a free slot too, so that deleting, freeing and reference counting leave untaken
// entries alone.
ZeTexInfo* TakenEntry(int tid) {
    ZeTexInfo* entry = Entry(tid);
    return entry && entry->inUse ? entry : nullptr;
}

// Needs the engine lock held by the caller, and the slot is not reserved until inUse is set under
// that same lock. The lowest free slot wins, which is why the first entry made after
// ZeTexReleaseAll gets tid 1. A full table answers ZE_TEX_TABLE_SIZE, one past the last slot.
int FindFreeLocked() {
    for (int slot = 0; slot < ZE_TEX_TABLE_SIZE; ++slot) {
        if (!s_table[slot].inUse) {
            s_highestSlot = std::max(s_highestSlot, slot);
            return slot;
        }
    }
    ZE_ERROR("assert");
    return ZE_TEX_TABLE_SIZE;
}

// The pointer is borrowed: no reference is added, and it is good only while the entry keeps its
// texture.
IDirect3DTexture9* TextureOf(const ZeTexInfo* entry) {
    IDirect3DTexture9** texture = entry ? s_textures.Get(entry->texture) : nullptr;
    return texture ? *texture : nullptr;
}

// The entry stays taken with its type and size, which lets the reset steps put a new texture
// behind the same tid.
void ReleaseTexture(ZeTexInfo* entry) {
    if (IDirect3DTexture9* texture = TextureOf(entry)) texture->Release();
    s_textures.Release(entry->texture);
    entry->texture = 0;
}

// Frees the pixels, the device texture and the second object, and clears each field so that a
// second call finds nothing to free. inUse, the size and the reference count are left; ZeTexDelete
// and ZeTexReleaseAll clear those afterwards.
void ReleaseResources(ZeTexInfo* entry) {
    if (entry->desc.pixels) ZE_FREE(entry->desc.pixels.get());
    entry->desc.pixels = nullptr;
    ReleaseTexture(entry);
    if (IDirect3DObject9** second = s_secondObjects.Get(entry->desc.secondObject)) (*second)->Release();
    s_secondObjects.Release(entry->desc.secondObject);
    entry->desc.secondObject = 0;
}

// Fills a free entry with a texture; returns its tid, 0 (and the texture released) when the table is full.
int TakeEntry(IDirect3DTexture9* texture, const ZeTexDesc* desc) {
    // The caller must hold the engine lock. The texture's reference passes to the table with this
    // call, on failure too, so callers must not release the texture after getting 0.
    const int slot = FindFreeLocked();
    if (slot >= ZE_TEX_TABLE_SIZE) {
        if (texture) texture->Release();
        return 0;
    }
    const uint32_t handle = texture ? s_textures.Add(texture) : 0;
    // Nothing has been written to the entry or the counts yet, so releasing the texture is all
    // that has to be undone.
    if (texture && !handle) {
        texture->Release();
        return 0;
    }
    ZeTexInfo& entry = s_table[slot];
    memset(&entry, 0, sizeof entry);
    if (desc) entry.desc = *desc;
    // The copied description may carry the caller's pixel pointer. ReleaseResources frees whatever
    // stands here, so without this line the table would free memory that is not its own.
    entry.desc.pixels = nullptr;
    entry.texture = handle;
    entry.inUse = 1;
    ++s_live;
    // Slot 0 becomes tid 1, which leaves 0 free to mean failure.
    return slot + 1;
}

// The counts are cut to 16 bits each, the width in which ZeTexGetCells packs the pair.
void SetEntryCells(ZeTexInfo* entry, int across, int down) {
    entry->desc.cellsAcross = static_cast<uint16_t>(s_cellOverride ? 254 : across);
    entry->desc.cellsDown = static_cast<uint16_t>(s_cellOverride ? 254 : down);
}

// An image file read whole through the file layer (the data archive first, then the host). Null when
// the file is missing (not reported here) or cannot be read (reported).
uint8_t* ReadWholeFile(const char* name, int* size) {
    // On success the caller owns the block and frees it with ZE_FREE. The size is written only
    // then.
    const ZeFileHandle file = ZeFileOpen(name, ZE_FILE_READ);
    if (!file) return nullptr;
    const int bytes = ZeFileSize(file);
    // Checked before the allocation, so a damaged or huge file costs no memory. An empty file
    // counts as an error here, not as a missing one.
    if (bytes <= 0 || bytes > kMaxImageBytes) {
        ZE_ERROR("ZeTex - \"%s\" holds %d bytes; an image file holds 1 to %d", name, bytes, kMaxImageBytes);
        ZeFileClose(file);
        return nullptr;
    }
    uint8_t* data = static_cast<uint8_t*>(ZE_ALLOC(bytes));
    const int got = data ? ZeFileRead(file, data, bytes) : -1;
    ZeFileClose(file);
    // A failed allocation sets got to -1, and bytes is at least 1 at this point, so this one test
    // catches both a short read and a missing block. The message shows the -1 as 0.
    if (got != bytes) {
        ZE_ERROR("ZeTex - \"%s\" could not be read (%d of %d bytes)", name, got < 0 ? 0 : got, bytes);
        if (data) ZE_FREE(data);
        return nullptr;
    }
    *size = bytes;
    return data;
}

IDirect3DTexture9* TextureFromImage(const void* bytes, int size, D3DFORMAT format, const char* name) {
    IDirect3DTexture9* texture = nullptr;
    if (!ZeD3DDevice) {
        ZE_ERROR("ZeTex - \"%s\" needs a device", name);
        return nullptr;
    }
    // D3DX_DEFAULT for the size takes the image's own, rounded up to powers of two: a 100 x 60
    // image becomes 128 x 64. For the levels it asks for a full mip chain. The managed pool means
    // that the reset steps need not touch these textures.
    const HRESULT result = D3DXCreateTextureFromFileInMemoryEx(
        ZeD3DDevice, bytes, static_cast<UINT>(size), D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, format,
        D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture);
    if (FAILED(result)) {
        ZE_ERROR("ZeTex - \"%s\" is not an image the device can load", name);
        return nullptr;
    }
    return texture;
}

// Loads a named image file as a texture of the format; missing files are reported by the caller.
IDirect3DTexture9* LoadImageFile(const char* name, D3DFORMAT format, bool* missing) {
    int size = 0;
    // Null also comes back for an empty, oversized or unreadable file, which ReadWholeFile has
    // already reported. Asking whether the file exists tells those from a missing one, so that
    // callers do not report the same failure twice.
    uint8_t* data = ReadWholeFile(name, &size);
    *missing = !data && !ZeFileExists(name);
    if (!data) return nullptr;
    IDirect3DTexture9* texture = TextureFromImage(data, size, format, name);
    ZE_FREE(data);
    return texture;
}

IDirect3DTexture9* SolidTexture(D3DCOLOR colour) {
    IDirect3DTexture9* texture = CreateDeviceTexture(1, 1, 1, 1);
    D3DLOCKED_RECT locked{};
    if (texture && SUCCEEDED(ZedxFw_LockTexture(texture, 0, &locked, nullptr, 0))) {
        // A D3DCOLOR is laid out like one A8R8G8B8 pixel, so its 4 bytes can be copied as they
        // are.
        memcpy(locked.pBits, &colour, 4);
        ZedxFw_UnlockTexture(texture, 0);
    }
    return texture;
}

// Tries the file first and falls back to a 1 x 1 colour texture, so drawing can go on without the
// data files. The start-up does not fail when one is missing.
void LoadReferences() {
    for (int i = 0; i < kRefCount; ++i) {
        const Reference& ref = kReferences[i];
        bool missing = false;
        s_reference[i] = LoadImageFile(ref.file, ref.format, &missing);
        if (s_reference[i]) continue;
        // A file two references share is reported once.
        bool reported = s_referenceReported[i];
        // With the grey file missing, index 1 reports it and sets its flag; at index 3 this loop
        // finds j = 1 with the same file name and the second warning is left out.
        for (int j = 0; j < i; ++j) reported |= s_referenceReported[j] && !strcmp(kReferences[j].file, ref.file);
        if (!reported) {
            s_referenceReported[i] = true;
            ZE_WARNING("ZeTexInit - cannot open \"%s\"; a 1 x 1 %s texture stands in", ref.file, ref.colourName);
        }
        s_reference[i] = SolidTexture(ref.standIn);
    }
}

void TakeBackBufferSurface() {
    // GetSurfaceLevel adds a reference to the surface it hands out, so the one already held is
    // given up first.
    ZeD3DRelease(&s_backBufferSurface);
    if (ZeTexInfo* entry = TakenEntry(s_backBufferTid))
        if (IDirect3DTexture9* texture = TextureOf(entry)) d3dGetSurfaceLevel(texture, 0, &s_backBufferSurface);
}

// Device reset: the default-pool textures go before the reset and come back after it.
void ReleaseDefaultPool() {
    // Direct3D 9 refuses a reset while default-pool resources are alive, so the surface reference
    // goes as well as the textures. The entries themselves stay taken, and the tids held elsewhere
    // go on naming the same slots.
    ZeEngineLockGuard lock;
    ZeD3DRelease(&s_backBufferSurface);
    for (int slot = 0; slot < ZE_TEX_TABLE_SIZE; ++slot) {
        ZeTexInfo& entry = s_table[slot];
        // Remembers which slots really had a texture, so the restore does not give one to an entry
        // that was without it before the reset.
        s_remake[slot] = entry.inUse && IsDefaultPoolType(entry.desc.type) && entry.texture;
        if (s_remake[slot]) ReleaseTexture(&entry);
    }
}

void RestoreDefaultPool() {
    ZeEngineLockGuard lock;
    for (int slot = 0; slot < ZE_TEX_TABLE_SIZE; ++slot) {
        if (!s_remake[slot]) continue;
        s_remake[slot] = false;
        ZeTexInfo& entry = s_table[slot];
        // The back buffer may have another size after the reset. It is skipped here and remade by
        // ZeTexCreateBackBuffer below, which reads the current presentation size.
        if (slot + 1 == s_backBufferTid) continue;
        // Made from the size kept in the entry and put into the same slot. The pixels drawn before
        // the reset are not brought back; whoever renders into the texture has to draw them again.
        if (IDirect3DTexture9* texture = CreateDeviceTexture(entry.desc.width, entry.desc.height, 1, 2))
            entry.texture = s_textures.Add(texture);
    }
    ZeTexCreateBackBuffer();
}

void RegisterDeviceSteps() {
    // The hook slot is compared first, so running ZeTexInit again does not register the steps a
    // second time.
    if (ZeHooks.deviceObjects.release[ZED3D_HOOK_TEXTURES] != ReleaseDefaultPool)
        ZeD3DRegisterDeviceHooks(ZED3D_HOOK_TEXTURES, ReleaseDefaultPool, RestoreDefaultPool);
}

void BindStage(int stage, IDirect3DTexture9* texture) { d3dSetTexture(static_cast<DWORD>(stage), texture); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Set-up.

void ZeTexReleaseAll() {
    ZeEngineLockGuard lock;
    // Tids start again from 1 after an emptying, so a kept tid may name another texture. Comparing
    // ZeTexTableEpoch with a value kept beside the tid shows this.
    ++s_epoch;
    for (ZeTexInfo& entry : s_table) {
        if (entry.inUse || entry.texture) ReleaseResources(&entry);
        memset(&entry, 0, sizeof entry);
    }
    for (IDirect3DTexture9*& reference : s_reference) ZeD3DRelease(&reference);
    ZeD3DRelease(&s_backBufferSurface);
    // The handle tables are cleared after the loop, because ReleaseResources needs the handles to
    // reach the device objects it releases.
    s_textures.Clear();
    s_secondObjects.Clear();
    memset(s_remake, 0, sizeof s_remake);
    s_live = 0;
    s_highestSlot = 0;
    s_backBufferTid = 0;
    s_stackDepth = 0;
    s_setUp = 0;
}

// The order matters. The table is emptied first, then the back buffer is made before anything else
// can take a slot, which gives it tid 1. The functions called here take the engine lock again, so
// the lock must allow nesting on one thread.
void ZeTexInit() {
    ZeEngineLockGuard lock;
    ZeTexReleaseAll();
    s_setUp = 1;
    RegisterDeviceSteps();
    ZeTexCreateBackBuffer();
    LoadReferences();
}

// Serves both the start-up and the end of a device reset. The first call makes a new entry, a
// later one swaps the texture inside slot 0, and both finish by fetching the surface of the new
// texture.
void ZeTexCreateBackBuffer() {
    ZeEngineLockGuard lock;
    const D3DPRESENT_PARAMETERS& presentation = ZeD3DCoreGet()->presentation;
    const int width = static_cast<int>(presentation.BackBufferWidth);
    const int height = static_cast<int>(presentation.BackBufferHeight);
    if (s_backBufferTid == 0) {
        ZeTexDesc desc{};
        desc.type = 28;
        desc.width = width;
        desc.height = height;
        desc.mipLevels = 1;
        // On a freshly emptied table this gives tid 1. After a failure it stays 0, and
        // TakeBackBufferSurface then finds no entry to take a surface from.
        s_backBufferTid = ZeTexCreate(&desc);
    } else if (s_backBufferTid == 1) {
        // tid 1 is slot 0. The entry is refilled in place so that everything that holds tid 1 goes
        // on naming the back buffer at its new size.
        ZeTexInfo& entry = s_table[0];
        ReleaseTexture(&entry);
        if (IDirect3DTexture9* texture = CreateDeviceTexture(width, height, 1, 2))
            entry.texture = s_textures.Add(texture);
        entry.desc.type = 28;
        entry.desc.pixels = nullptr;
        entry.desc.secondObject = 0;
        entry.desc.cellsAcross = entry.desc.cellsDown = 0;
        entry.desc.width = width;
        entry.desc.height = height;
        // Taken entries are counted in s_live already; raising it again at each reset would make
        // the count drift.
        if (!entry.inUse) {
            entry.inUse = 1;
            ++s_live;
        }
    } else {
        ZE_WARNING("backbuffer_tid should be 1, unpredictable rendering might occur");
        return;
    }
    TakeBackBufferSurface();
}

int ZeTexBackBufferTid() { return s_backBufferTid; }
IDirect3DSurface9* ZeTexBackBufferSurface() { return s_backBufferSurface; }

// ---------------------------------------------------------------------------------------------------
// Making entries.

int ZeTexCreate(const ZeTexDesc* desc) {
    // Makes the device texture first and takes an entry only when that worked. The type, size and
    // cell counts are copied from the description; its pixel and palette pointers are not, so they
    // remain the caller's.
    if (!desc) return 0;
    ZeEngineLockGuard lock;
    IDirect3DTexture9* texture = nullptr;
    switch (desc->type) {
        case 2: ZE_WARNING("ZedxTx_CreateTextureFromRGBA24(tex, &tinfo[tid].dds);"); return 0;
        case 3: texture = CreateDeviceTexture(desc->width, desc->height, desc->mipLevels, 1); break;
        case 11:
        case 14:
        case 15: texture = CreateDeviceTexture(desc->width, desc->height, desc->mipLevels, 2); break;
        case 28: texture = CreateDeviceTexture(desc->width, desc->height, 1, 2); break;
        default: break;  // no device texture for the other types
    }
    // A type with no device texture still gets an entry, with a 0 handle that ZeTexCreateAt can
    // fill later. For the others a failed creation ends here, before a slot is used up.
    const bool needsTexture = desc->type == 3 || IsDefaultPoolType(desc->type);
    if (needsTexture && !texture) return 0;
    const int tid = TakeEntry(texture, nullptr);
    if (!tid) return 0;
    ZeTexInfo& entry = s_table[tid - 1];
    entry.desc.type = desc->type;
    entry.desc.width = desc->width;
    entry.desc.height = desc->height;
    SetEntryCells(&entry, desc->cellsAcross, desc->cellsDown);
    return tid;
}

int ZeTexCreateAt(int tid, const ZeTexDesc* desc) {
    // Puts a texture into a slot the caller names. The slot may be free or may be a taken entry
    // without a texture.
    if (!desc) return 0;
    ZeEngineLockGuard lock;
    ZeTexInfo* entry = Entry(tid);
    if (!entry) return 0;
    // Writing a new handle over an old one would lose the only way to release the old texture, so
    // a filled slot is refused.
    if (entry->texture) {
        ZE_ERROR("ZeTexCreateAt - texture %d already holds a texture", tid);
        return 0;
    }
    IDirect3DTexture9* texture = nullptr;
    switch (desc->type) {
        case 2: ZE_WARNING("ZedxTx_CreateTextureFromRGBA24(tex, &tinfo[tid].dds);"); return 0;
        case 3: texture = CreateDeviceTexture(desc->width, desc->height, desc->mipLevels, 1); break;
        case 11:
        case 14:
        case 15: texture = CreateDeviceTexture(desc->width, desc->height, desc->mipLevels, 2); break;
        case 28: texture = CreateDeviceTexture(desc->width, desc->height, 1, 2); break;
        default: break;
    }
    if (texture) {
        entry->texture = s_textures.Add(texture);
        if (!entry->texture) texture->Release();
    }
    // A slot that was taken before keeps its place in the count; a free one is counted now.
    if (!entry->inUse) {
        entry->inUse = 1;
        ++s_live;
        // This path does not go through FindFreeLocked, so it has to raise the high-water mark
        // itself.
        s_highestSlot = std::max(s_highestSlot, tid - 1);
    }
    return tid;
}

int ZeTexAddD3D(const ZeTexDesc* desc, IDirect3DTexture9* texture) {
    // With no description the call ends before the texture is touched, and the texture remains the
    // caller's. Past this point its reference belongs to the table, even when the result is 0.
    if (!desc) return 0;
    ZeEngineLockGuard lock;
    return TakeEntry(texture, desc);
}

namespace {

// A table entry for a loaded texture, its description sized from the texture's first level. Reading the
// level happens outside the lock; only taking the entry is done under it.
int TakeSizedEntry(IDirect3DTexture9* texture) {
    D3DSURFACE_DESC level{};
    const bool sized = SUCCEEDED(texture->GetLevelDesc(0, &level));
    ZeEngineLockGuard lock;
    const int tid = TakeEntry(texture, nullptr);
    // On 0 the texture has already been released by TakeEntry. Otherwise the size is filled in
    // under the same lock, and the type stays 0 until someone sets it, as ZeTexLoadDDSDesc does.
    if (tid) {
        s_table[tid - 1].desc.width = sized ? static_cast<int>(level.Width) : 0;
        s_table[tid - 1].desc.height = sized ? static_cast<int>(level.Height) : 0;
    }
    return tid;
}

}  // namespace

int ZeTexLoadDDS(const char* name) {
    if (!name) return 0;
    bool missing = false;
    // Read and create outside the lock: only the entry is taken under it.
    IDirect3DTexture9* texture = LoadImageFile(name, D3DFMT_A8R8G8B8, &missing);
    if (!texture) {
        // The other failures were reported where they happened, so only a missing file is named
        // here.
        if (missing) ZE_WARNING("ZeTexLoadDDS - cannot open \"%s\"", name);
        return 0;
    }
    return TakeSizedEntry(texture);
}

int ZeTexLoadNamed(const char* base) {
    char name[ZE_FILE_PATH_MAX];
    // snprintf answers the length the whole name needs, so a result of the buffer size or more
    // means that it was cut. The extension and the terminator take 5 bytes, which leaves the base
    // ZE_FILE_PATH_MAX - 5 characters.
    if (!base || snprintf(name, sizeof name, "%s.dds", base) >= static_cast<int>(sizeof name)) {
        ZE_ERROR("ZeTexLoadNamed - the name is too long");
        return 0;
    }
    return ZeTexLoadDDS(name);
}

int ZeTexLoadDDSDesc(const ZeTexDesc* desc, const char* name) {
    // Loads first, then replaces the size read from the image with the one in the description.
    // Without a description the entry keeps the image's size.
    const int tid = ZeTexLoadDDS(name);
    if (!tid || !desc) return tid;
    ZeEngineLockGuard lock;
    ZeTexInfo& entry = s_table[tid - 1];
    entry.desc.type = desc->type;
    entry.desc.width = desc->width;
    entry.desc.height = desc->height;
    SetEntryCells(&entry, desc->cellsAcross, desc->cellsDown);
    entry.desc.pixels = nullptr;
    entry.desc.secondObject = 0;
    return tid;
}

int ZeTexLoadDDSMemory(const void* bytes, int size, D3DFORMAT format) {
    if (!bytes || size <= 0) {
        ZE_ERROR("ZeTexLoadDDSMemory - no image bytes");
        return 0;
    }
    // The image bytes are read during this call and stay the caller's to free.
    IDirect3DTexture9* texture = TextureFromImage(bytes, size, format, "(memory)");
    if (!texture) return 0;
    return TakeSizedEntry(texture);
}

ZeMtl* ZeTexLoadPntMaterial(int, const char* name, int, int blend, int sortId, int depthMode, int type, int flag) {
    char file[ZE_FILE_PATH_MAX];
    if (!name || ZeStrLen(name) >= static_cast<int>(sizeof file)) {
        ZE_ERROR("ZeTexLoadPntMaterial - the name is too long");
        return nullptr;
    }
    ZeStrCpy(file, name);
    // Both extensions are 4 characters long, so the copy leaves the rest of the name and its
    // terminator in place. A name without the extension is used as it is.
    if (char* extension = ZeStrIStr(file, ".pnt")) memcpy(extension, ".dds", 4);
    static const D3DFORMAT kSpriteFormats[5] = {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5};
    // Types 23 to 27 index the table from 0: 23 gives DXT1, 25 gives DXT3 and 27 gives DXT5. Any
    // other type loads as A8R8G8B8.
    const D3DFORMAT format = type >= 23 && type <= 27 ? kSpriteFormats[type - 23] : D3DFMT_A8R8G8B8;
    bool missing = false;
    IDirect3DTexture9* texture = LoadImageFile(file, format, &missing);
    if (!texture) {
        if (missing) ZE_WARNING("ZeTexLoadPntMaterial - cannot open \"%s\"", file);
        return nullptr;
    }
    ZeTexDesc desc{};
    desc.type = type;
    // The entry records 256 x 256 whatever the image's real size is, so ZeTexGetWidth and
    // ZeTexGetHeight answer 256 for these textures.
    desc.width = 256;
    desc.height = 256;
    desc.mipLevels = 1;
    desc.cellsAcross = 255;
    desc.cellsDown = 0;
    const int tid = ZeTexAddD3D(&desc, texture);
    // TakeEntry has released the texture by now, so there is nothing left to clean up.
    if (!tid) return nullptr;
    // The material is linked as it is taken: its fields are set under the lock the frame's walks take.
    ZeEngineLockGuard lock;
    ZeMtl* material = ZeMtlNew(1);
    if (!material) {
        // Nobody else knows this tid yet. Without deleting it, the slot and its texture would stay
        // taken until the whole table is emptied.
        ZeTexDelete(tid);
        return nullptr;
    }
    material->diffuse[0] = material->diffuse[1] = material->diffuse[2] = 1.0f;
    const uint32_t almostOne = 0x3F7FBE77u;  // 0.999
    memcpy(&material->alpha, &almostOne, 4);
    // The masks keep the value inside its field: a blend of 17 becomes 17 & 15 = 1. The depth mode
    // below is cut to 0 to 3 in the same way.
    material->attrib.setAlpha(static_cast<uint32_t>(blend) & 0xF);
    material->attrib.setCull(2);
    material->attrib.setZmode(static_cast<uint32_t>(depthMode) & 3);
    if (flag) material->attrib.word2 |= 0x4u;
    // The largest tid is 3,000, which fits 16 bits and stays positive. The negative values are
    // left for the special cases in ZeTexSetMtlTexture.
    material->tid = static_cast<int16_t>(tid);
    material->sortId = static_cast<int16_t>(sortId);
    ZeMtlRefresh(material);
    return material;
}

ZeMtl* ZeTexLoadPntMaterial(const char* name, int unused, int blend, int sortId, int depthMode, int type) {
    return ZeTexLoadPntMaterial(0, name, unused, blend, sortId, depthMode, type, 0);
}

// ---------------------------------------------------------------------------------------------------
// Bitmaps.

namespace {

// Copies the bytes because header fields lie at offsets such as 18 and 22, which are not multiples
// of 4. The bytes are taken in the machine's order, which on this platform is the little-endian
// order of the bitmap format.
uint32_t U32(const uint8_t* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

uint16_t U16(const uint8_t* p) {
    uint16_t v;
    memcpy(&v, p, 2);
    return v;
}

// What the headers of a bitmap say, every size and offset checked against the image's bytes.
struct BitmapLayout {
    int bits;
    int width;
    int rows;
    bool topDown;
    int compression;
    uint64_t pixelOffset;
    uint64_t stride;    // bytes per row in the file (a multiple of 4)
    uint64_t rowBytes;  // bytes per row in memory: (width x bits + 7) / 8
    // Points into the image's own bytes, so the layout must not outlive them.
    const uint8_t* palette;
    int paletteEntries;  // entries the file holds (the others are zero)
    uint32_t masks[4];   // red, green, blue, alpha of a 32-bit bitfield image
};

// Chooses just the wording of the bit-count error; the parsing is the same for both.
enum BitmapForm { kFromFile, kFromMemory };

// Each check guards the reads and sums that come after it, so their order must be kept. On false
// the layout may be partly filled and must not be used. On true CopyRows can read all rows without
// further tests.
bool ParseBitmap(const uint8_t* d, uint64_t size, const char* name, BitmapForm form, BitmapLayout* out) {
    enum { kFileHeader = 14, kInfoHeader = 40 };
    // The two headers make 54 bytes. The fixed reads below end at byte 50, so this one test covers
    // them all.
    if (size < kFileHeader + kInfoHeader || d[0] != 'B' || d[1] != 'M') {
        ZE_ERROR("ZeTexLoadBitmap - <%s> is not a bitmap (%u bytes)", name, static_cast<unsigned>(size));
        return false;
    }
    const uint32_t headerSize = U32(d + 14);
    const int32_t width = static_cast<int32_t>(U32(d + 18));
    const int32_t height = static_cast<int32_t>(U32(d + 22));
    const int bits = U16(d + 28);
    const uint32_t compression = U32(d + 30);
    const uint32_t coloursUsed = U32(d + 46);
    // The sum is made in 64 bits. In 32 bits a header size of 0xFFFFFFFF plus 14 would wrap to 13
    // and pass.
    if (headerSize < kInfoHeader || kFileHeader + static_cast<uint64_t>(headerSize) > size) {
        ZE_ERROR("ZeTexLoadBitmap - the information header of <%s> (%u bytes) does not fit the file", name, headerSize);
        return false;
    }
    if (bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        if (form == kFromFile)
            ZE_ERROR("ZeTexLoadBitmap:Bad BitCount <%d> on loading bitmap <%s>", bits, name);
        else
            ZE_ERROR("ZeTexLoadBitmap:Bad BitCount <%d> on loading memory bitmap", bits);
        return false;
    }
    // 0 is plain pixels or palette indices; 3 is colour masks, taken for 32-bit images only.
    // Run-length forms end here, so the copying code can count on rows of a fixed length.
    if (!(compression == 0 || (compression == 3 && bits == 32))) {
        ZE_ERROR("ZeTexLoadBitmap - <%s> uses compression %u, which is not read", name, compression);
        return false;
    }
    // A negative height marks an image stored top row first. It is widened before the sign is
    // turned, because -2,147,483,648 has no positive 32-bit counterpart.
    const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    if (width <= 0 || width > kMaxBitmapSide || rows <= 0 || rows > kMaxBitmapSide) {
        ZE_ERROR("ZeTexLoadBitmap - <%s> is %d x %d; a bitmap is 1 to %d pixels each way", name, width, height,
                 kMaxBitmapSide);
        return false;
    }
    out->bits = bits;
    out->width = width;
    out->rows = static_cast<int>(rows);
    out->topDown = height < 0;
    out->compression = static_cast<int>(compression);
    out->pixelOffset = U32(d + 10);
    // File rows are padded to 4 bytes, rows in memory are not. With 5 pixels of 24 bits, 120 bits,
    // the stride is (120 + 31) / 32 x 4 = 16 bytes and rowBytes is (120 + 7) / 8 = 15.
    out->stride = ((static_cast<uint64_t>(width) * bits + 31) / 32) * 4;
    out->rowBytes = (static_cast<uint64_t>(width) * bits + 7) / 8;
    // Sides of at most 16,384 keep the product at or below 65,536 x 16,384 = 2^30, so the 64-bit
    // sum cannot wrap. The padding of the last row must be present too.
    if (out->pixelOffset + out->stride * out->rows > size) {
        ZE_ERROR("ZeTexLoadBitmap - <%s> is truncated: %d rows of %u bytes at offset %u, the file has %u", name,
                 out->rows, static_cast<unsigned>(out->stride), static_cast<unsigned>(out->pixelOffset),
                 static_cast<unsigned>(size));
        return false;
    }
    out->palette = nullptr;
    out->paletteEntries = 0;
    if (bits <= 8) {
        const uint32_t capacity = 1u << bits;
        // A used count of 0 means the full palette: 16 entries for 4 bits, 256 for 8.
        const uint32_t entries = coloursUsed ? coloursUsed : capacity;
        const uint64_t start = kFileHeader + static_cast<uint64_t>(headerSize);
        // The limit on the entries matters as much as the file's end: the palette blocks filled
        // later have room for exactly the full palette.
        if (entries > capacity || start + 4ull * entries > size) {
            ZE_ERROR("ZeTexLoadBitmap - the palette of <%s> (%u colours) does not fit the file", name, entries);
            return false;
        }
        out->palette = d + start;
        out->paletteEntries = static_cast<int>(entries);
    }
    memset(out->masks, 0, sizeof out->masks);
    if (compression == 3) {
        // The colour masks follow a 40-byte header or lie inside a longer one; headers of 56 bytes and
        // more also give an alpha mask.
        if (kFileHeader + kInfoHeader + 12 > size) {
            ZE_ERROR("ZeTexLoadBitmap - the colour masks of <%s> lie outside the file", name);
            return false;
        }
        out->masks[0] = U32(d + 54);
        out->masks[1] = U32(d + 58);
        out->masks[2] = U32(d + 62);
        // The check on the header size above has shown that at least 14 + 56 = 70 bytes exist, so
        // reading bytes 66 to 69 stays inside the file.
        if (headerSize >= 56) out->masks[3] = U32(d + 66);
    }
    return true;
}

// Moves the masked bits down and scales them to 0 to 255. For the mask 0x7C00 the shift is 10 and
// the maximum 31, so a field of 16 gives 16 x 255 / 31 = 131 and 31 gives 255. A zero mask must
// leave early: it has no lowest set bit, and the maximum would be 0 in the division.
uint32_t Channel(uint32_t value, uint32_t mask) {
    if (!mask) return 0;
    const int shift = __builtin_ctz(mask);
    const uint64_t max = mask >> shift;
    return static_cast<uint32_t>(((value & mask) >> shift) * 255ull / max);
}

// Copies the pixel rows, top row first, into rows of rowBytes.
void CopyRows(const uint8_t* d, const BitmapLayout& layout, uint8_t* pixels) {
    for (int y = 0; y < layout.rows; ++y) {
        // Bitmaps usually store the bottom row first. In such an image of 3 rows, memory row 0
        // comes from file row 2.
        const int fileRow = layout.topDown ? y : layout.rows - 1 - y;
        const uint8_t* from = d + layout.pixelOffset + layout.stride * static_cast<uint64_t>(fileRow);
        uint8_t* to = pixels + layout.rowBytes * static_cast<uint64_t>(y);
        if (layout.compression != 3) {
            // Copies rowBytes, not the stride, which drops the padding at the end of each file
            // row.
            memcpy(to, from, layout.rowBytes);
            continue;
        }
        // Bitfields: stored as the engine's 32-bit layout, blue, green, red, alpha.
        for (int x = 0; x < layout.width; ++x, to += 4) {
            const uint32_t v = U32(from + 4 * x);
            to[0] = static_cast<uint8_t>(Channel(v, layout.masks[2]));
            to[1] = static_cast<uint8_t>(Channel(v, layout.masks[1]));
            to[2] = static_cast<uint8_t>(Channel(v, layout.masks[0]));
            // Without an alpha mask the pixel becomes opaque; Channel would answer 0 for it, which
            // is fully transparent.
            to[3] = static_cast<uint8_t>(layout.masks[3] ? Channel(v, layout.masks[3]) : 255);
        }
    }
}

// Must agree with TypeOf, which turns the types back into bits and gives the palette sizes.
// ParseBitmap lets only 4, 8, 24 and 32 through, so the last case means 32.
int TypeOfBits(int bits) { return bits == 4 ? 4 : bits == 8 ? 5 : bits == 24 ? 2 : 3; }

// Bytes of levels 0 to `levels` (each level's rows at its own unpadded width).
uint64_t LevelBytes(const BitmapLayout& layout, int levels) {
    // The count is of levels beyond the first, so 0 still gives level 0. An 8-bit 4 x 4 image with
    // 2 further levels takes 16 + 4 + 1 = 21 bytes. A side that has been halved to 0 makes its
    // level add nothing.
    uint64_t total = 0;
    for (int level = 0; level <= levels; ++level) {
        const uint64_t width = static_cast<uint64_t>(layout.width) >> level;
        const uint64_t rows = static_cast<uint64_t>(layout.rows) >> level;
        total += (width * layout.bits + 7) / 8 * rows;
    }
    return total;
}

bool DecodeBitmap(const uint8_t* d, int size, int levels, const char* name, ZeTexDesc* desc) {
    // Cleared first, so a failure leaves an empty description. On success the pixels and the
    // palette are two separate blocks that the caller owns.
    memset(desc, 0, sizeof *desc);
    // 15 levels are enough for the largest side, 16,384 = 2^14, which is down to 1 at level 14.
    // The limit also keeps the shifts in LevelBytes small.
    if (levels < 0 || levels > kMaxBitmapLevels) {
        ZE_ERROR("ZeTexLoadBitmap - %d mip levels asked for <%s>; 0 to %d are read", levels, name, kMaxBitmapLevels);
        return false;
    }
    BitmapLayout layout;
    if (!ParseBitmap(d, static_cast<uint64_t>(size), name, kFromFile, &layout)) return false;
    const uint64_t pixelBytes = LevelBytes(layout, levels);
    const int paletteBytes = ZeTexTypePaletteBytes(TypeOfBits(layout.bits));
    if (pixelBytes > kMaxPixelBytes) {
        ZE_ERROR("ZeTexLoadBitmap - <%s> needs %u bytes of pixels; at most %d are held", name,
                 static_cast<unsigned>(pixelBytes), kMaxPixelBytes);
        return false;
    }
    uint8_t* pixels = static_cast<uint8_t*>(ZE_ALLOC(static_cast<int>(pixelBytes)));
    uint8_t* palette = paletteBytes ? static_cast<uint8_t*>(ZE_ALLOC(paletteBytes)) : nullptr;
    // Either allocation may have failed alone, so the other block is given back.
    if (!pixels || (paletteBytes && !palette)) {
        if (pixels) ZE_FREE(pixels);
        if (palette) ZE_FREE(palette);
        return false;
    }
    // The file holds level 0 only. The room for the further levels stays zero after CopyRows.
    memset(pixels, 0, static_cast<size_t>(pixelBytes));
    CopyRows(d, layout, pixels);
    if (palette) {
        // Blue-green-red entries become red-green-blue; entries the file lacks are zero.
        memset(palette, 0, paletteBytes);
        for (int i = 0; i < layout.paletteEntries; ++i) {
            // The stored bytes 10, 20, 30, 0 become 30, 20, 10, 0. ParseBitmap has limited the
            // entry count to the palette's capacity, so the loop stays inside the block.
            palette[4 * i + 0] = layout.palette[4 * i + 2];
            palette[4 * i + 1] = layout.palette[4 * i + 1];
            palette[4 * i + 2] = layout.palette[4 * i + 0];
            palette[4 * i + 3] = layout.palette[4 * i + 3];
        }
    }
    desc->type = TypeOfBits(layout.bits);
    desc->width = layout.width;
    desc->height = layout.rows;
    desc->mipLevels = levels;
    desc->pixels = pixels;
    desc->palette = palette;
    return true;
}

}  // namespace

int ZeTexLoadBitmap(const char* path, int mipLevels, ZeTexDesc* desc) {
    if (!path) {
        ZE_ERROR("assert");
        return 0;
    }
    // Opened once just to learn whether it can be, since ReadWholeFile says nothing about a file
    // it cannot open. It is closed again and read from the start below.
    const ZeFileHandle file = ZeFileOpen(path, ZE_FILE_READ);
    if (!file) {
        snprintf(s_message, sizeof s_message, "Cannot open file: %s", path);
        ZE_WARNING("ZeTexLoadBitmap - cannot open \"%s\"", path);
        return 0;
    }
    ZeFileClose(file);
    // Without a description the call is a plain test of whether the file opens; its contents are
    // not looked at.
    if (!desc) return 1;
    memset(desc, 0, sizeof *desc);
    int size = 0;
    uint8_t* data = ReadWholeFile(path, &size);
    if (!data) return 0;
    const bool ok = DecodeBitmap(data, size, mipLevels, path, desc);
    ZE_FREE(data);
    return ok ? 1 : 0;
}

ZeTexDesc* ZeTexLoadBitmapNew(const char* path) {
    // The result belongs to the caller, who frees it together with its pixels through
    // ZeTexFreeBitmapDesc.
    ZeTexDesc* desc = static_cast<ZeTexDesc*>(ZE_ALLOC(sizeof(ZeTexDesc)));
    if (!desc) return nullptr;
    if (!ZeTexLoadBitmap(path, 0, desc)) {
        ZE_FREE(desc);
        return nullptr;
    }
    return desc;
}

int ZeTexLoadBitmapInto(const char* path, ZeTexDesc* destination) {
    if (!destination) return 0;
    // ZeTexLoadBitmap clears the description only once the file has opened. Clearing it here as
    // well keeps old pointers out of it when the file is missing.
    memset(destination, 0, sizeof *destination);
    return ZeTexLoadBitmap(path, 0, destination);
}

ZeTexDesc* ZeTexLoadBitmapMemory(const void* image, int size) {
    // Gives level 0 only, in one block with the palette, where ZeTexLoadBitmap makes two blocks.
    // The palette also keeps its stored blue-green-red order here, while the file path swaps it.
    // The image stays the caller's.
    const uint8_t* d = static_cast<const uint8_t*>(image);
    BitmapLayout layout;
    if (!d || size <= 0 || !ParseBitmap(d, static_cast<uint64_t>(size), "memory bitmap", kFromMemory, &layout))
        return nullptr;
    const uint64_t pixelBytes = layout.rowBytes * static_cast<uint64_t>(layout.rows);
    const int type = TypeOfBits(layout.bits);
    const int paletteBytes = ZeTexTypePaletteBytes(type);
    // Pixels and palette share one block, so their sum is tested, and this keeps the int size of
    // the allocation in range.
    if (pixelBytes + paletteBytes > kMaxPixelBytes) {
        ZE_ERROR("ZeTexLoadBitmapMemory - the image needs %u bytes; at most %d are held",
                 static_cast<unsigned>(pixelBytes), kMaxPixelBytes);
        return nullptr;
    }
    ZeTexDesc* desc = static_cast<ZeTexDesc*>(ZE_ALLOC(sizeof(ZeTexDesc)));
    uint8_t* pixels = static_cast<uint8_t*>(ZE_ALLOC(static_cast<int>(pixelBytes) + paletteBytes));
    if (!desc || !pixels) {
        if (desc) ZE_FREE(desc);
        if (pixels) ZE_FREE(pixels);
        return nullptr;
    }
    memset(desc, 0, sizeof *desc);
    CopyRows(d, layout, pixels);
    if (paletteBytes) {
        // The palette as stored, directly behind the pixels; entries the file lacks are zero.
        uint8_t* palette = pixels + pixelBytes;
        memset(palette, 0, paletteBytes);
        memcpy(palette, layout.palette, 4 * static_cast<size_t>(layout.paletteEntries));
        desc->palette = palette;
    }
    desc->type = type;
    desc->width = layout.width;
    desc->height = layout.rows;
    desc->pixels = pixels;
    return desc;
}

void ZeTexFreeBitmapDesc(ZeTexDesc* desc) {
    if (!desc) return;
    // Takes descriptions from both ZeTexLoadBitmapNew and ZeTexLoadBitmapMemory. The description
    // itself is freed too, so one filled by ZeTexLoadBitmapInto must not be passed unless it came
    // from ZE_ALLOC.
    uint8_t* pixels = desc->pixels.get();
    uint8_t* palette = desc->palette.get();
    // A memory bitmap's palette lies directly behind its level-0 pixels in the same block.
    const uint64_t level0 = (static_cast<uint64_t>(desc->width) * ZeTexTypeBitsPerPixel(desc->type) + 7) / 8 *
                            static_cast<uint64_t>(desc->height);
    // An 8-bit 10 x 10 memory bitmap has its palette at pixels + 100, inside the pixel block, and
    // must not be freed by itself. A palette at another address is a block of its own.
    if (palette && palette != pixels + level0) ZE_FREE(palette);
    if (pixels) ZE_FREE(pixels);
    ZE_FREE(desc);
}

const char* ZeTexMessage() { return s_message; }

void ZeTexReadDDSData(void* buffer, const char* name, int, int size) {
    const ZeFileHandle file = ZeFileOpen(name, ZE_FILE_READ);
    if (!file) return;
    // Skips the header, so the buffer gets pixel data from its first byte on. The buffer must have
    // room for size bytes. A missing file is passed over in silence.
    if (ZeFileSeek(file, kDdsHeaderBytes, 0) == kDdsHeaderBytes && size > 0) {
        const int got = ZeFileRead(file, buffer, size);
        if (got != size) ZE_ERROR("ZeTexReadDDSData - \"%s\" holds %d of the %d bytes asked for", name, got, size);
    }
    ZeFileClose(file);
}

// ---------------------------------------------------------------------------------------------------
// Entries.

int ZeTexFindFree() {
    // Answers a zero-based slot, not a tid: the tid is one more. Nothing is reserved, so another
    // thread may take the slot once the lock is gone, and the high-water mark rises even if the
    // slot is never used.
    ZeEngineLockGuard lock;
    return FindFreeLocked();
}

uint32_t ZeTexTableEpoch() { return s_epoch; }

int ZeTexHighestSlotUsed() { return s_highestSlot; }
int ZeTexLiveCount() { return s_live; }

// Does not look at the reference count: the texture goes at once. The cleared slot is free again,
// so a later creation may hand out the same tid for something else.
void ZeTexDelete(int tid) {
    ZeEngineLockGuard lock;
    ZeTexInfo* entry = TakenEntry(tid);
    if (!entry) return;
    ReleaseResources(entry);
    memset(entry, 0, sizeof *entry);
    --s_live;
}

// Unlike ZeTexDelete this keeps the entry taken, so its tid is not given to another texture and
// ZeTexCreateAt can fill it again.
void ZeTexFreeResources(int tid) {
    ZeEngineLockGuard lock;
    if (ZeTexInfo* entry = TakenEntry(tid)) ReleaseResources(entry);
}

// New entries start at 0, so the first call answers 1. 0 means that there is no such entry.
int ZeTexAddRef(int tid) {
    ZeEngineLockGuard lock;
    ZeTexInfo* entry = TakenEntry(tid);
    return entry ? ++entry->refCount : 0;
}

// Only counts: reaching 0 frees nothing, and the caller has to act on the answer, for example with
// ZeTexDelete.
int ZeTexRelease(int tid) {
    ZeEngineLockGuard lock;
    ZeTexInfo* entry = TakenEntry(tid);
    return entry ? --entry->refCount : 0;
}

// The pointer leads into the table itself and is used after the lock is gone, so a later delete
// shows through it as zeroes. A free slot is answered as well; check inUse.
const ZeTexInfo* ZeTexGetInfo(int tid) {
    ZeEngineLockGuard lock;
    return Entry(tid);
}

IDirect3DTexture9* ZeTexGetD3DTexture(int tid) {
    // The material flush looks textures up for each run while it holds the engine lock: no second lock.
    if (ZeEngineLockHeld()) return TextureOf(Entry(tid));
    ZeEngineLockGuard lock;
    return TextureOf(Entry(tid));
}

int ZeTexGetType(int tid) {
    ZeEngineLockGuard lock;
    const ZeTexInfo* entry = Entry(tid);
    return entry ? entry->desc.type : 0;
}

int ZeTexGetWidth(int tid) {
    ZeEngineLockGuard lock;
    const ZeTexInfo* entry = Entry(tid);
    return entry ? entry->desc.width : 0;
}

int ZeTexGetHeight(int tid) {
    ZeEngineLockGuard lock;
    const ZeTexInfo* entry = Entry(tid);
    return entry ? entry->desc.height : 0;
}

// These are the two types for which TypeOf gives alpha bits. For other types the answer is 0,
// whatever the device texture's format is.
int ZeTexHasAlpha(int tid) {
    const int type = ZeTexGetType(tid);
    return type == 1 || type == 3 ? 1 : 0;
}

int ZeTexGetCells(int tid) {
    ZeEngineLockGuard lock;
    const ZeTexInfo* entry = Entry(tid);
    // Across is in the low half and down in the high half: 4 across and 2 down give 0x20004.
    return entry ? entry->desc.cellsAcross | entry->desc.cellsDown << 16 : 0;
}

void ZeTexSetCells(int tid, int across, int down) {
    ZeEngineLockGuard lock;
    if (ZeTexInfo* entry = Entry(tid)) {
        entry->desc.cellsAcross = static_cast<uint16_t>(across);
        entry->desc.cellsDown = static_cast<uint16_t>(down);
    }
}

int ZeTexGetReqSize(int tid, int) {
    ZeEngineLockGuard lock;
    const ZeTexInfo* entry = Entry(tid);
    if (!entry) return 0;
    const int type = entry->desc.type;
    // The same 262,144 for each type in the list, whatever the entry's size. A free slot has type
    // 0 and gets it too.
    if ((type >= 0 && type <= 19) || type == 21) return 0x40000;
    ZE_ERROR("Unknown tex type in get req size.");
    return 0;
}

int ZeTexInfoSize(int count) { return count * ZE_TEX_INFO_SIZE; }

// ---------------------------------------------------------------------------------------------------
// Types.

namespace {

struct TypeInfo {
    int bits, alphaBits, paletteBytes;
};

// The palette sizes are 4 bytes for each possible index: 16 x 4 = 64 and 256 x 4 = 1,024. Types
// not listed give zeroes, so sizes computed from them come out as 0.
TypeInfo TypeOf(int type) {
    switch (type) {
        case 0: return {16, 0, 0};
        case 1: return {16, 4, 0};
        case 2: return {24, 0, 0};
        case 3: return {32, 8, 0};
        case 4: return {4, 0, 64};
        case 5: return {8, 0, 1024};
        case 20: return {8, 0, 1024};
        default: return {0, 0, 0};
    }
}

}  // namespace

int ZeTexTypeBitsPerPixel(int type) { return TypeOf(type).bits; }
int ZeTexTypeAlphaBits(int type) { return TypeOf(type).alphaBits; }
int ZeTexTypePaletteBytes(int type) { return TypeOf(type).paletteBytes; }

int ZeTexTypeByteSize(int type, int width, int height, int mipLevels) {
    // Like LevelBytes, mipLevels counts the levels beyond the first: type 3 at 4 x 4 with 2 gives
    // 64 + 16 + 4 = 84 bytes. The palette is not included. The sum runs in 64 bits and is capped
    // at the largest int instead of wrapping.
    const int64_t bits = TypeOf(type).bits;
    int64_t total = static_cast<int64_t>(width) * height * bits / 8;
    for (int level = 1; level <= mipLevels && level < 31; ++level)
        total += static_cast<int64_t>(width >> level) * (height >> level) * bits / 8;
    return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

// ---------------------------------------------------------------------------------------------------
// Binding.

void ZeTexSetStageTexture(int stage, int tid) {
    // tid 0 is a valid request and binds the white reference, so an untextured material is drawn
    // in its plain colours. Negative tids have a meaning only in ZeTexSetMtlTexture, which
    // resolves them before it calls this.
    if (tid > ZE_TEX_TABLE_SIZE || tid < 0) {
        ZE_ERROR("Should not be in here. Throw something at Ferro");
        return;
    }
    if (tid == 0) {
        ZeTexSetStageWhite(stage);
        return;
    }
    BindStage(stage, ZeTexGetD3DTexture(tid));
}

void ZeTexSetMtlTexture(const ZeMtl* material) {
    if (!material) return;
    const int tid = material->tid;
    if (tid == 0) {
        ZeTexSetStageWhite(0);
    } else if (tid > 0) {
        ZeTexSetStageTexture(0, tid);
    } else if (tid == -1) {
        ZeTexSetStageTexture(0, s_backBufferTid);
    } else {
        const int32_t* sceneTextures = material->sceneTextures.get();
        if (!sceneTextures) {
            ZE_ERROR("ZeTexSetMtlTexture - texture %d names a scene texture, but the material has no scene array",
                     tid & 0x7FFF);
            return;
        }
        // Other negative tids carry a scene index in the low 15 bits: -32,765 is 0x8003 and gives
        // index 3. The array holds table tids, so the value goes through the range check and the
        // white case above. The array's length is not known here; the index must lie within it.
        ZeTexSetStageTexture(0, sceneTextures[tid & 0x7FFF]);
    }
}

void ZeTexSetStageWhite(int stage) { BindStage(stage, s_reference[kRefWhite]); }
void ZeTexSetStageGrey(int stage) { BindStage(stage, s_reference[kRefGrey2]); }

// ---------------------------------------------------------------------------------------------------
// The texture stack.

void ZeTexStackPush(int value) {
    ZeEngineLockGuard lock;
    if (s_stackDepth >= ZE_TEX_STACK_SIZE) {
        ZE_ERROR("ZeTexStackPush - the texture stack holds %d values", ZE_TEX_STACK_SIZE);
        return;
    }
    s_stack[s_stackDepth++] = value;
}

void ZeTexStackPop() {
    ZeEngineLockGuard lock;
    // Popping an empty stack does nothing, and ZeTexStackTop then answers 0, the value for no
    // texture.
    if (s_stackDepth > 0) --s_stackDepth;
}

int ZeTexStackTop() {
    ZeEngineLockGuard lock;
    return s_stackDepth > 0 ? s_stack[s_stackDepth - 1] : 0;
}

// ---------------------------------------------------------------------------------------------------
// Retired and debug entries.

int ZeTexLoadCubeMap() {
    ZE_TRACE("ZeTexLoadCubeMap");
    return 0;
}

void ZeTexLoadTextureFromFileInMemory() { ZE_TRACE("does not work ZeTexLoadTextureFromFileInMemory"); }

void ZeTexDebugFillMagenta(int tid) {
    IDirect3DTexture9* texture = ZeTexGetD3DTexture(tid);
    D3DSURFACE_DESC* level = texture ? d3dGetLevelDesc(texture, 0) : nullptr;
    if (!level) return;
    const UINT width = level->Width;
    const UINT height = level->Height;
    IDirect3DTexture9* scratch = nullptr;
    // The colour is written to a system-memory copy first, because a render target in the default
    // pool cannot be locked for writing.
    if (FAILED(d3dCreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &scratch, nullptr))) return;
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(ZedxFw_LockTexture(scratch, 0, &locked, nullptr, 0))) {
        for (UINT y = 0; y < height; ++y) {
            // Rows are stepped by the pitch in bytes, which may be larger than width x 4.
            uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch);
            std::fill(row, row + width, 0xFFFF00FFu);
        }
        ZedxFw_UnlockTexture(scratch, 0);
        IDirect3DSurface9* from = nullptr;
        IDirect3DSurface9* to = nullptr;
        d3dGetSurfaceLevel(scratch, 0, &from);
        d3dGetSurfaceLevel(texture, 0, &to);
        if (from && to) D3DXLoadSurfaceFromSurface(to, nullptr, nullptr, from, nullptr, nullptr, D3DX_FILTER_NONE, 0);
        ZeD3DRelease(&from);
        ZeD3DRelease(&to);
        // The copy filled level 0 only; this rebuilds the lower levels from it, so the magenta
        // shows at a distance too.
        D3DXFilterTexture(texture, nullptr, 0, D3DX_FILTER_BOX);
    }
    scratch->Release();
}
