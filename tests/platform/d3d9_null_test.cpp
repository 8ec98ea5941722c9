// The null Direct3D back end: real memory behind resources, checked locks, the leak rule of Reset,
// scripted failures and the draw recorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "engine/core/zeconsole.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"
#include "platform/d3d/d3d_objects.h"
#include "platform/d3d9.h"
#include "platform/d3dx9.h"
#include "platform/winuser.h"
#include "support/capture.h"

namespace {

class NullDevice : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(PlatBackEndSelect(PLAT_D3D, "null"));
        NullD3DResetScript();
        NullD3DClearLog();
        NullD3DRecordDraws(1);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        ASSERT_NE(d3d, nullptr);
        ASSERT_EQ(Create(&device), D3D_OK);
    }
    void TearDown() override {
        if (device) {
            EXPECT_EQ(device->Release(), 0u);
        }
        if (d3d) d3d->Release();
        NullD3DResetScript();
    }
    HRESULT Create(IDirect3DDevice9** out) {
        params = D3DPRESENT_PARAMETERS{};
        params.Windowed = 1;
        params.SwapEffect = D3DSWAPEFFECT_DISCARD;
        params.EnableAutoDepthStencil = 1;
        params.AutoDepthStencilFormat = D3DFMT_D24S8;
        return d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params, out);
    }
    IDirect3DVertexDeclaration9* PositionDeclaration() {
        static const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
        IDirect3DVertexDeclaration9* declaration = nullptr;
        EXPECT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
        return declaration;
    }

    // Level 0 of a new render-target texture; the texture goes with the surface's last reference.
    IDirect3DSurface9* RenderTarget(UINT width, UINT height, D3DFORMAT format) {
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(
            device->CreateTexture(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
        if (!texture) return nullptr;
        IDirect3DSurface9* surface = nullptr;
        texture->GetSurfaceLevel(0, &surface);
        texture->Release();
        return surface;
    }
    IDirect3DSurface9* BackBuffer() {
        IDirect3DSurface9* back = nullptr;
        device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
        return back;
    }
    // Render target 0 back on the back buffer (so a test's target can go).
    void TargetBackBuffer() {
        IDirect3DSurface9* back = BackBuffer();
        device->SetRenderTarget(0, back);
        back->Release();
    }
    // A render target's pixels as the program reads them: GetRenderTargetData into system memory, then a
    // lock; the rows packed tightly.
    std::vector<uint8_t> ReadBack(IDirect3DSurface9* target) {
        D3DSURFACE_DESC desc;
        target->GetDesc(&desc);
        IDirect3DTexture9* copy = nullptr;
        EXPECT_EQ(device->CreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
        IDirect3DSurface9* copySurface = nullptr;
        copy->GetSurfaceLevel(0, &copySurface);
        EXPECT_EQ(device->GetRenderTargetData(target, copySurface), D3D_OK);
        UINT rowBytes = PlatD3DRowBytes(desc.Format, desc.Width);
        std::vector<uint8_t> pixels((size_t)rowBytes * desc.Height);
        D3DLOCKED_RECT locked;
        EXPECT_EQ(copySurface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (UINT y = 0; y < desc.Height; ++y)
            memcpy(&pixels[(size_t)y * rowBytes], (uint8_t*)locked.pBits + (size_t)y * locked.Pitch, rowBytes);
        copySurface->UnlockRect();
        copySurface->Release();
        copy->Release();
        return pixels;
    }

    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
    D3DPRESENT_PARAMETERS params{};
};

uint32_t Word(const std::vector<uint8_t>& pixels, size_t index) {
    uint32_t word;
    memcpy(&word, &pixels[index * 4], 4);
    return word;
}

// How many 32-bit pixels of a packed read-back differ from the expected ones (the first is named).
testing::AssertionResult SameWords(const std::vector<uint8_t>& pixels, const std::vector<uint32_t>& expected) {
    if (pixels.size() != expected.size() * 4) return testing::AssertionFailure() << "size " << pixels.size();
    size_t wrong = 0, first = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        if (Word(pixels, i) != expected[i] && wrong++ == 0) first = i;
    if (!wrong) return testing::AssertionSuccess();
    char text[120];
    snprintf(text, sizeof text, "%zu pixels differ; the first is %zu: 0x%08X instead of 0x%08X", wrong, first,
             Word(pixels, first), expected[first]);
    return testing::AssertionFailure() << text;
}

TEST_F(NullDevice, CreationFillsTheBackBufferFromTheWindowAndDesktop) {
    EXPECT_EQ(params.BackBufferWidth, 1024u);
    EXPECT_EQ(params.BackBufferHeight, 768u);
    EXPECT_EQ(params.BackBufferFormat, (D3DFORMAT)D3DFMT_X8R8G8B8);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DSURFACE_DESC desc;
    back->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 1024u);
    EXPECT_EQ(desc.Height, 768u);
    back->Release();
}

// A device window of the window stand-in gives its client size; any other handle gets the virtual window's.
TEST_F(NullDevice, CreationTakesTheClientSizeOfTheStandInWindow) {
    PlatHeadlessSet(1);
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "null device window";
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    HWND window = CreateWindowExA(0, "null device window", "", 0, 0, 0, 320, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    int notAWindow = 0;
    const struct {
        void* handle;
        UINT width, height;
    } cases[] = {{window, 320, 200}, {nullptr, 1024, 768}, {&notAWindow, 1024, 768}};
    for (const auto& c : cases) {
        D3DPRESENT_PARAMETERS p{};
        p.Windowed = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = c.handle;
        IDirect3DDevice9* other = nullptr;
        const DWORD behaviour = D3DCREATE_HARDWARE_VERTEXPROCESSING;
        ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, behaviour, &p, &other), D3D_OK);
        EXPECT_EQ(p.BackBufferWidth, c.width);
        EXPECT_EQ(p.BackBufferHeight, c.height);
        other->Release();
    }
    PlatWindowShutdown();
    PlatHeadlessSet(0);
}

TEST_F(NullDevice, TextureLocksKeepWhatWasWrittenAndStepRowsByAPitchWiderThanTheRow) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(5, 3, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_GT(locked.Pitch, 5 * 4);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) ((uint32_t*)((uint8_t*)locked.pBits + y * locked.Pitch))[x] = y * 16 + x;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    RECT rect = {2, 1, 4, 3};
    ASSERT_EQ(texture->LockRect(0, &locked, &rect, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(((uint32_t*)locked.pBits)[0], 16u + 2);
    EXPECT_EQ(((uint32_t*)((uint8_t*)locked.pBits + locked.Pitch))[1], 32u + 3);
    texture->UnlockRect(0);

    RECT outside = {4, 0, 6, 1};
    EXPECT_EQ(texture->LockRect(0, &locked, &outside, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    texture->Release();
}

// A rectangle lock hands out a copy of the rectangle alone: it reads what the rectangle holds, its writes
// land there and nowhere else, and a write past its last row is an overrun that never reaches the surface.
// Each case fills the 16 x 8 texture's bytes with a pattern, locks, fills the lock with 0xEE (one byte more
// when it overruns), unlocks and reads the whole texture back.
TEST_F(NullDevice, ARectangleLockReadsAndWritesItsRectangleAlone) {
    struct Case {
        const char* what;
        D3DFORMAT format;
        RECT rect;
        UINT rowBytes, firstByte;  // the rectangle's bytes a row and its first byte in a row
        UINT rows, firstRow;       // its rows (of blocks for a compressed format)
        bool overrun;
    } cases[] = {
        {"a rectangle inside", D3DFMT_A8R8G8B8, {3, 2, 9, 5}, 24, 12, 3, 2, false},
        {"the whole texture", D3DFMT_A8R8G8B8, {0, 0, 16, 8}, 64, 0, 8, 0, false},
        {"a rectangle of blocks", D3DFMT_DXT1, {4, 4, 12, 8}, 16, 8, 1, 1, false},
        {"a rectangle inside, overrun", D3DFMT_A8R8G8B8, {3, 2, 9, 5}, 24, 12, 3, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IDirect3DTexture9* texture = nullptr;
        ASSERT_EQ(device->CreateTexture(16, 8, 1, 0, c.format, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
        const UINT allRowBytes = PlatD3DRowBytes(c.format, 16), allRows = PlatD3DRowCount(c.format, 8);
        auto pattern = [](UINT row, UINT byte) { return uint8_t(row * 31 + byte); };
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT row = 0; row < allRows; ++row)
            for (UINT byte = 0; byte < allRowBytes; ++byte)
                ((uint8_t*)locked.pBits)[row * locked.Pitch + byte] = pattern(row, byte);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

        const int overruns = PlatD3DLockOverruns();
        ASSERT_EQ(texture->LockRect(0, &locked, &c.rect, 0), D3D_OK);
        EXPECT_GE((UINT)locked.Pitch, c.rowBytes);
        for (UINT row = 0; row < c.rows; ++row)
            for (UINT byte = 0; byte < c.rowBytes; ++byte)
                ASSERT_EQ(((uint8_t*)locked.pBits)[row * locked.Pitch + byte], pattern(c.firstRow + row, c.firstByte + byte))
                    << row << " " << byte;
        for (UINT row = 0; row < c.rows; ++row) memset((uint8_t*)locked.pBits + row * locked.Pitch, 0xEE, c.rowBytes);
        if (c.overrun) memset((uint8_t*)locked.pBits + (c.rows - 1) * locked.Pitch, 0xEE, locked.Pitch + 1);
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        EXPECT_EQ(PlatD3DLockOverruns(), overruns + (c.overrun ? 1 : 0));

        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (UINT row = 0; row < allRows; ++row)
            for (UINT byte = 0; byte < allRowBytes; ++byte) {
                const bool inside = row >= c.firstRow && row < c.firstRow + c.rows && byte >= c.firstByte &&
                                    byte < c.firstByte + c.rowBytes;
                ASSERT_EQ(((uint8_t*)locked.pBits)[row * locked.Pitch + byte], inside ? 0xEE : pattern(row, byte))
                    << row << " " << byte;
            }
        texture->UnlockRect(0);
        texture->Release();
    }
}

// A texture filled on another thread (a level loading) while the back end looks at it: the back end reads
// the version, then the record of the rectangles the locks wrote since its copy. Each round, a thread
// locks, writes and unlocks two rectangles while this one waits for the version to move and reads the
// record at once, as the back end does, while the second lock writes it: the record must be whole,
// of the first lock alone or of both joined, and never behind the version seen. (Under the thread checker,
// `make tsan`, a record written after its version, or read while a lock writes it, is a data race as well.)
class NullDeviceThreads : public NullDevice {};

TEST_F(NullDeviceThreads, ARectangleLockIsRecordedBeforeItsVersionIsPublished) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    platd3d::Child* child = static_cast<platd3d::MemTexture*>(texture);
    for (LONG round = 0; round < 200; ++round) {
        // The back end's copy holds the version before the locks: the record is theirs alone.
        const uint32_t before = child->version.load();
        child->copied.store(before);
        const RECT first = {round % 60, round % 57, round % 60 + 4, round % 57 + 7};
        const RECT second = {(round * 7) % 61, (round * 3) % 59, (round * 7) % 61 + 3, (round * 3) % 59 + 5};
        const RECT both = {std::min(first.left, second.left), std::min(first.top, second.top),
                           std::max(first.right, second.right), std::max(first.bottom, second.bottom)};
        // The second lock starts once the back end has seen the first one's version, so that it writes the
        // record while the back end reads it.
        std::atomic<bool> seenFirst{false};
        std::thread filler([&] {
            for (const RECT* rect : {&first, &second}) {
                if (rect == &second)
                    while (!seenFirst.load()) std::this_thread::yield();
                D3DLOCKED_RECT locked;
                if (texture->LockRect(0, &locked, rect, 0) != D3D_OK) return;
                for (LONG row = 0; row < rect->bottom - rect->top; ++row)
                    memset((uint8_t*)locked.pBits + row * locked.Pitch, round, 4 * (rect->right - rect->left));
                texture->UnlockRect(0);
            }
        });
        uint32_t seen = before;
        while ((seen = child->version.load()) == before) std::this_thread::yield();
        seenFirst.store(true);
        const platd3d::Child::RectChange change = child->RectChangeRecorded();
        filler.join();
        const RECT& expected = change.to == before + 1 ? first : both;
        const bool whole = change.to >= seen && change.to <= before + 2 && change.from == before &&
                           change.rect.left == expected.left && change.rect.top == expected.top &&
                           change.rect.right == expected.right && change.rect.bottom == expected.bottom;
        if (!whole) {
            ADD_FAILURE() << "round " << round << ": version " << seen << " published with the record of " << change.from
                          << " to " << change.to << ", (" << change.rect.left << "," << change.rect.top << ")-("
                          << change.rect.right << "," << change.rect.bottom << ")";
            break;
        }
    }
    texture->Release();
}

TEST_F(NullDevice, WritingPastALockedRangeIsReportedAtUnlockAndRangesOutsideTheBufferFail) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    void* data = nullptr;
    EXPECT_EQ(buffer->Lock(48, 32, &data, 0), D3DERR_INVALIDCALL);

    int before = PlatD3DLockOverruns();
    ASSERT_EQ(buffer->Lock(16, 16, &data, 0), D3D_OK);
    memset(data, 0xAB, 16);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(PlatD3DLockOverruns(), before);

    ASSERT_EQ(buffer->Lock(16, 16, &data, 0), D3D_OK);
    memset(data, 0xCD, 17);  // one byte too many
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    EXPECT_EQ(PlatD3DLockOverruns(), before + 1);

    ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(((uint8_t*)data)[15], 0);
    EXPECT_EQ(((uint8_t*)data)[16], 0xCD);
    EXPECT_EQ(((uint8_t*)data)[32], 0);  // the overrun never reaches the buffer
    buffer->Unlock();
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);
    buffer->Release();
}

// A new buffer reads zero wherever nothing was written; only a discarding lock's range is left to its
// caller, who fills it. Each case makes a 64-byte buffer, locks it once, writes 0x5A over the lock (one
// byte more when it overruns), unlocks and reads the whole buffer back. Locks reaching the end lock in
// place, the others through a copy: an overrun of either is reported and never reaches the buffer.
TEST_F(NullDevice, NewBuffersReadZeroWhereNothingWasWrittenAndLockOverrunsAreCaught) {
    struct Case {
        const char* what;
        UINT offset, size;
        DWORD flags;
        bool overrun;
    } cases[] = {
        {"the whole buffer", 0, 0, 0, false},
        {"the whole buffer, discarding", 0, 0, D3DLOCK_DISCARD, false},
        {"its tail", 16, 48, 0, false},
        {"its tail, discarding", 16, 48, D3DLOCK_DISCARD, false},
        {"a range inside", 8, 8, 0, false},
        {"a range inside, discarding", 16, 16, D3DLOCK_DISCARD, false},
        {"its tail, overrun", 16, 48, D3DLOCK_DISCARD, true},
        {"a range inside, overrun", 8, 8, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IDirect3DVertexBuffer9* buffer = nullptr;
        ASSERT_EQ(device->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
        const UINT length = c.size ? c.size : 64 - c.offset;
        void* data = nullptr;
        const int overruns = PlatD3DLockOverruns();
        ASSERT_EQ(buffer->Lock(c.offset, c.size, &data, c.flags), D3D_OK);
        memset(data, 0x5A, length + (c.overrun ? 1 : 0));
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
        EXPECT_EQ(PlatD3DLockOverruns(), overruns + (c.overrun ? 1 : 0));
        ASSERT_EQ(buffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        for (UINT i = 0; i < 64; ++i)
            ASSERT_EQ(((uint8_t*)data)[i], i >= c.offset && i < c.offset + length ? 0x5A : 0) << i;
        buffer->Unlock();
        buffer->Release();
    }
}

// A lock taken inside one that writes the buffer in place reads what was written so far; both keep
// what they write.
TEST_F(NullDevice, ALockInsideAnInPlaceLockSeesItsWrites) {
    IDirect3DIndexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(32, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    void* whole = nullptr;
    void* inner = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &whole, 0), D3D_OK);
    memset(whole, 0x11, 32);
    ASSERT_EQ(buffer->Lock(8, 8, &inner, 0), D3D_OK);
    EXPECT_EQ(((uint8_t*)inner)[0], 0x11);
    memset(inner, 0x22, 8);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    ASSERT_EQ(buffer->Lock(0, 0, &whole, D3DLOCK_READONLY), D3D_OK);
    for (UINT i = 0; i < 32; ++i) EXPECT_EQ(((uint8_t*)whole)[i], i >= 8 && i < 16 ? 0x22 : 0x11) << i;
    buffer->Unlock();
    buffer->Release();
}

TEST_F(NullDevice, ClearedTargetReadsBackThroughSystemMemoryAndStretchRectCopies) {
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    target->GetSurfaceLevel(0, &surface);
    ASSERT_EQ(device->SetRenderTarget(0, surface), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
    D3DRECT corner = {0, 0, 2, 1};
    ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF000001, 1.0f, 0), D3D_OK);

    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
    RECT whole = {0, 0, 8, 4}, destination = {100, 50, 108, 54};
    ASSERT_EQ(device->StretchRect(surface, &whole, back, &destination, D3DTEXF_LINEAR), D3D_OK);

    IDirect3DTexture9* copy = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 4, 1, 0, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr), D3D_OK);
    IDirect3DSurface9* copySurface = nullptr;
    copy->GetSurfaceLevel(0, &copySurface);
    ASSERT_EQ(device->GetRenderTargetData(surface, copySurface), D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(copySurface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(((uint32_t*)locked.pBits)[1], 0xFF000001u);
    EXPECT_EQ(((uint32_t*)locked.pBits)[2], 0xFF336699u);
    EXPECT_EQ(((uint32_t*)((uint8_t*)locked.pBits + 3 * locked.Pitch))[7], 0xFF336699u);
    copySurface->UnlockRect();

    // A render target cannot be locked; the back buffer read-back needs its own size.
    EXPECT_EQ(surface->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->GetRenderTargetData(back, copySurface), D3DERR_INVALIDCALL);

    device->SetRenderTarget(0, back);
    copySurface->Release();
    copy->Release();
    back->Release();
    surface->Release();
    target->Release();
}

// Clears are kept until something reads the bytes; every read must see what clearing at once would
// have written. In each format the program renders to: a full clear, then a clear of a rectangle.
TEST_F(NullDevice, AClearAndARectangleClearReadBackInEveryTargetFormat) {
    struct Case {
        D3DFORMAT format;
        std::vector<uint8_t> first, second;  // one pixel of 0xFF336699, then of 0x80FF0000
    };
    auto floatBytes = [](float v) {
        std::vector<uint8_t> bytes(4);
        memcpy(bytes.data(), &v, 4);
        return bytes;
    };
    const Case cases[] = {
        {D3DFMT_X8R8G8B8, {0x99, 0x66, 0x33, 0xFF}, {0x00, 0x00, 0xFF, 0x80}},
        {D3DFMT_A8R8G8B8, {0x99, 0x66, 0x33, 0xFF}, {0x00, 0x00, 0xFF, 0x80}},
        {D3DFMT_R5G6B5, {0x33, 0x33}, {0x00, 0xF8}},
        {D3DFMT_A8, {0xFF}, {0x80}},
        {D3DFMT_R32F, floatBytes(0x33 / 255.0f), floatBytes(1.0f)},
    };
    const RECT rect = {1, 1, 4, 3};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format);
        IDirect3DSurface9* target = RenderTarget(6, 4, c.format);
        ASSERT_NE(target, nullptr);
        ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
        ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF336699, 1.0f, 0), D3D_OK);
        D3DRECT inner = {rect.left, rect.top, rect.right, rect.bottom};
        ASSERT_EQ(device->Clear(1, &inner, D3DCLEAR_TARGET, 0x80FF0000, 1.0f, 0), D3D_OK);

        std::vector<uint8_t> expected;
        for (LONG y = 0; y < 4; ++y)
            for (LONG x = 0; x < 6; ++x) {
                int in = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
                const std::vector<uint8_t>& pixel = in ? c.second : c.first;
                expected.insert(expected.end(), pixel.begin(), pixel.end());
            }
        EXPECT_EQ(ReadBack(target), expected);
        // A second read finds the same bytes (the clears were written once, not again over them).
        EXPECT_EQ(ReadBack(target), expected);
        TargetBackBuffer();
        target->Release();
    }
}

