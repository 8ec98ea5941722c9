// The value rows of the game's script words: a character's side, speeds, hit points, leash, gravity
// height and control style, its script state, its life, the buttons pressed for it, and the progress
// flags of characters, levels and areas.
#include "actors/gameai/gameaivalues.h"

#include <cfloat>

#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptargs.h"
#include "actors/ai/aisys.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameai/gameaiargs.h"
#include "actors/gameobject.h"
#include "engine/core/zeerror.h"
#include "engine/core/zerand.h"
#include "game/config/chartype.h"
#include "game/objects/levelsave.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

// Runs the script actions that change a character's stored state, the script's own state and the
// saved flag words. An action finds its object from the script character or from a target named in
// its arguments, reads the argument words in a loop and writes the fields directly, leaving things
// alone when the object is missing. Returning 1 means the action is finished; the hover and
// character-cycling actions return 0 while they still wait, and keep their parsed options in the
// character's option bytes and floats between calls. The leash default below is shared by the two
// movement range actions.
float GameAIDefaultLeashRadius = 0.0f;

namespace {

constexpr int HOVER_TYPE = 7;            // the one type with a hover phase
constexpr uint8_t NO_CATEGORY = 8;       // an empty category slot of CycleCharacter
constexpr int8_t ACTION_OPERATING = 12;  // operating a panel: the character change waits

// Null when the object, its type or the type's parameters are missing, so callers test one pointer
// instead of three.
const CharacterParams* TypeParams(const GameObject* object) {
    return object && object->type ? object->type->params.get() : nullptr;
}

// This is the type's own speed, not the object's override. Without parameters it is 0, so a
// minimum speed above 0 then fails in GameAIActCycleCharacter.
float TypeRunSpeed(const GameObject* object) {
    const CharacterParams* params = TypeParams(object);
    return params ? params->runSpeed : 0.0f;
}

// Does nothing without an object, a control block or a pad, which lets the button actions pass
// their character on unchecked.
void Press(GameObject* object, uint32_t buttons) {
    CharacterPad* pad = object && object->controlPtr ? object->controlPtr->pad : nullptr;
    if (!pad) return;
    // Both words are set, so the button reads as down and as newly pressed. The bits are OR-ed in
    // to keep other buttons that are already down.
    pad->held |= buttons;
    pad->pressed |= buttons;
}

// The bit must be 0 to 31, since a wider shift of a 32-bit value is undefined. FlagPairs checks
// this before it calls.
void BitSet(uint32_t* word, int bit, bool on) {
    if (on)
        *word |= 1u << bit;
    else
        *word &= ~(1u << bit);
}

// The pairs of a flag row: a number 0 to 31 and "ON" (any other word clears). A number without its word
// is left alone.
template <typename Apply>
void FlagPairs(AIScriptInstance* instance, char* const* args, int count, Apply apply) {
    // Steps two arguments at a time and needs both to be there. For example "3 ON 5 OFF 7" sets
    // bit 3, clears bit 5 and never reaches the lone 7.
    for (int i = 0; i + 1 < count; i += 2) {
        const int bit = GameAIArgInt(instance, args[i]);
        if (bit >= 0 && bit <= 31) apply(bit, AIScriptArgIs(args[i + 1], "ON") != 0);
    }
}

LevelSaveRecord* CurrentSaveRecord() { return WorldInfo ? WorldInfo->saveRecord : nullptr; }

// The leash of one AI character: the radius and mode when the radius is above 0, else no leash.
void LeashSet(AICharacter* ai, float radius, uint32_t mode) {
    // The old mode is cleared before the radius test, so a radius of 0 or below removes the leash,
    // and the new mode is OR-ed into empty bits. moveRange keeps its old number when the leash is
    // removed.
    ai->flags &= ~AIF_RANGE_MODE_MASK;
    if (radius <= 0.0f) return;
    ai->moveRange = radius;
    ai->flags |= mode << AIF_RANGE_MODE_SHIFT;
}

// The run-speed rows' pacing: presses the character-change buttons each time the interval runs out.
void CycleTimerStep(AIScriptInstance* instance, GameObject* object, float interval, float frameTime) {
    if (!instance) return;
    // The elapsed time lives in the script instance, so it carries over between calls. With an
    // interval of 0.5 and steps of 0.2 it goes 0.2, 0.4, 0.6 and presses on the third step; the
    // extra 0.1 is dropped by the reset to 0.
    instance->actionScratch += frameTime;
    if (instance->actionScratch > interval) {
        instance->actionScratch = 0.0f;
        Press(object, PAD_CHANGE_NEXT | PAD_CHANGE_PREV);
    }
}

}  // namespace

