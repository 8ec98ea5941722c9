// A character made by AddCreature, posed by a clip, placed by CreaturesMatrixUpdate and drawn by
// GameObjectsDraw through the OpenGL back end into the program's window (run under Xvfb by ctest; skipped
// without a display): its second joint's quad shows where the pose and the yaw put it, and once shattered
// its two pieces show its colours where their flight puts them. A type's preview, drawn with no object,
// shows the same body where its place and yaw put it. Over reflective ground and a floor of FX kind 147 its
// mirror image shows in the floor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "actors/animslot.h"
#include "actors/blobshadow.h"
#include "actors/chartypes.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/creatureupdate.h"
#include "actors/gameai/gameai.h"
#include "actors/gameobject.h"
#include "actors/hits.h"
#include "actors/parts/parts.h"
#include "engine/core/zecarve.h"
#include "engine/core/zehooks.h"
#include "engine/core/zemem.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "engine/render/zeviewport.h"
#include "engine/scene/apiobject.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zeghg.h"
#include "engine/scene/zegscn.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "support/anim_files.h"
#include "support/capture.h"
#include "support/gl_window.h"
#include "support/scene_files.h"
#include "support/two_joint_character.h"
#include "support/two_joint_model.h"

namespace {

constexpr uint32_t kClear = 0xFF404040u;
constexpr int kBufferBytes = 2 << 20;

class CreatureGlWindow : public TwoJointCharacterWindow {
protected:
    CreatureGlWindow() : TwoJointCharacterWindow(kBufferBytes) {}
    void SetUp() override {
        TwoJointCharacterWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        GlWindowCameraAlongZ(-10.0f);
    }

    // The two-joint character at the origin, idling with joint 1 lifted to (3, 2, 0).
    GameObject* TwoJointCharacter() { return AddTwoJointCharacter({0, 0, 0}, {ANIMSLOT_IDLE}, 0); }