// A sequence of clears (overlapping rectangles, a viewport, a draw between two clears, more clears than
// the surface keeps unwritten) reads back as the same clears made one after the other.
TEST_F(NullDevice, ClearsLayOverEachOtherInOrderAcrossViewportsAndDraws) {
    const int w = 16, h = 8;
    IDirect3DSurface9* target = RenderTarget(w, h, D3DFMT_X8R8G8B8);
    ASSERT_EQ(device->SetRenderTarget(0, target), D3D_OK);
    std::vector<uint32_t> expected(w * h, 0);
    auto clear = [&](const RECT* rect, D3DCOLOR colour) {
        D3DVIEWPORT9 v;
        device->GetViewport(&v);
        D3DRECT r = rect ? D3DRECT{rect->left, rect->top, rect->right, rect->bottom} : D3DRECT{0, 0, w, h};
        ASSERT_EQ(device->Clear(rect ? 1 : 0, rect ? &r : nullptr, D3DCLEAR_TARGET, colour, 1.0f, 0), D3D_OK);
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x)
                if (x >= r.x1 && x < r.x2 && y >= r.y1 && y < r.y2 && x >= (LONG)v.X && x < (LONG)(v.X + v.Width) &&
                    y >= (LONG)v.Y && y < (LONG)(v.Y + v.Height))
                    expected[y * w + x] = colour;
    };
    clear(nullptr, 0xFF0000FF);
    RECT green = {2, 1, 10, 5}, blue = {8, 3, 16, 8};
    clear(&green, 0xFF00FF00);
    clear(&blue, 0xFFFF0000);

    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(12 * 3, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    IDirect3DVertexDeclaration9* declaration = PositionDeclaration();
    device->SetVertexDeclaration(declaration);
    device->SetStreamSource(0, buffer, 0, 12);
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    RECT afterDraw = {0, 6, 5, 8};
    clear(&afterDraw, 0xFFFFFF00);
    device->EndScene();

    D3DVIEWPORT9 narrow = {4, 0, 4, 8, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&narrow), D3D_OK);
    clear(nullptr, 0xFF00FFFF);
    D3DVIEWPORT9 all = {0, 0, w, h, 0.0f, 1.0f};
    ASSERT_EQ(device->SetViewport(&all), D3D_OK);
    for (LONG i = 0; i < 12; ++i) {
        RECT dot = {i, i % h, i + 1, i % h + 1};
        clear(&dot, 0xFF000000 | (DWORD)(i + 1));
    }
    EXPECT_TRUE(SameWords(ReadBack(target), expected));

    // Full clears replace what is pending rather than piling up.
    for (int i = 0; i < 3; ++i) clear(nullptr, 0xFF202020 + (DWORD)i);
    EXPECT_EQ(NullD3DPendingClears(target), 1);
    EXPECT_TRUE(SameWords(ReadBack(target), expected));

    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetVertexDeclaration(nullptr);
    declaration->Release();
    buffer->Release();
    TargetBackBuffer();
    target->Release();
}

