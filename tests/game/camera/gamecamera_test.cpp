// The game camera over world A on the null device: its matrix read back through the engine camera.
#include <cmath>
#include <cstring>
#include <functional>

#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "engine/pc/zepad.h"
#include "engine/scene/zespecial.h"
#include "frontend/menus/apimenu.h"
#include "game/camera/gamecamera.h"
#include "game/camera/rails_fixture.h"
#include "game/cutscene/gcutscn.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levelinfo.h"

namespace {

constexpr int STORY_LEVEL = 1;

class GameCameraTest : public RailsTest {
protected:
    void SetUp() override {
        RailsTest::SetUp();
        LevelTableAreasFill();
        Fresh();
    }
    void TearDown() override {
        Clean();
        RailsTest::TearDown();
    }
    // The game's state at a level's first frame, one player at (10, 0, 20).
    void Fresh() {
        GameFlowReset();
        WorldsReset();
        Level(STORY_LEVEL);
        FrameTime = 0.02f;
        WorldFade = WorldFadeTarget = 1.0f;
        CameraLevel = {};
        CameraFreePad = nullptr;
        ZeGCutCameraValid = 0;
        CameraModuleReset(0, 0);
        GameCameraReset(GameCamera);
        GameCameraStartup();
        for (GameObject& object : objects) object = GameObject{};
        Place(0, {10.0f, 0.0f, 20.0f});
        GameObjectTable = objects;
        GameObjectsUsed = 0;
    }
    void Clean() {
        CameraModuleReset(0, 0);
        CameraLevel = {};
        CameraFreePad = nullptr;
        GameObjectTable = nullptr;
        GameObjectsUsed = 0;
        for (GameObject*& slot : PlayerSlots) slot = nullptr;
        WorldsReset();
        GameFlowReset();
        ZeCameraSetCurrent(nullptr);
        ZeGScnFreeAll();
        top = buffer;
    }
    void Level(int level) {
        CurrentLevel = level;
        WorldSetLevel(&WorldA, level);
        WorldInfo = &WorldA;
    }
    // A player-controlled character in player slot `slot`, 2 high.
    void Place(int slot, ZeVec3 position) {
        GameObject& player = objects[slot];
        player.stateFlags = GOS_USED | GOS_PLAYER;
        player.pos = position;
        player.height = 2.0f;
        player.railPos.sock = -1;
        PlayerSlots[slot] = &player;
    }
    void Update() { GameCameraUpdate(GameCamera, PlayerSlots[0] ? PlayerSlots[0] : PlayerSlots[1]); }
    static ZeMtx Matrix() {
        ZeMtx m;
        ZeCameraGetMtx(&m);
        return m;
    }
    // Rails along x under the player (mid line y 1, z 20).
    void Rails(bool mid = false) {
        WorldA.rails = BuildRails({{.sock = 0, .points = 9, .z = 20.0f, .mid = mid}});
        ASSERT_NE(WorldA.rails, nullptr);
        objects[0].pos = {10.0f, 1.0f, 20.0f};
    }

    GameObject objects[4];
};

void ExpectRow(const ZeMtx& m, int row, float x, float y, float z, float tolerance = 1e-4f) {
    EXPECT_NEAR(m.m[row][0], x, tolerance);
    EXPECT_NEAR(m.m[row][1], y, tolerance);
    EXPECT_NEAR(m.m[row][2], z, tolerance);
}

}  // namespace

TEST_F(GameCameraTest, FirstFrameSnapsToTheDefaultView) {
    Update();
    EXPECT_EQ(GameCamera->mode, CAMERA_MODE_DEFAULT);
    EXPECT_EQ(CameraSnapFlag, 1);
    const ZeMtx m = Matrix();
    // Behind and above the player's camera target (its position raised by half its height).
    ExpectRow(m, 3, 10.0f, 3.5f, 15.0f);
    const float length = std::sqrt(2.5f * 2.5f + 25.0f);
    ExpectRow(m, 2, 0.0f, -2.5f / length, 5.0f / length, 2e-3f);
    ExpectRow(m, 0, 1.0f, 0.0f, 0.0f, 2e-3f);
    EXPECT_FLOAT_EQ(GameCamera->position.z, 15.0f);
    EXPECT_EQ(GameCamera->yaw, 0);
    EXPECT_EQ(GameCameraYaw(), 0);
    EXPECT_EQ(GameCamera->miniCut, 0);
    CameraModuleStep();
    EXPECT_EQ(CameraSnapFlag, 0);
    // The engine camera keeps the game camera's lens when the main routine sets its matrix.
    ZeCameraSetMatrix(GameCameraMatrix());
    ZeCamera current;
    ZeCameraGetCurrent(&current);
    EXPECT_FLOAT_EQ(current.farPlane, 1000.0f);
    EXPECT_FLOAT_EQ(current.aspect, 768.0f / 1024.0f);
}

