// Pickups: placement from the scene's specials, collection, the drop ring, the list update, saving and
// resetting, the heart drops and the part callbacks.
#include "actors/parts/parts.h"
#include "engine/core/zemath.h"
#include "engine/scene/zegscnport.h"
#include "frontend/menus/options.h"
#include "game/objects/pickups.h"
#include "frontend/hud/hud.h"
#include "game/world/gameservices.h"
#include "game/world/gamestate.h"
#include "objects_fixture.h"
#include "support/flowrecorder.h"

namespace {

class PickupsTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        OptionsReset();
        GameRandReset();
        GameStateNew(&GameState);
    }
    void TearDown() override {
        Arrive();
        ObjectsTest::TearDown();
    }
    // A player's coins fly to the HUD's counter: the slots run until every flight has arrived.
    static void Arrive() {
        const float frameTime = FrameTime;
        FrameTime = 0.1f;
        for (int i = 0; i < 12; ++i) HudPanelSlotsUpdate();
        FrameTime = frameTime;
    }
    // Things named by their placement names at x = 0, 10, 20 ... in the given order.
    PickupLists* Level(const std::vector<std::string>& names) {
        std::vector<SceneThing> things;
        for (size_t i = 0; i < names.size(); ++i) things.push_back({names[i], {10.0f * i, 0, 0}});
        LoadScene(SceneOf(things));
        InitPickups(&WorldA);
        PickupsReset(&WorldA);
        return WorldA.pickups;
    }
    static Part Flying(int objectType, ZeVec3 position) {
        Part part{};
        ZeMtxIdentity(&part.matrix);
        PartSetPosition(&part, position);
        part.objectType = static_cast<int16_t>(objectType);
        part.state = PARTS_ALIVE;
        return part;
    }
};

// Records come kind by kind, each kind contiguous, whatever the scene's order; "_g" and 0-127 right
// behind the prefix names the group; the specials are hidden.
TEST_F(PickupsTest, PlacementAndGroups) {
    PickupLists* lists = Level({"pickup1", "pickup0_g3", "PICKUP0_G127_left", "crate", "pickup0_g128", "pickup0g4",
                                "pickup5_g0", "pickup4_x"});
    ASSERT_NE(lists, nullptr);
    EXPECT_EQ(lists->total, 7);
    EXPECT_EQ(lists->counts[0], 4);
    EXPECT_EQ(lists->counts[1], 1);
    EXPECT_EQ(lists->counts[4], 1);
    EXPECT_EQ(lists->counts[5], 1);
    EXPECT_EQ(lists->heads[2], nullptr);
    EXPECT_EQ(lists->heads[0], &lists->records[0]);
    EXPECT_EQ(lists->heads[1], &lists->records[4]);
    const int16_t groups[4] = {3, 127, -1, -1};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(lists->records[i].group, groups[i]) << i;
    EXPECT_EQ(lists->records[0].position.x, 10.0f);
    EXPECT_EQ(lists->records[0].baseHeight, 0.0f - PickupKinds[0].heightOffset);
    EXPECT_EQ(lists->records[6].group, 0);
    ZeSpecial special;
    ZeSpecialFind(WorldA.scene, &special, "pickup1", 1);
    EXPECT_FALSE(special.obj->instance->flags & 1);
    ZeSpecialFind(WorldA.scene, &special, "crate", 1);
    EXPECT_TRUE(special.obj->instance->flags & 1);
    // A grouped record is not drawn or collected until its group is released.
    PickupGroupRelease(3);
    EXPECT_EQ(PickupGroupReleased[3], 1);
}

// Placed and dropped pickups know the portal room they lie in, -1 outside every room: the writer's first
// room is given the one plane x <= 2.
TEST_F(PickupsTest, PlacedAndDroppedPickupsTakeTheirPortalRoom) {
    FixtureScene scene = SceneOf({{"pickup0", {0, 0, 0}}, {"pickup0", {5, 0, 0}}});
    scene.portals.present = true;
    scene.portals.roomInstances[0] = {0};
    scene.portals.roomInstances[1] = {1};
    ASSERT_NE(LoadScene(scene), nullptr);
    ZePortalRoom& room = WorldA.scene->portals.rooms.get()[0];
    room.planeCount = 1;
    const float plane[4] = {-1.0f, 0.0f, 0.0f, 2.0f};
    memcpy(room.record.get(), plane, sizeof plane);
    InitPickups(&WorldA);
    PickupsReset(&WorldA);
    Part inside = Flying(220, {1, 0, 0});
    Part outside = Flying(220, {3, 0, 0});
    AddPickup(&inside);
    AddPickup(&outside);
    EXPECT_EQ(WorldA.pickups->records[0].room, 0);
    EXPECT_EQ(WorldA.pickups->records[1].room, -1);
    EXPECT_EQ(WorldA.pickups->drops[0].room, 0);
    EXPECT_EQ(WorldA.pickups->drops[1].room, -1);
}

