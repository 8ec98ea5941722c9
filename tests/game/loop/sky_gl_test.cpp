// The level's sky on the real window (run under Xvfb by ctest; skipped without a display): the scene's
// special "sky", a green box around the camera, fills the corners of the frame while the level (a red quad
// ahead) is drawn in front of it; the sky has left the scene's own draw.
#include <gtest/gtest.h>

#include "engine/render/zerndr.h"
#include "game/world/flowservices.h"
#include "support/gl_level_window.h"
#include "support/level_text.h"

namespace {

constexpr uint32_t kClear = 0xFF000000u;

// A green box of half 50 about its origin (the sky) and a red quad at the origin facing the camera; unlit
// materials drawing both faces.
FixtureScene SkyScene() {
    FixtureScene s;
    s.textureColours = {0xFF00FF00, 0xFFFF0000};
    s.materials = {{-1, int16_t(0x8000), 0, kGlUnlitBothFaces}, {-1, int16_t(0x8001), 0, kGlUnlitBothFaces}};
    const float h = 50.0f, q = 1.0f;
    s.objects = {
        GlBoxObject({GlQuad(0, {-h, -h, h}, {-h, h, h}, {h, -h, h}, {h, h, h}),
                     GlQuad(0, {-h, -h, -h}, {-h, h, -h}, {-h, -h, h}, {-h, h, h}),
                     GlQuad(0, {h, -h, -h}, {h, h, -h}, {h, -h, h}, {h, h, h}),
                     GlQuad(0, {-h, h, -h}, {-h, h, h}, {h, h, -h}, {h, h, h}),
                     GlQuad(0, {-h, -h, -h}, {-h, -h, h}, {h, -h, -h}, {h, -h, h})},
                    h),
        GlBoxObject({GlQuad(1, {-q, -q, 0}, {-q, q, 0}, {q, -q, 0}, {q, q, 0})}, q),
    };
    s.instances = {{{0, 0, 0}, 0, 0x5, "sky_box"}, {{0, 0, 0}, 1, 0x5, "ahead"}};
    s.specials = {{0, "sky"}};
    return s;
}

class SkyGlWindow : public GlLevelWindow {};

TEST_F(SkyGlWindow, TheSkyFillsTheCornersBehindTheLevel) {
    LevelTextDesc text;
    text.head = "start_x=0 start_y=0 start_z=-20\n";
    ASSERT_NO_FATAL_FAILURE(StartStoryLevel(SkyScene(), WriteLevelText(text).text));
    ASSERT_NE(WorldA.sky.scene.get(), nullptr) << reports.All();
    GlWindowCameraAlongZ(-10.0f);
    ASSERT_NO_FATAL_FAILURE(GlWindowFrame(kClear, [] {
        SkyDraw(&WorldA);
        ZeGScnDrawInstances(WorldA.scene);
    }));
    for (const auto& corner : {std::pair{4, 4}, std::pair{kGlWindowWidth - 5, 4}, std::pair{4, kGlWindowHeight - 5},
                               std::pair{kGlWindowWidth - 5, kGlWindowHeight - 5}})
        EXPECT_TRUE(Shows(corner.first, corner.second, 0, 255, 0)) << "the sky";
    EXPECT_TRUE(Shows(kGlWindowWidth / 2, kGlWindowHeight / 2, 255, 0, 0)) << "the level in front";

    // Without the sky's own draw the corners show the clear colour: the scene no longer draws the box it
    // stands in.
    ASSERT_NO_FATAL_FAILURE(GlWindowFrame(kClear, [] { ZeGScnDrawInstances(WorldA.scene); }));
    EXPECT_TRUE(Shows(4, 4, 0, 0, 0));
}

}  // namespace
