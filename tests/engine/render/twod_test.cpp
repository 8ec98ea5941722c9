// The 2D layer, on-screen text (on the built-in glyphs, for fixed metrics) and bitmap fonts on the null
// device: scaling and the colour swap, the flush's alpha-test passes, overflow, text alignment, segments
// and culling, "#" escapes, the lower-case fallback, the description round trip, palettes and bad images.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zefile.h"
#include "engine/core/zemem.h"
#include "engine/core/zetimebar.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/ze2d.h"
#include "engine/render/zefont.h"
#include "engine/render/zetex.h"
#include "engine/render/zetext.h"
#include "engine/render/zetimebardraw.h"
#include "platform/glyphs.h"
#include "support/font_file.h"
#include "support/images.h"
#include "support/render_fixture.h"

namespace {

class TwoD : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        PlatGlyphForceBuiltin(1);
        ZeFontInit(nullptr, nullptr);
        ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
        ZeRndr2DFlush();
        Ze2DVirtualWidth = 640;
        Ze2DVirtualHeight = 224;
        ZeTextSetSuppressed(0);
        ZeTextSetSwitch(1);
        NullD3DClearLog();
        reports.Clear();
    }
    void TearDown() override {
        ZeRndr2DFlush();
        d3dEndScene();
        ZeFontResetPrintState();
        ZeTextFontRelease();
        ZeRndr2DReleaseBuffer();
        PlatGlyphForceBuiltin(0);
        RenderTest::TearDown();
    }
    static ZeVtx2D Vertex(int i) { return ZeRndr2DVertices()[i]; }
    static ZeRndr2DBatch Batch(int i) { return ZeRndr2DBatches()[i]; }

    // A two-glyph font ("A" and "#" share one, "Q" on a 64 x 64 page; "q" has no glyph of its own) written to the data
    // folder as name.fnt and name.dds.
    void WriteFont(const std::string& name, const std::string& fnt = "") {
        std::string image = fnt.empty() ? BuildFnt(16, 12, 2, {{0, 0, 8, 16, 8, 16}, {8, 0, 18, 16, 10, 16}},
                                                   {{'A', 0}, {'Q', 1}, {'#', 0}})
                                        : fnt;
        dir.Write(name + ".fnt", image);
        dir.Write(name + ".dds", BuildDds(64, 64, 1, "A8R8G8B8", false, std::string(64 * 64 * 4, '\xFF')));
    }
};

TEST_F(TwoD, StripsScaleToTheScreenAndSwapRedAndBlue) {
    const int xy[6] = {0, 0, 16 * 320, 16 * 112, 16 * 640, 16 * 224};
    ZeRndrLineStrip2d(xy, nullptr, 3, 0x11223344u, nullptr);
    ASSERT_EQ(ZeRndr2DBatchCount(), 1);
    EXPECT_EQ(ZeRndr2DVertexCount(), 3);
    EXPECT_EQ(Batch(0).primitiveCount, 2);
    EXPECT_EQ(Batch(0).primitiveType, ZE_2D_LINE_STRIP);
    EXPECT_EQ(Batch(0).material, ZeRndr2DDefaultMaterial());
    EXPECT_FLOAT_EQ(Vertex(1).x, 512.0f);
    EXPECT_FLOAT_EQ(Vertex(1).y, 384.0f);
    EXPECT_FLOAT_EQ(Vertex(2).x, 1024.0f);
    EXPECT_EQ(Vertex(0).colour, 0x11443322u);
    EXPECT_FLOAT_EQ(Vertex(0).rhw, 1.0f);

    // The full virtual screen covers the screen; the caller's colours are left as they were.
    const uint32_t colours[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80808080u};
    ZeRndrRect2d(0, 0, 10240, 3584, colours, nullptr);
    EXPECT_EQ(colours[0], 0xFF0000FFu);
    EXPECT_FLOAT_EQ(Vertex(3).x, 0.0f);
    EXPECT_FLOAT_EQ(Vertex(6).x, 1024.0f);
    EXPECT_FLOAT_EQ(Vertex(6).y, 768.0f);
    EXPECT_EQ(Vertex(3).colour, 0xFFFF0000u);
    EXPECT_EQ(Vertex(5).colour, 0xFF0000FFu);
    EXPECT_EQ(Batch(1).primitiveCount, 2);
    EXPECT_EQ(Batch(1).primitiveType, ZE_2D_TRI_STRIP);

    // A frame and a line are line strips of five and two points; the fade is a black full-screen quad.
    ZeRndrRectFrame2d(16, 16, 160, 160, 0xFFFFFFFFu, nullptr);
    EXPECT_EQ(Batch(2).primitiveCount, 4);
    ZeRndrFadeQuad(0.5f);
    EXPECT_EQ(Vertex(ZeRndr2DVertexCount() - 1).colour, 0x40000000u);  // half of 128, which the stage doubles
    EXPECT_FLOAT_EQ(Vertex(ZeRndr2DVertexCount() - 1).x, 1024.0f);
}

