// Bolts: sizes, colours and sounds by type and shooter, the slot choice, the first step's impact, the
// levels that change a bolt, the flight into walls, characters and blockers, and the hit on parts.
#include <cmath>

#include "actors/combat/boltsound.h"
#include "actors/combat/thrown.h"
#include "combat_fixture.h"
#include "game/levels/boulder.h"

namespace {

class Bolts : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        LoadType(0, {ANIMSLOT_IDLE});
    }
    // Fires from (0, 1, 0) along +z (away from the wall) unless told otherwise.
    int Fire(int type, GameObject* shooter = nullptr, int flags = 0, int yaw = 0, ZeVec3 muzzle = {0, 1, 0},
             float speed = 20.0f, float life = 1.0f) {
        const ZeMtx aim = Aim(yaw);
        return BoltFire(shooter, &muzzle, &aim, speed, life, 0, 0, type, flags);
    }
};

TEST_F(Bolts, SizeColourAndImpactFollowTheType) {
    struct Case {
        int type;
        float length, width;
        uint8_t green;
        int impact;
    } cases[] = {
        {1, 1.0f, 1.0f / 3, 0, 0},      {2, 0.125f, 0.125f / 3, 255, 1}, {3, 0.125f, 0.125f / 3, 0, 0},
        {4, 0.125f, 0.125f / 3, 0, 0},  {5, 0.125f, 0.125f / 3, 0, 0},   {6, 1.0f, 1.0f / 3, 0, 0},
        {7, 1.0f, 1.0f / 3, 0, 0},      {8, 0.125f, 0.125f / 3, 0, 0},   {9, 0.1f, 0.1f, 255, 1},
        {12, 0.125f, 0.125f / 3, 0, 1},
    };
    for (const Case& c : cases) {
        const int index = Fire(c.type);
        ASSERT_GE(index, 0) << c.type;
        const Bolt& bolt = BoltPool()[index];
        EXPECT_FLOAT_EQ(bolt.length, c.length) << c.type;
        EXPECT_FLOAT_EQ(bolt.width, c.width) << c.type;
        EXPECT_EQ(bolt.fullWidth, c.type == 9) << c.type;
        EXPECT_EQ(bolt.colour[0], 255 - c.green) << c.type;
        EXPECT_EQ(bolt.colour[1], c.green) << c.type;
        EXPECT_EQ(bolt.colour[3], 8) << c.type;
        EXPECT_EQ(bolt.impactEffect, c.impact) << c.type;
    }
    // The walker cannon's shooter doubles both sizes.
    GameObject* walker = Fighter(0, {0, 1, -3});
    walker->typeNumber = 93;
    const Bolt& big = BoltPool()[Fire(2, walker)];
    EXPECT_FLOAT_EQ(big.length, 0.25f);
    EXPECT_FLOAT_EQ(big.width, 0.25f / 3);
    // A fresh slot keeps nothing of the bolt before: type 6 has its own impact effect.
    Bolt& old = BoltPool()[0];
    old.impactEffect = 9;
    BoltsReset();
    BoltPool()[0].impactEffect = 9;
    EXPECT_EQ(BoltPool()[Fire(6)].impactEffect, 0);
}

