// The condition rows and their parameter parsers: each parser with a good, an unknown and no name, the
// rows' answers for a character and their defaults in a level script, a group leader that lives on in
// its members, and the arena sector of the boss that runs away.
#include <cmath>
#include <functional>

#include "actors/ai/aigroup.h"
#include "actors/control.h"
#include "actors/gameai/gameai_fixture.h"
#include "actors/gameai/gameaiscript.h"
#include "engine/core/zemath.h"
#include "game/cutscene/cut.h"
#include "game/objects/levelsave.h"
#include "game/world/areainfo.h"
#include "game/world/levelinfo.h"

namespace {

// Calls condition functions and their parameter parsers directly, without running a script, and
// compares the numbers they answer. A parser turns a word into an integer or a pointer; a
// condition later receives that value as its parameter, which P and Eval imitate here. The fixture
// points the world at its own level and save record, and the cases write into shared object
// records and global words, so state has to be rebuilt between cases. The remaining tests walk the
// whole condition table as a level script would, then look at a group's life state and at a sector
// measured around an arena centre.
class GameAICond : public GameAITest {
protected:
    // The cases write the save record, the area flag word and the live-set mask, and the last two
    // are globals. Zeroing them here keeps one case's bits from answering for the next.
    void SetUp() override {
        GameAITest::SetUp();
        WorldInfo->ai = &level;
        record = LevelSaveRecord{};
        WorldInfo->saveRecord = &record;
        AreaFlagWord = 0;
        GameObjectsLiveSetMask = 0;
    }
    // Undoes what SetUp and the tests hung on the world before the base class tears down.
    // CurrentAreaInfo matters most: the parser test points it at a local variable that no longer
    // exists once the test body has returned.
    void TearDown() override {
        WorldInfo->ai = nullptr;
        WorldInfo->saveRecord = nullptr;
        CurrentAreaInfo = nullptr;
        GameAITest::TearDown();
    }
    using Parser = intptr_t (*)(AISysLevel*, const char*);
    using Condition = float (*)(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t);
    // A negative object index stands for a level script: the row then gets a null instance.
    // Otherwise the instance and the character both come from the same table record, as they would
    // for a running script.
    float Eval(Condition condition, int object, intptr_t param = 0, const char* text = nullptr) {
        return condition(&level, object < 0 ? nullptr : &table[object].ai.instance, Ai(object), text, param);
    }
    // Lets pointers and plain numbers share one integer column, both as expected parser answers
    // and as condition parameters.
    static intptr_t P(const void* pointer) { return reinterpret_cast<intptr_t>(pointer); }
    LevelSaveRecord record;
};

TEST_F(GameAICond, ParsersAnswerGoodUnknownAndMissingNames) {
    struct Case {
        const char* what;
        Parser parser;
        const char* text;
        intptr_t expected;
    };
    // The level parser answers the position in this list, not the level's number: the file name of
    // level 7 gives 1. No length is stored beside the list in the area, only the closing -1.
    const int16_t levels[] = {3, 7, -1};
    AreaInfo area{};
    area.levels = levels;
    CurrentAreaInfo = &area;
    // The case table below reads the file name through this pointer while it is being built, so a
    // missing level must stop the test here.
    ASSERT_NE(LevelInfoGet(7), nullptr);
    // What "no such name" looks like depends on the parser: 0 where the answer is a pointer or a
    // mask, -1 where it is an index. Flag numbers become bits, so "0" gives 1, and "31" gives
    // 0x80000000 without sign extension when intptr_t has 64 bits; "32" and "-1" give no bit. Sets
    // stop sooner: "7" gives 0x80 and "8" gives 0. For the force count "InRange" is 2 and adding
    // "throwable" makes 3.
    const Case cases[] = {
        {"C good", GameAIParseCharacter, "guard", P(&table[GUARD])},
        {"C unknown", GameAIParseCharacter, "nobody", 0},
        {"C none", GameAIParseCharacter, nullptr, 0},
        {"K good", GameAIParseCategory, "blaster", 2},
        {"K whole word only", GameAIParseCategory, "Vantors", -1},
        {"K none", GameAIParseCategory, nullptr, -1},
        {"Y good", GameAIParseTypeName, "TYPE005", 5},
        {"Y unknown", GameAIParseTypeName, "nosuch", -1},
        {"Y none", GameAIParseTypeName, nullptr, -1},
        {"S baddie", GameAIParseSide, "baddie", -1},
        {"S goody", GameAIParseSide, "Goody", 1},
        {"S other", GameAIParseSide, "ghost", 0},
        {"S none", GameAIParseSide, nullptr, 0},
        {"G -1", GameAIParseFlag, "-1", 0},
        {"G 0", GameAIParseFlag, "0", 1},
        {"G 31", GameAIParseFlag, "31", P(nullptr) + intptr_t(0x80000000u)},
        {"G 32", GameAIParseFlag, "32", 0},
        {"G none", GameAIParseFlag, nullptr, 0},
        {"E 7", GameAIParseSet, "7", 0x80},
        {"E 8", GameAIParseSet, "8", 0},
        {"N both", GameAIParseForceCount, "throwable_inrange", 3},
        {"N in range", GameAIParseForceCount, "InRange", 2},
        {"N none", GameAIParseForceCount, nullptr, 0},
        {"V good", GameAIParseNumber, "12", 12},
        {"V none", GameAIParseNumber, nullptr, 0},
        {"W good", GameAIParseLocator, "post_1", P(&locators[1])},
        {"W unknown", GameAIParseLocator, "post_2", 0},
        {"X none", GameAIParseLocatorNamed, nullptr, 0},
        {"L good", GameAIParseLevel, LevelInfoGet(7)->file, 1},
        {"L unknown", GameAIParseLevel, "nolevel", -1},
        {"L none", GameAIParseLevel, nullptr, -1},
        {"I unknown", GameAIParseCutSceneId, "nocut", -1},
        {"M no store", GameAIParseMessage, "counter", 0},
        {"B no terrain", GameAIParseSurface, "lift", -1},
        {"O none", GameAIParseLevelObject, nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.parser(&level, c.text), c.expected) << c.what;

    // A level that is not the current world's is answered with none.
    AISysLevel other = level;
    // The copy has the same contents, so only its address differs from WorldInfo->ai. "guard" and
    // "post_1" were found above and must now give 0.
    EXPECT_EQ(GameAIParseCharacter(&other, "guard"), 0);
    EXPECT_EQ(GameAIParseLocator(&other, "post_1"), 0);
    EXPECT_EQ(GameAIParseSurface(&other, "lift"), -1);
}

TEST_F(GameAICond, RowsAnswerForTheirCharacter) {
    struct Case {
        const char* what;
        Condition condition;
        int runner;
        intptr_t param;
        const char* text;
        // Runs after the fixture's SetUp and just before the row is evaluated, so it sees fresh
        // records.
        std::function<void()> setUp;
        float expected;
    };
    // Captured once by the lambdas and stored in the parameters, although SetUp runs again for
    // each case. This holds only while the table keeps its records at the same addresses.
    GameObject& guard = table[GUARD];
    // A named character in the parameter takes the place of the runner: with PLAIN running and
    // guard on screen, naming guard gives 1, while a parameter of 0 asks about PLAIN and gives 0.
    // Two rows differ in how they widen a negative value: a hover phase of -1 reads as the byte
    // 255, but hit points of -3 stay -3.
    const Case cases[] = {
        {"active", GameAICondActive, GUARD, 0, nullptr, [&] { guard.ai.spawnState = AISPAWN_IN_PLAY; }, 1.0f},
        {"not yet active", GameAICondActive, GUARD, 0, nullptr, [] {}, 0.0f},
        {"on screen named", GameAICondIsOnScreen, PLAIN, P(&guard), nullptr, [&] { guard.onScreen = 1; }, 1.0f},
        {"on screen self", GameAICondIsOnScreen, PLAIN, 0, nullptr, [&] { guard.onScreen = 1; }, 0.0f},
        {"same platform as player", GameAICondOnSameObjectAsPlayer, GUARD, 0, nullptr,
         [&] {
             // The two stand on the platform through different fields, guard by groundContact and
             // the player by onObject. Sharing platform 4 then makes the answer 1.
             guard.groundContact = table[PLAYER1].onObject = 1;
             guard.platformId = table[PLAYER1].platformId = 4;
         },
         1.0f},
        {"no platform is not the same", GameAICondOnSameObjectAsPlayer, GUARD, 0, nullptr,
         [&] { guard.groundContact = table[PLAYER1].groundContact = 1; }, 0.0f},
        {"hit timer", GameAICondBeenHit, GUARD, 0, nullptr, [&] { guard.hitTimer = 0.1f; }, 1.0f},
        {"just hit", GameAICondBeenHit, GUARD, 0, nullptr, [&] { guard.flagsA = GOA_JUST_HIT; }, 1.0f},
        {"hover phase as a byte", GameAICondHoverPhase, GUARD, 0, nullptr, [&] { guard.control.actionPhase = -1; },
         255.0f},
        {"hit points signed", GameAICondHitPoints, PLAIN, P(&guard), nullptr, [&] { guard.health = -3; }, -3.0f},
        {"blocking 28", GameAICondBlocking, GUARD, 0, nullptr, [&] { guard.control.action = 28; }, 1.0f},
        {"context", GameAICondContext, GUARD, 0, nullptr, [&] { guard.control.action = 36; }, 36.0f},
        {"big jump under way", GameAICondBigJumpComplete, GUARD, 0, nullptr, [&] { guard.control.action = 36; }, 0.0f},
        {"I am by name", GameAICondIAm, GUARD, P(&guard), "guard", [] {}, 1.0f},
        {"I am by type name", GameAICondIAm, CREATURE_A, 0, "TYPE005", [] {}, 1.0f},
        {"I am not", GameAICondIAm, CREATURE_B1, P(&guard), "type005", [] {}, 0.0f},
        {"I am a", GameAICondIAmA, CREATURE_A, TYPE_A, nullptr, [] {}, 1.0f},
        {"I am a unknown", GameAICondIAmA, CREATURE_A, -1, nullptr, [] {}, 0.0f},
        {"side baddie", GameAICondSide, GUARD, -1, nullptr, [&] { guard.kindFlags |= GOK_BADDIE; }, 1.0f},
        {"side good", GameAICondSide, GUARD, 1, nullptr, [] {}, 1.0f},
        {"side neutral word tests neutral", GameAICondSide, GUARD, 0, nullptr, [&] { guard.kindFlags |= GOK_NEUTRAL; },
         1.0f},
        {"party", GameAICondIAmAPartyCharacter, PLAYER2, 0, nullptr, [] {}, 1.0f},
        {"either player", GameAICondEitherPlayerIs, -1, P(&table[PLAYER1]), nullptr, [] {}, 1.0f},
        {"flag 3", GameAICondCheckFlag, GUARD, 0x8, nullptr, [&] { record.characterFlags[GUARD] = 0x8; }, 1.0f},
        {"flag 9 never", GameAICondCheckFlag, GUARD, 0x200, nullptr, [&] { record.characterFlags[GUARD] = 0xff; },
         0.0f},
        {"level flag 31", GameAICondCheckLevelFlag, -1, intptr_t(0x80000000u), nullptr,
         [&] { record.levelFlags = 0x80000000u; }, 1.0f},
        {"area flag", GameAICondCheckAreaFlag, -1, 0x4, nullptr, [] { AreaFlagWord = 0x4; }, 1.0f},
        {"set alive", GameAICondIsSetAlive, GUARD, 0x2, nullptr, [] { GameObjectsLiveSetMask = 0x3; }, 1.0f},
        {"set alive needs a character", GameAICondIsSetAlive, -1, 0x2, nullptr, [] { GameObjectsLiveSetMask = 0x3; },
         0.0f},
        {"baddies counted", GameAICondNumBaddies, -1, 0, nullptr,
         [&] {
             // Two baddies are marked, but the second loses GOS_ACTIVE, so the count is 1.
             guard.kindFlags |= GOK_BADDIE;
             table[CREATURE_A].kindFlags |= GOK_BADDIE;
             table[CREATURE_A].stateFlags &= ~GOS_ACTIVE;
         },
         1.0f},
        {"cut scene any", GameAICondCutScenePlaying, -1, -1, nullptr, [] { CutScenePlayingIds[1] = 4; }, 1.0f},
        {"cut scene other", GameAICondCutScenePlaying, -1, 5, nullptr, [] { CutScenePlayingIds[1] = 4; }, 0.0f},
        {"cut scene id out of range", GameAICondCutSceneStarted, -1, 96, nullptr, [] {}, 0.0f},
        {"stuck jump", GameAICondStuckDontJumpNow, GUARD, 0, nullptr, [&] { guard.ai.flags = AIF_NO_STUCK_JUMP; },
         1.0f},
        {"respawn locator", GameAICondRespawnLocatorIs, GUARD, P(&locators[0]), nullptr,
         [&] { guard.ai.respawnLocator = &locators[0]; }, 1.0f},
        {"override named", GameAICondAIOverrideControl, -1, P(&guard), nullptr,
         [&] { guard.stateFlags |= GOS_SCRIPT_OVERRIDE; }, 1.0f},
        {"angle from player", GameAICondAngleFromPlayerToMe, GUARD, 0, nullptr,
         [&] {
             // Bearings run from +z towards +x, so a guard due +x lies at 90 degrees.
             guard.pos = {2.0f, 0.0f, 0.0f};
         },
         90.0f},
        {"sideways on the sock, across its yaw", GameAICondSockXDistanceToPlayer, GUARD, 0, nullptr,
         [&] {
             // Both on the rail point at the origin, where the sock runs along +x (yaw a quarter turn) and
             // is pitched an eighth of a turn: the player, three units along +z, is 3 across the sock.
             for (GameObject* o : {&guard, &table[PLAYER1]}) {
                 o->railPos.sock = 0;
                 o->railPos.angles[0] = 0x2000;
                 o->railPos.angles[1] = 0x4000;
             }
             // Turning the offset (0, 0, 3) back by the sock's quarter turn gives x = -3, hence
             // the negative answer.
             table[PLAYER1].pos = {0.0f, 0.0f, 3.0f};
         },
         -3.0f},
        {"freeze", GameAICondUsingForceFreeze, GUARD, 0, nullptr, [&] { guard.control.frozenTarget = &table[PLAIN]; },
         1.0f},
    };
    for (const Case& c : cases) {
        // The framework has already run SetUp once before the body, so the first pass runs it
        // twice in a row; it must stay repeatable.
        SetUp();
        c.setUp();
        EXPECT_FLOAT_EQ(Eval(c.condition, c.runner, c.param, c.text), c.expected) << c.what;
        // This fixture's SetUp leaves the playing ids alone, so the 4 written by a cut-scene case
        // is removed here; -1 marks a free slot.
        CutScenePlayingIds[0] = CutScenePlayingIds[1] = -1;
        TearDown();
    }
    SetUp();  // the fixture's own tear-down follows
}

TEST_F(GameAICond, ALevelScriptGetsEachRowsDefault) {
    // Without lead characters, a row cannot fall back on a player when it has no character of its
    // own.
    LeadCharacter = LeadCharacter2 = nullptr;
    // These rows are left out because their answer can come from the world's state rather than
    // from a fixed default.
    const char* worldReaders[] = {"NumBaddies", "NumForceObjects", "RaceLap",        "CurrentHintId",     "CameraYRot",
                                  "InMiniCut",  "DropBackInTimer", "RigidAnimFrame", "ObstacleChainPhase"};
    // Starts at row 1 and stops at the row without a name, which ends the table.
    for (int row = 1; GameAIConditionTable[row].name; ++row) {
        const char* name = GameAIConditionTable[row].name;
        bool skip = false;
        for (const char* reader : worldReaders) skip = skip || std::strcmp(reader, name) == 0;
        if (skip) continue;
        float expected = 0.0f;
        // The exceptions to 0 are picked by position in the table, so inserting or moving a row
        // means adjusting these numbers too.
        if (row == 54 || row == 72 || row == 73) expected = -1.0f;
        if (row == 86) expected = 1.0f;
        EXPECT_EQ(GameAIConditionTable[row].evaluate(&level, nullptr, nullptr, nullptr, 0), expected) << name;
    }
}

TEST_F(GameAICond, AGroupLeaderLivesOnInItsMembers) {
    AIGroup group{};
    group.leader = &table[LEADER];
    // Only the member slot is filled in, not a member count, so the answer has to come from the
    // pointers.
    group.members[0] = &table[CREATURE_B1];
    table[LEADER].ai.group = &group;
    table[LEADER].lifeState = LIFE_DEAD;
    EXPECT_EQ(Eval(GameAICondIsAlive, -1, P(&table[LEADER])), 1.0f);
    // Dying already counts as not alive, so with its last member dying the dead leader stops
    // answering for the group.
    table[CREATURE_B1].lifeState = LIFE_DYING;
    EXPECT_EQ(Eval(GameAICondIsAlive, -1, P(&table[LEADER])), 0.0f);
    // Without a group the leader's own life state decides.
    table[LEADER].ai.group = nullptr;
    table[LEADER].lifeState = LIFE_ALIVE;
    EXPECT_EQ(Eval(GameAICondIsAlive, -1, P(&table[LEADER])), 1.0f);
    EXPECT_EQ(Eval(GameAICondIsAlive, -1, 0), 0.0f);
}

TEST_F(GameAICond, TheBossRunsFromAPlayerInsideItsSector) {
    // The boss stands due +x of the arena's centre (bearing a quarter turn); a player at the given angle
    // past that bearing and radius.
    const float cx = 5.5f, cz = 3.65f;
    table[LEADER].at = {cx + 3.0f, 0.0f, cz};
    struct Case {
        float degrees, radius;
        // The pairs bracket the limits: between 19 and 21 degrees past the boss's bearing, and
        // between radius 4.9 and 5.1. The sector is not symmetrical, since 90 degrees on the other
        // side is still inside.
        bool runs;
    } cases[] = {
        {19.0f, 4.0f, true}, {21.0f, 4.0f, false}, {10.0f, 4.9f, true}, {10.0f, 5.1f, false}, {-90.0f, 4.0f, true}};
    for (const Case& c : cases) {
        // For 19 degrees at radius 4 the angle is 109 degrees, which puts the player near (9.28,
        // 0, 2.35).
        const float angle = (90.0f + c.degrees) * 3.14159265f / 180.0f;
        table[PLAYER1].at = {cx + c.radius * std::sin(angle), 0.0f, cz + c.radius * std::cos(angle)};
        EXPECT_EQ(Eval(GameAICondDruzzShouldRunAway, LEADER), c.runs ? 1.0f : 0.0f)
            << c.degrees << " degrees at " << c.radius;
    }
    // The last case left player 1 inside the sector, so the 0 comes from the empty slot and not
    // from the distance.
    PlayerSlots[0] = nullptr;
    EXPECT_EQ(Eval(GameAICondDruzzShouldRunAway, LEADER), 0.0f);
}

}  // namespace
