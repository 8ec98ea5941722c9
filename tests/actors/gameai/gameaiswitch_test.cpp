// The switch rows: which flag each sets on which character, the off words wherever they stand, the
// ability words in order, "type=" groups, the rows that act only on a script's own character, and the rows
// that read "FALSE" as their on word.
#include "actors/gameai/gameai_fixture.h"
#include "actors/pairs.h"

namespace {

// Checks the script rows that turn single flag bits on or off. Most of it is one table: a case
// names an action, who runs it, its words and one bit of one object, and a loop prepares that bit,
// runs the row and reads the bit back. Word selects one of an object's four flag words and
// FlagWord turns it into a reference, so cases can be plain data. The later tests cover what a
// single bit cannot show: whole type groups, the weapon fields next to the flag, and a switch that
// works on the world's pairs record instead of a character.
enum Word { STATE, FLAGS_A, FLAGS_B, ABILITY };

// The result is a reference, so the caller can both prepare a bit and read it back after the
// action through the same name. ABILITY is served by the default branch, which also gives every
// path a return value.
uint32_t& FlagWord(GameObject& object, Word word) {
    switch (word) {
        case STATE: return object.stateFlags;
        case FLAGS_A: return object.flagsA;
        case FLAGS_B: return object.flagsB;
        default: return object.abilityFlags;
    }
}

class GameAISwitch : public GameAITest {};

// A case looks at one bit of one object only. A row that changes two bits, or that must change one
// character and leave another alone, therefore takes two cases with the same words, as with the
// respawn pair and the two cases that name both the guard and type006.
struct SwitchCase {
    const char* what;
    GameAITest::Action action;
    int runner;  // the script's character, -1 the level's script
    std::vector<std::string> words;
    // Kept apart from runner because the words can send the action elsewhere: a level script has
    // no character of its own, and a character's script may name another one.
    int checked;  // the object whose flag is read
    Word word;
    uint32_t bit;
    // Different values demand a change; equal values demand that the bit stays as it was, as for
    // the player who must not become invulnerable.
    bool before, after;
};

// Ability words are applied from left to right, so FALSE then TRUE ends on and TRUE then false
// ends off. Rows for a script's own character do nothing in a level script even if it names a
// target: KeepWeaponOut with character=guard has no effect from runner -1, yet works on the guard
// when PLAIN's script runs it.
TEST_F(GameAISwitch, EachRowSetsOrClearsItsFlagOnItsTarget) {
    // Watch the rows whose flag means the opposite of the row. ApplyGravity without words clears
    // GOB_NO_GRAVITY and FALSE sets it; SetTaggable with FALSE sets GOA_NOT_TAGGABLE. CannotDropIn
    // also sets its flag on FALSE and clears it on TRUE, but does not set it when there are no
    // words. Respawnable reads its two words separately: origin with false clears the respawn bit
    // and still sets the origin bit.
    const SwitchCase cases[] = {
        {"ability on", GameAIActCanOpenDoors, GUARD, {}, GUARD, ABILITY, ABILITY_OPEN_DOORS, false, true},
        {"ability words in order",
         GameAIActCanOpenDoors,
         GUARD,
         {"FALSE", "TRUE"},
         GUARD,
         ABILITY,
         ABILITY_OPEN_DOORS,
         false,
         true},
        {"ability off last",
         GameAIActCanCollectCoins,
         GUARD,
         {"TRUE", "false"},
         GUARD,
         ABILITY,
         ABILITY_COLLECT_COINS,
         true,
         false},
        {"ability bit 2", GameAIActCanShootOffScreen, GUARD, {}, GUARD, ABILITY, ABILITY_SHOOT_OFFSCREEN, false, true},
        {"off word after a name",
         GameAIActSetDontMove,
         -1,
         {"character=guard", "FALSE"},
         GUARD,
         FLAGS_B,
         GOB_DONT_MOVE,
         true,
         false},
        {"level script names a target",
         GameAIActSetDontMove,
         -1,
         {"character=guard"},
         GUARD,
         FLAGS_B,
         GOB_DONT_MOVE,
         false,
         true},
        {"the last name wins",
         GameAIActCantDie,
         -1,
         {"character=guard", "character=type006"},
         CREATURE_B1,
         FLAGS_B,
         GOB_CANT_DIE,
         false,
         true},
        {"an earlier name is left",
         GameAIActCantDie,
         -1,
         {"character=guard", "character=type006"},
         GUARD,
         FLAGS_B,
         GOB_CANT_DIE,
         false,
         false},
        {"a name not found changes nobody",
         GameAIActSetAIOverrideControl,
         PLAIN,
         {"character=nobody"},
         PLAIN,
         STATE,
         GOS_SCRIPT_OVERRIDE,
         false,
         false},
        {"own character", GameAIActSetIgnoreAntinodes, PLAIN, {}, PLAIN, STATE, GOS_IGNORE_ANTINODES, false, true},
        {"stopped flag", GameAIActDontSetStoppedFlag, PLAIN, {}, PLAIN, FLAGS_B, GOB_NEVER_AT_REST, false, true},
        {"can attack off", GameAIActCanAttack, GUARD, {"FALSE"}, GUARD, FLAGS_A, GOA_CAN_ATTACK, true, false},
        {"own row in a level script",
         GameAIActKeepWeaponOut,
         -1,
         {"character=guard"},
         GUARD,
         FLAGS_A,
         GOA_KEEP_WEAPON_OUT,
         false,
         false},
        {"own row names another",
         GameAIActKeepWeaponOut,
         PLAIN,
         {"character=guard"},
         GUARD,
         FLAGS_A,
         GOA_KEEP_WEAPON_OUT,
         false,
         true},
        {"prefers players", GameAIActPrefersPlayers, GUARD, {}, GUARD, FLAGS_B, GOB_PREFERS_PLAYERS, false, true},
        {"bolts",
         GameAIActSetBoltsDontGetDeflectedBack,
         GUARD,
         {},
         GUARD,
         FLAGS_B,
         GOB_BOLTS_NOT_DEFLECTED,
         false,
         true},
        {"mash", GameAIActAttackButtonMash, GUARD, {}, GUARD, FLAGS_A, GOA_BUTTON_MASH, false, true},
        {"obstructions",
         GameAIActCanShootObstructions,
         GUARD,
         {},
         GUARD,
         FLAGS_A,
         GOA_SHOOTS_OBSTRUCTIONS,
         false,
         true},
        {"force objects off",
         GameAIActCanHitForceObjects,
         GUARD,
         {"false"},
         GUARD,
         FLAGS_A,
         GOA_HITS_FORCE_OBJECTS,
         true,
         false},
        {"defensive", GameAIActSetDefensive, GUARD, {}, GUARD, FLAGS_A, GOA_DEFENSIVE, false, true},
        {"shoot opponents", GameAIActSetShootOpponents, GUARD, {}, GUARD, FLAGS_A, GOA_SHOOTS_OPPONENTS, false, true},
        {"boss", GameAIActSetBoss, GUARD, {}, GUARD, FLAGS_A, GOA_BOSS, false, true},
        {"jumping", GameAIActSetJumping, GUARD, {}, GUARD, FLAGS_A, GOA_JUMPING, false, true},
        {"sock pos", GameAIActUpdateSockPos, GUARD, {}, GUARD, FLAGS_A, GOA_UPDATE_SOCK_POS, false, true},
        {"shove", GameAIActIgnoreShoveSystem, GUARD, {}, GUARD, FLAGS_B, GOB_IGNORE_SHOVE, false, true},
        {"unseen", GameAIActCannotBeSeen, GUARD, {}, GUARD, FLAGS_B, GOB_CANNOT_BE_SEEN, false, true},
        {"kill terrain", GameAIActImmuneToKillTerrain, GUARD, {}, GUARD, FLAGS_A, GOA_IMMUNE_KILL_TERRAIN, false, true},
        {"gravity on clears no-gravity", GameAIActApplyGravity, GUARD, {}, GUARD, FLAGS_B, GOB_NO_GRAVITY, true, false},
        {"gravity FALSE sets it", GameAIActApplyGravity, GUARD, {"FALSE"}, GUARD, FLAGS_B, GOB_NO_GRAVITY, false, true},
        {"gravity in a level script",
         GameAIActApplyGravity,
         -1,
         {"FALSE"},
         GUARD,
         FLAGS_B,
         GOB_NO_GRAVITY,
         false,
         false},
        {"respawn origin and false: 23",
         GameAIActRespawnable,
         GUARD,
         {"origin", "false"},
         GUARD,
         FLAGS_A,
         GOA_SCRIPT_RESPAWN,
         true,
         false},
        {"respawn origin and false: 24",
         GameAIActRespawnable,
         GUARD,
         {"origin", "false"},
         GUARD,
         FLAGS_A,
         GOA_RESPAWN_AT_ORIGIN,
         false,
         true},
        {"respawn alone clears origin",
         GameAIActRespawnable,
         GUARD,
         {},
         GUARD,
         FLAGS_A,
         GOA_RESPAWN_AT_ORIGIN,
         true,
         false},
        {"invulnerable creature", GameAIActSetInvulnerable, GUARD, {}, GUARD, FLAGS_B, GOB_INVULNERABLE, false, true},
        {"invulnerable player unchanged",
         GameAIActSetInvulnerable,
         PLAYER1,
         {},
         PLAYER1,
         FLAGS_B,
         GOB_INVULNERABLE,
         false,
         false},
        {"invulnerable hit animation",
         GameAIActSetInvulnerable,
         GUARD,
         {"still_do_take_hit_anim"},
         GUARD,
         FLAGS_B,
         GOB_HIT_ANIM_INVULNERABLE,
         false,
         true},
        {"dont push named", GameAIActDontPush, -1, {"character=guard"}, GUARD, STATE, GOS_DONT_PUSH, false, true},
        {"cannot drop in without words",
         GameAIActCannotDropIn,
         GUARD,
         {},
         GUARD,
         FLAGS_A,
         GOA_CANNOT_DROP_IN,
         false,
         false},
        {"cannot drop in FALSE sets",
         GameAIActCannotDropIn,
         GUARD,
         {"FALSE"},
         GUARD,
         FLAGS_A,
         GOA_CANNOT_DROP_IN,
         false,
         true},
        {"cannot drop in other word clears",
         GameAIActCannotDropIn,
         GUARD,
         {"TRUE"},
         GUARD,
         FLAGS_A,
         GOA_CANNOT_DROP_IN,
         true,
         false},
        {"taggable FALSE sets", GameAIActSetTaggable, GUARD, {"FALSE"}, GUARD, FLAGS_A, GOA_NOT_TAGGABLE, false, true},
        {"taggable without words", GameAIActSetTaggable, GUARD, {}, GUARD, FLAGS_A, GOA_NOT_TAGGABLE, true, true},
    };
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one object table, so the bit is first cleared on every object; otherwise
        // a value left by an earlier case could pass for this one's result. Other bits set by
        // earlier cases stay.
        for (int i = 0; i < OBJECTS; ++i) FlagWord(table[i], c.word) &= ~c.bit;
        // Bound before the action runs, the reference still reads the live word afterwards.
        uint32_t& flags = FlagWord(table[c.checked], c.word);
        if (c.before) flags |= c.bit;
        EXPECT_EQ(Run(c.action, c.runner, c.words), 1);
        // The mask is reduced to true or false first, because the bit's own value would not
        // compare equal to a bool.
        EXPECT_EQ((flags & c.bit) != 0, c.after);
    }
}

