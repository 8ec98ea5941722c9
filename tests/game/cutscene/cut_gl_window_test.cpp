// A cut scene drawn through the OpenGL back end into the program's window (run under Xvfb by ctest;
// skipped without a display): a written scene with a red box special, and a ".cut" whose camera swings
// round the box while its rigid entry moves the box along x. The game camera takes the cut-scene camera;
// the box shows where that camera projects the entry, under the letterbox bars.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/ze2d.h"
#include "engine/render/zecamera.h"
#include "engine/render/zefont.h"
#include "engine/scene/zegscn.h"
#include "game/camera/gamecamera.h"
#include "game/cutscene/cut.h"
#include "game/cutscene/gcutscn.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "game/world/worldinfo.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "platform/winuser.h"
#include "support/capture.h"
#include "support/cut_file.h"
#include "support/gl_level_window.h"
#include "support/scene_files.h"

namespace {

constexpr uint32_t kClear = 0xFF202040u;
constexpr int kBuffer = 1 << 20;
constexpr int kId = 3;
constexpr float kLength = 61.0f;

// The red box: a unit quad facing z, the hidden instance of the special "target"; unlit, both faces.
FixtureScene BoxScene() {
    FixtureScene s;
    s.textureColours = {0xFFFF0000};
    s.materials = {{-1, int16_t(0x8000), 0, kGlUnlitBothFaces}};
    FixtureGeometry quad;
    quad.material = 0;
    quad.kind = 3;
    quad.vertices = {{-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}};
    quad.indices = {0, 1, 2, 3};
    FixtureObject box;
    box.geometries = {quad};
    box.boxMin[0] = box.boxMin[1] = -0.5f, box.boxMin[2] = -0.1f;
    box.boxMax[0] = box.boxMax[1] = 0.5f, box.boxMax[2] = 0.1f;
    s.objects = {box};
    s.instances = {{{0, 0, 0}, 0, 0x4, "target_box"}};
    s.specials = {{0, "target"}};
    return s;
}

// A straight key pair from frame 1 to the last frame.
PackedCurve Line(float from, float to) {
    PackedCurve curve;
    const float slope = (to - from) / (kLength - 1.0f);
    curve.keys = {PackedKey{1, from, slope}, PackedKey{int(kLength), to, slope}};
    return curve;
}

// The camera swings from 30 degrees left of the box to 30 degrees right at 8 units, facing it (channel 4
// turns about y; a turn of a faces along (sin a, 0, cos a)); the box moves from x = -1 to 1.
CutFile SwingFile() {
    const float a = 0.5236f, r = 8.0f;
    CutFile f;
    f.length = kLength;
    f.cameraSystem = true;
    f.cameras = {CutCamera{CutMatrix{}, 1, 0}};
    f.rigidSystem = true;
    CutRigid box;
    box.name = "target";
    box.anim = 1;
    box.flags = ZE_GCUTRIGID_VISIBLE | ZE_GCUTRIGID_DRAWN;
    f.rigid = {box};
    f.curves = {Line(r * std::sin(a), -r * std::sin(a)), Line(-a, a), Line(-1.0f, 1.0f)};
    f.records = {CutPackedRecord(kLength, 9, {0, 0.5f, -r * std::cos(a)}, {{0, 0}, {4, 1}}),
                 CutPackedRecord(kLength, 9, {0, 0.5f, 0}, {{0, 2}})};
    return f;
}

class CutSceneGlWindow : public GlLevelWindow {
protected:
    void SetUp() override {
        GlLevelWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ZeFontInit(nullptr, nullptr);  // the 2D layer's vertex buffer
        buffer = static_cast<uint8_t*>(ZE_ALLOC(kBuffer));
        CameraModuleReset(0, 0);
        GameCameraStartup();
        CutSceneHooksInstall();
        savedMusic = CutSceneMusic;
        CutSceneMusic = {[](int, int, void*) {}, [](void*, int) {}, [] { return 1; }};
        SoundDisabled = 1;
        WorldFade = 1.0f;
    }
    void TearDown() override {
        if (buffer) {
            CutScenesRelease(&world);
            CutSceneModeEnd(&world);
            WorldInfo = nullptr;
            CutSceneMusic = savedMusic;
            CameraModuleReset(0, 0);
            ZeCameraSetCurrent(nullptr);
            GameFlowReset();
            ZeGScnFreeAll();
            ZE_FREE(buffer);
        }
        ZeRndr2DReleaseBuffer();
        GlLevelWindow::TearDown();
    }

