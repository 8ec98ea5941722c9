// The game camera on the rails, drawn through the OpenGL back end into the program's window (run under Xvfb
// by ctest; skipped without a display): a written scene of a grey floor, a red box (the special "target"),
// a green marker and sock 00 along x loads into world A with its rails; a player walks the rail and the
// red box follows it while the camera keeps it in view.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/zecamera.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zespecial.h"
#include "game/camera/gamecamera.h"
#include "game/camera/socksys.h"
#include "game/world/gameflow.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "platform/winuser.h"
#include "support/capture.h"
#include "support/gl_level_window.h"
#include "support/scene_files.h"

namespace {

constexpr uint32_t kClear = 0xFF202040u;
constexpr int kBuffer = 1 << 20;

FixtureGeometry Quad(int material, ZeVec3 a, ZeVec3 b, ZeVec3 c, ZeVec3 d) {
    FixtureGeometry g;
    g.material = material;
    g.kind = 3;
    g.vertices = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}, {d.x, d.y, d.z}};
    g.indices = {0, 1, 2, 3};
    return g;
}

FixtureObject Object(FixtureGeometry geometry, ZeVec3 boxMin, ZeVec3 boxMax) {
    FixtureObject object;
    object.geometries = {geometry};
    object.boxMin[0] = boxMin.x, object.boxMin[1] = boxMin.y, object.boxMin[2] = boxMin.z;
    object.boxMax[0] = boxMax.x, object.boxMax[1] = boxMax.y, object.boxMax[2] = boxMax.z;
    return object;
}

FixtureSpline AlongX(const char* name, float y, float z) {
    FixtureSpline spline{name, {}};
    for (int i = 0; i <= 10; ++i) spline.points.insert(spline.points.end(), {2.0f * float(i), y, z});
    return spline;
}

// Red box (object 0, the hidden instance of the special "target"), green marker, grey floor; unlit
// materials drawing both faces.
FixtureScene RailScene() {
    FixtureScene s;
    s.textureColours = {0xFFFF0000, 0xFF00FF00, 0xFF808080};
    const uint32_t word1 = kGlUnlitBothFaces;
    s.materials = {{-1, int16_t(0x8000), 0, word1}, {-1, int16_t(0x8001), 0, word1}, {-1, int16_t(0x8002), 0, word1}};
    const float r = 0.5f, g = 0.3f;
    s.objects = {
        Object(Quad(0, {-r, -r, 0}, {-r, r, 0}, {r, -r, 0}, {r, r, 0}), {-r, -r, -0.1f}, {r, r, 0.1f}),
        Object(Quad(1, {-g, -g, 0}, {-g, g, 0}, {g, -g, 0}, {g, g, 0}), {-g, -g, -0.1f}, {g, g, 0.1f}),
        Object(Quad(2, {-10, 0, -4}, {-10, 0, 4}, {30, 0, -4}, {30, 0, 4}), {-10, -0.1f, -4}, {30, 0.1f, 4}),
    };
    s.instances = {
        {{0, 0, 0}, 0, 0x4, "target_box"}, {{6, 0.5f, 1.5f}, 1, 0x5, "marker"}, {{0, 0, 0}, 2, 0x5, "floor"}};
    s.specials = {{0, "target"}};
    s.splines = {AlongX("sock_cam_00", 3.0f, -6.0f), AlongX("sock_a_00", 1.5f, -1.0f), AlongX("sock_b_00", 1.5f, 1.0f),
                 AlongX("sock_mid_00", 0.5f, 0.0f)};
    return s;
}

class CameraGlWindow : public GlLevelWindow {
protected:
    void SetUp() override {
        GlLevelWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        buffer = static_cast<uint8_t*>(ZE_ALLOC(kBuffer));
        CameraModuleReset(0, 0);
        GameCameraStartup();
    }
    void TearDown() override {
        CameraModuleReset(0, 0);
        ZeCameraSetCurrent(nullptr);
        PlayerSlots[0] = nullptr;
        GameObjectTable = nullptr;
        GameObjectsUsed = 0;
        if (buffer) {
            ZeGScnFreeAll();
            ZE_FREE(buffer);
        }
        GlLevelWindow::TearDown();
    }

