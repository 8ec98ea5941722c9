// The settings-text reader: key search, numbers, quoted names, blocks and key tables.
#include "game/config/config.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/zeerror.h"
#include "frontend/audio/audio.h"

// Turns free settings text into calls on the key tables' handlers. ConfigTextRange fixes the
// bounds, ConfigFind locates keys and markers inside them, and the number and name readers parse
// what stands directly behind a key. ConfigNextBlock builds on ConfigFind to cut out blocks, and
// ConfigApplyKeys combines these to run a whole table while leaving out keys inside excluded
// blocks. ConfigLastKey is the state shared between steps: the block readers and ConfigApplyKeys
// set it, and ConfigInBlock reads it, so a lookup has to come before that test.
thread_local struct WorldInfo* ConfigWorld;
thread_local LevelInfo* ConfigLevel;
thread_local CharacterType* ConfigCharacter;
thread_local CharacterParams* ConfigCharacterParams;
thread_local CharacterAnimEntry* ConfigAnimList;
// Points into the text itself, so it means something only while that text is in memory. ConfigFind
// alone does not move it.
thread_local const char* ConfigLastKey;

// Unlike the variables above this is not per thread: replacing a service changes it for every
// thread.
ConfigSoundServices ConfigSounds = {SfxFindByName, LevelSfxAdd};

namespace {

// Case folding as the engine's string routines fold: a to z and 0xE0 to 0xFF lose 32.
struct FoldTable {
    // Examples: 'a' (97) becomes 65 and 0xE9 becomes 0xC9, while digits and "_" stay as they are.
    unsigned char fold[256];
    constexpr FoldTable() : fold() {
        for (int c = 0; c < 256; ++c)
            fold[c] = static_cast<unsigned char>((c >= 'a' && c <= 'z') || c >= 0xE0 ? c - 32 : c);
    }
};
constexpr FoldTable FOLD;

// The cast comes first because plain char may be signed: 0xE9 would otherwise index the table at
// -23.
inline unsigned char Fold(char c) { return FOLD.fold[static_cast<unsigned char>(c)]; }

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A quote is no name character in either charset, which is how a quoted name finds its end.
inline bool IsNameCharacter(char c, int charset) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsDigit(c) || c == '_' ||
           (c == ' ' && charset == CONFIG_NAME_SPACE);
}

// Exclusion lists longer than this fall back to walking the blocks for every key.
constexpr int EXCLUDED_BLOCKS_MAX = 512;

}  // namespace

ConfigRange ConfigTextRange(const char* text, int length) {
    if (!text || length <= 0) return {text, text};
    const void* zero = memchr(text, 0, static_cast<size_t>(length));
    return {text, zero ? static_cast<const char*>(zero) : text + length};
}

// Keeps one memchr candidate per letter case and tests the earlier one first, so the result is the
// first occurrence in the text whatever its case. No word boundary is tested: "speed" is also
// found inside "maxspeed". An empty key is never found.
const char* ConfigFind(ConfigRange range, const char* key) {
    const size_t keyLength = strlen(key);
    // Without the length test, last would lie before the start of the range.
    if (keyLength == 0 || !range.begin || range.end - range.begin < static_cast<ptrdiff_t>(keyLength)) return nullptr;
    const char* last = range.end - keyLength;  // the last position where the whole key fits
    const unsigned char first = static_cast<unsigned char>(key[0]);
    // Starts at 1 because the callers have already matched the first character. Reading p[i] stays
    // in range as long as p is not beyond last.
    auto matchesAt = [&](const char* p) {
        size_t i = 1;
        while (i < keyLength && Fold(p[i]) == Fold(key[i])) ++i;
        return i == keyLength;
    };
    if (first >= 0x80) {
        for (const char* p = range.begin; p <= last; ++p)
            if (Fold(*p) == Fold(key[0]) && matchesAt(p)) return p;
        return nullptr;
    }
    // An ASCII first character matches itself and, for a letter, its other case only: the candidates are
    // found with memchr, which is many times faster than a byte loop over a long text.
    const bool letter = (first | 0x20) >= 'a' && (first | 0x20) <= 'z';
    // For 's' or 'S' this gives 0x73 and 0x53; for a non-letter both entries are the same byte and
    // only the first is searched.
    const char cases[2] = {static_cast<char>(letter ? first | 0x20 : first),
                           static_cast<char>(letter ? first & ~0x20 : first)};
    // Counts start positions, not bytes: 10 bytes of text and a key of 3 give last = begin + 7 and
    // a span of 8.
    const size_t span = static_cast<size_t>(last - range.begin) + 1;
    const char* next[2];
    for (int c = 0; c < (letter ? 2 : 1); ++c) next[c] = static_cast<const char*>(memchr(range.begin, cases[c], span));
    if (!letter) next[1] = nullptr;
    while (next[0] || next[1]) {
        // Picks the candidate that comes first in the text, or the only one left.
        const int c = !next[0] ? 1 : !next[1] ? 0 : next[1] < next[0];
        const char* p = next[c];
        if (matchesAt(p)) return p;
        // Only the rejected candidate moves on; the other case's position is still valid. last - p
        // is the number of start positions left behind p.
        next[c] = p < last ? static_cast<const char*>(memchr(p + 1, cases[c], static_cast<size_t>(last - p))) : nullptr;
    }
    return nullptr;
}