TEST_F(GameAISwitch, TypeWordsChangeEveryMatchingCreatureAndNotTheScriptCharacter) {
    // With type= words the runner is no longer the target, so CREATURE_B1 stays as it was. The
    // unknown type matches nobody, and it neither undoes the first group nor brings the runner
    // back in.
    Run(GameAIActSetInvulnerable, CREATURE_B1, {"type=type005", "type=nosuch"});
    EXPECT_TRUE(table[GUARD].flagsB & GOB_INVULNERABLE);
    EXPECT_TRUE(table[CREATURE_A].flagsB & GOB_INVULNERABLE);
    EXPECT_FALSE(table[CREATURE_B1].flagsB & GOB_INVULNERABLE);

    table[CREATURE_A].stateFlags &= ~GOS_ACTIVE;  // an inactive creature is not changed
    // This half tests a different flag from the one above, so the earlier run needs no undoing. Of
    // the two type005 creatures only the guard is still active and gets the bit.
    Run(GameAIActDontPush, PLAIN, {"type=type005"});
    EXPECT_TRUE(table[GUARD].stateFlags & GOS_DONT_PUSH);
    EXPECT_FALSE(table[CREATURE_A].stateFlags & GOS_DONT_PUSH);
    EXPECT_FALSE(table[PLAIN].stateFlags & GOS_DONT_PUSH);
}

