// The HUD's counters: which panels fade in when, the bumps, the coin target, the mode start, the
// countdown and the race panel.
#include "actors/gameobject.h"
#include "frontend/hub/hub.h"
#include "frontend/menus/titlemenus.h"
#include "frontend/text/gametext.h"
#include "game/world/areainfo.h"
#include "game/world/levelinfo.h"
#include "hud_fixture.h"

class CounterTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        for (GameObject& p : players_) {
            p.controlPtr = &p.control;
            p.control.counterIcon = -1;
            p.control.counterBump = 1.0f;
        }
        PlayerSlots[0] = &players_[0];
        PlayerSlots[1] = &players_[1];
        savedTargets_[0] = AreaTable[0].storyCoinTarget;
        savedTargets_[1] = AreaTable[0].freePlayCoinTarget;
        Play(2);
        HudModeStart();
        ScreenFade = -0.1f;
        FrameTime = 0.1f;
    }
    void TearDown() override {
        AreaTable[0].storyCoinTarget = savedTargets_[0];
        AreaTable[0].freePlayCoinTarget = savedTargets_[1];
        PlayerSlots[0] = PlayerSlots[1] = nullptr;
        NewGameFlags[0] = NewGameFlags[1] = 0;
        HubState = 0;
        HudTest::TearDown();
    }
    static void Frames(int count) {
        for (int i = 0; i < count; ++i) HudCountersUpdate();
    }
    GameObject players_[2]{};
    uint32_t savedTargets_[2] = {};
};

TEST_F(CounterTest, WhichPanelsFadeInWhen) {
    struct Case {
        const char* what;
        int level;
        float fade;
        int paused, newGame, hubState;
        float coinShow;
        float counter, coins;  // the visibilities after a second
    };
    const Case cases[] = {
        {"clear", 2, -0.1f, 0, 0, 0, 0.0f, 1, 0},
        {"paused", 2, -0.1f, 1, 0, 0, 0.0f, 1, 1},
        {"a coin just counted", 2, -0.1f, 0, 0, 0, 1.5f, 1, 1},
        {"not quite clear", 2, -0.0999f, 1, 0, 0, 1.5f, 0, 0},
        {"a new game starting", 2, -0.1f, 1, 1, 0, 0.0f, 0, 1},
        {"the hub at a page", 123, -0.1f, 0, 0, 5, 0.0f, 0, 0},
        {"the hub", 123, -0.1f, 0, 0, 2, 0.0f, 1, 0},
        {"a level without counters", 0, -0.1f, 1, 0, 0, 1.5f, 0, 0},
    };
    for (const Case& c : cases) {
        Play(c.level);
        HudModeStart();
        ScreenFade = c.fade;
        GamePaused = c.paused;
        NewGameFlags[0] = c.newGame;
        HubState = c.hubState;
        HudCounters.coinShow = c.coinShow;
        Frames(10);
        EXPECT_FLOAT_EQ(HudCounters.counterPanel, c.counter) << c.what;
        EXPECT_FLOAT_EQ(HudCounters.coinPanel, c.coins) << c.what;
    }
    // The visibility moves at 1 a second and the coin panel's show timer runs out.
    Play(2);
    HudModeStart();
    GamePaused = 0;
    NewGameFlags[0] = 0;
    ScreenFade = -0.1f;
    HudCounters.coinShow = 0.25f;
    Frames(3);
    EXPECT_NEAR(HudCounters.counterPanel, 0.3f, 1e-5f);
    EXPECT_NEAR(HudCounters.coinPanel, 0.3f, 1e-5f);
    Frames(2);
    EXPECT_NEAR(HudCounters.coinPanel, 0.1f, 1e-5f);
}

TEST_F(CounterTest, BumpsRelaxToOne) {
    AreaTable[0].storyCoinTarget = 1000;
    HudCounters.pieceBump = 2.0f;
    HudCounters.hubBump = 1.5f;
    players_[0].control.counterBump = 1.5f;
    Frames(1);
    EXPECT_NEAR(HudCounters.pieceBump, 1.5f, 1e-5f);
    EXPECT_NEAR(HudCounters.hubBump, 1.2f, 1e-5f);
    EXPECT_NEAR(players_[0].control.counterBump, 1.2f, 1e-5f);
    Frames(5);
    EXPECT_FLOAT_EQ(HudCounters.pieceBump, 1.0f);
    EXPECT_FLOAT_EQ(players_[0].control.counterBump, 1.0f);
    // Without a coin target the players' bumps stay.
    AreaTable[0].storyCoinTarget = 0;
    players_[0].control.counterBump = 1.5f;
    Frames(3);
    EXPECT_FLOAT_EQ(players_[0].control.counterBump, 1.5f);
}

