// The hub's pages: the character grid's moves, both players' stages on the choice page, the chapter entry,
// the save offer's close without changes, and the credits' timings.
#include "frontend/hub/hubpages.h"

#include <cstring>

#include "engine/pc/zepad.h"
#include "frontend/hub/shop.h"
#include "frontend/menus/apimenu.h"
#include "game/levels/hub.h"
#include "game/objects/objects_fixture.h"
#include "game/world/gamestate.h"

namespace {

class HubPagesTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        GameStateNew(&GameState);
        CharacterListChanged();
        GameMenuInit(GameMenuTable, GAME_MENU_TABLE_ROWS, 0, nullptr, 1);
        GameMenuReset();
        NextLevel = -1;
        LevelLeaveRequested = 0;
        ScreenFade = -0.1f;
        for (int p = 0; p < 2; ++p) {
            savedPads_[p] = PlayerPads[p];
            // A pad at rest: its sticks centred.
            pads_[p] = ZePad{};
            for (uint8_t& axis : pads_[p].analog) axis = 128;
            PlayerPads[p] = &pads_[p];
        }
    }
    void TearDown() override {
        GameMenuReset();
        for (int p = 0; p < 2; ++p) PlayerPads[p] = savedPads_[p];
        GameStateNew(&GameState);
        CharacterListChanged();
        ObjectsTest::TearDown();
    }
    // The players' characters: their types, player 2 only when given.
    void Players(int type1, int type2 = -1) {
        AddCharacter({0, 0, 0})->typeNumber = static_cast<int16_t>(type1);
        if (type2 >= 0) AddCharacter({1, 0, 0})->typeNumber = static_cast<int16_t>(type2);
    }
    // A frame in which player p presses buttons (held for this frame only).
    void Press(int p, int32_t buttons) {
        for (ZePad& pad : pads_) pad.pressed = pad.buttons = 0;
        pads_[p].pressed = pads_[p].buttons = buttons;
    }
    void Idle() {
        for (ZePad& pad : pads_) pad.pressed = pad.buttons = 0;
    }
    ZePad pads_[2]{};
    ZePad* savedPads_[2]{};
};

