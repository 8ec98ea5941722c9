// Scenery instances: the collision update through recording terrain hooks, the level-start reset and
// the draw pass through the render queue's bursts (camera at the origin looking along +z).
#include <vector>

#include "engine/core/zehooks.h"
#include "engine/render/rndr_fixture.h"
#include "engine/scene/zescenery.h"

namespace {

// What the terrain hooks saw.
struct TerrainLog {
    void* current = nullptr;
    int nextIndex = 10;
    std::vector<int> created, enabled, released;
    std::vector<void*> currentAtCreate;
};
TerrainLog g_terrain;

void InstallTerrain() {
    ZeHookIndex hooks{};
    hooks.terrain.current = [] { return g_terrain.current; };
    hooks.terrain.setCurrent = [](void* terrain) { g_terrain.current = terrain; };
    hooks.terrain.instanceCreate = [](const ZeMtx*, int) {
        g_terrain.currentAtCreate.push_back(g_terrain.current);
        g_terrain.created.push_back(g_terrain.nextIndex);
        return g_terrain.nextIndex++;
    };
    hooks.terrain.instanceEnable = [](int index) { g_terrain.enabled.push_back(index); };
    hooks.terrain.instanceRelease = [](int index) { g_terrain.released.push_back(index); };
    ZeHooksInstall(hooks);
}

}  // namespace

class SceneryTest : public RndrTest {
protected:
    void SetUp() override {
        RndrTest::SetUp();
        g_terrain = TerrainLog{};
        collision.assign(ZE_SCENERY_SLOTS, ZeSceneryInst{});
        draw.assign(ZE_SCENERY_SLOTS, ZeSceneryDrawSlot{});
        ZeSceneryInstInstall(collision.data(), draw.data());
    }
    void TearDown() override {
        ZeSceneryInstInstall(nullptr, nullptr);
        ZeHooksReset();
        RndrTest::TearDown();
    }

    // A collision slot at the origin (range 100) with one sub-object at (10, 0, 0).
    ZeSceneryInst& CollisionSlot(int index, void* terrain) {
        ZeSceneryInst& slot = collision[index];
        slot.used = 1;
        slot.collide = 1;
        slot.terrain = terrain;
        slot.kind = 3;
        ZeMtxIdentity(&subMatrix);
        subMatrix.m[3][0] = 10.0f;
        slot.matrices = &subMatrix;
        slot.handles = &subHandle;
        slot.count = 1;
        slot.rangeSqr = 100.0f * 100.0f;
        return slot;
    }

    std::vector<ZeSceneryInst> collision;
    std::vector<ZeSceneryDrawSlot> draw;
    ZeMtx subMatrix;
    int16_t subHandle = -1;
};

TEST_F(SceneryTest, TrackedPositionsMakeAndReleaseCollisionInstancesWhileTheSlotIsNear) {
    InstallTerrain();
    int level = 0, slotTerrain = 0;
    g_terrain.current = &level;
    ZeSceneryInst& slot = CollisionSlot(5, &slotTerrain);
    ZeVec3 tracked{10.0f, 1.9f, 0.0f};
    const ZeVec3* positions[ZE_SCENERY_POSITIONS] = {nullptr, nullptr, &tracked};
    const uint32_t counterBefore = ZeSceneryInstCounter(0);  // it runs on over every update of the process

    ZeSceneryInstUpdate(positions);
    EXPECT_EQ(slot.nearFlag, 1);
    ASSERT_EQ(g_terrain.created.size(), 1u);
    EXPECT_EQ(subHandle, g_terrain.created[0]);
    EXPECT_EQ(g_terrain.enabled, g_terrain.created);
    EXPECT_EQ(g_terrain.currentAtCreate[0], &slotTerrain);
    EXPECT_EQ(g_terrain.current, &level);  // the remembered set is current again
    ZeSceneryInstUpdate(positions);
    EXPECT_EQ(g_terrain.created.size(), 1u);  // made once

    // The camera moves out of the slot's range: the slot is not near and keeps its instance.
    tracked.y = 2.1f;
    slot.position = {200.0f, 0.0f, 0.0f};
    ZeSceneryInstUpdate(positions);
    EXPECT_EQ(slot.nearFlag, 0);
    EXPECT_TRUE(g_terrain.released.empty());
    EXPECT_EQ(subHandle, 10);
    // Near again, and the position 2.1 units away: released.
    slot.position = {0.0f, 0.0f, 0.0f};
    ZeSceneryInstUpdate(positions);
    EXPECT_EQ(g_terrain.released, std::vector<int>{10});
    EXPECT_EQ(subHandle, -1);
    EXPECT_EQ(ZeSceneryInstCounter(0) - counterBefore, 4u * 501u);

    // The level start releases what is held and clears the near flags.
    tracked.y = 0.0f;
    ZeSceneryInstUpdate(positions);
    ASSERT_EQ(subHandle, 11);
    ZeSceneryInstReset();
    EXPECT_EQ(g_terrain.released, (std::vector<int>{10, 11}));
    EXPECT_EQ(subHandle, -1);
    EXPECT_EQ(slot.nearFlag, 0);
    EXPECT_EQ(g_terrain.current, &level);
}

