// The story rows' HUD draws as the flow recorder hears them: the boss hearts each row shows while its
// variable says so, the counter icon rows, the countdowns of rows 77 and 112 and row 9's hint.
#include <cmath>
#include <string>
#include <vector>

#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "frontend/text/gametext.h"
#include "game/levels/episode1.h"
#include "game/levels/episode2.h"
#include "game/levels/episode3.h"
#include "game/levels/levelcontent.h"
#include "game/levels/story_fixture.h"
#include "game/world/gamestate.h"
#include "support/capture.h"

namespace {

class StoryHud : public StoryTest {
protected:
    // The values of the named note since the last clear, in order.
    std::vector<int> Noted(const std::string& step) const {
        std::vector<int> values;
        for (const auto& [name, value] : recorder.steps)
            if (name == step) values.push_back(value);
        return values;
    }
    // The row's 2D draw alone, heard afresh.
    std::vector<int> Drawn(int level, const std::string& step) {
        recorder.Clear();
        LevelTable[level].draw2D();
        return Noted(step);
    }
    // The level script's variables forgotten, as a new level's are.
    void ForgetVariables() {
        variables_.assign(variables_.size(), ScriptMessage{});
        variableTable_ = ScriptMessageTable{0, static_cast<int32_t>(variables_.size()), variables_.data()};
    }
    static void Start(int level) {
        if (LevelTable[level].init) LevelTable[level].init();
        if (LevelTable[level].modeStart) LevelTable[level].modeStart();
    }
};

TEST_F(StoryHud, EachBossRowShowsItsBossesHeartsOnlyWhileItsVariableIsOneAndTheBossLives) {
    struct Case {
        int level, bossType;
        const char* variable;
    };
    const Case cases[] = {
        {49, 8, "ShowHearts"},  {57, 7, "ShowHearts"}, {81, 14, "ShowHearts"},
        {90, 14, StoryContent.level90FightVar}, {98, 74, "ShowHearts"},
    };
    ReportCapture reports;  // row 57's mode start reports the turrets this scene lacks
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Load(c.level, {});
        ForgetVariables();
        GameObjectsUsed = 0;
        Start(c.level);
        GameObject* boss = Character(c.bossType);
        boss->health = 2;
        Frame(LevelTable[c.level]);
        EXPECT_EQ(Drawn(c.level, "HudBossHeartsDraw"), std::vector<int>{});
        SetVar(c.variable, 0.5f);
        Frame(LevelTable[c.level]);
        EXPECT_EQ(Drawn(c.level, "HudBossHeartsDraw"), std::vector<int>{});
        SetVar(c.variable, 1.0f);
        Frame(LevelTable[c.level]);
        EXPECT_EQ(Drawn(c.level, "HudBossHeartsDraw"), std::vector<int>{2});
        // A falling boss shows none.
        boss->lifeState = LIFE_DYING;
        EXPECT_EQ(Drawn(c.level, "HudBossHeartsDraw"), std::vector<int>{});
    }
}

TEST_F(StoryHud, Level114ShowsThePartnersHeartsInTheFinalFightOfAOnePlayerGame) {
    Load(114, {});
    Start(114);
    Member(0);
    GameObject* partner = Member(1);
    partner->health = 3;
    EXPECT_EQ(Drawn(114, "HudBossHeartsDraw"), std::vector<int>{});
    SetVar("FinalFight", 1.0f);
    EXPECT_EQ(Drawn(114, "HudBossHeartsDraw"), std::vector<int>{3});
    // Two players: the second is a player, not a partner to watch over.
    LeadCharacter2 = partner;
    EXPECT_EQ(Drawn(114, "HudBossHeartsDraw"), std::vector<int>{});
}

TEST_F(StoryHud, TheCounterRowsShowTheirTotalsCappedAndNothingWithoutATotal) {
    struct Row {
        int level;
        const char* total;
        const char* left;
        int cap;
    };
    const Row rows[] = {{41, "TotalGuards", "GuardsToRescue", 6},
                        {100, StoryContent.level100Counters[0], StoryContent.level100Counters[1], 3}};
    struct Case {
        float total, left;
        int shown;  // -1: no row drawn
    };
    const Case cases[] = {{0.0f, 0.0f, -1}, {-2.0f, 1.0f, -1}, {2.0f, 1.0f, 2}, {2.9f, 0.0f, 2},
                          {40.0f, 40.0f, 99}, {std::nanf(""), 1.0f, -1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.level);
        Load(row.level, {});
        Start(row.level);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.total);
            SetVar(row.total, c.total);
            SetVar(row.left, c.left);
            const int shown = c.shown == 99 ? row.cap : c.shown;
            EXPECT_EQ(Drawn(row.level, "HudIconRowDraw"), shown < 0 ? std::vector<int>{} : std::vector<int>{shown});
        }
    }
}

