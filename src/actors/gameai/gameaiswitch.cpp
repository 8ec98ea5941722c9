// The switch rows of the game's script words, which turn one behaviour flag of a character on or off.
#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptargs.h"
#include "actors/creature.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameai/gameaiargs.h"
#include "actors/gameobject.h"
#include "actors/pairs.h"
#include "game/world/worldinfo.h"

// Each row acts once and is done; its flag is set on the target, then cleared by the row's off word
// wherever it stands among the arguments.

namespace {

using FlagWord = uint32_t GameObject::*;

// The word is a pointer to member, so one helper serves flagsA, flagsB and stateFlags alike. Bits
// outside the given one keep their value: with bit 0x4, a word of 0x9 becomes 0xD when on, and 0x9
// again when off.
void FlagSet(GameObject* object, FlagWord word, uint32_t bit, bool on) {
    if (on)
        object->*word |= bit;
    else
        object->*word &= ~bit;
}

// The result does not depend on where the word stands or what follows it, so "TRUE" after "FALSE"
// does not undo it. Some callers negate the answer (no word means on), while others use it as it
// is (no word means off), so check the caller before changing a row's sense.
bool HasFalse(char* const* args, int count) { return GameAIArgHas(args, count, "FALSE") != 0; }

// A row for the script's own character: a level script has none and the row does nothing there.
int OwnSwitch(AICharacter* character, char* const* args, int count, FlagWord word, uint32_t bit) {
    // The arguments are searched for "FALSE" and nothing else, so a "character=" word does not
    // redirect a row built on this helper.
    if (GameObject* object = GameAIScriptCharacter(character)) FlagSet(object, word, bit, !HasFalse(args, count));
    return 1;
}

// A row of the script's own character that may name another with "character=".
int OwnSwitchNamed(AISysLevel* level, AICharacter* character, char* const* args, int count, FlagWord word,
                   uint32_t bit) {
    // The script's own character is required even when another is named, so a level script changes
    // nothing here. This test is the sole difference from NamedSwitch.
    if (!GameAIScriptCharacter(character)) return 1;
    // When no target is found, no flag changes and the row still counts as done.
    if (GameObject* target = GameAIArgTarget(level, character, args, count))
        FlagSet(target, word, bit, !HasFalse(args, count));
    return 1;
}

// A row that works in a level script too, on the "character=" target.
int NamedSwitch(AISysLevel* level, AICharacter* character, char* const* args, int count, FlagWord word, uint32_t bit) {
    // The script's character may be null here; it is handed on unchecked, and the row depends on
    // the target lookup alone.
    if (GameObject* target = GameAIArgTarget(level, character, args, count))
        FlagSet(target, word, bit, !HasFalse(args, count));
    return 1;
}

// The ability rows: "TRUE" and "FALSE" act in order after the bit is set.
int AbilitySwitch(AICharacter* character, char* const* args, int count, uint32_t bit) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object) return 1;
    // Setting the bit first makes a row without arguments switch the ability on.
    object->abilityFlags |= bit;
    // The last of the two words wins, unlike in the rows that use HasFalse: "FALSE TRUE" ends with
    // the bit set, "TRUE FALSE" with it cleared.
    for (int i = 0; i < count; ++i) {
        if (AIScriptArgIs(args[i], "TRUE")) object->abilityFlags |= bit;
        if (AIScriptArgIs(args[i], "FALSE")) object->abilityFlags &= ~bit;
    }
    return 1;
}

}  // namespace

int GameAIActCanOpenDoors(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                          float) {
    return AbilitySwitch(character, args, count, ABILITY_OPEN_DOORS);
}

int GameAIActCanShootOffScreen(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                               int, float) {
    return AbilitySwitch(character, args, count, ABILITY_SHOOT_OFFSCREEN);
}

int GameAIActCanCollectCoins(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                             float) {
    return AbilitySwitch(character, args, count, ABILITY_COLLECT_COINS);
}

