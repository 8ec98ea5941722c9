// Damage: who is spared, what an amount takes, the kill, the shield and carry reactions, and the lob
// that aims a part at a character.
#include <cmath>

#include "actors/actors_fixture.h"
#include "actors/combat/combat.h"
#include "actors/hits.h"

namespace {

// A plain fixture built straight on the characters' fixture, without the floor, wall and sound
// capture of the combat one, because these tests call the damage functions directly and run no
// frames. Type 0 is loaded before each test, so that Make(0) has a type to build from. Since no
// frame runs, timers such as the hit time stay as a call left them until a test changes them by
// hand.
class Damage : public ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        LoadType(0, {ANIMSLOT_IDLE});
    }
};

// Each row is played on a newly made character, so neither health nor a hit time carries over from
// the row before. The first argument is null throughout: damage needs no one who dealt it.
TEST_F(Damage, TheAmountTheTargetAndItsTimersDecide) {
    struct Case {
        const char* name;
        int health;
        int amount;
        // Bits taken away from the state the new character starts with; flagsB below works the
        // other way and is added to what is there.
        uint32_t stateClear;
        uint8_t lifeState;
        uint32_t flagsB;
        // Either timer spares the character while it is above zero, which the rows show with 0.5.
        float hitTimer, respawnGlow;
        int result;
        int healthAfter;
    } cases[] = {
        {"a point", 3, 1, 0, LIFE_ALIVE, 0, 0, 0, DAMAGE_HURT, 2},
        {"the last points", 3, 3, 0, LIFE_ALIVE, 0, 0, 0, DAMAGE_KILLED, 0},
        {"more than it has", 2, 7, 0, LIFE_ALIVE, 0, 0, 0, DAMAGE_KILLED, 0},
        {"a negative amount takes all", 9, -1, 0, LIFE_ALIVE, 0, 0, 0, DAMAGE_KILLED, 0},
        {"no amount", 3, 0, 0, LIFE_ALIVE, 0, 0, 0, DAMAGE_NONE, 3},
        {"cannot die keeps one", 2, 5, 0, LIFE_ALIVE, GOB_CANT_DIE, 0, 0, DAMAGE_HURT, 1},
        {"cannot die at one", 1, -1, 0, LIFE_ALIVE, GOB_CANT_DIE, 0, 0, DAMAGE_HURT, 1},
        {"invulnerable", 3, 1, 0, LIFE_ALIVE, GOB_INVULNERABLE, 0, 0, DAMAGE_NONE, 3},
        {"just hit", 3, 1, 0, LIFE_ALIVE, 0, 0.5f, 0, DAMAGE_NONE, 3},
        {"respawn glow", 3, 1, 0, LIFE_ALIVE, 0, 0, 0.5f, DAMAGE_NONE, 3},
        {"inactive", 3, 1, GOS_ACTIVE, LIFE_ALIVE, 0, 0, 0, DAMAGE_NONE, 3},
        {"dying", 3, 1, 0, LIFE_DYING, 0, 0, 0, DAMAGE_NONE, 3},
    };
    for (const Case& c : cases) {
        GameObject* target = Make(0);
        ASSERT_NE(target, nullptr);
        target->health = static_cast<int8_t>(c.health);
        target->stateFlags &= ~c.stateClear;
        target->lifeState = c.lifeState;
        target->flagsB |= c.flagsB;
        target->hitTimer = c.hitTimer;
        target->respawnGlow = c.respawnGlow;
        EXPECT_EQ(CharacterDamage(nullptr, target, c.amount), c.result) << c.name;
        EXPECT_EQ(target->health, c.healthAfter) << c.name;
        // A kill and a hit that GOB_CANT_DIE holds at one point arm the hit time too, so the check
        // covers them as well as a plain hurt.
        if (c.result != DAMAGE_NONE) {
            EXPECT_EQ(target->hitTimer, 1.0f) << c.name;
            EXPECT_TRUE(target->flagsA & GOA_JUST_HIT) << c.name;
        }
        if (c.result == DAMAGE_KILLED) {
            EXPECT_EQ(target->lifeState, LIFE_DYING) << c.name;
        }
    }
    EXPECT_EQ(CharacterDamage(nullptr, nullptr, 1), DAMAGE_NONE);
}

