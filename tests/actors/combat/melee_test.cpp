// Melee: the combo's slots and sounds by the timing of the presses, the attack's end, the hit on the
// opponents in front, deflection and counters, the weapon's draw, the lunge, the throw and the saber's
// flight, and the hold timer.
#include <cmath>

#include "actors/animselect.h"
#include "actors/combat/animevents.h"
#include "actors/combat/melee.h"
#include "actors/combat/thrown.h"
#include "actors/targets.h"
#include "combat_fixture.h"

namespace {

// Drives the melee functions on test characters and checks the states, slots, sounds and health
// that come out. The fixture first edits the shared attack rows, then loads the types, and
// Swordsman puts a character in play with its weapon already drawn. Some tests press ACTION
// through Step and let whole frames run; others set the control fields by hand and call a single
// function such as MeleeHit or MeleeBlockUpdate. Angles count 65536 to a turn: yaw 0 faces +z and
// 16384 faces +x.
constexpr int SWORD = 3;  // a bladed type
// The slots treated as attacks here: SetUp stops their rows from looping and loads them for types
// 3, 113 and 6. Slot 58 is left out, so this is not a plain range.
constexpr int ATTACK_SLOTS[] = {51, 52, 53, 54, 55, 56, 57, 59, 60, 61, 62, 63, 64, 65};

class Melee : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        // The attack rows do not loop; their first hit comes at frame 10 of 30.
        CharacterAnimEntry* rows = CharacterSharedAnimations();
        for (CharacterAnimEntry* row = rows; row->name; ++row) {
            for (int slot : ATTACK_SLOTS)
                if (row->slot == slot) {
                    // Without the cycle bit the clip ends by itself, which the tests that wait for
                    // an attack to run out depend on. The cast brings the complement, an int after
                    // promotion, back to 16 bits.
                    row->flags &= static_cast<uint16_t>(~ANIMF_CYCLE);
                    row->frames[0] = 10.0f;
                }
            if (row->slot == ANIMSLOT_IDLEFIRE) {
                row->flags &= static_cast<uint16_t>(~ANIMF_CYCLE);
                row->frames[0] = 12.0f;  // the throw's launch
            }
        }
        std::vector<int> slots = {ANIMSLOT_IDLE,   ANIMSLOT_FALL,   ANIMSLOT_GUNIN,       ANIMSLOT_GUNOUT,
                                  ANIMSLOT_BLOCK1, ANIMSLOT_BLOCK2, ANIMSLOT_SWIPEBEHIND, ANIMSLOT_IDLEFIRE};
        slots.insert(slots.end(), std::begin(ATTACK_SLOTS), std::end(ATTACK_SLOTS));
        LoadType(SWORD, slots);
        LoadType(113, slots);
        LoadType(6, slots);
        // Type 0 gets no attack slot; one test uses that lack to make an attack end as soon as it
        // starts.
        LoadType(0, {ANIMSLOT_IDLE});
    }

    // A swordsman standing with its weapon out, attacking on its own (AI attack flag).
    GameObject* Swordsman(int type, ZeVec3 at, int yaw = 0) {
        GameObject* object = Fighter(type, at);
        // 1 and 1.0 are the values a finished draw leaves, so the first press attacks instead of
        // drawing.
        object->control.weaponOut = 1;
        object->control.weaponScale = 1.0f;
        object->control.airAttack = 1;
        object->flagsA |= GOA_ATTACKS;
        // A yaw of 32768 does not fit int16_t and becomes -32768, the same half turn; the unsigned
        // facing fields hold it unchanged.
        object->yaw = static_cast<int16_t>(yaw);
        object->facingNow = object->facingWanted = static_cast<uint16_t>(yaw);
        Frames(object, 5);
        return object;
    }

    // One frame of the character with ACTION pressed or not.
    void Step(GameObject* object, bool press) {
        // The press lasts one frame: both pad fields are cleared after it, so a later Frames call
        // does not see the button still down.
        object->control.pad->pressed = press ? uint32_t{PAD_ACTION} : 0u;
        object->control.pad->held = object->control.pad->pressed;
        Frames(object, 1);
        object->control.pad->pressed = object->control.pad->held = 0;
    }

    // When to press during an attack.
    enum Press { EARLY, LATE, WINDOW };
    // Starts an attack and presses at the given moments, one press per moment in turn; returns the attack
    // slots in the order they were played, until the attack ends.
    std::vector<int> Combo(GameObject* object, const std::vector<Press>& presses) {
        std::vector<int> slots;
        size_t next = 0;
        bool pressedThisHit = false;
        int hitSlot = -1;
        // This press starts the attack and is not taken from presses, so an empty list gives a
        // single hit.
        Step(object, true);
        // The 600 frames are a cap, so an attack that never ends fails the caller's checks instead
        // of hanging the test.
        for (int frame = 0; frame < 600 && object->control.action == ACTION_MELEE; ++frame) {
            const CharacterControl& c = object->control;
            if (c.attackSlot != hitSlot) {
                slots.push_back(c.attackSlot);
                hitSlot = c.attackSlot;
                pressedThisHit = false;
            }
            bool press = false;
            if (next < presses.size() && !pressedThisHit) {
                const bool playing = object->anim.playSlot == c.attackSlot;
                switch (presses[next]) {
                    // EARLY needs the attack's own clip playing and fallbackTime past 15 while
                    // queued is still clear. LATE waits for the late event instead, also before
                    // queued is set, and WINDOW for queued itself.
                    case EARLY: press = playing && object->anim.fallbackTime > 15.0f && !c.queued; break;
                    case LATE: press = c.hitEvents[COMBAT_EVENT_LATE] && !c.queued; break;
                    case WINDOW: press = c.queued; break;
                }
            }
            if (press) {
                ++next;
                // next has already moved on, so the press just made is at next - 1. An early press
                // does not use up the hit: {EARLY, WINDOW} puts two presses into slot 59, and the
                // second leads on to 60.
                pressedThisHit = presses[next - 1] != EARLY;
            }
            Step(object, press);
        }
        return slots;
    }
};