// The present step copies the frame into the back buffer; reading the back buffer back gives the frame
// as it was presented, whatever the frame's surface holds afterwards.
TEST_F(NullDevice, APresentedFrameReadsBackFromTheBackBuffer) {
    IDirect3DSurface9* back = BackBuffer();
    IDirect3DSurface9* scene = RenderTarget(1024, 768, D3DFMT_X8R8G8B8);
    ASSERT_EQ(device->SetRenderTarget(0, scene), D3D_OK);
    const size_t pixels = 1024 * 768;

    // One colour: the copy carries the clear, no bytes.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->StretchRect(scene, nullptr, back, nullptr, D3DTEXF_NONE), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(NullD3DPendingClears(back), 1);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF405060, 1.0f, 0), D3D_OK);
    EXPECT_TRUE(SameWords(ReadBack(back), std::vector<uint32_t>(pixels, 0xFF102030)));
    EXPECT_TRUE(SameWords(ReadBack(scene), std::vector<uint32_t>(pixels, 0xFF405060)));

    // A clear and a rectangle clear: the whole frame copies as both.
    D3DRECT corner = {0, 0, 3, 2};
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000011, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF000022, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->StretchRect(scene, nullptr, back, nullptr, D3DTEXF_NONE), D3D_OK);
    ASSERT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF000033, 1.0f, 0), D3D_OK);
    std::vector<uint32_t> expected(pixels, 0xFF000011);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) expected[y * 1024 + x] = 0xFF000022;
    EXPECT_TRUE(SameWords(ReadBack(back), expected));

    // One colour stretched into part of a back buffer that holds bytes (the read-back above wrote them).
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000044, 1.0f, 0), D3D_OK);
    RECT from = {0, 0, 10, 10}, into = {500, 300, 520, 305};
    ASSERT_EQ(device->StretchRect(scene, &from, back, &into, D3DTEXF_LINEAR), D3D_OK);
    for (LONG y = into.top; y < into.bottom; ++y)
        for (LONG x = into.left; x < into.right; ++x) expected[y * 1024 + x] = 0xFF000044;
    EXPECT_TRUE(SameWords(ReadBack(back), expected));

    // A frame whose bytes were read, then partly cleared, is copied as bytes.
    ReadBack(scene);
    ASSERT_EQ(device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFF000055, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->StretchRect(scene, nullptr, back, nullptr, D3DTEXF_NONE), D3D_OK);
    expected.assign(pixels, 0xFF000044);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) expected[y * 1024 + x] = 0xFF000055;
    EXPECT_TRUE(SameWords(ReadBack(back), expected));

    // What a cleared target holds can be loaded into a lockable texture.
    IDirect3DTexture9* managed = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    IDirect3DSurface9* small = RenderTarget(4, 4, D3DFMT_A8R8G8B8);
    device->SetRenderTarget(0, small);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x80402010, 1.0f, 0), D3D_OK);
    IDirect3DSurface9* level = nullptr;
    managed->GetSurfaceLevel(0, &level);
    ASSERT_EQ(D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, small, nullptr, nullptr, D3DX_FILTER_NONE, 0),
              D3D_OK);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(managed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(((uint32_t*)((uint8_t*)locked.pBits + 3 * locked.Pitch))[3], 0x80402010u);
    managed->UnlockRect(0);
    level->Release();
    managed->Release();

    device->SetRenderTarget(0, back);
    small->Release();
    scene->Release();
    back->Release();
}