TEST_F(TwoD, FlushDrawsEachBatchAndTheAlphaFailPassByAtstAndAfail) {
    struct Case {
        int atst, afail;
        int draws;
        DWORD alphaFunc;  // what the last pass left
    };
    const Case cases[] = {
        {1, 0, 1, 0},  // test off: one pass
        {0, 0, 2, D3DCMP_ALWAYS},
        {2, 1, 2, D3DCMP_GREATEREQUAL},
        {3, 2, 2, D3DCMP_GREATER},
        {4, 3, 2, D3DCMP_NOTEQUAL},
        {5, 0, 2, D3DCMP_LESS},
        {6, 1, 2, D3DCMP_LESSEQUAL},
        {7, 2, 2, D3DCMP_EQUAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "atst " << c.atst << " afail " << c.afail);
        ZeMtl material = *ZeRndr2DDefaultMaterial();
        material.attrib.setAtst(uint32_t(c.atst));
        material.attrib.setAfail(uint32_t(c.afail));
        material.attrib.setAlphaRef(0x40);
        ZeD3DDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0x7);
        ZeD3DDevice->SetRenderState(D3DRS_ALPHAFUNC, 0);
        ZeRndrRect2d(0, 0, 160, 160, 0xFFFFFFFFu, &material);
        NullD3DClearLog();
        ZeRndr2DFlush();
        EXPECT_EQ(NullD3DDrawCount(), c.draws);
        EXPECT_EQ(ZeRndr2DBatchCount(), 0);
        if (c.draws == 2) {
            EXPECT_EQ(RenderState(D3DRS_ALPHAFUNC), c.alphaFunc);
            EXPECT_EQ(RenderState(D3DRS_ALPHAREF), 0x80u);
        }
        // Colour writes and depth writes are back as they were before the second pass.
        EXPECT_EQ(RenderState(D3DRS_COLORWRITEENABLE), 0x7u);
        EXPECT_EQ(RenderState(D3DRS_ZWRITEENABLE), 0u);
        ASSERT_GT(NullD3DDrawCount(), 0);
        EXPECT_EQ(NullD3DDrawAt(0)->stride, sizeof(ZeVtx2D));
        EXPECT_EQ(NullD3DDrawAt(0)->type, D3DPT_TRIANGLESTRIP);
    }
}

TEST_F(TwoD, AFullFadeLeavesTheFrameKnownBlackUnlessSomethingTintsOrFollowsIt) {
    auto bits = [](float value) {
        DWORD word;
        memcpy(&word, &value, sizeof word);
        return word;
    };
    struct Case {
        const char* what;
        float cover;
        int rectAfter;
        DWORD colourWrite, fogTable;
        float fogStart, fogEnd;
        D3DCOLOR fogColour;
        int black;
    };
    constexpr D3DCOLOR kGrey = 0xFF808080u;
    const Case cases[] = {
        {"full fade", 1.0f, 0, 0xF, D3DFOG_NONE, 0.0f, 0.0f, kGrey, 1},
        {"half fade", 0.5f, 0, 0xF, D3DFOG_NONE, 0.0f, 0.0f, kGrey, 0},
        {"full fade, then a rectangle", 1.0f, 1, 0xF, D3DFOG_NONE, 0.0f, 0.0f, kGrey, 0},
        {"full fade, alpha masked off", 1.0f, 0, 0x7, D3DFOG_NONE, 0.0f, 0.0f, kGrey, 0},
        {"full fade under linear fog from the eye", 1.0f, 0, 0xF, D3DFOG_LINEAR, 0.0f, 20000.0f, kGrey, 1},
        {"full fade under linear fog from behind the eye", 1.0f, 0, 0xF, D3DFOG_LINEAR, -10.0f, 100.0f, kGrey, 0},
        {"full fade under black fog from behind the eye", 1.0f, 0, 0xF, D3DFOG_LINEAR, -10.0f, 100.0f, 0xFF000000u, 1},
        {"full fade under exponential fog", 1.0f, 0, 0xF, D3DFOG_EXP, 0.0f, 0.0f, kGrey, 1},
    };
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(ZeD3DDevice->GetRenderTarget(0, &target), D3D_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZeD3DForgetKnownBlack();
        ZeRndrFadeQuad(c.cover);
        if (c.rectAfter) ZeRndrRect2d(0, 0, 16, 16, 0xFFFFFFFFu, nullptr);
        ZeD3DDevice->SetRenderState(D3DRS_COLORWRITEENABLE, c.colourWrite);
        ZeD3DDevice->SetRenderState(D3DRS_FOGENABLE, c.fogTable != D3DFOG_NONE);
        ZeD3DDevice->SetRenderState(D3DRS_FOGTABLEMODE, c.fogTable);
        ZeD3DDevice->SetRenderState(D3DRS_FOGSTART, bits(c.fogStart));
        ZeD3DDevice->SetRenderState(D3DRS_FOGEND, bits(c.fogEnd));
        ZeD3DDevice->SetRenderState(D3DRS_FOGCOLOR, c.fogColour);
        ZeRndr2DFlush();
        EXPECT_EQ(ZeD3DKnownBlack(target), c.black);
    }
    ZeD3DDevice->SetRenderState(D3DRS_FOGENABLE, 0);
    ZeD3DDevice->SetRenderState(D3DRS_FOGCOLOR, 0);
    ZeD3DDevice->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    target->Release();
}

