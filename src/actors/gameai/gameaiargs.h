// How the game's script words read their arguments, shared by all its action and condition rows: the
// character a row acts on ("character=" words, the last wins), the character types of "type=" words, numbers
// (which may name a script parameter), locator names built from a base name, and the snap that puts a
// character at once at a place.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct AISysLevel;
struct AIScriptInstance;
struct AICharacter;
struct AILocator;
struct GameObject;

enum {
    GAME_AI_TYPES_MAX = 10,  // "type=" words one line keeps
};

// The character of a script: the owner of the AI character's object; null for a level script.
GameObject* GameAIScriptCharacter(AICharacter* character);

// The target of an action line: the script's character, replaced by each "character=" word in turn (the
// last wins). A name that finds no character leaves no target (null): the row then does nothing.
GameObject* GameAIArgTarget(AISysLevel* level, AICharacter* character, char* const* args, int count);
// The value of a "character=" word, or null when the word is not one.
const char* GameAIArgCharacterName(const char* word);

// Collects the type numbers of the line's "type=" words through the AI system's character-type hook into
// types (GAME_AI_TYPES_MAX); unknown names (255) are skipped, extras ignored and reported once under the
// row's name. -> count.
int GameAIArgTypes(const char* row, char* const* args, int count, uint8_t* types);
// 1 when the object is in use, active, an AI-placed creature and of one of the types.
int GameAITypedCreature(const GameObject* object, const uint8_t* types, int typeCount);
// The rows that take "type=": change runs on every matching AI-placed creature when the line names types,
// else on the line's target (when there is one).
void GameAIForTypesOrTarget(const char* row, AISysLevel* level, AICharacter* character, char* const* args, int count,
                            void (*change)(GameObject* object, const void* user), const void* user);

// 1 when some word of the line is the word, whole (case ignored).
int GameAIArgHas(char* const* args, int count, const char* word);

// A number argument (a script parameter's name or a decimal text; 0 for null), and the same cut to an
// integer.
float GameAIArgNumber(AIScriptInstance* instance, const char* text);
int GameAIArgInt(AIScriptInstance* instance, const char* text);

// How a locator's base name becomes the name looked up.
struct GameAILocatorName {
    const char* base;  // null: no name given
    uint32_t options;  // AILOCNAME_*
    int random;        // the count of a random suffix; below 1 none
};
// The locator of the built name for this character: "indexed" takes its party slot, "personal" its type's
// name. Null when none has that name or the name does not fit a stored one.
AILocator* GameAILocatorFind(AISysLevel* level, const GameAILocatorName* name, const GameObject* object);

// Puts the character at once at p with the yaw: every remembered position becomes p, the velocity rest,
// SnapPoint p; its derived state is refreshed and, with probeGround, it is stood on the ground below.
void GameAISnap(GameObject* object, const ZeVec3* p, int yaw, int probeGround);

// The category words of the scripts ("Vantor" 0 ... "Protocol" 7), compared whole with case ignored; -1 for
// any other word or none.
enum { GAME_AI_CATEGORIES = 8 };
int GameAICategoryFromWord(const char* word);
