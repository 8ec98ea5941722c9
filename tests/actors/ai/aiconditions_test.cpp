// The engine's condition rows on a small level: the sample AI level of tests/support/ai2_file, a character,
// its opponent and the two players.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actors/ai/ai_parsed_level.h"
#include "actors/ai/aiconditions.h"
#include "actors/ai/aipath.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject_record.h"
#include "support/ai2_file.h"

namespace {

// Evaluates the script engine's condition rows against a fixed small scene and compares each
// result with a value worked out by hand. SetUp places a character, its opponent and two players
// in the loaded sample level and fills in the fields the rows read. Eval finds a row by name,
// parses its text if the row has a parser, and calls it. The two table tests ask each row twice,
// once for the character and once with none, as the level script does. Another test spoils one
// part of the scene at a time to reach the default results.
constexpr float MAXF = AI_MAXF;

// The members are public because the change functions in the defaults test reach them through a
// ConditionsTest reference. A derived test class may not use protected members of its base that
// way.
class ConditionsTest : public ::testing::Test {
public:
    enum { SELF, OPPONENT, PLAYER1, PLAYER2, OBJECTS };

    void SetUp() override {
        AISysGameHooksSet(nullptr);
        AIScriptRegistryReset();
        ASSERT_EQ(ai_.Load(Ai2Write(Ai2SampleLevel(14)).bytes), 1);
        level_ = ai_.level.get();
        objects_.reset(new GameObject[OBJECTS]{});
        // The character's pos is (1, 1, 0) but its aiPos is set to (1, 2, 0) below, so a result
        // tells which one a row measures from. Player 1 is sqrt(9 + 1) from pos, while "post" at
        // (2, 0, 0) is sqrt(1 + 4) from aiPos.
        const ZeVec3 places[OBJECTS] = {{1, 1, 0}, {1, 0.85f, 3}, {4, 0, 0}, {1, 0, -2}};
        for (int i = 0; i < OBJECTS; ++i) {
            // Indices start at 10 so that a place in this array cannot pass for an object's index:
            // player 2 is element 3 but occupancy bit 13.
            objects_[i].index = uint8_t(10 + i);
            objects_[i].pos = places[i];
            objects_[i].ai.gameObject = &objects_[i];
            objects_[i].ai.levelCharacterIndex = 0xff;
        }
        level_->player1 = &objects_[PLAYER1];
        level_->player2 = &objects_[PLAYER2];
        AICharacter& c = Self();
        c.aiPos = ZeVec3{1, 2, 0};
        c.opponent = c.nearestOpponent = &objects_[OPPONENT];
        // The opponent really stands about 3.0 away, so results of 7 and 6 show that the range
        // rows read these stored distances and do not measure.
        c.opponentDist = 7.0f;
        c.nearestOpponentDist = 6.0f;
        c.currentLocator = AILocatorFind(level_, "post");  // at (2, 0, 0)
        c.currentArea = AITriggerAreaFind(level_, "yard");
        c.levelCharacterIndex = 0;  // the guard's placement at (1, 0, 0)
        c.flags = AIF_OPPONENT_THREAT | AIF_PATH_BLOCKED;
        c.goalPos.flags = AIPOS_VALID;
        c.pathRecord.path = objects_[OPPONENT].ai.pathRecord.path = level_->pathSet->levelPath;
        c.instance.stateTimer = 2.5f;
        c.instance.interruptId = 5;
        AITriggerArea* gate = AITriggerAreaFind(level_, "gate");
        // The character is inside the gate although its current area is the yard. InTriggerArea
        // therefore gives 1 for "gate" and 0 when no text is given.
        gate->occupancy = Bit(SELF) | Bit(PLAYER2) | Bit(OPPONENT);
        gate->flags = AIAREA_BADDY_INSIDE;
        AITriggerAreaFind(level_, "yard")->occupancy = Bit(PLAYER1);
        AITriggerAreaFind(level_, "yard")->flags = AIAREA_GOODY_INSIDE;
    }
    void TearDown() override { AISysGameHooksSet(nullptr); }

    AICharacter& Self() { return objects_[SELF].ai; }
    // The 1 is widened before the shift, since shifting a plain int cannot reach the upper half of
    // a 64-bit occupancy word.
    uint64_t Bit(int i) const { return uint64_t(1) << objects_[i].index; }

