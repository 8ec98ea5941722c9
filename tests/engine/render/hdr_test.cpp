// Bloom, tone mapping and the gamma helpers on the null device: the bloom images and passes at
// 1,024 x 768, the luminance chain and its sample offsets, the middle grey of the third tone map, the
// plain copy of a frame that skipped the step, back buffers too small to shrink, and the gamma ramp and
// table.
#include <vector>

#include "engine/render/ze2d.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zeapishader.h"
#include "engine/render/zehdr.h"
#include "support/d3d_fixture.h"

namespace {

D3DSURFACE_DESC Desc(IDirect3DSurface9* surface) {
    D3DSURFACE_DESC desc{};
    if (surface) surface->GetDesc(&desc);
    return desc;
}

D3DXHANDLE Param(int effect, const char* name) {
    return ZeShaderGet(effect)->effect->GetParameterByName(nullptr, name);
}

class HdrTest : public D3DCoreTest {
protected:
    void SetUp() override {
        D3DCoreTest::SetUp();
        ASSERT_EQ(ZeD3DCoreInit(), 1);
        ASSERT_EQ(ZeGpuLevel, 3);
        NullD3DClearLog();
        reports.Clear();
    }
    void TearDown() override {
        ZeWin32RenderOptionsDefault();
        D3DCoreTest::TearDown();
    }
    // The sizes of render target 0 of each draw since the log was cleared.
    static std::vector<std::pair<UINT, UINT>> DrawTargets() {
        std::vector<std::pair<UINT, UINT>> sizes;
        for (int i = 0; i < NullD3DDrawCount(); ++i) {
            const D3DSURFACE_DESC desc = Desc(NullD3DDrawAt(i)->renderTarget0);
            sizes.emplace_back(desc.Width, desc.Height);
        }
        return sizes;
    }
};

TEST_F(HdrTest, BloomShrinksToAQuarterBlursAndAddsOntoTheFramesTarget) {
    const ZeBloomState* bloom = ZeBloomGet();
    EXPECT_EQ(Desc(bloom->fullSurface).Width, 1024u);
    EXPECT_EQ(Desc(bloom->quarterSurface[0]).Width, 256u);
    EXPECT_EQ(Desc(bloom->quarterSurface[1]).Height, 192u);
    EXPECT_EQ(bloom->quarterViewport.Width, 256u);
    EXPECT_EQ(bloom->quarterViewport.Height, 192u);

    ZeD3DUseFrameImage(0);
    const ZeFramePassPixels before = *ZeD3DFramePassPixels();
    ZeEffectsPostProcess();
    using Size = std::pair<UINT, UINT>;
    // Without glow items the glow image is black and its quarter is overwritten whole by the bright pass:
    // the bright pass, two blurs, then the sum onto the full-size frame.
    EXPECT_EQ(DrawTargets(), (std::vector<Size>{{256, 192}, {256, 192}, {256, 192}, {1024, 768}}));
    ASSERT_EQ(NullD3DDrawCount(), 4);
    EXPECT_EQ(NullD3DDrawAt(3)->renderTarget0, ZeD3DSceneSurface()) << "the scene texture, not the back buffer";
    EXPECT_EQ(ZeD3DFramePassPixels()->shaded - before.shaded, 3u * 256 * 192 + 1024 * 768);
    EXPECT_EQ(ZeD3DFramePassPixels()->cleared - before.cleared, 256u * 192) << "the bright pass's target";
    D3DXVECTOR4 size{};
    ZeShaderGet(21)->effect->GetVector(Param(21, "WindowSize"), &size);
    EXPECT_EQ(size.x, 1024.0f);
    EXPECT_EQ(size.y, 768.0f);

    NullD3DClearLog();
    ZeWin32SetRenderOption(12, 0);
    ZeEffectsPostProcess();
    EXPECT_EQ(NullD3DDrawCount(), 0) << "nothing with option 12 off";
}

TEST_F(HdrTest, AnAllBlackFrameIsMappedByAClearMeasuredOnceAndGetsNoBloom) {
    using Size = std::pair<UINT, UINT>;
    const ZeFramePassPixels& pixels = *ZeD3DFramePassPixels();
    auto blackFrame = [] {
        ZeD3DUseFrameImage(1);
        d3dClear(0, nullptr, D3DCLEAR_TARGET, kZeOpaqueBlack, 1.0f, 0);
        NullD3DClearLog();
    };
    // The first black frame is measured; nothing adapts to it, its map is a clear, and the black scene has
    // nothing to bloom.
    blackFrame();
    ZeFramePassPixels before = pixels;
    ZeHdrStep(0.02f);
    EXPECT_EQ(DrawTargets(), (std::vector<Size>{{256, 256}, {64, 64}, {16, 16}, {4, 4}, {1, 1}}));
    EXPECT_TRUE(ZeD3DKnownBlack(ZeD3DSceneSurface()));
    EXPECT_EQ(pixels.cleared - before.cleared, 1024u * 768);
    ZeEffectsPostProcess();
    EXPECT_EQ(NullD3DDrawCount(), 5) << "no bloom";
    ZedxFw_Present(1, 1);

    // The next black frame measures the same: nothing is drawn.
    blackFrame();
    before = pixels;
    ZeHdrStep(0.02f);
    EXPECT_EQ(DrawTargets(), (std::vector<Size>{}));
    EXPECT_EQ(pixels.shaded - before.shaded, 0u);
    ZeEffectsPostProcess();
    ZedxFw_Present(1, 1);
    EXPECT_EQ(pixels.copied - before.copied, 1024u * 768) << "the present's copy";
    EXPECT_EQ(NullD3DDrawCount(), 0);

    // Anything drawn into the frame: measured, adapted to, mapped and bloomed again.
    blackFrame();
    ZeHdrQuadPass(0, 0, 8, 8);
    NullD3DClearLog();
    ZeHdrStep(0.02f);
    EXPECT_EQ(NullD3DDrawCount(), 7);
    ZeEffectsPostProcess();
    EXPECT_EQ(NullD3DDrawCount(), 11);
    ZedxFw_Present(1, 1);

    // A black frame after it is measured afresh.
    blackFrame();
    ZeHdrStep(0.02f);
    EXPECT_EQ(NullD3DDrawCount(), 5);
}

// The adapted luminance follows what the scenes show: black frames between two scenes and a fade's cover
// leave it alone, and the first picture after the black starts it afresh from its own measure (the
// initialising pass reads the measure on stage 0) instead of adapting from the black; a faded picture
// right after the black is measured afresh each frame, its map's middle grey scaled by what shows through.
TEST_F(HdrTest, TheAdaptationIsHeldOverBlackAndFadesAndRestartsAtTheNextPicture) {
    NullD3DRecordDraws(1);
    const D3DXHANDLE grey = Param(42, "g_fMiddleGray");
    auto picture = [](float cover) {
        ZeD3DUseFrameImage(1);
        d3dClear(0, nullptr, D3DCLEAR_TARGET, kZeOpaqueBlack, 1.0f, 0);
        if (cover >= 0.0f) ZeHdrQuadPass(0, 0, 8, 8);  // something drawn
        if (cover > 0.0f) ZeRndrFadeQuad(cover);          // a fade over it (queued only: its cover is noted)
        NullD3DClearLog();
        ZeHdrStep(0.02f);
    };
    // Which adapted-luminance pass the step ran (the sixth draw, into a 1 x 1 target): "start" reads the
    // measure on stage 0, "adapt" the last value; "held" when none ran.
    IDirect3DTexture9* measure = ZeHdrChainTexture(4);
    auto adaptation = [&]() -> std::string {
        if (NullD3DDrawCount() != 7) return "held";
        return NullD3DDrawAt(5)->texture0 == measure ? "start" : "adapt";
    };
    auto mapGrey = [&] {
        float value = 0.0f;
        ZeShaderGet(42)->effect->GetFloat(grey, &value);
        return value;
    };
    struct Step {
        float cover;  // -1 black, 0 clear, else a fade's cover
        const char* pass;
        float grey;   // the map's middle grey, as a share of the module's (unread for black)
    };
    const Step steps[] = {
        {0.0f, "start", 1.0f},  {0.0f, "adapt", 1.0f},   {0.5f, "held", 1.0f},   {1.0f, "held", 1.0f},
        {-1.0f, "held", 0.0f},  {0.75f, "start", 0.25f}, {0.5f, "start", 0.5f},  {0.0f, "start", 1.0f},
        {0.0f, "adapt", 1.0f},
    };
    const float middleGrey = ZeHdrMiddleGrey();  // as the module holds it (the table's greys are shares of it)
    for (const Step& step : steps) {
        SCOPED_TRACE("cover " + std::to_string(step.cover));
        picture(step.cover);
        EXPECT_EQ(adaptation(), step.pass);
        if (step.cover >= 0.0f && step.cover < 1.0f) {
            EXPECT_FLOAT_EQ(mapGrey(), step.grey * middleGrey);
        }
    }
    EXPECT_EQ(ZeHdrMiddleGrey(), middleGrey) << "the scaled grey is the map's only";
    // Frames presented without the step (the faded frames of a load): the next picture starts afresh.
    ZeHdrFramePresented();  // the last step's frame
    picture(0.0f);
    EXPECT_EQ(adaptation(), "adapt");
    ZeHdrFramePresented();
    ZeRndrFadeQuad(0.5f);
    ZeHdrFramePresented();  // one without a step, half covered by a fade
    picture(0.0f);
    EXPECT_EQ(adaptation(), "start");
    EXPECT_FLOAT_EQ(mapGrey(), middleGrey) << "the unstepped frame's fade is not the next picture's";
    ZeRndrFadeCoverTake();
}

TEST_F(HdrTest, DownsampleOffsetsCoverAFourByFourBlockOfTheSource) {
    ZeHdrDownsample(ZeHdrChainTexture(0), 0, nullptr, 3);
    EXPECT_EQ(NullD3DDrawCount(), 0) << "no target: skipped";
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(ZeHdrChainTexture(1)->GetSurfaceLevel(0, &target), D3D_OK);
    ZeHdrDownsample(ZeHdrChainTexture(0), 0, target, 3);
    target->Release();
    float offsets[32] = {};
    ASSERT_EQ(ZeShaderGet(42)->effect->GetValue(Param(42, "g_avSampleOffsets"), offsets, sizeof offsets), D3D_OK);
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(offsets[(j * 4 + k) * 2], (k - 1.5f) / 256.0f);
            EXPECT_FLOAT_EQ(offsets[(j * 4 + k) * 2 + 1], (j - 1.5f) / 256.0f);
        }
    ASSERT_EQ(NullD3DDrawCount(), 1);
    EXPECT_EQ(Desc(NullD3DDrawAt(0)->renderTarget0).Width, 64u);
}

