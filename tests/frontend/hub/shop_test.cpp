// The shop: the selector's ends, buying hints, characters and extras, the code list's bounds, and the code
// page's letters and codes.
#include "frontend/hub/shop.h"

#include <string>
#include <vector>

#include "frontend/menus/apimenu.h"
#include "game/levels/hub.h"
#include "game/objects/objects_fixture.h"
#include "game/world/gamestate.h"

namespace {

// Runs the shop's selector, purchases and code entry against a fresh game state. Purchases are
// read back from the item tables, GameState and the unlocked character list. Selector and Code
// each run one frame on a zeroed menu level, so a press lasts for that call only; what persists
// between frames is in the globals Shop and ShopCode.
class ShopTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        GameStateNew(&GameState);
        CharacterListChanged();
        WorldInfo = &WorldA;
        ShopIconsSetup();
    }
    // Coins, purchases and completed areas live in globals, so the state is renewed before the
    // base teardown to keep them out of later tests.
    void TearDown() override {
        GameStateNew(&GameState);
        CharacterListChanged();
        ObjectsTest::TearDown();
    }
    // One selector frame with a press.
    int Selector(int32_t GameMenuLevel::*press) {
        // The member pointer names the one input field to set; null gives an idle frame, which
        // only lets time pass.
        GameMenuLevel level{};
        if (press) level.*press = 1;
        return ShopSelectorUpdate(&level);
    }
    int Code(int32_t GameMenuLevel::*held, int32_t GameMenuLevel::*pressed = nullptr) {
        GameMenuLevel level{};
        if (held) level.*held = 1;
        if (pressed) level.*pressed = 1;
        return ShopCodeUpdate(&level);
    }
};

TEST_F(ShopTest, TheSelectorStopsAtItsEndsAndPausesAfterAMove) {
    EXPECT_EQ(Shop.section, 0);
    Selector(&GameMenuLevel::leftPressed);
    EXPECT_EQ(Shop.section, 0) << "left on the first section changes nothing";
    EXPECT_GT(Shop.transition, 0.0f) << "but input pauses";
    Selector(&GameMenuLevel::rightPressed);
    EXPECT_EQ(Shop.section, 0) << "still within the 0.125 s";
    // At 60 frames a second the 0.125 s pause is 7.5 frames, so eight idle frames outlast it.
    for (int i = 0; i < 8; ++i) Selector(nullptr);
    for (int s = 1; s <= 3; ++s) {
        Selector(&GameMenuLevel::rightPressed);
        for (int i = 0; i < 8; ++i) Selector(nullptr);
        EXPECT_EQ(Shop.section, s);
    }
    Selector(&GameMenuLevel::rightPressed);
    EXPECT_EQ(Shop.section, 3) << "right on the last section changes nothing";
    // The refused move also started a pause; it has to run out before select is pressed.
    for (int i = 0; i < 8; ++i) Selector(nullptr);
    // Select opens the code page after the icons slid out.
    Selector(&GameMenuLevel::selectPressed);
    // The section drops to -1 at once, while the page changes only after the slide.
    EXPECT_EQ(Shop.section, -1);
    for (int i = 0; i < 8; ++i) Selector(nullptr);
    EXPECT_EQ(Shop.page, SHOP_SECTION_CODE);
    EXPECT_EQ(Shop.handlers.frame, ShopCodeUpdate);
    EXPECT_STREQ(ShopCode.code, "AAAAAA");
}

TEST_F(ShopTest, HintsOwnedFreeOrBought) {
    for (int h = 0; h < 5; ++h) EXPECT_EQ(ShopHintItems[h].owned, 1) << h;
    ShopItem& hint = ShopHintItems[5];
    EXPECT_EQ(hint.owned, 0);
    // This hint costs 10: 9 coins are one short and change nothing, while 15 leave 5.
    GameState.coinTotal = 9;
    EXPECT_EQ(ShopItemCanBuy(&hint), 0);
    ShopItemSelect(&hint);
    EXPECT_EQ(hint.owned, 0);
    EXPECT_EQ(GameState.coinTotal, 9);
    GameState.coinTotal = 15;
    EXPECT_EQ(ShopItemCanBuy(&hint), 1);
    ShopItemSelect(&hint);
    EXPECT_EQ(hint.owned, 1);
    EXPECT_EQ(GameState.coinTotal, 5);
    // Hint 5 sets bit 5, value 32. The match is exact, so the first five hints count as owned
    // without a bit here.
    EXPECT_EQ(GameState.hintsBought, uint64_t{1} << 5);
    EXPECT_EQ(ShopHintOwned(5), 1);
    ShopItemSelect(&hint);  // owned: shows its text, costs nothing
    EXPECT_EQ(GameState.coinTotal, 5);
}

TEST_F(ShopTest, ABoughtCharacterBecomesAvailable) {
    ASSERT_GT(ShopCharacterItemCount, 0);
    ShopItem& first = ShopCharacterItems[0];
    EXPECT_EQ(CharacterOnSale(first.number), 1);
    // Exactly the price is enough and leaves zero.
    GameState.coinTotal = first.price;
    ShopItemSelect(&first);
    EXPECT_EQ(first.owned, 1);
    EXPECT_EQ(GameState.coinTotal, 0);
    EXPECT_EQ(GameState.charactersBought[0], 1u);
    EXPECT_EQ(GameState.characters[first.number], first.number);
    EXPECT_TRUE(UnlockedCharacterHas(first.number));
    EXPECT_EQ(CharacterOnSale(first.number), 0);
    // A row whose area is not completed is not on sale.
    for (int i = 0; i < ShopCharacterItemCount; ++i) {
        // Item i comes from table row ShopFirstRow + i. Its first byte is either the area to
        // complete or SHOP_SALE_ALWAYS, which must be skipped before the byte is used as an area
        // index.
        const int area = CharacterUnlockTable[ShopFirstRow + i].bytes[0];
        if (area == SHOP_SALE_ALWAYS) continue;
        EXPECT_EQ(CharacterOnSale(ShopCharacterItems[i].number), 0);
        GameState.areas[area].completed = 1;
        EXPECT_EQ(CharacterOnSale(ShopCharacterItems[i].number), 1);
        break;
    }
}