// A level sees as far as its far clip ("farclip=", else 1,000); one whose text gives a far-clip factor
// ("farclip_hack=", which stores 0.1 to 50) sees that many times as far: 1 as far, under 1 nearer. The
// far plane stays between 2 and 100,000 times the near one ("nearclip=", else 0.1).
TEST_F(GameCameraTest, TheFarPlaneIsTheLevelsFarClipTimesTheFactorItGivesWithinBounds) {
    struct Case {
        float farClip, nearClip;
        int factorSet;
        float factor, expected;
    } cases[] = {
        {0.0f, 0.0f, 0, LEVEL_FAR_CLIP_FACTOR_DEFAULT, 1000.0f},  // no factor given: the clip
        {200.0f, 0.0f, 0, LEVEL_FAR_CLIP_FACTOR_DEFAULT, 200.0f},
        {0.0f, 0.0f, 1, 1.0f, 1000.0f},   // 1 is neutral
        {300.0f, 0.0f, 1, 0.5f, 150.0f},  // under 1 shortens
        {0.0f, 0.0f, 1, 0.1f, 100.0f},
        {300.0f, 0.0f, 1, 2.0f, 600.0f},
        {0.0f, 0.0f, 1, 50.0f, 10000.0f},     // 50,000 held to 100,000 times the near 0.1
        {50000.0f, 0.0f, 0, 0.1f, 10000.0f},  // a far clip alone is held too
        {5.0f, 3.0f, 1, 0.1f, 6.0f},          // 0.5 raised to twice the near 3
    };
    LevelSettings& settings = WorldA.levelInfo->settings;
    const float keptFactor = settings.farClipFactor;
    const LevelClip keptClip = LevelClips[STORY_LEVEL];
    for (const Case& c : cases) {
        settings.farClipFactor = c.factor;
        LevelClips[STORY_LEVEL] = {c.farClip, c.nearClip, c.factorSet};
        Update();
        ZeCamera current;
        ZeCameraGetCurrent(&current);
        EXPECT_FLOAT_EQ(current.farPlane, c.expected)
            << "far clip " << c.farClip << ", near clip " << c.nearClip << ", factor " << c.factor
            << (c.factorSet ? " given" : " not given");
    }
    settings.farClipFactor = keptFactor;
    LevelClips[STORY_LEVEL] = keptClip;
}

// The drawing's set of the game camera after the update: skipped while the update's set is still the
// current camera unchanged, made again when a camera was set since or the record changed.
// A run's start-up puts the engine camera back as a fresh process has it: no saved cameras, the
// alternate camera off, and the game camera's record the one the engine writes to.
TEST_F(GameCameraTest, TheStartUpForgetsTheEngineCamerasOfTheRunBefore) {
    ZeCamera other{};
    ZeMtxIdentity(&other.matrix);
    other.matrix.m[3][0] = 50.0f;
    ZeCameraSetCurrent(&other);
    ZeCameraPush();
    ZeCameraPush();
    ZeCameraAltEnable(1);
    GameCameraStartup();
    EXPECT_EQ(ZeCameraPush(), 1);
    ZeCameraAltReapply(nullptr);
    ZeVec3 position;
    ZeCameraGetPos(&position);
    EXPECT_NE(position.x, 50.0f) << "the alternate camera is off";
    ZeCameraSetMatrix(GameCameraMatrix());
    EXPECT_EQ(other.matrix.m[3][0], 50.0f) << "the game camera's record is the one written";
    ZeCameraStackReset();
}

