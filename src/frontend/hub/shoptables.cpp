/*
 * Holds the shop's price, code and text tables, and answers what the player owns by testing single
 * bits of GameState. A hint's or an extra's place in its table is also its bit number, so moving a
 * row changes which bit stands for it. Characters are numbered in two ways: purchases by item,
 * counted from ShopFirstRow, and code unlocks by character type. An index out of range reads as
 * not owned.
 */
#include "frontend/hub/shoptables.h"

#include "game/world/gamestate.h"

namespace {
constexpr uint8_t ALWAYS = SHOP_SALE_ALWAYS;
}  // namespace

// Content: a data set renames the types, prices and codes here. The first rows are the story's
// characters (made available by playing, never sold); the shop sells the rows from ShopFirstRow on.
const CharacterUnlockRow CharacterUnlockRows[] = {
    {0, {ALWAYS, 0, 0}, 0, nullptr},
    {2, {ALWAYS, 0, 0}, 0, nullptr},
    {3, {ALWAYS, 0, 0}, 0, nullptr},
    {4, {ALWAYS, 0, 0}, 0, nullptr},
    {5, {ALWAYS, 0, 0}, 0, nullptr},
    {6, {ALWAYS, 0, 0}, 0, nullptr},
    {7, {ALWAYS, 0, 0}, 0, nullptr},
    // Sold in the shop.
    {8, {ALWAYS, 0, 0}, 5000, "BAAAAA"},
    {9, {ALWAYS, 0, 0}, 10000, "CAAAAA"},
    {10, {ALWAYS, 0, 0}, 15000, "DAAAAA"},
    {11, {0, 0, 0}, 20000, "EAAAAA"},
    {12, {1, 0, 0}, 25000, "FAAAAA"},
    {13, {2, 0, 0}, 30000, "GAAAAA"},
    {14, {4, 0, 0}, 40000, "HAAAAA"},
    {15, {5, 0, 0}, 50000, "IAAAAA"},
    {16, {7, 0, 0}, 60000, "JAAAAA"},
    {17, {9, 0, 0}, 75000, "KAAAAA"},
    {18, {13, 0, 0}, 100000, "LAAAAA"},
    {19, {15, 0, 0}, 125000, "MAAAAA"},
    {0xff, {0, 0, 0}, 0, nullptr},
};
const CharacterUnlockRow* CharacterUnlockTable = CharacterUnlockRows;
// Row 7 is type 8, the first one sold, and row 19 is the 0xff end row, so the shop sells rows 7 to
// 18.
int32_t ShopFirstRow = 7;
int32_t ShopEndRow = 19;

const int32_t ShopHintPrices[SHOP_HINT_COUNT] = {0, 0, 0, 0, 0, 10, 20, 30, 40, 50, 60, 70, 80};
const int16_t ShopHintTexts[SHOP_HINT_COUNT] = {624, 625, 626, 627, 637, 628, 629, 630, 631, 632, 634, 635, 636};

ShopExtraRow ShopExtrasTable[SHOP_EXTRAS_COUNT + 1] = {
    {640, 0, "AAAAAB", 1000000, "shop_tool1"}, {665, 0, "AAAAAC", 75000, "shop_tool10"},
    {666, 0, "AAAAAD", 50000, "shop_tool9"},   {667, 0, "AAAAAE", 150000, "shop_tool6"},
    {652, 0, "AAAAAF", 750000, "shop_tool2"},  {668, 0, "AAAAAG", 175000, "shop_tool8"},
    {669, 0, "AAAAAH", 200000, "shop_tool4"},  {670, 0, "AAAAAI", 50000, "shop_tool5"},
    {671, 0, "AAAAAJ", 75000, "shop_tool3"},   {672, 0, "AAAAAK", 100000, "shop_tool7"},
    {-1, 0, nullptr, 0, nullptr},
};

// Counts the rows before the end row, then clips the sold run to them: 19 rows, from 7 up to 19,
// give 12. A null table gives 0, as does a run that is empty or reversed.
int ShopCharacterCount() {
    int rows = 0;
    while (rows < CHARACTER_UNLOCK_ROWS_MAX && CharacterUnlockTable && CharacterUnlockTable[rows].type != 0xff) ++rows;
    const int first = ShopFirstRow < 0 ? 0 : ShopFirstRow;
    const int end = ShopEndRow > rows ? rows : ShopEndRow;
    return end > first ? end - first : 0;
}

int ShopHintOwned(int hint) {
    if (hint < 0 || hint >= SHOP_HINT_COUNT) return 0;
    // A price of 0 makes a hint owned without its bit, as for hints 0 to 4; hint 5 costs 10 and
    // needs bit 5.
    return ShopHintPrices[hint] == 0 || ((GameState.hintsBought >> hint) & 1) ? 1 : 0;
}

int ShopCharacterBought(int item) {
    if (item < 0 || item >= 128) return 0;
    // Two words of 64 bits: item 70 is bit 6 of word 1.
    return static_cast<int>((GameState.charactersBought[item / 64] >> (item % 64)) & 1);
}

int ShopExtraOwned(int extra) {
    if (extra < 0 || extra >= SHOP_EXTRAS_COUNT) return 0;
    return static_cast<int>((GameState.extras >> extra) & 1);
}

int ShopCharacterCodeUnlocked(int type) {
    if (type < 0 || type >= GAMESTATE_CHARACTERS) return 0;
    // Indexed by type, not by item: type 8 is bit 8 of word 0 here, while the same character is
    // item 0 in ShopCharacterBought.
    return static_cast<int>((GameState.unlockedByCode[type / 32] >> (type % 32)) & 1);
}
