// The 2D overlay: what each kind of frame draws (the menus, the level's HUD, the hub's, the status
// level's slots, the frame-rate line), the players' prompts, the development switches, and the layout of
// the level HUD.
#include <string>
#include <vector>

#include "actors/chartypes.h"
#include "actors/gameobject.h"
#include "frontend/hub/hub.h"
#include "frontend/menus/apimenu.h"
#include "frontend/menus/menu.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "hud_fixture.h"

namespace {

std::vector<int>& MenuDraws() {
    static std::vector<int> draws;
    return draws;
}
void RecordMenuDraw(GameMenuLevel* level) {
    if (!GameMenuCounting) MenuDraws().push_back(GameMenuLevelRow(level)->id);
}

}  // namespace

class OverlayTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        CharacterTypesContentInit();
        GameStateNew(&GameState);
        GameState.coinTotal = 777;
        GameMenuInterfaceReset();
        for (int i = 0; i < 4; ++i) rows_[i] = GameMenuDef{12 + i, nullptr, RecordMenuDraw, nullptr, nullptr, -1, -1, 0};
        rows_[4] = GameMenuDef{30, nullptr, RecordMenuDraw, nullptr, nullptr, -1, -1, 0};
        GameMenuInit(rows_, 5, 0, nullptr, 0);
        MenuDraws().clear();
        for (int p = 0; p < 2; ++p) {
            players_[p].typeNumber = static_cast<int16_t>(p);
            players_[p].controlPtr = &players_[p].control;
            players_[p].control.counterIcon = -1;
            players_[p].control.counterBump = 1.0f;
            players_[p].maxHealth = 3;
            players_[p].health = 3;
            players_[p].stateFlags = GOS_PLAYER;
            PlayerSlots[p] = &players_[p];
        }
        GameTextTable[750] = "player two, press start";
        GameTextTable[818] = "player one, press start";
        Play(2);
        HudModeStart();
        HudCounters.counterPanel = HudCounters.coinPanel = 1.0f;
    }
    void TearDown() override {
        GameMenuReset();
        GameMenuInterfaceReset();
        GameTextTable[750] = GameTextTable[818] = nullptr;
        PlayerSlots[0] = PlayerSlots[1] = nullptr;
        HudHidden = FpsDisplay = StreamingDisplay = 0;
        HubPageMarker = 0;
        EditorOpen = 0;
        HudTest::TearDown();
    }
    void Frame() {
        Drawn().clear();
        Printed().clear();
        MenuDraws().clear();
        DrawOverlay();
    }
    bool LevelHudDrawn() const { return !DrawsOf("icon_201").empty(); }
    bool HubHudDrawn() const { return PrintOf(std::to_string(GameState.coinTotal)) != nullptr; }

    GameMenuDef rows_[5];
    GameObject players_[2]{};
};

TEST_F(OverlayTest, TheLevelHudsLayout) {
    players_[0].control.collected = 1234;
    players_[1].control.collected = 5;
    players_[1].control.counterIcon = 224;
    Frame();
    // Player 1 left with frame 201, player 2 right with frame 200; icons at depth 1.16.
    const std::vector<HudDrawn> left = DrawsOf("icon_201"), right = DrawsOf("icon_200");
    ASSERT_EQ(left.size(), 1u);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_NEAR(left[0].x, -0.775f, 1e-4f);
    EXPECT_NEAR(right[0].x, 0.775f, 1e-4f);
    EXPECT_NEAR(left[0].y, 0.745f, 1e-4f);
    EXPECT_EQ(DrawsOf("icon_140").size(), 1u);
    EXPECT_EQ(DrawsOf("icon_141").size(), 1u);
    EXPECT_EQ(DrawsOf("hud_heart").size(), 6u);
    // The coins beside the counter icon, at the coins' flight end.
    const HudPrinted* coins1 = PrintOf("1234");
    const HudPrinted* coins2 = PrintOf("5");
    ASSERT_NE(coins1, nullptr);
    ASSERT_NE(coins2, nullptr);
    EXPECT_FLOAT_EQ(coins1->x, HudCounterX(0));
    EXPECT_FLOAT_EQ(coins2->x, HudCounterX(1));
    EXPECT_FLOAT_EQ(coins1->y, HUD_COUNTER_Y);
    EXPECT_EQ(DrawsOf("pickup_224").size(), 1u);  // the counter's icon: the last coin's kind
    // The pieces of the chapter.
    HudCounters.piecesFound = 3;
    Frame();
    EXPECT_NE(PrintOf("3/10"), nullptr);
    // A bumped counter prints larger.
    const float plain = PrintOf("1234")->scale;
    players_[0].control.counterBump = 1.5f;
    Frame();
    EXPECT_NEAR(PrintOf("1234")->scale, plain * 1.15f, 1e-5f);
    // A party member the AI steers in player 2's slot gets no row: no icon, hearts or counter.
    players_[1].stateFlags = 0;
    Frame();
    EXPECT_EQ(DrawsOf("icon_201").size(), 1u);
    EXPECT_TRUE(DrawsOf("icon_200").empty());
    EXPECT_EQ(DrawsOf("hud_heart").size(), 3u);
    EXPECT_EQ(PrintOf("5"), nullptr);
}

TEST_F(OverlayTest, TheTargetsPercent) {
    struct Case {
        int coins;
        uint32_t target;
        int reached;
        int percent;
    };
    const uint32_t saved = AreaTable[0].storyCoinTarget;
    for (const Case c : {Case{50, 200, 0, 25}, Case{250, 200, 0, 100}, Case{10, 0, 0, 0}, Case{10, 0, 1, 100}}) {
        EXPECT_EQ(HudTargetPercent(c.coins, c.target, c.reached), c.percent);
        HudCounters.coinTotal = c.coins;
        HudCounters.targetReached = c.reached;
        HudCounters.targetPanel = 1.0f;
        AreaTable[0].storyCoinTarget = c.target;
        Frame();
        const std::string shown = std::to_string(c.percent) + "%";
        EXPECT_NE(PrintOf(shown), nullptr) << shown;
    }
    AreaTable[0].storyCoinTarget = saved;
}