// Writes *out only on success, so callers can keep a default in it. A sign without a digit behind
// it counts as no number.
int ConfigReadInt(const char* position, const char* end, int32_t* out) {
    const char* p = position;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    if (p >= end || !IsDigit(*p)) return 0;
    int64_t magnitude = 0;
    for (; p < end && IsDigit(*p); ++p) {
        // Surplus digits are still consumed, so the returned length covers the whole number:
        // "99999999999" stops growing at 9999999999, clamps to 2147483647 and returns 11.
        if (magnitude <= INT32_MAX) magnitude = magnitude * 10 + (*p - '0');  // stops growing once past
    }
    // Negating in 64 bits lets -2147483648 through exactly, as its magnitude does not fit in 32
    // bits.
    int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX) value = INT32_MAX;
    if (value < INT32_MIN) value = INT32_MIN;
    *out = static_cast<int32_t>(value);
    return static_cast<int>(p - position);
}

// Collects the digits as one integer with a decimal exponent and scales once at the end: "-12.50"
// gives mantissa 1250 and exponent -2, so -12.5, and returns 6.
int ConfigReadFloat(const char* position, const char* end, float* out) {
    const char* p = position;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    // Up to 19 significant digits are kept exactly; the rest only move the decimal exponent.
    uint64_t mantissa = 0;
    int significant = 0, exponent = 0, digits = 0;
    for (; p < end && IsDigit(*p); ++p, ++digits) {
        if (significant < 19) {
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
            // Leading zeros do not use up the 19 digits: "0.0005" ends with mantissa 5, one
            // significant digit and exponent -4. Nineteen digits still fit in 64 bits.
            if (mantissa) ++significant;
        } else {
            // A dropped digit before the point still makes the number ten times larger; one
            // dropped behind the point changes nothing.
            ++exponent;
        }
    }
    if (p < end && *p == '.') {
        const char* fraction = p + 1;
        int fractionDigits = 0;
        for (; fraction < end && IsDigit(*fraction); ++fraction, ++fractionDigits) {
            if (significant < 19) {
                mantissa = mantissa * 10 + static_cast<uint64_t>(*fraction - '0');
                if (mantissa) ++significant;
                --exponent;
            }
        }
        // The point is consumed only with a digit on at least one side: "5." and ".5" are numbers,
        // "." alone is not.
        if (digits + fractionDigits > 0) p = fraction;
        digits += fractionDigits;
    }
    if (digits == 0) return 0;
    double value = static_cast<double>(mantissa);
    // Powers of ten up to 1e22 are exact doubles, so the usual scale rounds once.
    if (exponent > 0)
        value *= std::pow(10.0, exponent);
    else if (exponent < 0)
        value /= std::pow(10.0, -exponent);
    // Has to come before the cast, since converting a double beyond the float range is undefined.
    // It also catches an infinite result of the scaling.
    if (value > FLT_MAX) value = FLT_MAX;
    *out = static_cast<float>(negative ? -value : value);
    return static_cast<int>(p - position);
}

int ConfigMatchAt(const char* position, const char* end, const char* text) {
    const int length = static_cast<int>(strlen(text));
    if (!position || end - position < length) return 0;
    for (int i = 0; i < length; ++i)
        if (Fold(position[i]) != Fold(text[i])) return 0;
    return length;
}