// Depth and stencil clears read as the words a depth test would compare: 16 bits of depth, or 24 bits of
// depth above 8 of stencil where a clear of one part keeps the other.
TEST_F(NullDevice, DepthAndStencilClearsReadAsTheirWords) {
    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device->GetDepthStencilSurface(&depth), D3D_OK);
    UINT pitch = 0;
    auto word = [&](IDirect3DSurface9* surface, int x, int y, int size) {
        const uint8_t* bytes = NullD3DSurfaceBytes(surface, &pitch);
        uint32_t value = 0;
        memcpy(&value, bytes + (size_t)y * pitch + (size_t)x * size, size);
        return value;
    };
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0, 1.0f, 0x5A), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
    EXPECT_EQ(NullD3DPendingClears(depth), 1);  // one record sets both parts
    D3DRECT left = {0, 0, 10, 10}, overlap = {5, 5, 20, 20};
    ASSERT_EQ(device->Clear(1, &left, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device->Clear(1, &overlap, D3DCLEAR_STENCIL, 0, 0.0f, 0x11), D3D_OK);
    EXPECT_EQ(word(depth, 0, 0, 4), 0xFFFFFF5Au);
    EXPECT_EQ(word(depth, 7, 7, 4), 0xFFFFFF11u);
    EXPECT_EQ(word(depth, 15, 15, 4), 0x00000011u);
    EXPECT_EQ(word(depth, 1023, 767, 4), 0x0000005Au);
    EXPECT_EQ(NullD3DPendingClears(depth), 0);
    // Written bytes stay under later clears of parts of the pixel.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 0.0f, 0x22), D3D_OK);
    EXPECT_EQ(word(depth, 7, 7, 4), 0xFFFFFF22u);
    EXPECT_EQ(word(depth, 15, 15, 4), 0x00000022u);

    IDirect3DTexture9* texture16 = nullptr;
    ASSERT_EQ(device->CreateTexture(64, 32, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D16, D3DPOOL_DEFAULT, &texture16, nullptr),
              D3D_OK);
    IDirect3DSurface9* depth16 = nullptr;
    texture16->GetSurfaceLevel(0, &depth16);
    ASSERT_EQ(device->SetDepthStencilSurface(depth16), D3D_OK);
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    D3DRECT half = {0, 0, 32, 32};
    ASSERT_EQ(device->Clear(1, &half, D3DCLEAR_ZBUFFER, 0, 0.0f, 0), D3D_OK);
    EXPECT_EQ(word(depth16, 31, 31, 2), 0u);
    EXPECT_EQ(word(depth16, 32, 0, 2), 0xFFFFu);

    device->SetDepthStencilSurface(depth);
    depth16->Release();
    texture16->Release();
    depth->Release();
}

