// The device layer on the OpenGL back end and the program's SDL window (run under Xvfb by ctest;
// skipped without a display, failed when a display is there but no OpenGL 3.3 device can be made): what
// the frame draws into the scene texture reaches the window.
#include <gtest/gtest.h>

#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "platform/backend.h"
#include "platform/d3d9.h"
#include "platform/winuser.h"
#include "support/gl_window.h"

namespace {

using D3DGlWindow = GlWindowSuite;

TEST_F(D3DGlWindow, AClearedSceneTextureIsWhatTheWindowShows) {
    if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
    PlatHeadlessSet(0);
    HWND window = nullptr;
    ASSERT_NO_FATAL_FAILURE(GlWindowOpenKept(true, &window));
    EXPECT_STREQ(PlatBackEndName(PLAT_D3D), "gl");
    EXPECT_EQ(ZeScreenWidth, 320);
    EXPECT_EQ(ZeScreenHeight, 240);

    // One frame: begin, clear the scene texture, end, present (the scene texture copied to the window).
    ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
    ASSERT_EQ(d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF2080C0, 1.0f, 0), D3D_OK);
    d3dEndScene();
    ASSERT_EQ(ZedxFw_Present(1, 1), D3D_OK);

    // The software rasteriser keeps the presented picture in the window's back buffer.
    GlWindowReadBackBuffer();
    for (const int* at : {(const int[2]){1, 1}, (const int[2]){160, 120}, (const int[2]){318, 238}}) {
        uint8_t pixel[4] = {};
        glReadPixels(at[0], at[1], 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(pixel[0], 0x20) << at[0] << "," << at[1];
        EXPECT_EQ(pixel[1], 0x80);
        EXPECT_EQ(pixel[2], 0xC0);
    }
    EXPECT_EQ(ZeD3DLastResult(), D3D_OK);
    ZeD3DCoreRelease();
}

}  // namespace
