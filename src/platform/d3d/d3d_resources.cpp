// Device children of the Direct3D stand-in: counting, memory-backed surfaces, textures and buffers,
// bounds-checked locks, declarations, shaders and the swap chain.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

#include "platform/d3d/d3d_objects.h"
#include "platform/report.h"
#include "platform/wordhash.h"

namespace {

// Grows by one for each unlock that finds its guard damaged, however many bytes were hit. It is
// atomic because objects may be unlocked on several threads at once.
std::atomic<int> s_lockOverruns{0};

// Shader texts run to kilobytes: hashed eight bytes a step.
struct TextHash {
    size_t operator()(std::string_view text) const { return PlatWordHash(text.data(), text.size()); }
};

// The text's copy in the run's table of shader texts, made at its first sight. Looked up by the text
// itself, so a text seen before costs no copy.
const char* SharedShaderText(const char* text) {
    // One lock covers both containers, so that two threads with the same new text cannot both miss
    // it and store it twice. Nothing is ever erased, so a returned pointer stays good for the run.
    static std::mutex lock;
    static std::deque<std::string> texts;                       // stable addresses for the views below
    static std::unordered_set<std::string_view, TextHash> known;  // views of texts
    std::lock_guard<std::mutex> hold(lock);
    const auto found = known.find(std::string_view(text));
    if (found != known.end()) return found->data();
    // The view must be made from the kept copy, not from the caller's text, which may be gone by
    // the next lookup. As it spans a whole std::string, the data() returned above ends in a zero.
    const std::string& kept = texts.emplace_back(text);
    known.insert(std::string_view(kept));
    return kept.c_str();
}

// Rows step by more than their bytes so that callers that assume tight rows are caught.
UINT PaddedPitch(UINT rowBytes) { return ((rowBytes + 15) & ~15u) + 16; }

// A side never falls below 1: a side of 4 gives 4, 2, 1 and again 1 at level 3, where the shift
// alone would give 0.
UINT LevelSize(UINT size, UINT level) {
    UINT s = size >> level;
    return s ? s : 1;
}

// Counts until both sides are 1, so the longer side decides: 256x64 has 9 levels, and 5x3 has 3
// (5x3, 2x1, 1x1).
UINT FullChainLevels(UINT width, UINT height) {
    UINT levels = 1;
    while (width > 1 || height > 1) {
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

}  // namespace

int PlatD3DLockOverruns() { return s_lockOverruns.load(); }

namespace platd3d {

// ---------------------------------------------------------------------------------------------------
// Counting.

Child::Child(StateDevice* owner, D3DPOOL p, DWORD u, int h)
    : device(owner), refs(h == kCallerObject ? 1 : 0), total(h == kPartObject ? 0 : 1), pool(p), usage(u), holding(h) {
    // A caller's object starts with one reference, which the device counts at once. A part starts
    // with no counts and is not registered, as its container answers for it. Other kinds start
    // with no references but a total of 1, which keeps them alive while no caller holds them.
    if (holding != kPartObject) device->Register(this);
    if (holding == kCallerObject) device->ChildReferenced();
}

Child::~Child() {
    // The derived destructors have already run here, so the device can use only the Child part of
    // the object. It hears of the gpu side while the object is still registered.
    if (gpu) device->ChildDestroyed(this);
    if (holding != kPartObject) device->Unregister(this);
}

// refs counts the callers' references, total everything that keeps the object alive. total goes up
// first here and comes down last in ReleaseChild, so a reference in refs is also covered by total.
ULONG Child::AddRefChild() {
    total.fetch_add(1);
    int before = refs.fetch_add(1);
    // Only the step from 0 to 1 is told to the device; ReleaseChild tells it of the step back to
    // 0.
    if (before == 0) device->ChildReferenced();
    return (ULONG)(before + 1);
}

// Takes one reference off without letting refs go below 0. A release too many is reported and
// returns 0 with both counts untouched, so it cannot delete an object that something else still
// holds.
ULONG Child::ReleaseChild() {
    int before = refs.load();
    do {
        if (before <= 0) {
            char what[160];
            Describe(what, sizeof what);
            PLAT_ERROR("Release - the object has no references left to release (%s)", what);
            return 0;
        }
    } while (!refs.compare_exchange_weak(before, before - 1));
    // Copied out because the object may be deleted before the device is told.
    StateDevice* owner = device;
    int left = before - 1;
    // fetch_sub returns the count before the step, so 1 means that this was the last hold. With
    // refs at 0 and total still above 0 the object lives on.
    if (total.fetch_sub(1) == 1) delete this;
    // Comes after the delete, so that a deleted object has left the device's register before the
    // device's count changes.
    if (left == 0) owner->ChildUnreferenced();
    return (ULONG)left;
}

void Child::Disown() { Unbind(); }

// ---------------------------------------------------------------------------------------------------
// Locks.

int Staging::Reserve(UINT size) {
    // Only ever grows, and growing drops the old contents, so the caller fills the buffer afresh.
    // The test of bytes matters for a size of 0, which would otherwise pass with no buffer at all.
    if (capacity >= size && bytes) return 1;
    free(bytes);
    // At least one byte is asked for, so that a null result can only mean failure. The capacity is
    // then 0 and the next call tries again.
    bytes = (uint8_t*)malloc(size ? size : 1);
    capacity = bytes ? size : 0;
    return bytes != nullptr;
}

Staging::~Staging() { free(bytes); }

HRESULT Child::DeviceTo(IDirect3DDevice9** out) {
    if (!out) return D3DERR_INVALIDCALL;
    // The caller gets a reference of its own and has to release it.
    device->AddRef();
    *out = device;
    return D3D_OK;
}

// The buffer must have kLockGuardBytes of room after size. CheckGuard has to be given the same
// start and size at the unlock, or it would look in the wrong place.
void ArmGuard(uint8_t* bytes, UINT size) { memset(bytes + size, kLockGuardFill, kLockGuardBytes); }

// Stops at the first changed byte, so an overrun is counted and reported once. It repairs nothing,
// and the unlocks here go on whatever it returns.
int CheckGuard(const uint8_t* bytes, UINT size, Child* object) {
    for (UINT i = 0; i < kLockGuardBytes; ++i) {
        if (bytes[size + i] != kLockGuardFill) {
            s_lockOverruns.fetch_add(1);
            char what[160];
            object->Describe(what, sizeof what);
            PLAT_ERROR("Unlock - data was written past the end of the locked %u bytes of %s", size, what);
            return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------------
// Surfaces.

MemSurface::MemSurface(StateDevice* owner, Child* c, const D3DSURFACE_DESC& d, int h)
    : Counted(owner, d.Pool, d.Usage, h), container(c), desc(d) {
    UINT rowBytes = PlatD3DRowBytes(desc.Format, desc.Width);
    rows = PlatD3DRowCount(desc.Format, desc.Height);
    // A row of 64 bytes gets a pitch of 80, and one of 10 bytes gets 32: rounded up to a multiple
    // of 16, then 16 more.
    pitch = PaddedPitch(rowBytes);
    // Render targets and depth-stencil surfaces get memory only when Bytes() is first called. A
    // format with a row size of 0 gets none, now or later.
    onDemand_ = rowBytes && (desc.Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL));
    // The product is taken in size_t so that a large surface does not wrap in 32 bits. calloc
    // makes the pixels start as zeros.
    if (rowBytes && !onDemand_) bits_ = (uint8_t*)calloc((size_t)pitch * rows, 1);
}

uint8_t* MemSurface::Bytes() {
    // Null comes back without a report when the memory was not left for later, since there is
    // nothing to allocate here.
    if (bits_ || !onDemand_) return bits_;
    bits_ = (uint8_t*)calloc((size_t)pitch * rows, 1);
    if (!bits_) {
        char what[160];
        Describe(what, sizeof what);
        PLAT_ERROR("The memory of %s (%zu bytes) cannot be allocated", what, (size_t)pitch * rows);
    }
    return bits_;
}

MemSurface::~MemSurface() { free(bits_); }

HRESULT MemSurface::GetDesc(D3DSURFACE_DESC* out) {
    if (!out) return D3DERR_INVALIDCALL;
    *out = desc;
    return D3D_OK;
}

// Hands out a copy of the rectangle in staging memory, not the pixels themselves. Writes reach the
// surface only in UnlockRect, which relies on the rectangle, row and pitch fields set here.
HRESULT MemSurface::LockRect(D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) {
    // Asked before any other check, so a scripted failure is returned even for a call that would
    // be refused anyway.
    HRESULT scripted = device->EnterLock();
    if (FAILED(scripted)) return scripted;
    if (!out) return D3DERR_INVALIDCALL;
    char what[160];
    if (locked) {
        Describe(what, sizeof what);
        PLAT_WARNING("LockRect - the surface is already locked (%s)", what);
        return D3DERR_INVALIDCALL;
    }
    // Render targets and depth-stencil surfaces are refused in every pool; other surfaces are
    // refused only in the default pool without dynamic usage.
    int lockable = !(desc.Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) &&
                   (desc.Pool != D3DPOOL_DEFAULT || (desc.Usage & D3DUSAGE_DYNAMIC));
    if (!lockable) {
        Describe(what, sizeof what);
        PLAT_WARNING("LockRect - render targets, depth-stencil surfaces and default-pool textures without "
                     "dynamic usage cannot be locked (%s)",
                     what);
        return D3DERR_INVALIDCALL;
    }
    const PlatD3DFormatInfo* info = PlatD3DFormatFind(desc.Format);
    RECT whole = {0, 0, (LONG)desc.Width, (LONG)desc.Height};
    if (rect) {
        // The signs are tested before the casts to UINT, where a negative edge would turn into a
        // huge number. Empty and reversed rectangles are refused too.
        int inside = rect->left >= 0 && rect->top >= 0 && rect->left < rect->right && rect->top < rect->bottom &&
                     (UINT)rect->right <= desc.Width && (UINT)rect->bottom <= desc.Height;
        // Compressed formats store blocks of 4x4 pixels, so edges must lie on multiples of 4,
        // except where the right or bottom edge is the surface's own. On a surface 10 wide a right
        // edge of 8 or 10 passes and 9 does not.
        if (inside && info->blockCompressed)
            inside = rect->left % 4 == 0 && rect->top % 4 == 0 &&
                     ((UINT)rect->right == desc.Width || rect->right % 4 == 0) &&
                     ((UINT)rect->bottom == desc.Height || rect->bottom % 4 == 0);
        if (!inside) {
            Describe(what, sizeof what);
            PLAT_WARNING("LockRect - rectangle (%d,%d)-(%d,%d) is not inside the surface (%s)", (int)rect->left,
                         (int)rect->top, (int)rect->right, (int)rect->bottom, what);
            return D3DERR_INVALIDCALL;
        }
    }
    // Only the rectangle's rows and bytes are copied, in and out: a small lock of a large surface costs
    // what it holds, not the surface.
    lockRect = rect ? *rect : whole;
    // Turns pixels into stored rows and bytes. With 4 bytes a pixel, (2,3)-(6,5) gives first row
    // 3, 2 rows, column byte 8 and 16 bytes a row; the staging pitch is then 32 and the copy takes
    // 64 bytes before the guard.
    lockRow = PlatD3DRowCount(desc.Format, (UINT)lockRect.top);
    lockRows = PlatD3DRowCount(desc.Format, (UINT)lockRect.bottom) - lockRow;
    lockColumn = PlatD3DRowBytes(desc.Format, (UINT)lockRect.left);
    lockRowBytes = PlatD3DRowBytes(desc.Format, (UINT)lockRect.right) - lockColumn;
    stagingPitch = PaddedPitch(lockRowBytes);
    const UINT bytes = stagingPitch * lockRows;
    // Returning here or just below leaves locked at 0, so a lock that failed needs no unlock.
    if (!staging.Reserve(bytes + kLockGuardBytes)) return E_OUTOFMEMORY;
    const uint8_t* pixels = Pixels();
    if (!pixels) return E_OUTOFMEMORY;
    for (UINT row = 0; row < lockRows; ++row)
        memcpy(staging.bytes + (size_t)row * stagingPitch, pixels + (size_t)(lockRow + row) * pitch + lockColumn,
               lockRowBytes);
    // The guard begins after the last row's padding. UnlockRect works out the same place from
    // stagingPitch and lockRows.
    ArmGuard(staging.bytes, bytes);
    out->Pitch = (INT)stagingPitch;
    out->pBits = staging.bytes;
    locked = 1;
    lockFlags = flags;
    return D3D_OK;
}

// Ends the lock by checking the guard and copying the staged rows back, then records which
// rectangle changed.
HRESULT MemSurface::UnlockRect() {
    if (!locked) {
        char what[160];
        Describe(what, sizeof what);
        PLAT_WARNING("UnlockRect - the surface is not locked (%s)", what);
        return D3DERR_INVALIDCALL;
    }
    locked = 0;
    CheckGuard(staging.bytes, stagingPitch * lockRows, this);
    // The staged copy of a read-only lock is dropped, so the pixels and the version stay as they
    // were.
    if (lockFlags & D3DLOCK_READONLY) return D3D_OK;
    // A lock of the whole surface replaces all of its pixels, so the old ones are not needed and
    // PixelsToOverwrite() is asked instead.
    uint8_t* pixels = CoversSurface(lockRect) ? PixelsToOverwrite() : Pixels();
    if (!pixels) return D3D_OK;  // reported by Pixels()
    for (UINT row = 0; row < lockRows; ++row)
        memcpy(pixels + (size_t)(lockRow + row) * pitch + lockColumn, staging.bytes + (size_t)row * stagingPitch,
               lockRowBytes);
    // Must follow the copy, because it publishes the new version and the pixels have to be in
    // place by then.
    Owner()->RecordRectChange(this, lockRect);
    return D3D_OK;
}

// The record is written before the version that publishes it moves on, both under the record's lock: a
// back end on another thread that sees the new version and then takes the record finds it whole, of that
// version or of a later lock. A change another thread made meanwhile leaves the record's version behind
// the object's, and the back end then refreshes the whole object.
void Child::RecordRectChange(MemSurface* surface, const RECT& rect) {
    std::lock_guard<std::mutex> hold(rectChangeLock_);
    const uint32_t before = version.load(std::memory_order_relaxed), after = before + 1;
    RectChange& change = rectChange_;
    // Rectangles are joined only while the record is up to date, concerns the same surface and has
    // not been copied yet. With version and copied at 5, a first lock records 5 to 6 and a second
    // widens it to 5 to 7. Had the back end copied 6 in between, the second would start afresh as
    // 6 to 7.
    if (change.to == before && change.surface == surface && copied.load() == change.from) {
        change.rect.left = change.rect.left < rect.left ? change.rect.left : rect.left;
        change.rect.top = change.rect.top < rect.top ? change.rect.top : rect.top;
        change.rect.right = change.rect.right > rect.right ? change.rect.right : rect.right;
        change.rect.bottom = change.rect.bottom > rect.bottom ? change.rect.bottom : rect.bottom;
    } else {
        change.from = before;
        change.surface = surface;
        change.rect = rect;
    }
    change.to = after;
    // Adds one rather than storing after, so that a step made by another thread since the load is
    // not lost.
    version.fetch_add(1, std::memory_order_release);
}

Child::RectChange Child::RectChangeRecorded() {
    // Returns a copy made under the lock, so the versions and the rectangle belong together.
    std::lock_guard<std::mutex> hold(rectChangeLock_);
    return rectChange_;
}

// A level's binding is counted on its texture, which keeps the whole texture alive; a surface
// without a container counts for itself.
void MemSurface::Bind() {
    if (container) container->Bind();
    else Child::Bind();
}

void MemSurface::Unbind() {
    if (container) container->Unbind();
    else Child::Unbind();
}

void MemSurface::Describe(char* text, int size) {
    const char* kind = holding == kImplicitObject
                           ? ((desc.Usage & D3DUSAGE_DEPTHSTENCIL) ? "automatic depth-stencil surface" : "back buffer")
                           : "surface";
    // The count shown is the owner's, since a level keeps none of its own.
    snprintf(text, size, "%s %ux%u format %u pool %u usage 0x%x, %d references", kind, desc.Width, desc.Height,
             desc.Format, desc.Pool, desc.Usage, Owner()->refs.load());
}

MemSurface* AsSurface(IDirect3DSurface9* surface) { return static_cast<MemSurface*>(surface); }

Child* AsTextureChild(IDirect3DBaseTexture9* texture) {
    if (!texture) return nullptr;
    // static_cast checks nothing, so the type has to be asked first. Each path goes through its
    // own interface to reach the right class, and whatever is not a cube is taken for a plain
    // texture.
    if (texture->GetType() == D3DRTYPE_CUBETEXTURE)
        return static_cast<MemCubeTexture*>(static_cast<IDirect3DCubeTexture9*>(texture));
    return static_cast<MemTexture*>(static_cast<IDirect3DTexture9*>(texture));
}

// ---------------------------------------------------------------------------------------------------
// Textures.

static D3DSURFACE_DESC LevelDesc(D3DFORMAT format, DWORD usage, D3DPOOL pool, UINT width, UINT height) {
    // Zeroed first, so the multisample fields that are not set below read as none.
    D3DSURFACE_DESC desc{};
    desc.Format = format;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = usage;
    desc.Pool = pool;
    desc.Width = width;
    desc.Height = height;
    return desc;
}

MemTexture::MemTexture(StateDevice* owner, UINT width, UINT height, UINT levels, DWORD u, D3DFORMAT f, D3DPOOL p)
    : Counted(owner, p, u, kCallerObject), format(f) {
    UINT full = FullChainLevels(width, height);
    // Both 0 and too large a number mean the full chain: 64x16 gets 7 levels.
    if (levels == 0 || levels > full) levels = full;
    if (u & D3DUSAGE_AUTOGENMIPMAP) levels = 1;
    // Keeps the loop below inside the fixed array of levels.
    if (levels > kMaxLevels) levels = kMaxLevels;
    levelCount = levels;
    for (UINT i = 0; i < levelCount; ++i) {
        // The levels are parts: they have no counts, pass bindings on to this texture and are
        // deleted with it. this-> is needed because the parameter hides the member.
        this->levels[i] = new MemSurface(owner, this, LevelDesc(f, u, p, LevelSize(width, i), LevelSize(height, i)),
                                         kPartObject);
        this->levels[i]->level = i;
    }
}

MemTexture::~MemTexture() {
    for (UINT i = 0; i < levelCount; ++i) delete levels[i];
}

int MemTexture::Allocated() const {
    for (UINT i = 0; i < levelCount; ++i)
        if (!levels[i]->Allocated()) return 0;
    return 1;
}

HRESULT MemTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (level >= levelCount || !desc) return D3DERR_INVALIDCALL;
    *desc = levels[level]->desc;
    return D3D_OK;
}

HRESULT MemTexture::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) {
    if (level >= levelCount || !surface) return D3DERR_INVALIDCALL;
    // The reference goes to the texture, so holding one level keeps all of them alive.
    AddRefChild();
    *surface = levels[level];
    return D3D_OK;
}

HRESULT MemTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    if (level >= levelCount) {
        PLAT_WARNING("LockRect - level %u of a texture of %u levels", level, levelCount);
        return D3DERR_INVALIDCALL;
    }
    // Each level keeps its own lock state and staging memory, so different levels can be locked at
    // the same time.
    return levels[level]->LockRect(locked, rect, flags);
}

HRESULT MemTexture::UnlockRect(UINT level) {
    if (level >= levelCount) return D3DERR_INVALIDCALL;
    return levels[level]->UnlockRect();
}

void MemTexture::Describe(char* text, int size) {
    snprintf(text, size, "texture %ux%u, %u levels, format %u pool %u usage 0x%x, %d references",
             levels[0]->desc.Width, levels[0]->desc.Height, levelCount, format, pool, usage, refs.load());
}

MemCubeTexture::MemCubeTexture(StateDevice* owner, UINT edge, UINT levels, DWORD u, D3DFORMAT f, D3DPOOL p)
    : Counted(owner, p, u, kCallerObject), format(f) {
    UINT full = FullChainLevels(edge, edge);
    if (levels == 0 || levels > full) levels = full;
    if (u & D3DUSAGE_AUTOGENMIPMAP) levels = 1;
    if (levels > MemTexture::kMaxLevels) levels = MemTexture::kMaxLevels;
    levelCount = levels;
    // All six faces get the same chain: an edge of 4 has 3 levels, which makes 18 surfaces.
    for (int face = 0; face < 6; ++face)
        for (UINT i = 0; i < levelCount; ++i) {
            faces[face][i] = new MemSurface(owner, this, LevelDesc(f, u, p, LevelSize(edge, i), LevelSize(edge, i)),
                                            kPartObject);
            faces[face][i]->level = i;
            faces[face][i]->face = (UINT)face;
        }
}

MemCubeTexture::~MemCubeTexture() {
    for (int face = 0; face < 6; ++face)
        for (UINT i = 0; i < levelCount; ++i) delete faces[face][i];
}

int MemCubeTexture::Allocated() const {
    for (int face = 0; face < 6; ++face)
        for (UINT i = 0; i < levelCount; ++i)
            if (!faces[face][i]->Allocated()) return 0;
    return 1;
}

HRESULT MemCubeTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    if (level >= levelCount || !desc) return D3DERR_INVALIDCALL;
    *desc = faces[0][level]->desc;
    return D3D_OK;
}

HRESULT MemCubeTexture::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) {
    if (face > 5 || level >= levelCount || !surface) return D3DERR_INVALIDCALL;
    // As with a plain texture, the reference is counted on the whole cube.
    AddRefChild();
    *surface = faces[face][level];
    return D3D_OK;
}