TEST_F(StoryHud, Level77CountsDownEachWholeSecondOnTheHudUntilThePlayersFall) {
    Load(77, {});
    LevelTable[77].init();
    LevelObjectSlots[0] = Object("cage");
    LevelTable[77].modeStart();
    Member(0);
    // Before the cage opens nothing is counted.
    std::vector<int> shown;
    while (LevelStep[0] == 0 && PlayTimers[0].time < 20.0f) {
        Frame(LevelTable[77]);
        const std::vector<int> drawn = Drawn(77, "HudCountdownDraw");
        if (LevelStep[0] == 0) {
            EXPECT_EQ(drawn, std::vector<int>{});
        }
        shown.insert(shown.end(), drawn.begin(), drawn.end());
    }
    ASSERT_EQ(LevelStep[0], 1);
    int frames = 0;
    while (LevelStep[0] == 1 && frames++ < 50 * 60) {
        Frame(LevelTable[77]);
        const std::vector<int> drawn = Drawn(77, "HudCountdownDraw");
        shown.insert(shown.end(), drawn.begin(), drawn.end());
    }
    // One draw a frame, the whole seconds left rounded up: 45 down to 1, each for about a second.
    std::vector<int> seconds;
    for (int value : shown)
        if (seconds.empty() || seconds.back() != value) seconds.push_back(value);
    std::vector<int> expected;
    for (int s = 45; s >= 1; --s) expected.push_back(s);
    EXPECT_EQ(seconds, expected);
    EXPECT_NEAR(static_cast<int>(shown.size()), 45 * 60, 2);
    // Fallen: no more counting.
    EXPECT_EQ(Drawn(77, "HudCountdownDraw"), std::vector<int>{});
}

TEST_F(StoryHud, Level112CountsDownInStagesOneAndTwoOnly) {
    LoadForces(112, {std::begin(StoryContent.level112Bonus), std::end(StoryContent.level112Bonus)});
    Member(0);
    LevelTable[112].init();
    recorder.Clear();
    LevelTable[112].modeStart();
    // The mode start resets the countdown: a draw with its reset word, showing nothing.
    EXPECT_EQ(Noted("HudCountdownDraw"), std::vector<int>{0});
    Frame(LevelTable[112]);
    EXPECT_EQ(Drawn(112, "HudCountdownDraw"), std::vector<int>{});
    SetVar("InControlRoom", 1.0f);
    Frame(LevelTable[112]);
    const float timer = Level112Timer();
    EXPECT_EQ(Drawn(112, "HudCountdownDraw"), std::vector<int>{static_cast<int>(std::ceil(timer))});
    // Into stage 3 (2 seconds left): no countdown on the HUD.
    int frames = 0;
    while (Level112Stage() < 3 && frames++ < 300 * 60) Frame(LevelTable[112]);
    ASSERT_EQ(Level112Stage(), 3);
    EXPECT_EQ(Drawn(112, "HudCountdownDraw"), std::vector<int>{});
}

TEST_F(StoryHud, Level9sHintShowsWhileTheHelperWaitsByTheFirstColumnNeverInFreePlay) {
    GameStateNew(&GameState);
    GameTextTable[629] = "a hint";
    struct Case {
        int freePlay;
        bool helperInArea;
        std::vector<int> shown;
    };
    const Case cases[] = {{0, true, {629}}, {1, true, {}}, {0, false, {}}};
    AITriggerArea* hint = Area("TollyHint");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freePlay);
        SCOPED_TRACE(c.helperInArea);
        HudMessagesReset();
        GameState.messagesShown = 0;
        FreePlay = c.freePlay;
        Load(9, {});
        GameObjectsUsed = 0;
        hint->occupancy = 0;
        LevelTable[9].init();
        LevelObject* column = Object("column1");
        LevelObjectSlots[0] = column;
        LevelTable[9].modeStart();
        GameObject* helper = Character(9);
        if (c.helperInArea) Enter(hint, helper);
        for (int i = 0; i < 3; ++i) Frame(LevelTable[9]);
        EXPECT_EQ(Noted("ShowMessageText"), c.shown);
        // The first column done: the hint goes and is never asked again.
        column->active = 1;
        Frame(LevelTable[9]);
        EXPECT_EQ(HintIsComplete(629), c.shown.empty() ? 0 : 1);
    }
    FreePlay = 0;
    GameTextTable[629] = nullptr;
    HudMessagesReset();
}

}  // namespace
