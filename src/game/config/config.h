// The settings-text reader: the machinery every settings text (level, character type, cut scene) is read
// with. A text is free text searched key by key, case-insensitively: a key's first occurrence counts, its
// value follows it at once, names are quoted, and blocks run from a "<kind>_start" marker to the next
// "<kind>_end" marker. A key table is a list of ConfigKey rows ended by a row with a null key; each row's
// handler writes into the record being configured, which the Configure routine publishes first.
//
// The reader works on a text range and never writes into the text, so a text may be read-only (a pack
// member) and need not end in a zero byte; a zero byte inside the range ends the text there. Keys inside
// a block are searched in the block's range only, so a search never runs past the block's end marker.
//
// Numbers: an optional sign, then decimal digits (for floats with an optional "." fraction; at least
// one digit in all), directly behind the key: no blanks, exponents, "nan" or "inf". An integer beyond
// the 32-bit range clamps to it; a float beyond the float range clamps to the largest float.
#pragma once

#include <cstdint>
#include <type_traits>

struct WorldInfo;
struct LevelInfo;
struct CharacterType;
struct CharacterParams;
struct CharacterAnimEntry;

// A range of text [begin, end).
struct ConfigRange {
    const char* begin;
    const char* end;
};

// The range of a text of length bytes, cut at its first zero byte; empty for null or length <= 0.
ConfigRange ConfigTextRange(const char* text, int length);

// Value types of a key row (a bit set, as the tables give them).
enum : uint32_t {
    CONFIG_FLAG = 0,
    CONFIG_INT = 1,
    CONFIG_FLOAT = 2,
    CONFIG_STRING = 4,
};

// A key handler: flag rows get (0, 0), integer rows (value, 0), float rows (0, value), and string rows
// (the address of a ConfigRange that runs from just behind the key to the end of the key's scope, 0).
typedef void (*ConfigKeyHandler)(intptr_t value, float number);

struct ConfigKey {
    const char* key;  // null ends the table
    ConfigKeyHandler handler;
    uint32_t type;  // CONFIG_*
};

// A block kind by its two markers ("sock_start", "sock_end").
struct ConfigBlockKind {
    const char* start;
    const char* end;
};

// --- The record being configured and the last key found. Per thread: a level load may run on the
// background worker while the main thread configures something else.
extern thread_local struct WorldInfo* ConfigWorld;
extern thread_local LevelInfo* ConfigLevel;
extern thread_local CharacterType* ConfigCharacter;
// The type's own parameter block; null while the type shares the default block, so that rows writing
// parameters do nothing then.
extern thread_local CharacterParams* ConfigCharacterParams;
extern thread_local CharacterAnimEntry* ConfigAnimList;
extern thread_local const char* ConfigLastKey;

// --- Searching and reading.

// The first position in range where key occurs (compared case-insensitively, the whole key inside the
// range); null when it does not.
const char* ConfigFind(ConfigRange range, const char* key);
// Characters consumed reading a number at position (0 when none stands there); the value in *out.
int ConfigReadInt(const char* position, const char* end, int32_t* out);
int ConfigReadFloat(const char* position, const char* end, float* out);
// The length of text when it stands at position (compared case-insensitively, the whole text before end),
// else 0.
int ConfigMatchAt(const char* position, const char* end, const char* text);
// 1 when the occurrence of word at position in text is a whole word: no letter, digit or "_" stands
// right before or right behind it.
int ConfigWordCheck(ConfigRange text, const char* position, const char* word);
// Up to maximum comma-separated integers from position: after each number the list goes on only when
// the next character is ",". Returns the count read.
int ConfigReadIntList(const char* position, const char* end, int32_t* out, int maximum);
// Searches key in the block and reads the number behind it. 1 when both were found (the key's position
// becomes ConfigLastKey), else 0 with *out unchanged.
int ConfigBlockInt(ConfigRange block, const char* key, int32_t* out);
int ConfigBlockFloat(ConfigRange block, const char* key, float* out);

// The block walk: the next well-formed block from *cursor on. A start marker with no end marker behind
// it, or with another start marker before its end marker, is skipped, and the search goes on just behind
// it. Returns 1 with the block's text (from behind its start marker to its end marker) and *cursor moved
// behind the end marker; 0 when no block is left.
int ConfigNextBlock(ConfigRange scope, const char** cursor, const char* startMarker, const char* endMarker,
                    ConfigRange* block);
// Reports each block of the kinds that the walk skips as malformed (a start marker with no end marker
// behind it, or with another start marker first), with name (the text's file) and the marker's offset: a
// text cut short leaves its last block open. -> the blocks reported.
int ConfigBlocksCheck(ConfigRange text, const ConfigBlockKind* kinds, int count, const char* name);
// 1 when position lies in the text of a block that the walk over scope reads.
int ConfigPositionInBlock(ConfigRange scope, const char* position, const char* startMarker, const char* endMarker);
// The same for ConfigLastKey.
int ConfigInBlock(ConfigRange scope, const char* startMarker, const char* endMarker);

// Applies every row of the table whose key's first occurrence lies in text outside the excluded blocks
// (kinds tested in the given order), in table order.
void ConfigApplyKeys(ConfigRange text, const ConfigKey* table, const ConfigBlockKind* excluded, int excludedCount);

// Name characters: letters, digits and "_", with CONFIG_NAME_SPACE also the space.
enum {
    CONFIG_NAME = 0,
    CONFIG_NAME_SPACE = 1,
};
// Copies the name that starts at position (just behind its opening quote) while its characters are name
// characters, at most limit of them, into out (limit + 1 bytes, always terminated). Returns its length.
int ConfigQuotedName(const char* position, const char* end, char* out, int limit, int charset);
// The same for a value that must begin with the opening quote; 0 (out empty) when it does not.
int ConfigQuotedValue(const char* value, const char* end, char* out, int limit, int charset);