TEST_F(Bolts, TheSoundAndModelFollowTheTypeThenTheShooter) {
    GameObject* shooter = Fighter(0, {0, 0, 0});
    struct Case {
        int type;
        int shooterType;  // -1 no shooter
        uint8_t weaponClass;
        int fighter;
        const char* sound;
        int impact, model;
    } cases[] = {
        {1, -1, 0, 0, "FighterLaser", -1, -1},
        {1, -1, 0, 1, "FighterLaser", 47, -1},
        {2, -1, 0, 0, "Blaster", -1, -1},
        {3, -1, 0, 0, "BlasterTrooper", -1, -1},
        {4, -1, 0, 0, "BlasterShieldRobot", -1, -1},
        {5, -1, 0, 0, "BlasterPistol", -1, -1},
        {6, -1, 0, 0, "BlasterRace", -1, -1},
        {7, -1, 0, 0, "BlasterTrooper", -1, -1},
        {8, -1, 0, 0, nullptr, -1, -1},
        {9, -1, 0, 0, "BlasterHeavy", -1, -1},
        {11, -1, 0, 0, "Blaster", -1, -1},
        {3, 0, 1, 0, "BlasterPistol", -1, -1},
        {3, 124, 1, 0, "Blaster", -1, -1},
        {3, 95, 4, 0, "BlasterTrooper", 0, 12},
        {5, 40, 4, 0, "BlasterTrooper", 2, 16},
        {3, 7, 0, 0, "BlasterBountyHunter", -1, 12},
        {3, 33, 0, 0, "BlasterTrooper", -1, 12},
        {3, 57, 0, 0, "GunshipCannon", -1, -1},
        {3, 62, 0, 0, "BlasterHeavyTrooper", -1, -1},
        {3, 72, 0, 0, "Crossbow", -1, -1},
        {3, 99, 0, 0, "Crossbow", -1, -1},
        {3, 93, 0, 0, "WalkerCannon", -1, -1},
        {3, 94, 0, 0, "TrainBlaster", -1, -1},
        {3, 18, 0, 0, "BlasterTrooper", -1, -1},
    };
    for (const Case& c : cases) {
        if (c.shooterType >= 0) {
            shooter->typeNumber = static_cast<int16_t>(c.shooterType);
            CharacterTypeExtraMutable(c.shooterType)->weaponClass = c.weaponClass;
        }
        const BoltSoundChoice choice = BoltSoundChoose(c.type, c.shooterType >= 0 ? shooter : nullptr, c.fighter);
        EXPECT_STREQ(choice.sound, c.sound) << c.type << " by " << c.shooterType;
        EXPECT_EQ(choice.impactEffect, c.impact) << c.type << " by " << c.shooterType;
        EXPECT_EQ(choice.modelOverride, c.model) << c.type << " by " << c.shooterType;
    }
}

TEST_F(Bolts, ProtectedBoltsAreKeptAndTheOthersTakenOverOldestFirst) {
    // Unprotected shots fill the pool in turn; the 33rd takes over the first.
    for (int i = 0; i < BOLT_POOL_SIZE; ++i) EXPECT_EQ(Fire(2), i);
    EXPECT_EQ(Fire(2), 0);
    EXPECT_EQ(Fire(2), 1);
    // Protected bolts are stepped past ...
    BoltsReset();
    for (int i = 0; i < BOLT_POOL_SIZE - 1; ++i) EXPECT_EQ(Fire(2, nullptr, BOLTF_PROTECTED), i);
    EXPECT_EQ(Fire(2), BOLT_POOL_SIZE - 1);
    EXPECT_EQ(Fire(2), BOLT_POOL_SIZE - 1);
    // ... and a pool full of them fires nothing, reported once for the level.
    BoltPool()[BOLT_POOL_SIZE - 1].flags |= BOLTF_PROTECTED;
    Played().clear();
    EXPECT_EQ(Fire(2), -1);
    EXPECT_EQ(Fire(2), -1);
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(reports.Count("all 32 bolts are protected"), 1);
}

TEST_F(Bolts, ABoltWhoseFirstStepHitsEndsThere) {
    // A muzzle through the wall: the hit lies behind it, within the step's back-off (three times the
    // shooter's radius), and is taken at once.
    GameObject* shooter = Fighter(0, {WALL_X - 0.2f, 1, 8});
    BoltNextMute();
    EXPECT_EQ(Fire(2, shooter, 0, 16384, {WALL_X + 0.5f, 1, 8}), -1);
    EXPECT_EQ(Played(), std::vector<std::string>{"BlastHit"});
    for (int i = 0; i < BOLT_POOL_SIZE; ++i) EXPECT_FALSE(BoltPool()[i].active);
    // The mute was for that shot only.
    Played().clear();
    EXPECT_GE(Fire(2), 0);
    EXPECT_EQ(Played(), std::vector<std::string>{"Blaster"});
    // A wall ahead within the step: the bolt flies until it gets there and hits it then.
    Played().clear();
    const int near = Fire(2, nullptr, 0, 16384, {3, 1, 0});
    ASSERT_GE(near, 0);
    const Bolt& bolt = BoltPool()[near];
    EXPECT_TRUE(bolt.flags & BOLTF_ENDS_AT_HIT);
    EXPECT_NEAR(bolt.timeLeft, (WALL_X - 3.0f - bolt.width) / 20.0f, 0.002f);
    const int frames = static_cast<int>(bolt.timeLeft / DT);
    CombatFrames(frames);
    EXPECT_TRUE(bolt.active);
    CombatFrames(1);
    EXPECT_FALSE(bolt.active);
    EXPECT_EQ(Played(), (std::vector<std::string>{"Blaster", "BlastHit"}));
    // A bolt with no time to live has no flight: a hit in its first step is taken at once.
    EXPECT_EQ(Fire(2, nullptr, 0, 16384, {3, 1, 0}, 20.0f, 0.0f), -1);
}

