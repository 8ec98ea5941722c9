// The AI system's own condition words: 38 rows that measure the character, its opponent, the players,
// the level's locators, trigger areas and path nodes. Truth is 1.0 and 0.0; a distance that cannot be
// measured is the largest float (AI_MAXF); a row that needs a character and has none gives the default
// its text names, any other such row -1.0.
#pragma once

#include <cstdint>

struct AIConditionDef;
struct AISysLevel;

constexpr float AI_MAXF = 3.4028235e38f;

// 38 rows ended by an all-zero row.
extern const AIConditionDef AISysConditionTable[];

// The three parameter parsers (null for no text): the locator, the trigger area and the level path's
// node of that name.
intptr_t AIConditionLocatorParse(AISysLevel* level, const char* text);
intptr_t AIConditionAreaParse(AISysLevel* level, const char* text);
intptr_t AIConditionNodeParse(AISysLevel* level, const char* text);
