// The shop's tables: the characters the player can unlock (the free-play grid shows them all, the shop
// sells a run of them), the hints and the extras, with their prices and unlock codes; and the tests of
// what the player owns, read from the game-state block's unlock sets.
#pragma once

#include <cstdint>

#include "actors/creature.h"

enum {
    SHOP_HINT_COUNT = 13,
    SHOP_EXTRAS_COUNT = 10,
    SHOP_CODE_LIST_SIZE = 64,
    SHOP_CODE_LENGTH = 6,
    CHARACTER_UNLOCK_ROWS_MAX = 65,
    SHOP_SALE_ALWAYS = 255,  // a character row's sale area: on sale from the start
};

// CharacterUnlockRow::bytes[0] of a row is its sale area: the area whose completion puts the character on
// sale, SHOP_SALE_ALWAYS always. The rows end with a row of type 0xff.
extern const CharacterUnlockRow CharacterUnlockRows[];
// The shop sells the rows from ShopFirstRow up to (not including) ShopEndRow.
extern int32_t ShopFirstRow;
extern int32_t ShopEndRow;
// The number of character rows the shop sells.
int ShopCharacterCount();

// The hints: price in coins and the text shown, by hint number.
extern const int32_t ShopHintPrices[SHOP_HINT_COUNT];
extern const int16_t ShopHintTexts[SHOP_HINT_COUNT];

// An extras row; the table ends with a row whose name text is -1.
struct ShopExtraRow {
    int16_t nameText;
    uint8_t active;    // switched by the extras menu; the game reads it
    const char* code;  // six letters of the shop's alphabet
    int32_t price;
    const char* icon;
};
extern ShopExtraRow ShopExtrasTable[SHOP_EXTRAS_COUNT + 1];

// What the player owns, from GameState.
int ShopHintOwned(int hint);           // bought, or free
int ShopCharacterBought(int item);     // item = row - ShopFirstRow
int ShopExtraOwned(int extra);         // bought or unlocked by code
int ShopCharacterCodeUnlocked(int type);
