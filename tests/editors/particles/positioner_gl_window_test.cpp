// The Particle Positioner's overlay and a live colour change on the OpenGL back end in the program's window
// (run under Xvfb by ctest; skipped without a display): over a black backdrop and a camera 10 units before
// the origin, the selected placement's marker shows green where the camera puts it and another's white; a
// red fountain's particles turn green within a second of the Particle Colour page's keys turning green.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "actors/debris/debris.h"
#include "actors/debris/debrisdraw.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/debristime.h"
#include "actors/debris/particlelist.h"
#include "editors/particles/particlepositioner.h"
#include "editors/particles/particlesettings.h"
#include "editors/toolkit/eduicolour.h"
#include "engine/core/zehooks.h"
#include "engine/render/zecamera.h"
#include "engine/render/zerndr.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/gl_window.h"
#include "support/images.h"
#include "support/ptl_file.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr float kWidth = 10240.0f;  // a square one unit either side of its centre

// A fountain whose particles stay where they are born: red, opaque, 30 a second, living 2 s.
PtlType RedFountain() {
    PtlType t;
    t.name = "red";
    t.emitterVelocity = 0.0f;
    t.life = 2.0f;
    t.onTime = 1.0f;
    t.offTime = 0.0f;
    t.rate = 30;
    t.colour[0] = {0.0f, 255, 0, 0, 0};
    t.colour[1] = {1.0f, 255, 0, 0, 0};
    t.alpha[0] = {0.0f, 255.0f};
    t.alpha[1] = {1.0f, 255.0f};
    t.width[0] = t.width[1] = {0.0f, kWidth};
    t.width[1].t = 1.0f;
    t.height[0] = t.height[1] = {0.0f, kWidth};
    t.height[1].t = 1.0f;
    return t;
}

GlWindowPixel At(const ZeVec3& world) {
    const ZeVec3 screen = GlWindowScreenOf(world);
    return GlWindowRead(int(screen.x), int(screen.y));
}

class PositionerGlWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
        PlatHeadlessSet(0);
        ASSERT_NO_FATAL_FAILURE(GlWindowOpen(true, &window));
        dir.Write("stuff/particle.dds", BuildDds(256, 256, 1, "A8R8G8B8", false, std::string(256 * 256 * 4, '\xff')));
        GlWindowRenderStart(dir.Path().c_str());
        GlWindowCameraAlongZ(-10.0f);
        // The frame's end draws the queued particles through the debris hook, as the game installs it.
        savedHooks = ZeHooks;
        ZeHooks.debris.drawGlass = DebrisDrawGlass;
        hooked = true;
        memory.assign(4u << 20, 0);
        uint8_t* cursor = memory.data();
        DebrisSetupBuffers(&cursor, &cursor, memory.data() + memory.size(), "stuff\\particle.pnt", 64, 16, 32);
        ParticleListsReset();
        DebrisCameraPosition = nullptr;
        // The played world's Level list: the fountain at the origin and a second at x 3.
        PtlDescription list;
        list.types = {RedFountain()};
        list.withPlacements = true;
        for (float x : {0.0f, 3.0f}) {
            PtlPlacement p;
            p.position[0] = x;
            p.type = "red";
            list.placements.push_back(p);
        }
        const PtlFile file = PtlWrite(list);
        const int slot = ParticleListLoadMemory(reinterpret_cast<const uint8_t*>(file.bytes.data()),
                                                int(file.bytes.size()), "gl.ptl", PARTICLE_LIST_LEVEL, nullptr);
        ASSERT_EQ(slot, 2);
        WorldInfo = &WorldA;
        WorldA.particlePlacementSet = WorldA.debrisTypeSet = slot;
        ParticleListStart(slot);
        ParticlePositionerOpen();
        ParticlePositioner.selected = 0;
        opened = true;
    }
    void TearDown() override {
        if (opened) ParticlePositionerCloseWindow();
        if (hooked) ZeHooks = savedHooks;
        if (window) {
            DebrisDrawReset();
            DebrisPcRelease();
            GlWindowRenderStop();
            PlatWindowShutdown();
        }
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }

    // One frame over black: the particles' draw lists and flush, and the overlay when asked.
    void Frame(bool overlay) {
        ASSERT_EQ(ZeRndrBeginFrame(1), 1);
        ZeRndrClear(3, kBlack, 1.0f);
        DebrisDrawList(nullptr, 1);
        DebrisDrawList(nullptr, 0);
        if (overlay) ParticlePositionerOverlayDraw();
        ZeRndrEndFrame();
        DebrisRender();
        ASSERT_EQ(ZeRndrPresentFrame(1), 1);
        GlWindowReadBackBuffer();
    }

    HWND window = nullptr;
    bool opened = false, hooked = false;
    ZeHookIndex savedHooks{};
    TempDir dir;
    ReportCapture reports;
    std::vector<uint8_t> memory;
};

TEST_F(PositionerGlWindow, MarkersShowWhereThePlacementsProject) {
    ASSERT_NO_FATAL_FAILURE(Frame(true));
    const GlWindowPixel selected = At(ZeVec3{0, 0, 0}), other = At(ZeVec3{3, 0, 0});
    EXPECT_GT(selected.g, 100) << "the selection's marker is green";
    EXPECT_LT(selected.r + selected.b, 80);
    EXPECT_GT(other.r, 100) << "another's is white";
    EXPECT_GT(other.g, 100);
    EXPECT_GT(other.b, 100);
    const GlWindowPixel between = At(ZeVec3{1.5f, 0.5f, 0});
    EXPECT_LT(between.r + between.g + between.b, 30) << "nothing between them";
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
}

TEST_F(PositionerGlWindow, ParticlesTurnGreenWithinASecondOfTheColourKeys) {
    // The Positioner keeps its selection's emitter on, whatever its distance to the camera.
    DebrisEmitterKeepSelected(&ParticleListState.placements[0].emitter);
    for (int i = 0; i < 30; ++i) DebrisUpdate(0);
    int live = 0;
    ParticleLiveCounts(nullptr, &live);
    EXPECT_GT(live, 10);
    ASSERT_NO_FATAL_FAILURE(Frame(false));
    const GlWindowPixel red = At(ZeVec3{0, 0, 0});
    EXPECT_GT(red.r, 150);
    EXPECT_LT(red.g, 60);

    ParticleColourOpen(ParticlePositioner.options, nullptr, 0);
    EdUiWindow* page = ParticlePositioner.options->child;
    ASSERT_NE(page, nullptr);
    EdUiRamp* ramp = nullptr;
    for (EdUiItem* item = page->first; item && !ramp; item = item->next) ramp = EdUiAsRamp(item);
    ASSERT_NE(ramp, nullptr);
    for (EdUiRampKey* key = ramp->firstKey; key; key = key->next) EdUiRampKeySetHsv(key, 120.0f, 1.0f, 1.0f);
    ramp->perFrame(page, ramp, 0);
    for (int i = 0; i < 60; ++i) DebrisUpdate(0);
    ASSERT_NO_FATAL_FAILURE(Frame(false));
    const GlWindowPixel green = At(ZeVec3{0, 0, 0});
    EXPECT_GT(green.g, 150);
    EXPECT_LT(green.r, 60);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
}

}  // namespace
