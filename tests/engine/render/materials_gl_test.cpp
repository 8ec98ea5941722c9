// Materials and textures drawn through the OpenGL back end into the program's window (run under Xvfb by
// ctest; skipped without a display, failed when a display is there but no OpenGL 3.3 device can be made):
// textures loaded through the table show their colours in the right corners, the blend modes give their
// equations' colours, an alpha-tested quad with its fail pass writes only where atst and afail say, and a
// full-screen quad is drawn first of its plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/zemem.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeapi.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zerndritem.h"
#include "engine/render/zetex.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "platform/winuser.h"
#include "support/capture.h"
#include "support/gl_window.h"
#include "support/images.h"

namespace {

constexpr int kWidth = kGlWindowWidth, kHeight = kGlWindowHeight;

struct Vertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

uint32_t s_quadColour = 0x80808080u;

// The whole target as one pre-transformed quad in the vertex colour.
int DrawQuad(ZeRndrGeomItem*) {
    const float w = static_cast<float>(kWidth), h = static_cast<float>(kHeight);
    const Vertex quad[4] = {{0, 0, 0.5f, 1, s_quadColour, 0, 0},
                            {w, 0, 0.5f, 1, s_quadColour, 1, 0},
                            {0, h, 0.5f, 1, s_quadColour, 0, 1},
                            {w, h, 0.5f, 1, s_quadColour, 1, 1}};
    ZeWin32SetVertexDeclaration(VTXDCL_TLTC1);
    d3dDrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    return 0;
}

float NoDepth(const ZeRndrGeomItem*) { return 0.0f; }

class MaterialsGl : public GlWindowSuite {
protected:
    void SetUp() override {
        if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
        PlatHeadlessSet(0);
        PlatDataRootSet(dir.Path().c_str());
        PlatUserRootSet(dir.Path().c_str());
        ASSERT_NO_FATAL_FAILURE(GlWindowKeep(false, &window));
        if (!GlWindowStartDevice(window)) FAIL() << kNoGlDevice;
        ASSERT_STREQ(PlatBackEndName(PLAT_D3D), "gl");
        ZeD3DUseFrameImage(0);  // draw into the 8-bit scene texture, not the tone-mapping image
        ZeMtlInit();
        ZeTexInit();
        static const ZeMtlItemCalls calls = {DrawQuad, NoDepth};
        ZeMtlSetItemCalls(&calls);
        material = ZeMtlCreate(1, 0);
        material->attrib.setZmode(3);
        material->attrib.setCull(2);
        material->attrib.setAtst(1);
        material->attrib.setAddressU(1);
        material->attrib.setAddressV(1);
        material->attrib.setLighting(2);
    }
    void TearDown() override {
        if (!window) return;
        ZeMtlSetItemCalls(nullptr);
        ZeTexReleaseAll();
        ZeD3DCoreRelease();
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }

    // One frame: clear to the background, the material's quad through the plane passes.
    void DrawFrame(uint32_t background) {
        ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
        d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
        ZeRndrGeomItem item{};
        ZeMtlAddItem(material, &item);
        ZeMtlFlushPlanes();
        d3dEndScene();
    }
    // Render target 0 read back: 0xAARRGGBB per pixel, top row first.
    std::vector<uint32_t> ReadBack() {
        IDirect3DSurface9* target = nullptr;
        d3dGetRenderTarget(0, &target);
        std::vector<uint32_t> pixels = GlTargetReadBack(target);
        target->Release();
        return pixels;
    }
    static void ExpectColour(uint32_t actual, uint32_t expected, const std::string& where) {
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((actual >> shift) & 0xFF), e = static_cast<int>((expected >> shift) & 0xFF);
            EXPECT_LE(std::abs(a - e), 2) << where << ": 0x" << std::hex << actual << " for 0x" << expected;
        }
    }

    TempDir dir;
    HWND window = nullptr;
    ZeMtl* material = nullptr;
};