int GameAIActActivate(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const*, int, int,
                      float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object) return 1;
    // An index of 0xff means there is no level character entry to activate from, so the object is
    // flagged active here and its script sent to "Base". Otherwise CreatureActivate does the work
    // with the level.
    if (object->ai.levelCharacterIndex == 0xff) {
        object->stateFlags |= GOS_ACTIVE;
        AIScriptSetStateByName(instance, "Base");
    } else {
        CreatureActivate(object, level);
    }
    return 1;
}

int GameAIActDeActivate(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const*, int, int,
                        float) {
    // Goes through the object's owner to reach the active flag. If a link in that chain is
    // missing, the script state is left as it was too.
    if (!character || !character->gameObject || !character->gameObject->owner) return 1;
    character->gameObject->owner->stateFlags &= ~GOS_ACTIVE;
    AIScriptSetStateByName(instance, "InActive");
    return 1;
}

int GameAIActResetContext(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                          int, float) {
    GameObject* target = GameAIArgTarget(level, character, args, count);
    if (!target) return 1;
    // The action is reset for any target found, but the control reset needs a control block, which
    // a target may lack.
    CharacterActionReset(target);
    if (target->controlPtr) CreatureControlReset(target->controlPtr);
    return 1;
}

int GameAIActTagCharacter(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                          int, float) {
    if (!count) return 1;
    GameObject* target = GameAIArgTarget(level, character, args, count);
    if (!target) return 1;
    static const char* const keywords[] = {"character", "tag_to", nullptr};
    // Stays null when no "tag_to" word is given, and is handed on as null. When the word is
    // repeated, the last one counts, even if its name finds nobody.
    GameObject* tagTo = nullptr;
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keywords, &which);
        if (which == 1) tagTo = GameCharacterFind(level, value, 0);
    }
    CharacterTagTo(target, tagTo);
    PlayerCharactersRefresh();
    return 1;
}

int GameAIActSetSide(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                     float) {
    // Starting from neutral means that a call without a side word makes the targets neutral. With
    // several side words the last one wins.
    uint32_t side = GOK_NEUTRAL;  // the kind bit the side sets: none for the good side
    for (int i = 0; i < count; ++i) {
        if (AIScriptArgIs(args[i], "neutral")) side = GOK_NEUTRAL;
        if (AIScriptArgIs(args[i], "goodie") || AIScriptArgIs(args[i], "goody")) side = 0;
        if (AIScriptArgIs(args[i], "baddie") || AIScriptArgIs(args[i], "baddy")) side = GOK_BADDIE;
    }
    GameAIForTypesOrTarget(
        "SetSide", level, character, args, count,
        [](GameObject* object, const void* user) {
            // Both side bits are cleared first so that a character never carries two sides. A
            // baddie set to "goodie" ends with neither bit, while its other kind bits stay.
            object->kindFlags = (object->kindFlags & ~(GOK_BADDIE | GOK_NEUTRAL)) | *static_cast<const uint32_t*>(user);
            // The opponent, its threat flag and the alert belong to the old side, so they are
            // dropped; otherwise the character could go on fighting someone who is now on its own
            // side.
            object->ai.opponent = nullptr;
            object->ai.flags &= ~AIF_OPPONENT_THREAT;
            object->alerted = nullptr;
            object->alertTime = 0.0f;
        },
        &side);
    return 1;
}

int GameAIActKill(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                  float) {
    GameObject* target = GameAIArgTarget(level, character, args, count);
    if (!target) return 1;
    // "respawn_at_origin" implies "respawn", so the script need not give both words.
    const bool atOrigin = GameAIArgHas(args, count, "respawn_at_origin") != 0;
    const bool respawn = atOrigin || GameAIArgHas(args, count, "respawn");
    // Clears the choice of an earlier kill before setting this one; a plain kill would otherwise
    // inherit the old respawn flags. The flags are settled before GameObjectKill runs.
    target->flagsA &= ~(GOA_SCRIPT_RESPAWN | GOA_RESPAWN_AT_ORIGIN);
    if (respawn) target->flagsA |= GOA_SCRIPT_RESPAWN;
    if (atOrigin) target->flagsA |= GOA_RESPAWN_AT_ORIGIN;
    GameObjectKill(target, 5);
    return 1;
}