HRESULT MemCubeTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                                 DWORD flags) {
    if (face > 5 || level >= levelCount) {
        PLAT_WARNING("LockRect - face %u level %u of a cube texture of %u levels", face, level, levelCount);
        return D3DERR_INVALIDCALL;
    }
    return faces[face][level]->LockRect(locked, rect, flags);
}

HRESULT MemCubeTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level) {
    if (face > 5 || level >= levelCount) return D3DERR_INVALIDCALL;
    return faces[face][level]->UnlockRect();
}

void MemCubeTexture::Describe(char* text, int size) {
    snprintf(text, size, "cube texture %u, %u levels, format %u pool %u usage 0x%x, %d references",
             faces[0][0]->desc.Width, levelCount, format, pool, usage, refs.load());
}

// ---------------------------------------------------------------------------------------------------
// Buffers.

int BufferStore::Init(UINT length) {
    // The guard's room behind the last byte is what lets Lock hand out the buffer itself. The
    // memory is not cleared yet; unfilled leaves that to the first Lock or Contents.
    bytes = (uint8_t*)malloc(size_t(length ? length : 1) + kLockGuardBytes);
    // After a failed allocation size is 0, and Lock then refuses every range.
    size = bytes ? length : 0;
    unfilled = bytes != nullptr;
    // Each nesting depth has its own staging memory, so an inner lock does not overwrite an outer
    // one's copy.
    for (int i = 0; i < kMaxNestedLocks; ++i) locks[i].staging = &staging[i];
    return bytes != nullptr;
}