TEST_F(MaterialsGl, TexturesFromTheTableShowTheirCornersColours) {
    // Corners: red, green / blue, white (the bitmap), and the DXT1 block's four colours.
    BitmapSpec bitmap;
    bitmap.width = 2;
    bitmap.height = 2;
    bitmap.pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    dir.Write("quad.bmp", BuildBitmap(bitmap));
    const int indices[16] = {0, 1, 0, 0, 2, 3};
    dir.Write("quad.dds", BuildDds(2, 2, 1, "DXT1", false, BuildDxt1Block(0xF800, 0x001F, indices)));
    struct Case {
        const char* file;
        uint32_t corners[4];  // top left, top right, bottom left, bottom right
    } cases[] = {
        {"quad.bmp", {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}},
        {"quad.dds", {0xFF0000, 0x0000FF, 0xAA0055, 0x5500AA}},
    };
    for (const Case& c : cases) {
        const int tid = ZeTexLoadDDS(c.file);
        ASSERT_GT(tid, 1) << c.file;
        material->tid = static_cast<int16_t>(tid);
        ZeMtlRefresh(material);
        DrawFrame(0xFF000000);
        const std::vector<uint32_t> pixels = ReadBack();
        const int at[4][2] = {{2, 2}, {kWidth - 3, 2}, {2, kHeight - 3}, {kWidth - 3, kHeight - 3}};
        for (int k = 0; k < 4; ++k)
            ExpectColour(pixels[at[k][1] * kWidth + at[k][0]], c.corners[k],
                         std::string(c.file) + " corner " + std::to_string(k));
    }
}

TEST_F(MaterialsGl, BlendModesGiveTheirEquationsColours) {
    // Source 0x40C08020 with vertex alpha 0x40: the unlit stage doubles it to 0x80 (a = 0.502).
    const float S[3] = {0xC0 / 255.0f, 0x80 / 255.0f, 0x20 / 255.0f};
    const float D[3] = {0x40 / 255.0f, 0x80 / 255.0f, 0xC0 / 255.0f};
    const float a = 2.0f * 0x40 / 255.0f;
    struct Case {
        int blend;
        float (*equation)(float s, float d, float a);
    } cases[] = {
        {0, [](float s, float, float) { return s; }},
        {1, [](float s, float d, float a) { return s * a + d * (1 - a); }},
        {2, [](float s, float d, float a) { return s * a + d; }},
        {3, [](float s, float d, float a) { return d - s * a; }},
        {4, [](float s, float d, float a) { return s * a + d; }},
        {5, [](float, float d, float a) { return d * (1 - a); }},
        {6, [](float s, float d, float a) { return s * d + d * a; }},
        {10, [](float s, float, float) { return s; }},
    };
    s_quadColour = 0x40C08020u;
    for (const Case& c : cases) {
        material->attrib.setAlpha(static_cast<uint32_t>(c.blend));
        DrawFrame(0xFF4080C0u);
        uint32_t expected = 0;
        for (int k = 0; k < 3; ++k) {
            const float value = std::clamp(c.equation(S[k], D[k], a), 0.0f, 1.0f);
            expected |= static_cast<uint32_t>(value * 255.0f + 0.5f) << (16 - 8 * k);
        }
        ExpectColour(ReadBack()[(kHeight / 2) * kWidth + kWidth / 2], expected, "blend " + std::to_string(c.blend));
    }
    s_quadColour = 0x80808080u;
}