TEST_F(TwoD, FullStoreDropsWhatDoesNotFitWithOneReportPerFrame) {
    for (int i = 0; i < 2600; ++i) ZeRndrRect2d(0, 0, 16, 16, 0xFFFFFFFFu, nullptr);
    EXPECT_EQ(ZeRndr2DBatchCount(), ZE_2D_BATCHES);
    EXPECT_EQ(reports.Count("2D store full"), 1);
    ZeRndr2DFlush();
    // Vertices run out before batches: 2,500 rectangles fit, the rest are dropped.
    std::vector<int> xy(2 * 9000, 0);
    ZeRndrTriStrip2d(xy.data(), nullptr, 9000, 0xFFFFFFFFu, nullptr);
    ZeRndrTriStrip2d(xy.data(), nullptr, 1001, 0xFFFFFFFFu, nullptr);
    ZeRndrTriStrip2d(xy.data(), nullptr, 1000, 0xFFFFFFFFu, nullptr);
    EXPECT_EQ(ZeRndr2DVertexCount(), 10000);
    EXPECT_EQ(ZeRndr2DBatchCount(), 2);
}

// The pixel x of the first and last glyph edges of a one-segment text.
struct Span {
    float left, right;
};
Span TextSpan(int firstVertex, int count) {
    Span span{1e9f, -1e9f};
    for (int i = firstVertex; i < firstVertex + count; ++i) {
        span.left = std::min(span.left, ZeRndr2DVertices()[i].x);
        span.right = std::max(span.right, ZeRndr2DVertices()[i].x);
    }
    return span;
}

