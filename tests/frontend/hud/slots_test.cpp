// The HUD's panel slots: easing and fading, the instant slot, what an arriving slot credits where, the
// completion actions, a full set of slots and the slots emptied at a mode start.
#include <cmath>

#include "actors/gameobject.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "hud_fixture.h"

namespace {

// Builds a flying slot that a test can adjust before adding it. Kind -1 carries a text rather than
// an icon, and player -1 belongs to nobody. Action -1 leaves the slot without a completion action,
// and fields not set here, such as the source and the callback, keep their defaults.
HudPanelSlot Coin(int kind, int player, int count, float duration = 0.6f) {
    HudPanelSlot slot{};
    slot.kind = static_cast<int16_t>(kind);
    slot.player = static_cast<int8_t>(player);
    slot.count = static_cast<uint16_t>(count);
    slot.duration = duration;
    slot.action = -1;
    slot.flags = HUDSLOT_EASE_IN | HUDSLOT_MOVE | HUDSLOT_DRAW_MOVE;
    slot.start = slot.drawStart = {0.0f, 0.0f, 1.0f};
    slot.end = {0.5f, 0.745f, 1.0f};
    slot.startScale = slot.endScale = 0.002f;
    slot.red = slot.green = slot.blue = 255;
    return slot;
}

}  // namespace

class SlotTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        StartAudio({"Counter", "ZD-Panel"});
        GameStateNew(&GameState);
        HudModeStart();
        players_[0].typeNumber = 0;
        players_[1].typeNumber = 1;
        // An icon of -1 and a bump of 1 are values an arrival changes, so a test can tell a
        // credited counter from an untouched one.
        for (GameObject& p : players_) {
            p.controlPtr = &p.control;
            p.control.counterIcon = -1;
            p.control.counterBump = 1.0f;
        }
        PlayerSlots[0] = &players_[0];
        PlayerSlots[1] = &players_[1];
        Play(2);  // a story level of area 0
    }
    // The slots are emptied while PlayerSlots still points at the players. The pointers are
    // cleared afterwards because players_ goes away with the fixture.
    void TearDown() override {
        HudPanelSlotsFlush();
        PlayerSlots[0] = PlayerSlots[1] = nullptr;
        HudTest::TearDown();
    }
    // Each update advances by the global FrameTime, so a test whose result depends on a duration
    // sets FrameTime first.
    static void Frames(int count) {
        for (int i = 0; i < count; ++i) HudPanelSlotsUpdate();
    }
    int Active() const {
        int n = 0;
        // Adding up the flags gives a count because an occupied slot holds 1 there.
        for (int i = 0; i < HUD_PANEL_SLOTS; ++i) n += HudPanelSlots()[i].active;
        return n;
    }
    GameObject players_[2]{};
};

TEST_F(SlotTest, EasingsAndTheFade) {
    struct Case {
        uint16_t flags;
        float e[4];  // at k = 0, 0.25, 0.5, 1
    };
    // Ease in is 1 - cos(k * 90 degrees) and ease out is sin(k * 90 degrees): at k = 0.25 that is
    // 1 - 0.9239 = 0.0761 and 0.3827. Rise and fall is sin(k * 180 degrees), back at 0 when k = 1,
    // and fall and rise is 1 minus that.
    const Case cases[] = {
        {0, {0.0f, 0.25f, 0.5f, 1.0f}},
        {HUDSLOT_EASE_IN, {0.0f, 0.0761205f, 0.2928932f, 1.0f}},
        {HUDSLOT_EASE_IN | HUDSLOT_EASE_OUT, {0.0f, 0.0761205f, 0.2928932f, 1.0f}},  // the first set wins
        {HUDSLOT_EASE_OUT, {0.0f, 0.3826834f, 0.7071068f, 1.0f}},
        {HUDSLOT_RISE_FALL, {0.0f, 0.7071068f, 1.0f, 0.0f}},
        {HUDSLOT_FALL_RISE, {1.0f, 0.2928932f, 0.0f, 1.0f}},
    };
    const float ks[4] = {0.0f, 0.25f, 0.5f, 1.0f};
    for (const Case& c : cases)
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(HudSlotEase(c.flags, ks[i]), c.e[i], 1e-5f) << c.flags << " " << ks[i];
    EXPECT_FLOAT_EQ(HudSlotFadeAlpha(0.4f), 128.0f);
    // The alpha is held at 128 early in the flight and then falls in a line: 0.75 gives 64 and 1
    // gives 0, a slope that starts from 128 at the half.
    EXPECT_FLOAT_EQ(HudSlotFadeAlpha(0.75f), 64.0f);
    EXPECT_FLOAT_EQ(HudSlotFadeAlpha(1.0f), 0.0f);
}

