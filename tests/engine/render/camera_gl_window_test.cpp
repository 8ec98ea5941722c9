// The camera's transforms on the OpenGL back end and the program's SDL window (run under Xvfb by ctest;
// skipped without a display, failed when a display is there but no OpenGL 3.3 device can be made): a line
// drawn at a world point with the view and projection ZeCameraSet gave the device lights the window
// where ZeCameraToScreen puts that point.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/zemath.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeapi.h"
#include "engine/render/zecamera.h"
#include "engine/render/zeviewport.h"
#include "platform/backend.h"
#include "platform/d3d9.h"
#include "platform/winuser.h"
#include "support/gl_window.h"

namespace {

using D3DGlWindow = GlWindowSuite;

constexpr int kWidth = kGlWindowWidth, kHeight = kGlWindowHeight;

struct LineVertex {  // VTXDCL_LC1: position, colour word, u, v
    float x, y, z;
    uint32_t colour;
    float u, v;
};

// Whether the window pixel (x, y from the top) shows the line's white.
bool Lit(int x, int y) {
    const GlWindowPixel pixel = GlWindowRead(x, y);
    return pixel.r > 0x80 && pixel.g > 0x80 && pixel.b > 0x80;
}

bool LitNear(int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (Lit(x + dx, y + dy)) return true;
    return false;
}

TEST_F(D3DGlWindow, ALineAtAWorldPointIsLitWhereToScreenPutsIt) {
    if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
    PlatHeadlessSet(0);
    HWND window = nullptr;
    ASSERT_NO_FATAL_FAILURE(GlWindowOpenKept(true, &window));
    ZeViewportInit();

    // A camera up and to the side, turned and tilted, so that the point lands away from the centre.
    ZeCamera camera{};
    const int angles[3] = {0x0600, 0x1800, 0};
    ZeMtxFromAngles(&camera.matrix, angles);
    const ZeVec3 eye = {-3, 4, -6};
    ZeMtxTranslate(&camera.matrix, &eye);
    camera.fov = 1.0f;
    camera.aspect = 0.75f;
    camera.nearPlane = 0.5f;
    camera.farPlane = 100.0f;
    camera.viewScale = {1, 1, 1};
    ZeCameraSet(&camera);
    const ZeVec3 point = {1.5f, 1.0f, 2.0f};
    ZeVec3 screen;
    ZeCameraToScreen(&screen, &point, 1, nullptr);
    const int px = (int)std::floor(screen.x), py = (int)std::floor(screen.y);
    ASSERT_TRUE(px > 20 && px < kWidth - 20 && py > 20 && py < kHeight - 20) << px << "," << py;
    ASSERT_GT(std::fabs(px - kWidth / 2), 10);

    // A line two units long through the point along the camera's right axis (a unit vector).
    const ZeVec3 right = {camera.matrix.m[0][0], camera.matrix.m[0][1], camera.matrix.m[0][2]};
    LineVertex line[2] = {};
    line[0] = {point.x - right.x, point.y - right.y, point.z - right.z, 0xFFFFFFFF, 0, 0};
    line[1] = {point.x + right.x, point.y + right.y, point.z + right.z, 0xFFFFFFFF, 0, 0};
    ZeVec3 ends[2];  // where the line's end points project
    const ZeVec3 ends3[2] = {{line[0].x, line[0].y, line[0].z}, {line[1].x, line[1].y, line[1].z}};
    ZeCameraToScreen(ends, ends3, 2, nullptr);
    ASSERT_GT(ends[1].x - ends[0].x, 20.0f);

    ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
    ASSERT_EQ(d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
    ZeWin32SetVertexDeclaration(VTXDCL_LC1);
    d3dSetTexture(0, nullptr);
    D3DMATRIX world = {};
    for (int i = 0; i < 4; ++i) world.m[i][i] = 1.0f;
    d3dSetTransform(D3DTS_WORLD, &world);
    ASSERT_EQ(d3dDrawPrimitiveUP(D3DPT_LINELIST, 1, line, sizeof(LineVertex)), D3D_OK);
    d3dEndScene();
    ASSERT_EQ(ZedxFw_Present(1, 1), D3D_OK);

    GlWindowReadBackBuffer();
    EXPECT_TRUE(LitNear(px, py)) << "at " << screen.x << "," << screen.y;
    // The line ends where its end points project: lit just inside them, clear just beyond.
    for (int i = 0; i < 2; ++i) {
        const int inward = i == 0 ? 1 : -1;
        const int ex = (int)std::floor(ends[i].x), ey = (int)std::floor(ends[i].y);
        EXPECT_TRUE(LitNear(ex + 3 * inward, ey)) << "inside end " << i;
        EXPECT_FALSE(LitNear(ex - 4 * inward, ey)) << "beyond end " << i;
    }
    // Off the line, above and below it, the clear colour stays.
    EXPECT_FALSE(LitNear(px, py - 12));
    EXPECT_FALSE(LitNear(px, py + 12));
    EXPECT_EQ(ZeD3DLastResult(), D3D_OK);
    ZeD3DCoreRelease();
}

}  // namespace
