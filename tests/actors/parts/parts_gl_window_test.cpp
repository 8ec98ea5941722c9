// A part with a red box model drawn by PartDraw through the OpenGL back end into the program's window
// (run under Xvfb by ctest; skipped without a display): spawned above a floor before a fixed camera, its
// box shows centred where the camera puts its position, lower half a second later as it falls, and
// nowhere once it has bounced to a stop with "Die when stopped".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "actors/parts/partemit.h"
#include "actors/parts/parts.h"
#include "actors/parts/partservices.h"
#include "actors/parts/parttypes.h"
#include "engine/core/zemem.h"
#include "engine/render/zecamera.h"
#include "engine/render/zerndr.h"
#include "engine/scene/zegscn.h"
#include "game/terrain/terrain.h"
#include "game/world/worldinfo.h"
#include "support/gl_level_window.h"
#include "support/scene_files.h"
#include "support/terrain_file.h"
#include "support/terrain_ground.h"

namespace {

constexpr uint32_t kClear = 0xFF000000u;
constexpr int kBufferBytes = 2 << 20;
constexpr float kHalf = 0.5f;  // the box's half size
constexpr float kDt = 1.0f / 60.0f;

// The box model: an unlit red square of the half size facing the camera, drawing both faces.
FixtureScene BoxScene() {
    FixtureScene s;
    s.textureColours = {0xFFFF0000};
    s.materials = {{-1, int16_t(0x8000), 0, kGlUnlitBothFaces}};
    s.objects = {GlBoxObject({GlQuad(0, {-kHalf, -kHalf, 0}, {-kHalf, kHalf, 0}, {kHalf, -kHalf, 0}, {kHalf, kHalf, 0})},
                             kHalf)};
    s.instances = {{{0.0f, -40.0f, 0.0f}, 0, 0x4, "box"}};
    return s;
}

class PartsGlWindow : public GlLevelWindow {
protected:
    void SetUp() override {
        GlLevelWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        WorldSetLevel(&WorldA, kStoryLevel);
        WorldInfo = &WorldA;
        PartServicesSet(nullptr);
        PartsReset();
        PartTypesReset();
        PartLightHook(nullptr);
        buffer = static_cast<uint8_t*>(ZE_ALLOC(kBufferBytes));
        top = buffer;
        TerrainSetCurrent(nullptr);
        TerrainLevelReset();
        GlWindowCameraAlongZ(-10.0f);
    }
    void TearDown() override {
        if (buffer) {
            PartsReset();
            PartTypesReset();
            TerrainSetCurrent(nullptr);
            ZeGScnFreeAll();
            ZE_FREE(buffer);
        }
        GlLevelWindow::TearDown();
    }

    // A floor at height 0 under the flight (the terrain is not drawn).
    void Floor() {
        ASSERT_NE(TerrainGroundStart(dir, {{TerFloor(-50, -50, 50, 50, 0.0f)}}, &top, buffer + kBufferBytes), nullptr)
            << reports.All();
    }
    ZeGobj* Box() {
        dir.Write("box.gsc", WriteGsc(BoxScene()).bytes);
        ZeGScn* scene = ZeGScnLoad(&top, buffer + kBufferBytes, "box.gsc");
        EXPECT_NE(scene, nullptr) << reports.All();
        return scene ? scene->objects.get()[0].get() : nullptr;
    }
    // The parts drawn in one frame and the window read back.
    void Frame() { GlWindowFrame(kClear, [] { PartDraw(0); }); }
    static ZeVec3 Screen(const ZeVec3& world) { return GlWindowScreenOf(world); }
    // The red pixels' count, and their centre's distance from where the part's position projects.
    static int RedAround(const Part& part, float* off) {
        float x = -1.0f, y = -1.0f;
        const int count = GlWindowColourCentre(255, 0, 0, &x, &y);
        const ZeVec3 at = Screen(PartPosition(&part));
        *off = std::hypot(x - at.x, y - at.y);
        return count;
    }

    uint8_t* buffer = nullptr;
    uint8_t* top = nullptr;
};

TEST_F(PartsGlWindow, ABoxShowsWhereItsPositionProjectsFallsAndIsGoneOnceStopped) {
    ASSERT_NO_FATAL_FAILURE(Floor());
    ZeGobj* box = Box();
    ASSERT_NE(box, nullptr);
    ZeMtx matrix;
    ZeMtxIdentity(&matrix);
    matrix.m[3][0] = -1.0f;
    matrix.m[3][1] = 3.0f;
    PartSpawnDesc desc = PartSpawnTemplate;
    desc.matrix = &matrix;
    desc.object = box;
    desc.radius = kHalf;
    desc.flags = PARTF_DIE_WHEN_STOPPED;
    Part* part = PartSpawn(&desc);
    ASSERT_NE(part, nullptr);

    // The box's side in pixels where the camera puts it.
    const float side = Screen({kHalf, 3.0f, 0.0f}).x - Screen({-kHalf, 3.0f, 0.0f}).x;
    ASSERT_GT(side, 4.0f);
    ASSERT_NO_FATAL_FAILURE(Frame());
    float off = 0.0f;
    const int count = RedAround(*part, &off);
    EXPECT_NEAR(count, side * side, 4.0f * side) << "the box's pixels";
    EXPECT_LT(off, 1.0f) << "centred where its position projects";
    const float startRow = Screen(PartPosition(part)).y;

    for (int frame = 0; frame < 30; ++frame) PartUpdate(kDt);
    ASSERT_NO_FATAL_FAILURE(Frame());
    EXPECT_NEAR(PartPosition(part).y, 3.0f - 0.5f * 5.0f * 0.25f, 0.05f) << "half a second's fall at gravity 5";
    EXPECT_NEAR(RedAround(*part, &off), count, 2.0f * side);
    EXPECT_LT(off, 1.0f) << "centred where its new position projects";
    EXPECT_GT(Screen(PartPosition(part)).y, startRow + side / 2.0f) << "lower on the window";

    // Bounces lose a quarter of the speed each: it stops within seconds, and dies with it.
    int frames = 0;
    while ((part->state & PARTS_ALIVE) && frames++ < 600) PartUpdate(kDt);
    EXPECT_FALSE(part->state & PARTS_ALIVE) << "stopped and died";
    ASSERT_NO_FATAL_FAILURE(Frame());
    EXPECT_EQ(GlWindowColourCentre(255, 0, 0, &off, &off), 0) << "nothing drawn";
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
}

}  // namespace