TEST_F(Bolts, TheLevelChangesFighterBoltsAndTheShootersMotion) {
    // The fighter levels: a type-1 bolt starts two units along the aim.
    WorldInfo->areaNumber = 13;
    const Bolt& fighter = BoltPool()[Fire(1)];
    EXPECT_NEAR(fighter.position.z, 2.0f, 1e-5f);
    EXPECT_EQ(fighter.impactEffect, 47);
    WorldInfo->areaNumber = 1;
    // A flat level: a type-1 bolt gets flag bit 1 and no first step, even at a wall.
    level.flags = LEVELF_FLAT;
    const int flat = Fire(1, nullptr, 0, 16384, {3, 1, 0});
    ASSERT_GE(flat, 0);
    EXPECT_TRUE(BoltPool()[flat].flags & BOLTF_LEVEL_RETURN);
    level.flags = 0;
    // The shooter's motion: half of it, a quarter in level 77; its length adds to the speed.
    GameObject* shooter = Fighter(0, {0, 1, -3});
    shooter->vel = {4, 0, 0};
    const Bolt& half = BoltPool()[Fire(2, shooter)];
    EXPECT_NEAR(half.velocity.x, 2.0f, 1e-4f);
    EXPECT_NEAR(half.velocity.z, 20.0f, 1e-4f);
    EXPECT_NEAR(half.speed, 22.0f, 1e-4f);
    WorldInfo->levelNumber = 77;
    const Bolt& quarter = BoltPool()[Fire(2, shooter)];
    EXPECT_NEAR(quarter.velocity.x, 1.0f, 1e-4f);
    EXPECT_NEAR(quarter.speed, 21.0f, 1e-4f);
}

TEST_F(Bolts, ABoltFliesIntoTheWallAtThePredictedFrame) {
    // From x = -5 at 10 units a second, the first step sees nothing; the flight reaches the wall after
    // 10 - width units.
    const int index = Fire(3, nullptr, 0, 16384, {-5, 1, 0}, 10.0f, 5.0f);
    ASSERT_GE(index, 0);
    const Bolt& bolt = BoltPool()[index];
    const float travel = 10.0f - bolt.width;
    const int frames = static_cast<int>(travel / (10.0f * DT));
    Played().clear();
    CombatFrames(frames);
    EXPECT_TRUE(bolt.active);
    EXPECT_TRUE(Played().empty());
    CombatFrames(1);
    EXPECT_FALSE(bolt.active);
    EXPECT_EQ(Played(), std::vector<std::string>{"BlastHit"});
    EXPECT_NEAR(bolt.position.x, WALL_X - bolt.width, 0.02f);
}

TEST_F(Bolts, ABoltHurtsTheFirstCharacterOfTheOtherSide) {
    GameObject* player = Fighter(0, {0, 1, 0}, true);
    GameObject* ally = Fighter(0, {0, 1, 3});
    ally->partySlot = 2;
    GameObject* enemy = Fighter(0, {0, 1, 6});
    // The player's shot passes its ally and hurts the enemy.
    const int index = Fire(3, player, 0, 0, {0, 1, 0.5f}, 10.0f, 3.0f);
    ASSERT_GE(index, 0);
    CombatFrames(60);
    EXPECT_FALSE(BoltPool()[index].active);
    EXPECT_EQ(ally->health, 3);
    EXPECT_EQ(enemy->health, 2);
    // A turret's shot (no shooter) hurts whoever it meets first.
    enemy->hitTimer = ally->hitTimer = 0.0f;
    ASSERT_GE(Fire(3, nullptr, 0, 0, {0, 1, 1.5f}, 10.0f, 3.0f), 0);
    CombatFrames(60);
    EXPECT_EQ(ally->health, 2);
    EXPECT_EQ(enemy->health, 2);
}