TEST_F(HdrTest, TheStepMeasuresDownTheChainAdaptsAndMapsIntoTheSceneTexture) {
    ASSERT_TRUE(ZeD3DFrameImageInUse()) << "frames start in the floating-point image";
    using Size = std::pair<UINT, UINT>;
    ZeHdrStep(0.02f);
    EXPECT_EQ(DrawTargets(), (std::vector<Size>{{256, 256}, {64, 64}, {16, 16}, {4, 4}, {1, 1}, {1, 1}, {1024, 768}}));
    ASSERT_EQ(NullD3DDrawCount(), 7);
    EXPECT_EQ(NullD3DDrawAt(0)->texture0, ZeHdrSceneImage());
    EXPECT_EQ(NullD3DDrawAt(6)->renderTarget0, ZeD3DSceneSurface());
    EXPECT_FALSE(ZeD3DFrameImageInUse()) << "the rest of the frame goes into the scene texture";

    // Presenting gives the image back its place; the next step adapts from the last value.
    ZedxFw_Present(1, 1);
    EXPECT_TRUE(ZeD3DFrameImageInUse());
    NullD3DClearLog();
    ZeHdrStep(0.02f);
    ASSERT_EQ(NullD3DDrawCount(), 7);
    const IDirect3DSurface9* firstAdapted = nullptr;
    firstAdapted = NullD3DDrawAt(5)->renderTarget0;
    ZedxFw_Present(1, 1);
    NullD3DClearLog();
    ZeHdrStep(0.02f);
    EXPECT_NE(NullD3DDrawAt(5)->renderTarget0, firstAdapted) << "the adapted value alternates between two targets";
}

