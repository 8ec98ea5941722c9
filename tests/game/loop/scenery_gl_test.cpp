// The moving scenery and its editors on the real window (run under Xvfb by ctest; skipped without a
// display): the Object Editor's marker of the selected object where the object projects, white and then
// green in particle mode; the lift drawn higher once it has risen; the cube-map dump's camera drawing the
// floor in its downward face and the clear colour in its upward one.
#include <gtest/gtest.h>

#include "editors/objects/animeditor.h"
#include "editors/objects/editcursor.h"
#include "editors/objects/objectedit.h"
#include "editors/objects/objecteditor.h"
#include "engine/render/zecamera.h"
#include "engine/render/zerndr.h"
#include "game/camera/gamecamera.h"
#include "support/gl_level_window.h"
#include "support/level_text.h"
#include "support/objects_file.h"

namespace {

constexpr uint32_t kClear = 0xFF000000u;
constexpr float kRise = 3.0f;

// A red lift facing the camera at the origin, a blue wall 4 behind it, a yellow floor 2 below; unlit
// materials drawing both faces.
FixtureScene LiftScene() {
    FixtureScene s;
    s.textureColours = {0xFFFF0000, 0xFF0000FF, 0xFFFFFF00};
    s.materials = {{-1, int16_t(0x8000), 0, kGlUnlitBothFaces},
                   {-1, int16_t(0x8001), 0, kGlUnlitBothFaces},
                   {-1, int16_t(0x8002), 0, kGlUnlitBothFaces}};
    const float l = 1.0f, w = 12.0f, f = 20.0f;
    s.objects = {
        GlBoxObject({GlQuad(0, {-l, -l, 0}, {-l, l, 0}, {l, -l, 0}, {l, l, 0})}, l),
        GlBoxObject({GlQuad(1, {-w, -w, 4}, {-w, w, 4}, {w, -w, 4}, {w, w, 4})}, w),
        GlBoxObject({GlQuad(2, {-f, -2, -f}, {-f, -2, f}, {f, -2, -f}, {f, -2, f})}, f),
    };
    s.instances = {{{0, 0, 0}, 0, 0x5, "lift01"}, {{0, 0, 0}, 1, 0x5, "wall"}, {{0, 0, 0}, 2, 0x5, "floor"}};
    return s;
}

class SceneryGlWindow : public GlLevelWindow {
protected:
    void SetUp() override {
        GlLevelWindow::SetUp();
        if (IsSkipped()) return;
        // The level's lift: up 3 in 10 frames, once.
        ObjectsFileDesc objects;
        ObjectDesc lift;
        lift.type = 0;
        lift.waypoints = {WaypointDesc{{0, 0, 0}, 0.5f, {0, 0, 0}, 10}, WaypointDesc{{0, kRise, 0}}};
        lift.animSpeed = 1.0f;
        lift.continuousAtStart = 0;
        objects.objects = {lift};
        dir.Write("levels/chapter01/c01_a.obj", ObjectsFile(objects).bytes);
        LevelTextDesc text;
        text.head = "start_x=0 start_y=0 start_z=-20\n";
        ASSERT_NO_FATAL_FAILURE(StartStoryLevel(LiftScene(), WriteLevelText(text).text));
        ASSERT_TRUE(ObjectEditInUse(0)) << reports.All();
    }
    void TearDown() override {
        if (ObjectEditor.options) ObjectEditorDef.closeWindow();
        if (AnimEditor.options) AnimEditorDef.closeWindow();
        GlLevelWindow::TearDown();
    }
    // The scene, then what draw adds over it, from the camera at (0, 0, -10) looking along +z.
    template <typename Draw>
    void Frame(Draw draw) {
        GlWindowCameraAlongZ(-10.0f);
        ASSERT_NO_FATAL_FAILURE(GlWindowFrame(kClear, [&] {
            ZeGScnDrawInstances(WorldA.scene);
            ZeRndrFlush();  // the world first: the editors' overlay is drawn over it
            draw();
        }));
    }
};

TEST_F(SceneryGlWindow, TheSelectedObjectsMarkerShowsWhereItIsInTheModesColour) {
    ObjectEditorDef.open();
    ObjectEditorDef.enter();
    const ZeVec3 away{0, 0, -20};  // the cursor's white lines behind the camera
    EditorCursorSet(&away);
    ObjectEditor.selected = 0;
    const ZeVec3 at = ObjectEditPosition(0);
    // The marker is a wire box of 0.5: its lines centre where the object projects.
    struct Case {
        int particleMode;
        int r, g, b;
    };
    for (const Case& c : {Case{0, 255, 255, 255}, Case{1, 0, 255, 0}}) {
        ObjectEditor.particleMode = c.particleMode;
        GlWindowCameraAlongZ(-10.0f);
        const ZeVec3 screen = GlWindowScreenOf(at);
        ASSERT_NO_FATAL_FAILURE(Frame([] { ObjectEditorDef.draw(); }));
        float x = -1, y = -1;
        const int count = GlWindowColourCentre(c.r, c.g, c.b, &x, &y);
        EXPECT_GT(count, 20) << c.particleMode;
        EXPECT_NEAR(x, screen.x, 3.0f) << c.particleMode;
        EXPECT_NEAR(y, screen.y, 3.0f) << c.particleMode;
    }
}

TEST_F(SceneryGlWindow, TheLiftIsDrawnHigherOnceItHasRisen) {
    ASSERT_NO_FATAL_FAILURE(Frame([] {}));
    EXPECT_TRUE(ShowsAt({0, 0, 0}, 255, 0, 0));
    EXPECT_TRUE(ShowsAt({0, kRise, 0}, 0, 0, 255));
    for (int frame = 0; frame < 12; ++frame) ObjectEditorObjectsUpdate(1.0f);
    ASSERT_NO_FATAL_FAILURE(Frame([] {}));
    EXPECT_TRUE(ShowsAt({0, kRise, 0}, 255, 0, 0)) << "risen";
    EXPECT_TRUE(ShowsAt({0, 0, 0}, 0, 0, 255)) << "the wall where it stood";
}

TEST_F(SceneryGlWindow, TheDumpCameraShowsTheFloorBelowAndTheClearColourAbove) {
    AnimEditorDef.open();
    AnimEditorDef.enter();
    const ZeVec3 at{0, 0, -5};
    EditorCursorSet(&at);
    ZeCamera* game = ZeCameraSelected();
    AnimEditCubeMapBegin(0);
    ASSERT_NE(AnimEditor.dumpCamera, nullptr);
    ZeCameraSetCurrent(AnimEditor.dumpCamera);
    struct Face {
        int a;
        bool floor;
    };
    for (const Face& face : {Face{0x4000, true}, Face{0xc000, false}}) {
        AnimEditSetViewAngles(face.a, 0);
        // The game's render set writes its own record; the frame is drawn from the selected dump camera.
        GameCameraRenderSet();
        ASSERT_NO_FATAL_FAILURE(GlWindowFrame(kClear, [] { ZeGScnDrawInstances(WorldA.scene); }));
        EXPECT_TRUE(Shows(kGlWindowWidth / 2, kGlWindowHeight / 2, face.floor ? 255 : 0, face.floor ? 255 : 0, 0))
            << face.a;
    }
    ZeCameraSetCurrent(game);
}

}  // namespace
