// The program's window on the OpenGL back end for the tests that draw into it and read the picture back
// (run under Xvfb by ctest; skipped without a display, failed when a display is there but no OpenGL 3.3
// device can be made). Header-only: it stands on the render tier, which the support library does not link.
#pragma once

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/zemath.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zecamera.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "engine/render/zeviewport.h"
#include "platform/d3d/d3d_half.h"
#include "platform/paths.h"
#include "platform/winuser.h"

// Every window test draws into a window of this client size.
inline constexpr int kGlWindowWidth = 320, kGlWindowHeight = 240;
inline constexpr const char* kNoGlDevice = "a display is there but no OpenGL 3.3 device could be made";

inline LRESULT GlWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Registers the window class, creates a shown window with a client area of the test size and leaves it in
// *window. `freshClass`: the class registration must succeed (fixtures that open a window for each case
// leave the check out).
inline void GlWindowCreate(bool freshClass, HWND* window) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = GlWindowProcedure;
    windowClass.lpszClassName = "Tamo Quorvex";
    const ATOM atom = RegisterClassExA(&windowClass);
    if (freshClass) {
        ASSERT_NE(atom, 0);
    }
    RECT rect = {0, 0, kGlWindowWidth, kGlWindowHeight};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, 0);
    *window = CreateWindowExA(0, "Tamo Quorvex", "Tamo Quorvex", WS_OVERLAPPEDWINDOW, 0, 0, rect.right - rect.left,
                              rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(*window, nullptr);
    ShowWindow(*window, SW_SHOWDEFAULT);
}

// The window of a suite whose cases each start and release a device of their own on it, made by the
// suite's first case and shut down at the suite's end (GlWindowKeptShutdown, from TearDownTestSuite; the
// GlWindowSuite fixture does it): opening a window loads the OpenGL library and its driver again, which
// costs more than most cases' drawing. Each device makes a context of its own, so a case still draws with
// nothing of an earlier case's state; messages an earlier case left waiting are dropped. `freshClass` as
// for GlWindowCreate, checked when the window is made.
inline HWND& GlWindowKeptHandle() {
    static HWND window = nullptr;
    return window;
}
inline void GlWindowKeep(bool freshClass, HWND* window) {
    HWND& kept = GlWindowKeptHandle();
    if (kept && IsWindow(kept)) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    } else {
        kept = nullptr;
        ASSERT_NO_FATAL_FAILURE(GlWindowCreate(freshClass, &kept));
    }
    *window = kept;
}
inline void GlWindowKeptShutdown() {
    if (!GlWindowKeptHandle()) return;
    PlatWindowShutdown();
    GlWindowKeptHandle() = nullptr;
}
class GlWindowSuite : public ::testing::Test {
protected:
    static void TearDownTestSuite() { GlWindowKeptShutdown(); }
};

// Hands the window to the device core, windowed and active at the test size, and starts it; false when no
// device could be made.
inline bool GlWindowStartDevice(HWND window) {
    ZeD3DCoreSetWindow(window);
    ZeD3DCoreSetClientSize(kGlWindowWidth, kGlWindowHeight, 0);
    ZeD3DCoreSetWindowed(1);
    ZeD3DCoreSetWindowActive(1);
    return ZeD3DCoreInit() != 0;
}

// Both, leaving nothing open when the device cannot be made: the window is shut down, *window cleared and
// the test failed. The caller checks with ASSERT_NO_FATAL_FAILURE.
inline void GlWindowOpen(bool freshClass, HWND* window) {
    ASSERT_NO_FATAL_FAILURE(GlWindowCreate(freshClass, window));
    if (!GlWindowStartDevice(*window)) {
        PlatWindowShutdown();
        *window = nullptr;
        FAIL() << kNoGlDevice;
    }
}

// GlWindowOpen on the suite's kept window: when no device can be made the window stays for the suite's end.
inline void GlWindowOpenKept(bool freshClass, HWND* window) {
    ASSERT_NO_FATAL_FAILURE(GlWindowKeep(freshClass, window));
    if (!GlWindowStartDevice(*window)) {
        *window = nullptr;
        FAIL() << kNoGlDevice;
    }
}

// The render tier over the open window for the tests that draw through the render queue: the data and
// user folders at folder, the viewport, materials, textures and the queue. GlWindowRenderStop releases
// them and the device.
inline void GlWindowRenderStart(const char* folder) {
    PlatDataRootSet(folder);
    PlatUserRootSet(folder);
    ZeViewportInit();
    ZeMtlInit();
    ZeTexInit();
    ZeRndrInit(0);
}
inline void GlWindowRenderStop() {
    ZeRndrRelease();
    ZeMtlInit();
    ZeTexReleaseAll();
    ZeD3DCoreRelease();
}

// Points the pixel reads at the window's back buffer, where the software rasteriser keeps the presented
// picture.
inline void GlWindowReadBackBuffer() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
}

struct GlWindowPixel {
    int r, g, b;
};