int GameAIActSetScriptState(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                            int, float) {
    GameObject* target = GameAIArgTarget(level, character, args, count);
    if (!target) return 1;
    static const char* const keywords[] = {"character", "state", nullptr};
    const char* name = nullptr;
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* value = AIScriptArgValue(args[i], keywords, &which);
        if (which == 1) name = value;
    }
    // This is the target's script instance, not the one running this action, so one character can
    // change the state of another.
    AIScriptInstance* script = &target->ai.instance;
    // The state is looked up in the target's own script, even if it is currently inside a
    // referenced one. An unknown or missing name leaves the target's script untouched.
    AIScriptState* state = name ? AIScriptStateFind(script->ownScript, name) : nullptr;
    if (!state) return 1;
    // Leaves any referenced script before entering the state, because the state found belongs to
    // ownScript and must not run with another script as the current one.
    script->refDepth = 0;
    script->currentScript = script->ownScript;
    AIScriptEnterState(script, state);
    return 1;
}

int GameAIActSetLastSafePathPos(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args,
                                int count, int, float) {
    // Both the last safe position and the spawn position become the spot where the target stands
    // now.
    if (GameObject* target = GameAIArgTarget(level, character, args, count))
        target->lastSafePos = target->spawnPos = target->pos;
    return 1;
}

int GameAIActSetRespawnLocator(AISysLevel* level, AIScriptInstance*, AICharacter* character, char* const* args,
                               int count, int, float) {
    if (!character) return 1;
    // The current locator is the fallback: it remains when no name is given or none of the names
    // is found.
    character->respawnLocator = character->currentLocator;
    static const char* const keywords[] = {"locator", nullptr};
    AILocator* found[GAME_AI_RESPAWN_LOCATORS_MAX];
    int names = 0, kept = 0;
    for (int i = 0; i < count; ++i) {
        const char* name = AIScriptArgValue(args[i], keywords);
        if (!name) continue;
        // Names are counted whether or not they are found, so kept can't pass the count of names
        // and found can't overflow. The warning appears once per call, at name 33.
        if (++names > GAME_AI_RESPAWN_LOCATORS_MAX) {
            if (names == GAME_AI_RESPAWN_LOCATORS_MAX + 1)
                ZE_WARNING("SetRespawnLocator: more than %d locators named; \"%s\" and later ignored",
                           GAME_AI_RESPAWN_LOCATORS_MAX, name);
            continue;
        }
        if (AILocator* locator = AILocatorFind(level, name)) found[kept++] = locator;
    }
    // The test keeps the modulo from dividing by zero. A locator named twice fills two slots and
    // so is about twice as likely to be picked.
    if (kept) character->respawnLocator = found[ZeRandInt() % kept];
    return 1;
}

int GameAIActSetFlag(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args, int count, int,
                     float) {
    GameObject* object = GameAIScriptCharacter(character);
    LevelSaveRecord* record = CurrentSaveRecord();
    // The index is checked before it is used to reach into the record, which has flag bytes for
    // only LEVEL_SAVE_CHARACTER_FLAGS characters.
    if (!object || !record || object->index >= LEVEL_SAVE_CHARACTER_FLAGS) return 1;
    uint8_t* flags = &record->characterFlags[object->index];
    FlagPairs(instance, args, count, [&](int bit, bool on) {
        if (bit >= 8) return;  // a character's flags are one byte
        *flags = static_cast<uint8_t>(on ? *flags | (1u << bit) : *flags & ~(1u << bit));
    });
    return 1;
}

int GameAIActSetLevelFlag(AISysLevel*, AIScriptInstance* instance, AICharacter*, char* const* args, int count, int,
                          float) {
    LevelSaveRecord* record = CurrentSaveRecord();
    if (!record) return 1;
    // Unlike a character's flag byte, the level's flags take the full range of bits 0 to 31. They
    // live in the save record, so without one nothing is changed.
    FlagPairs(instance, args, count, [&](int bit, bool on) { BitSet(&record->levelFlags, bit, on); });
    return 1;
}