BufferStore::~BufferStore() { free(bytes); }

const uint8_t* BufferStore::Contents() {
    std::lock_guard<std::mutex> hold(mutex);
    // Reached before any lock, the buffer is cleared here, so a reader gets zeros and not leftover
    // memory.
    if (unfilled) memset(bytes, 0, size);
    unfilled = false;
    return bytes;
}

HRESULT BufferStore::Lock(UINT offset, UINT length, void** data, DWORD flags, Child* object) {
    if (!data) return D3DERR_INVALIDCALL;
    std::lock_guard<std::mutex> hold(mutex);
    // A length of 0 means the rest of the buffer. At offset == size nothing is left, so it stays 0
    // and is refused below.
    if (length == 0 && offset <= size) length = size - offset;
    char what[160];
    // Compares with size - offset because offset + length could wrap; the offset is tested first
    // so that the subtraction cannot. Of 100 bytes, 50 at offset 60 are refused, as only 40
    // remain.
    if (offset > size || length > size - offset || length == 0) {
        object->Describe(what, sizeof what);
        PLAT_WARNING("Lock - %u bytes at offset %u lie outside the %u bytes of %s", length, offset, size, what);
        return D3DERR_INVALIDCALL;
    }
    if (lockDepth >= kMaxNestedLocks) {
        object->Describe(what, sizeof what);
        PLAT_WARNING("Lock - more than %d nested locks of %s", (int)kMaxNestedLocks, what);
        return D3DERR_INVALIDCALL;
    }
    LockRecord& record = locks[lockDepth];
    // In place needs a range that reaches the end, since a guard anywhere else would overwrite
    // live data. Of 100 bytes, 60 at offset 40 can be in place, while 50 at offset 0 are staged.
    // Read-only and nested locks are staged as well.
    record.inPlace = lockDepth == 0 && !(flags & D3DLOCK_READONLY) && offset + length == size;
    if (unfilled) {
        // Zero what the caller or a later reader could see unwritten; a discarding lock in place leaves
        // its range to the caller.
        const bool skipRange = record.inPlace && (flags & D3DLOCK_DISCARD);
        // A lock in place runs to the end, so the bytes before offset are all that lies outside
        // its range.
        memset(bytes, 0, skipRange ? offset : size);
        unfilled = false;
    }
    uint8_t* locked;
    if (record.inPlace) {
        locked = bytes + offset;
    } else {
        // Returns before lockDepth goes up, so a failed lock takes no place in the stack.
        if (!record.staging->Reserve(length + kLockGuardBytes)) return E_OUTOFMEMORY;
        locked = record.staging->bytes;
        memcpy(locked, bytes + offset, length);
    }
    ArmGuard(locked, length);
    record.offset = offset;
    record.size = length;
    record.flags = flags;
    ++lockDepth;
    *data = locked;
    return D3D_OK;
}