TEST_F(TwoD, TextAlignsSegmentsAndCulls) {
    // Built-in glyphs at 14 pixels on 768 lines: 22 pixels high, advance 17, glyph 14 wide.
    struct Case {
        int flags;
        float left, right;  // expected edges in pixels around x = 512, half a pixel before the pixel centres
    };
    const Case cases[] = {{ZE_TEXT_LEFT, 511.5f, 511.5f + 17 + 14},
                          {ZE_TEXT_RIGHT, 511.5f - 34, 511.5f - 34 + 17 + 14},
                          {0, 511.5f - 17, 511.5f + 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        ZeTextPrint("AB", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, c.flags, 255, 255, 255, 128);
        ASSERT_EQ(ZeRndr2DBatchCount(), 1);
        Span span = TextSpan(0, ZeRndr2DVertexCount());
        EXPECT_NEAR(span.left, c.left, 0.01f);
        EXPECT_NEAR(span.right, c.right, 0.01f);
        EXPECT_EQ(ZeRndr2DVertexCount(), 10);  // two quads joined by two degenerate vertices
        ZeRndr2DFlush();
    }
    // Vertical: y up; the box [top, top + h] has its upper row at (1 - (top + h)) / 2 x 768, rounded to a
    // whole row and its edge half a pixel above the row's centre.
    ZeTextPrint("A", 0.0f, 0.5f, 0.0f, 1.0f, 1.0f, 0.0f, ZE_TEXT_BOTTOM | ZE_TEXT_LEFT, 255, 255, 255, 128);
    const float h = 22.0f * 2.0f / 768.0f;
    EXPECT_NEAR(Vertex(0).y, std::floor((1.0f - (0.5f + h)) / 2.0f * 768.0f + 0.5f) - 0.5f, 0.01f);
    ZeRndr2DFlush();

    // A word, escape 1 and a number, two tildes and a word: three segments in the call's, escape 1's and the
    // call's colour again (halved to the 0 to 128 scale, which the atlas material's stage doubles; swapped to
    // ARGB).
    ZeTextPrint("ab~112~~cd", -0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, ZE_TEXT_LEFT, 201, 100, 50, 128);
    ASSERT_EQ(ZeRndr2DBatchCount(), 3);
    EXPECT_EQ(Vertex(Batch(0).firstVertex).colour, 0x80643219u);
    EXPECT_EQ(Vertex(Batch(1).firstVertex).colour, 0x80800000u);
    EXPECT_EQ(Vertex(Batch(2).firstVertex).colour, 0x80643219u);
    ZeRndr2DFlush();

    // A tilde before anything but a digit or a tilde is text; segments past 8 and characters past 127 are
    // dropped.
    ZeTextPrint("a~xb", -0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, ZE_TEXT_LEFT, 255, 255, 255, 128);
    EXPECT_EQ(ZeRndr2DVertexCount(), 4 * 4 + 2 * 3);
    ZeRndr2DFlush();
    ZeTextPrint("a~1b~2c~3d~4e~5f~6g~7h~8i~9j", -1.0f, 0.0f, 0.0f, 0.1f, 0.1f, 0.0f, ZE_TEXT_LEFT, 255, 255, 255, 128);
    EXPECT_EQ(ZeRndr2DBatchCount(), 8);
    ZeRndr2DFlush();
    ZeTextPrint(std::string(200, 'W').c_str(), -1.0f, 0.0f, 0.0f, 0.05f, 0.05f, 0.0f, ZE_TEXT_LEFT, 255, 255, 255, 128);
    EXPECT_EQ(ZeRndr2DVertexCount(), 127 * 4 + 126 * 2);
    ZeRndr2DFlush();

    // Culled: entirely right of the screen, or below it; suppressed text is silent, plain text is not.
    ZeTextPrint("far", 1.01f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, ZE_TEXT_LEFT, 255, 255, 255, 128);
    ZeTextPrint("low", 0.0f, -1.01f, 0.0f, 1.0f, 1.0f, 0.0f, ZE_TEXT_BOTTOM, 255, 255, 255, 128);
    ZeTextSetSuppressed(1);
    ZeTextPrint("quiet", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0, 255, 255, 255, 128);
    EXPECT_EQ(ZeRndr2DBatchCount(), 0);
    ZeTextPrintPlain("debug", 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0, 255, 255, 255, 128);
    EXPECT_EQ(ZeRndr2DBatchCount(), 1);
    ZeTextSetSuppressed(0);
    ZeRndr2DFlush();

    // Boxed text wraps at the box width: three words of which two fit a line.
    const float word = ZeTextMeasure("aaa", -1, 1.0f, 1.0f);
    const float space = ZeTextMeasure(" ", -1, 1.0f, 1.0f);
    ZeTextPrintBoxed("aaa aaa aaa", -0.5f, 0.5f, 0.0f, 1.0f, 1.0f, 0.0f, ZE_TEXT_LEFT, 255, 255, 255,
                     2 * word + space + 0.001f, 0, 0, 0, 128);
    ASSERT_EQ(ZeRndr2DBatchCount(), 2);
    EXPECT_GT(Vertex(Batch(1).firstVertex).y, Vertex(Batch(0).firstVertex).y);
}

// A print tells what it covered, as its alignment placed it (from x, to x or round it; its line's height
// above, below or round y); a boxed print, its lines together; a print that drew nothing, no lines at all.
TEST_F(TwoD, APrintReturnsTheBoxItCovered) {
    // "AB" in the built-in glyphs on 1024 x 768: two advances of 17 pixels, 22 pixels high.
    const float w = 34.0f * 2.0f / 1024.0f, h = 22.0f * 2.0f / 768.0f, x = 0.1f, y = 0.2f;
    const struct {
        int flags;
        ZeTextBox box;
    } cases[] = {
        {ZE_TEXT_LEFT, {x, y + h / 2, x + w, y - h / 2, 1}},
        {ZE_TEXT_RIGHT | ZE_TEXT_TOP, {x - w, y, x, y - h, 1}},
        {ZE_TEXT_BOTTOM, {x - w / 2, y + h, x + w / 2, y, 1}},
    };
    const auto expectBox = [](const ZeTextBox& got, const ZeTextBox& want) {
        EXPECT_EQ(got.lines, want.lines);
        EXPECT_NEAR(got.left, want.left, 1e-5f);
        EXPECT_NEAR(got.top, want.top, 1e-5f);
        EXPECT_NEAR(got.right, want.right, 1e-5f);
        EXPECT_NEAR(got.bottom, want.bottom, 1e-5f);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        expectBox(ZeTextPrint("AB", x, y, 0.0f, 1.0f, 1.0f, 0.0f, c.flags, 255, 255, 255, 128), c.box);
    }
    // Two lines of "aaa aaa" and "aaa", the first line's middle at y.
    const float word = ZeTextMeasure("aaa", -1, 1.0f, 1.0f), space = ZeTextMeasure(" ", -1, 1.0f, 1.0f);
    expectBox(ZeTextPrintBoxed("aaa aaa aaa", x, y, 0.0f, 1.0f, 1.0f, 0.0f, ZE_TEXT_LEFT, 255, 255, 255,
                               2 * word + space + 0.001f, 0, 0, 0, 128),
              {x, y + h / 2, x + 2 * word + space, y + h / 2 - 2 * h, 2});
    ZeRndr2DFlush();

    const ZeTextBox nothing{};
    ZeTextSetSuppressed(1);
    expectBox(ZeTextPrint("AB", x, y, 0.0f, 1.0f, 1.0f, 0.0f, 0, 255, 255, 255, 128), nothing);
    expectBox(ZeTextPrintBoxed("AB", x, y, 0.0f, 1.0f, 1.0f, 0.0f, 0, 255, 255, 255, 1.0f, 0, 0, 0, 128), nothing);
    ZeTextSetSuppressed(0);
    ZeTextSetSwitch(0);
    expectBox(ZeTextPrintPlain("AB", x, y, 0.0f, 1.0f, 1.0f, 0.0f, 0, 255, 255, 255, 128), nothing);
    ZeTextSetSwitch(1);
    expectBox(ZeTextPrint("", x, y, 0.0f, 1.0f, 1.0f, 0.0f, 0, 255, 255, 255, 128), nothing);
    EXPECT_EQ(ZeRndr2DBatchCount(), 0);
}

// A text that pulses from twice to four times its size, the way a countdown grows, in 40 steps and twice
// over: 45 to 90 pixels high on 768 lines. Its glyph is rasterised at a few sizes (the ladder's seven from
// 45 to 96), each once, so the quads take their texels from seven places of the atlas; each is drawn scaled
// to the size asked for: the built-in glyph's seven eighths of the drawn height, five eighths across.
TEST_F(TwoD, APulsingTextRasterisesAFewSizesAndDrawsThemScaled) {
    ASSERT_EQ(ZeScreenHeight, 768);
    std::vector<std::pair<float, float>> places;
    for (int pass = 0; pass < 2; ++pass)
        for (int step = 0; step <= 40; ++step) {
            const float scale = 2.0f + 2.0f * float(step) / 40.0f;
            SCOPED_TRACE(scale);
            ZeTextPrint("8", 0.0f, 0.0f, 0.0f, scale, scale, 0.0f, 0, 255, 255, 255, 128);
            ASSERT_EQ(ZeRndr2DVertexCount(), 4);
            const float drawn = std::round(14.0f * scale * 768.0f / 480.0f);
            EXPECT_NEAR(Vertex(2).y - Vertex(0).y, drawn * 7.0f / 8.0f, 1.0f);
            EXPECT_NEAR(Vertex(1).x - Vertex(0).x, drawn * 5.0f / 8.0f, 1.0f);
            const std::pair<float, float> place(Vertex(0).u, Vertex(0).v);
            if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
            ZeRndr2DFlush();
        }
    EXPECT_EQ(places.size(), 7u) << "one rasterisation a size of the ladder";
}

// A new run empties the texture table. A texture that then takes the atlas's id, and by reuse of its
// memory its address (here the same object handed back), is not the atlas: the text makes a new one and
// never writes glyphs into, or deletes, the other.
TEST_F(TwoD, AnEmptiedTextureTableTakesTheTextAtlasWithIt) {
    ASSERT_GT(ZeTextMeasure("A", -1, 1.0f, 1.0f), 0.0f);
    const int tid = ZeTextFontTid();
    IDirect3DTexture9* atlas = ZeTexGetD3DTexture(tid);
    ASSERT_NE(atlas, nullptr);
    atlas->AddRef();  // the table's entry adopts this reference below
    ZeTexInit();
    ZeTexDesc small{};
    small.type = 3;
    small.width = small.height = 1;
    small.mipLevels = 1;
    ASSERT_EQ(ZeTexAddD3D(&small, atlas), tid) << "the same id for the same texture";
    EXPECT_GT(ZeTextMeasure("B", -1, 1.0f, 1.0f), 0.0f);
    EXPECT_NE(ZeTextFontTid(), tid);
    EXPECT_NE(ZeTexGetD3DTexture(ZeTextFontTid()), atlas);
    ZeTextFontRelease();
    EXPECT_EQ(ZeTexGetD3DTexture(tid), atlas) << "the other texture is left alone";
}

TEST_F(TwoD, FontPrintfEscapesAndLines) {
    WriteFont("font");
    uint8_t* buffer = static_cast<uint8_t*>(ZE_ALLOC(8192));
    uint8_t* cursor = buffer;
    ZeFont* font = ZeFontLoad("font", &cursor, buffer + 8192);
    ASSERT_NE(font, nullptr);
    ZeFontSet(font);
    const uint32_t white = 0x80808080u;  // the four components at 128, full strength
    struct Case {
        const char* text;
        int quads;
        uint32_t colour;  // of the last quad, ARGB, on the 0 to 128 scale (the page material's stage doubles it)
    };
    ASSERT_TRUE(ZeFontLoadPalette("missing") == 0);
    const Case cases[] = {
        {"#0x80FF0000#A", 1, 0x800000FFu},   // bytes 128, 255, 0, 0 from the top: components (0, 0, 255, 128)
        {"#h0x80FF0000#A", 1, 0x4000007Fu},  // halved: (0, 0, 127, 64)
        {"#d0x10203040#A", 1, 0x20806040u},  // doubled: (0x80, 0x60, 0x40, 0x20)
        {"#5#A", 1, 0x00050000u},            // no palette: the number's own bytes, lowest first
        {"#-1#A", 1, 0xFFFFFFFFu},           // a negative number selects no palette entry
        {"#12A", 2, white},                  // not closed: printed as characters ("1" and "2" have no glyph)
        {"\tA#", 2, white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ZeFontSetColour(0x80808080u);
        ZeFontSetPos(0, 0);
        ZeFontPrintf("%s", c.text);
        // One quad per character with a glyph ("1" and "2" have none).
        ASSERT_EQ(ZeRndr2DBatchCount(), c.quads);
        EXPECT_EQ(Vertex(ZeRndr2DVertexCount() - 1).colour, c.colour);
        ZeRndr2DFlush();
    }
    // A text printed as it is: "%" is never read as a format.
    ZeFontSetPos(0, 0);
    EXPECT_FLOAT_EQ(ZeFontPrint("A%sA"), 8 + 2 + 8 + 2.0f);
    EXPECT_EQ(ZeRndr2DBatchCount(), 2) << "'%' and 's' have no glyph";
    EXPECT_EQ(ZeFontPrint(nullptr), 0.0f);
    ZeRndr2DFlush();
    // "q" takes the "Q" glyph; lines advance by the font's height every time.
    ZeFontSetColour(0x80808080u);
    ZeFontSetPos(10, 20);
    ZeFontPrintf("q\nA\nA\nA");
    ASSERT_EQ(ZeRndr2DBatchCount(), 4);
    EXPECT_FLOAT_EQ(Vertex(1).x - Vertex(0).x, 10.0f);
    EXPECT_FLOAT_EQ(Vertex(0).u, 8.0f / 64.0f);
    for (int line = 0; line < 4; ++line) {
        EXPECT_FLOAT_EQ(Vertex(4 * line).y, 20.0f + 16.0f * line);
        EXPECT_FLOAT_EQ(Vertex(4 * line).x, 10.0f);
    }
    ZeRndr2DFlush();

    // Width in 2D units: A (8 + gap 2) and Q (10 + 2) pixels; tabs and escapes add nothing.
    const float unitsPerPixel = 16.0f * 640.0f / 1024.0f;
    EXPECT_FLOAT_EQ(ZeFontTextWidth("AQ\tA#0x80808080#"), (10 + 12 + 10) * unitsPerPixel);
    EXPECT_FLOAT_EQ(ZeFontTextWidth("AQ\nAQAQ"), 44 * unitsPerPixel);
    // The queue prints at the next flush.
    ZeFontQueueText("A", 0, 0, 0);
    EXPECT_EQ(ZeFontQueuedCount(), 1);
    NullD3DClearLog();
    ZeRndr2DFlush();
    EXPECT_EQ(ZeFontQueuedCount(), 0);
    EXPECT_EQ(NullD3DDrawCount(), 2);  // the page material's alpha test and its fail pass
    ZeFontResetPrintState();
    ZE_FREE(buffer);
}

TEST_F(TwoD, FontLoadRefusesBadImagesAndRestoresTheCursor) {
    const std::string good = BuildFnt(16, 12, 2, {{0, 0, 8, 16, 8, 16}}, {{'A', 0}});
    struct Case {
        const char* name;
        std::string image;
    };
    std::string manyGlyphs = good, badMap = good, countPastEnd = good;
    const int32_t many = 256, past = 2;
    memcpy(&manyGlyphs[28], &many, 4);
    memcpy(&countPastEnd[28], &past, 4);
    badMap[32 + 'B'] = 1;
    const Case cases[] = {{"short", good.substr(0, 287)},
                          {"too many glyphs", manyGlyphs},
                          {"glyphs past the end", countPastEnd},
                          {"map entry past the glyphs", badMap}};
    uint8_t* buffer = static_cast<uint8_t*>(ZE_ALLOC(8192));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFont("bad", c.image);
        reports.Clear();
        uint8_t* cursor = buffer + 3;
        EXPECT_EQ(ZeFontLoad("bad", &cursor, buffer + 8192), nullptr);
        EXPECT_EQ(cursor, buffer + 3);
        EXPECT_TRUE(reports.Has("unable to create font bad"));
        EXPECT_TRUE(reports.Has("Font bad.fnt"));
    }
    // No room for twice the image: refused, cursor restored.
    WriteFont("good", good);
    uint8_t* cursor = buffer;
    EXPECT_EQ(ZeFontLoad("good", &cursor, buffer + good.size() + 100), nullptr);
    EXPECT_EQ(cursor, buffer);
    cursor = buffer + 1;
    ZeFont* font = ZeFontLoad("good", &cursor, buffer + 8192);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(font), buffer + 16);
    EXPECT_EQ(cursor, buffer + 16 + 2 * good.size());
    EXPECT_EQ(font->allocated, 0);
    ASSERT_NE(font->material.get(), nullptr);
    EXPECT_EQ(font->material->attrib.alpha(), 1u);
    EXPECT_EQ(font->material->attrib.zmode(), 3u);
    ZE_FREE(buffer);
}