TEST_F(Melee, TheComboFollowsTheTimingOfThePresses) {
    // For SWORD, window presses lead from 59 to 61 and 65; an early press before them diverts the
    // combo to 60 and 62 and loses the combo sound. The third press of "no fourth hit" adds no
    // slot.
    struct Case {
        const char* name;
        int type;
        std::vector<Press> presses;
        std::vector<int> slots;
        int comboSounds;
    } cases[] = {
        {"one hit", SWORD, {}, {59}, 0},
        {"in the window", SWORD, {WINDOW}, {59, 61}, 1},
        {"three in the windows", SWORD, {WINDOW, WINDOW}, {59, 61, 65}, 1},
        {"late presses are kept for the window", SWORD, {LATE, LATE}, {59, 61, 65}, 1},
        {"early presses cost the strong hits", SWORD, {EARLY, WINDOW, EARLY, WINDOW}, {59, 60, 62}, 0},
        {"no fourth hit", SWORD, {WINDOW, WINDOW, WINDOW}, {59, 61, 65}, 1},
        {"type 113", 113, {WINDOW, WINDOW}, {51, 52, 54}, 0},
        {"type 6", 6, {WINDOW}, {51, 53}, 1},
    };
    for (const Case& c : cases) {
        // A new character for each case, because one that has attacked before would start at the
        // other base slot, 51 instead of 59.
        GameObject* object = Swordsman(c.type, {0, 0.5f, 0});
        Played().clear();
        EXPECT_EQ(Combo(object, c.presses), c.slots) << c.name;
        EXPECT_EQ(PlayedCount("ComboSaber2"), c.comboSounds) << c.name;
        EXPECT_GE(PlayedCount("SaberMove01"), static_cast<int>(c.slots.size())) << c.name;
        EXPECT_TRUE(object->control.attackEnded || object->control.action != ACTION_MELEE) << c.name;
        // The attack ends in the recovery strike, which runs out.
        for (int i = 0; i < 30; ++i) Step(object, false);
        EXPECT_EQ(object->control.action, ACTION_NONE) << c.name;
    }
}

