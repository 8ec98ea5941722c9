/*
 * Lays a credits text out as positioned, coloured lines and prints them scrolling up the screen as
 * a clock runs. CreditsLoad and CreditsLoadMemory each open a parser and pass it to ReadCredits,
 * which places the lines by type and keeps the running height. Records and strings are carved from
 * the caller's buffer, whose cursor moves on as they are taken, so that buffer must stay alive
 * while the credits are drawn. CreditsDraw relies on the count and height left by the last load.
 */
#include "frontend/text/credits.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zefpar.h"
#include "engine/core/zemissing.h"
#include "engine/core/zestring.h"
#include "engine/pc/pcapi.h"
#include "engine/render/zetext.h"

CreditLine* CreditLines;
int32_t CreditLineCount;
float CreditsHeight;

namespace {

// How each line type is laid out. gapBefore applies unless the line before is of type noGapAfter (-1:
// always), or, for a type that needs a line before, only when there is one.
struct CreditType {
    float gapBefore;
    // Compared with the previous line's stored type, which is -1 for a line of unknown type and -2
    // when there is no line before.
    int noGapAfter;
    int needsLineBefore;
    float x, scale;
    uint8_t red, green, blue;
    int flags;
    // Added to y after the line is placed; 0 keeps the next line on the same row.
    float advance;
};
constexpr float kSmallGap = 2.0f / 15.0f;
constexpr CreditType kCreditTypes[5] = {
    {kSmallGap, 1, 0, 0.0f, 0.4f, 255, 191, 0, 1, kSmallGap + 0.1f},  // heading
    {0.2f, 0, 1, 0.0f, 0.6f, 0, 255, 0, 1, 0.2f},                     // title
    {0.0f, -1, 0, -0.015f, 0.35f, 0, 127, 255, 9, 0.0f},              // left column: the next line shares the row
    {0.0f, -1, 0, 0.015f, 0.4f, 255, 255, 0, 3, kSmallGap},           // right column
    {0.0f, -1, 0, 0.0f, 0.45f, 0, 255, 255, 1, 0.15f},                // name
};
constexpr float kHeightBeyondLastLine = 2.2f;
constexpr float kScrollSeconds = 120.0f;
constexpr float kScreenBottom = 1.1f;
constexpr float kVisibleRange = 1.2f;

const char* const kCreditsFiles[7] = {
    "stuff\\english_credits.txt", "stuff\\french_credits.txt",  "stuff\\english_credits.txt",
    "stuff\\italian_credits.txt", "stuff\\spanish_credits.txt", "stuff\\english_credits.txt",
    "stuff\\dutch_credits.txt",
};

// The buffer of the load under way.
uint8_t** s_cursor;
uint8_t** s_end;

// The buffer's failure, reported as the line-set's own reports are.
int BufferUsable(uint8_t** cursor, uint8_t** end) {
    if (!cursor || !end || !*cursor || !*end || *end < *cursor) {
        ZE_ERROR("CreditBufferAlloc: No buffer!!!!!");
        return 0;
    }
    return 1;
}

// Room for the records at the start of the buffer, aligned for them; null after a report.
CreditLine* RecordBlock(uint8_t** cursor, uint8_t** end) {
    if (!BufferUsable(cursor, end)) return nullptr;
    const uintptr_t at = reinterpret_cast<uintptr_t>(*cursor);
    // Rounds up to the record alignment: with an alignment of 8, an address ending in 3 moves to
    // 8. The sum can wrap near the top of the address space, which the aligned < at test catches.
    const uintptr_t aligned = (at + alignof(CreditLine) - 1) & ~(uintptr_t(alignof(CreditLine)) - 1);
    const uintptr_t size = uintptr_t(CREDIT_LINE_COUNT) * sizeof(CreditLine);
    // Compares sizes, not end addresses, so nothing can overflow; the second subtraction is
    // reached only once the padding is known to fit.
    if (aligned < at || aligned - at > uintptr_t(*end - *cursor) ||
        size > uintptr_t(*end - *cursor) - (aligned - at)) {
        ZE_ERROR("CreditBufferAlloc: Buffer not big enough!!!!!!!!!!!!");
        return nullptr;
    }
    *cursor += aligned - at + size;
    return reinterpret_cast<CreditLine*>(aligned);
}

int ReadCredits(ZeFPar* parser, const char* name, uint8_t** cursor, uint8_t** end) {
    CreditLines = nullptr;
    CreditLineCount = 0;
    CreditsHeight = 0.0f;
    s_cursor = cursor;
    s_end = end;
    float y = 0.0f;
    CreditLine* records = nullptr;
    while (ZeFParReadLine(parser)) {
        if (!records) {
            // The full array is reserved at the first line, before any string, so the records stay
            // contiguous while the texts pack in behind them. A text without lines takes nothing
            // from the buffer.
            records = RecordBlock(cursor, end);
            if (!records) break;
            CreditLines = records;
        }
        if (CreditLineCount == CREDIT_LINE_COUNT) {
            ZE_WARNING("CreditsLoad - \"%s\" has more than %d lines; the rest are left out", name,
                       static_cast<int>(CREDIT_LINE_COUNT));
            break;
        }
        CreditLine* line = &records[CreditLineCount];
        *line = CreditLine{};
        const int type = ZeFParGetWord(parser) ? ZeStrNumber(ZeFParWord(parser)) : -1;
        line->type = type >= 0 && type <= 4 ? static_cast<int8_t>(type) : -1;
        const int before = CreditLineCount > 0 ? records[CreditLineCount - 1].type : -2;
        ++CreditLineCount;
        if (line->type >= 0 && ZeFParGetWord(parser)) {
            const CreditType& kind = kCreditTypes[line->type];
            // Example: a heading on the first line sits at 0 + 0.133 and moves y on by 0.233 to
            // 0.367. A title straight after it gets no gap and lands at 0.367; after a name it
            // would first drop by 0.2.
            const bool gap = kind.needsLineBefore ? before != -2 && before != kind.noGapAfter
                                                  : before != kind.noGapAfter;
            if (gap) y += kind.gapBefore;
            CreditLineSet(line, ZeFParWord(parser), kind.x, y, kind.scale, kind.red, kind.green, kind.blue, kind.flags,
                          cursor, end);
            y += kind.advance;
        }
        // Updated per line, so the height is right even when the line limit ends the loop early.
        CreditsHeight = y + kHeightBeyondLastLine;
    }
    // From here CreditBufferAlloc reports and returns null until CreditLineSet or another load
    // names a buffer.
    s_cursor = s_end = nullptr;
    return CreditLineCount;
}

}  // namespace

