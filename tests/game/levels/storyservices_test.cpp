// The services the story levels gave other modules: obstacles a bolt breaks, the slow types of level 66,
// ripples on water, the landing models of level 49, turrets back to their start and valued coins.
#include <vector>

#include "actors/ai/aihazard.h"
#include "actors/chartypes.h"
#include "actors/combat/thrown.h"
#include "actors/gameai/gameai.h"
#include "actors/parts/parts.h"
#include "actors/parts/ripples.h"
#include "engine/core/zemath.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zerndrstore.h"
#include "frontend/hud/hud.h"
#include "game/levels/story_fixture.h"
#include "game/objects/levelextras.h"
#include "game/objects/pickups.h"
#include "game/objects/turret.h"
#include "game/world/gameflow.h"
#include "support/capture.h"

namespace {

// The fixture adds hand-built level objects to StoryTest. A test fills them through Obstacles, and
// WorldA then points straight into buffer_, so those objects live only as long as that vector
// keeps its contents.
class StoryServices : public StoryTest {
protected:
    // The world's level objects: records of one part each, the part a 1 x 2 x 1 box at the position.
    void Obstacles(const std::vector<std::pair<uint8_t, ZeVec3>>& kinds) {
        // One record is a LevelObject followed directly by its single part, so record i starts at
        // i * size.
        const size_t size = sizeof(LevelObject) + sizeof(LevelObjectPart);
        // Refilling may move the storage, so a second call invalidates object pointers taken after
        // the first.
        buffer_.assign(size * kinds.size(), 0);
        for (size_t i = 0; i < kinds.size(); ++i) {
            auto* object = reinterpret_cast<LevelObject*>(buffer_.data() + i * size);
            new (object) LevelObject{};
            object->recordSize = static_cast<uint16_t>(size);
            object->partCount = 1;
            object->kind = kinds[i].first;
            // object + 1 is the address just past the LevelObject, which is where this record's
            // own part lies.
            object->parts = reinterpret_cast<LevelObjectPart*>(object + 1);
            new (object->parts) LevelObjectPart{};
            object->parts[0].centre = kinds[i].second;
            object->parts[0].halfWidth = 0.5f;
            object->parts[0].halfHeight = 1.0f;
        }
        WorldA.levelObjects = reinterpret_cast<LevelObject*>(buffer_.data());
        WorldA.levelObjectCount = static_cast<int32_t>(kinds.size());
    }
    std::vector<uint8_t> buffer_;
};

TEST_F(StoryServices, ABoltBreaksAnObstaclesPartButNoDoorAndNothingElse) {
    Load(2, {});
    Obstacles({{LEVEL_OBJECT_OBSTACLE, {0.0f, 1.0f, 0.0f}}, {LEVEL_OBJECT_DOOR, {5.0f, 1.0f, 0.0f}}});
    LevelObject* obstacle = WorldA.levelObjects;
    struct Case {
        ZeVec3 point;
        float width;
        bool hit;
    };
    // The obstacle's faces stand at x = -0.5 and 0.5. A point at 0.7 is 0.2 outside, so width 0
    // misses it and width 0.3 reaches it.
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f}, 0.0f, true},   // inside the part
        {{0.7f, 1.0f, 0.0f}, 0.0f, false},  // beside it
        {{0.7f, 1.0f, 0.0f}, 0.3f, true},   // within the bolt's width
        {{5.0f, 1.0f, 0.0f}, 0.0f, false},  // a door takes no bolt
        {{20.0f, 1.0f, 0.0f}, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << " width " << c.width);
        EXPECT_EQ(ObstacleHitAt(&WorldA, &c.point, c.width) == obstacle, c.hit);
    }
    // Active (already triggered) or disabled: no longer hit.
    const ZeVec3 centre = {0.0f, 1.0f, 0.0f};
    // The active mark is taken off again before the disabled flag is set, so each condition is
    // shown to stop the hit by itself.
    obstacle->active = 1;
    EXPECT_EQ(ObstacleHitAt(&WorldA, &centre, 0.0f), nullptr);
    obstacle->active = 0;
    obstacle->flags |= LOF_DISABLED;
    EXPECT_EQ(ObstacleHitAt(&WorldA, &centre, 0.0f), nullptr);
    // buffer_ goes away with the fixture, so WorldA must not keep pointing into it.
    WorldA.levelObjects = nullptr;
    WorldA.levelObjectCount = 0;
}