TEST(HubGrid, MovesWrapWithinTheGridsRowsAndCells) {
    struct Case {
        const char* name;
        int cell, direction, count, columns, to;
    };
    const Case cases[] = {
        {"up from the top row into the short last row", 0, 0, 15, 14, 14},
        {"up into a short row past its end", 5, 0, 15, 14, 14},
        {"down from the short row to the top", 14, 2, 15, 14, 0},
        {"down past a short row's end to the top", 5, 2, 15, 14, 5},
        {"left from a row's start to its end", 0, 3, 15, 14, 13},
        {"left on a one-cell row", 14, 3, 15, 14, 14},
        {"right from a row's end to its start", 13, 1, 15, 14, 0},
        {"right on a one-cell row", 14, 1, 15, 14, 14},
        {"up on full rows", 3, 0, 28, 14, 17},
        {"down on full rows", 17, 2, 28, 14, 3},
        {"one cell", 0, 1, 1, 14, 0},
        {"two cells, right", 0, 1, 2, 14, 1},
        {"two cells, right again", 1, 1, 2, 14, 0},
        {"two cells, up", 1, 0, 2, 14, 1},
        {"a cell outside the grid", 40, 1, 15, 14, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(HubGridMove(c.cell, c.direction, c.count, c.columns), c.to) << c.name;
}

TEST(HubGrid, AMoveStepsOverTheOtherPlayersCharacterAndEnds) {
    const int count = 4;  // the unlock table's first rows: types 0, 2, 3, 4
    EXPECT_EQ(HubGridMoveSkipping(0, 1, count, 14, CharacterUnlockTable[1].type), 2);
    EXPECT_EQ(HubGridMoveSkipping(0, 1, count, 14, -1), 1);
    // Every other cell taken by one type cannot happen, but a taken type on a one-row grid of two ends.
    EXPECT_EQ(HubGridMoveSkipping(0, 1, 2, 14, CharacterUnlockTable[1].type), 0);
}

TEST_F(HubPagesTest, BothPlayersChooseConfirmAndStartFreePlay) {
    Players(0, 2);
    HubChosenLevel = AreaTable[0].levels[0];
    HubFreePlaySetup();
    Idle();
    for (int i = 0; i < 30; ++i) HubChoiceUpdate(nullptr);  // 0.5 s: the grid slides in
    // Player 1 takes a locked character: refused; then steps left back onto an unlocked one.
    Press(0, HUB_PAD_RIGHT);
    HubChoiceUpdate(nullptr);
    Press(0, HUB_PAD_ACCEPT);
    HubChoiceUpdate(nullptr);
    Press(0, HUB_PAD_LEFT);
    HubChoiceUpdate(nullptr);
    Press(0, HUB_PAD_ACCEPT);
    HubChoiceUpdate(nullptr);
    Press(0, HUB_PAD_ACCEPT);  // within the cool-down: ignored
    HubChoiceUpdate(nullptr);
    Idle();
    for (int i = 0; i < 20; ++i) HubChoiceUpdate(nullptr);
    Press(0, HUB_PAD_ACCEPT);
    HubChoiceUpdate(nullptr);
    // Player 1 confirmed; player 2 undoes nothing yet: triangle on stage 0 would leave, so it chooses.
    Press(1, HUB_PAD_ACCEPT);
    HubChoiceUpdate(nullptr);
    Idle();
    for (int i = 0; i < 20; ++i) HubChoiceUpdate(nullptr);
    // A confirmed player 1 goes back to chosen while player 2 has not confirmed.
    Press(0, HUB_PAD_BACK);
    HubChoiceUpdate(nullptr);
    Idle();
    for (int i = 0; i < 20; ++i) HubChoiceUpdate(nullptr);
    Press(0, HUB_PAD_ACCEPT);
    HubChoiceUpdate(nullptr);
    Press(1, HUB_PAD_ACCEPT);
    HubChoiceUpdate(nullptr);
    EXPECT_EQ(FreePlayChoice[0], 0);
    EXPECT_EQ(FreePlayChoice[1], 2);
    Idle();
    for (int i = 0; i < 140; ++i) HubChoiceUpdate(nullptr);
    EXPECT_EQ(NextLevel, -1) << "1.0 s, then 1.5 s";
    for (int i = 0; i < 20; ++i) HubChoiceUpdate(nullptr);
    EXPECT_EQ(NextLevel, HubChosenLevel);
    EXPECT_EQ(FreePlayNext, 1);
    EXPECT_EQ(ScreenFade, 1.0f);
}

TEST_F(HubPagesTest, AStoryOnlyChapterNeverOffersFreePlay) {
    Players(0);
    for (int area : {3, 0}) {
        GameState.areas[area].completed = 1;
        HubChosenLevel = AreaTable[area].levels[0];
        HubChapterEnter(nullptr);
        const int start = HubChapterChoice();
        Press(0, HUB_PAD_DOWN);
        HubChapterUpdate(nullptr);
        Press(0, HUB_PAD_UP);
        HubChapterUpdate(nullptr);
        if (area == 3) {
            EXPECT_EQ(start, 0);
            EXPECT_EQ(HubChapterChoice(), 0);
        } else {
            EXPECT_EQ(start, 1) << "free play unlocked";
            EXPECT_EQ(HubChapterChoice(), 0);
        }
    }
    // Story: accept, then the page fades 0.6 s and the chapter starts.
    HubChosenLevel = AreaTable[3].levels[0];
    HubChapterEnter(nullptr);
    Press(0, HUB_PAD_ACCEPT);
    HubChapterUpdate(nullptr);
    Idle();
    for (int i = 0; i < 37; ++i) HubChapterUpdate(nullptr);
    EXPECT_EQ(NextLevel, HubChosenLevel);
    EXPECT_EQ(FreePlayNext, 0);
}

TEST_F(HubPagesTest, LeavingTheShopUnchangedClosesWithoutTheOffer) {
    Players(0);
    ShopIconsSetup();
    GameStateUndo = GameState;
    HubShop.inShop = 1;
    HubPagePause();
    GameMenuPush(HUB_PAGE_SAVE_OFFER, -1);
    GameMenuLevel* level = GameMenuCurrentLevel();
    ASSERT_NE(level, nullptr);
    level->backPressed = 1;
    HubSaveOfferUpdate(level);
    level->backPressed = 0;
    for (int i = 0; i < 10 && GameMenuOpenId() == HUB_PAGE_SAVE_OFFER; ++i) HubSaveOfferUpdate(level);
    EXPECT_EQ(GameMenuOpenId(), -1);
    EXPECT_EQ(GamePaused, 0);
    EXPECT_EQ(HubPageMarker, 0);
    EXPECT_EQ(HubState, HUB_STATE_PAGE_CLOSED);
    EXPECT_EQ(HubShop.latch, 1);
    EXPECT_EQ(HubShop.inShop, 0);
}

TEST_F(HubPagesTest, TheCreditsScrollEndAndReturnToTheHub) {
    HubCreditsEnter(nullptr);
    GameMenuLevel level{};
    ScreenFade = 0.5f;
    HubCreditsUpdate(&level);
    EXPECT_EQ(HubCredits.clock, 0.0f) << "the clock waits for a clear screen";
    ScreenFade = -0.1f;
    for (int i = 0; i < 60; ++i) HubCreditsUpdate(&level);
    EXPECT_NEAR(HubCredits.clock, 1.0f, 1e-4f);
    level.pressed = HUB_PAD_ACCEPT;
    HubCreditsUpdate(&level);
    level.pressed = 0;
    EXPECT_GT(HubCredits.endTimer, 0.0f);
    int frames = 0;
    while (HubCredits.state == 0 && frames < 200) HubCreditsUpdate(&level), ++frames;
    EXPECT_NEAR(frames, 66, 1) << "1.1 s of ending";
    EXPECT_EQ(HubCredits.fade, 0.0f);
    frames = 0;
    while (HubCredits.state == 1 && frames < 200) HubCreditsUpdate(&level), ++frames;
    EXPECT_NEAR(frames, 30, 1);
    frames = 0;
    while (HubCredits.state == 2 && frames < 400) HubCreditsUpdate(&level), ++frames;
    EXPECT_NEAR(frames, 240 - 30, 2) << "held until 4 s of the clock";
    frames = 0;
    while (NextLevel == -1 && frames < 100) HubCreditsUpdate(&level), ++frames;
    EXPECT_NEAR(frames, 36, 1);
    EXPECT_EQ(NextLevel, LEVEL_HUB);
    // Without a press the credits end at 120 s.
    HubCreditsEnter(nullptr);
    NextLevel = -1;
    ScreenFade = -0.1f;
    for (int i = 0; i < 120 * 60 + 2; ++i) HubCreditsUpdate(&level);
    EXPECT_GT(HubCredits.endTimer, 0.0f);
}

}  // namespace