int GameAIActKeepWeaponOut(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                           int, float) {
    // This changes the flag and leaves control.weaponOut and control.weaponScale as they are.
    // GameAIActSnapWeaponOut writes the same bit, so whichever row runs later decides it.
    return OwnSwitchNamed(level, character, args, count, &GameObject::flagsA, GOA_KEEP_WEAPON_OUT);
}

int GameAIActSnapWeaponOut(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                           int, float) {
    // As in OwnSwitchNamed, a script without a character of its own stops here, even if the row
    // names a target.
    if (!GameAIScriptCharacter(character)) return 1;
    GameObject* target = GameAIArgTarget(level, character, args, count);
    if (!target) return 1;
    // Putting the weapon away also drops the keep-out flag, and the early return means a
    // "keep_out" word on the same row is not read.
    if (HasFalse(args, count)) {
        target->control.weaponOut = 0;
        target->control.weaponScale = 0.0f;
        target->flagsA &= ~GOA_KEEP_WEAPON_OUT;
        return 1;
    }
    // The state and the scale are written together, so the weapon is at its full 1.0 at once, just
    // as the off branch takes it straight to 0.0.
    target->control.weaponOut = 1;
    target->control.weaponScale = 1.0f;
    // The "character" keyword holds index 0 and its value is ignored, as GameAIArgTarget has dealt
    // with it already. Reordering this table would break the test for index 1 below.
    static const char* const keywords[] = {"character", "keep_out", nullptr};
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keywords, &which);
        // A "keep_out" value of "TRUE" sets the flag and another value clears it. Without the
        // keyword the flag keeps its earlier state, so snapping the weapon out does not by itself
        // keep it out.
        if (which == 1) FlagSet(target, &GameObject::flagsA, GOA_KEEP_WEAPON_OUT, AIScriptArgIs(value, "TRUE"));
    }
    return 1;
}

int GameAIActPrefersPlayers(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                            float) {
    return OwnSwitch(character, args, count, &GameObject::flagsB, GOB_PREFERS_PLAYERS);
}

int GameAIActSetBoltsDontGetDeflectedBack(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args,
                                          int count, int, float) {
    return OwnSwitch(character, args, count, &GameObject::flagsB, GOB_BOLTS_NOT_DEFLECTED);
}

int GameAIActAttackButtonMash(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                              float) {
    return OwnSwitch(character, args, count, &GameObject::flagsA, GOA_BUTTON_MASH);
}

int GameAIActCanShootObstructions(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                                  int, float) {
    return OwnSwitch(character, args, count, &GameObject::flagsA, GOA_SHOOTS_OBSTRUCTIONS);
}

// On when an argument is "FALSE" (so the word reads as written in the scripts); a player-controlled
// character is first handed over to a party character, and stays taggable only when that worked.
int GameAIActSetTaggable(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                         int, float) {
    // The count test matters because no arguments would otherwise read as "no FALSE" and clear the
    // bit.
    if (!count || !GameAIScriptCharacter(character)) return 1;
    GameObject* target = GameAIArgTarget(level, character, args, count);
    if (!target) return 1;
    // Stays null when the row has no "tag_to" word, and that null is passed on to CharacterTagTo.
    // With several such words the last lookup counts, even if it found nobody.
    GameObject* tagTo = nullptr;
    static const char* const keywords[] = {"character", "tag_to", nullptr};
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keywords, &which);
        if (which == 1) tagTo = GameCharacterFind(level, value, 0);
    }
    // Here on means not taggable: "FALSE" asks for GOA_NOT_TAGGABLE to be set, and arguments
    // without it clear the bit.
    bool on = HasFalse(args, count);
    if (on && (target->stateFlags & GOS_PLAYER)) {
        // The hand-over has to come before the flag is written, because its result decides the
        // flag. If it returns 0, on becomes false and the bit is cleared below, even if it was set
        // before the row ran.
        on = CharacterTagTo(target, tagTo) != 0;
        // Runs after the attempt whether or not the hand-over worked. A target without GOS_PLAYER
        // skips both calls and just gets the flag.
        PlayerCharactersRefresh();
    }
    FlagSet(target, &GameObject::flagsA, GOA_NOT_TAGGABLE, on);
    return 1;
}

