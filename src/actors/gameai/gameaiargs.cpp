// The argument conventions of the game's script words (see gameaiargs.h).
#include "actors/gameai/gameaiargs.h"

#include <cstring>

#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptargs.h"
#include "actors/ai/aisys.h"
#include "actors/chartypes.h"
#include "actors/creature.h"
#include "actors/gameai/gameaiwords.h"
#include "actors/gameobject.h"
#include "engine/core/zeerror.h"
#include "engine/core/zerand.h"
#include "game/world/gameservices.h"

namespace {

// Keyword lists end in a null pointer, the form in which AIScriptArgValue is given them.
const char* const kCharacterKeyword[] = {"character", nullptr};
const char* const kTypeKeyword[] = {"type", nullptr};

// The value of a "<keyword>=" word: the keyword alone, or with a longer word behind it, is not one.
const char* EqualsValue(const char* word, const char* const* keyword) {
    // AIScriptArgValue may match more loosely than these words allow, so its result is only a
    // candidate until the character before it is known.
    const char* value = AIScriptArgValue(word, keyword);
    // Testing value > word first keeps the read of value[-1] inside the word. For "type=Droid" the
    // value is "Droid" with '=' just before it, so it is kept.
    return value && value > word && value[-1] == '=' ? value : nullptr;
}

}  // namespace

GameObject* GameAIScriptCharacter(AICharacter* character) {
    if (!character || !character->gameObject) return nullptr;
    GameObject* object = character->gameObject;
    // One step of ownership is followed; an object without an owner stands for itself.
    return object->owner ? object->owner : object;
}

const char* GameAIArgCharacterName(const char* word) { return EqualsValue(word, kCharacterKeyword); }

GameObject* GameAIArgTarget(AISysLevel* level, AICharacter* character, char* const* args, int count) {
    GameObject* target = GameAIScriptCharacter(character);
    // A null args leaves the loop at once, so the result is then the script's own character.
    for (int i = 0; args && i < count; ++i)
        if (const char* name = GameAIArgCharacterName(args[i])) target = GameCharacterFind(level, name, 0);
    return target;
}

int GameAIArgTypes(const char* row, char* const* args, int count, uint8_t* types) {
    const AISysGameHooks* hooks = AISysGameHooksGet();
    int kept = 0;
    GameAICapacityReport full{row, "types", GAME_AI_TYPES_MAX};
    for (int i = 0; args && i < count; ++i) {
        const char* name = EqualsValue(args[i], kTypeKeyword);
        if (!name) continue;
        // A missing hook reads as 255, the same as an unknown name.
        const int type = hooks && hooks->characterType ? hooks->characterType(name) : 255;
        if (type == 255) continue;
        // The test comes after the unknown names are dropped, so ten known types followed by an
        // unknown word report nothing. Only an eleventh known type does.
        if (kept == GAME_AI_TYPES_MAX) {
            full.Full();
            continue;
        }
        types[kept++] = static_cast<uint8_t>(type);
    }
    return kept;
}

int GameAITypedCreature(const GameObject* object, const uint8_t* types, int typeCount) {
    constexpr uint32_t needed = GOS_USED | GOS_ACTIVE;
    // Both state bits must be set, so the masked value is compared with the whole mask, not with
    // zero.
    if (!object || (object->stateFlags & needed) != needed || !(object->kindFlags & GOK_CREATURE)) return 0;
    for (int i = 0; i < typeCount; ++i)
        if (object->typeNumber == types[i]) return 1;
    return 0;
}

void GameAIForTypesOrTarget(const char* row, AISysLevel* level, AICharacter* character, char* const* args, int count,
                            void (*change)(GameObject* object, const void* user), const void* user) {
    uint8_t types[GAME_AI_TYPES_MAX];
    const int typeCount = GameAIArgTypes(row, args, count, types);
    // The choice rests on the count of recognised types: a line whose "type=" words are all
    // unknown goes on to the target below.
    if (typeCount) {
        for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i)
            if (GameAITypedCreature(&GameObjectTable[i], types, typeCount)) change(&GameObjectTable[i], user);
        return;
    }
    if (GameObject* target = GameAIArgTarget(level, character, args, count)) change(target, user);
}

int GameAIArgHas(char* const* args, int count, const char* word) {
    for (int i = 0; args && i < count; ++i)
        if (AIScriptArgIs(args[i], word)) return 1;
    return 0;
}

float GameAIArgNumber(AIScriptInstance* instance, const char* text) {
    return text ? AIScriptParamValue(instance, text) : 0.0f;
}

// The cut is toward zero: 2.9 gives 2 and -2.9 gives -2. Both bounds are exclusive, so exactly
// -2147483648 reads as 0 too.
int GameAIArgInt(AIScriptInstance* instance, const char* text) {
    const float value = GameAIArgNumber(instance, text);
    // Out of the int range (or not a number) reads as 0 rather than an undefined conversion.
    return value > -2147483648.0f && value < 2147483648.0f ? static_cast<int>(value) : 0;
}

AILocator* GameAILocatorFind(AISysLevel* level, const GameAILocatorName* name, const GameObject* object) {
    if (!level || !name || !name->base) return nullptr;
    // Slot 0xff means no party slot and is handed on as -1, as is a missing object.
    const int index = object && object->partySlot != 0xff ? object->partySlot : -1;
    const char* typeName = object ? CharacterNameFromId(object->typeNumber) : nullptr;
    // A random number is drawn only when a suffix is asked for, so other names leave the
    // generator's sequence as it was.
    const uint32_t draw = name->random >= 1 ? static_cast<uint32_t>(ZeRandInt()) : 0u;
    char built[AI_LOCATOR_NAME_SIZE];
    if (!AIScriptLocatorName(built, sizeof built, name->base, name->options, index, typeName, name->random, draw))
        return nullptr;
    // A name longer than a stored one can only match by its cut front: it finds nothing.
    if (strlen(built) > AI_NAME_SIZE) return nullptr;
    return AILocatorFind(level, built);
}

void GameAISnap(GameObject* object, const ZeVec3* p, int yaw, int probeGround) {
    if (!object || !p) return;
    object->pos = object->viewPos = object->at = object->lastPos = *p;
    object->lastSafePos = object->spawnPos = *p;
    // The same 16 bits are kept signed here and unsigned in the facing fields: 49152 is stored as
    // -16384 here and as 49152 there.
    object->yaw = static_cast<int16_t>(yaw);
    object->facingNow = object->facingWanted = static_cast<uint16_t>(yaw);
    object->vel = {0.0f, 0.0f, 0.0f};
    SnapPoint = *p;
    // The refresh follows the writes above because it works on the object as they leave it; the
    // ground probe comes last, from the new place.
    CreatureSnapRefresh(object);
    if (probeGround) CreatureGroundProbe(object);
}

int GameAICategoryFromWord(const char* word) {
    // The position in this table is the category number: "ZipUp" gives 3. Reordering it changes
    // what the category conditions ask for.
    static const char* const kCategories[GAME_AI_CATEGORIES] = {"Vantor",   "VantorBaddie", "Blaster",  "ZipUp",
                                                                "HighJump", "Teleport",     "Gearling", "Protocol"};
    for (int i = 0; word && i < GAME_AI_CATEGORIES; ++i)
        if (AIScriptArgIs(word, kCategories[i])) return i;
    return -1;
}
