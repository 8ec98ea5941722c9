// The saber throw: the throw step's cooldown and single launch, and the thrown saber's flight: homing
// turns, the turn past its target, the spin and the growth.
#include <cmath>

#include "actors/combat/animevents.h"
#include "actors/combat/melee.h"
#include "actors/combat/thrown.h"
#include "combat_fixture.h"

namespace {

constexpr int SWORD = 3;

class SaberThrow : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        for (CharacterAnimEntry* row = CharacterSharedAnimations(); row->name; ++row)
            if (row->slot == ANIMSLOT_IDLEFIRE) {
                row->flags &= static_cast<uint16_t>(~ANIMF_CYCLE);
                row->frames[0] = 12.0f;  // the launch
            }
        LoadType(SWORD, {ANIMSLOT_IDLE, ANIMSLOT_IDLEFIRE});
        LoadType(60, {ANIMSLOT_IDLE, ANIMSLOT_IDLEFIRE});
        LoadType(0, {ANIMSLOT_IDLE});
        CharacterTypeExtraMutable(60)->weaponClass = 6;
    }
    void TearDown() override {
        CharacterTypeExtraMutable(60)->weaponClass = 0;
        CombatTest::TearDown();
    }
    GameObject* Thrower(int type, ZeVec3 at) {
        GameObject* object = Fighter(type, at);
        object->control.weaponOut = 1;
        object->control.weaponScale = 1.0f;
        Frames(object, 3);
        return object;
    }
    static int LiveSabers() {
        int count = 0;
        for (int p = 0; p < PART_POOL_SIZE; ++p) {
            const Part& part = PartPool()[p];
            count += (part.state & PARTS_ALIVE) && part.callbacks.move == ThrownSaberMotion;
        }
        return count;
    }
    static Part* Saber() {
        for (int p = 0; p < PART_POOL_SIZE; ++p)
            if ((PartPool()[p].state & PARTS_ALIVE) && PartPool()[p].callbacks.move == ThrownSaberMotion)
                return &PartPool()[p];
        return nullptr;
    }
};

TEST_F(SaberThrow, AThrowLaunchesOnceAtItsEventAndWaitsOutItsCooldown) {
    GameObject* object = Thrower(SWORD, {0, 0.5f, 0});
    const float length = MeleeSlotSeconds(object, ANIMSLOT_IDLEFIRE);
    ASSERT_GT(length, 0.5f);
    SaberThrowUpdate(object, 1, 0, 0, 1, 0);
    EXPECT_EQ(object->control.action, ACTION_SABER_THROW);
    EXPECT_EQ(object->control.throwSlot, ANIMSLOT_IDLEFIRE);
    EXPECT_NEAR(object->control.throwCooldown, length, 1e-5f);
    EXPECT_NEAR(object->control.throwTimeLeft, length - 0.25f, 1e-5f);
    EXPECT_EQ(LiveSabers(), 0);  // the launch waits for its event
    int launchedAt = -1;
    for (int frame = 0; frame < 120 && object->control.action == ACTION_SABER_THROW; ++frame) {
        SaberThrowUpdate(object, 1, 0, 0, 1, 0);
        Frames(object, 1);
        if (launchedAt < 0 && LiveSabers()) launchedAt = frame;
        EXPECT_LE(LiveSabers(), 1);
    }
    EXPECT_GT(launchedAt, 5);  // frame 12 of the throw at the clip's rate
    EXPECT_NE(object->control.action, ACTION_SABER_THROW);
    const Part* saber = Saber();
    ASSERT_NE(saber, nullptr);
    EXPECT_EQ(saber->thrower, object);
    EXPECT_EQ(saber->damage, 1);
    EXPECT_EQ(saber->gravity, 0.0f);
    EXPECT_EQ(saber->callbacks.charCollision, ThrownPieceHitTest);
    EXPECT_EQ(saber->callbacks.impact, ThrownSaberRelease);
    EXPECT_EQ(saber->callbacks.kill, ThrownSaberEnd);
    EXPECT_EQ(saber->flags & (PARTF_COLLIDE_CHARACTERS | PARTF_DAMAGE_CHARACTERS | PARTF_NO_BOUNCE | PARTF_SLOT_KEPT),
              PARTF_COLLIDE_CHARACTERS | PARTF_DAMAGE_CHARACTERS | PARTF_NO_BOUNCE | PARTF_SLOT_KEPT);
    // The cooldown outlasts the throw state: a press now throws nothing.
    EXPECT_GT(object->control.throwCooldown, 0.0f);
    SaberThrowUpdate(object, 1, 0, 0, 1, 0);
    EXPECT_NE(object->control.action, ACTION_SABER_THROW);

    // Type 60 draws its cooldown at random between 0.7 and 1.0 seconds.
    GameObject* sixty = Thrower(60, {3, 0.5f, 0});
    for (int i = 0; i < 5; ++i) {
        sixty->control.throwCooldown = 0.0f;
        sixty->control.action = ACTION_NONE;
        SaberThrowUpdate(sixty, 1, 0, 0, 1, 0);
        EXPECT_GE(sixty->control.throwCooldown, 0.7f);
        EXPECT_LE(sixty->control.throwCooldown, 1.0f);
    }
    // No weapon out, no throw.
    sixty->control.throwCooldown = 0.0f;
    sixty->control.action = ACTION_NONE;
    sixty->control.weaponOut = 0;
    SaberThrowUpdate(sixty, 1, 0, 0, 1, 0);
    EXPECT_EQ(sixty->control.action, ACTION_NONE);
}

