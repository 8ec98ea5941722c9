// The HUD's message box: which requests show a message, for how long, how often, the shown-once bits kept
// in the game-state block, the box's fade, and the scripts' hint queries.
#include <cstddef>

#include "frontend/hub/shoptables.h"
#include "frontend/text/gametext.h"
#include "game/world/gamestate.h"
#include "hud_fixture.h"

class MessageTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        GameStateNew(&GameState);
        HudMessagesReset();
        for (const HudMessage* m = HudMessageTable(); m->textId != -1; ++m) GameTextTable[m->textId] = "a hint";
    }
    void TearDown() override {
        for (const char*& text : GameTextTable) text = nullptr;
        HudMessagesReset();
        HudTest::TearDown();
    }
    static void Step(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.05f) HudMessagesStep(0.05f);
    }
    static uint32_t BitOf(int textId) { return 1u << (HudMessageFind(textId) - HudMessageTable()); }
};

TEST_F(MessageTest, TheRowsAndTheirBitsArePartOfTheSaveFormat) {
    int rows = 0;
    for (const HudMessage* m = HudMessageTable(); m->textId != -1; ++m) ++rows;
    EXPECT_EQ(rows, HUD_MESSAGE_ROWS);
    EXPECT_EQ(BitOf(600), 1u << 0);
    EXPECT_EQ(BitOf(608), 1u << 8);
    EXPECT_EQ(BitOf(619), 1u << 9);
    EXPECT_EQ(BitOf(637), 1u << 23);
    EXPECT_EQ(BitOf(618), 1u << 25);
    EXPECT_EQ(BitOf(682), 1u << 27);
    EXPECT_EQ(offsetof(GameStateBlock, messagesShown), 776u);
    EXPECT_EQ(HudMessageFind(609), nullptr);
}

TEST_F(MessageTest, WhichRequestsShowAMessage) {
    struct Case {
        const char* what;
        int id, force;
        int current;  // the message on screen after the request
    };
    // Each case starts with 601 on screen.
    const Case cases[] = {
        {"a known message", 602, 0, 602},
        {"the same message, even forced", 601, 1, 601},
        {"a negative id clears the box", -1, 0, -1},
        {"an id past the texts clears the box", 1252, 1, -1},
        {"a message without its text clears the box", 603, 0, -1},
        {"an id without a row leaves the box", 700, 0, 601},
    };
    for (const Case& c : cases) {
        HudMessagesReset();
        ShowMessageText(601, 0);
        Step(1.0f);
        GameTextTable[603] = nullptr;
        GameTextTable[700] = "not a hint";
        ShowMessageText(c.id, c.force);
        EXPECT_EQ(HintCurrentId(), c.current) << c.what;
        GameTextTable[603] = "a hint";
    }
    // The message on screen asked again keeps its clock.
    HudMessagesReset();
    ShowMessageText(601, 0);
    Step(2.0f);
    ShowMessageText(601, 1);
    EXPECT_NEAR(HudMessageClock(), 2.0f, 1e-3f);
}

TEST_F(MessageTest, ShowOnceMessagesAndForce) {
    ShowMessageText(600, 0);
    EXPECT_EQ(HintCurrentId(), 600);
    EXPECT_EQ(GameState.messagesShown, BitOf(600));
    EXPECT_EQ(flow_.Count("ShowMessageText"), 1);
    Step(11.0f);
    EXPECT_EQ(HintCurrentId(), -1);
    ShowMessageText(600, 0);
    EXPECT_EQ(HintCurrentId(), -1);  // never again in this saved game
    ShowMessageText(600, 1);
    EXPECT_EQ(HintCurrentId(), 600);  // forced, it shows

    // Forced, a show-once message leaves its bit clear.
    HudMessagesReset();
    GameState.messagesShown = 0;
    ShowMessageText(604, 1);
    EXPECT_EQ(HintCurrentId(), 604);
    EXPECT_EQ(GameState.messagesShown, 0u);
    Step(11.0f);
    ShowMessageText(604, 0);
    EXPECT_EQ(HintCurrentId(), 604);
}