TEST_F(OverlayTest, WhatEachKindOfFrameDraws) {
    struct Case {
        const char* what;
        int level, menu, prompt, panelHidden, paused, editors;
        bool menus, levelHud, hubHud;
    };
    const Case cases[] = {
        {"a story level", 2, -1, 0, 0, 0, 0, false, true, false},
        {"a story level with a menu", 2, 30, 0, 0, 0, 0, true, true, false},
        {"a prompt hides the menus and the HUD", 2, 30, 1, 0, 0, 0, false, false, false},
        {"the Panel switch hides everything", 2, 30, 0, 1, 0, 0, false, false, false},
        {"the Panel switch while paused", 2, 30, 0, 1, 1, 0, true, true, false},
        {"the editors open over a story level", 2, -1, 0, 0, 0, 1, false, false, false},
        {"the editors open over the hub", 123, -1, 0, 0, 0, 1, false, false, false},
        {"the hub", 123, -1, 0, 0, 0, 0, false, true, true},
        {"the hub's save offer", 123, 12, 0, 0, 0, 0, true, false, false},
        {"the hub's waiting page", 123, 13, 0, 0, 0, 0, true, false, false},
        {"the chapter entry", 123, 14, 0, 0, 0, 0, true, false, false},
        {"the character choice", 123, 15, 0, 0, 0, 0, true, false, false},
        {"a status level", 126, 30, 0, 0, 0, 0, true, false, false},
    };
    for (const Case& c : cases) {
        Play(c.level);
        GameMenuReset();
        if (c.menu != -1) GameMenuPush(c.menu, -1);
        PlayerPromptAllowed[0] = c.prompt;
        // The hub marks the game held by its page for as long as one of its pages is open.
        HubPageMarker = c.menu >= HUB_PAGE_SAVE_OFFER && c.menu <= HUB_PAGE_CHOICE;
        HudHidden = c.panelHidden;
        GamePaused = c.paused;
        EditorOpen = c.editors;
        Frame();
        EXPECT_EQ(!MenuDraws().empty(), c.menus) << c.what;
        EXPECT_EQ(LevelHudDrawn(), c.levelHud) << c.what;
        EXPECT_EQ(HubHudDrawn(), c.hubHud) << c.what;
        EXPECT_EQ(PrintOf("player two, press start") != nullptr, c.prompt == 1) << c.what;
    }
}

TEST_F(OverlayTest, ThePromptsBlinkAndTheFrameRateLine) {
    players_[0].stateFlags = players_[1].stateFlags = GOS_PLAYER;
    PlayerPromptAllowed[0] = PlayerPromptAllowed[1] = 1;
    GameClock.fraction = 0.25f;  // the blink at its height
    Frame();
    const HudPrinted* first = PrintOf("player two, press start");
    const HudPrinted* second = PrintOf("player one, press start");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->alpha, 128);
    EXPECT_EQ(second->alpha, 64);
    EXPECT_FLOAT_EQ(first->y, 0.5f);
    EXPECT_FLOAT_EQ(second->y, -0.5f);
    EXPECT_EQ(first->blue, 255);
    EXPECT_EQ(second->green, 255);
    // A cut-scene level shows no prompt.
    Play(0);
    Frame();
    EXPECT_EQ(PrintOf("player two, press start"), nullptr);

    // The frame-rate line: a frame of no time prints 0.
    Play(2);
    PlayerPromptAllowed[0] = PlayerPromptAllowed[1] = 0;
    FpsDisplay = 1;
    FrameTime = 0.25f;
    Frame();
    EXPECT_NE(PrintOf("fps: 4"), nullptr);
    FrameTime = 0.0f;
    Frame();
    EXPECT_NE(PrintOf("fps: 0"), nullptr);
    OverlayFpsHidden = 1;
    Frame();
    EXPECT_EQ(PrintOf("fps: 0"), nullptr);
    OverlayFpsHidden = 0;
}

TEST_F(OverlayTest, TheMessageBoxAndTheStatusLevelsSlots) {
    GameTextTable[601] = "a hint";
    HudMessagesReset();
    ShowMessageText(601, 0);
    HudMessagesStep(1.0f);
    Frame();
    ASSERT_NE(PrintOf("a hint"), nullptr);
    const float levelY = PrintOf("a hint")->y;
    // Over a hub page the hint stands above the shop's names and prices (from -0.595 down) and the prompts.
    HubPageMarker = 1;
    Frame();
    ASSERT_NE(PrintOf("a hint"), nullptr);
    EXPECT_GT(PrintOf("a hint")->y, -0.5f);
    EXPECT_LT(levelY, -0.5f);
    HubPageMarker = 0;
    // On a status level the panel slots draw though the game runs: the burst's coins.
    Play(126);
    HudPanelSlot coin{};
    coin.kind = 220;
    coin.player = -1;
    coin.duration = 1.0f;
    coin.action = -1;
    coin.drawStart = coin.start = {0.0f, 0.0f, 1.0f};
    coin.startScale = coin.currentScale = 0.002f;
    HudPanelSlotAdd(coin);
    Frame();
    EXPECT_EQ(DrawsOf("pickup_220").size(), 1u);
    HudMessagesReset();
    GameTextTable[601] = nullptr;
}