TEST_F(PickupsTest, AtMost256RecordsAndAFailedCarveMeansNoPickups) {
    std::vector<std::string> names(260, "pickup0");
    PickupLists* lists = Level(names);
    EXPECT_EQ(lists->total, PICKUP_LEVEL_RECORDS);
    EXPECT_TRUE(reports.Has("more than 256 pickups"));

    ReleaseWorld();
    WorldA.memEnd = WorldA.memCursor + 1000;
    InitPickups(&WorldA);
    EXPECT_EQ(WorldA.pickups, nullptr);
    EXPECT_EQ(WorldA.noPickups, 1);
    EXPECT_EQ(PickupBufferBytes(&WorldA), 0);
}

// The kinds are searched in order and the first found is collected: a coin before a blue coin at the
// same place; the value goes to the character, pieces and specials to the world's counts.
TEST_F(PickupsTest, CollectionOrderAndCredit) {
    Level({"pickup1", "pickup0", "pickup4", "pickup5", "pickup0_g9"});
    GameObject* player = AddCharacter({5, 0, 0});
    FlowRecorder flow;
    EXPECT_EQ(PickupCollectNear(player), 0);  // 5 away from the nearest
    player->pos = {10.5f, 0, 0};
    ASSERT_EQ(PickupCollectNear(player), 1);
    EXPECT_EQ(player->control.collected, 0u);  // the coin is on its way to the counter
    Arrive();
    EXPECT_EQ(player->control.collected, 10u);
    EXPECT_EQ(PickupCollectNear(player), 0);  // collected once
    player->pos = {0, 0, 0.5f};
    EXPECT_EQ(SpawnPickup(player), 1);
    Arrive();
    EXPECT_EQ(player->control.collected, 110u);
    player->pos = {20, 0, 0};
    EXPECT_EQ(PickupCollectNear(player), 1);
    EXPECT_EQ(WorldA.pieceCount, 1);
    player->pos = {30, 0, 0};
    EXPECT_EQ(PickupCollectNear(player), 1);
    EXPECT_EQ(WorldA.specialCount, 1);
    EXPECT_EQ(flow.Count("PickupCollected"), 4);
    // A record of an unreleased group is not collectable; the pickup scale widens the reach.
    player->pos = {40, 0, 2.0f};
    EXPECT_EQ(PickupCollectNear(player), 0);
    PickupGroupRelease(9);
    EXPECT_EQ(PickupCollectNear(player), 0);
    player->control.pickupScale = 2.5f;
    EXPECT_EQ(PickupCollectNear(player), 1);
}

// A piece raises the area's best count by one, never past the area's pieces, and flies to its panel.
TEST_F(PickupsTest, APieceRaisesTheAreasBestUpToItsPieces) {
    Level({"pickup4", "pickup4"});
    GameObject* player = AddCharacter({0, 0, 0.5f});
    const int area = CurrentArea;
    CurrentArea = 0;
    GameState.areas[0].piecesCollected = 9;
    EXPECT_EQ(PickupCollectNear(player), 1);
    EXPECT_EQ(GameState.areas[0].piecesCollected, 10);
    player->pos = {10, 0, 0.5f};
    EXPECT_EQ(PickupCollectNear(player), 1);
    EXPECT_EQ(GameState.areas[0].piecesCollected, 10);
    EXPECT_EQ(WorldA.pieceCount, 2);
    int flying = 0;
    for (int i = 0; i < HUD_PANEL_SLOTS; ++i)
        flying += HudPanelSlots()[i].active && HudPanelSlots()[i].kind == HUD_KIND_PIECE;
    EXPECT_EQ(flying, 2);
    Arrive();
    CurrentArea = area;
}

