// Particles drawn by the debris draw lists and flushed through the particle effect on the OpenGL back
// end into the program's window (run under Xvfb by ctest; skipped without a display), over a backdrop
// read back before and after: an additive particle brightens only where it is, a subtractive one darkens
// only there, and a Glass particle shows the backdrop behind it moved by its distortion, unmoved at its
// centre and not at all with no distortion.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "actors/debris/debris.h"
#include "actors/debris/debrisdraw.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/debristime.h"
#include "actors/debris/particlelist.h"
#include "engine/core/zehooks.h"
#include "engine/render/zecamera.h"
#include "engine/render/zerndr.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/gl_window.h"
#include "support/images.h"
#include "support/ptl_file.h"

namespace {

constexpr uint32_t kGrey = 0xFF808080u;
constexpr uint32_t kTop = 0xFFFF0000u, kBottom = 0xFF0000FFu;  // the two colours of the gradient
// 0.8 x w / 4 / 2048 per corner axis: 10240 gives a square of one unit either side of its centre (12
// pixels at 10 units before the camera; the Glass test reads the exact figure from the camera).
constexpr float kWidth = 10240.0f;
constexpr int kHalfPixels = 12;
constexpr int kCentreX = kGlWindowWidth / 2, kCentreY = kGlWindowHeight / 2;

// A still particle type of a render kind: one grey-64 square, opaque, living long.
PtlType Still(const char* name, uint8_t renderKind, float distortionX = 0.0f, float distortionY = 0.0f) {
    PtlType t;
    t.name = name;
    t.renderKind = renderKind;
    t.emitterVelocity = 0.0f;
    t.life = 30.0f;
    t.drawFlag = renderKind == DEBRIS_GLASS ? DEBRIS_GLASS_LIST : DEBRIS_AFTER_FOG;
    const uint8_t level = renderKind == DEBRIS_GLASS ? 255 : 64;
    t.colour[0] = {0.0f, level, level, level, 0};
    t.colour[1] = {1.0f, level, level, level, 0};
    t.alpha[0] = {0.0f, 255.0f};
    t.alpha[1] = {1.0f, 255.0f};
    t.width[0] = {0.0f, kWidth};
    t.width[1] = {1.0f, kWidth};
    t.height[0] = {0.0f, kWidth};
    t.height[1] = {1.0f, kWidth};
    t.distortion[0] = distortionX;
    t.distortion[1] = distortionY;
    return t;
}

struct Picture {
    std::vector<uint8_t> rgba;
    GlWindowPixel At(int x, int y) const {
        const uint8_t* p = &rgba[4 * size_t((kGlWindowHeight - 1 - y) * kGlWindowWidth + x)];
        return {p[0], p[1], p[2]};
    }
};

Picture ReadPicture() {
    Picture picture;
    picture.rgba.resize(size_t(kGlWindowWidth) * kGlWindowHeight * 4);
    glReadPixels(0, 0, kGlWindowWidth, kGlWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    return picture;
}

::testing::AssertionResult Close(GlWindowPixel seen, GlWindowPixel expected, int tolerance = 4) {
    if (std::abs(seen.r - expected.r) <= tolerance && std::abs(seen.g - expected.g) <= tolerance &&
        std::abs(seen.b - expected.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << seen.r << "," << seen.g << "," << seen.b << " where " << expected.r << ","
                                         << expected.g << "," << expected.b << " was expected";
}

class DebrisGlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
        PlatHeadlessSet(0);
        ASSERT_NO_FATAL_FAILURE(GlWindowOpen(true, &window));
        dir.Write("stuff/particle.dds",
                  BuildDds(256, 256, 1, "A8R8G8B8", false, std::string(256 * 256 * 4, '\xff')));
        GlWindowRenderStart(dir.Path().c_str());
        GlWindowCameraAlongZ(-10.0f);
        savedHooks = ZeHooks;
        ZeHooks.debris.drawGlass = DebrisDrawGlass;
        set = true;
        Tables();
    }
    void TearDown() override {
        if (set) {
            DebrisDrawReset();
            DebrisPcRelease();
            ZeHooks = savedHooks;
        }
        if (window) {
            GlWindowRenderStop();
            PlatWindowShutdown();
        }
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }

    // Fresh debris tables over the particle page, no list loaded, nothing emitted.
    void Tables() {
        memory.assign(4u << 20, 0);
        uint8_t* cursor = memory.data();
        DebrisSetupBuffers(&cursor, &cursor, memory.data() + memory.size(), "stuff\\particle.pnt", 64, 16, 32);
        ParticleListsReset();
        DebrisCameraPosition = nullptr;
    }

    // Loads the types as the General list and emits one particle of the type at the origin, which the
    // camera puts at the window's centre.
    static void EmitOne(const PtlType& type) {
        PtlDescription d;
        d.types = {type};
        const PtlFile file = PtlWrite(d);
        ASSERT_EQ(ParticleListLoadMemory(reinterpret_cast<const uint8_t*>(file.bytes.data()),
                                         int(file.bytes.size()), "gl.ptl", PARTICLE_LIST_GENERAL, nullptr),
                  0);
        const int index = DebrisTypeFind(type.name.c_str());
        ASSERT_GT(index, 0);
        const ZeVec3 origin = {0.0f, 0.0f, 0.0f};
        DebrisEmitCount(index, &origin, 1, nullptr, nullptr);
    }

    // One game frame over a backdrop (a grey fill, or a vertical gradient between two colours): the main
    // pass's draw lists, its end (the flush draws the queued particles), the debris pass of the Glass
    // list, then the window read back.
    Picture Frame(bool gradient) {
        Picture none;
        if (ZeRndrBeginFrame(1) != 1) return none;
        if (gradient)
            ZeRndrClearTwoColour(3, kTop, kBottom, 1.0f);
        else
            ZeRndrClear(3, kGrey, 1.0f);
        DebrisDrawList(nullptr, 1);
        DebrisDrawList(nullptr, 0);
        ZeRndrEndFrame();
        DebrisRender();
        if (ZeRndrPresentFrame(1) != 1) return none;
        GlWindowReadBackBuffer();
        return ReadPicture();
    }

    HWND window = nullptr;
    bool set = false;
    TempDir dir;
    ReportCapture reports;
    ZeHookIndex savedHooks{};
    std::vector<uint8_t> memory;
};

TEST_F(DebrisGlWindow, AdditiveAndSubtractiveParticlesChangeOnlyTheirOwnPixelsByTheirBlend) {
    struct Case {
        const char* name;
        uint8_t renderKind;
        GlWindowPixel inside;  // grey 128 plus or minus the particle's 64
    };
    const Case cases[] = {
        {"additive", DEBRIS_ADDITIVE, {192, 192, 192}},
        {"subtractive", DEBRIS_SUBTRACTIVE, {64, 64, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Picture before = Frame(false);
        ASSERT_FALSE(before.rgba.empty());
        EXPECT_TRUE(Close(before.At(kCentreX, kCentreY), {128, 128, 128})) << "nothing drawn yet";
        ASSERT_NO_FATAL_FAILURE(EmitOne(Still(c.name, c.renderKind)));
        const Picture after = Frame(false);
        ASSERT_FALSE(after.rgba.empty());
        EXPECT_TRUE(Close(after.At(kCentreX, kCentreY), c.inside));
        EXPECT_TRUE(Close(after.At(kCentreX - kHalfPixels / 2, kCentreY + kHalfPixels / 2), c.inside));
        for (const int dx : {-2 * kHalfPixels, 2 * kHalfPixels})
            EXPECT_TRUE(Close(after.At(kCentreX + dx, kCentreY), {128, 128, 128})) << "beside it, " << dx;
        EXPECT_TRUE(Close(after.At(kCentreX, kCentreY - 2 * kHalfPixels), {128, 128, 128})) << "above it";
        Tables();
    }
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
}

TEST_F(DebrisGlWindow, AGlassParticleShowsTheBackdropMovedByItsDistortion) {
    const Picture backdrop = Frame(true);
    ASSERT_FALSE(backdrop.rgba.empty());
    ASSERT_GT(std::abs(backdrop.At(kCentreX, 20).r - backdrop.At(kCentreX, 220).r), 150) << "a gradient";
    // The square's centre and half width in window pixels, where the camera puts them.
    ZeVec3 centre, edge;
    const ZeVec3 origin = {0.0f, 0.0f, 0.0f}, right = {1.0f, 0.0f, 0.0f};
    ZeCameraToScreen(&centre, &origin, 1, nullptr);
    ZeCameraToScreen(&edge, &right, 1, nullptr);
    const float half = edge.x - centre.x;
    ASSERT_GT(half, 6.0f);

    // No distortion: the glass shows exactly the screen behind it (through the half-size copy).
    ASSERT_NO_FATAL_FAILURE(EmitOne(Still("clear", DEBRIS_GLASS)));
    Picture seen = Frame(true);
    ASSERT_FALSE(seen.rgba.empty());
    const int quarter = static_cast<int>(half / 2.0f);
    for (const int dx : {-quarter, 0, quarter})
        EXPECT_TRUE(Close(seen.At(kCentreX + dx, kCentreY), backdrop.At(kCentreX + dx, kCentreY), 6)) << dx;
    Tables();

    // A Y distortion of 2 moves the copy's sample by (v - 0.5) x 50 of its texels, 100 window rows,
    // where v runs from 1 at the square's left edge to 0 at its right: the centre shows its own
    // backdrop, the left half the backdrop below it, the right half the backdrop above.
    ASSERT_NO_FATAL_FAILURE(EmitOne(Still("bent", DEBRIS_GLASS, 0.0f, 2.0f)));
    seen = Frame(true);
    ASSERT_FALSE(seen.rgba.empty());
    for (const int dx : {-quarter, quarter}) {
        const float v = 0.5f - (float(kCentreX + dx) + 0.5f - centre.x) / (2.0f * half);
        const int rows = static_cast<int>(std::lround((v - 0.5f) * 100.0f));
        EXPECT_TRUE(Close(seen.At(kCentreX + dx, kCentreY), backdrop.At(kCentreX + dx, kCentreY + rows), 6))
            << "at " << dx << " the backdrop " << rows << " rows down";
        EXPECT_FALSE(Close(seen.At(kCentreX + dx, kCentreY), backdrop.At(kCentreX + dx, kCentreY), 6))
            << "moved at " << dx;
    }
    EXPECT_TRUE(Close(seen.At(kCentreX, kCentreY), backdrop.At(kCentreX, kCentreY), 6)) << "the centre";
    EXPECT_TRUE(Close(seen.At(kCentreX - 3 * quarter, kCentreY), backdrop.At(kCentreX - 3 * quarter, kCentreY)))
        << "beside it the backdrop is unchanged";
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
}

}  // namespace
