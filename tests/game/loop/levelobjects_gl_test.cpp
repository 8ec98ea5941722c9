// A level's door and coin on the real window (run under Xvfb by ctest; skipped without a display): a level
// written to a data folder (a "stay_open" door whose green part an instance animation lifts out of its
// doorway, a coin placed by a "pickup0" special and drawn with the red slot-220 model, a blue wall behind
// both) is loaded and started, then drawn from a fixed camera. The door fills its doorway and the coin
// shows; a player put at the coin opens the door and collects the coin, and 2 s later both places show
// the wall.
#include <gtest/gtest.h>

#include "actors/gameobject.h"
#include "engine/scene/zegscn.h"
#include "frontend/hud/hud.h"
#include "game/camera/gamecamera.h"
#include "game/loop/doorway_level.h"
#include "game/objects/obstacle.h"
#include "game/objects/pickups.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/gl_level_window.h"
#include "support/gl_window.h"
#include "support/scene_files.h"

namespace {

constexpr uint32_t kClear = 0xFF000000u;
const ZeVec3 kDoorway = {0.0f, 0.0f, 0.0f};
const ZeVec3 kCoin = {4.0f, 0.0f, 0.0f};

// Green door part (its clip lifts it 8 up), the red coin model as two crossed quads (it spins about the
// vertical), the blue wall 4 behind; unlit materials drawing both faces.
FixtureScene DoorwayScene() {
    FixtureScene s;
    s.textureColours = {0xFF00FF00, 0xFFFF0000, 0xFF0000FF};
    s.materials = {{-1, int16_t(0x8000), 0, kGlUnlitBothFaces},
                   {-1, int16_t(0x8001), 0, kGlUnlitBothFaces},
                   {-1, int16_t(0x8002), 0, kGlUnlitBothFaces}};
    const float d = 2.0f, c = 0.6f, w = 12.0f;
    s.objects = {
        GlBoxObject({GlQuad(0, {-d, -d, 0}, {-d, d, 0}, {d, -d, 0}, {d, d, 0})}, d),
        GlBoxObject({GlQuad(1, {-c, -c, 0}, {-c, c, 0}, {c, -c, 0}, {c, c, 0}),
                     GlQuad(1, {0, -c, -c}, {0, c, -c}, {0, -c, c}, {0, c, c})},
                    c),
        GlBoxObject({GlQuad(2, {-w, -w, 4}, {-w, w, 4}, {w, -w, 4}, {w, w, 4})}, w),
    };
    s.instances = {{{kDoorway.x, kDoorway.y, kDoorway.z}, 0, 0x5, "door_part"},
                   {{kCoin.x, kCoin.y, kCoin.z}, 1, 0x5, "coin_place"},
                   {{0, -20, 0}, 1, 0x4, "coin_model"},
                   {{0, 0, 0}, 2, 0x5, "wall"}};
    s.specials = {{0, "door_part", {kDoorway.x, kDoorway.y, kDoorway.z}},
                  {1, "pickup0", {kCoin.x, kCoin.y, kCoin.z}},
                  {2, "pickup_220", {0, -20, 0}}};
    s.clips = 1;
    s.clipChannel = 1;
    s.clipTravel = 8.0f;
    s.instanceAnims = {{0, 0, 0x0, 1.0f, 0.0f}};
    return s;
}

class LevelObjectsGlWindow : public GlLevelWindow {
protected:
    void TearDown() override {
        for (GameObject*& slot : PlayerSlots) slot = nullptr;
        LeadCharacter = nullptr;
        GlLevelWindow::TearDown();
    }

    // One frame of what the loop runs for these objects, then the scene and the coin list drawn from the
    // camera at (0, 0, -10) looking along +z.
    void Frame() {
        FrameTime = 1.0f / 60.0f;
        ZeGScnAnimateScene(WorldA.scene, 1.0f);
        UpdateDoors(&WorldA);
        PickupListsUpdate(&WorldA);
        if (player) PickupStep(player);
        HudPanelSlotsUpdate();
        GlWindowCameraAlongZ(-10.0f);
        ASSERT_EQ(ZeRndrBeginFrame(1), 1);
        ZeRndrClear(3, kClear, 1.0f);
        ZeGScnDrawInstances(WorldA.scene);
        PickupListDraw(&WorldA, 0);
        ZeRndrEndFrame();
        ASSERT_EQ(ZeRndrPresentFrame(1), 1);
        GlWindowReadBackBuffer();
    }

    GameObject* player = nullptr;
};

TEST_F(LevelObjectsGlWindow, TheDoorOpensAndTheCoinGoesWhenThePlayerComes) {
    ASSERT_NO_FATAL_FAILURE(StartStoryLevel(DoorwayScene(), DoorwayLevelText()));
    // Only the player put at the coin comes near the door.
    if (GameCamera) GameCamera->position = {1000.0f, 1000.0f, 1000.0f};
    ASSERT_NE(FindLevelObject(&WorldA, "door"), nullptr) << reports.All();

    ASSERT_NO_FATAL_FAILURE(Frame());
    EXPECT_TRUE(ShowsAt(kDoorway, 0, 255, 0)) << "the door fills its doorway";
    EXPECT_TRUE(ShowsAt({kDoorway.x + 1.5f, kDoorway.y - 1.5f, 0.0f}, 0, 255, 0));
    EXPECT_TRUE(ShowsAt(kCoin, 255, 0, 0)) << "the coin shows";

    player = PlacePlayer(kCoin);
    ASSERT_NE(player, nullptr);
    ASSERT_NO_FATAL_FAILURE(Frame());
    const LevelObject* door = FindLevelObject(&WorldA, "door");
    EXPECT_TRUE(door->flags & LOF_FINISHED) << "the stay-open door latched open";

    for (int frame = 0; frame < 120; ++frame) ASSERT_NO_FATAL_FAILURE(Frame());
    EXPECT_EQ(player->control.collected, 10u) << "the coin reached the player's counter";
    EXPECT_TRUE(ShowsAt(kDoorway, 0, 0, 255)) << "the doorway shows the wall";
    EXPECT_TRUE(ShowsAt(kCoin, 0, 0, 255)) << "the coin is gone";
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
}

}  // namespace