    // The frame under the engine camera: the scene's instances and the red box at the target.
    static void Draw(ZeGScn* scene, ZeSpecial* target, const ZeVec3& at) {
        ZeMtx matrix;
        ZeMtxIdentity(&matrix);
        ZeMtxTranslate(&matrix, &at);
        GlWindowFrame(kClear, [&] {
            ZeGScnDrawInstances(scene);
            ZeSpecialDraw(target, &matrix);
        });
    }
    static ZeVec3 Screen(const ZeVec3& world) { return GlWindowScreenOf(world); }

    uint8_t* buffer = nullptr;
    GameObject player{};
};

}  // namespace

TEST_F(CameraGlWindow, RailCameraKeepsTheWalkingPlayerInView) {
    dir.Write("rails.gsc", WriteGsc(RailScene()).bytes);
    uint8_t* top = buffer;
    WorldSetLevel(&WorldA, 1);
    WorldInfo = &WorldA;
    CurrentLevel = 1;
    WorldA.scene = ZeGScnLoadScene(&top, buffer + kBuffer, "rails.gsc");
    ASSERT_NE(WorldA.scene, nullptr) << reports.All();
    WorldA.rails = SockSysCreate(&top, buffer + kBuffer, WorldA.scene);
    SockSysBuildInfo(WorldA.rails, &top, buffer + kBuffer);
    ASSERT_EQ(SockIsEnabled(WorldA.rails, 0), 1) << reports.All();
    ZeSpecial target{};
    ASSERT_EQ(ZeSpecialFind(WorldA.scene, &target, "target"), 1);

    player.stateFlags = GOS_USED | GOS_PLAYER;
    player.height = 1.0f;
    player.pos = {2.0f, 0.0f, 0.0f};
    player.railPos.sock = -1;
    PlayerSlots[0] = &player;
    GameObjectTable = &player;
    GameObjectsUsed = 1;
    const ZeVec3 marker = {6.0f, 0.5f, 1.5f};

    ZeVec3 markerFirst{};
    for (int frame = 0; frame < 180; ++frame) {
        FrameTime = 1.0f / 60.0f;
        if (frame) player.pos.x += 2.0f * FrameTime;
        // What the characters code will do: keep the player's position on the rails.
        SockPosUpdate(WorldA.rails, &player.pos, player.railPos.sock, player.railPos.segment, &player.railPos);
        ASSERT_EQ(player.railPos.sock, 0) << frame;
        GameCameraUpdate(GameCamera, &player);
        const ZeVec3 box = {player.pos.x, 0.5f, 0.0f};
        if (frame == 0) {
            ASSERT_NO_FATAL_FAILURE(Draw(WorldA.scene, &target, box));
            markerFirst = Screen(marker);
            EXPECT_TRUE(ShowsAt(marker, 0, 255, 0)) << "the marker at the first frame";
        }
    }
    const ZeVec3 box = {player.pos.x, 0.5f, 0.0f};
    ASSERT_NO_FATAL_FAILURE(Draw(WorldA.scene, &target, box));
    float x = 0, y = 0;
    ASSERT_GT(GlWindowColourCentre(255, 0, 0, &x, &y), 20);
    const ZeVec3 projected = Screen(box);
    EXPECT_NEAR(x, projected.x, 8.0f);
    EXPECT_NEAR(y, projected.y, 8.0f);
    EXPECT_NEAR(projected.x, kGlWindowWidth / 2.0f, 24.0f);
    EXPECT_NEAR(projected.y, kGlWindowHeight / 2.0f, 24.0f);
    EXPECT_TRUE(ShowsAt(marker, 0, 255, 0)) << "the marker where the camera projects it";
    const ZeVec3 markerLast = Screen(marker);
    EXPECT_GT(std::fabs(markerLast.x - markerFirst.x), 40.0f) << "the marker moved across the screen";
    // The floor is drawn before the player, where the clear colour would otherwise show.
    const ZeVec3 floor = Screen({player.pos.x + 1.0f, 0.0f, -2.0f});
    const GlWindowPixel below = GlWindowRead(int(floor.x), int(floor.y));
    EXPECT_FALSE(GlWindowNear(below, 0x20, 0x20, 0x40) || GlWindowNear(below, 0x40, 0x20, 0x20));
}