TEST_F(Melee, AttacksAlternateTheirBaseSlotButForTwoTypes) {
    GameObject* sword = Swordsman(SWORD, {0, 0.5f, 0});
    std::vector<int> firsts;
    for (int attack = 0; attack < 3; ++attack) {
        // With no further presses the attack is one hit long, so front() is its base slot. The
        // idle frames after it let the recovery strike run out before the next attack.
        firsts.push_back(Combo(sword, {}).front());
        for (int i = 0; i < 30; ++i) Step(sword, false);
    }
    EXPECT_EQ(firsts, (std::vector<int>{59, 51, 59}));
    for (int type : {113, 6}) {
        GameObject* object = Swordsman(type, {3, 0.5f, 0});
        for (int attack = 0; attack < 2; ++attack) {
            EXPECT_EQ(Combo(object, {}).front(), 51) << type;
            for (int i = 0; i < 30; ++i) Step(object, false);
        }
        object->stateFlags &= ~GOS_ACTIVE;
    }
}

TEST_F(Melee, AnAttackNeedsItsAnimationItsWeaponAndALicence) {
    // Without the attack slot the attack ends in the frame it starts.
    GameObject* plain = Swordsman(0, {0, 0.5f, 0});
    CharacterTypeExtraMutable(0)->weaponClass = 6;
    UpdateMeleeAttack(plain, 1, 1, 1, 0, 0);
    EXPECT_EQ(plain->control.action, ACTION_NONE);
    EXPECT_TRUE(plain->control.attackEnded);
    plain->stateFlags &= ~GOS_ACTIVE;

    GameObject* sword = Swordsman(SWORD, {3, 0.5f, 0});
    // The no-attack bit, or no licence to attack (not a player, a baddie type or the attack flag).
    sword->control.frameFlags |= CTLF_NO_ATTACK;
    UpdateMeleeAttack(sword, 1, 1, 1, 0, 0);
    EXPECT_NE(sword->control.action, ACTION_MELEE);
    // One condition is taken away at a time and put back afterwards, so a refusal has just the
    // cause under test.
    sword->control.frameFlags &= ~CTLF_NO_ATTACK;
    sword->flagsA &= ~GOA_ATTACKS;
    UpdateMeleeAttack(sword, 1, 1, 1, 0, 0);
    EXPECT_NE(sword->control.action, ACTION_MELEE);
    sword->flagsA |= GOA_ATTACKS;
    // A weapon put away is drawn first: no attack that frame.
    sword->control.weaponOut = 0;
    sword->control.action = ACTION_NONE;
    UpdateMeleeAttack(sword, 1, 1, 1, 0, 0);
    EXPECT_EQ(sword->control.action, ACTION_WEAPON_OUT);
    EXPECT_EQ(sword->control.drawState, 1);
    for (int i = 0; i < 90 && sword->control.action == ACTION_WEAPON_OUT; ++i) Step(sword, false);
    EXPECT_EQ(sword->control.weaponOut, 1);
    EXPECT_EQ(sword->control.weaponScale, 1.0f);
    Step(sword, true);
    EXPECT_EQ(sword->control.action, ACTION_MELEE);
}

TEST_F(Melee, TheHitReachesOpponentsInFrontAndBlockersTurnItAside) {
    GameObject* sword = Swordsman(SWORD, {0, 0.5f, 0}, 0);  // facing +z
    sword->stateFlags |= GOS_PLAYER;
    sword->partySlot = 0;
    struct Case {
        const char* name;
        ZeVec3 at;
        bool party, blocking;
        // The targets start with 3 points and a hit takes one, so 2 means struck and 3 spared.
        int healthAfter;
    } cases[] = {
        {"in front", {0, 0.5f, 1.5f}, false, false, 2},
        {"to the side within 60 degrees", {1.0f, 0.5f, 1.0f}, false, false, 2},
        {"beyond the reach", {0, 0.5f, 2.0f}, false, false, 3},
        {"behind", {0, 0.5f, -1.0f}, false, false, 3},
        {"too high", {0, 1.7f, 1.0f}, false, false, 3},
        {"of the party", {0, 0.5f, 1.0f}, true, false, 3},
        {"blocking toward the attacker", {-0.3f, 0.5f, 1.2f}, false, true, 3},
    };
    // The reach lies between 1.5 and 2.0. The target at (1, 1) is 45 degrees off the facing and
    // about 1.41 away, so it is hit. The blocker at (-0.3, 1.2) is some 14 degrees off and 1.24
    // away, so it is its block that spares it.
    for (const Case& c : cases) {
        GameObject* other = Fighter(0, c.at);
        other->pos = c.at;
        if (c.party) other->partySlot = 3;
        if (c.blocking) {
            other->control.action = ACTION_DEFLECT;
            other->yaw = static_cast<int16_t>(32768);
        }
        MeleeHit(sword, 1);
        EXPECT_EQ(other->health, c.healthAfter) << c.name;
        // Left in play, this target could be struck again in the next case.
        other->stateFlags &= ~GOS_ACTIVE;
    }
}

