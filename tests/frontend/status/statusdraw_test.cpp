// The status screen's drawing: what each item prints, the players' portraits, and when nothing or no
// prompt is drawn.
#include "actors/chartypes.h"
#include "actors/gameobject.h"
#include "frontend/hud/hud_fixture.h"
#include "frontend/saves/savelayer.h"
#include "frontend/status/status.h"
#include "frontend/status/statusstate.h"
#include "game/world/areainfo.h"
#include "game/world/gamestate.h"

class StatusDrawTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        CharacterTypesContentInit();
        GameStateNew(&GameState);
        for (int p = 0; p < 2; ++p) {
            players_[p].typeNumber = static_cast<int16_t>(p == 0 ? 0 : 1);
            players_[p].stateFlags = GOS_PLAYER;
            players_[p].controlPtr = &players_[p].control;
            PlayerSlots[p] = &players_[p];
        }
        saved_ = AreaTable[1];
        GameTextTable[852] = "coins";
        GameTextTable[726] = "select";
        GameTextTable[STATUS_TEXT_RETURN] = "back to the hub";
        GameTextTable[STATUS_TEXT_CONTINUE] = "go on";
        ScreenFade = -0.1f;
    }
    void TearDown() override {
        AreaTable[1] = saved_;
        for (const char*& text : GameTextTable) text = nullptr;
        SaveLayer.savingIndicator = 0;
        PlayerSlots[0] = PlayerSlots[1] = nullptr;
        HudTest::TearDown();
    }
    void Draw() {
        Drawn().clear();
        Printed().clear();
        StatusScreenDraw();
    }
    GameObject players_[2]{};
    AreaInfo saved_{};
};

TEST_F(StatusDrawTest, WhatEachItemPrints) {
    GameState.areas[1].completed = 1;
    players_[0].control.collected = 120;
    players_[1].control.collected = 30;
    AreaTable[1].storyCoinTarget = 300;
    StatusScreenReset(1, 0);
    StatusScreen& s = StatusScreenRecord;
    ASSERT_EQ(s.items[0], STATUS_PERCENT_BAR);
    s.shownPercent = 50.0f;
    GameState.coinTotal = 4321;
    Draw();
    EXPECT_NE(PrintOf("0 / 17"), nullptr);
    EXPECT_NE(PrintOf("50%"), nullptr);

    StatusScreenAdvance(&s);
    ASSERT_EQ(s.items[s.currentItem], STATUS_COINS);
    Draw();
    EXPECT_NE(PrintOf("120"), nullptr);
    EXPECT_NE(PrintOf("30"), nullptr);
    EXPECT_NE(PrintOf("4321"), nullptr);
    EXPECT_NE(PrintOf("coins"), nullptr);
    // Each shown player's portrait: its character's icon.
    EXPECT_EQ(DrawsOf("icon_140").size(), 1u);
    EXPECT_EQ(DrawsOf("icon_141").size(), 1u);

    // Not drawn while the screen fade covers it.
    ScreenFade = 0.0f;
    Draw();
    EXPECT_TRUE(Printed().empty());
    ScreenFade = -0.1f;

    // The choice and the prompt; no prompt while the layer shows it is saving.
    while (s.items[s.currentItem] != STATUS_CHOICE) StatusScreenAdvance(&s);
    Draw();
    EXPECT_NE(PrintOf("go on"), nullptr);
    EXPECT_NE(PrintOf("back to the hub"), nullptr);
    EXPECT_NE(PrintOf("select"), nullptr);
    SaveLayer.savingIndicator = 1;
    Draw();
    EXPECT_EQ(PrintOf("select"), nullptr);
}

TEST_F(StatusDrawTest, AScreenWithoutTwoPlayersDrawsNothing) {
    PlayerSlots[1] = nullptr;
    StatusScreenReset(1, 0);
    Draw();
    EXPECT_TRUE(Printed().empty());
    EXPECT_TRUE(Drawn().empty());
}