HRESULT BufferStore::Unlock(Child* object, std::atomic<uint32_t>& version) {
    std::lock_guard<std::mutex> hold(mutex);
    if (lockDepth == 0) {
        char what[160];
        object->Describe(what, sizeof what);
        PLAT_WARNING("Unlock - %s is not locked", what);
        return D3DERR_INVALIDCALL;
    }
    // Locks close in reverse order: each call ends the latest one still open.
    LockRecord& record = locks[--lockDepth];
    if (record.inPlace) {
        CheckGuard(bytes + record.offset, record.size, object);
        // The data is already in the buffer, so only the version has to move to show the change.
        version.fetch_add(1);
        return D3D_OK;
    }
    CheckGuard(record.staging->bytes, record.size, object);
    if (!(record.flags & D3DLOCK_READONLY)) {
        // The staged bytes go back before the version moves; a read-only lock does neither.
        memcpy(bytes + record.offset, record.staging->bytes, record.size);
        version.fetch_add(1);
    }
    return D3D_OK;
}

MemVertexBuffer::MemVertexBuffer(StateDevice* owner, UINT length, DWORD u, DWORD f, D3DPOOL p)
    : Counted(owner, p, u, kCallerObject), fvf(f) {
    store.Init(length);
}

HRESULT MemVertexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    HRESULT scripted = device->EnterLock();
    if (FAILED(scripted)) return scripted;
    return store.Lock(offset, size, data, flags, this);
}