TEST_F(SceneryTest, WithoutTerrainHooksOnlyTheNearFlagsChange) {
    ZeSceneryInst& slot = CollisionSlot(0, nullptr);
    ZeVec3 tracked{10.0f, 0.0f, 0.0f};
    const ZeVec3* positions[ZE_SCENERY_POSITIONS] = {&tracked};
    ZeSceneryInstUpdate(positions);
    EXPECT_EQ(slot.nearFlag, 1);
    EXPECT_EQ(subHandle, -1);
    ZeSceneryInstInstall(nullptr, nullptr);
    slot.nearFlag = 0;
    ZeSceneryInstUpdate(positions);  // nothing installed: nothing read
    EXPECT_EQ(slot.nearFlag, 0);
}

// Copies at 5, 30 and 60 units with near 10 and far 50: two are queued, the nearer unmarked and the
// farther with the far mark; the copies' own matrix words are restored.
TEST_F(SceneryTest, DrawQueuesCopiesInsideFarWithTheirLevelMark) {
    ZeGobj* object = Object({Triangle(Material())});
    ZeMtx copies[3] = {At(0, 0, 5), At(0, 0, 30), At(0, 0, 60)};
    for (ZeMtx& copy : copies) copy.m[2][3] = 0.25f;
    ZeSceneryDrawSlot& slot = draw[7];
    slot = ZeSceneryDrawSlot{1, object, copies, 0, 1, 3, 10.0f, 50.0f};
    ZeSceneryDrawSlot& disabled = draw[8];
    disabled = ZeSceneryDrawSlot{1, object, copies, 1, 0, 3, 10.0f, 50.0f};

    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    ZeSceneryInstDraw();
    EXPECT_FALSE(ZeRndrBurstOpen());
    ASSERT_EQ(QueuedCount(), 1);
    const ZeRndrGeomItem* item = QueuedItem(0);
    ASSERT_EQ(item->instanceCount, 2);
    EXPECT_EQ(item->matrix[0].m[3][2], 5.0f);
    EXPECT_EQ(item->matrix[0].m[2][3], 0.0f);
    EXPECT_EQ(item->matrix[1].m[3][2], 30.0f);
    EXPECT_EQ(item->matrix[1].m[2][3], 1e-11f);
    EXPECT_EQ(item->matrix[1].m[3][3], 1.0f);
    EXPECT_EQ(slot.drawn, 1);
    EXPECT_EQ(disabled.drawn, 1);  // untouched
    EXPECT_EQ(ZeSceneryInstCurrentSlot(), &slot);
    for (const ZeMtx& copy : copies) EXPECT_EQ(copy.m[2][3], 0.25f);

    // Every copy beyond far: nothing queued and the drawn flag cleared.
    ZeMtlClearBuckets();
    slot.farDistance = 4.0f;
    ZeSceneryInstDraw();
    EXPECT_EQ(QueuedCount(), 0);
    EXPECT_EQ(slot.drawn, 0);
}
