// The hub's 3D drawing on the real window (run under Xvfb by ctest; skipped without a display): the hub
// level written to a data folder with chapter one's model of a red, a green and a blue piece above its
// door, and the shop's four section icons before the shop's camera. With two pieces collected the red and
// green ones show at their places above the door and the blue one does not; on the shop's selector the
// section moved to stands higher than the one left.
#include <gtest/gtest.h>

#include "engine/scene/zegscn.h"
#include "frontend/hub/hubmodels.h"
#include "frontend/hub/shop.h"
#include "frontend/menus/apimenu.h"
#include "game/levels/hub.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/gamestate.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"
#include "support/capture.h"
#include "support/gl_level_window.h"
#include "support/gl_window.h"
#include "support/level_text.h"
#include "support/scene_files.h"

namespace {

constexpr uint32_t kClear = 0xFF000000u;
const ZeVec3 kDoor = {0.0f, -3.0f, 0.0f};
constexpr float kPiece = 0.5f, kIcon = 0.1f;

// Textures red, green, blue, yellow, cyan, magenta, white; a quad object per colour (the sections' icons
// yellow, cyan, magenta, yellow); the pieces' and the icons' instances stand far below, where the test
// never looks (only their specials are drawn).
FixtureScene HubScene() {
    FixtureScene s;
    s.textureColours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFFFFFFFF};
    for (int i = 0; i < 7; ++i) s.materials.push_back({-1, int16_t(0x8000 + i), 0, kGlUnlitBothFaces});
    for (int i = 0; i < 7; ++i) {
        const float h = i < 3 ? kPiece : kIcon;
        s.objects.push_back(GlBoxObject({GlQuad(i, {-h, -h, 0}, {-h, h, 0}, {h, -h, 0}, {h, h, 0})}, h));
    }
    const char* pieces[3] = {"reward_1_1_PosY_01", "reward_1_1_PosX_02", "reward_1_1_NegX_03"};
    for (int i = 0; i < 3; ++i) {
        const float x = float(i - 1) * 2.0f;
        s.instances.push_back({{x, -100.0f, 0.0f}, i, 0x4, pieces[i]});
        s.specials.push_back({i, pieces[i], {x, 0.0f, 0.0f}});
    }
    const char* icons[4] = {"info", "shop_portrait", "tool_box", "shop_question"};
    for (int i = 0; i < 4; ++i) {
        s.instances.push_back({{0.0f, -100.0f, 0.0f}, 3 + (i % 3), 0x4, icons[i]});
        s.specials.push_back({3 + i, icons[i], {0.0f, -100.0f, 0.0f}});
    }
    // The door's part and the shop's camera (at the window camera's place, looking along +z).
    s.instances.push_back({{kDoor.x, kDoor.y, kDoor.z}, 6, 0x4, "door_part"});
    s.specials.push_back({7, "door_part", {kDoor.x, kDoor.y, kDoor.z}});
    s.instances.push_back({{0.0f, 0.0f, -10.0f}, 6, 0x4, "shop_cam"});
    s.specials.push_back({8, "shop_cam", {0.0f, 0.0f, -10.0f}});
    return s;
}

class HubGlWindow : public GlLevelWindow {
protected:
    void StartHub() {
        dir.Write("levels/hub/hub.gsc", WriteGsc(HubScene()).bytes);
        LevelTextDesc text;
        text.blocks.push_back({"obstacle", {{"obj=", Quoted("door_part")}, {"name=", Quoted("1_1")}}});
        dir.Write("levels/hub/hub_settings.txt", WriteLevelText(text).text);
        GameStateNew(&GameState);
        GameState.areas[0].piecesCollected = 2;
        WorldSetLevel(&WorldA, LEVEL_HUB);
        WorldInfo = &WorldA;
        CurrentLevel = LEVEL_HUB;
        CurrentArea = AREA_HUB;
        LoadLevel(&WorldA);
        ASSERT_EQ(WorldA.loaded, 1) << reports.All();
        StartLevel(&WorldA);
    }
    void TearDown() override {
        HubShop.inShop = 0;
        GameStateNew(&GameState);
        GlLevelWindow::TearDown();
    }
};

TEST_F(HubGlWindow, CollectedPiecesFloatAboveTheDoorAndTheChosenSectionStandsHigher) {
    ASSERT_NO_FATAL_FAILURE(StartHub());
    ASSERT_NE(AreaTable[0].doorObject, nullptr) << reports.All();
    ASSERT_NE(WorldA.chapterModels[0], nullptr);
    GlWindowCameraAlongZ(-10.0f);
    ASSERT_NO_FATAL_FAILURE(GlWindowFrame(kClear, [] { HubChapterModelsDraw(); }));
    // Angles and bob start at the area's number, 0: the pieces stand 0.5 above the door, unturned.
    const float y = kDoor.y + 0.5f;
    EXPECT_TRUE(ShowsAt({-2.0f, y, kDoor.z}, 255, 0, 0)) << "the first piece";
    EXPECT_TRUE(ShowsAt({0.0f, y, kDoor.z}, 0, 255, 0)) << "the second piece";
    EXPECT_TRUE(ShowsAt({2.0f, y, kDoor.z}, 0, 0, 0)) << "the third is not collected";

    // The shop's selector: right from section 0 to 1, and the transition's time.
    HubShop.inShop = 1;
    GameMenuLevel level{};
    ShopPageUpdate(&level);
    level.rightPressed = 1;
    ShopPageUpdate(&level);
    level.rightPressed = 0;
    FrameTime = 1.0f / 60.0f;
    for (int i = 0; i < 12; ++i) ShopPageUpdate(&level);
    ASSERT_EQ(Shop.section, 1);
    ASSERT_NO_FATAL_FAILURE(GlWindowFrame(kClear, [] { ShopRender3D(); }));
    // Icons stand 3 ahead of the shop's camera at x -0.9 and -0.3: the chosen one raised to -0.25, the
    // one left back at -0.45.
    const float z = -7.0f;
    EXPECT_TRUE(ShowsAt({-0.3f, -0.25f, z}, 0, 255, 255)) << "the chosen section, raised";
    EXPECT_TRUE(ShowsAt({-0.3f, -0.45f - 0.12f, z}, 0, 0, 0)) << "not at rest";
    EXPECT_TRUE(ShowsAt({-0.9f, -0.45f, z}, 255, 255, 0)) << "its neighbour at rest";
    EXPECT_TRUE(ShowsAt({-0.9f, -0.25f + 0.12f, z}, 0, 0, 0)) << "not raised";
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
}

}  // namespace