TEST_F(GameCameraTest, TheDrawingSetRedoesTheUpdatesSetOnlyWhenSomethingChanged) {
    struct Case {
        const char* between;
        std::function<void()> step;
        bool setAgain;
        float aspect;
    };
    const float screenAspect = 768.0f / 1024.0f;
    const Case cases[] = {
        {"nothing", [] {}, false, screenAspect},
        {"another camera set",
         [] {
             ZeCamera other;
             ZeCameraGetCurrent(&other);
             ZeMtxIdentity(&other.matrix);
             other.aspect = 1.0f;
             ZeCameraSet(&other);
         },
         true, screenAspect},
        {"the record's aspect changed", [] { ZeCameraSetCurrentAspect(0.5f); }, true, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        Update();
        c.step();
        const uint32_t before = ZeCameraSerial();
        GameCameraRenderSet();
        EXPECT_EQ(ZeCameraSerial() != before, c.setAgain);
        const ZeMtx m = Matrix();
        EXPECT_EQ(memcmp(&m, GameCameraMatrix(), sizeof m), 0);
        ZeCamera current;
        ZeCameraGetCurrent(&current);
        EXPECT_FLOAT_EQ(current.aspect, c.aspect);
    }
}

TEST_F(GameCameraTest, APositionSeekOfFiveMovesTheEyeATenthPerFrame) {
    Update();
    objects[0].pos.x += 10.0f;
    Update();
    EXPECT_NEAR(Matrix().m[3][0], 11.0f, 1e-4f);
    Update();
    EXPECT_NEAR(Matrix().m[3][0], 11.0f + 0.9f, 1e-4f);
}

TEST_F(GameCameraTest, FreezeRules) {
    Update();
    const ZeMtx before = Matrix();
    objects[0].pos.x += 10.0f;
    // A pending level or mode change: nothing moves.
    NextLevel = 5;
    Update();
    NextLevel = -1;
    NextMode = 2;
    Update();
    NextMode = -1;
    const ZeMtx frozen = Matrix();
    EXPECT_EQ(memcmp(&before, &frozen, sizeof before), 0);
    // A faded world shows the fallback matrix (the identity).
    WorldFade = 0.5f;
    Update();
    ExpectRow(Matrix(), 3, 0.0f, 0.0f, 0.0f);
    ExpectRow(Matrix(), 2, 0.0f, 0.0f, 1.0f);
    WorldFade = 1.0f;
    // The cut-scene camera's new matrix is taken once.
    ZeMtxIdentity(&ZeGCutCameraMatrix);
    ZeGCutCameraMatrix.m[3][0] = 77.0f;
    ZeGCutCameraValid = 1;
    Update();
    EXPECT_EQ(ZeGCutCameraValid, 0);
    EXPECT_FLOAT_EQ(Matrix().m[3][0], 77.0f);
    EXPECT_FLOAT_EQ(CameraLastView.m[3][0], 77.0f);
    Update();
    EXPECT_NEAR(Matrix().m[3][0], 10.0f + 1.0f, 1e-4f);
}

TEST_F(GameCameraTest, ModeChoice) {
    ZePad pad{};
    struct Row {
        const char* name;
        std::function<void()> setUp;
        int mode;
    };
    auto scene = [this](std::vector<FixtureSpline> splines) { WorldA.scene = LoadSplines(splines); };
    const FixtureSpline titles{"titles_cam", {0, 5, -10, 0, 0, 0}};
    const Row rows[] = {
        {"nothing", [] {}, CAMERA_MODE_DEFAULT},
        {"rails and a player", [&] { Rails(); }, CAMERA_MODE_RAILS},
        {"rails without a player",
         [&] {
             Rails();
             PlayerSlots[0] = nullptr;
         },
         CAMERA_MODE_DEFAULT},
        {"a camera cut",
         [] {
             const ZeVec3 eye{0, 5, 0}, target{0, 0, 5};
             GameCameraCut(&eye, &target, 0.0f, 5.0f, 0.0f, 0.0f, 0, 1);
         },
         CAMERA_MODE_CUT},
        {"a cut before its start",
         [] {
             const ZeVec3 eye{0, 5, 0}, target{0, 0, 5};
             GameCameraCut(&eye, &target, 1.0f, 5.0f, 0.0f, 0.0f, 0, 1);
         },
         CAMERA_MODE_DEFAULT},
        {"the titles spline",
         [&] {
             Level(LEVEL_TITLES);
             scene({titles});
         },
         CAMERA_MODE_TITLES},
        {"a one-point titles spline",
         [&] {
             Level(LEVEL_TITLES);
             scene({{"titles_cam", {0, 5, -10}}});
         },
         CAMERA_MODE_DEFAULT},
        {"a following fixed view",
         [] {
             const ZeVec3 eye{0, 5, 0}, look{0, 0, 5};
             GameCameraFixedView(&eye, &look, 2.0f, 0.5f, 1);
         },
         CAMERA_MODE_FIXED},
        {"a fixed view in the first mode",
         [] {
             const ZeVec3 eye{0, 5, 0}, look{0, 0, 5};
             GameCameraFixedView(&eye, &look, 2.0f, 0.5f, 0);
         },
         CAMERA_MODE_FIXED},
        {"a fixed view in a later mode",
         [] {
             const ZeVec3 eye{0, 5, 0}, look{0, 0, 5};
             GameCameraFixedView(&eye, &look, 2.0f, 0.5f, 0);
             CurrentMode = 1;
         },
         CAMERA_MODE_DEFAULT},
        {"the side rail",
         [&] {
             Level(76);
             Rails(true);
             CameraLevel.sideRail = 1;
         },
         CAMERA_MODE_SIDE_RAIL},
        {"the side rail without a mid spline",
         [&] {
             Level(76);
             Rails();
             CameraLevel.sideRail = 1;
         },
         CAMERA_MODE_RAILS},
        {"the free camera", [&] { CameraFreePad = &pad; }, CAMERA_MODE_FREE},
        {"a status level", [&] { Level(LEVEL_STATUS); }, CAMERA_MODE_STATUS},
        {"the idle globals", [] { CameraLevel.idle[0] = CameraLevel.idle[1] = CameraLevel.idle[2] = 1; },
         CAMERA_MODE_IDLE},
        {"timed splines",
         [&] {
             scene({{"timed_cam_eye", {0, 5, 0, 10, 5, 0}}, {"timed_cam_look", {0, 0, 5}}});
             CameraLevel.timedSplines = 1;
         },
         CAMERA_MODE_TIMED},
        {"timed splines without the look spline",
         [&] {
             scene({{"timed_cam_eye", {0, 5, 0, 10, 5, 0}}});
             CameraLevel.timedSplines = 1;
         },
         CAMERA_MODE_DEFAULT},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Clean();
        Fresh();
        row.setUp();
        Update();
        EXPECT_EQ(GameCamera->mode, row.mode);
        EXPECT_EQ(GameCamera->miniCut, row.mode == CAMERA_MODE_CUT || row.mode == CAMERA_MODE_FIXED ? 1 : 0);
    }
    EXPECT_EQ(CameraLevel.timedSplines, 0);  // cleared without both splines
}

TEST_F(GameCameraTest, BlendsOnModeChange) {
    Update();  // default, snapped
    // Entering and leaving the idle sway: 1.0.
    CameraLevel.idle[0] = CameraLevel.idle[1] = CameraLevel.idle[2] = 1;
    Update();
    EXPECT_EQ(GameCamera->mode, CAMERA_MODE_IDLE);
    EXPECT_FLOAT_EQ(GameCamera->blendDuration, 1.0f);
    EXPECT_FLOAT_EQ(GameCamera->blendElapsed, 0.02f);
    CameraLevel.idle[2] = 0;
    Update();
    EXPECT_FLOAT_EQ(GameCamera->blendDuration, 1.0f);
    // Entering a cut: its blend-in time.
    const ZeVec3 eye{0, 5, 0}, target{0, 0, 5};
    GameCameraCut(&eye, &target, 0.0f, 0.1f, 0.7f, 0.3f, 0, 1);
    Update();
    EXPECT_EQ(GameCamera->mode, CAMERA_MODE_CUT);
    EXPECT_FLOAT_EQ(GameCamera->blendDuration, 0.7f);
    // The cut ends after its duration: its blend-out time.
    for (int i = 0; i < 5; ++i) Update();
    EXPECT_EQ(GameCamera->mode, CAMERA_MODE_DEFAULT);
    EXPECT_FLOAT_EQ(GameCamera->blendDuration, 0.3f);
    // Leaving a fixed view: its blend-out time, after its remaining time.
    GameCameraFixedView(&eye, &target, 3.0f, 0.4f, 0);
    Update();
    EXPECT_EQ(GameCamera->mode, CAMERA_MODE_FIXED);
    GameCameraCut(&eye, &target, 0.0f, 5.0f, 0.7f, 0.3f, 0, 1);
    Update();
    EXPECT_EQ(GameCamera->mode, CAMERA_MODE_CUT);
    EXPECT_FLOAT_EQ(GameCamera->blendDuration, 0.4f);
    EXPECT_NEAR(GameCamera->blendDelay, 3.0f - 0.02f, 1e-5f);
    EXPECT_FLOAT_EQ(GameCamera->blendElapsed, 0.0f);
    GameCameraReset(GameCamera);
    EXPECT_FLOAT_EQ(GameCamera->blendElapsed, GameCamera->blendDuration);
}

TEST_F(GameCameraTest, TheAreaCameraRunsWhileTheHubWaitingPageIsOpen) {
    WorldA.scene = LoadSplines({{"area_cam", {0, 5, -10, 0, 0, 0}}});
    AreaInfo area{};
    area.cameraSpline = ZeSplineFind(WorldA.scene, "area_cam");
    ASSERT_NE(area.cameraSpline, nullptr);
    CurrentAreaInfo = &area;
    GameMenuStartup();
    Update();
    EXPECT_EQ(GameCamera->mode, CAMERA_MODE_DEFAULT);
    GameMenuPush(13, -1);
    Update();
    EXPECT_EQ(GameCamera->mode, CAMERA_MODE_AREA);
    EXPECT_FLOAT_EQ(GameCamera->blendDuration, 1.5f);
    GameMenuReset();
    Update();
    EXPECT_NE(GameCamera->mode, CAMERA_MODE_AREA);
    GameMenuInterfaceReset();
    CurrentAreaInfo = nullptr;
}

// After the camera module's move the first mode start blends from the default view (behind and above the
// player) over the move's time, after its delay, instead of snapping; the move is used up by it.
TEST_F(GameCameraTest, TheModuleMoveBlendsTheFirstModeStartFromTheDefaultView) {
    const ZeVec3 eye{0, 5, 0}, target{0, 0, 5};
    GameCameraFixedView(&eye, &target, 100.0f, 0.4f, 0);
    CameraModuleMove(2.0f, 1.0f);
    Update();
    EXPECT_EQ(GameCamera->mode, CAMERA_MODE_FIXED);
    EXPECT_EQ(CameraSnapFlag, 0);
    EXPECT_FLOAT_EQ(GameCamera->blendDuration, 2.0f);
    EXPECT_NEAR(GameCamera->blendDelay, 1.0f - 0.02f, 1e-5f);
    ExpectRow(Matrix(), 3, 10.0f, 3.5f, 15.0f);
    for (int i = 0; i < 49; ++i) Update();  // the delay
    EXPECT_NEAR(GameCamera->eye.z, 15.0f, 1e-3f);
    for (int i = 0; i < 300; ++i) Update();
    ExpectRow(Matrix(), 3, 0.0f, 5.0f, 0.0f, 1e-2f);

    // The next first mode start snaps again.
    CameraModuleReset(0, 0);
    GameCameraFixedView(&eye, &target, 100.0f, 0.4f, 0);
    Update();
    EXPECT_EQ(CameraSnapFlag, 1);
}

// The side rail's progress: 100 x the players' mean distance along sock 0 (16 long) / its length; a player
// off the rail does not count; the far end ends the rail.
TEST_F(GameCameraTest, TheSideRailsProgressIsThePlayersMeanDistanceAlongTheRail) {
    Level(76);
    Rails(true);
    CameraLevel.sideRail = 1;
    GameObjectsUsed = 2;
    auto place = [&](int slot, float x) {
        objects[slot].pos = {x, 1.0f, 20.0f};
        SockPosUpdate(WorldA.rails, &objects[slot].pos, -1, 0, &objects[slot].railPos);
    };
    place(0, 10.0f);
    Update();
    ASSERT_EQ(GameCamera->mode, CAMERA_MODE_SIDE_RAIL);
    EXPECT_NEAR(CameraLevel.sideRailProgress, 62.5f, 1e-3f);
    Place(1, {4.0f, 1.0f, 20.0f});
    place(1, 4.0f);
    Update();
    EXPECT_NEAR(CameraLevel.sideRailProgress, 43.75f, 1e-3f);
    objects[1].railPos.sock = -1;
    Update();
    EXPECT_NEAR(CameraLevel.sideRailProgress, 62.5f, 1e-3f);
    EXPECT_EQ(CameraLevel.sideRailEnd, 0);
    place(0, 16.0f);
    Update();
    EXPECT_NEAR(CameraLevel.sideRailProgress, 100.0f, 1e-3f);
    EXPECT_EQ(CameraLevel.sideRailEnd, 1);
}

TEST_F(GameCameraTest, BlendTimeOfZeroSnaps) {
    Update();
    GameCamera->desiredEye = {1.0f, 2.0f, 3.0f};
    CameraBlendStart(GameCamera, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(GameCamera->eye.z, 3.0f);
    EXPECT_EQ(GameCamera->blendDuration, 0.0f);
    GameCameraBlend(GameCamera, 0.3f, 0.0f);
    EXPECT_FLOAT_EQ(GameCamera->blendDuration, 0.3f);
    EXPECT_FLOAT_EQ(GameCamera->blendStartEye.x, 1.0f);
}

TEST_F(GameCameraTest, ShakeLaw) {
    struct Row {
        float timeLeft, length, multiplier, speed, angle;
    };
    const float tau = 6.2831855f;
    const Row rows[] = {
        {1.0f, 1.0f, 1.0f, 1.0f, 0.0f},                                      // no time elapsed
        {0.9f, 1.0f, 1.0f, 1.0f, 546.0f * 0.9f * std::sin(tau * 3 * 0.1f)},  // 3 cycles in a second
        {0.9f, 1.0f, 2.0f, 1.0f, 2 * 546.0f * 0.9f * std::sin(tau * 3 * 0.1f)},
        {0.9f, 1.0f, 1.0f, 2.0f, 546.0f * 0.9f * std::sin(tau * 6 * 0.1f)},
        {0.075f, 0.1f, 1.0f, 1.0f, 546.0f * 0.075f},  // at least one cycle: a quarter of it
        {1.9f, 2.0f, 1.0f, 1.0f, 546.0f * 1.9f * std::sin(tau * 6 * 0.05f)},
        {0.0f, 0.0f, 1.0f, 1.0f, 0.0f},  // no length: no shake
    };
    for (const Row& row : rows)
        EXPECT_NEAR(CameraShakeAngle(row.timeLeft, row.length, row.multiplier, row.speed), row.angle, 1e-2f);

    // The frame's matrix is the view turned about its own x axis by that angle.
    Update();
    GameCameraShake(GameCamera, 2.0f, 1.0f, 1.0f);
    Update();
    const float angle = CameraShakeAngle(0.98f, 1.0f, 2.0f, 1.0f);
    const ZeVec3 view = {GameCamera->view.m[2][0], GameCamera->view.m[2][1], GameCamera->view.m[2][2]};
    const ZeVec3 shaken = {GameCamera->matrix.m[2][0], GameCamera->matrix.m[2][1], GameCamera->matrix.m[2][2]};
    EXPECT_NEAR(std::acos(ZeVec3Dot(&view, &shaken)), std::fabs(angle) * tau / 65536.0f, 2e-3f);
    EXPECT_FLOAT_EQ(Matrix().m[2][1], shaken.y);
    // A shake of no time does nothing.
    GameCameraShake(GameCamera, 2.0f, 0.0f, 1.0f);
    Update();
    EXPECT_EQ(memcmp(&GameCamera->view, &GameCamera->matrix, sizeof(ZeMtx)), 0);
}

TEST_F(GameCameraTest, JudderAndReset) {
    GameCameraJudder(GameCamera, -0.2f, 0, 0);
    EXPECT_FLOAT_EQ(GameCamera->shakeTime, 0.2f);
    EXPECT_FLOAT_EQ(GameCamera->shakeLength, 0.2f);
    EXPECT_EQ(GameCamera->shakeSign, 1);
    EXPECT_EQ(GameCamera->shakeAxis, 1);
    GameCameraJudder(GameCamera, 0.1f, 0, 0);
    EXPECT_EQ(GameCamera->shakeSign, 0);
    const ZeVec3 eye{0, 5, 0}, target{0, 0, 5};
    GameCameraCut(&eye, &target, 0.0f, 5.0f, 0.0f, 0.0f, 0, 1);
    Update();
    EXPECT_EQ(GameCamera->miniCut, 1);
    GameCameraReset(GameCamera);
    EXPECT_EQ(GameCamera->shakeTime, 0.0f);
    Update();
    EXPECT_EQ(GameCamera->miniCut, 0);
    // All zero cancels a cut.
    GameCameraCut(&eye, &target, 0.0f, 5.0f, 0.0f, 0.0f, 0, 1);
    GameCameraCut(nullptr, nullptr, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0);
    Update();
    EXPECT_EQ(GameCamera->mode, CAMERA_MODE_DEFAULT);
    EXPECT_EQ(GameCameraGet(), GameCamera);
}

TEST_F(GameCameraTest, AngleDeltaAndCompare) {
    EXPECT_EQ(AngleDelta(0x0010, 0xFFF0), -32);
    EXPECT_EQ(AngleDelta(0xFFF0, 0x0010), 32);
    EXPECT_EQ(AngleCompare(0x0010, 0xFFF0), 1);
    EXPECT_EQ(AngleCompare(0xFFF0, 0x0010), -1);
    EXPECT_EQ(AngleCompare(0x1234, 0x1234), 0);
    // The seek goes the short way through 0 and is not masked; a rate past the whole way takes the target.
    FrameTime = 0.5f;
    EXPECT_EQ(AngleSeek(0xFFF0, 0x0010, 1.0f), 0xFFF0 + 16);
    EXPECT_EQ(AngleSeek(0xFFF0, 0x0010, 4.0f), 0xFFF0 + 32);
    EXPECT_EQ(AngleSeek(0x0010, 0xFFF0, 1.0f), 0x0010 - 16);
}

TEST_F(GameCameraTest, RailsViewFollowsThePlayer) {
    Rails();
    const ZeVec3 eye = GameCamera->eye;
    Update();
    EXPECT_EQ(GameCamera->mode, CAMERA_MODE_RAILS);
    // The camera's own position is placed near the player, but no object keeps a rail position yet, so
    // the eye stays where it was.
    EXPECT_EQ(GameCamera->railPos.sock, 0);
    ExpectRow(Matrix(), 3, eye.x, eye.y, eye.z);
    // The characters code keeps the player's position on the rails.
    GameObjectsUsed = 1;
    SockPosUpdate(WorldA.rails, &objects[0].pos, -1, 0, &objects[0].railPos);
    ASSERT_EQ(objects[0].railPos.sock, 0);
    for (int i = 0; i < 200; ++i) Update();
    ExpectRow(Matrix(), 3, 10.0f, 4.0f, 14.0f, 1e-2f);
}

TEST_F(GameCameraTest, ChaseDistanceNeverJumps) {
    Rails();
    CurrentArea = 3;
    objects[0].yaw = 0;
    CameraLevel.raceSpeedThreshold = 0.5f;
    Update();
    EXPECT_NEAR(GameCamera->desiredEye.z, 20.0f - 3.0f, 1e-4f);
    CameraLevel.raceSpeedRatio = 1.0f;
    for (int i = 0; i < 25; ++i) Update();
    EXPECT_NEAR(GameCamera->desiredEye.z, 20.0f - 2.5f, 1e-3f);
    for (int i = 0; i < 30; ++i) Update();
    EXPECT_NEAR(GameCamera->desiredEye.z, 20.0f - 2.0f, 1e-3f);
    EXPECT_NEAR(GameCamera->desiredEye.y, 1.0f + 1.0f, 1e-4f);
    EXPECT_NEAR(GameCamera->lookAt.y, 1.5f, 1e-4f);
    // Camera tilt 0: no roll.
    EXPECT_EQ(GameCamera->roll, 0);
}

TEST_F(GameCameraTest, EditorFocusIsPlayerOne) {
    EXPECT_EQ(EditorFocusPosition(), &objects[0].pos);
    PlayerSlots[0] = nullptr;
    EXPECT_EQ(EditorFocusPosition(), nullptr);
    EXPECT_EQ(ZeCameraStickStep(nullptr, nullptr, 1, 0), 0);
}