// Set when an argument is "FALSE", as the scripts write it; no arguments change nothing.
int GameAIActCannotDropIn(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                          int, float) {
    // A row with arguments but no "FALSE" clears the bit: "TRUE" alone turns GOA_CANNOT_DROP_IN
    // off, and "FALSE" turns it on.
    if (!count || !GameAIScriptCharacter(character)) return 1;
    if (GameObject* target = GameAIArgTarget(level, character, args, count))
        FlagSet(target, &GameObject::flagsA, GOA_CANNOT_DROP_IN, HasFalse(args, count));
    return 1;
}

int GameAIActCanAttack(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                       float) {
    return OwnSwitchNamed(level, character, args, count, &GameObject::flagsA, GOA_CAN_ATTACK);
}

int GameAIActCanHitForceObjects(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                                int, float) {
    return OwnSwitch(character, args, count, &GameObject::flagsA, GOA_HITS_FORCE_OBJECTS);
}

int GameAIActSetDefensive(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                          float) {
    return OwnSwitch(character, args, count, &GameObject::flagsA, GOA_DEFENSIVE);
}

int GameAIActSetShootOpponents(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                               int, float) {
    return OwnSwitch(character, args, count, &GameObject::flagsA, GOA_SHOOTS_OPPONENTS);
}

int GameAIActSetBoss(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count, int, float) {
    return OwnSwitch(character, args, count, &GameObject::flagsA, GOA_BOSS);
}

int GameAIActSetJumping(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                        float) {
    return OwnSwitch(character, args, count, &GameObject::flagsA, GOA_JUMPING);
}

int GameAIActUpdateSockPos(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                           float) {
    // This sets the flag alone; no sock position is worked out in this row.
    return OwnSwitch(character, args, count, &GameObject::flagsA, GOA_UPDATE_SOCK_POS);
}

int GameAIActSetAIOverrideControl(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args,
                                  int count, int, float) {
    // Built on NamedSwitch, so a level script can use it on a named character. The bit lives in
    // stateFlags, not in flagsA or flagsB.
    return NamedSwitch(level, character, args, count, &GameObject::stateFlags, GOS_SCRIPT_OVERRIDE);
}

int GameAIActSetIgnoreAntinodes(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args,
                                int count, int, float) {
    return NamedSwitch(level, character, args, count, &GameObject::stateFlags, GOS_IGNORE_ANTINODES);
}

int GameAIActSetDontMove(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                         int, float) {
    return NamedSwitch(level, character, args, count, &GameObject::flagsB, GOB_DONT_MOVE);
}

int GameAIActCantDie(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                     float) {
    return NamedSwitch(level, character, args, count, &GameObject::flagsB, GOB_CANT_DIE);
}

int GameAIActDontSetStoppedFlag(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args,
                                int count, int, float) {
    return NamedSwitch(level, character, args, count, &GameObject::flagsB, GOB_NEVER_AT_REST);
}