const char* CreditsFileName(int language) {
    return language >= 0 && language < 7 ? kCreditsFiles[language] : kCreditsFiles[0];
}

const char* CreditBufferAlloc(const char* text) {
    // Empty text takes no room and raises no report; CreditsDraw passes over the null it leaves.
    if (!text || !text[0]) return nullptr;
    if (!BufferUsable(s_cursor, s_end)) return nullptr;
    const size_t size = strlen(text) + 1;
    if (size > static_cast<size_t>(*s_end - *s_cursor)) {
        ZE_ERROR("CreditBufferAlloc: Buffer not big enough!!!!!!!!!!!!");
        return nullptr;
    }
    char* copy = reinterpret_cast<char*>(*s_cursor);
    memcpy(copy, text, size);
    *s_cursor += size;
    return copy;
}

void CreditLineSet(CreditLine* line, const char* text, float x, float y, float scale, int red, int green, int blue,
                   int flags, uint8_t** cursor, uint8_t** end) {
    s_cursor = cursor;
    s_end = end;
    line->text = CreditBufferAlloc(text);
    line->x = x;
    line->y = y;
    line->scale = scale;
    line->red = static_cast<uint8_t>(red);
    line->green = static_cast<uint8_t>(green);
    line->blue = static_cast<uint8_t>(blue);
    line->flags = flags;
}

void CreditsLoad(uint8_t** cursor, uint8_t** end) {
    // Cleared before the file is looked for, so a missing file leaves no lines of an earlier load
    // behind.
    CreditLines = nullptr;
    CreditLineCount = 0;
    CreditsHeight = 0.0f;
    const char* name = CreditsFileName(LanguageIndex);
    if (!ZeMissingFileReport("CreditsLoad", name, ZE_MISSING_WARNING)) return;
    if (ZeFPar* parser = ZeFParOpen(name)) {
        ReadCredits(parser, name, cursor, end);
        ZeFParClose(parser);
    }
}

int CreditsLoadMemory(const void* text, int size, const char* name, uint8_t** cursor, uint8_t** end) {
    CreditLines = nullptr;
    CreditLineCount = 0;
    CreditsHeight = 0.0f;
    int used = 0;
    if (ZeFPar* parser = ZeFParOpenMemory(text, size)) {
        used = ReadCredits(parser, name, cursor, end);
        ZeFParClose(parser);
    }
    return used;
}

float CreditsScrollOffset(float clock) {
    const float offset = clock * CreditsHeight / kScrollSeconds;
    // With a height of 12 the offset is 6 at 60 seconds, reaches 12 at 120 and stays there.
    return offset < CreditsHeight ? offset : CreditsHeight;
}

void CreditsDraw(const CreditLine* first, float clock, int alpha) {
    if (!first) return;
    const float offset = CreditsScrollOffset(clock);
    for (int i = 0; i < CreditLineCount; ++i) {
        const CreditLine& line = first[i];
        if (!line.text) continue;
        // At clock 0 a heading at 0.133 gives y = -1.233, just below the visible range, so the
        // roll starts on an empty screen.
        const float y = offset - kScreenBottom - line.y;
        // Lines lie in order down the list: past the bottom of the screen nothing further shows.
        if (y < -kVisibleRange) break;
        if (y > kVisibleRange) continue;
        ZeTextPrint(line.text, line.x, y, 1.0f, line.scale, line.scale, 0.0f, line.flags, line.red, line.green,
                    line.blue, alpha);
    }
}
