// The 2D layer, on-screen text, bitmap fonts and stencil shadows on the OpenGL back end and the program's
// SDL window (run under Xvfb by ctest; skipped without a display, failed when a display is there but no
// OpenGL 3.3 device can be made), read back from the window after the frame is presented.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/ze2d.h"
#include "engine/render/zeapi.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zecamera.h"
#include "engine/render/zefont.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/render/zeshadow.h"
#include "engine/render/zetex.h"
#include "engine/render/zetext.h"
#include "engine/render/zeviewport.h"
#include "platform/backend.h"
#include "platform/d3d9.h"
#include "platform/glyphs.h"
#include "platform/paths.h"
#include "platform/winuser.h"
#include "support/capture.h"
#include "support/font_file.h"
#include "support/gl_window_2d.h"
#include "support/images.h"

namespace {

constexpr int kWidth = kGlWindowWidth, kHeight = kGlWindowHeight;

// The window pixel (x, y from the top) as 0xRRGGBB.
uint32_t Pixel(int x, int y) {
    const GlWindowPixel p = GlWindowRead(x, y);
    return uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | uint32_t(p.b);
}

class TwoDGl : public GlWindow2DSuite {
protected:
    void SetUp() override {
        GlWindow2DSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Ze2DVirtualWidth = 640;
        Ze2DVirtualHeight = 224;
    }
    void TearDown() override {
        if (window_) ZeShadowMapRelease();
        GlWindow2DSuite::TearDown();
    }

    // Opens the scene on a black target.
    static void Begin() {
        ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
        ASSERT_EQ(d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0),
                  D3D_OK);
    }
    // Flushes the 2D store, presents and points the reads at the window.
    static void Present() {
        ZeRndr2DFlush();
        d3dEndScene();
        ASSERT_EQ(ZedxFw_Present(1, 1), D3D_OK);
        GlWindowReadBackBuffer();
    }
};

TEST_F(TwoDGl, RectanglesAndStripsShowTheirColoursWhereTheyLie) {
    // The full virtual screen in red (red in the low byte) covers every pixel.
    Begin();
    ZeRndrRect2d(0, 0, 10240, 3584, 0xFF0000FFu, nullptr);
    Present();
    for (int y : {0, kHeight / 2, kHeight - 1})
        for (int x : {0, kWidth / 2, kWidth - 1}) EXPECT_EQ(Pixel(x, y), 0xFF0000u) << x << "," << y;

    // The top-left quarter green; a blue strip triangle in the bottom-right quarter; the rest black.
    Begin();
    ZeRndrRect2d(0, 0, 5120, 1792, 0xFF00FF00u, nullptr);
    const int strip[6] = {5120, 1792, 10240, 1792, 10240, 3584};
    ZeRndrTriStrip2d(strip, nullptr, 3, 0xFFFF0000u, nullptr);
    Present();
    EXPECT_EQ(Pixel(40, 30), 0x00FF00u);
    EXPECT_EQ(Pixel(kWidth / 2 - 4, kHeight / 2 - 4), 0x00FF00u);
    EXPECT_EQ(Pixel(kWidth / 2 + 4, kHeight / 2 + 4), 0x000000u) << "below the quarter, left of the triangle";
    EXPECT_EQ(Pixel(kWidth - 10, kHeight / 2 + 10), 0x0000FFu);
    EXPECT_EQ(Pixel(kWidth / 2 + 10, kHeight - 10), 0x000000u) << "beyond the triangle's diagonal";
    EXPECT_EQ(Pixel(kWidth - 10, 10), 0x000000u);

    // The fade at half cover darkens a white screen to half.
    Begin();
    ASSERT_EQ(d3dClear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    ZeRndrFadeQuad(0.5f);
    Present();
    EXPECT_TRUE(Shows(kWidth / 2, kHeight / 2, 128, 128, 128));
}

TEST_F(TwoDGl, TextThroughTheSystemFaceLightsPixelsOnlyInsideItsMeasuredBox) {
    PlatGlyphForceBuiltin(0);
    Begin();
    const ZeTextBox printed = ZeTextPrint("Hamburg 42", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f,
                                          ZE_TEXT_LEFT | ZE_TEXT_BOTTOM, 255, 255, 255, 128);
    const float w = printed.right - printed.left, h = printed.top - printed.bottom;
    Present();
    ASSERT_GT(w, 0.0f);
    // The box: x from 0 to w, y from 0 (its bottom) up to h, in pixels with a pixel of slack.
    const int left = kWidth / 2 - 1, right = int((w + 1.0f) / 2.0f * kWidth) + 1;
    const int top = int((1.0f - h) / 2.0f * kHeight) - 1, bottom = kHeight / 2 + 1;
    int inside = 0, outside = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (Pixel(x, y) == 0) continue;
            (x >= left && x <= right && y >= top && y <= bottom ? inside : outside)++;
        }
    EXPECT_GT(inside, 40);
    EXPECT_EQ(outside, 0);
}

