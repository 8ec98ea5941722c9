/*
 * Lets the player spell a code letter by letter and unlocks the character or extra it belongs to.
 * ShopCodeUpdate moves the cursor, steps the letter under it and hands the finished word to
 * ShopCodeEnter, which searches the list built by ShopIconsSetup. A match starts timers in
 * ShopCode that the two draw handlers both show and count down, so each of them should run once a
 * frame. ShopCodeReset has to run before the page opens, to give it a full, terminated word.
 */
#include "frontend/hub/shopcode.h"

#include <cstdio>
#include <cstring>

#include "engine/core/zemath.h"
#include "engine/core/zestring.h"
#include "engine/render/zetext.h"
#include "frontend/menus/apimenu.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"

// The order has to agree with ShopGlyphOf, which turns a character back into its index here and
// into its glyph in Shop.glyphs.
const char ShopCodeAlphabet[SHOP_ALPHABET_SIZE + 1] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
ShopCodeState ShopCode;

namespace {

constexpr float LETTER_REPEAT = 0.125f;
// At 0.175 s a change, the unlocked name switches on and off about 20 times in its 3.5 s.
constexpr float UNLOCK_PULSE = 0.35f, UNLOCK_MESSAGE = 3.5f, BLINK = 0.175f;
// Layout, ours: the six letters in a row before the shop's camera, the one under the cursor raised.
constexpr float LETTER_X[SHOP_CODE_LENGTH] = {-0.75f, -0.45f, -0.15f, 0.15f, 0.45f, 0.75f};
constexpr float LETTER_Y = 0.0f, LETTER_RAISE = 0.15f, LETTER_DEPTH = 3.0f;
constexpr float UNLOCKED_Y = -0.595f, UNLOCKED_SCALE = 0.6f;

int LetterIndex(char letter) {
    const int glyph = ShopGlyphOf(letter);
    return glyph < 0 ? 0 : glyph;
}

void LetterStep(int step) {
    ShopCodeState& c = ShopCode;
    // Adding the size keeps the sum from going negative, so the alphabet wraps both ways: from 'A'
    // a step of -1 gives (0 - 1 + 36) % 36 = 35, which is '9'.
    c.letter = (c.letter + step + SHOP_ALPHABET_SIZE) % SHOP_ALPHABET_SIZE;
    c.code[c.cursor] = ShopCodeAlphabet[c.letter];
    c.repeat = LETTER_REPEAT;
    ShopSound("MenuMove");
}

void SmallScalesRest() {
    for (float& small : ShopCode.small) small = SHOP_LETTER_SMALL;
}

// The letter the cursor moved onto grows from its low small scale back to rest with the move's ease.
void SmallScalesStep() {
    // Only a letter set to the low scale by a cursor move is below rest, so the others are left
    // alone.
    float& small = ShopCode.small[ShopCode.cursor];
    if (small < SHOP_LETTER_SMALL)
        small = SHOP_LETTER_SMALL_LOW + (SHOP_LETTER_SMALL - SHOP_LETTER_SMALL_LOW) * ShopEase();
}

}  // namespace

// 'C' gives 2 and '7' gives 26 + 7 = 33; lower case and anything else give -1.
int ShopGlyphOf(char letter) {
    if (letter >= 'A' && letter <= 'Z') return letter - 'A';
    if (letter >= '0' && letter <= '9') return 26 + (letter - '0');
    return -1;
}

void ShopCodeReset() {
    ShopCodeState& c = ShopCode;
    std::memset(c.code, 'A', SHOP_CODE_LENGTH);
    // ShopCodeEnter compares the word as a string, so it needs its terminator.
    c.code[SHOP_CODE_LENGTH] = 0;
    c.cursor = 0;
    c.lastCursor = 0;
    c.letter = 0;
    c.repeat = 0.0f;
    c.moveLatch = 0;
    c.unlocked = nullptr;
    c.pulse = c.message = c.blink = 0.0f;
    c.visible = 0;
    SmallScalesRest();
}

// Returns the matching entry's index, or -1. The first match wins, no coins are taken, and
// entering a known code again just sets the same bits and shows the name again.
int ShopCodeEnter(const char* code) {
    ShopCodeState& c = ShopCode;
    for (int i = 0; i < SHOP_CODE_LIST_SIZE && i < ShopCodeCount; ++i) {
        if (!ShopCodeList[i] || ZeStrCmp(code, ShopCodeList[i]) != 0) continue;
        ShopSound("Shop_BuyCheat");
        if (i < ShopCharacterItemCount) {
            ShopItem& item = ShopCharacterItems[i];
            // Unlike a purchase, a code is recorded by type number: type 70 is bit 6 of word 2.
            GameState.unlockedByCode[item.number / 32] |= 1u << (item.number % 32);
            item.owned = 1;
            GameStateCharacterMakeAvailable(item.number);
            CharacterListChanged();
            c.unlocked = &item;
        } else {
            // The extras' codes follow the characters', so taking off the character count gives
            // the extra's row and its bit.
            const int e = i - ShopCharacterItemCount;
            GameState.extras |= 1u << e;
            ShopExtraItems[e].owned = 1;
            c.unlocked = &ShopExtraItems[e];
        }
        c.pulse = UNLOCK_PULSE;
        c.message = UNLOCK_MESSAGE;
        return i;
    }
    ShopSound("Shop_NotEnufMuny");
    c.unlocked = nullptr;
    return -1;
}

