// Blob shadows: the octagon a shadow queues (its size, height above the ground, alpha and material), the
// fade by the camera's distance, and a drawn character's shadows at its probed shadow records.
#include "actors/blobshadow.h"
#include "actors/creaturedraw.h"
#include "actors_fixture.h"
#include "engine/core/zemath.h"
#include "engine/render/rndr_fixture.h"
#include "engine/render/zerndrstore.h"
#include "engine/render/zeshadow.h"

namespace {

class BlobShadow : public RndrTest {};

TEST_F(BlobShadow, AShadowIsAFlatOctagonJustAboveTheGroundAtItsAlpha) {
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    const ZeVec3 ground = {1.0f, 2.0f, 3.0f};
    BlobShadowDraw(&ground, 0.5f, 128);
    EXPECT_EQ(QueuedCount(), 0) << "gathered until the flush";
    BlobShadowsFlush();
    ASSERT_EQ(QueuedCount(), 1);
    EXPECT_EQ(QueuedMaterial(0), ZeShadowsLocatorMaterial());
    // Drawn with its plane's transparent items, after the ground it lies on; the items queued next are
    // sorted or not as before.
    EXPECT_TRUE(QueuedItem(0)->flags & ZE_RNDR_ITEM_DEPTH_SORTED);
    EXPECT_EQ(ZeRndrDepthSortGet(nullptr, nullptr), 0);
    const ZeVtxTC1* v = ZeRndrDynFirstVertex(QueuedItem(0)->geometry);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(ZeRndrDynStorePosition(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(v[i].position.y, 2.005f) << i;
        const float dx = v[i].position.x - ground.x, dz = v[i].position.z - ground.z;
        EXPECT_NEAR(dx * dx + dz * dz, 0.25f, 1e-5f) << i;
        EXPECT_EQ(v[i].colour >> 24, 128u) << i;
        EXPECT_EQ(v[i].colour & 0xFFFFFFu, 0u) << "black";
    }
    // Nothing for no alpha or no size.
    BlobShadowDraw(&ground, 0.5f, 0);
    BlobShadowDraw(&ground, 0.0f, 200);
    BlobShadowsFlush();
    EXPECT_EQ(QueuedCount(), 1);
    // Many shadows take one geometry: octagons joined by two degenerate vertices each.
    for (int i = 0; i < 100; ++i) BlobShadowDraw(&ground, 0.5f, 128);
    BlobShadowsFlush();
    EXPECT_EQ(QueuedCount(), 2);
    EXPECT_EQ(ZeRndrDynStorePosition(), 8 + 100 * 8 + 99 * 2);
    ZeRndrEndFrame();
}

// The store waiting for the flush holds 2,000 vertices: 200 joined octagons (8 + 199 * 10 = 1,998). The
// 201st shadow cannot join them: the store is queued first and the new shadow starts the next strip.
TEST_F(BlobShadow, TheStoreHoldsTwoHundredShadowsAndTheNextStartsAStripOfItsOwn) {
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    const ZeVec3 ground = {1.0f, 2.0f, 3.0f};
    for (int i = 0; i < 200; ++i) BlobShadowDraw(&ground, 0.5f, 128);
    EXPECT_EQ(QueuedCount(), 0) << "200 shadows fit the store";
    BlobShadowDraw(&ground, 0.5f, 64);
    ASSERT_EQ(QueuedCount(), 1) << "the full store is queued before the 201st";
    EXPECT_EQ(ZeRndrDynStorePosition(), 1998);
    BlobShadowsFlush();
    ASSERT_EQ(QueuedCount(), 2);
    EXPECT_EQ(ZeRndrDynStorePosition(), 1998 + 8) << "the 201st alone, without joining vertices";
    const ZeVtxTC1* v = ZeRndrDynFirstVertex(QueuedItem(1)->geometry);
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(v[i].colour >> 24, 64u) << i;
    ZeRndrEndFrame();
}

TEST_F(BlobShadow, TheFadeRunsFromWholeAtTheNearDistanceToNoneAtTheFar) {
    SetCamera({0.0f, 0.0f, 0.0f});
    struct Case {
        float distance, fadeNear, fadeFar, share;
    } cases[] = {{2, 4, 6, 1}, {4, 4, 6, 1}, {5, 4, 6, 0.5f}, {6, 4, 6, 0}, {9, 4, 6, 0}, {9, 6, 6, 1}, {9, 0, 0, 1}};
    for (const Case& c : cases) {
        const ZeVec3 point = {0.0f, 0.0f, c.distance};
        EXPECT_NEAR(BlobShadowFade(&point, c.fadeNear, c.fadeFar), c.share, 1e-5f) << c.distance;
    }
}

class CharacterShadows : public ActorsTest {};

TEST_F(CharacterShadows, ADrawnCharacterHasAShadowAtEachProbedRecord) {
    ZeRndrInit(0);
    LoadType(0, {ANIMSLOT_IDLE});
    TerrainGroundStart(dir, {{TerFloor(-5, -5, 5, 5, 0.0f)}}, &top, end);
    CharacterParams& params = *CharacterTypeTable[0].params;
    params.shadowLocators = 0x3;  // the model's two locators
    params.blobShadowSize = 0.3f;
    params.blobShadowAlpha = 100;
    GameObject* object = Make(0, {0.0f, 0.5f, 0.0f});
    ASSERT_NE(object, nullptr);
    object->stateFlags |= GOS_PLAYER;
    Frames(object, 2);
    object->onScreen = 1;
    for (int frame = 0; frame < 4; ++frame) CreatureShadowProbesUpdate();
    int probed = 0;
    for (const CharacterShadow& record : object->control.shadows) probed += record.groundY != TERRAIN_NO_GROUND;
    ASSERT_EQ(probed, 2);

    ASSERT_EQ(ZeRndrBeginFrame(1), 1);
    CharacterShadowsDraw();
    EXPECT_EQ(ZeRndrDynStorePosition(), 2 * 8 + 2) << "one octagon a record, joined";
    object->onScreen = 0;
    CharacterShadowsDraw();
    EXPECT_EQ(ZeRndrDynStorePosition(), 2 * 8 + 2) << "none for a character not drawn";
    object->onScreen = 1;
    object->kindFlags |= GOK_NOT_PLACED;
    CharacterShadowsDraw();
    EXPECT_EQ(ZeRndrDynStorePosition(), 2 * 8 + 2) << "none for a character the frame did not place";
    ZeRndrEndFrame();
    ZeRndrRelease();
}

}  // namespace