int GameAIActSetAreaFlag(AISysLevel*, AIScriptInstance* instance, AICharacter*, char* const* args, int count, int,
                         float) {
    // The area flags are a global word, not part of the save record, so they can be changed
    // without a record.
    FlagPairs(instance, args, count, [&](int bit, bool on) { BitSet(&AreaFlagWord, bit, on); });
    return 1;
}

int GameAIActSetPlayType(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                         float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object || !object->controlPtr) return 1;
    static const char* const words[] = {"global", "default", "in", "pivot"};
    // Runs parallel to words: the entry at the same position is the byte stored, so both arrays
    // and the loop's bound of 4 must change together. Unknown words change nothing, and the last
    // known word wins.
    static const uint8_t types[] = {0xff, 0, 1, 2};
    for (int i = 0; i < count; ++i)
        for (int w = 0; w < 4; ++w)
            if (AIScriptArgIs(args[i], words[w])) object->controlPtr->railByteOverride = types[w];
    return 1;
}

int GameAIActPressSpecialButton(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const*, int, int, float) {
    Press(GameAIScriptCharacter(character), PAD_SPECIAL);
    return 1;
}

int GameAIActPressTagButton(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const*, int, int, float) {
    Press(GameAIScriptCharacter(character), PAD_TAG);
    return 1;
}

int GameAIActPressActionButton(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const*, int, int, float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object) return 1;
    Press(object, PAD_ACTION);
    // Set even when the object has no pad, in which case the press itself does nothing.
    object->flagsA |= GOA_ENGAGED | GOA_ATTACKS;
    return 1;
}

int GameAIActUseWeapon(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const*, int, int, float) {
    if (GameObject* object = GameAIScriptCharacter(character)) object->flagsB |= GOB_USE_WEAPON;
    return 1;
}

int GameAIActPressJumpButton(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const*, int, int, float) {
    Press(GameAIScriptCharacter(character), PAD_JUMP);
    return 1;
}

int GameAIActAddToSet(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args, int count,
                      int, float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object) return 1;
    for (int i = 0; i < count; ++i) {
        const int set = GameAIArgInt(instance, args[i]);
        // Sets are only added, never removed, and numbers outside 0 to 7 are skipped because the
        // mask has eight bits. A mask of 0x01 with set 3 becomes 0x09.
        if (set >= 0 && set <= 7) object->setMask = static_cast<uint8_t>(object->setMask | (1u << set));
    }
    return 1;
}

int GameAIActSetControlSystem(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count, int,
                              float) {
    // Without the word "rotational" the value goes back to 0, so an empty call undoes an earlier
    // one.
    if (character) character->controlSystem = GameAIArgHas(args, count, "rotational") ? 1 : 0;
    return 1;
}

int GameAIActSetSpeed(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args, int count,
                      int, float) {
    if (!character) return 1;
    // No argument and "default" both store 0, which takes away an earlier override. Only the first
    // argument is read.
    const bool given = count > 0 && !AIScriptArgIs(args[0], "default");
    character->speedOverride = given ? GameAIArgNumber(instance, args[0]) : 0.0f;
    return 1;
}

int GameAIActSetRunSpeed(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args, int count,
                         int, float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object) return 1;
    static const char* const keywords[] = {"multiply", "max", nullptr};
    bool scaled = false;
    float factor = 1.0f, cap = FLT_MAX, value = 0.0f;
    for (int i = 0; i < count; ++i) {
        int which = -1;
        const char* text = AIScriptArgValue(args[i], keywords, &which);
        if (which == 0) {
            scaled = true;
            factor = GameAIArgNumber(instance, text);
        } else if (which == 1) {
            // "default" as the maximum is the type's run speed, so a repeated multiply can't raise
            // the speed above it.
            cap = AIScriptArgIs(text, "default") ? TypeRunSpeed(object) : GameAIArgNumber(instance, text);
        } else {
            value = GameAIArgNumber(instance, args[i]);
        }
    }
    // A plain number only counts without "multiply"; likewise "max" has no effect on a plain
    // number. The decision waits until the loop ends so that the words can come in any order.
    if (!scaled) {
        object->runSpeedOverride = value;
        return 1;
    }
    // An override of 0 means there is none, so the type's speed is the base. With an existing
    // override, repeated calls compound: from 2.0, multiplying by 1.5 gives 3.0, then 4.5.
    float speed = object->runSpeedOverride != 0.0f ? object->runSpeedOverride : TypeRunSpeed(object);
    speed *= factor;
    // Without "max" the cap is FLT_MAX and the product stands. A product of 3.0 with a maximum of
    // 2.5 stores 2.5.
    object->runSpeedOverride = speed < cap ? speed : cap;
    return 1;
}