// Does not compare the word itself, only its neighbours, so position should come from a search for
// that word. "run" fails in "run_fast" but passes in "run fast", because the space does not count
// as a name character here.
int ConfigWordCheck(ConfigRange text, const char* position, const char* word) {
    if (!position || position < text.begin) return 0;
    const char* behind = position + strlen(word);
    if (behind > text.end) return 0;
    if (position > text.begin && IsNameCharacter(position[-1], CONFIG_NAME)) return 0;
    return behind == text.end || !IsNameCharacter(*behind, CONFIG_NAME);
}

// "1,2,x" gives 2, and "3, 4" gives 1 because a blank cannot start a number. Entries of out beyond
// the count stay untouched.
int ConfigReadIntList(const char* position, const char* end, int32_t* out, int maximum) {
    int count = 0;
    const char* p = position;
    while (count < maximum) {
        const int used = ConfigReadInt(p, end, &out[count]);
        if (!used) break;
        ++count;
        p += used;
        if (p >= end || *p != ',') break;
        ++p;
    }
    return count;
}

int ConfigBlockInt(ConfigRange block, const char* key, int32_t* out) {
    const char* found = ConfigFind(block, key);
    if (!found) return 0;
    // Set before the number is read, so it moves even when no number follows the key.
    ConfigLastKey = found;
    return ConfigReadInt(found + strlen(key), block.end, out) > 0;
}

int ConfigBlockFloat(ConfigRange block, const char* key, float* out) {
    const char* found = ConfigFind(block, key);
    if (!found) return 0;
    ConfigLastKey = found;
    return ConfigReadFloat(found + strlen(key), block.end, out) > 0;
}

// Blocks do not nest. In "a_start x a_start y a_end" the first marker is skipped and the block is
// " y ". When none is left the cursor goes to the scope's end, so further calls return 0 at once,
// and *block is not written.
int ConfigNextBlock(ConfigRange scope, const char** cursor, const char* startMarker, const char* endMarker,
                    ConfigRange* block) {
    const size_t startLength = strlen(startMarker);
    const size_t endLength = strlen(endMarker);
    const char* from = *cursor;
    while (from && from < scope.end) {
        const char* start = ConfigFind({from, scope.end}, startMarker);
        if (!start) break;
        const ConfigRange rest = {start + startLength, scope.end};
        const char* finish = ConfigFind(rest, endMarker);
        // Searches only up to the end marker found, as a start marker behind it belongs to a later
        // block.
        const char* nextStart = finish ? ConfigFind({rest.begin, finish}, startMarker) : nullptr;
        if (finish && !nextStart) {
            *block = {rest.begin, finish};
            *cursor = finish + endLength;
            return 1;
        }
        from = rest.begin;  // malformed: go on behind its start marker
    }
    *cursor = scope.end;
    return 0;
}

// Follows the same skipping rule as ConfigNextBlock, and the two must change together, or the
// warnings no longer match what is read. Two start markers sharing one end marker count as one
// fault; two with no end marker count as two.
int ConfigBlocksCheck(ConfigRange text, const ConfigBlockKind* kinds, int count, const char* name) {
    int faults = 0;
    for (int k = 0; k < count; ++k) {
        const ConfigBlockKind& kind = kinds[k];
        const size_t startLength = strlen(kind.start);
        const size_t endLength = strlen(kind.end);
        for (const char* from = text.begin; from < text.end;) {
            const char* start = ConfigFind({from, text.end}, kind.start);
            if (!start) break;
            const ConfigRange rest = {start + startLength, text.end};
            const char* finish = ConfigFind(rest, kind.end);
            const char* nextStart = ConfigFind({rest.begin, finish ? finish : text.end}, kind.start);
            if (finish && !nextStart) {
                from = finish + endLength;
                continue;
            }
            ++faults;
            if (!finish)
                ZE_WARNING("\"%s\": the block \"%s\" at byte %d has no \"%s\" (is the text cut short?); it is skipped",
                           name, kind.start, int(start - text.begin), kind.end);
            else
                ZE_WARNING("\"%s\": the block \"%s\" at byte %d has another \"%s\" before its \"%s\"; it is skipped",
                           name, kind.start, int(start - text.begin), kind.start, kind.end);
            from = rest.begin;
        }
    }
    return faults;
}