TEST_F(HdrTest, AFrameThatSkippedTheStepIsCopiedOutBeforeThePresent) {
    ASSERT_TRUE(ZeD3DFrameImageInUse());
    ZedxFw_Present(1, 1);
    ASSERT_EQ(NullD3DDrawCount(), 1);
    EXPECT_EQ(NullD3DDrawAt(0)->texture0, ZeHdrSceneImage());
    EXPECT_EQ(NullD3DDrawAt(0)->renderTarget0, ZeD3DSceneSurface());
    EXPECT_EQ(NullD3DDrawAt(0)->vertexShader, nullptr) << "pass 0 is a plain copy";
}

TEST_F(HdrTest, TheThirdToneMapDrawsWithoutMiddleGreyAndLeavesItForTheOthers) {
    ZeHdrSetMiddleGrey(0.72f);
    float grey = -1;
    ZeHdrQuadPass(0, 8, 4, 4);
    ZeShaderGet(42)->effect->GetFloat(Param(42, "g_fMiddleGray"), &grey);
    EXPECT_EQ(grey, 0.0f) << "pass 8 draws with 0";
    EXPECT_EQ(ZeHdrMiddleGrey(), 0.72f);
    ZeHdrQuadPass(0, 2, 4, 4);
    ZeShaderGet(42)->effect->GetFloat(Param(42, "g_fMiddleGray"), &grey);
    EXPECT_FLOAT_EQ(grey, 0.72f) << "a later tone map is not blackened";
    NullD3DClearLog();
    ZeHdrQuadPass(0, 10, 4, 4);
    EXPECT_EQ(NullD3DDrawCount(), 0) << "no pass 10";
}