int ShopCodeUpdate(GameMenuLevel* level) {
    ShopCodeState& c = ShopCode;
    if (Shop.transition >= 0.0f) Shop.transition -= FrameTime;
    if (c.repeat > 0.0f) c.repeat -= FrameTime;
    ShopPageSlideStep();
    SmallScalesStep();
    // Input waits for the cursor's transition; clearing the latch here lets the next move sound
    // again.
    if (Shop.transition > 0.0f) {
        c.moveLatch = 0;
    } else if (!Shop.leaving && level) {
        const int before = c.cursor;
        if (level->leftHeld && c.cursor > 0) --c.cursor;
        else if (level->rightHeld && c.cursor < SHOP_CODE_LENGTH - 1) ++c.cursor;
        if (c.cursor != before) {
            c.lastCursor = before;
            // Picks up the letter already in the new place, so up and down go on from it.
            c.letter = LetterIndex(c.code[c.cursor]);
            c.small[c.cursor] = SHOP_LETTER_SMALL_LOW;
            ShopTransitionStart();
            if (!c.moveLatch) ShopSound("MenuMove");
            c.moveLatch = 1;
        }
        // A held key steps every 0.125 s, while a new press steps at once. Down goes backwards
        // through the alphabet.
        if (level->downHeld && (c.repeat <= 0.0f || level->downPressed)) LetterStep(-1);
        else if (level->upHeld && (c.repeat <= 0.0f || level->upPressed)) LetterStep(1);
        if (level->selectPressed) {
            c.code[c.cursor] = ShopCodeAlphabet[c.letter];
            ShopCodeEnter(c.code);
        } else if (level->backPressed) {
            c.letter = 0;
            Shop.leaving = 1;
            ShopTransitionStart();
        }
    }
    if (Shop.leaving && Shop.transition <= 0.0f) {
        SmallScalesRest();
        return ShopPageLeave();
    }
    return SHOP_STAY;
}

void ShopCodeDraw2D() {
    ShopTitleDraw();
    ShopCodeState& c = ShopCode;
    if (c.message > 0.0f && c.unlocked) {
        // The message still has its full time only on the first draw after an unlock, because it
        // is counted down at the end of this method. The blink therefore starts hidden.
        if (c.message >= UNLOCK_MESSAGE) {
            c.visible = 0;
            c.blink = BLINK;
        }
        if (c.blink <= 0.0f) {
            c.visible = !c.visible;
            c.blink = BLINK;
        }
        if (c.visible) {
            char line[SHOP_NAME_SIZE + 2];
            snprintf(line, sizeof line, "%s!", c.unlocked->name);
            ZeTextPrint(line, 0.0f, UNLOCKED_Y, 1.0f, UNLOCKED_SCALE, UNLOCKED_SCALE, 0.0f, 0, 255, 255, 255, 128);
        }
    }
    if (c.message > 0.0f) c.message -= FrameTime;
    if (c.blink > 0.0f) c.blink -= FrameTime;
}

void ShopCodeRender3D() {
    ShopCodeState& c = ShopCode;
    if (!Shop.hasCamera) return;
    float pulse = 0.0f;
    if (c.pulse > 0.0f) {
        // Grows from 0 to 0.5 as the timer runs out: with half the time left it is 0.25, so the
        // letters are drawn at 1.25 times their size, and they drop back to normal at the end.
        pulse = (1.0f - c.pulse / UNLOCK_PULSE) * 0.5f;
        c.pulse -= FrameTime;
    }
    const float e = ShopEase();
    const float drop = (1.0f - Shop.pageSlide) * SHOP_PAGE_DROP;
    const ZeMtx& cam = Shop.camera;
    for (int i = 0; i < SHOP_CODE_LENGTH; ++i) {
        const int glyph = ShopGlyphOf(c.code[i]);
        if (glyph < 0 || !ZeSpecialValid(&Shop.glyphs[glyph])) continue;
        float raise = 0.0f;
        if (i == c.cursor) raise = e;
        else if (i == c.lastCursor && Shop.transition > 0.0f) raise = 1.0f - e;
        // A letter at rest has small equal to SHOP_LETTER_SMALL, so the ratio is 1 and only the
        // pulse changes its size.
        const float scale = (1.0f + pulse) * c.small[i] / SHOP_LETTER_SMALL;
        const float y = LETTER_Y + LETTER_RAISE * raise - drop;
        ZeMtx m;
        ZeMtxIdentity(&m);
        // Using the camera's own axes, scaled, keeps the letters turned with its view; the
        // position is set apart so that the scale doesn't move them.
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) m.m[r][k] = cam.m[r][k] * scale;
        for (int k = 0; k < 3; ++k)
            m.m[3][k] = cam.m[3][k] + cam.m[0][k] * LETTER_X[i] + cam.m[1][k] * y + cam.m[2][k] * LETTER_DEPTH;
        ZeSpecialDraw(&Shop.glyphs[glyph], &m);
    }
}