// The sounds the readers look names up with; the defaults are the game audio's SfxFindByName and
// LevelSfxAdd. Tests put their own in.
struct ConfigSoundServices {
    int (*find)(const char* name);
    void (*levelAdd)(struct WorldInfo* world, const float* position, int zero, int sample);
};
extern ConfigSoundServices ConfigSounds;
// Reads the quoted name at value (its opening quote; 31 characters of letters, digits and "_") and
// stores the index of the sound of that name in *out (-1 when there is none). An empty name or a value
// without the quote leaves *out.
void ConfigSoundByName(const char* value, const char* end, int16_t* out);

// --- Handler kinds. Each row of a key table instantiates one kind with its target field (a member of
// the record type, or with Index one element of an array member) and its constants. The record comes
// from ConfigTarget<Record>(), which the file holding the table defines for the records it configures; a
// null record makes the row do nothing.
template <class Record>
Record* ConfigTarget();

template <class T>
struct ConfigMemberOf;
template <class R, class F>
struct ConfigMemberOf<F R::*> {
    using Record = R;
};
template <auto Field>
using ConfigRecordOf = typename ConfigMemberOf<decltype(Field)>::Record;

template <auto Field, int Index>
inline auto& ConfigFieldOf(ConfigRecordOf<Field>* record) {
    if constexpr (Index < 0) {
        return record->*Field;
    } else {
        return (record->*Field)[Index];
    }
}

// Runs body(field) on the row's field when there is a record.
template <auto Field, int Index, class Body>
inline void ConfigWrite(Body body) {
    if (ConfigRecordOf<Field>* record = ConfigTarget<ConfigRecordOf<Field>>())
        body(ConfigFieldOf<Field, Index>(record));
}

// Set flag: ORs Bits into the flags word.
template <auto Field, uint32_t Bits>
void ConfigSetFlag(intptr_t, float) {
    ConfigWrite<Field, -1>([](auto& field) { field |= Bits; });
}
// Clear flag.
template <auto Field, uint32_t Bits>
void ConfigClearFlag(intptr_t, float) {
    ConfigWrite<Field, -1>([](auto& field) { field &= ~Bits; });
}
// Store: a float field takes the float, an integer field the integer.
template <auto Field, int Index = -1>
void ConfigStore(intptr_t value, float number) {
    ConfigWrite<Field, Index>([&](auto& field) {
        using T = std::remove_reference_t<decltype(field)>;
        if constexpr (std::is_floating_point_v<T>) {
            field = number;
        } else {
            field = static_cast<T>(value);
        }
    });
}
// Store the low byte of the integer, unclamped.
template <auto Field, int Index = -1>
void ConfigStoreLowByte(intptr_t value, float) {
    ConfigWrite<Field, Index>([&](auto& field) { field = static_cast<uint8_t>(value & 0xFF); });
}
// Store absolute.
template <auto Field, int Index = -1>
void ConfigStoreAbs(intptr_t, float number) {
    ConfigWrite<Field, Index>([&](auto& field) { field = number < 0 ? -number : number; });
}
// Store non-negative: the float, or 0 when it is negative.
template <auto Field, int Index = -1>
void ConfigStoreNonNegative(intptr_t, float number) {
    ConfigWrite<Field, Index>([&](auto& field) { field = number < 0 ? 0.0f : number; });
}
// Store positive only: the float when it is greater than 0, else the field stays.
template <auto Field, int Index = -1>
void ConfigStorePositive(intptr_t, float number) {
    ConfigWrite<Field, Index>([&](auto& field) {
        if (number > 0) field = number;
    });
}
// Clamp byte: the integer clamped into [Low, High], stored as a byte.
template <auto Field, int Low, int High, int Index = -1>
void ConfigClampByte(intptr_t value, float) {
    ConfigWrite<Field, Index>([&](auto& field) {
        const int32_t v = static_cast<int32_t>(value);
        field = static_cast<uint8_t>(v < Low ? Low : v > High ? High : v);
    });
}
// Locator: the integer as a byte, only when 0 <= v < 16.
template <auto Field, int Index = -1>
void ConfigLocator(intptr_t value, float) {
    ConfigWrite<Field, Index>([&](auto& field) {
        if (value >= 0 && value < 16) field = static_cast<uint8_t>(value);
    });
}
// Degrees to radians: v x pi / 180.
template <auto Field, int Index = -1>
void ConfigDegreesToRadians(intptr_t, float number) {
    ConfigWrite<Field, Index>([&](auto& field) { field = number * 3.1415927f / 180.0f; });
}
// Degrees to angle: v x 65536 / 360 (integer division, in 64 bits) as a 16-bit binary angle.
template <auto Field, int Index = -1>
void ConfigDegreesToAngle(intptr_t value, float) {
    ConfigWrite<Field, Index>([&](auto& field) {
        const int64_t angle = static_cast<int64_t>(static_cast<int32_t>(value)) * 65536 / 360;
        field = static_cast<uint16_t>(static_cast<uint64_t>(angle) & 0xFFFF);
    });
}
// Enumerated: stores the row's constant.
template <auto Field, int Value>
void ConfigEnumerated(intptr_t, float) {
    ConfigWrite<Field, -1>([](auto& field) { field = static_cast<std::remove_reference_t<decltype(field)>>(Value); });
}
// Quoted lookup of a sound: ConfigSoundByName into a 16-bit sound field.
template <auto Field, int Index = -1>
void ConfigSound(intptr_t value, float) {
    const ConfigRange* text = reinterpret_cast<const ConfigRange*>(value);
    ConfigWrite<Field, Index>([&](int16_t& field) { ConfigSoundByName(text->begin, text->end, &field); });
}