TEST_F(Bolts, ABlockerFacingTheBoltSendsItBackAtTheShooter) {
    GameObject* shooter = Fighter(0, {0, 1, 0});
    GameObject* blocker = Fighter(0, {0, 1, 4}, true);
    blocker->yaw = static_cast<int16_t>(32768);  // facing -z, toward the shooter
    blocker->control.action = ACTION_DEFLECT;
    const int index = Fire(3, shooter, 0, 0, {0, 1, 0.5f}, 10.0f, 3.0f);
    ASSERT_GE(index, 0);
    const Bolt& bolt = BoltPool()[index];
    CombatFrames(25);
    EXPECT_EQ(blocker->health, 3);
    EXPECT_EQ(bolt.shooter, blocker);
    EXPECT_EQ(blocker->control.deflectedBolt, &bolt);
    EXPECT_LT(bolt.velocity.z, 0.0f);
    EXPECT_NEAR(bolt.velocity.x, 0.0f, 1e-3f);
    CombatFrames(60);
    EXPECT_EQ(shooter->health, 2);
    // With the shooter's flag its bolts come back up to 30 degrees off: over a few shots some miss the
    // straight line.
    shooter->flagsB |= GOB_BOLTS_NOT_DEFLECTED;
    float widest = 0.0f;
    for (int shot = 0; shot < 8; ++shot) {
        shooter->hitTimer = 0.0f;
        const int again = Fire(3, shooter, 0, 0, {0, 1, 0.5f}, 10.0f, 3.0f);
        ASSERT_GE(again, 0);
        CombatFrames(25);
        const Bolt& back = BoltPool()[again];
        const float angle = std::atan2(std::fabs(back.velocity.x), -back.velocity.z);
        EXPECT_LE(angle, 30.0f * 3.14159265f / 180.0f + 1e-3f);
        widest = std::fmax(widest, angle);
        CombatFrames(60);
    }
    EXPECT_GT(widest, 0.01f);
    // A blocker turned away is hit.
    blocker->yaw = 0;
    ASSERT_GE(Fire(3, shooter, 0, 0, {0, 1, 0.5f}, 10.0f, 3.0f), 0);
    CombatFrames(25);
    EXPECT_EQ(blocker->health, 2);
}

TEST_F(Bolts, ABoltBreaksTheBouldersAndThrownForceObjectsItMeets) {
    Part* pool = PartPool();
    auto place = [&](Part& part, ZeVec3 at, bool boulder) {
        part = Part{};
        part.state = PARTS_ALIVE;
        part.radius = 0.3f;
        PartSetPosition(&part, at);
        part.boxMin = {at.x - 0.3f, at.y - 0.3f, at.z - 0.3f};
        part.boxMax = {at.x + 0.3f, at.y + 0.3f, at.z + 0.3f};
        if (boulder)
            part.callbacks.perFrame = BoulderObjectCallback;
        else
            part.callbacks.impact = ForceObjectPartLanded;
    };
    place(pool[3], {0, 1, 3}, false);
    place(pool[4], {0, 1, 6}, false);
    pool[4].callbacks.impact = nullptr;  // any other part is left alone
    Played().clear();
    const int index = Fire(3, nullptr, 0, 0, {0, 1, 0.5f}, 10.0f, 3.0f);
    ASSERT_GE(index, 0);
    CombatFrames(60);
    EXPECT_FALSE(BoltPool()[index].active);
    EXPECT_FALSE(pool[3].state & PARTS_ALIVE);
    EXPECT_TRUE(pool[4].state & PARTS_ALIVE);
    EXPECT_EQ(PlayedCount("BlastHit"), 1);

    // The three points of a step are tried from the last; a full-width bolt tries only the middle one.
    Bolt probe{};
    probe.active = 1;
    place(pool[5], {0, 1, 10}, true);
    const ZeVec3 points[3] = {{0, 1, 9}, {0, 1, 9.5f}, {0, 1, 10}};
    const ZeVec3 min = {-1, 0, 8}, max = {1, 2, 11};
    probe.fullWidth = 1;
    EXPECT_EQ(BoltHitParts(&probe, points, &min, &max, 0.1f), 0);
    probe.fullWidth = 0;
    EXPECT_EQ(BoltHitParts(&probe, points, &min, &max, 0.1f), 1);
    EXPECT_FALSE(probe.active);
    const ZeVec3 away = {5, 0, 8};
    EXPECT_EQ(BoltHitParts(&probe, points, &away, &away, 0.1f), 0);  // the boxes do not meet
}

}  // namespace