// The window pixel at (x, y from the top).
inline GlWindowPixel GlWindowRead(int x, int y) {
    uint8_t pixel[4] = {};
    glReadPixels(x, kGlWindowHeight - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return {pixel[0], pixel[1], pixel[2]};
}

// Whether a pixel is within the rasteriser's rounding of a colour.
inline bool GlWindowNear(GlWindowPixel p, int r, int g, int b) {
    return std::abs(p.r - r) < 24 && std::abs(p.g - g) < 24 && std::abs(p.b - b) < 24;
}

inline ::testing::AssertionResult Shows(int x, int y, int r, int g, int b) {
    const GlWindowPixel p = GlWindowRead(x, y);
    if (GlWindowNear(p, r, g, b)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << x << "," << y << ": " << p.r << "," << p.g << "," << p.b;
}

// The centre (x, y from the top) of the window pixels within rounding of a colour, and their count (the
// centre is left alone when there are none).
inline int GlWindowColourCentre(int r, int g, int b, float* x, float* y) {
    std::vector<uint8_t> pixels(kGlWindowWidth * kGlWindowHeight * 4);
    glReadPixels(0, 0, kGlWindowWidth, kGlWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    double sx = 0, sy = 0;
    int count = 0;
    for (int row = 0; row < kGlWindowHeight; ++row)
        for (int column = 0; column < kGlWindowWidth; ++column) {
            const uint8_t* p = &pixels[4 * (row * kGlWindowWidth + column)];
            if (GlWindowNear({p[0], p[1], p[2]}, r, g, b)) {
                sx += column + 0.5;
                sy += kGlWindowHeight - row - 0.5;
                ++count;
            }
        }
    if (count) *x = float(sx / count), *y = float(sy / count);
    return count;
}

// Where the current camera puts a world point on the window (x, y from the top).
inline ZeVec3 GlWindowScreenOf(const ZeVec3& world) {
    ZeVec3 screen;
    ZeCameraToScreen(&screen, &world, 1, nullptr);
    return screen;
}

// Whether the pixel where the camera puts a world point shows a colour.
inline ::testing::AssertionResult ShowsAt(const ZeVec3& world, int r, int g, int b) {
    const ZeVec3 screen = GlWindowScreenOf(world);
    return Shows(static_cast<int>(std::floor(screen.x)), static_cast<int>(std::floor(screen.y)), r, g, b);
}

// One frame cleared to a colour with what draw draws, presented and read back.
template <typename Draw>
void GlWindowFrame(uint32_t clear, Draw draw) {
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeRndrClear(3, clear, 1.0f);
    draw();
    ZeRndrEndFrame();
    ASSERT_EQ(ZeRndrPresentFrame(1), 1);
    GlWindowReadBackBuffer();
}

// Sets a camera placed by its world matrix (rows: right, up, forward, position) with a quarter-turn field
// of view, 4:3, near 1, far 100.
inline void GlWindowCameraSet(const ZeMtx& placement) {
    ZeCamera camera{};
    camera.matrix = placement;
    camera.fov = 1.5707964f;
    camera.aspect = 0.75f;
    camera.nearPlane = 1.0f;
    camera.farPlane = 100.0f;
    camera.viewScale = {1, 1, 1};
    ZeCameraSet(&camera);
}

// Sets that camera at (0, 0, z) looking along +z.
inline void GlWindowCameraAlongZ(float z) {
    ZeMtx placement;
    ZeMtxIdentity(&placement);
    placement.m[3][2] = z;
    GlWindowCameraSet(placement);
}

// A render target copied to system memory: read(desc, bits, pitch) looks at its rows (top row first) while
// the copy is locked.
template <class Read>
inline void GlTargetCopyRead(IDirect3DSurface9* target, Read read) {
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DTexture9* copy = nullptr;
    d3dCreateTexture(desc.Width, desc.Height, 1, 0, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    IDirect3DSurface9* surface = nullptr;
    copy->GetSurfaceLevel(0, &surface);
    EXPECT_EQ(d3dGetRenderTargetData(target, surface), D3D_OK);
    D3DLOCKED_RECT locked{};
    surface->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    read(desc, static_cast<const uint8_t*>(locked.pBits), locked.Pitch);
    surface->UnlockRect();
    surface->Release();
    copy->Release();
}

// The red, green and blue of pixel (x, y from the top) of a floating-point (A16B16G16R16F) render target.
struct GlFloatPixel {
    float r, g, b;
};
inline GlFloatPixel GlFloatTargetRead(IDirect3DSurface9* target, int x, int y) {
    uint16_t half[4] = {};
    GlTargetCopyRead(target, [&](const D3DSURFACE_DESC& desc, const uint8_t* bits, INT pitch) {
        EXPECT_EQ(desc.Format, D3DFMT_A16B16G16R16F);
        std::memcpy(half, bits + y * pitch + 8 * x, sizeof half);
    });
    return {platd3d::FloatFromHalf(half[0]), platd3d::FloatFromHalf(half[1]), platd3d::FloatFromHalf(half[2])};
}

// A render target copied to system memory and read back as 0xAARRGGBB, top row first.
inline std::vector<uint32_t> GlTargetReadBack(IDirect3DSurface9* target) {
    std::vector<uint32_t> pixels;
    GlTargetCopyRead(target, [&](const D3DSURFACE_DESC& desc, const uint8_t* bits, INT pitch) {
        for (UINT y = 0; y < desc.Height; ++y)
            for (UINT x = 0; x < desc.Width; ++x) {
                uint32_t p;
                std::memcpy(&p, bits + y * pitch + 4 * x, 4);
                pixels.push_back(p);
            }
    });
    return pixels;
}