TEST_F(StoryServices, OnLevel66OnlyTypesSlowerThanTheirWalkStopAtAnObstacle) {
    GameObject* character = Character(40);
    struct Case {
        int level;
        int type;
        bool stops;
    };
    // Type 40 is slow (0.5), type 3 at its walk (1.0), for the test.
    constexpr int slow = 40;
    CharacterTypeExtra* extra = CharacterTypeExtraMutable(slow);
    CharacterTypeExtra* walking = CharacterTypeExtraMutable(3);
    // The extras are written in place, so the old factors are kept and put back at the end.
    // EXPECT_EQ doesn't leave the test when it fails, so the restore is still reached.
    const float saved = extra->speedFactor, savedWalking = walking->speedFactor;
    extra->speedFactor = 0.5f;
    walking->speedFactor = 1.0f;
    // Both conditions are needed: the level must be 66 and the factor below 1.0. The second case
    // breaks only the factor, the third only the level.
    const Case cases[] = {{66, slow, true}, {66, 3, false}, {65, slow, false}};
    for (const Case& c : cases) {
        Load(c.level, {});
        character->typeNumber = static_cast<int16_t>(c.type);
        EXPECT_EQ(SlowTypeStopsAtObstacle(character), c.stops) << c.level << " " << c.type;
    }
    extra->speedFactor = saved;
    walking->speedFactor = savedWalking;
}

TEST_F(StoryServices, ARippleGrowsAndFadesOverItsLifeAndTheSixteenthIsTheLast) {
    RipplesClear();
    RippleEffect record{};
    const uint8_t start[4] = {64, 64, 64, 255}, end[4] = {0, 0, 0, 0};
    memcpy(record.startColour, start, 4);
    memcpy(record.endColour, end, 4);
    record.life = 2.0f;
    record.startRadius = 0.0f;
    record.endRadius = 1.0f;
    ZeMtx ground;
    ZeMtxIdentity(&ground);
    RippleEffectSpawn(&ground, &record, 15);
    struct Case {
        float elapsed;
        float radius;
        uint8_t alpha, grey;
    };
    // elapsed is a step added to the age, not the age itself: the ages are 0, 1.0 and 1.99 of a
    // life of 2.0. At 1.99 the share is 0.995, which leaves alpha 255 * 0.005 = 1.3 and grey 0.3.
    const Case cases[] = {{0.0f, 0.0f, 255, 64}, {1.0f, 0.5f, 128, 32}, {0.99f, 0.995f, 1, 0}};
    for (const Case& c : cases) {
        RipplesUpdate(c.elapsed);
        float radius = -1.0f;
        uint8_t colour[4];
        ASSERT_EQ(RippleLook(0, &radius, colour), 1);
        EXPECT_NEAR(radius, c.radius, 1e-4f);
        // One unit of tolerance allows for rounding: halfway the alpha is 127.5.
        EXPECT_NEAR(colour[3], c.alpha, 1);
        EXPECT_NEAR(colour[0], c.grey, 1);
    }
    // The age passes the life here, 1.99 + 0.02 = 2.01, and the ripple's slot is freed.
    RipplesUpdate(0.02f);
    EXPECT_EQ(RippleCount(), 0);
    // Drawn, a ripple is a strip of four vertices of the dynamic store; a record without a material is not
    // drawn at all (and reports nothing).
    {
        ReportCapture drawReports;
        ASSERT_EQ(ZeRndrBeginFrame(1), 1);
        // The copy is made before the material is set, so bare has none. Both ripples are live
        // when drawn, and the single geom and four vertices counted below must come from the
        // second.
        RippleEffect bare = record;
        RippleEffectSpawn(&ground, &bare, 15);
        record.material = ZeMtlBlack();
        RippleEffectSpawn(&ground, &record, 15);
        // The geoms left go down while the store position goes up, which is why the two
        // differences below are taken in opposite order.
        const int left = ZeRndrDynGeomsLeft(), position = ZeRndrDynStorePosition();
        recorder.Clear();
        RipplesDraw();
        EXPECT_EQ(left - ZeRndrDynGeomsLeft(), 1);
        EXPECT_EQ(ZeRndrDynStorePosition() - position, 4);
        EXPECT_EQ(recorder.Count("RippleDraw"), 1);
        ZeRndrEndFrame();
        EXPECT_FALSE(drawReports.Has("ZEERROR")) << drawReports.All();
        RipplesClear();
    }
    ReportCapture reports;
    // Three spawns more than there is room for: the count stays at RIPPLES, and the overflow is
    // reported once, not three times.
    for (int i = 0; i < RIPPLES + 3; ++i) RippleEffectSpawn(&ground, &record, 15);
    EXPECT_EQ(RippleCount(), RIPPLES);
    EXPECT_EQ(reports.Count("RippleEffectSpawn"), 1);
    RipplesClear();
}