TEST_F(TwoD, FontDescriptionRoundTripAndRefusals) {
    const std::string image =
        BuildFnt(16, 12, 3, {{0, 0, 8, 16, 8, 16}, {8, 4, 18, 20, 10, 16}}, {{'A', 0}, {'Q', 1}, {0, 1}, {'\n', 0}});
    ZeFont* font = ZeFontFromMemory(image.data(), int(image.size()), nullptr, 0);
    EXPECT_EQ(font, nullptr);  // no page
    std::vector<uint8_t> source(image.begin(), image.end()), copy(image.size(), 0);
    ZeFont* original = reinterpret_cast<ZeFont*>(source.data());
    ASSERT_EQ(ZeFontWriteDesc(original, "font.txt"), 1);
    ZeFont* target = reinterpret_cast<ZeFont*>(copy.data());
    target->glyphCount = 2;
    ASSERT_EQ(ZeFontReadDesc(target, "font.txt"), 1) << reports.All();
    // The text keeps six decimals of the normalised sizes and every other field exactly.
    EXPECT_NEAR(target->normHeight, original->normHeight, 1e-6f);
    EXPECT_NEAR(target->normBaseline, original->normBaseline, 1e-6f);
    EXPECT_EQ(memcmp(copy.data() + 12, source.data() + 12, 4), 0);
    EXPECT_EQ(memcmp(copy.data() + 20, source.data() + 20, 4), 0);
    EXPECT_EQ(memcmp(target->map, original->map, 256), 0);
    EXPECT_EQ(memcmp(target->glyphs(), original->glyphs(), 40), 0);

    // Edited descriptions: a code outside 0 to 255, a glyph beyond the record, a broken line.
    std::string text;
    {
        ZeFileHandle file = ZeFileOpen("font.txt", ZE_FILE_READ);
        text.resize(size_t(ZeFileSize(file)));
        ZeFileRead(file, &text[0], int(text.size()));
        ZeFileClose(file);
    }
    struct Edit {
        const char* from;
        const char* to;
    };
    const Edit edits[] = {{"Ascii 65 (A) = 0", "Ascii 300 (A) = 0"},
                          {"Ascii 65 (A) = 0", "Ascii 65 (A) = 7"},
                          {"Char 1 : 10x16", "Char 9 : 10x16"},
                          {"Num Chars:2", "Num Chars:3"},
                          {"Height:16", "Height:x"}};
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.to);
        std::string edited = text;
        size_t at = edited.find(e.from);
        ASSERT_NE(at, std::string::npos);
        edited.replace(at, strlen(e.from), e.to);
        dir.Write("edited.txt", edited);
        std::vector<uint8_t> before = copy;
        reports.Clear();
        EXPECT_EQ(ZeFontReadDesc(target, "edited.txt"), 0);
        EXPECT_TRUE(reports.Has("Font description"));
        EXPECT_EQ(copy, before);
    }
}

