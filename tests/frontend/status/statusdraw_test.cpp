// The status screen's drawing: what each item prints, the players' portraits, and when nothing or no
// prompt is drawn.
#include "actors/chartypes.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "frontend/hub/hubmodels.h"
#include "frontend/hud/hud_fixture.h"
#include "frontend/saves/savelayer.h"
#include "frontend/status/status.h"
#include "frontend/status/status_fixture.h"
#include "frontend/status/statusstate.h"
#include "game/world/areainfo.h"
#include "game/world/gameservices.h"
#include "game/world/gamestate.h"

class StatusDrawTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        ChapterFirstScenesWrite(dir_);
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
    ASSERT_NE(PrintOf("coins"), nullptr);
    // The caption heads the figures: never smaller than they are.
    EXPECT_GE(PrintOf("coins")->scale, PrintOf("120")->scale);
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
    ASSERT_NE(PrintOf("go on"), nullptr);
    ASSERT_NE(PrintOf("back to the hub"), nullptr);
    // The list reads from the top: the first choice above the second.
    EXPECT_GT(PrintOf("go on")->y, PrintOf("back to the hub")->y);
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

TEST_F(StatusDrawTest, ThePiecesShownAndTheNextSlidingInAlongItsAxis) {
    // The chapter model the level loader fills for the status level: three of the scene's specials as
    // pieces at x = -2, 0 and 2 in front of the camera, sliding in along minus X, plus Y and plus Z.
    ChapterModelPiece pieces[3]{};
    const char* names[3] = {"icon_200", "icon_201", "icon_202"};
    const uint8_t axes[3] = {0, 3, 5};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ZeSpecialFind(scene_, &pieces[i].special, names[i], 0));
        pieces[i].matrix = At(-2.0f + 2.0f * static_cast<float>(i), 0.0f, 10.0f);
        pieces[i].axis = axes[i];
    }
    ChapterModel model{};
    model.scene = scene_;
    model.pieces = pieces;
    model.pieceCount = 3;
    model.area = 1;
    WorldInfo->chapterModels[1] = &model;
    GameState.areas[1].completed = 1;
    StatusScreenReset(1, 0);
    StatusRewardObjectsFind();
    StatusScreen& s = StatusScreenRecord;
    while (s.items[s.currentItem] != STATUS_PIECES && s.items[s.currentItem] != STATUS_END) StatusScreenAdvance(&s);
    ASSERT_EQ(s.items[s.currentItem], STATUS_PIECES);
    // The places of the scene objects the frame queued.
    auto places = [&] {
        ZeRndrEndFrame();
        EXPECT_EQ(ZeRndrBeginFrame(1), 1);
        Draw();
        std::vector<ZeVec3> out;
        for (const Queued& q : QueuedItems())
            if (q.item->matrix && q.item->matrix->m[3][2] > 5.0f) {
                const ZeVec3 at{q.item->matrix->m[3][0], q.item->matrix->m[3][1], q.item->matrix->m[3][2]};
                bool seen = false;
                for (const ZeVec3& o : out) seen = seen || (o.x == at.x && o.y == at.y && o.z == at.z);
                if (!seen) out.push_back(at);
            }
        return out;
    };
    ASSERT_EQ(ZeRndrBeginFrame(1), 1);

    // One piece shown, the next one's flight just begun: it is a slide's length out along plus Y.
    s.phase = 3;
    s.zindleShown = 1;
    s.zindleToFly = 2;
    s.elapsed = 0.0f;
    s.duration = 0.4f;
    std::vector<ZeVec3> at = places();
    ASSERT_EQ(at.size(), 2u);
    EXPECT_FLOAT_EQ(at[0].x, -2.0f);
    EXPECT_FLOAT_EQ(at[0].y, 0.0f);
    EXPECT_FLOAT_EQ(at[1].x, 0.0f);
    EXPECT_FLOAT_EQ(at[1].y, 1.0f);
    EXPECT_FLOAT_EQ(at[1].z, 10.0f);
    EXPECT_NE(PrintOf("1/10"), nullptr);

    // Landed: at its place (the wobble is back to 0).
    s.elapsed = s.duration;
    at = places();
    ASSERT_EQ(at.size(), 2u);
    EXPECT_NEAR(at[1].y, 0.0f, 1e-5f);

    // Past the flights only the pieces shown are drawn.
    s.phase = 4;
    s.zindleShown = 2;
    at = places();
    ASSERT_EQ(at.size(), 2u);
    EXPECT_FLOAT_EQ(at[0].x, -2.0f);
    EXPECT_FLOAT_EQ(at[1].x, 0.0f);
    WorldInfo->chapterModels[1] = nullptr;
}

// The new characters' grid: a new character shows locked and faint until it becomes available, then as
// bright as a character held before.
TEST_F(StatusDrawTest, ANewCharacterAppearsAsBrightAsTheOnesHeldBefore) {
    const CharacterUnlockRow* savedRows = CharacterUnlockTable;
    const CharacterUnlockRow rows[] = {{0, {}, 0, nullptr}, {1, {}, 0, nullptr}, {0xff, {}, 0, nullptr}};
    CharacterUnlockTable = rows;
    GameState.characters[0] = 0;
    GameState.characters[1] = -1;
    CharacterListChanged();
    static const uint8_t newcomers[] = {1, 255};
    AreaTable[1].characters = newcomers;
    AreaTable[1].flags &= ~1u;
    StatusScreenReset(1, 0);
    StatusScreen& s = StatusScreenRecord;
    while (s.items[s.currentItem] != STATUS_NEW_CHARACTERS_ITEM && s.items[s.currentItem] != STATUS_END)
        StatusScreenAdvance(&s);
    ASSERT_EQ(s.items[s.currentItem], STATUS_NEW_CHARACTERS_ITEM);
    auto alphaOf = [&](const char* icon) {
        const std::vector<HudDrawn> drawn = DrawsOf(icon);
        EXPECT_EQ(drawn.size(), 1u) << icon;
        return drawn.empty() ? -1.0f : drawn[0].alpha;
    };
    Draw();
    const float held = alphaOf("icon_140");
    EXPECT_GT(held, 0.9f);
    EXPECT_LT(alphaOf("icon_139"), held) << "the newcomer's cell: locked and faint";
    EXPECT_TRUE(DrawsOf("icon_141").empty());

    GameStateCharacterMakeAvailable(1);
    CharacterListChanged();
    for (GameClock.fraction = 0.0f; GameClock.fraction < 1.0f; GameClock.fraction += 0.25f) {
        Draw();
        EXPECT_FLOAT_EQ(alphaOf("icon_141"), held) << "at the clock's fraction " << GameClock.fraction;
    }
    GameClock.fraction = 0.0f;
    GameState.characters[1] = -1;
    CharacterListChanged();
    CharacterUnlockTable = savedRows;
}