// Of the three hits only the first and third count: 5 goes to 4, stays at 4 while the hit time
// runs, then goes to 3.
TEST_F(Damage, ASecondHitWithinTheHitTimeIsSpared) {
    GameObject* target = Make(0);
    target->health = 5;
    EXPECT_EQ(CharacterDamage(nullptr, target, 1), DAMAGE_HURT);
    EXPECT_EQ(CharacterDamage(nullptr, target, 1), DAMAGE_NONE);
    target->hitTimer = 0.0f;
    EXPECT_EQ(CharacterDamage(nullptr, target, 1), DAMAGE_HURT);
    EXPECT_EQ(target->health, 3);
}

TEST_F(Damage, TheShieldBlocksAsManyHitsAsItsHitPoints) {
    GameObject* object = Make(0);
    // The hit points belong to the type's params, while the blocks used up are counted for the
    // character. With 2, the first two calls block and the third lets the hit through.
    object->type->params->shieldHitPoints = 2;
    EXPECT_EQ(CharacterShieldBlock(object), 1);
    EXPECT_EQ(CharacterShieldBlock(object), 1);
    EXPECT_EQ(CharacterShieldBlock(object), 0);
    object->type->params->shieldHitPoints = 0;
    // A new character has no used blocks behind it, so the 0 here comes from the type's zero hit
    // points alone.
    EXPECT_EQ(CharacterShieldBlock(Make(0)), 0);
    EXPECT_EQ(CharacterShieldBlock(nullptr), 0);
}

TEST_F(Damage, ACarriedCharacterHitIsLetGoAndLosesAPoint) {
    GameObject* object = Make(0);
    object->health = 3;
    object->carryState = 2;
    CharacterCarriedHit(nullptr, object, 0);
    EXPECT_EQ(object->carryState, 0);
    EXPECT_EQ(object->health, 2);
}

// The velocity is checked by flying it. In the first row, 6 units at speed 6 take 1 second, in
// which gravity of -5 pulls the part down 2.5, so it must start upward at 2.5 to end level with
// its source.
TEST_F(Damage, AnAimedLobLandsOnTheTarget) {
    GameObject* target = Make(0);
    struct Case {
        ZeVec3 source, at;
        float speed, gravity;
    } cases[] = {
        {{0, 0, 0}, {6, 0, 0}, 6.0f, -5.0f},
        {{0, 2, 0}, {-3, 0, 4}, 6.0f, -5.0f},
        {{1, 0, 1}, {1, 3, 2}, 2.0f, -9.8f},
        {{0, 0, 0}, {0, 1, 0}, 6.0f, -5.0f},  // straight above: the least flight time
    };
    for (const Case& c : cases) {
        // Just the contact position is moved; the character's position stays where Make put it, so
        // a lob aimed at the latter would miss.
        target->at = c.at;
        ZeVec3 velocity;
        PartAimAt(&velocity, &c.source, target, c.speed, c.gravity);
        const float horizontal = std::sqrt(velocity.x * velocity.x + velocity.z * velocity.z);
        const float dx = c.at.x - c.source.x, dz = c.at.z - c.source.z;
        const float distance = std::sqrt(dx * dx + dz * dz);
        // The time comes from the velocity returned, not from the speed asked for. Straight above
        // there is no horizontal way to divide by, and the flight takes 0.1: to rise 1 under -5 it
        // needs 10.25 upward.
        const float time = distance > 0.0f ? distance / horizontal : 0.1f;
        if (distance > 0.0f) {
            EXPECT_NEAR(horizontal, c.speed, 1e-4f);
        }
        // Flown for that time under the gravity, the lob ends at the target's contact position.
        EXPECT_NEAR(c.source.x + velocity.x * time, c.at.x, 1e-4f);
        EXPECT_NEAR(c.source.z + velocity.z * time, c.at.z, 1e-4f);
        EXPECT_NEAR(c.source.y + velocity.y * time + 0.5f * c.gravity * time * time, c.at.y, 1e-4f);
    }
    // Starting from ones shows that a missing target writes a zero velocity rather than leaving
    // the vector alone.
    ZeVec3 velocity{1, 1, 1};
    const ZeVec3 source{0, 0, 0};
    PartAimAt(&velocity, &source, nullptr, 6.0f, -5.0f);
    EXPECT_EQ(velocity.x + velocity.y + velocity.z, 0.0f);
}

}  // namespace