TEST_F(NullDevice, ResetFailsWhileADefaultPoolObjectIsStillReferenced) {
    IDirect3DTexture9* managed = nullptr;
    IDirect3DTexture9* target = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateTexture(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
              D3D_OK);
    IDirect3DSurface9* back = nullptr;
    device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);

    char held[512];
    EXPECT_EQ(NullD3DDefaultPoolHeld(device, held, sizeof held), 2);
    EXPECT_NE(strstr(held, "texture 4x4"), nullptr);
    EXPECT_NE(strstr(held, "back buffer"), nullptr);
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);

    back->Release();
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);

    // A binding alone does not hold the object for Reset; the reset unbinds it.
    device->SetTexture(0, target);
    target->Release();
    EXPECT_EQ(NullD3DDefaultPoolHeld(device, nullptr, 0), 0);
    params.BackBufferWidth = 640;
    params.BackBufferHeight = 480;
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    IDirect3DBaseTexture9* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    D3DVIEWPORT9 viewport;
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 640u);
    managed->Release();
}

TEST_F(NullDevice, ScriptedFailuresAndTheCooperativeLevel) {
    NullD3DFailCall(NULLD3D_BEGINSCENE, D3DERR_INVALIDCALL, 1);
    EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3D_OK);
    EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);

    NullD3DSetCooperativeLevel(D3DERR_DEVICELOST);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);
    NullD3DSetCooperativeLevel(D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->Reset(&params), D3D_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(NullD3DPresentCount(device), 1);

    NullD3DFailCall(NULLD3D_CREATEDEVICE, D3DERR_NOTAVAILABLE, 1);
    IDirect3DDevice9* second = nullptr;
    EXPECT_EQ(Create(&second), D3DERR_NOTAVAILABLE);
    EXPECT_EQ(second, nullptr);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_CREATEDEVICE), 2);  // the fixture's and this one
}

