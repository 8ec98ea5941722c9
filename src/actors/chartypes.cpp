// The character types' content: routine handles by type, the "type%03d" names, the shared animation
// list and the side values.
#include "actors/chartypes.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "actors/animslot.h"
#include "engine/core/zearena.h"
#include "engine/core/zeerror.h"
#include "engine/core/zestring.h"

namespace {

// Marks a type that no family lists; zero can't serve, since Handle keeps routine 0 apart from no
// routine.
constexpr int8_t NONE = -1;
// Seven characters and the zero, as in "type042"; a number above 999 would be cut short by
// snprintf.
constexpr int NAME_SIZE = 8;  // "type%03d" and its zero

// One routine and the types that share it, the readable form that ByType turns into a table
// indexed by type.
struct Family {
    int routine;
    std::initializer_list<int> types;
};

// Runs at compile time for the three tables below, so a type number outside the table stops the
// build instead of writing past its end. A type listed in two families takes the later one.
template <size_t N>
constexpr std::array<int8_t, CHARACTER_TYPE_COUNT> ByType(const Family (&families)[N]) {
    std::array<int8_t, CHARACTER_TYPE_COUNT> table{};
    for (int8_t& entry : table) entry = NONE;
    for (const Family& family : families)
        for (int type : family.types) table[type] = static_cast<int8_t>(family.routine);
    return table;
}

// The bladed families here also decide the weapon class and deflect strength in
// CharacterTypesContentInit, so moving a type in or out of them changes those too.
constexpr Family CONTROL_FAMILIES[] = {
    {CONTROL_PLAIN, {0, 7, 18, 21, 22, 23, 24, 25, 28, 33, 72, 95, 98, 99, 101, 102, 103, 104, 105, 124}},
    {CONTROL_BLADED, {3, 4, 5, 6, 8, 13, 14, 35, 74, 78, 83, 91, 97, 109, 110, 111, 112, 113, 117}},
    {CONTROL_BLADED15, {15}},
    {CONTROL_SIMPLE, {9, 11, 32}},
    {CONTROL_PANEL_A, {10, 44}},
    {CONTROL_ROBOTS, {2, 63, 64, 65}},
    {CONTROL_TYPE1, {1}},
    {CONTROL_20_53, {20, 53}},
    {CONTROL_PANEL_B, {29, 30}},
    {CONTROL_31, {31}},
    {CONTROL_46, {46}},
    {CONTROL_WALKERS, {54, 86, 87, 88, 96}},
    {CONTROL_57_121, {57, 121}},
    {CONTROL_52_58_115_116, {52, 58, 115, 116}},
    {CONTROL_SINGLE, {60, 62, 67, 43, 77, 80, 81, 79, 82, 93, 94, 100}},
    {CONTROL_106_127, {106, 127}},
    {CONTROL_84_85, {84, 85}},
    {CONTROL_RACE_CRAFT, {34, 40, 41, 59, 118, 120, 131, 132}},
};

// Grouped apart from the control families: the CONTROL_SINGLE types, for instance, are split here
// among ANIMSEL_43, ANIMSEL_OWN_PREP and ANIMSEL_IDLE.
constexpr Family ANIM_FAMILIES[] = {
    {ANIMSEL_COMMON, {0, 7, 18, 21, 22, 23, 24, 25, 28, 33, 72, 95, 98, 99, 101, 102, 103, 104, 105, 124}},
    {ANIMSEL_BLADED, {3, 4, 5, 6, 8, 13, 14, 35, 74, 78, 83, 91, 97, 109, 110, 111, 112, 113, 117}},
    {ANIMSEL_15, {15}},
    {ANIMSEL_SIMPLE, {9, 11, 32}},
    {ANIMSEL_PANEL, {10, 44}},
    {ANIMSEL_ROBOTS, {2, 63, 64, 65}},
    {ANIMSEL_43, {43}},
    {ANIMSEL_1, {1}},
    {ANIMSEL_84_85, {84, 85}},
    {ANIMSEL_20_53, {20, 53}},
    {ANIMSEL_29_30, {29, 30}},
    {ANIMSEL_31, {31}},
    {ANIMSEL_IDLE, {34, 40,  41, 59,  118, 120, 131, 132, 46, 52, 54, 86, 87,  88, 96,
                    57, 121, 58, 115, 116, 60,  79,  80,  81, 82, 93, 94, 106, 127}},
    {ANIMSEL_OWN_PREP, {62, 67, 77, 100}},
};

// Types not listed get draw handle 0.
constexpr Family DRAW_FAMILIES[] = {
    {DRAW_THRUST_7, {7}},
    {DRAW_THRUST_10, {10, 44}},
};

constexpr auto CONTROL_BY_TYPE = ByType(CONTROL_FAMILIES);
constexpr auto ANIM_BY_TYPE = ByType(ANIM_FAMILIES);
constexpr auto DRAW_BY_TYPE = ByType(DRAW_FAMILIES);

// Handles are the routine number plus one, leaving 0 for none: routine 0 gives 1, routine 5 gives
// 6, NONE gives 0.
constexpr uint32_t Handle(int8_t routine) { return routine == NONE ? 0u : static_cast<uint32_t>(routine) + 1u; }

// Starts from all zeros and sets just the fields whose default is something else, so a new field
// defaults to zero unless it is added here.
constexpr CharacterTypeExtra ExtraDefaults() {
    CharacterTypeExtra extra{};
    extra.sizeFactor = 1.0f;
    extra.speedFactor = 1.0f;
    extra.animSpeed = 1.0f;
    extra.blendValue = 0.2f;
    extra.lightColour[0] = extra.lightColour[1] = extra.lightColour[2] = 255;
    extra.deflectStrength = -1;
    extra.iconNumber = -1;
    extra.nameText = -1;
    return extra;
}

// The class colours (placeholders a data set renames in this one table): grey but for the classes the
// game names.
struct ClassColours {
    // Wrapped in a struct because a function can't return a plain array.
    uint8_t rows[CHARACTER_CLASS_COLOURS][3];
};
constexpr ClassColours MakeClassColours() {
    ClassColours table{};
    for (auto& row : table.rows) row[0] = row[1] = row[2] = 128;
    // Each row is the class number, then red, green and blue; {15, 255, 30, 30} colours class 15.
    const uint8_t named[][4] = {{0, 40, 90, 255}, {1, 40, 255, 70}, {2, 255, 40, 40},
                                {3, 190, 60, 255}, {15, 255, 30, 30}, {35, 255, 255, 210}};
    for (const auto& row : named)
        for (int c = 0; c < 3; ++c) table.rows[row[0]][c] = row[c + 1];
    return table;
}
constexpr ClassColours CLASS_COLOURS = MakeClassColours();

// The weapon classes by type: the bladed families carry a saber, type 95 the heavy blaster (the types of
// the blaster flag take class 1 from their text).
constexpr int WEAPON_CLASS_SABER = 6, WEAPON_CLASS_HEAVY = 4, HEAVY_BLASTER_TYPE = 95;
// Both the reset value for every type and the answer for a type number outside the table.
constexpr CharacterTypeExtra EXTRA_DEFAULTS = ExtraDefaults();
constexpr int FIRST_CHARACTER_ICON = 140, ICON_TYPES = 60;
constexpr int FIRST_CHARACTER_NAME_TEXT = 1100;

// All zeros, factors included, until CharacterTypesContentInit fills in the defaults.
CharacterTypeExtra s_extras[CHARACTER_TYPE_COUNT];
char* s_names;                     // CHARACTER_TYPE_COUNT names of NAME_SIZE bytes, in the arena
CharacterAnimEntry* s_animations;  // the shared list, in the arena

// The arena copies of the names and the shared list, made once.
int ContentMake() {
    // Both pointers are set together at the end, so a repeated init reuses the copies rather than
    // taking more of the permanent arena.
    if (s_names && s_animations) return 1;
    const int named = AnimSlotNamedCount();
    // Must count the same names, each with its zero, as the copy loop below writes, or the text
    // would overrun the block.
    size_t slotNames = 0;
    for (const char* name : AnimSlotNames)
        if (name) slotNames += std::strlen(name) + 1;
    const int bytes = CHARACTER_TYPE_COUNT * NAME_SIZE + static_cast<int>(slotNames);
    char* names = static_cast<char*>(ZeArenaAllocPermanent(bytes, 4, "the character type names"));
    // One row more than the named slots, for the cleared row that ends the list: 91 names take 92
    // rows.
    auto* rows = static_cast<CharacterAnimEntry*>(ZeArenaAllocPermanent(
        (named + 1) * static_cast<int>(sizeof(CharacterAnimEntry)), 16, "the shared character animation list"));
    if (!names || !rows) {
        ZE_ERROR("CharacterTypesContentInit: no room for the type names and animation list");
        return 0;
    }
    for (int t = 0; t < CHARACTER_TYPE_COUNT; ++t) std::snprintf(names + t * NAME_SIZE, NAME_SIZE, "type%03d", t);
    // The slot names follow the block of type names in the same allocation.
    char* text = names + CHARACTER_TYPE_COUNT * NAME_SIZE;
    CharacterAnimEntry* row = rows;
    for (int slot = 0; slot < ANIMSLOT_COUNT; ++slot) {
        const char* name = AnimSlotNames[slot];
        // Skipping the nulls makes row and slot numbers drift apart: slot 3 lands in row 2, so a
        // row must be identified by its slot field, not its index.
        if (!name) continue;
        std::strcpy(text, name);
        *row = CharacterAnimEntry{};
        row->name = static_cast<const char*>(text);
        row->slot = static_cast<uint16_t>(slot);
        row->flags = ANIMF_STATIC_DEFAULT;
        row->blendIn = row->blendOut = 0.2f;
        row->framesPerSecond = 30.0f;
        text += std::strlen(name) + 1;
        ++row;
    }
    *row = CharacterAnimEntry{};
    s_names = names;
    s_animations = rows;
    return 1;
}

}  // namespace