// Text shows the face's own coverage: white text at full strength (128) over black reads back, pixel for
// pixel, as the glyph source (FreeType with the system face) renders the same string at the same pixel
// size, each glyph at the pen and the pen moved by each advance.
TEST_F(TwoDGl, TextCoverageIsTheFacesOwnAtItsPixelSize) {
    PlatGlyphForceBuiltin(0);
    const char* const text = "Hamburg 42";
    Begin();
    // The line's top at the screen's middle row, the text starting at its middle column.
    const ZeTextBox printed =
        ZeTextPrint(text, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, ZE_TEXT_LEFT | ZE_TEXT_TOP, 255, 255, 255, 128);
    const int pixelHeight = int(std::lround((printed.top - printed.bottom) * kHeight / 2.0f));
    Present();
    ASSERT_GT(pixelHeight, 4);

    std::vector<int> expected(size_t(kWidth * kHeight), 0);
    PlatGlyphFace* face = PlatGlyphFaceOpen("Arial");
    ASSERT_NE(face, nullptr);
    std::vector<uint8_t> coverage(128 * 128);
    int pen = kWidth / 2;
    const int lineTop = kHeight / 2;
    for (const char* c = text; *c; ++c) {
        PlatGlyphMetrics m{};
        PlatGlyphRender(face, uint8_t(*c), pixelHeight, &m, coverage.data(), int(coverage.size()));
        for (int y = 0; y < m.height; ++y)
            for (int x = 0; x < m.width; ++x) {
                const int px = pen + m.left + x, py = lineTop + m.top + y;
                if (px < 0 || px >= kWidth || py < 0 || py >= kHeight) continue;
                // Where neighbouring glyphs' boxes overlap, the later one is laid over the earlier.
                int& under = expected[size_t(py * kWidth + px)];
                const int over = coverage[size_t(y * m.width + x)];
                under = over + under * (255 - over) / 255;
            }
        pen += m.advance;
    }
    PlatGlyphFaceClose(face);

    int worst = 0, lit = 0;
    long total = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int shown = int(Pixel(x, y) & 0xFF), want = expected[size_t(y * kWidth + x)];
            const int difference = std::abs(shown - want);
            worst = std::max(worst, difference);
            total += difference;
            lit += want > 0;
        }
    EXPECT_GT(lit, 100);
    EXPECT_LE(worst, 4) << "a glyph pixel strays from the face's coverage";
    EXPECT_LE(double(total) / lit, 1.0) << "the text as a whole strays from the face's coverage";
}

TEST_F(TwoDGl, ABitmapFontGlyphIsPrintedAtThePen) {
    // "A" is the left 8 x 16 cell of a white page.
    dir_.Write("font.fnt", BuildFnt(16, 12, 2, {{0, 0, 8, 16, 8, 16}, {8, 0, 18, 16, 10, 16}}, {{'A', 0}, {'Q', 1}}));
    // A white page at half coverage (alpha 0x80): full-strength colour (0x80) draws it half over black.
    std::string texels;
    for (int i = 0; i < 64 * 64; ++i) texels += std::string("\xFF\xFF\xFF\x80", 4);
    dir_.Write("font.dds", BuildDds(64, 64, 1, "A8R8G8B8", false, texels));
    ZeFont* font = nullptr;
    ZeMtl* page = nullptr;
    ASSERT_EQ(ZeFontLoad("font", &font, &page), 1);
    ZeFontSet(font);
    ZeFontSetColour(0x80808080u);
    Begin();
    ZeFontSetPos(100, 50);
    ZeFontPrintf("A");
    Present();
    EXPECT_TRUE(Shows(101, 51, 128, 128, 128));
    EXPECT_TRUE(Shows(107, 65, 128, 128, 128));
    EXPECT_EQ(Pixel(98, 58), 0u);
    EXPECT_EQ(Pixel(110, 58), 0u);
    EXPECT_EQ(Pixel(104, 48), 0u);
    EXPECT_EQ(Pixel(104, 68), 0u);
    ZeFontFree(font);
}