// A set of both stages in one call does what the two sets one after the other do: the same registers,
// results, call counts and set counts, for a set both banks take, one past the pixel bank's 224
// registers, and one a failure script fails on the pixel stage.
TEST_F(NullDevice, ASetOfBothStagesIsTheTwoSetsOneAfterTheOther) {
    struct Case {
        const char* name;
        UINT start;
        HRESULT pixelFailure;  // scripted for the pixel set, D3D_OK for none
        HRESULT vertex, pixel;
    };
    const Case cases[] = {
        {"both banks", 3, D3D_OK, D3D_OK, D3D_OK},
        {"past the pixel bank", 223, D3D_OK, D3D_OK, D3DERR_INVALIDCALL},
        {"pixel set failed", 3, D3DERR_DRIVERINTERNALERROR, D3D_OK, D3DERR_DRIVERINTERNALERROR},
    };
    const float values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const float* vc = NullD3DShaderConstants(device, 0);
    const float* pc = NullD3DShaderConstants(device, 1);
    const uint32_t* sets = PlatD3DConstantSetCounts(device);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float zeros[8] = {};
        device->SetVertexShaderConstantF(c.start, zeros, 2);
        if (c.start + 2 <= 224) device->SetPixelShaderConstantF(c.start, zeros, 2);
        if (c.pixelFailure != D3D_OK) NullD3DFailCall(NULLD3D_SETPIXELSHADERCONSTANTF, c.pixelFailure, 1);
        const int vertexCalls = NullD3DCallCount(NULLD3D_SETVERTEXSHADERCONSTANTF);
        const int pixelCalls = NullD3DCallCount(NULLD3D_SETPIXELSHADERCONSTANTF);
        const uint32_t vertexSets = sets[0], pixelSets = sets[1];

        HRESULT results[2] = {1, 1};
        PlatD3DSetBothShaderConstantsF(device, c.start, values, 2, results);
        EXPECT_EQ(results[0], c.vertex);
        EXPECT_EQ(results[1], c.pixel);
        EXPECT_EQ(NullD3DCallCount(NULLD3D_SETVERTEXSHADERCONSTANTF), vertexCalls + 1);
        EXPECT_EQ(NullD3DCallCount(NULLD3D_SETPIXELSHADERCONSTANTF), pixelCalls + 1);
        EXPECT_EQ(sets[0], vertexSets + 1);
        EXPECT_EQ(sets[1], pixelSets + 1);
        EXPECT_EQ(memcmp(vc + 4 * c.start, values, sizeof values), 0);
        if (c.pixel == D3D_OK) {
            EXPECT_EQ(memcmp(pc + 4 * c.start, values, sizeof values), 0);
        } else if (c.start + 2 <= 224) {
            EXPECT_EQ(memcmp(pc + 4 * c.start, zeros, sizeof zeros), 0) << "a failed set leaves the bank";
        }
    }
}

TEST_F(NullDevice, DrawsAreValidatedAgainstTheBuffersAndRecorded) {
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(12 * 6, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    IDirect3DVertexDeclaration9* declaration = PositionDeclaration();
    device->SetVertexDeclaration(declaration);
    device->SetStreamSource(0, buffer, 0, 12);

    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3DERR_INVALIDCALL);  // outside a scene
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 2), D3DERR_INVALIDCALL);  // reads vertex 6
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 2, 2), D3D_OK);
    float up[3][7] = {};
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, up, 28), D3D_OK);
    device->EndScene();

    ASSERT_EQ(NullD3DDrawCount(), 3);
    const NullD3DDraw* strip = NullD3DDrawAt(1);
    EXPECT_EQ(strip->type, (D3DPRIMITIVETYPE)D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(strip->start, 2u);
    EXPECT_EQ(strip->stride, 12u);
    EXPECT_EQ(strip->stream0, buffer);
    EXPECT_EQ(strip->declaration, declaration);
    EXPECT_EQ(NullD3DDrawAt(2)->stride, 28u);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_DRAWPRIMITIVE), 4);  // refused calls are counted too

    // DrawPrimitiveUP leaves stream 0 unbound, so the buffer goes with its last reference.
    EXPECT_EQ(buffer->Release(), 0u);
    device->SetVertexDeclaration(nullptr);
    declaration->Release();
    EXPECT_EQ(NullD3DLiveObjects(device), 3);  // back buffer, depth-stencil, swap chain
}