TEST_F(TwoD, PaletteReadsColLinesInAnyCase) {
    std::string text = "# a palette\ncol 1 2 3 4\nCOL 255 0 128 64\nother 9 9 9 9\n";
    dir.Write("pal.col", text);
    ASSERT_EQ(ZeFontLoadPalette("pal"), 1);
    ASSERT_EQ(ZeFontPaletteCount(), 2);
    EXPECT_EQ(ZeFontPaletteEntry(0), 0x04030201u);
    EXPECT_EQ(ZeFontPaletteEntry(1), 0x408000FFu);
    std::string many;
    for (int i = 0; i < 260; ++i) many += "col " + std::to_string(i & 0xFF) + " 0 0 0\n";
    dir.Write("many.col", many);
    reports.Clear();
    ASSERT_EQ(ZeFontLoadPalette("many"), 1);
    EXPECT_EQ(ZeFontPaletteCount(), ZE_FONT_PALETTE_SIZE);
    EXPECT_EQ(reports.Count("assert"), 1);
}

}  // namespace

namespace {

TEST_F(TwoD, TimingBarsPrintTheirFiguresAndLabelWithAFont) {
    ZeTimeBar* set = ZeTimeBarCreate(nullptr, nullptr);
    ASSERT_NE(set, nullptr);
    ZeTimeBarSetScale(1.0f);
    set->bars[0].half[0] = ZeTimeBarScale() > 0.0f ? 0.5f / ZeTimeBarScale() : 0.5f;
    ZeTimeBarLabel(set, 0, "AQ");
    ZeTimeBarDraw(set);
    EXPECT_EQ(ZeRndr2DBatchCount(), 1) << "no font: the bar alone";
    ZeRndr2DFlush();

    WriteFont("font");
    ZeFont* font = nullptr;
    ZeMtl* page = nullptr;
    ASSERT_EQ(ZeFontLoad("font", &font, &page), 1);
    ZeFontSet(font);
    set->bars[0].half[0] = 0.5f / ZeTimeBarScale();
    ZeTimeBarDraw(set);
    // The bar, then "50 50 AQ": the digits have no glyph in this font, the label's two letters do.
    EXPECT_EQ(ZeRndr2DBatchCount(), 3);
    ZeRndr2DFlush();
    ZeFontFree(font);
    ZeTimeBarRelease(set);
}

}  // namespace

