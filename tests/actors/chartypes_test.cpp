// The character types' content: numbers, names, routine handles by family, the shared animation list,
// the side values and the name lookup the AI uses.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "actors/animslot.h"
#include "actors/chartypes.h"

namespace {

// Checks the global character type table after its two start-up steps, the table first and the
// content second, which the fixture runs before each test. The tests then read the shared table
// directly or through the lookup functions, and compare rows, callback handles, animation entries
// and default side values with fixed expectations. A failed start-up step stops the test before
// its body runs. Tear-down runs the table step again without the content step, since the table
// outlives a single test.
class CharacterTypesContent : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(CharacterTypeTableInit(), 1);
        ASSERT_EQ(CharacterTypesContentInit(), 1);
    }
    void TearDown() override { CharacterTypeTableInit(); }
};

TEST_F(CharacterTypesContent, EveryRowIsNumberedAndNamed) {
    for (int t = 0; t < CHARACTER_TYPE_COUNT; ++t) {
        const CharacterType& row = CharacterTypeTable[t];
        char expected[16];
        snprintf(expected, sizeof expected, "type%03d", t);
        EXPECT_EQ(row.number, t);
        ASSERT_NE(row.name.get(), nullptr);
        EXPECT_STREQ(row.name.get(), expected);
        EXPECT_STREQ(row.directory.get(), expected);
        // Compares pointers, not contents: every row must refer to the one shared list, so a
        // change to that list reaches all types.
        EXPECT_EQ(row.animations.get(), CharacterSharedAnimations());
    }
    // A second start-up makes no second copy.
    const CharacterAnimEntry* list = CharacterSharedAnimations();
    // Runs the content step again without the table step before it; the unchanged address shows
    // that the list was kept.
    ASSERT_EQ(CharacterTypesContentInit(), 1);
    EXPECT_EQ(CharacterSharedAnimations(), list);
}

TEST_F(CharacterTypesContent, RoutineHandlesFollowTheFamilies) {
    const std::set<int> without = {12, 16, 17, 19,  26,  27,  36,  37,  38,  39,  42,  45,  47,  48,
                                   49, 50, 51, 55,  56,  61,  66,  68,  69,  70,  71,  73,  75,  76,
                                   89, 90, 92, 107, 108, 114, 119, 122, 123, 125, 126, 128, 129, 130};
    // A set drops duplicates, so the size proves that the numbers above are 42 different types.
    ASSERT_EQ(without.size(), 42u);
    for (int t = 0; t < CHARACTER_TYPE_COUNT; ++t) {
        const CharacterType& row = CharacterTypeTable[t];
        const bool none = without.count(t) != 0;
        // Both sides are booleans, so this fails in either direction: a listed type with a
        // routine, or an unlisted one without. Control and animation handles must be missing
        // together.
        EXPECT_EQ(row.controlCallback == 0, none) << t;
        EXPECT_EQ(row.animationCallback == 0, none) << t;
        // A handle is the routine's index plus one, with 0 kept for no routine. The last index,
        // count - 1, therefore gives a handle equal to the count, which is why the bound is
        // inclusive.
        EXPECT_LE(row.controlCallback, static_cast<uint32_t>(CONTROL_ROUTINE_COUNT));
        EXPECT_LE(row.animationCallback, static_cast<uint32_t>(ANIM_ROUTINE_COUNT));
        EXPECT_EQ(row.drawCallback != 0, t == 7 || t == 10 || t == 44) << t;
    }
    struct Case {
        int type;
        uint32_t control, animation;
    };
    const Case cases[] = {
        {0, 1 + CONTROL_PLAIN, 1 + ANIMSEL_COMMON},      {15, 1 + CONTROL_BLADED15, 1 + ANIMSEL_15},
        {117, 1 + CONTROL_BLADED, 1 + ANIMSEL_BLADED},   {44, 1 + CONTROL_PANEL_A, 1 + ANIMSEL_PANEL},
        {43, 1 + CONTROL_SINGLE, 1 + ANIMSEL_43},        {52, 1 + CONTROL_52_58_115_116, 1 + ANIMSEL_IDLE},
        {132, 1 + CONTROL_RACE_CRAFT, 1 + ANIMSEL_IDLE}, {77, 1 + CONTROL_SINGLE, 1 + ANIMSEL_OWN_PREP},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CharacterTypeTable[c.type].controlCallback, c.control) << c.type;
        EXPECT_EQ(CharacterTypeTable[c.type].animationCallback, c.animation) << c.type;
    }
    EXPECT_EQ(CharacterTypeTable[10].drawCallback, 1u + DRAW_THRUST_10);
    EXPECT_EQ(CharacterTypeTable[7].drawCallback, 1u + DRAW_THRUST_7);
}

