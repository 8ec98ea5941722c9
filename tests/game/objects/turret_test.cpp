// Turrets and object controllers.
#include <cmath>

#include "engine/core/zecarve.h"
#include "engine/core/zemath.h"
#include "game/objects/turret.h"
#include "objects_fixture.h"

namespace {

class TurretTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        LoadScene(SceneOf({{"gun", {0, 3, 0}},
                           {"gun2", {50, 3, 0}},
                           {"clock", {0, 0, 0}, true},
                           {"lamp_on", {1, 0, 0}},
                           {"lamp_off", {2, 0, 0}}}));
    }
    // A turret on "gun" (its locator first set back to where the scene put it).
    Turret* Gun(const std::string& keys) {
        ZeSpecial locator;
        ZeSpecialFind(WorldA.scene, &locator, "gun", 1);
        ZeMtx home;
        ZeMtxIdentity(&home);
        const ZeVec3 position = {0, 3, 0};
        ZeMtxTranslate(&home, &position);
        ZeSpecialSetMatrix(&locator, &home);
        Configure("turret_start obj=\"gun\" name=\"gun\" sfx_fire=\"Bang\" " + keys + " turret_end");
        TurretsLevelReset(&WorldA);
        return TurretFind(WorldA.turrets, "gun");
    }
    void Steps(int count) {
        for (int i = 0; i < count; ++i) TurretsUpdate(&WorldA, FrameTime);
    }
    int Shots() const {
        int shots = 0;
        for (const std::string& sound : Played()) shots += sound == "#16";
        return shots;
    }
};

TEST_F(TurretTest, TheSystemHoldsThirtyTwoTurrets) {
    Configure("turret_start obj=\"gun\" turret_end");
    TurretSys* system = WorldA.turrets;
    ASSERT_NE(system, nullptr);
    for (int i = 1; i < TURRET_MAX; ++i) ASSERT_NE(TurretAdd(system, "gun2", 0), nullptr);
    EXPECT_EQ(TurretAdd(system, "gun2", 0), nullptr);
    EXPECT_EQ(system->count, TURRET_MAX);
    EXPECT_TRUE(reports.Has("all 32 turrets are used"));
    EXPECT_EQ(TurretAdd(system, "missing", 0), nullptr);
    EXPECT_EQ(TurretAdd(nullptr, "gun", 0), nullptr);
    EXPECT_EQ(TurretFind(nullptr, "gun"), nullptr);
    uint8_t block[64];
    uint8_t* cursor = block;
    EXPECT_EQ(TurretSysCreate(&cursor, block + sizeof block, WorldA.scene), nullptr);
    EXPECT_EQ(cursor, block);
    EXPECT_TRUE(reports.Has("Not enough memory to create Turret system. Eejit."));
}

