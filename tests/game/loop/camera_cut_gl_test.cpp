// A script's camera cut on the real window (run under Xvfb by ctest; skipped without a display): the whole
// program runs with its window over a data folder the writers made, and the level's own script cuts to
// the view from the "camspot" locator onto the special object "marker", a bright box far from the start;
// a second later it hides the marker. The picture read back shows the box where our projection of the
// cut camera puts it, the window's centre, and later the background there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/zemath.h"
#include "engine/render/zecamera.h"
#include "game/world/gameflow.h"
#include "platform/backend.h"
#include "support/ai2_file.h"
#include "support/ai_script.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/gl_window.h"
#include "support/level_folder.h"
#include "support/scene_files.h"

namespace {

constexpr int kLevel = 2;  // "c01_a"
const ZeVec3 kMarker = {30.0f, 5.0f, 34.0f};
const ZeVec3 kCamSpot = {27.0f, 7.0f, 26.0f};
constexpr int kCutFrame = 40;    // the cut is on, the marker shown
constexpr int kHiddenFrame = 140;  // a second after the cut the script hid the marker

FixtureGeometry Quad(ZeVec3 a, ZeVec3 b, ZeVec3 c, ZeVec3 d) {
    FixtureGeometry g;
    g.vertices = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}, {d.x, d.y, d.z}};
    g.indices = {0, 1, 2, 3};
    return g;
}

// The yellow marker box (unlit, both faces drawn) and its special.
FixtureScene MarkerScene() {
    FixtureScene s;
    s.textureColours = {0xFFFFFF00};
    const uint32_t unlit = 2u << 12 | 2u << 16;
    s.materials = {{-1, int16_t(0x8000), 0, unlit}};
    const float h = 0.8f;
    FixtureObject box;
    box.geometries = {Quad({-h, -h, -h}, {-h, h, -h}, {h, -h, -h}, {h, h, -h}),
                      Quad({-h, -h, h}, {-h, h, h}, {h, -h, h}, {h, h, h}),
                      Quad({-h, -h, -h}, {-h, h, -h}, {-h, -h, h}, {-h, h, h}),
                      Quad({h, -h, -h}, {h, h, -h}, {h, -h, h}, {h, h, h}),
                      Quad({-h, h, -h}, {-h, h, h}, {h, h, -h}, {h, h, h}),
                      Quad({-h, -h, -h}, {-h, -h, h}, {h, -h, -h}, {h, -h, h})};
    for (int axis = 0; axis < 3; ++axis) box.boxMin[axis] = -h, box.boxMax[axis] = h;
    s.objects = {box};
    s.instances = {{{kMarker.x, kMarker.y, kMarker.z}, 0, 0x5, "marker_box"}};
    s.specials = {{0, "marker", {kMarker.x, kMarker.y, kMarker.z}}};
    return s;
}

bool Yellow(GlWindowPixel p) { return p.r > 200 && p.g > 200 && p.b < 80; }

std::string Describe(GlWindowPixel p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

class CameraCutGlWindow : public GameRunTest {
protected:
    void SetUp() override {
        if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
        GameRunTest::SetUp();
        WithoutBloomAndToneMapping();
        const uint8_t top[3] = {20, 30, 90}, bottom[3] = {20, 30, 90};
        LevelFolder level = LevelFolderTypical("chapter01", "c01_a", top, bottom, 0);
        level.scene = WriteGsc(MarkerScene()).bytes;
        level.settings = "start_x=0 start_y=0.5 start_z=-5\n" + level.settings;
        Ai2Description ai;
        ai.paths = {Ai2LinePath(2, "walk")};
        Ai2Locator spot;
        spot.name = "camspot";
        spot.x = kCamSpot.x, spot.y = kCamSpot.y, spot.z = kCamSpot.z;
        ai.locators = {spot};
        AiScriptDescription script;
        script.states = {
            AiScriptState("Base", {{"CameraCut", {"tgt_obj=marker", "cam_locator=camspot"}}, {"Idle", {}}},
                          {AiScriptGoto("Timer", ">", "1", "Hide")}),
            AiScriptState("Hide", {{"SetVisibility", {"name=marker", "FALSE"}}, {"Idle", {}}})};
        LevelFolderAddAi(&level, Ai2Write(ai).bytes, {{"level", AiScriptWrite(script).text}});
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    }

    // The picture the last frame presented, with the camera it left set: where that camera puts the
    // marker, and what the window's centre shows.
    void Look(int frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        ASSERT_EQ(CurrentLevel, kLevel);
        GlWindowReadBackBuffer();
        ZeVec4 screen;
        ZeCameraToScreen4(&screen, &kMarker, 1, nullptr);
        ASSERT_GT(screen.w, 0.0f) << "the marker is behind the camera";
        const float x = screen.x / screen.w, y = screen.y / screen.w;
        EXPECT_NEAR(x, kGlWindowWidth / 2.0f, 2.0f) << "the cut camera looks at the marker";
        EXPECT_NEAR(y, kGlWindowHeight / 2.0f, 2.0f);
        const GlWindowPixel centre = GlWindowRead(int(x), int(y));
        // Beside the box, further from the centre than its corners can reach: the background.
        const GlWindowPixel beside = GlWindowRead(8, int(y));
        if (frame == kCutFrame) {
            EXPECT_TRUE(Yellow(centre)) << Describe(centre);
            EXPECT_FALSE(Yellow(beside)) << Describe(beside);
            float cx = 0, cy = 0;
            EXPECT_GT(GlWindowColourCentre(255, 255, 0, &cx, &cy), 100) << "the box covers a patch";
            EXPECT_NEAR(cx, x, 3.0f);
            EXPECT_NEAR(cy, y, 3.0f);
        } else {
            EXPECT_FALSE(Yellow(centre)) << Describe(centre);
            EXPECT_TRUE(GlWindowNear(centre, beside.r, beside.g, beside.b))
                << Describe(centre) << " against " << Describe(beside);
        }
        ++looked;
    }

    int looked = 0;
};

TEST_F(CameraCutGlWindow, TheCutShowsTheMarkerAtTheCentreUntilTheScriptHidesIt) {
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "Frame" && (value == kCutFrame || value == kHiddenFrame)) Look(value);
    };
    ReportCapture capture;
    ASSERT_EQ(RunGameHeadless(WindowRunOptions(kHiddenFrame + 1, "c01_a")), 0) << capture.All();
    EXPECT_EQ(looked, 2);
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
}

}  // namespace