TEST_F(SlotTest, AnInstantSlotArrivesAtItsFirstUpdateAndFreesItselfAtTheNext) {
    HudPanelSlot slot = Coin(220, 0, 10);
    slot.flags |= HUDSLOT_INSTANT;
    ASSERT_EQ(HudPanelSlotAdd(slot), 0);
    // Adding the slot credits nothing, even with the instant flag; the credit belongs to the
    // update.
    EXPECT_EQ(players_[0].control.collected, 0u);
    Frames(1);
    EXPECT_EQ(players_[0].control.collected, 10u);
    EXPECT_EQ(Active(), 1);
    // The arrived slot stays active for one more update. That second update frees it and must not
    // credit the ten coins again.
    Frames(1);
    EXPECT_EQ(Active(), 0);
    EXPECT_EQ(players_[0].control.collected, 10u);
}

TEST_F(SlotTest, ACoinArrivesWhenItsDurationRunsOut) {
    // Steps of 0.1 s against a duration of 0.6 s make the sixth update the arrival.
    FrameTime = 0.1f;
    HudPanelSlotAdd(Coin(224, 1, 100));
    Frames(5);
    EXPECT_EQ(players_[1].control.collected, 0u);
    // Half way the move is eased in.
    const HudPanelSlot& flying = HudPanelSlots()[0];
    // After five of six steps k is 5/6, so the ease is 1 - cos(75 degrees) = 0.741. From x 0 to x
    // 0.5 that puts the coin at about 0.371.
    EXPECT_NEAR(flying.current.x, 0.5f * (1.0f - std::cos(5.0f / 6.0f * 1.5707964f)), 1e-4f);
    Frames(1);
    EXPECT_EQ(players_[1].control.collected, 100u);
    EXPECT_EQ(players_[1].control.counterIcon, 224);
    EXPECT_FLOAT_EQ(players_[1].control.counterBump, 1.5f);
    EXPECT_FLOAT_EQ(HudCounters.coinShow, 1.5f);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"Counter"}));
}

TEST_F(SlotTest, WhatAnArrivalCreditsWhere) {
    struct Case {
        int level;  // 2 story, 123 hub, 126 status
        int kind, player, count;
        int counter0, counter1;  // the players' counters after
        int counterIcon0;
        int total;    // the coin total after (from 1000)
        int hubIcon0;
        bool counterSound;
    };
    // In the story level the coins go to the player's own counter; in levels 123 and 126 they go
    // to the saved total and the counters stay at 0. A slot without a player or with a count of 0
    // credits nothing and makes no sound. The hub icon depends on the kind: 220 gives 217, 224
    // gives 218, 228 gives 219.
    const Case cases[] = {
        {2, 220, 0, 10, 10, 0, 220, 1000, 0, true},
        {2, 228, 1, 10, 0, 10, -1, 1000, 0, true},
        {2, -1, 0, 10, 10, 0, -1, 1000, 0, true},  // a text keeps the counter's icon
        {2, 220, -1, 10, 0, 0, -1, 1000, 0, false},
        {2, 220, 0, 0, 0, 0, -1, 1000, 0, false},
        {123, 220, 0, 10, 0, 0, -1, 1010, 217, true},
        {123, 224, 0, 10, 0, 0, -1, 1010, 218, true},
        {123, 228, 1, 10, 0, 0, -1, 1010, 0, true},
        {123, 235, 0, 10, 0, 0, -1, 1010, 0, true},  // other kinds leave the hub icon
        {126, 228, 0, 10, 0, 0, -1, 1010, 219, true},
        {126, 220, -1, 10, 0, 0, -1, 1000, 0, false},
    };
    for (const Case& c : cases) {
        Play(c.level);
        HudModeStart();
        HudCounters.hubIcon[0] = HudCounters.hubIcon[1] = 0;
        // The counters are reset after HudModeStart, since a mode start can itself credit coins
        // still in flight.
        for (GameObject& p : players_) {
            p.control.collected = 0;
            p.control.counterIcon = -1;
        }
        GameState.coinTotal = 1000;
        flow_.Clear();
        HudPanelSlot slot = Coin(c.kind, c.player, c.count);
        slot.flags |= HUDSLOT_INSTANT;
        HudPanelSlotAdd(slot);
        // The first update credits the slot and the second frees it, so the next row starts with
        // an empty set.
        Frames(2);
        const std::string what = std::to_string(c.level) + " kind " + std::to_string(c.kind) + " player " +
                                 std::to_string(c.player) + " count " + std::to_string(c.count);
        EXPECT_EQ(static_cast<int>(players_[0].control.collected), c.counter0) << what;
        EXPECT_EQ(static_cast<int>(players_[1].control.collected), c.counter1) << what;
        EXPECT_EQ(players_[0].control.counterIcon, c.counterIcon0) << what;
        EXPECT_EQ(GameState.coinTotal, c.total) << what;
        EXPECT_EQ(HudCounters.hubIcon[0], c.hubIcon0) << what;
        EXPECT_EQ(Sounds().size(), c.counterSound ? 1u : 0u) << what;
    }
    // The total stops at its largest value.
    Play(123);
    // Ten coins on INT32_MAX - 5 would pass the limit by five, so the sum has to be capped instead
    // of overflowing. The hub level is needed here because a story level leaves the total alone.
    GameState.coinTotal = INT32_MAX - 5;
    HudPanelSlot slot = Coin(220, 0, 10);
    slot.flags |= HUDSLOT_INSTANT;
    HudPanelSlotAdd(slot);
    Frames(1);
    EXPECT_EQ(GameState.coinTotal, INT32_MAX);
}