// The turret turns toward the nearest player in view range within its limits: at once with snap_rot,
// else by AngleSeek at rate 4; yaw only with no_x_rot.
TEST_F(TurretTest, AimWithinLimits) {
    struct Case {
        const char* keys;
        ZeVec3 player;
        int frames;
        int x, y;
    };
    const Case cases[] = {
        {"range_y_rot=180 snap_rot", {10, 3, 10}, 1, 0, 8192},
        {"range_y_rot=60 snap_rot", {10, 3, 0}, 1, 0, 5461},
        {"range_y_rot=180 range_x_rot=180 snap_rot", {0, -7, 10}, 1, 8192, 0},
        {"range_y_rot=180 range_x_rot=180 snap_rot no_x_rot", {0, -7, 10}, 1, 0, 0},
        {"range_y_rot=180", {10, 3, 10}, 1, 0, 546},     // 8192 x 4/60
        {"range_y_rot=180", {10, 3, 10}, 200, 0, 8178},  // the truncated seek stops short by its last step
        {"range_y_rot=180 snap_rot view_range=5", {10, 3, 10}, 1, 0, 0},  // out of view
    };
    GameObject* player = AddCharacter({0, 0, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        WorldA.turrets = nullptr;
        Turret* gun = Gun(c.keys);
        ASSERT_NE(gun, nullptr);
        player->pos = c.player;
        Steps(c.frames);
        EXPECT_NEAR(gun->angleX, c.x, 1);
        EXPECT_NEAR(gun->angleY, c.y, 1);
        if (&c == &cases[0]) {
            // The locator carries the turn: its forward axis points at the player.
            const ZeMtx& m = gun->locator.obj->matrix;
            EXPECT_NEAR(m.m[2][0], std::sqrt(0.5f), 1e-3f);
            EXPECT_NEAR(m.m[3][1], 3.0f, 1e-5f);
        }
    }
}

TEST_F(TurretTest, PredictiveTurretsLeadAMovingTarget) {
    GameObject* player = AddCharacter({0, 3, 30});
    player->vel = {15, 0, 0};
    Turret* plain = Gun("range_y_rot=180 snap_rot");
    Steps(1);
    EXPECT_EQ(plain->angleY, 0);
    WorldA.turrets = nullptr;
    Turret* leading = Gun("range_y_rot=180 snap_rot predictive");
    Steps(1);
    // One second of flight at the bolts' 30 units a second puts the aim 15 to the side: 26.57 degrees.
    EXPECT_NEAR(leading->angleY, 4836, 2);
}

TEST_F(TurretTest, FiresEachIntervalInFireRangeAndAlternatesItsOffsets) {
    GameObject* player = AddCharacter({0, 3, 40});
    Turret* gun = Gun("fire_interval=0.5 fire_range=20 fire_offset_z=1 fire_offset2_z=2");
    Steps(120);
    EXPECT_EQ(Shots(), 0);  // beyond the fire range
    player->pos = {0, 3, 10};
    gun->fireTimer = 0.5f;
    Steps(61);
    EXPECT_EQ(Shots(), 2);
    EXPECT_EQ(gun->nextOffset, 0);
    Steps(30);
    EXPECT_EQ(Shots(), 3);
    EXPECT_EQ(gun->nextOffset, 1);
}

// Off (state bit 0), a turret turns to its disabled angles and holds its fire; the level reset brings
// back its saved hit points and flags, and the start takes its state from "inactive".
TEST_F(TurretTest, OffTurretsTurnAwayAndTheResetRestoresThem) {
    AddCharacter({0, 3, 10});
    Turret* gun = Gun("inactive hitpoints=5 disabled_rot_y=90 snap_rot range_y_rot=180");
    EXPECT_EQ(gun->state, 1);
    EXPECT_FALSE(TurretEnabled(gun));
    Steps(120);
    EXPECT_EQ(gun->angleY, 16384);
    EXPECT_EQ(Shots(), 0);
    gun->state = 0;
    Steps(1);
    EXPECT_EQ(gun->angleY, 0);
    gun->hitPoints = 1;
    gun->flags = 0;
    gun->state = -1;  // destroyed: not updated
    gun->angleY = 77;
    Steps(1);
    EXPECT_EQ(gun->angleY, 77);
    TurretsLevelReset(&WorldA);
    EXPECT_EQ(gun->hitPoints, 5);
    EXPECT_TRUE(gun->flags & TURRETF_INACTIVE);
    EXPECT_EQ(gun->state, 1);
    EXPECT_EQ(gun->angleY, 0);
}

class ControllerTest : public TurretTest {};

TEST_F(ControllerTest, APoolOfControllers) {
    ObjectControllerPool* pool = ObjectControllerPoolCreate(&WorldA.memCursor, WorldA.memEnd, WorldA.scene, 2);
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(ObjectControllerCreate(nullptr, "clock"), nullptr);
    EXPECT_EQ(ObjectControllerCreate(pool, nullptr), nullptr);
    void* first = ZeListFirst(&pool->freeList);
    EXPECT_EQ(ObjectControllerCreate(pool, "missing"), nullptr);
    EXPECT_EQ(ZeListFirst(&pool->freeList), first);  // the free list as it was
    ObjectController* a = ObjectControllerCreate(pool, "clock");
    ObjectController* b = ObjectControllerCreate(pool, "clock");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(ObjectControllerCreate(pool, "clock"), nullptr);
    EXPECT_TRUE(reports.Has("ObjectControllerCreate: Increase number of controllers from 2"));
    ObjectControllerRelease(pool, a);
    EXPECT_EQ(ObjectControllerCreate(pool, "clock"), a);
    uint8_t block[32];
    uint8_t* cursor = block;
    EXPECT_EQ(ObjectControllerPoolCreate(&cursor, block + sizeof block, WorldA.scene, 16), nullptr);
}

// On while the target's frame lies in one of its ranges: the on-mask objects shown, the off-mask ones
// hidden; the reverse while off. With the visible check, only while the target was seen too.
TEST_F(ControllerTest, FrameRangesSwitchTheObjects) {
    WorldA.objectControllers = ObjectControllerPoolCreate(&WorldA.memCursor, WorldA.memEnd, WorldA.scene, 16);
    ObjectController* controller = ObjectControllerCreate(WorldA.objectControllers, "clock");
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(ObjectControllerAddObject(WorldA.objectControllers, controller, "lamp_on", 1), 1);
    ASSERT_EQ(ObjectControllerAddObject(WorldA.objectControllers, controller, "lamp_off", 0), 1);
    EXPECT_EQ(ObjectControllerAddObject(WorldA.objectControllers, controller, "missing", 1), 0);
    EXPECT_EQ(ObjectControllerAddFrames(controller, 3.0f, 4.0f), 1);
    EXPECT_EQ(ObjectControllerAddFrames(controller, 5.0f, 4.0f), 0);
    for (int i = 1; i < OBJECT_CONTROLLER_RANGES; ++i) ObjectControllerAddFrames(controller, 8.0f, 9.0f);
    EXPECT_EQ(ObjectControllerAddFrames(controller, 1.0f, 2.0f), 0);
    ZeGScnInstAnim* clock = ZeSpecialAnimation(&controller->target);
    auto shown = [&](int i) { return controller->objects[i].obj->instance->flags & 1; };
    struct Case {
        float frame;
        bool check, seen;
        bool on;
    };
    const Case cases[] = {
        {1.0f, false, false, false}, {3.5f, false, false, true}, {8.5f, false, false, true},
        {6.0f, false, false, false}, {3.5f, true, false, false}, {3.5f, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " " << c.check << " " << c.seen);
        clock->time = c.frame;
        controller->checkVisible = c.check;
        ZeGScnInst* instance = ZeSpecialGetInstance(&controller->target);
        instance->flags = c.seen ? instance->flags | 2u : instance->flags & ~2u;
        ObjectControllersUpdate(&WorldA);
        EXPECT_EQ(shown(0) != 0, c.on);
        EXPECT_EQ(shown(1) != 0, !c.on);
    }
}

}  // namespace
