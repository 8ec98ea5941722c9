// Portal rooms of creatures: the room a snap finds, and placement by the walk of the world's portal record
// (flagsA bit 25; bit 26 finds a moving object's room again; room -1 counts as seen).
#include "actors/creaturedraw.h"
#include "actors_fixture.h"
#include "engine/core/zemath.h"
#include "engine/render/zecamera.h"
#include "engine/render/zeportalroom.h"
#include "engine/render/zeviewport.h"
#include "game/world/worldportals.h"

// portal_rooms_fixture.cpp
uint8_t* PortalRoomsInstall(void* sceneRecord);
void PortalRoomsSwitch(int on);

namespace {

class PortalRooms : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        ZeViewportInit();
        ZeCameraStackReset();
        PortalRoomsSwitch(1);
        scene = static_cast<ZeGScn*>(ZE_ALLOC(int(sizeof(ZeGScn))));
        memset(scene, 0, sizeof *scene);
        payload = PortalRoomsInstall(scene);
        ASSERT_NE(payload, nullptr);
        savedWorld = WorldInfo;
        WorldInfo = &WorldA;
        WorldA.scene = scene;
        WorldA.portals = WorldPortalsMake(nullptr, scene, &top, end);
        ASSERT_NE(WorldA.portals, nullptr);
    }
    void TearDown() override {
        WorldA.scene = nullptr;
        WorldA.portals = nullptr;
        WorldInfo = savedWorld;
        PortalRoomsSwitch(1);
        ZE_FREE(payload);
        ZE_FREE(scene);
        ActorsTest::TearDown();
    }
    // The camera at z = 2 in room 0, looking along +z (through the portal) or -z (away from it); the world's
    // walk follows, as the game camera's end of frame runs it.
    static void View(bool towardThePortal) {
        ZeCamera camera{};
        ZeMtxIdentity(&camera.matrix);
        if (!towardThePortal) camera.matrix.m[0][0] = camera.matrix.m[2][2] = -1.0f;
        camera.matrix.m[3][2] = 2.0f;
        camera.fov = 1.5f;
        camera.aspect = 1.0f;
        camera.nearPlane = 0.5f;
        camera.farPlane = 100.0f;
        camera.viewScale = {1, 1, 1};
        ZeCameraSet(&camera);
        WorldPortalsWalk(WorldA.portals);
    }
    static bool PlacedNow(const GameObject* object) { return !(object->kindFlags & GOK_NOT_PLACED); }

    ZeGScn* scene = nullptr;
    uint8_t* payload = nullptr;
    struct WorldInfo* savedWorld = nullptr;
};

TEST_F(PortalRooms, AnObjectWhoseRoomTheWalkDidNotReachIsNotPlaced) {
    LoadType(0, {ANIMSLOT_IDLE});
    GameObject* near = Make(0, {0, 0, 5});
    GameObject* far = Make(0, {0, 0, 15});
    GameObject* farUnmarked = Make(0, {0, 0, 15});
    GameObject* outside = Make(0, {50, 0, 5});
    ASSERT_TRUE(near && far && farUnmarked && outside);
    for (GameObject* object : {near, far, farUnmarked, outside}) CreatureSnapRefresh(object);
    EXPECT_EQ(near->roomId, 0);
    EXPECT_EQ(far->roomId, 1);
    EXPECT_EQ(outside->roomId, -1);
    near->flagsA |= GOA_PORTAL_VISIBILITY;
    far->flagsA |= GOA_PORTAL_VISIBILITY;
    outside->flagsA |= GOA_PORTAL_VISIBILITY;

    // Looking away from the portal: room 1 is not reached.
    View(false);
    CreaturesMatrixUpdate();
    EXPECT_TRUE(PlacedNow(near));
    EXPECT_FALSE(PlacedNow(far));
    EXPECT_EQ(far->onScreen, 0);
    EXPECT_TRUE(PlacedNow(farUnmarked)) << "without bit 25 the walk does not decide";
    EXPECT_TRUE(PlacedNow(outside)) << "room -1 counts as seen";

    // Through the portal: room 1 is reached.
    View(true);
    CreaturesMatrixUpdate();
    EXPECT_TRUE(PlacedNow(far));
    EXPECT_EQ(far->onScreen, 1);

    // Away again, the far one walks into room 0: with bit 26 its room is found again unless it is at rest.
    View(false);
    far->at = far->pos = {0, 0, 8};
    far->stateFlags |= GOS_AT_REST;
    far->flagsA |= GOA_ROOM_EVERY_FRAME;
    CreaturesMatrixUpdate();
    EXPECT_FALSE(PlacedNow(far)) << "at rest: the stored room 1 holds";
    far->stateFlags &= ~GOS_AT_REST;
    CreaturesMatrixUpdate();
    EXPECT_EQ(far->roomId, 0);
    EXPECT_TRUE(PlacedNow(far));

    // Portals switched off: every room counts as seen.
    far->at = far->pos = {0, 0, 15};
    PortalRoomsSwitch(0);
    View(false);
    CreaturesMatrixUpdate();
    EXPECT_TRUE(PlacedNow(far));
}

}  // namespace