int GameAIActSetWalkSpeed(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args, int count,
                          int, float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object) return 1;
    // As in GameAIActSetSpeed, a missing argument or "default" stores 0 in place of an override.
    const bool given = count > 0 && !AIScriptArgIs(args[0], "default");
    object->walkSpeedOverride = given ? GameAIArgNumber(instance, args[0]) : 0.0f;
    return 1;
}

// Health is a signed byte: the value is held to 0..127, so a large number never wraps into a kill.
int GameAIActSetHitPoints(AISysLevel* level, AIScriptInstance* instance, AICharacter* character, char* const* args,
                          int count, int, float) {
    GameObject* target = GameAIArgTarget(level, character, args, count);
    if (!target) return 1;
    bool number = false, keepMax = false;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        // The word that names the target is in the same argument list, so it must be skipped
        // before the rest is read as a number.
        if (GameAIArgCharacterName(args[i])) continue;
        if (AIScriptArgIs(args[i], "dont_set_max")) {
            keepMax = true;
        } else if (!AIScriptArgIs(args[i], "default")) {
            number = true;
            value = GameAIArgInt(instance, args[i]);
        }
    }
    if (!number) {
        // The default is the script character's type's hit points; a level script has none.
        const CharacterParams* params = TypeParams(GameAIScriptCharacter(character));
        if (!params) return 1;
        value = params->hitPoints;
    }
    // Held to the range before the casts: 200 becomes 127 and -5 becomes 0.
    value = value < 0 ? 0 : value > 127 ? 127 : value;
    target->health = static_cast<int8_t>(value);
    // With "dont_set_max" only the current health changes, so the maximum may end up below it.
    if (!keepMax) target->maxHealth = static_cast<uint8_t>(value);
    return 1;
}

// Presses jump until the hover phase is the one wished for (option byte 0: 1 hovering, 2 not).
int GameAIActSetHoverPhase(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const* args, int count,
                           int started, float) {
    GameObject* object = GameAIScriptCharacter(character);
    // Other types have no hover phase to wait for, so the action finishes at once instead of
    // pressing jump forever.
    if (!object || object->typeNumber != HOVER_TYPE || !object->controlPtr) return 1;
    // The wish is read on the first call only and kept in the option byte, where the later calls
    // find it.
    if (started) character->actionOptions[0] = GameAIArgHas(args, count, "FALSE") ? 2 : 1;
    const bool hovering = static_cast<uint8_t>(object->controlPtr->actionPhase) == 1;
    // Compares wish and state: wanting to hover while not hovering, or the reverse, presses jump
    // and returns 0 to be called again. Once they agree, it finishes without a press.
    if ((character->actionOptions[0] == 1) != hovering) {
        Press(object, PAD_JUMP);
        return 0;
    }
    return 1;
}

int GameAIActSetMaxMovementRange(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args,
                                 int count, int, float) {
    float radius = 0.0f;
    uint32_t mode = 1;
    bool everyone = false;
    for (int i = 0; i < count; ++i) {
        // The default is copied at this moment, so a later SetDefaultMovementRange does not alter
        // leashes already set. With no radius argument the radius stays 0, and LeashSet takes the
        // leash off.
        if (AIScriptArgIs(args[i], "Default"))
            radius = GameAIDefaultLeashRadius;
        else if (AIScriptArgIs(args[i], "Locator"))
            mode = 2;
        else if (AIScriptArgIs(args[i], "All_Non_Party"))
            everyone = true;
        else
            radius = GameAIArgNumber(instance, args[i]);
    }
    if (!everyone) {
        if (character) LeashSet(character, radius, mode);
        return 1;
    }
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if ((object->stateFlags & GOS_USED) && (object->kindFlags & GOK_CREATURE)) LeashSet(&object->ai, radius, 1);
    }
    return 1;
}