TEST_F(SaberThrow, TheSaberHomesPastItsTargetAndFliesOnToItsEnd) {
    GameObject* thrower = Thrower(SWORD, {0, 0.5f, 0});
    GameObject* target = Fighter(0, {4.0f, 0.5f, 4.0f});
    thrower->shotTarget = target;
    SaberLaunch(thrower, 1);
    Part* saber = Saber();
    ASSERT_NE(saber, nullptr);
    EXPECT_EQ(saber->target, target);
    // Launched facing the target's point above its contact position.
    EXPECT_NEAR(saber->yaw, ZeAtan2Angle(4.0f, 4.0f), 2);
    // One step: the roll turns by the frame's share of 60,000 a second, truncated; the saber grows in.
    const float dt = 0.0166f;
    FrameTime = dt;
    saber->age = 0.1f;
    ThrownSaberMotion(saber, dt);
    EXPECT_EQ(saber->roll, 996);
    const ZeVec3 row0 = {saber->matrix.m[0][0], saber->matrix.m[0][1], saber->matrix.m[0][2]};
    EXPECT_NEAR(std::sqrt(ZeVec3Dot(&row0, &row0)), 0.5f, 1e-3f);
    EXPECT_NEAR(std::sqrt(ZeVec3Dot(&saber->velocity, &saber->velocity)), 1.2f, 1e-3f);
    // The target moves aside: the yaw turns at rate 4, the pitch at rate 1.
    target->at = {-4.0f, 0.5f, 4.0f};
    const int yawBefore = saber->yaw, pitchBefore = saber->pitch;
    ThrownSaberMotion(saber, dt);
    const int wantYaw = ZeAtan2Angle(-4.0f - PartPosition(saber).x, 4.0f - PartPosition(saber).z);
    EXPECT_NEAR(ZeAngleDiff(saber->yaw, yawBefore), ZeAngleDiff(wantYaw, yawBefore) * dt * 4.0f, 40.0f);
    EXPECT_LE(std::abs(ZeAngleDiff(saber->pitch, pitchBefore)), 400);
    // Within the catch distance it turns past the target: five offsets on, for that distance's flight.
    target->at = {PartPosition(saber).x + 0.3f, PartPosition(saber).y - 0.5f, PartPosition(saber).z + 0.4f};
    const ZeVec3 before = PartPosition(saber);
    ThrownSaberMotion(saber, dt);
    EXPECT_TRUE(saber->returning);
    EXPECT_EQ(saber->target, nullptr);
    const ZeVec3 expected = {before.x + 1.5f, before.y, before.z + 2.0f};
    EXPECT_NEAR(saber->returnPoint.x, expected.x, 1e-3f);
    EXPECT_NEAR(saber->returnPoint.z, expected.z, 1e-3f);
    EXPECT_NEAR(saber->lifeLeft, 2.5f / 1.2f, 1e-3f);
    EXPECT_NEAR(saber->flightTime, saber->lifeLeft, 1e-6f);
    // A target that dies on the way is dropped: the saber flies on to where it aimed.
    SaberLaunch(thrower, 1);
    Part* second = nullptr;
    for (int p = 0; p < PART_POOL_SIZE; ++p)
        if (&PartPool()[p] != saber && (PartPool()[p].state & PARTS_ALIVE)) second = &PartPool()[p];
    ASSERT_NE(second, nullptr);
    second->target = target;
    target->lifeState = LIFE_DYING;
    ThrownSaberMotion(second, dt);
    EXPECT_EQ(second->target, nullptr);
}

TEST_F(SaberThrow, TheLandingReleasesTheSaber) {
    GameObject* thrower = Thrower(SWORD, {0, 0.5f, 0});
    SaberLaunch(thrower, 1);
    Part* saber = Saber();
    ASSERT_NE(saber, nullptr);
    saber->flags |= PARTF_IGNORE_CREATURE;
    ThrownSaberRelease(saber);
    EXPECT_TRUE(saber->flags & PARTF_ROTATE_RANDOMLY);
    EXPECT_FALSE(saber->flags & PARTF_IGNORE_CREATURE);
    EXPECT_FALSE(saber->state & PARTS_ALIVE);
}

}  // namespace