HRESULT MemVertexBuffer::Unlock() { return store.Unlock(this, version); }

HRESULT MemVertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    desc->Format = D3DFMT_UNKNOWN;
    desc->Type = D3DRTYPE_VERTEXBUFFER;
    desc->Usage = usage;
    desc->Pool = pool;
    desc->Size = store.size;
    desc->FVF = fvf;
    return D3D_OK;
}

void MemVertexBuffer::Describe(char* text, int size) {
    snprintf(text, size, "vertex buffer of %u bytes, pool %u usage 0x%x, %d references", store.size, pool, usage,
             refs.load());
}

MemIndexBuffer::MemIndexBuffer(StateDevice* owner, UINT length, DWORD u, D3DFORMAT f, D3DPOOL p)
    : Counted(owner, p, u, kCallerObject), format(f) {
    store.Init(length);
}

HRESULT MemIndexBuffer::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    HRESULT scripted = device->EnterLock();
    if (FAILED(scripted)) return scripted;
    return store.Lock(offset, size, data, flags, this);
}

HRESULT MemIndexBuffer::Unlock() { return store.Unlock(this, version); }

HRESULT MemIndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
    if (!desc) return D3DERR_INVALIDCALL;
    desc->Format = format;
    desc->Type = D3DRTYPE_INDEXBUFFER;
    desc->Usage = usage;
    desc->Pool = pool;
    desc->Size = store.size;
    return D3D_OK;
}