TEST_F(Melee, APlayersAttackAlertsTheOtherSideAndForcesItsTarget) {
    GameObject* sword = Swordsman(SWORD, {0, 0.5f, 0}, 16384);
    sword->stateFlags |= GOS_PLAYER;
    sword->partySlot = 0;
    GameObject* near = Fighter(0, {0.5f, 0.5f, 1.2f});
    Fighter(0, {0, 0.5f, -2.5f});  // beyond the facing range
    MeleeAttackStart(sword, 1.0f, 1, 0);
    EXPECT_EQ(sword->control.forcedTarget, near);
    // The near fighter lies at atan2(0.5, 1.2), about 22.6 degrees or 4118 units, so the swordsman
    // has to turn toward it from 16384.
    EXPECT_NEAR(sword->facingWanted, ZeAtan2Angle(0.5f, 1.2f), 2);
    EXPECT_EQ(GameObjectsAttackAlert.attacker, sword);
    EXPECT_TRUE(GameObjectsAttackAlert.set);
}

TEST_F(Melee, CountersMatchTheAttackersStageAndNeedAThreat) {
    GameObject* defender = Swordsman(SWORD, {0, 0.5f, 0}, 0);
    defender->partySlot = 2;
    // No threat: the counter start does nothing.
    defender->control.action = ACTION_NONE;
    MeleeCounterStart(defender);
    EXPECT_EQ(defender->control.action, ACTION_NONE);
    // An attacker facing it, in its second hit.
    GameObject* attacker = Swordsman(SWORD, {0, 0.5f, 1.5f}, 32768);
    attacker->control.action = ACTION_MELEE;
    // comboStage counts from zero: 1 is the second hit, and the counterCount of 2 expected below
    // is one more than it.
    attacker->control.comboStage = 1;
    // This call has to come first: it finds the threat and stores it in meleeAttacker, and
    // UpdateMeleeAttack then turns the stored threat into a counter.
    MeleeBlockUpdate(defender, 1, 1);
    EXPECT_EQ(defender->control.meleeAttacker, attacker);
    EXPECT_EQ(defender->control.deflectDone, 1);
    UpdateMeleeAttack(defender, 1, 1, 1, 0, 1);
    EXPECT_EQ(defender->control.action, ACTION_DEFLECT);
    EXPECT_EQ(defender->control.counteredAttacker, attacker);
    EXPECT_EQ(defender->control.counterCount, 2);
    EXPECT_EQ(defender->control.forcedMoveSlot, ANIMSLOT_SWIPEBEHIND);
    // The attacker gone, the defence runs out into the recovery strike, and that into nothing.
    attacker->stateFlags &= ~GOS_ACTIVE;
    for (int i = 0; i < 60 && defender->control.action == ACTION_DEFLECT; ++i) MeleeBlockUpdate(defender, 1, 1);
    EXPECT_EQ(defender->control.action, ACTION_RECOVERY);
    EXPECT_EQ(defender->control.counteredAttacker, nullptr);
    for (int i = 0; i < 60 && defender->control.action == ACTION_RECOVERY; ++i) MeleeBlockUpdate(defender, 1, 1);
    EXPECT_EQ(defender->control.action, ACTION_NONE);
}