TEST_F(CounterTest, TheCoinTargetOfTheModePlayed) {
    AreaTable[0].storyCoinTarget = 100;
    AreaTable[0].freePlayCoinTarget = 300;
    players_[0].control.collected = 60;
    players_[1].control.collected = 30;
    Frames(1);
    EXPECT_EQ(HudCounters.coinTotal, 90);
    EXPECT_EQ(HudCounters.targetReached, 0);
    players_[1].control.collected = 40;
    Frames(1);
    EXPECT_EQ(HudCounters.targetReached, 1);
    EXPECT_EQ(HudTargetReached(), 1);
    Frames(10);
    EXPECT_FLOAT_EQ(HudCounters.targetPanel, 1.0f);  // a reached target stays shown
    // In free play the free-play target counts.
    HudCounters.targetReached = 0;
    FreePlay = 1;
    Frames(1);
    EXPECT_EQ(HudCounters.targetReached, 0);
    EXPECT_EQ(HudCoinTarget(), 300u);
    FreePlay = 0;
    // No target record: area -1, the bonus area, two zero targets.
    AreaTable[0].storyCoinTarget = AreaTable[0].freePlayCoinTarget = 0;
    EXPECT_EQ(HudCoinTarget(), 0u);
    Play(119);
    EXPECT_EQ(HudCoinTarget(), 0u);
}

TEST_F(CounterTest, AModeStartClearsTheAreasCountsOnlyWhenTheAreaChanges) {
    HudCounters.piecesFound = 3;
    HudCounters.targetReached = 1;
    HudCounters.coinPanel = 1.0f;
    HudCounters.pieceBump = 2.0f;
    HudModeStart();  // same area
    EXPECT_EQ(HudCounters.piecesFound, 3);
    EXPECT_EQ(HudCounters.targetReached, 1);
    EXPECT_FLOAT_EQ(HudCounters.coinPanel, 0.0f);
    EXPECT_FLOAT_EQ(HudCounters.pieceBump, 1.0f);
    Play(8);  // another area
    HudModeStart();
    EXPECT_EQ(HudCounters.piecesFound, 0);
    EXPECT_EQ(HudCounters.targetReached, 0);
}

TEST_F(CounterTest, TheCountdownAndTheRacePanel) {
    HudCountdownDraw(10, 0, 0);
    EXPECT_FLOAT_EQ(HudCountdownScale, 1.25f);
    const HudPrinted* ten = PrintOf("10");
    ASSERT_NE(ten, nullptr);
    EXPECT_FLOAT_EQ(ten->y, 0.7f);
    EXPECT_FLOAT_EQ(ten->scale, 0.8f * 1.25f);
    EXPECT_EQ(ten->red, 255);  // white
    // The HUD's step relaxes the bump at 1 a second; the same number keeps it.
    HudUpdate();
    EXPECT_NEAR(HudCountdownScale, 1.15f, 1e-5f);
    Printed().clear();
    HudCountdownDraw(10, 1, 0);
    EXPECT_NEAR(HudCountdownScale, 1.15f, 1e-5f);
    ASSERT_NE(PrintOf("10"), nullptr);
    EXPECT_EQ(PrintOf("10")->red, 0);  // green with the highlight
    EXPECT_EQ(PrintOf("10")->green, 255);
    // A reset forgets the number and draws nothing; the same number then bumps again.
    Printed().clear();
    HudCountdownDraw(10, 0, 1);
    EXPECT_TRUE(Printed().empty());
    HudCountdownDraw(10, 0, 0);
    EXPECT_FLOAT_EQ(HudCountdownScale, 1.25f);
    EXPECT_EQ(flow_.Count("HudCountdownDraw"), 4);

    // The lap: its word and figure a full line high on the pieces' line, ending short of player 2's icon;
    // the shadow first, then the white line.
    GameTextTable[HUD_TEXT_LAP] = "Lap";
    Printed().clear();
    HudRacePanelDraw(2, 0.5f);
    GameTextTable[HUD_TEXT_LAP] = nullptr;
    ASSERT_EQ(Printed().size(), 2u);
    const HudPrinted& lap = Printed()[1];
    EXPECT_EQ(lap.text, "Lap 2/3");
    EXPECT_EQ(Printed()[0].text, "Lap 2/3");
    EXPECT_EQ(Printed()[0].red + Printed()[0].green + Printed()[0].blue, 0);
    EXPECT_EQ(lap.red + lap.green + lap.blue, 3 * 255);
    EXPECT_FLOAT_EQ(lap.x, HUD_LAP_RIGHT_X);
    EXPECT_FLOAT_EQ(lap.y, HUD_PIECES_Y);
    EXPECT_FLOAT_EQ(lap.scale, HUD_FIGURE_SCALE);
    EXPECT_EQ(lap.flags, ZE_TEXT_RIGHT);
    EXPECT_EQ(lap.alpha, 64);
    EXPECT_EQ(flow_.Count("HudRacePanelDraw"), 1);
}

TEST_F(CounterTest, MarkerTextsAreDroppedPastThirtyTwoInAFrame) {
    const float point[3] = {0, 0, 0};
    for (int i = 0; i < 34; ++i) HudMarkerText(point);
    EXPECT_EQ(reports.Count("HudMarkerText"), 1) << reports.All();
    for (int i = 0; i < 34; ++i) HudMarkerText(point);
    EXPECT_EQ(reports.Count("HudMarkerText"), 1);
}