TEST_F(HdrTest, BackBuffersTooSmallToShrinkGetNeitherAndAreReportedOnce) {
    D3DPRESENT_PARAMETERS& presentation = ZeD3DCoreGet()->presentation;
    const D3DPRESENT_PARAMETERS saved = presentation;
    presentation.BackBufferWidth = 3;
    ZeBloomCreate();
    ZeHdrRelease();
    ZeHdrCreateResources();
    ZeBloomCreate();
    EXPECT_EQ(ZeBloomGet()->full, nullptr);
    EXPECT_EQ(ZeHdrSceneImage(), nullptr);
    EXPECT_FALSE(ZeD3DFrameImageInUse());
    ZeEffectsPostProcess();
    ZeHdrStep(0.02f);
    EXPECT_EQ(NullD3DDrawCount(), 0);
    EXPECT_LE(reports.Count("too small to shrink"), 1) << reports.All();
    presentation = saved;
}

TEST(Gamma, TheRampStoresTheTruncatedProductWithItsUpperHalfMoved) {
    D3DGAMMARAMP ramp;
    ZeGammaBuildRamp(1.0f, &ramp);
    EXPECT_EQ(ramp.red[0], 0);
    EXPECT_EQ(ramp.red[1], 255);
    EXPECT_EQ(ramp.green[128], 32640);
    EXPECT_EQ(ramp.blue[129], 32896);
    EXPECT_EQ(ramp.red[255], 65026);
    ZeGammaBuildRamp(2.0f, &ramp);
    EXPECT_EQ(ramp.red[255], 65535) << "limited";

    uint8_t table[256];
    ZeGammaBuildTable(1.0f, 1.0f, table);
    for (int i : {0, 1, 128, 255}) EXPECT_EQ(table[i], i);
    ZeGammaBuildTable(2.0f, 1.0f, table);
    EXPECT_EQ(table[128], 64);
    EXPECT_EQ(table[255], 255);
    ZeGammaBuildTable(1.0f, 2.0f, table);
    EXPECT_EQ(table[200], 255) << "limited to 255";

    ZeGammaBuildTable(1.0f, 1.0f, table);
    table[0] = 9;
    uint8_t black[3] = {0, 0, 0};
    ZeGammaApplyTable(black, table, 100);
    EXPECT_EQ(black[0], 9) << "black takes table[0] without the offset";
    EXPECT_EQ(black[2], 9);
    uint8_t colour[3] = {10, 200, 0};
    ZeGammaApplyTable(colour, table, 60);
    EXPECT_EQ(colour[0], 70);
    EXPECT_EQ(colour[1], 255);
    EXPECT_EQ(colour[2], 69);
    uint8_t dark[3] = {10, 20, 30};
    ZeGammaApplyTable(dark, table, -25);
    EXPECT_EQ(dark[0], 0);
    EXPECT_EQ(dark[2], 5);
}

}  // namespace