// Returns 0 if the arena has no room, with the type table untouched. A second call puts the extras
// back to their defaults, losing changes made through CharacterTypeExtraMutable.
int CharacterTypesContentInit() {
    for (CharacterTypeExtra& extra : s_extras) extra = EXTRA_DEFAULTS;
    if (!ContentMake()) return 0;
    for (int t = 0; t < CHARACTER_TYPE_COUNT; ++t) {
        CharacterType& row = CharacterTypeTable[t];
        row.number = t;
        row.directory = static_cast<const char*>(s_names + t * NAME_SIZE);
        row.name = static_cast<const char*>(s_names + t * NAME_SIZE);
        // Every type points at the same list, so a change to one of its rows shows in all of them.
        row.animations = s_animations;
        row.controlCallback = Handle(CONTROL_BY_TYPE[t]);
        row.animationCallback = Handle(ANIM_BY_TYPE[t]);
        row.drawCallback = Handle(DRAW_BY_TYPE[t]);
        if (CONTROL_BY_TYPE[t] == CONTROL_BLADED || CONTROL_BY_TYPE[t] == CONTROL_BLADED15) {
            s_extras[t].weaponClass = WEAPON_CLASS_SABER;
            s_extras[t].deflectStrength = 1;
        }
    }
    // Type 95 is in the plain control family, so the loop leaves it alone and its deflect strength
    // stays -1.
    s_extras[HEAVY_BLASTER_TYPE].weaponClass = WEAPON_CLASS_HEAVY;
    // The HUD's character icons and the characters' name texts (placeholders a data set renames): slots 140
    // to 199 and texts 1100 to 1159 for the first 60 types.
    for (int t = 0; t < ICON_TYPES; ++t) {
        // Types from 60 up keep -1 for both.
        s_extras[t].iconNumber = static_cast<int16_t>(FIRST_CHARACTER_ICON + t);
        s_extras[t].nameText = static_cast<int16_t>(FIRST_CHARACTER_NAME_TEXT + t);
    }
    return 1;
}

