// The instance pass of a loaded scene through the render queue on the null device.
#include "engine/render/rndr_fixture.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zeshadow.h"
#include "engine/scene/zegscn.h"
#include "platform/d3d/d3d_null.h"
#include "support/scene_files.h"

class ScenePassTest : public RndrTest {
protected:
    void SetUp() override {
        RndrTest::SetUp();
        ZeGScnModuleReset(0);
        buffer = static_cast<uint8_t*>(ZE_ALLOC(1 << 20));
        top = buffer;
    }
    void TearDown() override {
        ZeGScnFreeAll();
        ZE_FREE(buffer);
        RndrTest::TearDown();
    }
    uint8_t* buffer = nullptr;
    uint8_t* top = nullptr;
};

// Flags 0x5 (shown, enabled) are queued and get bit 1 when visible; 0x1 (shown, not enabled) is not
// queued; a shown instance out of view loses bit 1; an animated instance is drawn at its animated matrix.
TEST_F(ScenePassTest, ShownEnabledInstancesAreQueuedAndVisibilityWrittenBack) {
    FixtureScene s = FixtureSampleScene();
    s.texAnims.clear();
    s.instances = {{{-2.0f, 0.0f, 10.0f}, 0, 0x5, ""},
                   {{2.0f, 0.0f, 10.0f}, 1, 0x5, ""},
                   {{0.0f, 0.0f, 10.0f}, 0, 0x1, ""},
                   {{0.0f, 0.0f, -50.0f}, 1, 0x7, ""}};  // behind the camera
    s.instanceAnims = {{1, 0, 0x9, 0.5f, 2.0f}};
    s.specials.clear();
    s.portals.present = false;
    dir_.Write("scene.gsc", WriteGsc(s).bytes);
    ZeGScn* scene = ZeGScnLoad(&top, buffer + (1 << 20), "scene.gsc");
    ASSERT_NE(scene, nullptr) << reports.All();
    ZeGScnInstAnim* anim = ZeGScnInstanceAnim(scene, 1);
    ASSERT_NE(anim, nullptr);
    anim->matrix.m[3][1] = 0.5f;  // the pass must draw this matrix, not the instance's own
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeGScnDrawInstances(scene);
    const std::vector<Queued> queued = QueuedItems();
    ASSERT_EQ(queued.size(), 2u);
    bool sawAnimated = false, sawRed = false;
    for (const Queued& q : queued) {
        sawAnimated = sawAnimated || (q.item->matrix && q.item->matrix->m[3][1] == 0.5f);
        sawRed = sawRed || (q.item->matrix && q.item->matrix->m[3][0] == -2.0f);
    }
    EXPECT_TRUE(sawAnimated);
    EXPECT_TRUE(sawRed);
    const ZeGScnInst* instances = scene->instances.get();
    EXPECT_EQ(instances[0].flags, 0x7u);
    EXPECT_EQ(instances[1].flags, 0x7u);
    EXPECT_EQ(instances[2].flags, 0x1u);
    EXPECT_EQ(instances[3].flags, 0x5u);
    ZeMtlClearBuckets();
    ZeRndrEndFrame();
    ZeGScnFree(scene);
}

// The floor reflection's bracket in the instance pass: with the floor path on, instances with bit 10
// (0x405) or bits 10 and 11 (0xC05) are queued inside the bracket and take the second-target effects,
// a plain instance (0x5) does not; with the path off bit 10 is cleared and nothing reroutes. A mirrored
// instance draws with the cull mode reversed, and the next instance with the material's own again.
TEST_F(ScenePassTest, ReflectedInstancesTakeTheSecondTargetEffectsOnTheFloorPath) {
    FixtureScene s = FixtureSampleScene();
    s.texAnims.clear();
    s.instances = {{{-2.0f, 0.0f, 10.0f}, 0, 0x5, ""},
                   {{0.0f, 0.0f, 10.0f}, 0, 0x405, ""},
                   {{2.0f, 0.0f, 10.0f}, 0, 0xC05, ""}};
    s.instanceAnims.clear();
    s.specials.clear();
    s.portals.present = false;
    dir_.Write("scene.gsc", WriteGsc(s).bytes);
    ZeGScn* scene = ZeGScnLoad(&top, buffer + (1 << 20), "scene.gsc");
    ASSERT_NE(scene, nullptr) << reports.All();
    ZeGScnInst* instances = scene->instances.get();
    instances[1].matrix.m[1][1] = -1.0f;  // the reflected copy is mirrored about its floor
    const int option6 = ZeWin32GetRenderOption(6);
    ZeWin32SetRenderOption(6, 1);
    struct Case {
        const char* name;
        int floorSwitch;
        uint32_t flags[3];
        bool secondTarget[3];
    } cases[] = {
        {"floor path on", 1, {0x7, 0x407, 0xC07}, {false, true, true}},
        {"floor path off", 0, {0x7, 0x7, 0x807}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        instances[1].flags = 0x405;
        instances[2].flags = 0xC05;
        ZeEffectsSetFloorSwitches(1, c.floorSwitch);
        EXPECT_EQ(ShadowReflectionActive(), c.floorSwitch);
        ASSERT_EQ(ZeRndrBeginFrame(1), 1);
        ZeGScnDrawInstances(scene);
        EXPECT_EQ(ShadowBracketDepth(), 0);
        EXPECT_EQ(ZeRndrFloorReflectionPass(), 0);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(instances[i].flags, c.flags[i]) << i;
        const std::vector<Queued> queued = QueuedItems();
        ASSERT_EQ(queued.size(), 3u);
        for (const Queued& q : queued) {
            const int i = q.item->matrix->m[3][0] < -1.0f ? 0 : q.item->matrix->m[3][0] > 1.0f ? 2 : 1;
            EXPECT_EQ(q.item->effectId >= 52 && q.item->effectId <= 99, c.secondTarget[i])
                << i << " took " << q.item->effectId;
            EXPECT_EQ((q.item->flags & ZE_RNDR_ITEM_MIRRORED) != 0, i == 1 && c.floorSwitch)
                << "mirroring is tested inside the bracket: " << i;
        }
        NullD3DRecordDraws(1);
        ZeRndrEndFrame();
        ASSERT_EQ(NullD3DDrawCount(), 3);
        int reversed = 0;
        for (int d = 0; d < 3; ++d) reversed += NullD3DDrawAt(d)->cullMode == D3DCULL_CW;
        EXPECT_EQ(reversed, c.floorSwitch) << "the mirrored copy alone is drawn with the cull reversed";
        NullD3DRecordDraws(0);
    }
    ZeEffectsSetFloorSwitches(0, 0);
    ZeWin32SetRenderOption(6, option6);
    ZeGScnFree(scene);
}