TEST_F(CharacterTypesContent, TheSharedListNamesEverySlotOnce) {
    int rows = 0;
    std::set<int> slots;
    // The list has no stored length; an entry with a null name ends it.
    for (const CharacterAnimEntry* row = CharacterSharedAnimations(); row->name; ++row, ++rows) {
        EXPECT_STREQ(row->name.get(), AnimSlotNames[row->slot]);
        EXPECT_EQ(row->flags, ANIMF_STATIC_DEFAULT);
        EXPECT_FLOAT_EQ(row->blendIn, 0.2f);
        EXPECT_FLOAT_EQ(row->framesPerSecond, 30.0f);
        slots.insert(row->slot);
    }
    EXPECT_EQ(rows, 91);
    // With 91 rows and 91 distinct slots, no slot can appear twice.
    EXPECT_EQ(slots.size(), 91u);
    for (int unused : {2, 9, 24, 50, 58}) EXPECT_EQ(slots.count(unused), 0u);
    EXPECT_STREQ(AnimSlotNames[ANIMSLOT_RUN], "run");
    EXPECT_STREQ(AnimSlotNames[ANIMSLOT_WALKBACKWARDS], "walkbackwards");
}

TEST_F(CharacterTypesContent, SideValuesStartAtTheirDefaults) {
    // Types run from 0 to 132, so -1 and 133 lie just outside. Reading them still gives a record
    // holding the defaults, not null.
    for (int t : {0, 66, 132, -1, 133}) {
        const CharacterTypeExtra* extra = CharacterTypeExtraOf(t);
        ASSERT_NE(extra, nullptr);
        EXPECT_FLOAT_EQ(extra->sizeFactor, 1.0f);
        EXPECT_FLOAT_EQ(extra->speedFactor, 1.0f);
        EXPECT_FLOAT_EQ(extra->animSpeed, 1.0f);
        EXPECT_FLOAT_EQ(extra->blendValue, 0.2f);
        EXPECT_EQ(extra->lightColour[1], 255);
        EXPECT_EQ(extra->vehicleMark, 0);
    }
    // The mutable lookup does return null out of range, so code that writes side values must check
    // the result.
    EXPECT_EQ(CharacterTypeExtraMutable(133), nullptr);
}

TEST_F(CharacterTypesContent, NamesLookUpWithoutCase) {
    EXPECT_EQ(CharacterIdFromName("type000"), 0);
    EXPECT_EQ(CharacterIdFromName("TYPE117"), 117);
    // One past the last type, so the name is well formed but unknown. 255 is the result for not
    // found, and below it maps back to a null name.
    EXPECT_EQ(CharacterIdFromName("type133"), 255);
    EXPECT_EQ(CharacterIdFromName(""), 255);
    EXPECT_EQ(CharacterIdFromName(nullptr), 255);
    EXPECT_STREQ(CharacterNameFromId(42), "type042");
    EXPECT_EQ(CharacterNameFromId(255), nullptr);
    EXPECT_EQ(CharacterNameFromId(-1), nullptr);
}

}  // namespace