int GameAIActSetDefaultMovementRange(AISysLevel*, AIScriptInstance* instance, AICharacter*, char* const* args,
                                     int count, int, float) {
    // With several arguments the last one stays; with none the default is unchanged.
    for (int i = 0; i < count; ++i) GameAIDefaultLeashRadius = GameAIArgNumber(instance, args[i]);
    return 1;
}

int GameAIActSetGravityHeight(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args,
                              int count, int, float) {
    GameObject* object = GameAIScriptCharacter(character);
    if (!object) return 1;
    // Giving a height also turns gravity back on for a character that had it switched off.
    object->flagsB &= ~GOB_NO_GRAVITY;
    // FLT_MAX is what remains when no argument is given; otherwise the last argument replaces it.
    object->gravityHeight = FLT_MAX;
    for (int i = 0; i < count; ++i) object->gravityHeight = GameAIArgNumber(instance, args[i]);
    return 1;
}

// Free play: presses the character-change buttons at an interval until the character is of a wanted
// category and fast enough. Option bytes: the two category slots; action floats: interval, minimum speed.
int GameAIActCycleCharacter(AISysLevel*, AIScriptInstance* instance, AICharacter* character, char* const* args,
                            int count, int started, float frameTime) {
    GameObject* object = GameAIScriptCharacter(character);
    // Outside free play, or for a character with no party slot (0xff), the action finishes at once
    // so that the script is not held up.
    if (!FreePlayFlag || !object || object->partySlot == 0xff) return 1;
    if (started) {
        // The option bytes are shared with other actions such as GameAIActSetHoverPhase, so both
        // slots must be emptied before they are filled.
        character->actionOptions[0] = character->actionOptions[1] = NO_CATEGORY;
        static const char* const keywords[] = {"time", "Catagory", "min_speed", nullptr};
        bool reported = false;
        for (int i = 0; i < count; ++i) {
            int which = -1;
            const char* value = AIScriptArgValue(args[i], keywords, &which);
            if (which == 0) character->actionFloats[0] = GameAIArgNumber(instance, value);
            if (which == 2) character->actionFloats[1] = GameAIArgNumber(instance, value);
            if (which != 1) continue;
            const int category = GameAICategoryFromWord(value);
            if (category < 0) continue;
            // Takes the first empty slot, or null when both are full. A null slot leads to one
            // warning per start, which the reported flag ensures.
            uint8_t* slot = character->actionOptions[0] == NO_CATEGORY   ? &character->actionOptions[0]
                            : character->actionOptions[1] == NO_CATEGORY ? &character->actionOptions[1]
                                                                         : nullptr;
            if (slot)
                *slot = static_cast<uint8_t>(category);
            else if (!reported)
                ZE_WARNING("CycleCharacter: more than 2 categories; \"%s\" and later ignored", value);
            reported = reported || !slot;
        }
    }
    // Returns before the timer is stepped, so the interval stands still while the panel is
    // operated and no change is pressed.
    if (object->controlPtr && object->controlPtr->action == ACTION_OPERATING) return 0;
    const float minimum = character->actionFloats[1];
    // A minimum of 0 means no demand on speed. The comparison uses the type's speed, so an
    // override from SetRunSpeed doesn't count.
    const bool fastEnough = minimum == 0.0f || minimum <= TypeRunSpeed(object);
    const uint8_t* slots = character->actionOptions;
    if (slots[0] != NO_CATEGORY || slots[1] != NO_CATEGORY) {
        // An empty slot is tested first so that its marker is never looked up as a category.
        // Matching either slot is enough, but the speed must fit as well.
        const bool inCategory = (slots[0] != NO_CATEGORY && CharacterInCategory(object, slots[0])) ||
                                (slots[1] != NO_CATEGORY && CharacterInCategory(object, slots[1]));
        if (fastEnough && inCategory) return 1;
        CycleTimerStep(instance, object, character->actionFloats[0], frameTime);
        return 0;
    }
    if (!fastEnough) CycleTimerStep(instance, object, character->actionFloats[0], frameTime);
    return 1;
}
