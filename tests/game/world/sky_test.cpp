// The level's sky: the scene's special "sky" leaves the scene's own draw and is drawn at its own matrix
// moved to the camera's eye; a scene without one has no sky.
#include "engine/core/zemath.h"
#include "engine/render/zecamera.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zeviewport.h"
#include "engine/scene/zegscn.h"
#include "game/world/sky.h"
#include "levels_fixture.h"
#include "support/scene_files.h"

namespace {

using SkyTest = LevelsTest;

TEST_F(SkyTest, TheSkyIsDrawnAroundTheEyeAndLeavesTheScenesOwnDraw) {
    FixtureScene description = FixtureSampleScene();
    description.specials.push_back({1, "Sky"});
    dir.Write("sky.gsc", WriteGsc(description).bytes);
    ZeGScn* scene = ZeGScnLoadScene(&WorldA.memCursor, WorldA.memEnd, "sky.gsc");
    ASSERT_NE(scene, nullptr);
    ZeSpecial sky;
    ASSERT_EQ(SkyFind(scene, &sky), 1);
    EXPECT_EQ(scene->instances.get()[1].flags & 1u, 0u) << "out of the scene's own draw";

    ZeViewportInit();
    ZeCameraStackReset();
    ZeCamera camera{};
    ZeMtxIdentity(&camera.matrix);
    camera.matrix.m[3][0] = 30.0f, camera.matrix.m[3][1] = 4.0f, camera.matrix.m[3][2] = -50.0f;
    camera.fov = 1.5f;
    camera.aspect = 0.75f;
    camera.nearPlane = 0.1f;
    camera.farPlane = 1000.0f;
    camera.viewScale = {1, 1, 1};
    ZeCameraSet(&camera);
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeRndrSetCullOff(1);  // the fixture's sky is a flat quad, in the eye's plane
    SkyDrawAtEye(&sky);
    ZeRndrSetCullOff(0);
    int queued = 0;
    ZeMtlQueuedItems(
        [](void* count, ZeRndrGeomItem* item, ZeMtl*) {
            ++*static_cast<int*>(count);
            EXPECT_FLOAT_EQ(item->matrix->m[3][0], 30.0f);
            EXPECT_FLOAT_EQ(item->matrix->m[3][1], 4.0f);
            EXPECT_FLOAT_EQ(item->matrix->m[3][2], -50.0f);
        },
        &queued);
    EXPECT_EQ(queued, 1);
    ZeMtlClearBuckets();
    ZeRndrEndFrame();

    // No sky special: an empty handle, which draws nothing.
    ZeGScnFree(scene);
    dir.Write("plain.gsc", WriteGsc(FixtureSampleScene()).bytes);
    ZeGScn* plain = ZeGScnLoadScene(&WorldA.memCursor, WorldA.memEnd, "plain.gsc");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(SkyFind(plain, &sky), 0);
    EXPECT_EQ(sky.scene.get(), nullptr);
    EXPECT_EQ(SkyFind(nullptr, &sky), 0);
    SkyDrawAtEye(&sky);
    ZeGScnFree(plain);
}

}  // namespace