TEST_F(StoryServices, Level49NamesItsThreeBreakableModels) {
    Load(49, {{"throw_object1", BOX_ONE}, {"throw_object2", BOX_TWO}, {"throw_object3", BOX_HALF}});
    LevelTable[49].init();
    for (int i = 0; i < 3; ++i) {
        const ZeSpecial special = Special(("throw_object" + std::to_string(i + 1)).c_str());
        EXPECT_EQ(ForceLandingModels[i], PartModelOfSpecial(&special)) << i;
        // Two null pointers would also compare equal above, so this shows that a model was really
        // found.
        EXPECT_NE(ForceLandingModels[i], nullptr);
    }
    // Clearing the level state must empty the list, or it would still name level 49's models
    // afterwards.
    LevelStateClear();
    for (const ZeGobj* model : ForceLandingModels) EXPECT_EQ(model, nullptr);
}

TEST_F(StoryServices, AHazardTakesAFreeDynamicObstacleUntilTheyAreAllTaken) {
    const ZeVec3 at = {1.0f, 0.0f, 2.0f};
    ReportCapture reports;
    std::vector<int> taken;
    // Slots are handed out in order from 0. The two adds too many get -1 and share one report.
    for (int i = 0; i < AI_DYNAMIC_OBSTACLES + 2; ++i) taken.push_back(AIHazardAdd(ai_.get(), &at, 0.75f));
    for (int i = 0; i < AI_DYNAMIC_OBSTACLES; ++i) EXPECT_EQ(taken[i], i);
    EXPECT_EQ(taken[AI_DYNAMIC_OBSTACLES], -1);
    EXPECT_EQ(reports.Count("AIHazardAdd"), 1);
    AIHazardRemove(ai_.get(), 5);
    EXPECT_EQ(ai_->dynamicObstacles[5].active, 0);
    // Slot 5 is the only free one, so the next add must return it.
    EXPECT_EQ(AIHazardAdd(ai_.get(), &at, 0.75f), 5);
    EXPECT_EQ(ai_->dynamicObstacles[5].radius, 0.75f);
    // A failed add returns -1, so a remove must take that as well as an index one past the end.
    // Neither call may touch a slot.
    AIHazardRemove(ai_.get(), -1);
    AIHazardRemove(ai_.get(), AI_DYNAMIC_OBSTACLES);
    EXPECT_EQ(AIHazardAdd(nullptr, &at, 0.75f), -1);
}

// A player's coin flies to the HUD's counter: the panel slots run until it has arrived.
void CoinsArrive() {
    // FrameTime is shared, so it is put back after the loop. Twelve updates of 0.1 give the HUD
    // 1.2 seconds, and the collected total is read only after that.
    const float frameTime = FrameTime;
    FrameTime = 0.1f;
    for (int i = 0; i < 12; ++i) HudPanelSlotsUpdate();
    FrameTime = frameTime;
}

TEST_F(StoryServices, AValuedCoinCarriesItsValueFlyingAndAtRest) {
    Load(54, {});
    PartsReset();
    GameObject* player = Member(0, {0.0f, 0.0f, 0.0f});
    const ZeVec3 at = {0.0f, 1.0f, 0.0f}, up = {0.0f, 3.0f, 0.0f};
    Part* coin = PickupSpawnValue(500, &at, &up);
    ASSERT_NE(coin, nullptr);
    EXPECT_EQ(coin->objectType, 224);
    // Collected while it flies.
    const uint32_t before = player->control.collected;
    // No frame is drawn in this test, so the drawn flag is set by hand before the collection.
    coin->state |= PARTS_DRAWN;
    PickupAutoCollect(coin);
    CoinsArrive();
    EXPECT_EQ(player->control.collected - before, 500u);
    // Come to rest, then collected where it lies.
    Part* second = PickupSpawnValue(200, &at, &up);
    ASSERT_NE(second, nullptr);
    // The pickups are set up first, then the coin is added to them, so that PickupCollectNear can
    // find it.
    InitPickups(&WorldA);
    AddPickup(second);
    const uint32_t lying = player->control.collected;
    // The player is moved to the point where the coin was spawned, since this collection goes by
    // nearness.
    player->pos = at;
    EXPECT_EQ(PickupCollectNear(player), 1);
    CoinsArrive();
    // The first coin's 500 is already in the total, so the gain is measured from lying and not
    // from before.
    EXPECT_EQ(player->control.collected - lying, 200u);
}

}  // namespace
