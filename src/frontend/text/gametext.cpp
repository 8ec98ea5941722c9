/*
 * Fills a table of text pointers, indexed by text id, from the chosen language's file or from a
 * copy of one in memory. Both loads clear the table first, then read line by line, copying each
 * text into the caller's buffer and advancing its cursor, and last lay the translated save
 * messages over the built-in ones. That order matters: reading keeps entries already filled, and
 * the save messages are looked up in the finished table. Both tables then point into the caller's
 * buffer, which must stay in place while they are used.
 */
#include "frontend/text/gametext.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zefpar.h"
#include "engine/core/zemissing.h"
#include "engine/core/zestring.h"
#include "engine/pc/pcapi.h"
#include "frontend/menus/apisave.h"

const char* GameTextTable[GAME_TEXT_COUNT];

// The name's text id is stored in a byte, so it must stay below 256.
const LanguageMenuRow LanguageMenuTable[LANGUAGE_COUNT + 1] = {
    {0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 7}, {6, 8}, {0xff, 0xff},
};
int32_t LanguageMenuCount;

namespace {

// The text id of each save-menu message slot; 0: the slot keeps its built-in (43 and 44).
constexpr int16_t kSaveMessageTextIds[SAVE_MESSAGE_COUNT] = {
    717, 721, 782, 760, 761, 794, 775, 778, 835, 774, 777, 836, 785, 837, 728, 854,  855, 780, 787, 758, 773, 788,
    789, 752, 781, 768, 766, 769, 771, 757, 765, 838, 839, 753, 847, 1246, 841, 842, 843, 844, 845, 1181, 1243,
    0,   0,   840,
};
// The slots whose text is a printf format taking one number: a translation must take the same.
constexpr int kSaveMessageFormatSlots[] = {2, 35};

// Indexed by language number, so the order must match the one listed at LANGUAGE_COUNT.
const char* const kLanguageFiles[LANGUAGE_COUNT] = {
    "stuff\\english.txt", "stuff\\french.txt",  "stuff\\german.txt", "stuff\\italian.txt",
    "stuff\\spanish.txt", "stuff\\danish.txt", "stuff\\dutch.txt",
};

// 1 when text is a format with exactly one integer conversion (%i or %d) and no other but "%%".
int TakesOneNumber(const char* text) {
    int numbers = 0;
    for (const char* at = text; *at; ++at) {
        if (*at != '%') continue;
        ++at;
        // The loop's own step then passes the second percent sign, so "%%d" counts no number.
        if (*at == '%') continue;
        // Widths and flags fail here too, as in "%5d", and so does a percent sign that ends the
        // text, before the loop could step past the terminator.
        if (*at != 'i' && *at != 'd') return 0;
        ++numbers;
    }
    return numbers == 1;
}

int IsFormatSlot(int slot) {
    for (int format : kSaveMessageFormatSlots)
        if (format == slot) return 1;
    return 0;
}

// The translations of the save messages over their built-ins.
void SaveMessagesApply(const char* name) {
    for (int slot = 0; slot < SAVE_MESSAGE_COUNT; ++slot) {
        const int id = kSaveMessageTextIds[slot];
        // Id 0 marks a slot without a translation and is never looked up.
        const char* text = id ? GameTextTable[id] : nullptr;
        if (!text) continue;
        if (IsFormatSlot(slot) && !TakesOneNumber(text)) {
            ZE_WARNING("GameTextLoad - text %d of \"%s\" must take one number (%%i or %%d) as \"%s\" does; the "
                       "built-in text is kept",
                       id, name, SaveMenuMessageTable[slot]);
            // The slot still holds its built-in, since both loads reset the messages before this
            // runs.
            continue;
        }
        SaveMenuMessageTable[slot] = text;
    }
}

// Reads the lines of an open parser into the table, carving the texts from [*cursor, end).
int ReadTexts(ZeFPar* parser, const char* name, uint8_t** cursor, uint8_t* end) {
    int loaded = 0;
    int full = 0;
    while (ZeFParReadLine(parser)) {
        // A cut line is only reported; what is left of it is still read below.
        if (parser->lineCut)
            ZE_WARNING("GameTextLoad - line %d of \"%s\" is cut at %d characters", parser->lineNumber, name,
                       ZE_FPAR_LINE_SIZE - 1);
        if (!ZeFParGetWord(parser)) continue;
        const int id = ZeStrNumber(ZeFParWord(parser));
        if (id < 1 || id >= GAME_TEXT_COUNT) continue;
        // The first text for an id wins over later duplicates. Once one text has not fitted, later
        // ones are skipped even if they are short enough.
        if (!ZeFParGetWord(parser) || GameTextTable[id] || full) continue;
        const char* text = ZeFParWord(parser);
        const size_t size = strlen(text) + 1;
        // The size includes the terminator: a text of 10 characters needs 11 bytes. A null cursor
        // counts as no room.
        if (!*cursor || static_cast<size_t>(end - *cursor) < size) {
            ZE_WARNING("GameTextLoad - no room for text %d of \"%s\" (%d bytes) in the texts' share; it and the "
                       "rest stay missing",
                       id, name, static_cast<int>(size));
            full = 1;
            continue;
        }
        memcpy(*cursor, text, size);
        GameTextTable[id] = reinterpret_cast<const char*>(*cursor);
        *cursor += size;
        ++loaded;
    }
    // An emptied file, or one cut short: the texts it lacks would print as nothing without a word.
    if (!loaded && !full)
        ZE_WARNING("GameTextLoad - \"%s\" holds no texts: every text is missing", name);
    else if (parser->endCut)
        ZE_WARNING("GameTextLoad - \"%s\" ends inside line %d (no line end follows it): the file looks cut short, "
                   "and the texts after it are missing",
                   name, parser->lineNumber);
    return loaded;
}

}  // namespace

void LanguageMenuCountSet() {
    int count = 0;
    while (LanguageMenuTable[count].language != 0xff) ++count;
    LanguageMenuCount = count;
}

const char* GameTextFileName(int language) {
    return language >= 0 && language < LANGUAGE_COUNT ? kLanguageFiles[language] : kLanguageFiles[0];
}

void GameTextClear() {
    for (const char*& text : GameTextTable) text = nullptr;
    // Without this, a message the next language lacks would keep pointing at the previous
    // language's text.
    SaveMenuMessagesReset();
}

void GameTextLoad(uint8_t** cursor, uint8_t* end) {
    const char* name = GameTextFileName(LanguageIndex);
    GameTextClear();
    if (ZeMissingFileReport("GameTextLoad", name, ZE_MISSING_WARNING)) {
        if (ZeFPar* parser = ZeFParOpen(name)) {
            ReadTexts(parser, name, cursor, end);
            ZeFParClose(parser);
        }
    }
    // Runs even when nothing was read: the table is then all null and every built-in message
    // stays.
    SaveMessagesApply(name);
}

int GameTextLoadMemory(const void* text, int size, const char* name, uint8_t** cursor, uint8_t* end) {
    GameTextClear();
    int loaded = 0;
    if (ZeFPar* parser = ZeFParOpenMemory(text, size)) {
        loaded = ReadTexts(parser, name, cursor, end);
        ZeFParClose(parser);
    }
    SaveMessagesApply(name);
    return loaded;
}