TEST_F(PickupsTest, TheDropRingWrapsAfter32) {
    PickupLists* lists = Level({"pickup0"});
    Part first = Flying(224, {100, 0, 0});
    AddPickup(&first);
    EXPECT_FALSE(first.state & PARTS_ALIVE);
    EXPECT_EQ(lists->drops[0].kind, PICKUP_COIN_BLUE);
    EXPECT_EQ(lists->drops[0].bobAmplitude, 5.0f);
    for (int i = 1; i < PICKUP_DROP_RING; ++i) {
        Part part = Flying(220, {200, 0, 0});
        AddPickup(&part);
    }
    EXPECT_EQ(lists->ringIndex, 0);
    Part wrap = Flying(500, {300, 0, 0});
    AddPickup(&wrap);
    EXPECT_EQ(lists->drops[0].kind, PICKUP_COIN_BIG);
    EXPECT_EQ(lists->drops[0].position.x, 300.0f);
    EXPECT_EQ(lists->drops[PICKUP_DROP_RING].kind, PICKUP_EMPTY);
    const ZeVec3 at = {400, 0, 0};
    PickupSpawnCollected(PICKUP_COIN_BLUE, &at);
    EXPECT_EQ(lists->drops[1].kind, PICKUP_COIN_BLUE);
    GameObject* player = AddCharacter({300.5f, 0, 0});
    EXPECT_EQ(PickupCollectNear(player), 1);
    Arrive();
    EXPECT_EQ(player->control.collected, 1000u);
}

TEST_F(PickupsTest, BlinkBobAndSpin) {
    PickupLists* lists = Level({"pickup0", "pickup0"});
    Pickup& blinking = lists->records[0];
    blinking.flags |= PICKUPF_BLINKING;
    blinking.timer = 1.0f;
    const Pickup& plain = lists->records[1];
    int hiddenFrames = 0;
    float lowest = 1e9f, highest = -1e9f;
    for (int frame = 0; frame < 132; ++frame) {
        ModeFrameCount = frame;
        PickupListsUpdate(&WorldA);
        hiddenFrames += (blinking.flags & PICKUPF_HIDDEN) ? 1 : 0;
        lowest = std::min(lowest, plain.position.y);
        highest = std::max(highest, plain.position.y);
    }
    EXPECT_EQ(blinking.active, 0);  // blinked out after its second
    EXPECT_GT(hiddenFrames, 20);
    EXPECT_LT(hiddenFrames, 40);
    EXPECT_EQ(plain.active, 1);
    EXPECT_NEAR(highest - lowest, 0.2f, 0.02f);
    EXPECT_EQ(plain.spinAngle, static_cast<uint16_t>(132 * static_cast<int>(DT * 16384.0f)));
}

// Collected records are saved (the kind-5 ones in their own mask as well) and removed at the next start;
// with records past the 256th the rest are not saved.
TEST_F(PickupsTest, SaveAndResetWithKindFive) {
    PickupLists* lists = Level({"pickup0", "pickup0", "pickup5", "pickup5", "pickup1"});
    ASSERT_EQ(lists->heads[5], &lists->records[3]);
    GameObject* player = AddCharacter({10, 0, 0});
    PickupCollectNear(player);  // the second coin
    player->pos = {30, 0, 0};
    PickupCollectNear(player);  // the second special
    SavePickupStates(&WorldA);
    const LevelSaveRecord* record = WorldA.saveRecord;
    EXPECT_EQ(record->pickupCollected[0], (1u << 1) | (1u << 4));
    EXPECT_EQ(record->pickupKind5, 1u << 1);

    // The level again: fresh records, the saved ones removed; the kind-5 mask alone also removes.
    ReleaseWorld();
    WorldA.saveRecord->pickupCollected[0] = 1u << 1;
    lists = Level({"pickup0", "pickup0", "pickup5", "pickup5", "pickup1"});
    EXPECT_EQ(lists->records[0].active, 1);
    EXPECT_EQ(lists->records[1].active, 0);
    EXPECT_EQ(lists->records[3].active, 1);
    EXPECT_EQ(lists->records[4].active, 0);

    // A full level whose two specials are its last records: the kind-5 mask's bits past record 255 are
    // left out.
    ReleaseWorld();
    memset(WorldA.saveRecord, 0, sizeof(LevelSaveRecord));
    WorldA.saveRecord->pickupKind5 = 0xFFFF;
    std::vector<std::string> names(PICKUP_LEVEL_RECORDS - 2, "pickup0");
    names.insert(names.end(), {"pickup5", "pickup5"});
    lists = Level(names);
    EXPECT_EQ(lists->records[253].active, 1);
    EXPECT_EQ(lists->records[254].active, 0);
    EXPECT_EQ(lists->records[255].active, 0);
}