void MemIndexBuffer::Describe(char* text, int size) {
    snprintf(text, size, "index buffer of %u bytes, format %u pool %u usage 0x%x, %d references", store.size,
             format, pool, usage, refs.load());
}

// ---------------------------------------------------------------------------------------------------
// Declarations, shaders, swap chain.

MemVertexDeclaration::MemVertexDeclaration(StateDevice* owner, const D3DVERTEXELEMENT9* source, UINT n)
    : Counted(owner, D3DPOOL_MANAGED, 0, kCallerObject), count(n) {
    memcpy(elements, source, sizeof(D3DVERTEXELEMENT9) * n);
    // source has n elements without the end marker, which is added here, so elements needs room
    // for n + 1.
    elements[n] = D3DVERTEXELEMENT9 D3DDECL_END();
    // One bit for each stream: elements in streams 0 and 2 give 1 | 4 = 5.
    for (UINT i = 0; i < n; ++i) streamsUsed |= 1u << elements[i].Stream;
}

HRESULT MemVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* n) {
    if (!n) return D3DERR_INVALIDCALL;
    // A null out asks for the count alone, so a caller can size its array and call again. The end
    // marker is counted: 3 elements give 4.
    if (out) memcpy(out, elements, sizeof(D3DVERTEXELEMENT9) * (count + 1));
    *n = count + 1;
    return D3D_OK;
}