// Only AI-placed creatures change, also when named.
int GameAIActSetInvulnerable(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                             int, float) {
    // Carries both answers through the callback's single user pointer, since the lambda captures
    // nothing. The words are read once, before any object is visited, so each object gets the same
    // change. The struct is a local, so the pointer must not be used after this function returns.
    struct Change {
        bool on, hitAnim;
    };
    const Change wanted{!HasFalse(args, count), GameAIArgHas(args, count, "still_do_take_hit_anim") != 0};
    GameAIForTypesOrTarget(
        "SetInvulnerable", level, character, args, count,
        [](GameObject* object, const void* user) {
            const Change& c = *static_cast<const Change*>(user);
            // The test sits in the callback, so it applies to whichever objects the helper hands
            // over, whether picked by type or as the target.
            if (!(object->kindFlags & GOK_CREATURE)) return;
            FlagSet(object, &GameObject::flagsB, GOB_INVULNERABLE, c.on);
            // The hit-animation bit is written when turning on and left alone when turning off.
            // Turning on without "still_do_take_hit_anim" clears a bit left by an earlier row;
            // "FALSE" removes GOB_INVULNERABLE and keeps this one as it was.
            if (c.on) FlagSet(object, &GameObject::flagsB, GOB_HIT_ANIM_INVULNERABLE, c.hitAnim);
        },
        &wanted);
    return 1;
}

int GameAIActDontPush(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                      float) {
    // One answer is shared by all the objects the helper visits. Unlike in
    // GameAIActSetInvulnerable, the callback does not filter by kind, so player characters can
    // change too.
    const bool on = !HasFalse(args, count);
    GameAIForTypesOrTarget(
        "DontPush", level, character, args, count,
        [](GameObject* object, const void* user) {
            FlagSet(object, &GameObject::stateFlags, GOS_DONT_PUSH, *static_cast<const bool*>(user));
        },
        &on);
    return 1;
}

// The switch turns gravity on: it clears the no-gravity bit, and "FALSE" sets it.
int GameAIActApplyGravity(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                          float) {
    // HasFalse is passed without negation because the stored bit means the opposite of the row: no
    // arguments give false, which clears GOB_NO_GRAVITY.
    if (GameObject* object = GameAIScriptCharacter(character))
        FlagSet(object, &GameObject::flagsB, GOB_NO_GRAVITY, HasFalse(args, count));
    return 1;
}

int GameAIActIgnoreShoveSystem(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                               int, float) {
    return OwnSwitch(character, args, count, &GameObject::flagsB, GOB_IGNORE_SHOVE);
}

int GameAIActCannotBeSeen(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                          float) {
    return OwnSwitch(character, args, count, &GameObject::flagsB, GOB_CANNOT_BE_SEEN);
}

int GameAIActImmuneToKillTerrain(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                                 int, float) {
    return OwnSwitch(character, args, count, &GameObject::flagsA, GOA_IMMUNE_KILL_TERRAIN);
}

int GameAIActRespawnable(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                         float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object) return 1;
    object->flagsA |= GOA_SCRIPT_RESPAWN;
    // Cleared before the words are read, so a row without "origin" cancels the choice of an
    // earlier row that had it.
    object->flagsA &= ~GOA_RESPAWN_AT_ORIGIN;
    if (GameAIArgHas(args, count, "origin")) object->flagsA |= GOA_RESPAWN_AT_ORIGIN;
    // Comes last so that "FALSE" overrides the bit set above. It does not touch
    // GOA_RESPAWN_AT_ORIGIN: "origin FALSE" leaves that bit set with GOA_SCRIPT_RESPAWN cleared.
    if (HasFalse(args, count)) object->flagsA &= ~GOA_SCRIPT_RESPAWN;
    return 1;
}

int GameAIActDontRaycastLOS(AISysLevel*, AIScriptInstance*, AICharacter*, char* const* args, int count, int, float) {
    // The flag belongs to the world's character pairs, not to one character, so the script's
    // character is not used and a level script can run this row. With no world or no pairs,
    // nothing changes.
    CharPairs* pairs = WorldInfo ? WorldInfo->charPairs : nullptr;
    if (!pairs) return 1;
    // With no arguments the bit is set, which matches the row's negative sense; "FALSE" clears it.
    // The other bits of the flags byte are kept either way.
    if (HasFalse(args, count))
        pairs->flags &= static_cast<uint8_t>(~CHARPAIRS_NO_SIGHT_LINE);
    else
        pairs->flags |= CHARPAIRS_NO_SIGHT_LINE;
    return 1;
}