TEST_F(TwoDGl, AStencilShadowedTriangleIsDarkenedAndItsSurroundingsKept) {
    Begin();
    ASSERT_EQ(d3dClear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 1.0f, 0), D3D_OK);
    ZeShadowsBegin();
    // The shadow volume: a pre-transformed triangle over the left half, counted into the stencil only.
    const ZeVtxTLTC1 triangle[3] = {{20, 20, 0.5f, 1, 0xFF000000u, 0, 0},
                                    {140, 20, 0.5f, 1, 0xFF000000u, 0, 0},
                                    {20, 200, 0.5f, 1, 0xFF000000u, 0, 0}};
    d3dSetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d3dSetTexture(0, nullptr);
    ZeWin32SetVertexDeclaration(VTXDCL_TLTC1);
    ASSERT_EQ(d3dDrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ZeVtxTLTC1)), D3D_OK);
    ZeShadowsEnd();
    Present();
    EXPECT_EQ(Pixel(40, 40), 0x888888u) << "inside the triangle: darkened";
    EXPECT_EQ(Pixel(30, 150), 0x888888u);
    EXPECT_EQ(Pixel(130, 150), 0xFFFFFFu) << "beyond its diagonal";
    EXPECT_EQ(Pixel(250, 120), 0xFFFFFFu);
    EXPECT_EQ(Pixel(10, 10), 0xFFFFFFu);
}

TEST_F(TwoDGl, TheShadowMapHoldsTheLightsDepthAndIsSampledWithComparison) {
    ZeWin32SetRenderOption(ZE_SHADOW_SUPPORT_OPTION, 1);
    ZeShadowMapInit();
    ZeWin32SetRenderOption(ZE_SHADOW_SUPPORT_OPTION, 0);
    ZeShadowMap* record = ZeShadowMapRecord(0);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->depthTexture, nullptr);

    // The pass: a triangle 2.1 below the light (which shines down) written into the map's depth.
    ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
    ASSERT_EQ(ZeShadowMapBegin(0), 0);
    const ZeVec3 light = ZeShadowMapLight(0)->position;
    const ZeVtxLC1 triangle[3] = {{{light.x - 0.6f, 0.0f, light.z - 0.4f}, 0xFFFFFFFFu, 0, 0},
                                  {{light.x + 0.6f, 0.0f, light.z - 0.4f}, 0xFFFFFFFFu, 0, 0},
                                  {{light.x, 0.0f, light.z + 0.7f}, 0xFFFFFFFFu, 0, 0}};
    D3DMATRIX world = {};
    for (int i = 0; i < 4; ++i) world.m[i][i] = 1.0f;
    d3dSetTransform(D3DTS_WORLD, &world);
    d3dSetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    d3dSetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    d3dSetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    d3dSetTexture(0, nullptr);
    ZeWin32SetVertexDeclaration(VTXDCL_LC1);
    ASSERT_EQ(d3dDrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ZeVtxLC1)), D3D_OK);
    ASSERT_EQ(ZeShadowMapEnd(nullptr, 0), 0);
    const ZeVec3 centre = {light.x, 0.0f, light.z};
    ZeVec3 texel;
    ZeVec3MtxProject(&texel, &centre, &record->textureMatrix);
    ASSERT_GT(texel.z, 0.5f);
    ASSERT_LT(texel.z, 0.99f);

    // The map on screen through a shader that compares a depth between the triangle's and the cleared 1.0.
    static const char kVertex[] =
        "out vec2 v_uv;\n"
        "void main() { gl_Position = vec4(ze_position.xyz, 1.0); v_uv = ze_texcoord0.xy; }\n";
    static const char kPixel[] =
        "uniform sampler2DShadow ze_s0;\n"
        "in vec2 v_uv;\n"
        "void main() { float lit = texture(ze_s0, vec3(v_uv, 0.98)); ze_out0 = vec4(lit, lit, lit, 1.0); }\n";
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    ASSERT_EQ(d3dCreateVertexShader(kVertex, &vertexShader), D3D_OK);
    ASSERT_EQ(d3dCreatePixelShader(kPixel, &pixelShader), D3D_OK);
    ASSERT_EQ(d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FFu, 1.0f, 0), D3D_OK);
    d3dSetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    d3dSetVertexShader(vertexShader);
    d3dSetPixelShader(pixelShader);
    d3dSetTexture(0, record->depthTexture);
    const ZeVtxLC1 quad[4] = {{{-1, 1, 0.5f}, 0xFFFFFFFFu, 0, 0},
                              {{1, 1, 0.5f}, 0xFFFFFFFFu, 1, 0},
                              {{-1, -1, 0.5f}, 0xFFFFFFFFu, 0, 1},
                              {{1, -1, 0.5f}, 0xFFFFFFFFu, 1, 1}};
    ASSERT_EQ(d3dDrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ZeVtxLC1)), D3D_OK);
    d3dSetTexture(0, nullptr);
    d3dSetVertexShader(nullptr);
    d3dSetPixelShader(nullptr);
    Present();
    vertexShader->Release();
    pixelShader->Release();
    // Where the texture matrix puts the triangle's centre the stored depth fails the comparison; the
    // corners, cleared to 1.0, pass it.
    const int x = int(texel.x * kWidth), y = int(texel.y * kHeight);
    EXPECT_EQ(Pixel(x, y), 0x000000u) << x << "," << y;
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFFu);
    EXPECT_EQ(Pixel(kWidth - 3, kHeight - 3), 0xFFFFFFu);
}

}  // namespace