void MemVertexDeclaration::Describe(char* text, int size) {
    snprintf(text, size, "vertex declaration of %u elements, %d references", count, refs.load());
}

// The text is not owned by the shader: equal texts share one pointer, which outlives the shaders
// made from them.
template <class Interface>
MemShader<Interface>::MemShader(StateDevice* owner, const char* text, int isPixel)
    : Counted<Interface>(owner, D3DPOOL_MANAGED, 0, Child::kCallerObject),
      source(SharedShaderText(text)),
      pixel(isPixel) {}

template <class Interface>
void MemShader<Interface>::Describe(char* text, int size) {
    snprintf(text, size, "%s shader, %d references", pixel ? "pixel" : "vertex", this->refs.load());
}

// The member bodies are in this source file, so the two kinds in use must be instantiated here for
// other files to link.
template class MemShader<IDirect3DVertexShader9>;
template class MemShader<IDirect3DPixelShader9>;

// Starts with no caller references; its total of 1 keeps it alive until that hold is given up.
MemSwapChain::MemSwapChain(StateDevice* owner) : Counted(owner, D3DPOOL_DEFAULT, 0, kImplicitObject) {}

HRESULT MemSwapChain::GetBackBuffer(UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) {
    // There is a single back buffer, so any index but 0 is refused, as is a call while the device
    // has none.
    if (index != 0 || type != D3DBACKBUFFER_TYPE_MONO || !surface || !device->backBuffer) return D3DERR_INVALIDCALL;
    device->backBuffer->AddRef();
    *surface = device->backBuffer;
    return D3D_OK;
}

HRESULT MemSwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* parameters) {
    if (!parameters) return D3DERR_INVALIDCALL;
    *parameters = device->presentation;
    return D3D_OK;
}

void MemSwapChain::Describe(char* text, int size) {
    snprintf(text, size, "swap chain, %d references", refs.load());
}

}  // namespace platd3d