// A draw is checked against the bindings in force when it is made: after a draw that passed, each change
// of a buffer, stride, offset, index buffer or declaration moves what the same draw may read.
TEST_F(NullDevice, DrawsAreCheckedAgainstTheBindingsInForceAfterEachChange) {
    IDirect3DVertexBuffer9 *sixVertices = nullptr, *threeVertices = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(12 * 6, 0, 0, D3DPOOL_MANAGED, &sixVertices, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateVertexBuffer(12 * 3, 0, 0, D3DPOOL_MANAGED, &threeVertices, nullptr), D3D_OK);
    IDirect3DIndexBuffer9 *sixIndices = nullptr, *threeIndices = nullptr;
    ASSERT_EQ(device->CreateIndexBuffer(2 * 6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &sixIndices, nullptr), D3D_OK);
    ASSERT_EQ(device->CreateIndexBuffer(2 * 3, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &threeIndices, nullptr), D3D_OK);
    IDirect3DVertexDeclaration9* position = PositionDeclaration();
    static const D3DVERTEXELEMENT9 twoStreams[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        D3DDECL_END()};
    IDirect3DVertexDeclaration9* withColours = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(twoStreams, &withColours), D3D_OK);
    float up[3][3] = {};

    auto twoTriangles = [&] { return device->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2); };
    auto indexedTwoTriangles = [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 6, 0, 2); };
    auto indexedOneTriangle = [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1); };
    struct Step {
        const char* name;
        std::function<void()> change;
        std::function<HRESULT()> draw;
        HRESULT expected;
    };
    const Step steps[] = {
        {"six vertices bound", [&] { device->SetStreamSource(0, sixVertices, 0, 12); }, twoTriangles, D3D_OK},
        {"three vertices bound", [&] { device->SetStreamSource(0, threeVertices, 0, 12); }, twoTriangles,
         D3DERR_INVALIDCALL},
        {"six again at a wider stride", [&] { device->SetStreamSource(0, sixVertices, 0, 24); }, twoTriangles,
         D3DERR_INVALIDCALL},
        {"stride back", [&] { device->SetStreamSource(0, sixVertices, 0, 12); }, twoTriangles, D3D_OK},
        {"an offset of one vertex", [&] { device->SetStreamSource(0, sixVertices, 12, 12); }, twoTriangles,
         D3DERR_INVALIDCALL},
        {"offset back", [&] { device->SetStreamSource(0, sixVertices, 0, 12); }, twoTriangles, D3D_OK},
        {"no index buffer", [] {}, indexedOneTriangle, D3DERR_INVALIDCALL},
        {"six indices", [&] { device->SetIndices(sixIndices); }, indexedTwoTriangles, D3D_OK},
        {"three indices", [&] { device->SetIndices(threeIndices); }, indexedTwoTriangles, D3DERR_INVALIDCALL},
        {"three indices, one triangle", [] {}, indexedOneTriangle, D3D_OK},
        {"a first vertex before the buffer", [] {},
         [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, -1, 0, 3, 0, 1); }, D3DERR_INVALIDCALL},
        // 2^33 vertices at a stride of 2^31 multiply out to 2^64, which wraps to 0 in 64 bits.
        {"a vertex end whose bytes wrap 64 bits", [&] { device->SetStreamSource(0, sixVertices, 0, 0x80000000u); },
         [&] { return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0x7FFFFFFF, 0xFFFFFFFFu, 0x80000002u, 0, 1); },
         D3DERR_INVALIDCALL},
        {"stream 1 read but unbound",
         [&] {
             device->SetStreamSource(0, sixVertices, 0, 12);
             device->SetVertexDeclaration(withColours);
         },
         twoTriangles, D3DERR_INVALIDCALL},
        {"stream 1 bound", [&] { device->SetStreamSource(1, sixVertices, 0, 4); }, twoTriangles, D3D_OK},
        {"back to one stream", [&] { device->SetVertexDeclaration(position); }, twoTriangles, D3D_OK},
        {"a draw from memory unbinds stream 0",
         [&] { EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, up, 12), D3D_OK); }, twoTriangles,
         D3DERR_INVALIDCALL},
        {"no declaration",
         [&] {
             device->SetStreamSource(0, sixVertices, 0, 12);
             device->SetVertexDeclaration(nullptr);
         },
         twoTriangles, D3DERR_INVALIDCALL},
    };
    device->SetVertexDeclaration(position);
    device->BeginScene();
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(step.draw(), step.expected) << step.name;
    }
    device->EndScene();

    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetStreamSource(1, nullptr, 0, 0);
    device->SetIndices(nullptr);
    for (IDirect3DObject9* object : std::initializer_list<IDirect3DObject9*>{sixVertices, threeVertices, sixIndices,
                                                                             threeIndices, position, withColours})
        object->Release();
}

TEST_F(NullDevice, BoundObjectsOutliveTheCallersReferencesAndSurfacesShareTheTextureCount) {
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(16, 16, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 5u);
    IDirect3DSurface9* level = nullptr;
    texture->GetSurfaceLevel(2, &level);
    EXPECT_EQ(texture->AddRef(), 3u);
    texture->Release();
    D3DSURFACE_DESC desc;
    level->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(level->Release(), 1u);

    device->SetTexture(3, texture);
    EXPECT_EQ(texture->Release(), 0u);
    int live = NullD3DLiveObjects(device);
    device->SetTexture(3, nullptr);
    EXPECT_EQ(NullD3DLiveObjects(device), live - 1);
}

TEST_F(NullDevice, ObjectsOfAnotherDeviceAreRefusedAtEveryBinding) {
    // Objects the program kept from a device it has released meet the device it made next: bound there,
    // their back-end objects would stand for that device's own under the same names.
    IDirect3DDevice9* other = nullptr;
    ASSERT_EQ(Create(&other), D3D_OK);
    IDirect3DVertexBuffer9* vertices = nullptr;
    IDirect3DIndexBuffer9* indices = nullptr;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(other->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &vertices, nullptr), D3D_OK);
    ASSERT_EQ(other->CreateIndexBuffer(64, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &indices, nullptr), D3D_OK);
    ASSERT_EQ(other->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    const struct {
        const char* call;
        std::function<HRESULT(IDirect3DDevice9*)> bind;
    } cases[] = {
        {"SetStreamSource", [&](IDirect3DDevice9* d) { return d->SetStreamSource(0, vertices, 0, 12); }},
        {"SetIndices", [&](IDirect3DDevice9* d) { return d->SetIndices(indices); }},
        {"SetTexture", [&](IDirect3DDevice9* d) { return d->SetTexture(0, texture); }},
    };
    ZeConsoleInstallPlatformHook();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        ReportCapture reports;
        EXPECT_EQ(c.bind(device), D3DERR_INVALIDCALL);
        EXPECT_TRUE(reports.Has(std::string(c.call) + " - the object was made by another device")) << reports.All();
        EXPECT_EQ(c.bind(other), D3D_OK) << "its own device binds it";
    }
    other->SetStreamSource(0, nullptr, 0, 0);
    other->SetIndices(nullptr);
    other->SetTexture(0, nullptr);
    vertices->Release();
    indices->Release();
    texture->Release();
    EXPECT_EQ(other->Release(), 0u);
}