    // Draws one frame of what draw draws and reads the window back.
    template <typename Draw>
    void Frame(Draw draw) {
        GlWindowFrame(kClear, draw);
    }
};

TEST_F(CreatureGlWindow, TheSecondJointShowsWherePoseAndYawPutIt) {
    GameObject* character = TwoJointCharacter();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(character->anim.playSlot, ANIMSLOT_IDLE);

    // Rotation order 2 turns the model half a turn and then by the yaw, about y: joint 1's place is
    // (3, 2, 0) so turned; the quads face the camera enough at 0 and at 45 degrees.
    const ZeVec3 posed = {3.0f, 2.0f, 0.0f};
    for (const int yaw : {0, 0x2000}) {
        character->yaw = static_cast<int16_t>(yaw);
        ZeVec3 joint1;
        ZeVec3RotateY(&joint1, &posed, yaw + 0x8000);
        const ZeVec3 mirrored = {-joint1.x, joint1.y, joint1.z};
        CreaturesMatrixUpdate();
        Frame([] { GameObjectsDraw(); });
        EXPECT_EQ(character->onScreen, 1) << yaw;
        EXPECT_TRUE(ShowsAt({0.0f, 0.0f, 0.0f}, 255, 0, 0)) << "joint 0 at yaw " << yaw;
        EXPECT_TRUE(ShowsAt(joint1, 0, 255, 0)) << "joint 1 at yaw " << yaw;
        EXPECT_TRUE(ShowsAt(mirrored, 0x40, 0x40, 0x40)) << "nothing on the other side at yaw " << yaw;
    }
}

TEST_F(CreatureGlWindow, AShatteredCharactersPiecesShowItsColoursWhereTheirFlightPutsThem) {
    GameObject* character = TwoJointCharacter();
    ASSERT_NE(character, nullptr);
    CreaturesMatrixUpdate();
    PartsReset();
    GameRandReset();
    GameObjectShatter(character, -1, -1, 1);
    character->stateFlags &= ~GOS_ACTIVE;  // only the pieces are drawn
    for (int f = 0; f < 30; ++f) PartUpdate(1.0f / 60.0f);
    // Each piece by the quad it copies: the red one is joint 0's, the green one joint 1's.
    const ZeGeom* red = scene->objects.get()[0]->geoms.get();
    const Part* pieces[2] = {nullptr, nullptr};
    for (int i = 0; i < PART_POOL_SIZE; ++i) {
        const Part& part = PartPool()[i];
        if (!(part.state & PARTS_ALIVE) || !part.object) continue;
        const ZeGeom& copy = *part.object->geoms.get();
        const bool isRed = copy.prims.get() == red->prims.get() && copy.firstVertex == red->firstVertex;
        pieces[isRed ? 0 : 1] = &part;
    }
    ASSERT_TRUE(pieces[0] && pieces[1]);
    const ZeVec3 at[2] = {PartPosition(pieces[0]), PartPosition(pieces[1])};
    Frame([] { PartDraw(1); });
    EXPECT_TRUE(ShowsAt(at[0], 255, 0, 0)) << "the red piece at " << at[0].x << " " << at[0].y << " " << at[0].z;
    EXPECT_TRUE(ShowsAt(at[1], 0, 255, 0)) << "the green piece at " << at[1].x << " " << at[1].y << " " << at[1].z;
    PartsReset();
}

TEST_F(CreatureGlWindow, ATypesPreviewShowsItsBodyWhereItsPlaceAndYawPutItExceptOnTheLevelWithout) {
    ASSERT_NE(TwoJointCharacter(), nullptr);
    // The preview faces the viewer: the model is turned half a turn more than the yaw, so at yaw 0 joint
    // 1 (three units along x in the bind pose) stands three units along -x of the place.
    const float place[3] = {1.5f, 0.0f, 0.0f};
    const ZeVec3 body = {place[0], place[1], place[2]};
    const ZeVec3 bindJoint1 = {3.0f, 0.0f, 0.0f};
    for (const int yaw : {0, 0x2000}) {
        ZeVec3 offset;
        ZeVec3RotateY(&offset, &bindJoint1, yaw + 0x8000);
        const ZeVec3 joint1 = {body.x + offset.x, body.y + offset.y, body.z + offset.z};
        Frame([&] { CharacterPreviewDraw(0, yaw, place, 0); });
        EXPECT_TRUE(ShowsAt(body, 255, 0, 0)) << "joint 0 at yaw " << yaw << "\n" << reports.All();
        EXPECT_TRUE(ShowsAt(joint1, 0, 255, 0)) << "joint 1 at yaw " << yaw;
    }
    const int savedLevel = CurrentLevel;
    CurrentLevel = 76;
    Frame([&] { CharacterPreviewDraw(0, 0, place, 0); });
    EXPECT_TRUE(ShowsAt(body, 0x40, 0x40, 0x40)) << "a preview on the level without previews";
    Frame([&] { CharacterPreviewDraw(0, 0, place, 1); });
    EXPECT_TRUE(ShowsAt(body, 255, 0, 0)) << "the flag draws it anyway";
    CurrentLevel = savedLevel;
}

// Blob shadows seen from above: a dark disc on the ground, as dark as its alpha (the renderer's vertex
// alpha, 128 opaque), and nothing beside it.
TEST_F(CreatureGlWindow, ABlobShadowDarkensTheGroundUnderIt) {
    ZeMtx camera;
    ZeMtxIdentity(&camera);
    // At (0, 10, 0) looking down: its forward row is -y, its up row +z.
    camera.m[1][1] = 0.0f, camera.m[1][2] = 1.0f;
    camera.m[2][1] = -1.0f, camera.m[2][2] = 0.0f;
    camera.m[3][1] = 10.0f;
    GlWindowCameraSet(camera);
    const ZeVec3 dark = {-3.0f, 0.0f, 0.0f}, half = {3.0f, 0.0f, 0.0f};
    Frame([&] {
        BlobShadowDraw(&dark, 1.5f, 128);
        BlobShadowDraw(&half, 1.5f, 64);
        BlobShadowsFlush();
    });
    EXPECT_TRUE(ShowsAt(dark, 0, 0, 0)) << "the full shadow";
    EXPECT_TRUE(ShowsAt(half, 0x20, 0x20, 0x20)) << "half as dark at half its alpha";
    EXPECT_TRUE(ShowsAt({0.0f, 0.0f, 0.0f}, 0x40, 0x40, 0x40)) << "the ground between them";
}


// A character over reflective ground, with the floor path on (render option 6 and the level's two floor
// switches), is drawn a second time mirrored about the ground; a floor of FX kind 147 drawn after it mixes
// that picture in where the mirrored character lies below it, and shows its own colour elsewhere. With
// the floor path off the floor covers whatever lies below it.
TEST_F(CreatureGlWindow, ACharacterOverAnFx147FloorShowsMirroredInIt) {
    GameObject* character = TwoJointCharacter();
    ASSERT_NE(character, nullptr);
    // A blue floor at height 0 whose material sorts after the character's: a level's floor draws after
    // what it reflects, as the copy it mixes in is taken when it draws.
    FixtureScene floorScene;
    floorScene.textureColours = {0xFF0000FFu};
    floorScene.materials = {{-1, int16_t(0x8000), 147, 2u << 12}};  // lit, drawing both faces
    const float h = 10.0f;
    floorScene.objects = {GlBoxObject({GlQuad(0, {-h, 0, -h}, {-h, 0, h}, {h, 0, -h}, {h, 0, h})}, h)};
    floorScene.instances = {{{0, 0, 0}, 0, 0x5, "floor"}};
    dir.Write("floor.gsc", WriteGsc(floorScene).bytes);
    ZeGScn* floor = ZeGScnLoad(&top, buffer + kBufferBytes, "floor.gsc");
    ASSERT_NE(floor, nullptr) << reports.All();
    floor->materials.get()[0].get()->sortId = 0x7FFF;
    // From (0, 8, -8) looking down at 45 degrees toward the origin; the floor lit by white ambient light
    // only.
    ZeMtx camera;
    ZeMtxIdentity(&camera);
    const float c = 0.70710678f;
    camera.m[1][1] = c, camera.m[1][2] = c;
    camera.m[2][1] = -c, camera.m[2][2] = c;
    camera.m[3][1] = 8.0f, camera.m[3][2] = -8.0f;
    GlWindowCameraSet(camera);
    const ZeVec3 directions[3] = {{0, -1, 0}, {0, -1, 0}, {0, -1, 0}};
    const float colours[4][4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 1, 1}};
    // Standing on reflective ground at height 0: the green quad of joint 1 stands at (-3, 2, 0) (the model
    // turned half a turn), its mirror image at (-3, -2, 0) under the floor.
    character->reflectKind = 1;
    character->reflectY = 0.0f;
    const float savedHeight = CreatureLevel.reflectionHeight;
    CreatureLevel.reflectionHeight = 1e30f;
    const ZeVec3 quad = {-3.0f, 2.0f, 0.0f}, mirrored = {-3.0f, -2.0f, 0.0f}, bare = {3.0f, -2.0f, 0.0f};
    for (const int floorPath : {1, 0}) {
        SCOPED_TRACE(floorPath ? "floor path on" : "floor path off");
        ZeEffectsSetFloorSwitches(floorPath, floorPath);
        CreaturesMatrixUpdate();
        Frame([&] {
            GameObjectsDraw();
            ZeRndrSetLights(directions, colours);  // after the characters' own
            ZeGScnDrawInstances(floor);
        });
        EXPECT_EQ(character->reflectFlag, 1);
        EXPECT_TRUE(ShowsAt(quad, 0, 255, 0)) << "the character above the floor";
        EXPECT_TRUE(ShowsAt(bare, 0, 0, 255)) << "the floor's own colour where nothing lies below it";
        const ZeVec3 screen = GlWindowScreenOf(mirrored);
        const GlWindowPixel seen = GlWindowRead(int(screen.x), int(screen.y));
        if (floorPath) {
            EXPECT_GT(seen.g, 60) << "the mirrored quad shows in the floor";
            EXPECT_LT(seen.b, 220) << "mixed with the floor's colour";
            EXPECT_GT(seen.b, 20);
        } else {
            EXPECT_TRUE(ShowsAt(mirrored, 0, 0, 255)) << "the floor covers the image below it";
        }
    }
    ZeEffectsSetFloorSwitches(0, 0);
    CreatureLevel.reflectionHeight = savedHeight;
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
}

}  // namespace