TEST_F(Melee, AnIncomingBoltIsDeflectedWithABlock) {
    GameObject* defender = Swordsman(SWORD, {0, 0.5f, 0}, 0);  // facing the bolt
    const ZeVec3 muzzle = {0, 0.5f, 3.0f};
    // The muzzle is 3 ahead on +z and the aim is a half turn, so the bolt flies along -z toward
    // the defender.
    const ZeMtx aim = Aim(32768);
    ASSERT_GE(BoltFire(nullptr, &muzzle, &aim, 5.0f, 3.0f, 0, 0, 3, 0), 0);
    // Still far: no threat.
    MeleeBlockUpdate(defender, 1, 1);
    EXPECT_EQ(defender->control.incomingBolt, nullptr);
    CombatFrames(24);
    MeleeBlockUpdate(defender, 1, 1);
    ASSERT_NE(defender->control.incomingBolt, nullptr);
    UpdateMeleeAttack(defender, 1, 1, 1, 0, 1);
    EXPECT_EQ(defender->control.action, ACTION_DEFLECT);
    EXPECT_EQ(defender->control.deflectedBolt, defender->control.incomingBolt);
    // The test accepts either block clip.
    EXPECT_TRUE(defender->control.forcedMoveSlot == ANIMSLOT_BLOCK1 ||
                defender->control.forcedMoveSlot == ANIMSLOT_BLOCK2);
    CombatFrames(30);
    EXPECT_EQ(defender->health, 3);
}

TEST_F(Melee, TheRaisedArmAndTheWeaponsDrawRunOut) {
    GameObject* sword = Swordsman(SWORD, {0, 0.5f, 0});
    // With the second argument 0 and the fifth 1 the call puts the weapon away; the attack calls
    // pass 1 and 0 there.
    UpdateMeleeAttack(sword, 0, 1, 1, 1, 1);
    EXPECT_EQ(sword->control.action, ACTION_WEAPON_AWAY);
    EXPECT_NEAR(sword->control.armRaiseTime, MeleeSlotSeconds(sword, ANIMSLOT_GUNIN), 1e-4f);
    for (int i = 0; i < 90 && sword->control.action == ACTION_WEAPON_AWAY; ++i) Step(sword, false);
    EXPECT_EQ(sword->control.weaponOut, 0);
    EXPECT_EQ(sword->control.weaponScale, 0.0f);
    // ACTION with the weapon away draws it.
    Step(sword, true);
    EXPECT_EQ(sword->control.action, ACTION_WEAPON_OUT);
}

TEST_F(Melee, TheLungeRunsAlongTheSavedYaw) {
    GameObject* sword = Swordsman(SWORD, {0, 0.5f, 0});
    sword->type->params->lungeSpeed = 4.0f;
    sword->control.action = ACTION_LUNGE;
    // The saved yaw points along +x while the character faces +z, so a speed of 4 on x and 0 on z
    // shows that the lunge follows lungeYaw and not the facing.
    sword->control.lungeYaw = 16384;
    sword->control.lungeDuration = 0.1f;
    sword->control.lungeTime = 0.0f;
    UpdateMeleeAttack(sword, 0, 1, 1, 0, 1);
    EXPECT_NEAR(sword->vel.x, 4.0f, 1e-3f);
    EXPECT_NEAR(sword->vel.z, 0.0f, 1e-3f);
    for (int i = 0; i < 10; ++i) UpdateMeleeAttack(sword, 0, 1, 1, 0, 1);
    EXPECT_EQ(sword->control.action, ACTION_NONE);
}

TEST_F(Melee, JumpStartAndHoldTimer) {
    GameObject* object = Swordsman(SWORD, {0, 0.5f, 0});
    CharacterJumpStart(object, 3.0f, 0);
    EXPECT_EQ(object->control.action, ACTION_MOVE);
    EXPECT_EQ(object->control.jumpsLeft, 2);
    EXPECT_EQ(object->vel.y, 3.0f);
    // The slot is set by hand: the timer gains one DT per call in the fall slot and drops back to
    // zero at the idle slot.
    object->anim.curSlot = ANIMSLOT_FALL;
    AnimSlotHoldTimer(object);
    AnimSlotHoldTimer(object);
    EXPECT_NEAR(object->control.holdTimer, 2 * DT, 1e-6f);
    object->anim.curSlot = ANIMSLOT_IDLE;
    AnimSlotHoldTimer(object);
    EXPECT_EQ(object->control.holdTimer, 0.0f);
}

}  // namespace