TEST_F(NullDevice, FullScreenNeedsAModeTheAdapterOffers) {
    D3DPRESENT_PARAMETERS fullScreen{};
    fullScreen.BackBufferWidth = 1366;
    fullScreen.BackBufferHeight = 768;
    fullScreen.BackBufferFormat = D3DFMT_X8R8G8B8;
    fullScreen.SwapEffect = D3DSWAPEFFECT_DISCARD;
    IDirect3DDevice9* second = nullptr;
    EXPECT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &fullScreen, &second),
              D3DERR_INVALIDCALL);
    fullScreen.BackBufferWidth = 1280;
    fullScreen.BackBufferHeight = 1024;
    fullScreen.FullScreen_RefreshRateInHz = 75;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &fullScreen, &second),
              D3D_OK);
    EXPECT_EQ(second->Release(), 0u);
}

// A state set to the value the device already holds leaves it clean, so a back end applies nothing for
// it; a set that changes the value marks it, whatever kind of state it is. The calls are still counted.
TEST_F(NullDevice, StateSetsThatRepeatTheHeldValueLeaveNothingToApply) {
    auto* states = static_cast<platd3d::StateDevice*>(device);
    struct Case {
        const char* name;
        std::function<void(DWORD)> set;
        std::function<bool()> dirty;
        std::function<void()> clean;
    };
    const Case cases[] = {
        {"render state", [&](DWORD v) { device->SetRenderState(D3DRS_ALPHAREF, v); },
         [&] { return (states->dirtyRenderStates[D3DRS_ALPHAREF >> 5] & (1u << (D3DRS_ALPHAREF & 31))) != 0; },
         [&] { memset(states->dirtyRenderStates, 0, sizeof states->dirtyRenderStates); }},
        {"sampler state", [&](DWORD v) { device->SetSamplerState(3, D3DSAMP_MAXMIPLEVEL, v); },
         [&] { return (states->dirtySamplers & (1u << 3)) != 0; }, [&] { states->dirtySamplers = 0; }},
        {"stage state", [&](DWORD v) { device->SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, v + 5); },
         [&] { return (states->dirtyStages & (1u << 2)) != 0; }, [&] { states->dirtyStages = 0; }},
    };
    for (const Case& c : cases) {
        c.set(7);
        c.clean();
        c.set(7);
        EXPECT_FALSE(c.dirty()) << c.name << ": the same value again";
        c.set(8);
        EXPECT_TRUE(c.dirty()) << c.name << ": a new value";
        c.clean();
        c.set(7);
        EXPECT_TRUE(c.dirty()) << c.name << ": back to the old value";
    }
    NullD3DClearLog();
    device->SetRenderState(D3DRS_ALPHAREF, 7);
    device->SetRenderState(D3DRS_ALPHAREF, 7);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_SETRENDERSTATE), 2);
    DWORD value = 0;
    device->GetSamplerState(3, D3DSAMP_MAXMIPLEVEL, &value);
    EXPECT_EQ(value, 7u);
}

// A device keeping a mirror opens its render-state table to the direct set, which does what the call does:
// counted, the value held by the device and the mirror, a change marked for the back end. An armed failure,
// or a device that stopped keeping the mirror or went, leaves the set to the call.
TEST_F(NullDevice, TheDirectRenderStateSetActsAsTheCallWhileTheDeviceKeepsTheMirror) {
    auto* states = static_cast<platd3d::StateDevice*>(device);
    auto dirty = [&] { return (states->dirtyRenderStates[D3DRS_ALPHAREF >> 5] & (1u << (D3DRS_ALPHAREF & 31))) != 0; };
    auto clean = [&] { memset(states->dirtyRenderStates, 0, sizeof states->dirtyRenderStates); };
    auto held = [&] {
        DWORD value = 0;
        device->GetRenderState(D3DRS_ALPHAREF, &value);
        return value;
    };
    PlatD3DStateMirror mirror;
    PlatD3DStateMirrorForget(&mirror);
    mirror.renderTable = {};
    EXPECT_FALSE(PlatD3DSetRenderStateDirect(mirror, D3DRS_ALPHAREF, 5)) << "no device keeps the mirror";

    PlatD3DKeepStateMirror(device, &mirror);
    clean();
    NullD3DClearLog();
    EXPECT_TRUE(PlatD3DSetRenderStateDirect(mirror, D3DRS_ALPHAREF, 5));
    EXPECT_EQ(held(), 5u);
    EXPECT_EQ(mirror.render[D3DRS_ALPHAREF], 5u);
    EXPECT_TRUE(dirty());
    clean();
    EXPECT_TRUE(PlatD3DSetRenderStateDirect(mirror, D3DRS_ALPHAREF, 5));
    EXPECT_FALSE(dirty()) << "the same value again";
    EXPECT_EQ(NullD3DCallCount(NULLD3D_SETRENDERSTATE), 2);

    NullD3DFailCall(NULLD3D_SETRENDERSTATE, D3DERR_DEVICELOST, 1);
    EXPECT_FALSE(PlatD3DSetRenderStateDirect(mirror, D3DRS_ALPHAREF, 6)) << "a failure is armed";
    EXPECT_EQ(device->SetRenderState(D3DRS_ALPHAREF, 6), D3DERR_DEVICELOST);
    EXPECT_EQ(held(), 5u);
    EXPECT_EQ(NullD3DCallCount(NULLD3D_SETRENDERSTATE), 3);
    EXPECT_TRUE(PlatD3DSetRenderStateDirect(mirror, D3DRS_ALPHAREF, 6)) << "the failure was taken";
    EXPECT_EQ(held(), 6u);

    PlatD3DKeepStateMirror(device, nullptr);
    EXPECT_FALSE(PlatD3DSetRenderStateDirect(mirror, D3DRS_ALPHAREF, 7)) << "the device keeps no mirror";
    PlatD3DKeepStateMirror(device, &mirror);
    EXPECT_EQ(device->Release(), 0u);
    device = nullptr;
    EXPECT_FALSE(PlatD3DSetRenderStateDirect(mirror, D3DRS_ALPHAREF, 7)) << "the device went";
}

}  // namespace