// The code list holds 64: 54 character rows and the 10 extras; a 55th row gets no code.
TEST_F(ShopTest, TheCodeListHoldsFiftyFourCharacters) {
    std::vector<CharacterUnlockRow> rows;
    // Sixty rows leave real data past both ends tried below; the 0xff row with a null code closes
    // the table.
    for (int i = 0; i < 60; ++i) rows.push_back({static_cast<uint8_t>(i), {SHOP_SALE_ALWAYS, 0, 0}, 100, "ZZZZZZ"});
    rows.push_back({0xff, {0, 0, 0}, 0, nullptr});
    const CharacterUnlockRow* savedTable = CharacterUnlockTable;
    const int savedFirst = ShopFirstRow, savedEnd = ShopEndRow;
    CharacterUnlockTable = rows.data();
    ShopFirstRow = 0;
    // An end of 54 fills the character share exactly and 55 is one over; both give 54 + 10 = 64
    // codes, with the extras at 54 to 63.
    for (int end : {54, 55}) {
        ShopEndRow = end;
        ShopIconsSetup();
        EXPECT_EQ(ShopCharacterItemCount, 54) << end;
        EXPECT_EQ(ShopCodeCount, 64) << end;
        EXPECT_EQ(ShopCodeList[54], ShopExtrasTable[0].code) << end;
        EXPECT_EQ(ShopCodeList[63], ShopExtrasTable[9].code) << end;
    }
    // The table points into the local vector, so it must be put back before the vector goes out of
    // scope.
    CharacterUnlockTable = savedTable;
    ShopFirstRow = savedFirst;
    ShopEndRow = savedEnd;
    ShopIconsSetup();
}

TEST_F(ShopTest, LettersWrapAndTheCursorStopsQuietly) {
    ShopCodeReset();
    // The letters form a ring: down from 'A' gives '9', and up from '9' gives 'A'. The second
    // press follows directly, so a fresh press does not wait for the repeat time.
    Code(&GameMenuLevel::downHeld, &GameMenuLevel::downPressed);
    EXPECT_EQ(ShopCode.code[0], '9');
    Code(&GameMenuLevel::upHeld, &GameMenuLevel::upPressed);
    EXPECT_EQ(ShopCode.code[0], 'A');
    Code(&GameMenuLevel::leftHeld);
    EXPECT_EQ(ShopCode.cursor, 0);
    EXPECT_LE(Shop.transition, 0.0f) << "no move, no pause";
    // Five moves reach the last cell, so the remaining seven push against the end.
    for (int i = 0; i < 12; ++i) {
        Code(&GameMenuLevel::rightHeld);
        for (int k = 0; k < 8; ++k) Code(nullptr);
    }
    EXPECT_EQ(ShopCode.cursor, 5);
    // A held letter steps every 0.125 s.
    ShopCodeReset();
    Code(&GameMenuLevel::upHeld, &GameMenuLevel::upPressed);
    // Seven held frames are about 0.117 s, just short of a repeat; two more make 0.15 s and bring
    // 'C'.
    for (int i = 0; i < 7; ++i) Code(&GameMenuLevel::upHeld);
    EXPECT_EQ(ShopCode.code[0], 'B');
    for (int i = 0; i < 2; ++i) Code(&GameMenuLevel::upHeld);
    EXPECT_EQ(ShopCode.code[0], 'C');
}

TEST_F(ShopTest, CodesUnlockAtOnceAndAgainHarmlessly) {
    const int item = 0;
    const char* code = ShopCodeList[item];
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(ShopCodeEnter("QQQQQQ"), -1);
    EXPECT_EQ(ShopCode.unlocked, nullptr);
    EXPECT_EQ(ShopCodeEnter(code), item);
    const int type = ShopCharacterItems[item].number;
    EXPECT_EQ(ShopCode.unlocked, &ShopCharacterItems[item]);
    EXPECT_TRUE(ShopCharacterCodeUnlocked(type));
    EXPECT_TRUE(UnlockedCharacterHas(type));
    // Extras follow the characters in the code list, so this is extra 3, which sets bit 3 of
    // GameState.extras.
    const int extra = ShopCharacterItemCount + 3;
    EXPECT_EQ(ShopCodeEnter(ShopCodeList[extra]), extra);
    EXPECT_EQ(GameState.extras, 1u << 3);
    EXPECT_EQ(ShopExtraItems[3].owned, 1);
    // The snapshot covers the whole state, so a repeated code may not alter coins, purchases or
    // unlocks.
    const GameStateBlock before = GameState;
    EXPECT_EQ(ShopCodeEnter(ShopCodeList[extra]), extra);
    EXPECT_EQ(std::memcmp(&before, &GameState, sizeof GameState), 0) << "an owned code changes nothing";
    EXPECT_EQ(GameState.coinTotal, 0);
}

}  // namespace
