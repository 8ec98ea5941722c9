// The instance pass of a loaded scene through the render queue on the null device.
#include "engine/render/rndr_fixture.h"
#include "engine/scene/zegscn.h"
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
