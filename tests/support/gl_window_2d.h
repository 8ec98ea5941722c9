// The suite of window tests that draw the 2D layer and text into the program's window: skipped without a
// display; on the suite's kept window, the render tier started over a throw-away data and user folder
// (GlWindowRenderStart) with the font of the 2D layer; all of it released after each case. A fixture that
// adds its own set-up calls SetUp first and stops when it skipped or failed
// (IsSkipped() || HasFatalFailure()); its TearDown releases its own part, then calls this one.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/render/d3dcalls.h"
#include "engine/render/ze2d.h"
#include "engine/render/zefont.h"
#include "engine/render/zetext.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/gl_window.h"

class GlWindow2DSuite : public GlWindowSuite {
protected:
    void SetUp() override {
        if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
        PlatHeadlessSet(0);
        ASSERT_NO_FATAL_FAILURE(GlWindowOpenKept(true, &window_));
        GlWindowRenderStart(dir_.Path().c_str());
        ZeFontInit(nullptr, nullptr);
    }
    void TearDown() override {
        if (window_) {
            ZeFontResetPrintState();
            ZeTextFontRelease();
            ZeRndr2DReleaseBuffer();
            GlWindowRenderStop();
            window_ = nullptr;
        }
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }

    HWND window_ = nullptr;  // null while no device was started over the window
    TempDir dir_;
};

// The window's picture as the last frame presented it (GlWindowReadBackBuffer first): 0xRRGGBB, row by row
// from the top; at the tests' window size, or at another a run set the window to.
inline std::vector<uint32_t> GlWindowPixels(int width = kGlWindowWidth, int height = kGlWindowHeight) {
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<uint32_t> pixels(size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[4 * (size_t(height - 1 - y) * width + x)];
            pixels[size_t(y) * width + x] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
        }
    return pixels;
}
inline uint32_t GlWindowPixelAt(const std::vector<uint32_t>& pixels, int x, int y) {
    return pixels[size_t(y) * kGlWindowWidth + x];
}

// One frame of the 2D layer on the open device: cleared to clear (0xAARRGGBB), what draw draws, the 2D
// store flushed, presented and read back with GlWindowPixels.
template <class Draw>
std::vector<uint32_t> GlWindow2DFrame(uint32_t clear, Draw draw) {
    EXPECT_EQ(ZedxFw_BeginScene(1), D3D_OK);
    EXPECT_EQ(d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0), D3D_OK);
    draw();
    ZeRndr2DFlush();
    d3dEndScene();
    EXPECT_EQ(ZedxFw_Present(1, 1), D3D_OK);
    GlWindowReadBackBuffer();
    return GlWindowPixels();
}

// The window column and row of a point of the text layer's and the HUD's screen (-1 to 1 across the window,
// y up).
inline int GlWindowColumnOf(float x) { return int((x + 1.0f) / 2.0f * kGlWindowWidth); }
inline int GlWindowRowOf(float y) { return int((1.0f - y) / 2.0f * kGlWindowHeight); }

// The window pixels of a left-aligned line of text from x to x + width, centred on y, with a pixel of slack
// round it.
struct GlWindowBox {
    int left, top, right, bottom;
};
inline GlWindowBox GlWindowTextBox(float x, float y, float width, float height) {
    return {GlWindowColumnOf(x) - 1, GlWindowRowOf(y + height / 2.0f) - 1, GlWindowColumnOf(x + width) + 1,
            GlWindowRowOf(y - height / 2.0f) + 1};
}