namespace {

// An 8-bit page of 32 x 16 (marker 0): row one holds "A" (columns 2 to 4, colour 1) and "B" (7 to 10,
// colour 2), row two "C" (1 to 5).
ZeTexDesc* BuildPage(int type = 5) {
    const int width = 32, height = 16;
    auto* desc = static_cast<ZeTexDesc*>(ZE_ALLOC(sizeof(ZeTexDesc)));
    *desc = ZeTexDesc{};
    desc->type = type;
    desc->width = width;
    desc->height = height;
    auto* pixels = static_cast<uint8_t*>(ZE_ALLOC(width * height));
    auto* palette = static_cast<uint8_t*>(ZE_ALLOC(256 * 4));
    memset(pixels, 0, width * height);
    memset(palette, 0xFF, 256 * 4);
    auto fill = [&](int x0, int x1, int y0, uint8_t value) {
        for (int y = y0; y < y0 + 8; ++y)
            for (int x = x0; x <= x1; ++x) pixels[y * width + x] = value;
    };
    fill(2, 4, 0, 1);
    fill(7, 10, 0, 2);
    fill(1, 5, 8, 1);
    desc->pixels = pixels;
    desc->palette = palette;
    return desc;
}

void FreePage(ZeTexDesc* desc) {
    ZE_FREE(desc->pixels.get());
    ZE_FREE(desc->palette.get());
    ZE_FREE(desc);
}

TEST_F(TwoD, FontBuildCutsAPalettisedPageIntoGlyphs) {
    ZeTexDesc* page = BuildPage();
    ZeFont* font = ZeFontBuild(page, "ABC", 8);
    ASSERT_NE(font, nullptr) << reports.All();
    ASSERT_EQ(font->glyphCount, 3);
    const ZeFontGlyph* g = font->glyphs();
    EXPECT_EQ(g[0].width, 3);
    EXPECT_FLOAT_EQ(g[0].u0 * 256.0f, 2.0f);
    EXPECT_EQ(g[1].width, 4);
    EXPECT_FLOAT_EQ(g[1].u0 * 256.0f, 7.0f);
    EXPECT_EQ(g[2].width, 5);
    EXPECT_FLOAT_EQ(g[2].u0 * 256.0f, 1.0f);
    EXPECT_FLOAT_EQ(g[2].v0 * 256.0f, 8.0f);
    EXPECT_EQ(font->map['c'], 2) << "lower case falls back to upper";
    ASSERT_NE(font->material.get(), nullptr);
    EXPECT_EQ(ZeTexGetWidth(font->material->tid), 32);
    ZeFontFree(font);

    struct Case {
        const char* name;
        int type;
        const char* characters;
        const char* report;
    };
    const Case cases[] = {{"a fourth glyph past the last row", 5, "ABCD", "Off end of map guvnor"},
                          {"a 32-bit page", 3, "AB", "Can only create fonts from 8 bit palettized"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZeTexDesc* other = BuildPage(c.type);
        reports.Clear();
        EXPECT_EQ(ZeFontBuild(other, c.characters, 8), nullptr);
        EXPECT_TRUE(reports.Has(c.report));
        FreePage(other);
    }
    FreePage(page);
}

}  // namespace
