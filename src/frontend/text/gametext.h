// The language text: every text the game shows the player, read once per run from the current language's
// file into GameTextTable by text id. The loader also puts the translations of the save menus' messages
// into SaveMenuMessageTable (their built-ins are English), and a small table lists the languages the
// start-up screens offer.
//
// A language file is read with the engine's text parser: each line holds a text id and the text (in
// double quotes when it holds blanks or commas). A text is never used as a printf format, except the two
// save messages whose translations are checked to take the built-in's one number.
#pragma once

#include <cstdint>

enum {
    GAME_TEXT_COUNT = 1252,   // ids 1 to 1251; id 0 is never used
    LANGUAGE_COUNT = 7,       // 0 English, 1 French, 2 German, 3 Italian, 4 Spanish, 5 Danish, 6 Dutch
};

// The language text by id; null where a text is missing.
extern const char* GameTextTable[GAME_TEXT_COUNT];

// A row of the language list: a language index and the text id of the language's name; the table ends
// with the row {0xff, 0xff}.
struct LanguageMenuRow {
    uint8_t language;
    uint8_t textId;
};
extern const LanguageMenuRow LanguageMenuTable[LANGUAGE_COUNT + 1];
// The rows before the end row, counted by LanguageMenuCountSet.
extern int32_t LanguageMenuCount;
void LanguageMenuCountSet();

// The language text file of a language index ("stuff\english.txt" for any index outside 1 to 6).
const char* GameTextFileName(int language);

// Loads the file of the current language (LanguageIndex) into GameTextTable. The texts are carved from
// [*cursor, end), one after another, and *cursor moves past them; a text that does not fit is reported and
// it and the rest stay missing. A missing file is reported once and leaves every text missing. Each load
// first clears the table and puts the save messages' built-ins back (a second load, of a language chosen
// at start-up, is given the first load's share again by its caller).
void GameTextLoad(uint8_t** cursor, uint8_t* end);
// The same from size bytes of a language file in memory (name is for reports). -> the texts loaded.
int GameTextLoadMemory(const void* text, int size, const char* name, uint8_t** cursor, uint8_t* end);
// Every text missing and the save messages back to their built-ins.
void GameTextClear();