// The steps build on each other: each check reads the state left by the runs before it, so they
// cannot be reordered freely.
TEST_F(GameAISwitch, SnapWeaponOutKeepsTheWeaponOutOnlyWhenAsked) {
    Run(GameAIActSnapWeaponOut, GUARD, {"keep_out=TRUE"});
    EXPECT_EQ(table[GUARD].control.weaponOut, 1);
    // The weapon is at full scale after this one call, with no frames run in between.
    EXPECT_EQ(table[GUARD].control.weaponScale, 1.0f);
    EXPECT_TRUE(table[GUARD].flagsA & GOA_KEEP_WEAPON_OUT);
    Run(GameAIActSnapWeaponOut, GUARD, {"keep_out=no"});
    EXPECT_FALSE(table[GUARD].flagsA & GOA_KEEP_WEAPON_OUT);
    // The run with keep_out=no has just cleared the bit. It is set again by hand so that the next
    // run can show it being left alone.
    table[GUARD].flagsA |= GOA_KEEP_WEAPON_OUT;
    Run(GameAIActSnapWeaponOut, GUARD, {});
    EXPECT_TRUE(table[GUARD].flagsA & GOA_KEEP_WEAPON_OUT);  // no keep_out= leaves the bit
    // The off word does more than put the weapon away: it also drops the keep-out bit, which is
    // still set from the step before.
    Run(GameAIActSnapWeaponOut, GUARD, {"FALSE"});
    EXPECT_EQ(table[GUARD].control.weaponOut, 0);
    EXPECT_EQ(table[GUARD].control.weaponScale, 0.0f);
    EXPECT_FALSE(table[GUARD].flagsA & GOA_KEEP_WEAPON_OUT);
}

// This switch belongs to the world and not to a character, so the level's script runs it without
// naming anyone.
TEST_F(GameAISwitch, SightLineSwitchWorksOnTheWorldsPairsAndNothingWithout) {
    EXPECT_EQ(Run(GameAIActDontRaycastLOS, -1, {}), 1);  // no pairs record: nothing to change
    // Zeroed, so the flag seen after the first run must come from the action.
    CharPairs pairs{};
    WorldInfo->charPairs = &pairs;
    Run(GameAIActDontRaycastLOS, -1, {});
    // Comparing with the whole mask, not just with non-zero, would also notice a mask that was
    // only partly set.
    EXPECT_EQ(pairs.flags & CHARPAIRS_NO_SIGHT_LINE, CHARPAIRS_NO_SIGHT_LINE);
    Run(GameAIActDontRaycastLOS, -1, {"false"});
    EXPECT_EQ(pairs.flags & CHARPAIRS_NO_SIGHT_LINE, 0);
    // The record is a local variable, so the world must let go of it before the test returns;
    // otherwise WorldInfo would keep a pointer to storage that no longer exists.
    WorldInfo->charPairs = nullptr;
}

}  // namespace
