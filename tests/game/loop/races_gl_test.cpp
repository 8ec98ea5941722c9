// The dogfight's fighters on the real window (run under Xvfb by ctest; skipped without a display): a
// flying fighter is drawn with its special where the camera puts its position.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/levels/dogfight.h"
#include "support/gl_level_window.h"
#include "support/gl_window.h"
#include "support/level_text.h"
#include "support/scene_files.h"

namespace {

constexpr uint32_t kClear = 0xFF000000u;
constexpr float kHalf = 0.5f;  // the fighter model's half size

// A green square fighter model facing the camera, its instance far below the view, under the first
// fighter type's special name; a dark wall behind the flight.
FixtureScene FighterScene() {
    FixtureScene s;
    s.textureColours = {0xFF00FF00, 0xFF202030};
    s.materials = {{-1, int16_t(0x8000), 0, kGlUnlitBothFaces}, {-1, int16_t(0x8001), 0, kGlUnlitBothFaces}};
    const float h = kHalf, wall = 12.0f;
    s.objects = {
        GlBoxObject({GlQuad(0, {-h, -h, 0}, {-h, h, 0}, {h, -h, 0}, {h, h, 0})}, h),
        GlBoxObject({GlQuad(1, {-wall, -wall, 4}, {-wall, wall, 4}, {wall, -wall, 4}, {wall, wall, 4})}, wall),
    };
    s.instances = {{{0, -40, 0}, 0, 0x4, "fighter_model"}, {{0, 0, 0}, 1, 0x5, "wall"}};
    s.specials = {{0, DogfightContentNames.specials[DOGFIGHT_SPECIAL_FIGHTER0], {0, -40, 0}}};
    return s;
}

class RacesGlWindow : public GlLevelWindow {
protected:
    void TearDown() override {
        WorldA.dogfight = nullptr;
        GlLevelWindow::TearDown();
    }
    // One frame from the camera at (0, 0, -10) looking along +z: the scene, then what draw does.
    template <class Draw>
    void Frame(Draw draw) {
        GlWindowCameraAlongZ(-10.0f);
        ASSERT_EQ(ZeRndrBeginFrame(1), 1);
        ZeRndrClear(3, kClear, 1.0f);
        ZeGScnDrawInstances(WorldA.scene);
        draw();
        ZeRndrEndFrame();
        ASSERT_EQ(ZeRndrPresentFrame(1), 1);
        GlWindowReadBackBuffer();
    }
};

TEST_F(RacesGlWindow, AFlyingFighterShowsItsSpecialWhereTheCameraPutsIt) {
    LevelTextDesc text;
    text.head = "start_x=0 start_y=-20 start_z=0\n";
    ASSERT_NO_FATAL_FAILURE(StartStoryLevel(FighterScene(), WriteLevelText(text).text));
    auto block = std::make_unique<DogfightBlock>();
    WorldA.dogfight = block.get();
    DogfightReset(block.get());  // its scene set-up finds the specials
    ASSERT_NE(block->specials[DOGFIGHT_SPECIAL_FIGHTER0].scene, nullptr);
    DogfightFighter& f = block->fighters[0];
    ZeMtxIdentity(&f.matrix);
    const ZeVec3 at = {2.0f, 1.0f, 0.0f};
    f.matrix.m[3][0] = at.x, f.matrix.m[3][1] = at.y, f.matrix.m[3][2] = at.z;
    f.type = DOGFIGHT_TYPE_FIRST;
    f.active = 1;
    ASSERT_NO_FATAL_FAILURE(Frame([] { DogfightLevelDraw(); }));
    EXPECT_TRUE(ShowsAt(at, 0, 255, 0));
    EXPECT_FALSE(ShowsAt({at.x + 3.0f * kHalf, at.y, at.z}, 0, 255, 0));
    // An inactive record draws nothing.
    f.active = 0;
    ASSERT_NO_FATAL_FAILURE(Frame([] { DogfightLevelDraw(); }));
    EXPECT_FALSE(ShowsAt(at, 0, 255, 0));
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
}

}  // namespace
