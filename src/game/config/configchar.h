// Character texts: ConfigureCharacter turns a character type's settings text into its CharacterType row,
// its own parameter block (types sharing the default block take only the row's keys) and its animation
// list, once per run; every call rebuilds the type's animation effects in the level memory it is given.
#pragma once

#include <cstdint>

#include "game/config/config.h"

struct CharacterType;
struct CharacterAnimEntry;
struct CharacterAnimEffect;

enum {
    CHARACTER_TEXT_SIZE = 32768,  // the longest character text
    CHARACTER_SETTINGS_KEY_COUNT = 107,
};

// The top-level keys of a character text, ended by a null row.
extern const ConfigKey CharacterSettingsKeys[CHARACTER_SETTINGS_KEY_COUNT + 1];

// Configures type number typeNumber. The text is used as given when textLength > 0; otherwise the file
// is loaded (a text longer than CHARACTER_TEXT_SIZE is refused with a warning naming it). No text, or no
// file to load, returns at once. The effects are stored only when cursor and end are both given: carved
// at *cursor (4-byte aligned) with their terminating record; when they do not fit the overflow is
// reported and the type has no effects.
void ConfigureCharacter(int typeNumber, const char* fileName, uint8_t** cursor, uint8_t* end,
                        CharacterAnimEntry* animations, int collectEffects, const char* text, int textLength);
// Appends one record per "effect_start" ... "effect_end" block of an animation block's keys to effects
// while fewer than CHARACTER_EFFECTS_MAX exist.
void ConfigureCharacterEffects(ConfigRange block, const CharacterAnimEntry* entry, int typeNumber,
                               CharacterAnimEffect* effects, int* count);
// Reads a comma list of layer numbers (0 to 31, at most 32 of them) behind the key's first occurrence:
// each sets its bit of a new word. 1 when a number was read (*word then holds the new word), else 0
// with *word unchanged.
int ConfigReadLayers(ConfigRange text, const char* key, uint32_t* word);

// Configures a type from its text: the pack member "<directory>\<name>.txt", else the loose file
// "chars\<directory>\<name>.txt" (CharacterPackMember, configpack.h). Before its first configuration a
// type sharing the default parameter block gets a block of its own when its text sets a parameter to
// another value than the default, and a type sharing its animation rows gets rows of its own when its
// text changes a row; types whose text changes neither go on sharing them.
void ConfigureCharacterType(int typeNumber, uint8_t** cursor, uint8_t* end, int collectEffects);