    // The row's value for the argument text, parsed as a script's resolve would.
    float Eval(const char* row, const char* text, AICharacter* character) {
        const AIConditionDef* def = AIScriptConditionFind(row);
        EXPECT_NE(def, nullptr) << row;
        // No row in these tests is expected to give -999, so a missing name fails the comparison
        // as well.
        if (!def) return -999.0f;
        const intptr_t param = def->parse ? def->parse(level_, text) : 0;
        // Without a character the row still gets this character's script instance, which is why
        // Timer and InterruptID give the same value in both columns: they read the instance alone.
        AIScriptInstance* instance = character ? &character->instance : &Self().instance;
        return def->evaluate(level_, instance, character, text, param);
    }

    TestAILevel ai_;
    AISysLevel* level_ = nullptr;
    std::unique_ptr<GameObject[]> objects_;
};

struct Row {
    const char* name;
    const char* text;
    float withCharacter;
    float without;  // the level script's value (no character)
};

TEST_F(ConditionsTest, EveryRowMeasuresTheLevelAndTheCharacter) {
    const float root10 = std::sqrt(10.0f);
    // The two nearest-player rows pick different players. Player 2 is nearer to the character,
    // sqrt(1 + 4) against sqrt(10), but player 1 is nearer to "post", 2.0 against sqrt(1 + 4).
    const Row rows[] = {
        {"LocatorRange", "post", std::sqrt(5.0f), MAXF},
        {"LocatorRange", nullptr, std::sqrt(5.0f), MAXF},   // the current locator
        {"LocatorRange", "nosuch", std::sqrt(5.0f), MAXF},  // unknown: the current one
        {"LocatorRangeXZ", "post", 1.0f, MAXF},
        {"Timer", nullptr, 2.5f, 2.5f},
        {"GotLocator", nullptr, 1.0f, -1.0f},
        {"CurrentLocatorIs", "post", 1.0f, -1.0f},
        {"CurrentLocatorIs", "spare", 0.0f, -1.0f},
        {"InTriggerArea", "gate", 1.0f, -1.0f},
        {"InTriggerArea", nullptr, 0.0f, -1.0f},  // the current area, the yard
        {"PlayerRange", nullptr, std::sqrt(10.0f), MAXF},
        {"NearestPlayerRange", nullptr, std::sqrt(5.0f), MAXF},
        {"GotTriggerArea", nullptr, 1.0f, -1.0f},
        {"PlayerInTriggerArea", "gate", 0.0f, 0.0f},
        {"PlayerInTriggerArea", nullptr, 1.0f, 0.0f},  // the yard; the level script has no current area
        {"Player2InTriggerArea", "gate", 1.0f, 1.0f},
        {"EitherPlayerInTriggerArea", "gate", 1.0f, 1.0f},
        {"EitherPlayerInTriggerArea", "yard", 1.0f, 1.0f},
        {"BaddyInTriggerArea", "gate", 1.0f, 1.0f},
        {"BaddyInTriggerArea", "yard", 0.0f, 0.0f},
        {"GoodyInTriggerArea", "yard", 1.0f, 1.0f},
        {"GoodyInTriggerArea", "gate", 0.0f, 0.0f},
        {"OpponentInTriggerArea", "gate", 1.0f, -1.0f},
        {"OpponentInTriggerArea", "yard", 0.0f, -1.0f},
        {"GotOpponent", nullptr, 1.0f, -1.0f},
        {"OpponentIsAThreat", nullptr, 1.0f, -1.0f},
        {"OpponentOnSamePath", nullptr, 1.0f, -1.0f},
        {"OpponentRange", nullptr, 7.0f, MAXF},
        {"NearestOpponentRange", nullptr, 6.0f, MAXF},
        {"YawToOpponent", nullptr, 0.0f, -180.0f},  // straight ahead
        {"OpponentBelow", nullptr, 1.0f, -1.0f},    // 1.0 - 0.1 is above 0.85
        {"OriginRange", nullptr, 2.0f, 0.0f},
        {"OpponentToOrigin", nullptr, std::sqrt(9.0f + 0.85f * 0.85f), MAXF},
        {"PlayerToOrigin", nullptr, 3.0f, MAXF},
        {"OpponentToLocator", "post", std::sqrt(1.0f + 0.85f * 0.85f + 9.0f), -1.0f},
        {"OpponentToLocatorXZ", "post", root10, -1.0f},
        {"OpponentToLocatorY", "post", 0.85f, -1.0f},
        {"PlayerToLocator", "post", 2.0f, 2.0f},
        {"PlayerToLocator", nullptr, 2.0f, MAXF},
        {"NearestPlayerToLocator", "post", 2.0f, 2.0f},
        {"OnPath", nullptr, 1.0f, -1.0f},
        {"PathBlocked", nullptr, 1.0f, -1.0f},
        {"InterruptID", nullptr, 5.0f, 5.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + (row.text ? row.text : "(none)"));
        EXPECT_FLOAT_EQ(Eval(row.name, row.text, &Self()), row.withCharacter);
        EXPECT_FLOAT_EQ(Eval(row.name, row.text, nullptr), row.without);
    }
}

TEST_F(ConditionsTest, NodeRowsNameLevelPathNodesAndCountOnlyCharactersOnTheLevelPath) {
    AIPath* levelPath = level_->pathSet->levelPath;
    AIPath* lone = AIPathFind(level_, "lone");
    ASSERT_NE(lone, nullptr);
    AICharacter& player1 = objects_[PLAYER1].ai;
    AICharacter& player2 = objects_[PLAYER2].ai;
    // NodeRange measures from pos: (1, 1, 0) to (4, 1, 4) is sqrt(9 + 0 + 16) = 5, where aiPos
    // would give sqrt(26).
    Self().currentNode = 2;  // "far", at (4, 1, 4)
    player1.pathRecord.path = levelPath;
    player1.currentNode = 0;  // "start"
    // Player 2 stands on node 0 of another path: the same number, not the level path's "start".
    player2.pathRecord.path = lone;
    player2.currentNode = 0;
    const Row rows[] = {
        {"InLevelNode", "far", 1.0f, -1.0f},
        {"InLevelNode", "start", 0.0f, -1.0f},
        {"InLevelNode", "nosuch", 0.0f, -1.0f},
        {"PlayerInLevelNode", "start", 1.0f, 1.0f},
        {"PlayerInLevelNode", "far", 0.0f, 0.0f},
        {"EitherPlayerInLevelNode", "start", 1.0f, 1.0f},
        {"NodeRange", "far", 5.0f, MAXF},
        {"NodeRange", "nosuch", MAXF, MAXF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " " + row.text);
        EXPECT_FLOAT_EQ(Eval(row.name, row.text, &Self()), row.withCharacter);
        EXPECT_FLOAT_EQ(Eval(row.name, row.text, nullptr), row.without);
    }
    // With player 1 moved off "start", only player 2 still has node number 0, and on the wrong
    // path. Putting player 2 on the level path then makes the same number count.
    player1.currentNode = 1;
    EXPECT_FLOAT_EQ(Eval("EitherPlayerInLevelNode", "start", &Self()), 0.0f) << "node 0 of another path counted";
    player2.pathRecord.path = levelPath;
    EXPECT_FLOAT_EQ(Eval("EitherPlayerInLevelNode", "start", &Self()), 1.0f);
}

TEST_F(ConditionsTest, RowsWithoutWhatTheyMeasureGiveTheirDefaults) {
    struct Case {
        const char* name;
        const char* row;
        const char* text;
        std::function<void(ConditionsTest&)> change;
        float expected;
    };
    // Two cases sit on an edge. An opponent at height 0.95 is lower than the character at 1.0 but
    // not below 1.0 - 0.1 = 0.9, so it does not count as below. Two null paths are equal as
    // pointers, yet do not count as the same path.
    const Case cases[] = {
        {"no locator", "LocatorRange", nullptr, [](ConditionsTest& t) { t.Self().currentLocator = nullptr; }, MAXF},
        {"no game object", "LocatorRange", "post", [](ConditionsTest& t) { t.Self().gameObject = nullptr; }, MAXF},
        {"no player 1", "PlayerRange", nullptr, [](ConditionsTest& t) { t.level_->player1 = nullptr; }, MAXF},
        {"only player 1", "NearestPlayerRange", nullptr, [](ConditionsTest& t) { t.level_->player2 = nullptr; },
         std::sqrt(10.0f)},
        {"no players", "NearestPlayerRange", nullptr,
         [](ConditionsTest& t) { t.level_->player1 = t.level_->player2 = nullptr; }, MAXF},
        {"no opponent", "OpponentRange", nullptr, [](ConditionsTest& t) { t.Self().opponent = nullptr; }, MAXF},
        {"no opponent", "YawToOpponent", nullptr, [](ConditionsTest& t) { t.Self().opponent = nullptr; }, -180.0f},
        {"opponent to the right", "YawToOpponent", nullptr,
         [](ConditionsTest& t) {
             t.objects_[OPPONENT].pos = ZeVec3{3, 0, 0};
         },
         90.0f},
        {"turned towards it", "YawToOpponent", nullptr,
         [](ConditionsTest& t) {
             t.objects_[OPPONENT].pos = ZeVec3{3, 0, 0};
             // A full turn is 0x10000, so 0x4000 is 90 degrees. The opponent lies towards +x, 90
             // degrees from the +z that yaw 0 faces, and 90 - 90 leaves 0.
             t.objects_[SELF].yaw = 0x4000;
         },
         0.0f},
        {"opponent level", "OpponentBelow", nullptr, [](ConditionsTest& t) { t.objects_[OPPONENT].pos.y = 0.95f; },
         0.0f},
        {"no placement", "OriginRange", nullptr, [](ConditionsTest& t) { t.Self().levelCharacterIndex = 0xff; }, 0.0f},
        {"no placement", "OpponentToOrigin", nullptr, [](ConditionsTest& t) { t.Self().levelCharacterIndex = 0xff; },
         MAXF},
        {"no opponent", "OpponentToLocator", "post", [](ConditionsTest& t) { t.Self().opponent = nullptr; }, MAXF},
        {"no locator", "PlayerToLocator", "nosuch", [](ConditionsTest& t) { t.Self().currentLocator = nullptr; }, MAXF},
        {"opponent elsewhere", "OpponentOnSamePath", nullptr,
         [](ConditionsTest& t) { t.objects_[OPPONENT].ai.pathRecord.path = t.level_->pathSet->paths[1]; }, 0.0f},
        {"neither on a path", "OpponentOnSamePath", nullptr,
         [](ConditionsTest& t) { t.Self().pathRecord.path = t.objects_[OPPONENT].ai.pathRecord.path = nullptr; }, 0.0f},
        {"no threat", "OpponentIsAThreat", nullptr, [](ConditionsTest& t) { t.Self().flags = 0; }, 0.0f},
        {"off the path", "OnPath", nullptr, [](ConditionsTest& t) { t.Self().goalPos.flags = 0; }, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + ": " + c.name);
        // Each change damages the scene, so the level and the objects are built anew before it is
        // applied. Without this, a player or opponent removed by one case would be missing in the
        // next.
        SetUp();
        c.change(*this);
        EXPECT_FLOAT_EQ(Eval(c.row, c.text, &Self()), c.expected);
    }
}

TEST_F(ConditionsTest, RandomGivesANewValueAtEveryTest) {
    const float a = Eval("Random", nullptr, &Self());
    const float b = Eval("Random", nullptr, &Self());
    // A value drawn once and kept for the character would make the two equal. The checks below
    // allow 0.0 but not 1.0.
    EXPECT_NE(a, b);
    for (float v : {a, b}) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
    }
}