TEST_F(PickupsTest, ALevelWithoutPickupsIgnoresEveryOperation) {
    LoadScene(SceneOf({{"pickup0", {0, 0, 0}}}));
    WorldA.noPickups = 1;
    uint8_t* cursor = WorldA.memCursor;
    InitPickups(&WorldA);
    EXPECT_EQ(WorldA.memCursor, cursor);
    EXPECT_EQ(WorldA.pickups, nullptr);
    EXPECT_EQ(PickupBufferBytes(&WorldA), 0);
    GameObject* player = AddCharacter({0, 0, 0});
    EXPECT_EQ(PickupCollectNear(player), 0);
    Part part = Flying(220, {0, 0, 0});
    AddPickup(&part);
    EXPECT_TRUE(part.state & PARTS_ALIVE);
    PickupsReset(&WorldA);
    PickupListsUpdate(&WorldA);
    PickupListDraw(&WorldA, 0);
    PickupDropRingDraw(&WorldA);
    SavePickupStates(&WorldA);
    EXPECT_EQ(WorldA.saveRecord->pickupCollected[0], 0u);
}

// m = missing hearts of the present players plus the option's share, clamped to the total t; the drop
// comes when GameRand is below B x m / t.
TEST_F(PickupsTest, HeartDropDecide) {
    GameObject* one = AddCharacter({0, 0, 0});
    one->maxHealth = 4;
    one->health = 4;
    OptionsSaved.heartDrop = 8;  // 9 - 8 = 1: m = 1 of t = 4
    // GameRand from its first state: 41382, 54335, ...: below 65536 / 4 = 16384? no, no.
    EXPECT_EQ(HeartDropDecide(), 0);
    GameRandReset();
    OptionsSaved.heartDrop = 0;  // m = 8, clamped to 4: always
    EXPECT_EQ(HeartDropDecide(), 1);
    GameRandReset();
    FreePlay = 1;  // B = 16384: 41382 is not below 16384
    EXPECT_EQ(HeartDropDecide(), 0);
    FreePlay = 0;
    one->maxHealth = 0;
    EXPECT_EQ(HeartDropDecide(), 0);  // t = 0
}

TEST_F(PickupsTest, PartCallbacks) {
    Level({"pickup0"});
    Part coin = Flying(220, {0, 0, 0});
    Part piece = Flying(232, {0, 0, 0});
    PickupSetLifeTime(&coin);
    PickupSetLifeTime(&piece);
    EXPECT_EQ(coin.lifeLeft, 2.5f);
    EXPECT_EQ(piece.lifeLeft, 5.0f);

    piece.lifeLeft = 1.5f;
    coin.lifeLeft = 1.5f;
    ModeFrameCount = 4;
    EXPECT_EQ(PickupBlinkVisible(&piece), 0);
    EXPECT_EQ(PickupBlinkVisible(&coin), 1);  // a coin blinks in its last second only
    ModeFrameCount = 2;
    EXPECT_EQ(PickupBlinkVisible(&piece), 1);

    coin.velocity = {0, -2, 0};
    PickupImpactSound(&coin);
    PickupImpactSound(&coin);  // within the cooldown
    CoinImpactSound(&coin);
    piece.velocity = {0.5f, 0, 0};
    CoinImpactSound(&piece);  // within its cooldown
    EXPECT_EQ(Played(), (std::vector<std::string>{"TamoSingle", "CoinDropS"}));
    LevelCountdowns[1] = 0.0f;
    CoinImpactSound(&piece);
    EXPECT_EQ(Played().back(), "CoinDropG");

    PickupSpin(&coin);
    EXPECT_EQ(coin.yaw, static_cast<int16_t>(DT * 16384.0f));
    EXPECT_NEAR(coin.matrix.m[0][2], -ZeSin(coin.yaw), 1e-6f);

    GameObject* player = AddCharacter({10, 0, 0});
    Part flight = Flying(220, {0, 0, 0});
    flight.startPosition = {0, 0, 0};
    flight.target = player;
    flight.lifeLeft = 0.5f;
    PickupCollectFlight(&flight);
    EXPECT_NEAR(PartPosition(&flight).x, 5.0f, 1e-5f);
    EXPECT_NEAR(PartPosition(&flight).y, 3.0f, 1e-4f);

    Part attracted = Flying(224, {0, 0, 0});
    PickupAutoCollect(&attracted);
    EXPECT_TRUE(attracted.state & PARTS_ALIVE);  // not drawn: not attracted
    attracted.state |= PARTS_DRAWN;
    PickupAutoCollect(&attracted);
    Arrive();
    EXPECT_EQ(player->control.collected, 100u);
    EXPECT_FALSE(attracted.state & PARTS_ALIVE);

    player->maxHealth = 3;
    player->health = 2;
    Part heart = Flying(-1, {0, 0, 0});
    heart.target = player;
    PickupHeartCollect(&heart);
    PickupHeartCollect(&heart);
    EXPECT_EQ(player->health, 3);
    EXPECT_FALSE(heart.state & PARTS_ALIVE);
}

}  // namespace