    // The clear colour (the back end may show it with red and blue swapped).
    static bool Clear(int x, int y) {
        const GlWindowPixel p = GlWindowRead(x, y);
        return GlWindowNear(p, 0x20, 0x20, 0x40) || GlWindowNear(p, 0x40, 0x20, 0x20);
    }

    uint8_t* buffer = nullptr;
    struct WorldInfo world {};
    LevelInfo level{};
    uint8_t list[2] = {kId, 255};
    CutSceneMusicServices savedMusic{};
};

}  // namespace

TEST_F(CutSceneGlWindow, TheBoxShowsWhereTheCutSceneCameraProjectsItsEntry) {
    dir.Write("level.gsc", WriteGsc(BoxScene()).bytes);
    dir.Write("cutscenes/cut03.cut", CutFileBuild(SwingFile()).bytes);
    world.memCursor = buffer;
    world.memEnd = buffer + kBuffer;
    memset(world.cutSceneSlotOfId, 0xFF, sizeof world.cutSceneSlotOfId);
    world.scene = ZeGScnLoadScene(&world.memCursor, world.memEnd, "level.gsc");
    ASSERT_NE(world.scene, nullptr) << reports.All();
    level = LevelTable[0];
    level.cutScenes = list;
    world.levelInfo = &level;
    WorldInfo = &world;
    CutSceneLevelSetup(&world);
    ASSERT_EQ(world.cutSceneCount, 1) << reports.All();

    ASSERT_EQ(CutScenePlay(kId), 1);
    FrameTime = 1.0f / 60.0f;
    for (int frame = 0; frame < 60; ++frame) {
        CutScenesUpdate(0);
        GameCameraUpdate(GameCamera, nullptr);
    }
    ASSERT_EQ(CutScenePlaying(), 1);
    const ZeGCutInstance* instance = CutSceneFindById(&world, kId);
    ASSERT_NE(instance, nullptr);
    const float t = instance->time;
    ASSERT_GT(t, 20.0f);
    // The engine camera is the cut scene's.
    ZeCamera camera{};
    ZeCameraGetCurrent(&camera);
    EXPECT_EQ(memcmp(&camera.matrix, &ZeGCutCameraMatrix, sizeof(ZeMtx)), 0);
    EXPECT_NE(ZeGCutCameraMatrix.m[3][0], 0.0f) << "the camera has swung";

    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeRndrClear(3, kClear, 1.0f);
    CutSceneItemsDraw();
    ZeRndrEndFrame();
    CutSceneLetterbox(&world);
    ASSERT_EQ(ZeRndrPresentFrame(1), 1);
    GlWindowReadBackBuffer();

    const ZeVec3 entry = {-1.0f + 2.0f * (t - 1.0f) / (kLength - 1.0f), 0.5f, 0.0f};
    ZeVec3 projected;
    ZeCameraToScreen(&projected, &entry, 1, nullptr);
    float x = 0, y = 0;
    ASSERT_GT(GlWindowColourCentre(255, 0, 0, &x, &y), 20) << reports.All();
    EXPECT_NEAR(x, projected.x, 4.0f);
    EXPECT_NEAR(y, projected.y, 4.0f);
    // The bars, a cinema letterbox in opaque black: 361 of the 3,584 rows of the 2D layer at the top (24.2
    // pixels), and from 3,616 - 361 down, past the bottom: 329 rows (22.0 pixels).
    EXPECT_TRUE(Shows(4, 0, 0, 0, 0));
    EXPECT_TRUE(Shows(4, 23, 0, 0, 0));
    EXPECT_TRUE(Clear(4, 25));
    EXPECT_TRUE(Shows(4, kGlWindowHeight - 1, 0, 0, 0));
    EXPECT_TRUE(Shows(4, kGlWindowHeight - 22, 0, 0, 0));
    EXPECT_TRUE(Clear(4, kGlWindowHeight - 24));
}