TEST_F(ConditionsTest, TheTableHoldsItsThirtyEightRowsInOrder) {
    const char* const names[] = {
        "LocatorRange",
        "LocatorRangeXZ",
        "Timer",
        "Random",
        "GotLocator",
        "CurrentLocatorIs",
        "InTriggerArea",
        "PlayerRange",
        "NearestPlayerRange",
        "InLevelNode",
        "PlayerInLevelNode",
        "EitherPlayerInLevelNode",
        "NodeRange",
        "GotTriggerArea",
        "PlayerInTriggerArea",
        "Player2InTriggerArea",
        "EitherPlayerInTriggerArea",
        "BaddyInTriggerArea",
        "GoodyInTriggerArea",
        "OpponentInTriggerArea",
        "GotOpponent",
        "OpponentIsAThreat",
        "OpponentOnSamePath",
        "OpponentRange",
        "NearestOpponentRange",
        "YawToOpponent",
        "OpponentBelow",
        "OriginRange",
        "OpponentToOrigin",
        "PlayerToOrigin",
        "OpponentToLocator",
        "OpponentToLocatorXZ",
        "OpponentToLocatorY",
        "PlayerToLocator",
        "NearestPlayerToLocator",
        "OnPath",
        "PathBlocked",
        "InterruptID",
    };
    int i = 0;
    for (; AISysConditionTable[i].name; ++i) {
        // This stops the test before names[i] is read past its 38 entries if the table has more
        // rows. The loop itself relies on the table ending with a null name.
        ASSERT_LT(i, 38);
        EXPECT_STREQ(AISysConditionTable[i].name, names[i]);
        // Eval calls evaluate without a check, so a row must have one, whereas parse may be null.
        EXPECT_NE(AISysConditionTable[i].evaluate, nullptr);
    }
    // The loop also ends early on a table that is too short; only this count catches that.
    EXPECT_EQ(i, 38);
}

}  // namespace