// A class outside the table gets the colour of class 0, not grey, so the result is never null.
const uint8_t* CharacterClassColour(int colourClass) {
    const bool inTable = colourClass >= 0 && colourClass < CHARACTER_CLASS_COLOURS;
    return CLASS_COLOURS.rows[inTable ? colourClass : 0];
}

// Never null: a number outside the table reads the shared defaults.
const CharacterTypeExtra* CharacterTypeExtraOf(int typeNumber) {
    return typeNumber >= 0 && typeNumber < CHARACTER_TYPE_COUNT ? &s_extras[typeNumber] : &EXTRA_DEFAULTS;
}

// Null outside the table, unlike the reading form, because the defaults are constant and shared.
CharacterTypeExtra* CharacterTypeExtraMutable(int typeNumber) {
    return typeNumber >= 0 && typeNumber < CHARACTER_TYPE_COUNT ? &s_extras[typeNumber] : nullptr;
}

// Gives the first matching type, or 255 for a null name or no match.
int CharacterIdFromName(const char* name) {
    if (!name) return 255;
    for (int t = 0; t < CHARACTER_TYPE_COUNT; ++t) {
        const CharacterType& row = CharacterTypeTable[t];
        // A negative number marks a row not in use, skipped here and in CharacterNameFromId.
        if (row.number >= 0 && row.name && ZeStrICmp(row.name.get(), name) == 0) return t;
    }
    return 255;
}

// Null for a number outside the table, an unused row or a row without a name.
const char* CharacterNameFromId(int number) {
    if (number < 0 || number >= CHARACTER_TYPE_COUNT) return nullptr;
    const CharacterType& row = CharacterTypeTable[number];
    return row.number >= 0 && row.name ? row.name.get() : nullptr;
}

// Null until CharacterTypesContentInit has succeeded; the list ends at a cleared row.
CharacterAnimEntry* CharacterSharedAnimations() { return s_animations; }