namespace {

// The length of a row of the matrix's turning part.
float RowLength(const ZeMtx& m, int row) {
    return std::sqrt(m.m[row][0] * m.m[row][0] + m.m[row][1] * m.m[row][1] + m.m[row][2] * m.m[row][2]);
}

TEST_F(Bolts, ABoltGrowsAlongItsAxisOverItsFirstTenthOfASecond) {
    struct Case {
        const char* name;
        int type;
        float age;
        float sizeFactor;
        int area;
        float axis, across;  // the drawn model's scale along its axis (its y row) and across it
    } cases[] = {
        {"just fired", 2, 0.0f, 1.0f, 1, 0.0f, 1.0f},
        {"half grown", 2, 0.05f, 1.0f, 1, 0.5f, 1.0f},
        {"grown", 2, 0.2f, 1.0f, 1, 1.0f, 1.0f},
        {"half grown at twice the size", 2, 0.05f, 2.0f, 1, 1.0f, 2.0f},
        {"grown at twice the size", 2, 0.2f, 2.0f, 1, 2.0f, 2.0f},
        {"a full-width bolt does not grow", 9, 0.05f, 1.0f, 1, 1.0f, 1.0f},
        {"nor does one in the fighter levels", 1, 0.05f, 1.0f, 13, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        WorldInfo->areaNumber = c.area;
        const int index = Fire(c.type);
        ASSERT_GE(index, 0) << c.name;
        Bolt& bolt = BoltPool()[index];
        bolt.age = c.age;
        bolt.sizeFactor = c.sizeFactor;
        ZeMtx m;
        BoltDrawMatrix(&bolt, &m);
        EXPECT_NEAR(RowLength(m, 1), c.axis, 1e-4f) << c.name;
        EXPECT_NEAR(RowLength(m, 0), c.across, 1e-4f) << c.name;
        EXPECT_NEAR(RowLength(m, 2), c.across, 1e-4f) << c.name;
        EXPECT_FLOAT_EQ(m.m[3][2], bolt.position.z) << c.name;
        // The axis is the flight direction (+z here).
        if (c.axis > 0.0f) {
            EXPECT_NEAR(std::fabs(m.m[1][2]) / RowLength(m, 1), 1.0f, 1e-4f) << c.name;
        }
    }
    WorldInfo->areaNumber = 1;
}

TEST_F(Bolts, TheDrawPairFollowsTheTypeTheLevelAndTheOverride) {
    struct Case {
        const char* name;
        int type, area, override_;
        int pair;
    } cases[] = {
        {"red", 5, 1, -1, 12},
        {"green", 2, 1, -1, 14},
        {"fighter", 1, 1, -1, 20},
        {"fighter in area 13", 1, 13, -1, 280},
        {"blob", 9, 1, -1, 35},
        {"other", 12, 1, -1, 10},
        {"override 12", 2, 1, 12, 12},
        {"override 16", 1, 13, 16, 16},
        {"override 14 ignored", 5, 1, 14, 12},
    };
    for (const Case& c : cases) {
        WorldInfo->areaNumber = c.area;
        Bolt bolt{};
        bolt.type = static_cast<uint8_t>(c.type);
        bolt.modelOverride = static_cast<int16_t>(c.override_);
        EXPECT_EQ(BoltDrawPair(&bolt), c.pair) << c.name;
    }
    WorldInfo->areaNumber = 1;
}

TEST_F(Bolts, ABoltSeenAndThenNoLongerDrawnHasLeftTheView) {
    // Nothing draws on the null back ends: every bolt counts as out of view.
    struct Case {
        const char* name;
        uint8_t drawn;
        int flags;
        int paused;
        bool stays;
    } cases[] = {
        {"never seen", 0, 0, 0, true},
        {"seen, then gone", 1, 0, 0, false},
        {"seen, kept off view by its flags", 1, BOLTF_KEEP_OFF_VIEW, 0, true},
        {"seen, the game paused", 1, 0, 1, true},
    };
    for (const Case& c : cases) {
        BoltsReset();
        const int index = Fire(2, nullptr, c.flags);
        ASSERT_GE(index, 0) << c.name;
        Bolt& bolt = BoltPool()[index];
        bolt.drawn = c.drawn;
        GamePaused = c.paused;
        BoltsDraw();
        EXPECT_EQ(bolt.active != 0, c.stays) << c.name;
    }
    GamePaused = 0;
}

}  // namespace