TEST_F(MaterialsGl, AlphaTestAndFailPassWriteWhereAtstAndAfailSay) {
    // A 2 x 2 white texture: left column alpha 0xE0 (passes >= 128), right column 0x20 (fails).
    std::string texels;
    for (uint32_t p : {0xE0FFFFFFu, 0x20FFFFFFu, 0xE0FFFFFFu, 0x20FFFFFFu})
        texels.append(reinterpret_cast<char*>(&p), 4);
    dir.Write("alpha.dds", BuildDds(2, 2, 1, "A8R8G8B8", false, texels));
    material->tid = static_cast<int16_t>(ZeTexLoadDDS("alpha.dds"));
    ZeMtlRefresh(material);
    material->attrib.setAtst(5);
    material->attrib.setAlphaRef(64);
    const uint32_t background = 0xFF204060u;
    struct Case {
        int afail;
        bool failedWritten;
    } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}};
    for (const Case& c : cases) {
        material->attrib.setAfail(static_cast<uint32_t>(c.afail));
        DrawFrame(background);
        const std::vector<uint32_t> pixels = ReadBack();
        const std::string where = "afail " + std::to_string(c.afail);
        ExpectColour(pixels[(kHeight / 2) * kWidth + kWidth / 4], 0xFFFFFF, where + " passing");
        ExpectColour(pixels[(kHeight / 2) * kWidth + 3 * kWidth / 4], c.failedWritten ? 0xFFFFFF : background,
                     where + " failing");
    }
    // The write mask is back after the fail pass.
    DWORD mask = 0;
    ZeD3DDevice->GetRenderState(D3DRS_COLORWRITEENABLE, &mask);
    EXPECT_EQ(mask, 15u);
}

TEST_F(MaterialsGl, AScreenQuadIsDrawnFirstOfItsPlaneUnderThePlanesItems) {
    ASSERT_EQ(ZeRndrQuadVBCreate(), D3D_OK);
    // The fixture's item (the whole target in grey) lies in plane 0, with the built-in black material.
    ZeMtl* laterBlack = ZeMtlCreate(1, 1);
    ZeMtlCopyAttributes(laterBlack, ZeMtlBlack());
    const auto clearRed = [] { d3dClear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000u, 1.0f, 0); };
    // A frame whose black the passes may trust is black at every pixel; one they may not trust is shaded.
    struct Case {
        ZeMtl* quad;
        bool item;
        void (*clear)();
        D3DVIEWPORT9 viewport;
        uint32_t middle, corner;
        int knownBlack;
        const char* what;
    } cases[] = {
        {ZeMtlBlack(), false, clearRed, {0, 0, kWidth, kHeight, 0, 1}, 0x000000, 0x000000, 1,
         "the quad alone blanks what the target held"},
        {ZeMtlBlack(), true, clearRed, {0, 0, kWidth, kHeight, 0, 1}, 0x808080, 0x808080, 0,
         "the item of the quad's plane shows over it"},
        {laterBlack, true, clearRed, {0, 0, kWidth, kHeight, 0, 1}, 0x000000, 0x000000, 0,
         "the quad of a later plane covers the item (under an item's depth it might not)"},
        {ZeMtlBlack(), false, [] { ZeRndrClearTwoColour(15, 0xFF0000FFu, 0xFF00FF00u, 1.0f); },
         {0, 0, kWidth, kHeight, 0, 1}, 0x000000, 0x000000, 1, "the quad over a two-colour clear"},
        {ZeMtlBlack(), false, clearRed, {0, 0, kWidth, kHeight / 4, 0, 1}, 0xFF0000, 0x000000, 0,
         "the quad of a viewport over part of the target"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
        const D3DVIEWPORT9 whole = {0, 0, kWidth, kHeight, 0.0f, 1.0f};
        d3dSetViewport(&whole);
        c.clear();
        d3dSetViewport(&c.viewport);
        ZeMtlAddScreenQuad(c.quad);
        ZeRndrGeomItem item{};
        if (c.item) ZeMtlAddItem(material, &item);
        ZeMtlFlushPlanes();
        d3dEndScene();
        EXPECT_EQ(ZeD3DKnownBlack(ZeD3DSceneSurface()), c.knownBlack) << c.what;
        d3dSetViewport(&whole);
        const std::vector<uint32_t> pixels = ReadBack();
        ExpectColour(pixels[(kHeight / 2) * kWidth + kWidth / 2], c.middle, c.what);
        ExpectColour(pixels[2 * kWidth + 2], c.corner, c.what);
    }
    ZeRndrQuadVBRelease();
}

}  // namespace
