// The credits text: a list of lines laid out once from the current language's credits file, each with a
// vertical position, scale, colour and alignment chosen by the line's type; the credits page scrolls and
// draws them.
//
// A credits file is read with the engine's text parser: each line holds the line's type (0 to 4) and its
// text (in double quotes when it holds blanks or commas).
#pragma once

#include <cstdint>

enum { CREDIT_LINE_COUNT = 8192 };

// One laid-out line. y grows down the list; the draw turns it into a screen position.
struct CreditLine {
    const char* text;  // a copy in the credits buffer; null for a line without one
    float x;           // offset from the centre
    float y;
    float scale;
    uint8_t red, green, blue;
    int8_t type;       // 0 to 4; -1 for a line whose type was outside them (nothing else is set)
    int32_t flags;     // the text printer's alignment flags
};

// The first record and the number of records the last load used (lines of the file, at most 8,192).
extern CreditLine* CreditLines;
extern int32_t CreditLineCount;
// The y of the last line plus 2.2: the credits page scrolls until this height.
extern float CreditsHeight;

// The credits file of a language index ("stuff\english_credits.txt" for any index without its own).
const char* CreditsFileName(int language);
// Reads the file of the current language (LanguageIndex) into the buffer {*cursor, *end}: room for 8,192
// records first (aligned for them), the line texts after them; *cursor moves past what was used. A missing
// file loads nothing (reported once); a buffer without room for the records lays nothing out (reported).
// Lines past 8,192 are reported once and left out; a line of another type or without a text uses its
// record and lays nothing out.
void CreditsLoad(uint8_t** cursor, uint8_t** end);
// The same from size bytes of a credits file in memory (name is for reports). -> the records used.
int CreditsLoadMemory(const void* text, int size, const char* name, uint8_t** cursor, uint8_t** end);
// A copy of the text in the credits buffer of the load under way, or null for an empty text or when the
// buffer has no room (reported).
const char* CreditBufferAlloc(const char* text);
// Fills a record; its text through CreditBufferAlloc in the buffer {*cursor, *end}.
void CreditLineSet(CreditLine* line, const char* text, float x, float y, float scale, int red, int green, int blue,
                   int flags, uint8_t** cursor, uint8_t** end);
// Draws the lines from first (CreditLineCount of them) scrolled by the credits clock (seconds): the list
// rises by CreditsHeight over 120 s, so the last line leaves the top as the page's time ends; a line at
// layout y prints at screen y = offset - 1.1 - y, and only lines within 1.2 of the middle print. alpha is
// the text printer's (0 to 128).
void CreditsDraw(const CreditLine* first, float clock, int alpha);
// The scroll offset CreditsDraw uses at a clock: clock x CreditsHeight / 120, at most CreditsHeight.
float CreditsScrollOffset(float clock);
