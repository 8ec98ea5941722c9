// A bolt on the real window (run under Xvfb by ctest; skipped without a display): a level whose scene
// holds the green bolt model under its special's name ("blasterbolt_green", the model of type 2) and a
// dark wall behind is loaded and started; a type-2 bolt fired across the view from a fixed camera shows
// where the camera puts it, half its length while it grows in, its whole length once grown, and it is
// retired once it has flown out of view although its time is not yet over.
#include <gtest/gtest.h>

#include "actors/combat/bolts.h"
#include "engine/scene/zegscn.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/gl_level_window.h"
#include "support/gl_window.h"
#include "support/level_text.h"
#include "support/scene_files.h"

namespace {

constexpr uint32_t kClear = 0xFF000000u;
constexpr float kHalfLength = 1.0f;  // the model's half length along its own y axis
constexpr float kHalfWidth = 0.3f;   // and its half width along its z axis
constexpr float kSpeed = 10.0f;      // units a second
constexpr float kTimeToLive = 5.0f;  // long enough to leave the view first
constexpr float kGrowTime = 0.1f;    // a bolt's grow-in along its length
const ZeVec3 kMuzzle = {-3.0f, 0.0f, 0.0f};

// The bolt model: a green quad along its y axis (the bolt's length), in its y-z plane, which a bolt
// flying along x turns to face a camera looking along z; its instance lies far below the view. The dark
// wall 4 behind the flight. Unlit materials drawing both faces.
FixtureScene BoltScene() {
    FixtureScene s;
    s.textureColours = {0xFF00FF00, 0xFF202030};
    s.materials = {{-1, int16_t(0x8000), 0, kGlUnlitBothFaces}, {-1, int16_t(0x8001), 0, kGlUnlitBothFaces}};
    const float l = kHalfLength, w = kHalfWidth, wall = 12.0f;
    s.objects = {
        GlBoxObject({GlQuad(0, {0, -l, -w}, {0, l, -w}, {0, -l, w}, {0, l, w})}, l),
        GlBoxObject({GlQuad(1, {-wall, -wall, 4}, {-wall, wall, 4}, {wall, -wall, 4}, {wall, wall, 4})}, wall),
    };
    s.instances = {{{0, -40, 0}, 0, 0x4, "bolt_model"}, {{0, 0, 0}, 1, 0x5, "wall"}};
    s.specials = {{0, "blasterbolt_green", {0, -40, 0}}};
    return s;
}

// Aims along +x: the matrix's third row (the bolt's forward) is x.
ZeMtx AimAlongX() {
    ZeMtx aim;
    ZeMtxIdentity(&aim);
    aim.m[0][0] = 0.0f, aim.m[0][2] = -1.0f;
    aim.m[2][0] = 1.0f, aim.m[2][2] = 0.0f;
    return aim;
}

class BoltGlWindow : public GlLevelWindow {
protected:
    void TearDown() override {
        BoltsReset();
        GlLevelWindow::TearDown();
    }

    // The bolts' flight over dt, then the scene and the bolts drawn from the camera at (0, 0, -10)
    // looking along +z.
    void Frame(float dt) {
        FrameTime = dt;
        CombatUpdate();
        GlWindowCameraAlongZ(-10.0f);
        ASSERT_EQ(ZeRndrBeginFrame(1), 1);
        ZeRndrClear(3, kClear, 1.0f);
        ZeGScnDrawInstances(WorldA.scene);
        BoltsDraw();
        ZeRndrEndFrame();
        ASSERT_EQ(ZeRndrPresentFrame(1), 1);
        GlWindowReadBackBuffer();
    }

    // Whether the picture shows the bolt's green at a distance along its flight from its centre.
    static ::testing::AssertionResult GreenAlong(const Bolt& bolt, float along) {
        return ShowsAt({bolt.position.x + along, bolt.position.y, bolt.position.z}, 0, 255, 0);
    }
};

TEST_F(BoltGlWindow, ATypeTwoBoltGrowsInShowsWhereItFliesAndIsRetiredOutOfView) {
    LevelTextDesc text;
    text.head = "start_x=0 start_y=-20 start_z=0\n";
    ASSERT_NO_FATAL_FAILURE(StartStoryLevel(BoltScene(), WriteLevelText(text).text));
    ASSERT_NE(GameSpecialSlot(14), nullptr) << "the type-2 bolt's model special";

    const ZeMtx aim = AimAlongX();
    const int index = BoltFire(nullptr, &kMuzzle, &aim, kSpeed, kTimeToLive, 0, 0, 2, 0);
    ASSERT_GE(index, 0);
    const Bolt& bolt = BoltPool()[index];

    // Half grown: the middle shows, three quarters of the half length out does not.
    ASSERT_NO_FATAL_FAILURE(Frame(kGrowTime * 0.5f));
    ASSERT_NEAR(bolt.age, kGrowTime * 0.5f, 1e-5f);
    EXPECT_NEAR(bolt.position.x, kMuzzle.x + kSpeed * bolt.age, 1e-3f) << "the bolt flies along its aim";
    EXPECT_TRUE(GreenAlong(bolt, 0.0f));
    EXPECT_TRUE(GreenAlong(bolt, -0.3f * kHalfLength));
    EXPECT_TRUE(GreenAlong(bolt, 0.3f * kHalfLength));
    EXPECT_FALSE(GreenAlong(bolt, -0.75f * kHalfLength));
    EXPECT_FALSE(GreenAlong(bolt, 0.75f * kHalfLength));
    EXPECT_TRUE(bolt.drawn);

    // Grown: its whole length.
    ASSERT_NO_FATAL_FAILURE(Frame(kGrowTime));
    EXPECT_TRUE(GreenAlong(bolt, -0.75f * kHalfLength));
    EXPECT_TRUE(GreenAlong(bolt, 0.75f * kHalfLength));
    EXPECT_FALSE(GreenAlong(bolt, -1.25f * kHalfLength));
    EXPECT_FALSE(GreenAlong(bolt, 1.25f * kHalfLength));

    // On across the view and out of it: retired there, its time not yet over.
    int frames = 0;
    while (bolt.active && frames++ < 120) ASSERT_NO_FATAL_FAILURE(Frame(1.0f / 30.0f));
    EXPECT_FALSE(bolt.active);
    EXPECT_GT(bolt.timeLeft, 0.0f);
    EXPECT_GT(bolt.position.x, 10.0f) << "it left by the view's right edge";
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
}

}  // namespace