int ConfigPositionInBlock(ConfigRange scope, const char* position, const char* startMarker, const char* endMarker) {
    if (!position) return 0;
    const char* cursor = scope.begin;
    ConfigRange block;
    while (ConfigNextBlock(scope, &cursor, startMarker, endMarker, &block)) {
        // Blocks come in text order, so no later one can hold the position. A position on a marker
        // itself counts as outside.
        if (position < block.begin - strlen(startMarker)) return 0;  // the walk is past the position
        if (position >= block.begin && position < block.end) return 1;
    }
    return 0;
}

int ConfigInBlock(ConfigRange scope, const char* startMarker, const char* endMarker) {
    return ConfigPositionInBlock(scope, ConfigLastKey, startMarker, endMarker);
}

void ConfigApplyKeys(ConfigRange text, const ConfigKey* table, const ConfigBlockKind* excluded, int excludedCount) {
    if (text.begin == text.end || !table) return;
    // The excluded blocks, walked once per kind instead of once per key.
    ConfigRange blocks[EXCLUDED_BLOCKS_MAX];
    int blockCount = 0;
    bool listed = true;
    for (int kind = 0; kind < excludedCount && listed; ++kind) {
        const char* cursor = text.begin;
        ConfigRange block;
        while (ConfigNextBlock(text, &cursor, excluded[kind].start, excluded[kind].end, &block)) {
            // Reached only when one more block turns up than fits; exactly 512 blocks still use
            // the list.
            if (blockCount == EXCLUDED_BLOCKS_MAX) {
                listed = false;
                break;
            }
            blocks[blockCount++] = block;
        }
    }
    for (const ConfigKey* row = table; row->key; ++row) {
        const char* found = ConfigFind(text, row->key);
        if (!found) continue;
        // Must precede the exclusion test, because the fallback's ConfigInBlock reads it. Handlers
        // can rely on it too.
        ConfigLastKey = found;
        bool inBlock = false;
        if (listed) {
            for (int i = 0; i < blockCount && !inBlock; ++i)
                inBlock = found >= blocks[i].begin && found < blocks[i].end;
        } else {
            for (int kind = 0; kind < excludedCount && !inBlock; ++kind)
                inBlock = ConfigInBlock(text, excluded[kind].start, excluded[kind].end);
        }
        // A later occurrence outside the excluded blocks is not looked for.
        if (inBlock) continue;
        const char* value = found + strlen(row->key);
        // The type bits are tested in the order string, integer, float, so a row with several bits
        // gets the first that matches.
        if (row->type & CONFIG_STRING) {
            // Lives only for this call: a handler must not keep the address.
            const ConfigRange rest = {value, text.end};
            row->handler(reinterpret_cast<intptr_t>(&rest), 0.0f);
        } else if (row->type & CONFIG_INT) {
            int32_t integer;
            // With no number behind the key the handler is not called, and the field keeps its
            // value.
            if (ConfigReadInt(value, text.end, &integer)) row->handler(integer, 0.0f);
        } else if (row->type & CONFIG_FLOAT) {
            float number;
            if (ConfigReadFloat(value, text.end, &number)) row->handler(0, number);
        } else {
            row->handler(0, 0.0f);
        }
    }
}

int ConfigQuotedName(const char* position, const char* end, char* out, int limit, int charset) {
    int length = 0;
    // The bounds are tested before the character is read. A name longer than limit is cut there,
    // and the result is then limit.
    while (length < limit && position + length < end && IsNameCharacter(position[length], charset)) {
        out[length] = position[length];
        ++length;
    }
    out[length] = 0;
    return length;
}

int ConfigQuotedValue(const char* value, const char* end, char* out, int limit, int charset) {
    if (!value || value >= end || *value != '"') {
        out[0] = 0;
        return 0;
    }
    return ConfigQuotedName(value + 1, end, out, limit, charset);
}

void ConfigSoundByName(const char* value, const char* end, int16_t* out) {
    // 31 characters and the terminator.
    char name[32];
    if (!ConfigQuotedValue(value, end, name, 31, CONFIG_NAME)) return;
    *out = static_cast<int16_t>(ConfigSounds.find ? ConfigSounds.find(name) : -1);
}