TEST_F(MessageTest, DisplayTimesGuardTimersAndHiding) {
    // A message ends when the clock passes its display time.
    ShowMessageText(606, 0);  // 5 s
    Step(4.9f);
    EXPECT_EQ(HintCurrentId(), 606);
    Step(0.2f);
    EXPECT_EQ(HintCurrentId(), -1);

    // The guard keeps a message from showing again for its guard time; hiding ends the guard.
    HudMessagesReset();
    ShowMessageText(601, 0);
    ShowMessageText(602, 0);
    ShowMessageText(601, 0);
    EXPECT_EQ(HintCurrentId(), 602);
    Step(3.05f);
    ShowMessageText(601, 0);
    EXPECT_EQ(HintCurrentId(), 601);
    // Hidden, 601 closes within half a second and may show again at once.
    HideMessageText();
    Step(0.6f);
    EXPECT_EQ(HintCurrentId(), -1);
    ShowMessageText(602, 0);
    ShowMessageText(601, 0);
    EXPECT_EQ(HintCurrentId(), 601);

    // Hiding keeps the closing half second: at 9.2 s the clock moves to 9.5, at 9.7 s it stays.
    for (const auto& [at, after] : {std::pair<float, float>{9.2f, 9.5f}, {9.7f, 9.7f}}) {
        HudMessagesReset();
        ShowMessageText(605, 0);
        Step(at);
        HideMessageText();
        EXPECT_NEAR(HudMessageClock(), after, 1e-3f) << at;
        EXPECT_EQ(HintCurrentId(), 605);
        Step(0.55f);
        EXPECT_EQ(HintCurrentId(), -1) << at;
    }

    // A message of display time 0 stays until hidden, and hiding ends it at once.
    HudMessagesReset();
    ShowMessageText(682, 0);
    Step(100.0f);
    EXPECT_EQ(HintCurrentId(), 682);
    HideMessageText();
    EXPECT_EQ(HintCurrentId(), -1);
    HideMessageText();  // nothing on screen: nothing happens
}

TEST_F(MessageTest, TheBoxFadesInAndOut) {
    ShowMessageText(601, 0);
    struct Case {
        float at;
        int alpha;
    };
    float clock = 0.0f;
    for (const Case c : {Case{0.1f, 51}, Case{0.25f, 128}, Case{5.0f, 128}, Case{9.75f, 64}}) {
        HudMessagesStep(c.at - clock);
        clock = c.at;
        Printed().clear();
        HudMessageBoxDraw();
        ASSERT_FALSE(Printed().empty()) << c.at;
        const HudPrinted& line = Printed()[0];
        EXPECT_EQ(line.text, "a hint");
        EXPECT_NEAR(line.alpha, c.alpha, 1) << c.at;
        EXPECT_FLOAT_EQ(line.x, 0.0f);
        EXPECT_FLOAT_EQ(line.y, -0.6f);
        EXPECT_FLOAT_EQ(line.scale, HUD_FIGURE_SCALE);  // as high as the HUD's figures
        EXPECT_EQ(line.red + line.green + line.blue, 3 * 255);
    }
    // A text is printed as it is, never read as a format.
    GameTextTable[602] = "100% %s %n";
    ShowMessageText(602, 0);
    HudMessagesStep(1.0f);
    Printed().clear();
    HudMessageBoxDraw();
    ASSERT_FALSE(Printed().empty());
    EXPECT_EQ(Printed()[0].text, "100% %s %n");
}

TEST_F(MessageTest, HintQueries) {
    EXPECT_EQ(HintCurrentId(), -1);
    ShowMessageText(619, 0);
    EXPECT_EQ(HintCurrentId(), 619);
    EXPECT_EQ(HintIsComplete(619), 0);
    HintSetComplete(619);
    EXPECT_EQ(HintIsComplete(619), 1);
    EXPECT_EQ(GameState.messagesShown, BitOf(619));
    HintSetComplete(700);  // no row: nothing
    EXPECT_EQ(GameState.messagesShown, BitOf(619));
    EXPECT_EQ(HintIsComplete(700), 0);

    // A hint the shop sells is available once owned (hint 0 is free, hint 5 is bought); another known
    // message always; an unknown id never.
    EXPECT_EQ(HintIsAvailable(ShopHintTexts[0]), 1);
    EXPECT_EQ(HintIsAvailable(ShopHintTexts[5]), 0);
    GameState.hintsBought |= 1u << 5;
    EXPECT_EQ(HintIsAvailable(ShopHintTexts[5]), 1);
    EXPECT_EQ(HintIsAvailable(600), 1);
    EXPECT_EQ(HintIsAvailable(700), 0);
}