TEST_F(SlotTest, APieceRaisesTheFoundCountUpToTheAreasBest) {
    // Three pieces arrive against a best of 2, so the third leaves the count at 2 but still plays
    // its sound.
    GameState.areas[0].piecesCollected = 2;
    for (int i = 0; i < 3; ++i) {
        HudPanelSlot slot = Coin(234, -1, 0);
        slot.flags |= HUDSLOT_INSTANT;
        HudPanelSlotAdd(slot);
        Frames(1);
    }
    EXPECT_EQ(HudCounters.piecesFound, 2);
    EXPECT_FLOAT_EQ(HudCounters.pieceBump, 2.0f);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"ZD-Panel", "ZD-Panel", "ZD-Panel"}));
    // Without a piece record (the hub) nothing is counted.
    Play(123);
    HudModeStart();
    HudPanelSlot slot = Coin(234, -1, 0);
    slot.flags |= HUDSLOT_INSTANT;
    HudPanelSlotAdd(slot);
    Frames(1);
    // The count was 2 before, so 0 shows both that the new mode cleared it and that the arrival
    // added nothing.
    EXPECT_EQ(HudCounters.piecesFound, 0);
}

TEST_F(SlotTest, CompletionActionsRunOnceWhenTheSlotIsDone) {
    HudPanelSlot end = Coin(-1, -1, 0, 0.1f);
    end.action = HUDSLOT_END_LEVEL;
    FrameTime = 0.05f;
    HudPanelSlotAdd(end);
    // A static can be used by a lambda without captures. It is set to 0 separately because it
    // keeps its value if the test runs again.
    static int doneCalls;
    doneCalls = 0;
    HudPanelSlot scene = Coin(-1, -1, 0, 0.1f);
    scene.action = 5;  // a cut scene this level lacks: nothing plays
    scene.onDone = [](HudPanelSlot*) { ++doneCalls; };
    HudPanelSlotAdd(scene);
    // Two steps of 0.05 s use up the 0.1 s, yet the actions wait for the third update, the one
    // that frees the slots.
    Frames(2);
    EXPECT_EQ(NextLevel, -1);
    EXPECT_EQ(doneCalls, 0);
    Frames(1);
    EXPECT_NE(NextLevel, -1);
    EXPECT_EQ(LevelFinished, 1);
    EXPECT_EQ(doneCalls, 1);
    // Putting NextLevel back to -1 makes a second run of the end action visible in the frames that
    // follow.
    NextLevel = -1;
    Frames(3);
    EXPECT_EQ(NextLevel, -1);
    EXPECT_EQ(doneCalls, 1);
    EXPECT_EQ(Active(), 0);
}

TEST_F(SlotTest, AFullSetAndAModeStartCreditAtOnce) {
    for (int i = 0; i < HUD_PANEL_SLOTS; ++i) ASSERT_EQ(HudPanelSlotAdd(Coin(220, 0, 1)), i);
    // These slots belong to player 0 but do not have the counter as their source, so the wait
    // ignores them.
    EXPECT_EQ(HudPanelWait(HUDSLOT_SOURCE_COUNTER, 0), 0);
    // A refused slot returns -1 but its coins are credited on the spot, 2 * 10 = 20 before any
    // update. The two refusals make one report.
    EXPECT_EQ(HudPanelSlotAdd(Coin(220, 0, 10)), -1);
    EXPECT_EQ(HudPanelSlotAdd(Coin(220, 0, 10)), -1);
    EXPECT_EQ(players_[0].control.collected, 20u);
    EXPECT_EQ(reports.Count("HudPanelSlotAdd"), 1) << reports.All();
    // The mode start empties the slots: the 64 coins in flight are credited, not lost.
    HudModeStart();
    // 20 coins from the refused slots plus one from each of the 64 in flight.
    EXPECT_EQ(players_[0].control.collected, 84u);
    EXPECT_EQ(Active(), 0);
}

TEST_F(SlotTest, ASlotFollowingItsPlayersCounterAndTheWait) {
    HudPanelSlot slot = Coin(228, 1, 5000);
    slot.source = HUDSLOT_SOURCE_COUNTER;
    // An end far off the screen shows whether the update replaced it with the counter's place.
    slot.end.x = -3.0f;
    HudPanelSlotAdd(slot);
    HudPanelSlot other = Coin(228, -1, 0);
    other.source = HUDSLOT_SOURCE_COUNTER;
    other.end.x = -3.0f;
    HudPanelSlotAdd(other);
    // The wait is kept per player: the slot of player 1 does not hold player 0, and neither does
    // the slot without a player.
    EXPECT_EQ(HudPanelWait(HUDSLOT_SOURCE_COUNTER, 1), 1);
    EXPECT_EQ(HudPanelWait(HUDSLOT_SOURCE_COUNTER, 0), 0);
    Frames(1);
    EXPECT_FLOAT_EQ(HudPanelSlots()[0].end.x, HudCounterX(1));
    EXPECT_FLOAT_EQ(HudPanelSlots()[1].end.x, -3.0f);  // no player: the source is ignored
}
