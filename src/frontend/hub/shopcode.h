// The shop's code page: six letters of the shop's alphabet typed with the directions; a code that matches
// one of the shop's characters or extras unlocks it at once, without coins. The page's three handlers are
// pushed by the selector (shop.h); the page stands on the shop's shared state (shopstate.h) only.
#pragma once

#include <cstdint>

#include "frontend/hub/shopstate.h"

extern const char ShopCodeAlphabet[SHOP_ALPHABET_SIZE + 1];

inline constexpr float SHOP_LETTER_SMALL = 0.05f;       // a letter's small scale at rest
inline constexpr float SHOP_LETTER_SMALL_LOW = 0.02f;   // where a letter the cursor moves onto starts

struct ShopCodeState {
    char code[SHOP_CODE_LENGTH + 1];
    int8_t cursor;
    int32_t letter;  // the alphabet position of the letter under the cursor
    int32_t lastCursor;
    float repeat;
    int32_t moveLatch;
    ShopItem* unlocked;
    float pulse;
    float message;
    float blink;
    int32_t visible;
    float small[SHOP_CODE_LENGTH];  // each letter's small scale, eased as the cursor moves onto it
};
extern ShopCodeState ShopCode;
// The page as it opens: six "A"s, the cursor on the first.
void ShopCodeReset();
// The page's handlers: per-frame (-> SHOP_STAY or SHOP_BACK), 2D and 3D.
int ShopCodeUpdate(GameMenuLevel* level);
void ShopCodeDraw2D();
void ShopCodeRender3D();
// Compares a code with the list: -> the list position matched, -1 none. Unlocks what it names.
int ShopCodeEnter(const char* code);
// The glyph of a letter: A..Z 0..25, 0..9 26..35, -1 for others.
int ShopGlyphOf(char letter);
