// The value rows: sides, flags of characters, levels and areas, speeds, hit points, leash modes, the
// hover phase, the free-play character change and the respawn locators.
#include <cfloat>

#include "actors/gameai/gameai_fixture.h"
#include "actors/gameai/gameaivalues.h"
#include "game/objects/levelsave.h"
#include "support/capacity_cases.h"

namespace {

// Runs script rows that change a character's or the level's values and checks the exact fields,
// flag words and pad bits they leave. A test calls Run with a row, the table index of the object
// whose script runs it (-1 for a level script) and the words of the script line, then reads the
// table. The rows also write through WorldInfo and to globals, so SetUp hooks in a cleared save
// record and zeroes the area flags and default leash radius. Steps within a test often build on
// what the step before left, so their order matters.
class GameAIValues : public GameAITest {
protected:
    void SetUp() override {
        GameAITest::SetUp();
        record = LevelSaveRecord{};
        WorldInfo->saveRecord = &record;
        AreaFlagWord = 0;
        // A global outlives the test that changed it, and the leash test needs a radius of 0 for
        // its first "Default".
        GameAIDefaultLeashRadius = 0.0f;
    }
    void TearDown() override {
        // WorldInfo points at a member of this fixture, which dies after the test, so the pointer
        // must go first.
        WorldInfo->saveRecord = nullptr;
        GameAITest::TearDown();
    }
    // Reads the speed from the type's own data, so the expected results follow that data and not a
    // number copied into the test.
    float RunSpeedOf(int object) { return table[object].type->params->runSpeed; }
    LevelSaveRecord record;
};

// No words make a character neutral, and of two words the outcome is that of the last. The
// creature bit has to survive, while opponent, threat flag and alert state are dropped with the
// old side.
TEST_F(GameAIValues, SetSideSetsTheKindBitsAndForgetsTheOpponent) {
    struct Case {
        std::vector<std::string> words;
        uint32_t kind;
    } cases[] = {
        {{"baddie"}, GOK_BADDIE},
        {{"goody"}, 0},
        {{}, GOK_NEUTRAL},
        {{"baddy", "neutral"}, GOK_NEUTRAL},
    };
    for (const Case& c : cases) {
        // Both side bits start set, so a row that only added bits would fail: "goody" has to leave
        // GOK_CREATURE alone.
        table[GUARD].kindFlags = GOK_CREATURE | GOK_BADDIE | GOK_NEUTRAL;
        table[GUARD].ai.opponent = &table[PLAYER1];
        // The clockwise flag has nothing to do with an opponent; it is here to show that the row
        // clears the threat flag and not the whole word.
        table[GUARD].ai.flags = AIF_OPPONENT_THREAT | AIF_CLOCKWISE;
        table[GUARD].alerted = &table[PLAYER1];
        table[GUARD].alertTime = 3.0f;
        Run(GameAIActSetSide, GUARD, c.words);
        EXPECT_EQ(table[GUARD].kindFlags, GOK_CREATURE | c.kind);
        EXPECT_EQ(table[GUARD].ai.opponent, nullptr);
        EXPECT_EQ(table[GUARD].ai.flags, AIF_CLOCKWISE);
        EXPECT_EQ(table[GUARD].alerted, nullptr);
        EXPECT_EQ(table[GUARD].alertTime, 0.0f);
    }
    // Types change every matching creature and leave the script's character.
    Run(GameAIActSetSide, PLAIN, {"baddie", "type=type006"});
    // Two creatures of the type are checked, so a search that stopped at its first match would be
    // caught.
    EXPECT_TRUE(table[CREATURE_B1].kindFlags & GOK_BADDIE);
    EXPECT_TRUE(table[CREATURE_B2].kindFlags & GOK_BADDIE);
    EXPECT_FALSE(table[PLAIN].kindFlags & GOK_BADDIE);
    // A level script with a name.
    Run(GameAIActSetSide, -1, {"character=guard", "baddie"});
    // The last case of the loop left the guard neutral, so this bit can come from the level
    // script's call alone.
    EXPECT_TRUE(table[GUARD].kindFlags & GOK_BADDIE);
}

// Words are read in pairs, a bit number followed by ON or OFF, and a bad number skips its pair
// without ending the row.
TEST_F(GameAIValues, FlagPairsSetAndClearTheirBitsOnly) {
    // Bit 3 is set beforehand: the refused flag 9 must leave it, and "3 OFF" then has something to
    // clear.
    record.characterFlags[GUARD] = 0x08;
    Run(GameAIActSetFlag, GUARD, {"9", "ON"});
    EXPECT_EQ(record.characterFlags[GUARD], 0x08);  // a character's flags stop at 7
    Run(GameAIActSetFlag, GUARD, {"3", "OFF"});
    EXPECT_EQ(record.characterFlags[GUARD], 0x00);
    Run(GameAIActSetFlag, GUARD, {"2", "on", "3"});  // a number without its word does nothing
    // Flag 2 is 1 << 2 = 0x04, and the lower case "on" is accepted too.
    EXPECT_EQ(record.characterFlags[GUARD], 0x04);
    Run(GameAIActSetFlag, -1, {"1", "ON"});  // a level script has no character
    EXPECT_EQ(record.characterFlags[GUARD], 0x04);

    Run(GameAIActSetLevelFlag, -1, {"31", "ON", "32", "ON", "-1", "ON", "3", "ON"});
    // Level flags go from 0 to 31: flag 31 gives 0x80000000 and flag 3 gives 0x08. The pairs with
    // 32 and -1 between them add nothing.
    EXPECT_EQ(record.levelFlags, 0x80000008u);
    Run(GameAIActSetAreaFlag, -1, {"0", "ON", "5", "ON", "0", "OFF"});
    // Pairs apply in order, so flag 0 is set and cleared again and 1 << 5 = 0x20 is left.
    EXPECT_EQ(AreaFlagWord, 0x20u);
    LevelSaveTableReset();  // a new game clears the area flags
    EXPECT_EQ(AreaFlagWord, 0u);
}

// The multiplier works on the override in force, or on the type's speed when the override is 0: 3
// times 0.5 gives 1.5, while 0 with "multiply=2" gives twice the type's speed. "max" caps the
// product, with "max=default" meaning the type's speed, and its place before or after "multiply"
// does not matter. A bare number is taken as it is.
TEST_F(GameAIValues, RunSpeedScalesTheTypesSpeedUnderItsCap) {
    const float run = RunSpeedOf(GUARD);
    // With a type speed of 0 the doubled and the capped results would both be 0 and could not be
    // told from a cleared override.
    ASSERT_GT(run, 0.0f);
    struct Case {
        float before;
        std::vector<std::string> words;
        float after;
    } cases[] = {
        {7.0f, {}, 0.0f},
        {0.0f, {"multiply=2"}, 2.0f * run},
        {0.0f, {"multiply=2", "max=0.5"}, 0.5f},
        {3.0f, {"multiply=0.5"}, 1.5f},
        {3.0f, {"max=default", "multiply=100"}, run},
        {3.0f, {"4.5"}, 4.5f},
    };
    for (const Case& c : cases) {
        // The override is input as well as output, so it is set anew for each case.
        table[GUARD].runSpeedOverride = c.before;
        Run(GameAIActSetRunSpeed, GUARD, c.words);
        EXPECT_FLOAT_EQ(table[GUARD].runSpeedOverride, c.after);
    }
    Run(GameAIActSetWalkSpeed, GUARD, {"2.5"});
    EXPECT_EQ(table[GUARD].walkSpeedOverride, 2.5f);
    Run(GameAIActSetWalkSpeed, GUARD, {"default"});
    // An override of 0 stands for none, which is how "default" takes it back.
    EXPECT_EQ(table[GUARD].walkSpeedOverride, 0.0f);
    Run(GameAIActSetSpeed, GUARD, {"3"});
    EXPECT_EQ(table[GUARD].ai.speedOverride, 3.0f);
    Run(GameAIActSetSpeed, GUARD, {});
    EXPECT_EQ(table[GUARD].ai.speedOverride, 0.0f);
}

// Values are clamped to 0 to 127, so 200 becomes 127 and -4 becomes 0. "dont_set_max" changes the
// health and leaves the maximum. Without a number a level script changes nothing, but a
// character's script gives the target the hit points of the runner's own type, as the last case
// shows with PLAIN running and the guard changed.
TEST_F(GameAIValues, HitPointsAreHeldToTheSignedByteAndNeedANumberInALevelScript) {
    const int typeHitPoints = table[GUARD].type->params->hitPoints;
    struct Case {
        int runner;
        std::vector<std::string> words;
        int health, maxHealth;
    } cases[] = {
        {GUARD, {"5"}, 5, 5},
        {GUARD, {"6", "dont_set_max"}, 6, 9},
        {GUARD, {"200"}, 127, 127},
        {GUARD, {"-4"}, 0, 0},
        {GUARD, {"default"}, typeHitPoints, typeHitPoints},
        {-1, {"character=guard"}, 9, 9},
        {-1, {"character=guard", "7"}, 7, 7},
        {PLAIN,
         {"character=guard"},
         int(table[PLAIN].type->params->hitPoints),
         int(table[PLAIN].type->params->hitPoints)},
    };
    for (const Case& c : cases) {
        // Both start at 9, so a 9 among the literal expectations means that the row left the field
        // alone.
        table[GUARD].health = 9;
        table[GUARD].maxHealth = 9;
        Run(GameAIActSetHitPoints, c.runner, c.words);
        EXPECT_EQ(table[GUARD].health, c.health);
        EXPECT_EQ(table[GUARD].maxHealth, c.maxHealth);
    }
}

// The leash mode is a small number kept inside the flag word, so it is compared through its mask
// and shift. A plain range gives mode 1, "Locator" mode 2, and a default radius of 0 mode 0.
TEST_F(GameAIValues, LeashModesFollowTheWords) {
    AICharacter& ai = table[GUARD].ai;
    Run(GameAIActSetMaxMovementRange, GUARD, {"4"});
    EXPECT_EQ(ai.moveRange, 4.0f);
    EXPECT_EQ(ai.flags & AIF_RANGE_MODE_MASK, 1u << AIF_RANGE_MODE_SHIFT);
    Run(GameAIActSetMaxMovementRange, GUARD, {"Locator", "6"});
    EXPECT_EQ(ai.flags & AIF_RANGE_MODE_MASK, 2u << AIF_RANGE_MODE_SHIFT);
    Run(GameAIActSetMaxMovementRange, GUARD, {"Default"});  // the default radius is 0: no leash
    EXPECT_EQ(ai.flags & AIF_RANGE_MODE_MASK, 0u);
    // Of the two numbers the later one counts, so the next "Default" gives 3.
    Run(GameAIActSetDefaultMovementRange, -1, {"2", "3"});
    Run(GameAIActSetMaxMovementRange, GUARD, {"Default"});
    EXPECT_EQ(ai.moveRange, 3.0f);

    Run(GameAIActSetMaxMovementRange, -1, {"Locator", "8", "All_Non_Party"});
    for (int i : {GUARD, CREATURE_A, CREATURE_B1, LEADER}) {
        EXPECT_EQ(table[i].ai.moveRange, 8.0f) << i;
        // Given to the whole non-party group, the row ends in mode 1 although "Locator" is among
        // its words; the same word gave mode 2 when the guard ran it itself.
        EXPECT_EQ(table[i].ai.flags & AIF_RANGE_MODE_MASK, 1u << AIF_RANGE_MODE_SHIFT) << i;
    }
    // Player 1 is in the party, so the group word must pass it by.
    EXPECT_EQ(table[PLAYER1].ai.flags & AIF_RANGE_MODE_MASK, 0u);
}

TEST_F(GameAIValues, GravityHeightAndPressesAndSets) {
    // The flag is set first to show that giving a gravity height also turns gravity back on.
    table[GUARD].flagsB = GOB_NO_GRAVITY;
    Run(GameAIActSetGravityHeight, GUARD, {});
    EXPECT_EQ(table[GUARD].gravityHeight, FLT_MAX);
    EXPECT_EQ(table[GUARD].flagsB, 0u);
    Run(GameAIActSetGravityHeight, GUARD, {"3", "4"});
    // The last number wins here too.
    EXPECT_EQ(table[GUARD].gravityHeight, 4.0f);

    Run(GameAIActPressActionButton, GUARD, {});
    Run(GameAIActPressJumpButton, GUARD, {});
    // Nothing clears the pad between the two rows, so the second press has to add its bit to the
    // first.
    EXPECT_EQ(pads[GUARD].held, PAD_ACTION | PAD_JUMP);
    EXPECT_EQ(pads[GUARD].pressed, PAD_ACTION | PAD_JUMP);
    EXPECT_EQ(table[GUARD].flagsA, GOA_ENGAGED | GOA_ATTACKS);
    table[PLAIN].control.pad = nullptr;
    EXPECT_EQ(Run(GameAIActPressTagButton, PLAIN, {}), 1);  // no pad: nothing

    Run(GameAIActAddToSet, GUARD, {"0", "7", "8", "-1"});
    // The mask is one byte: sets 0 and 7 give 0x01 | 0x80 = 0x81, while 8 and -1 fall outside and
    // are dropped.
    EXPECT_EQ(table[GUARD].setMask, 0x81);
    Run(GameAIActSetPlayType, GUARD, {"pivot", "in"});
    EXPECT_EQ(table[GUARD].control.railByteOverride, 1);
    Run(GameAIActSetPlayType, GUARD, {"global"});
    // "global" replaces the 1 left by "pivot in" with 0xff.
    EXPECT_EQ(table[GUARD].control.railByteOverride, 0xff);
}

// The row returns 0 while it still waits and 1 when done. Without words it wants phase 1, so at
// phase 0 it presses jump and asks to be called again.
TEST_F(GameAIValues, HoverPhasePressesJumpUntilItMatches) {
    GameObject& hover = table[LEADER];  // type 7
    ASSERT_EQ(hover.typeNumber, 7);
    hover.control.actionPhase = 0;
    EXPECT_EQ(Run(GameAIActSetHoverPhase, LEADER, {}), 0);
    EXPECT_EQ(pads[LEADER].pressed, PAD_JUMP);
    hover.control.actionPhase = 1;
    EXPECT_EQ(Run(GameAIActSetHoverPhase, LEADER, {}, 0), 1);
    // The phase is still 1, and "FALSE" wants the opposite, so the row waits again.
    EXPECT_EQ(Run(GameAIActSetHoverPhase, LEADER, {"FALSE"}), 0);
    EXPECT_EQ(Run(GameAIActSetHoverPhase, GUARD, {}), 1);  // another type is done at once
}

TEST_F(GameAIValues, CycleCharacterPressesTheChangeButtonsUntilTheCategoryMatches) {
    FreePlayFlag = 1;
    // Player 1's type is in no category here: the row presses at each interval and waits.
    ASSERT_FALSE(CharacterInCategory(&table[PLAYER1], 0));
    EXPECT_EQ(Run(GameAIActCycleCharacter, PLAYER1, {"time=0.03", "Catagory=vantor"}), 0);
    // The first call only starts the interval of 0.03, so no button is down yet.
    EXPECT_EQ(pads[PLAYER1].pressed, 0u);
    // The trailing 0 marks a later call of the same action: the words are not given again, and the
    // row works from what it stored in actionOptions.
    EXPECT_EQ(Run(GameAIActCycleCharacter, PLAYER1, {}, 0), 0);
    EXPECT_EQ(pads[PLAYER1].pressed, PAD_CHANGE_NEXT | PAD_CHANGE_PREV);
    EXPECT_EQ(table[PLAYER1].ai.actionOptions[0], 0);
    // A single category fills the first option; 8 is what the unused second one holds.
    EXPECT_EQ(table[PLAYER1].ai.actionOptions[1], 8);
    // Without a category and no minimum speed: done.
    EXPECT_EQ(Run(GameAIActCycleCharacter, PLAYER1, {"time=1"}), 1);
    // Outside free play, or for a character outside the party: done at once.
    EXPECT_EQ(Run(GameAIActCycleCharacter, GUARD, {"Catagory=vantor"}), 1);
    FreePlayFlag = 0;
    EXPECT_EQ(Run(GameAIActCycleCharacter, PLAYER1, {"Catagory=vantor"}), 1);
}

TEST_F(GameAIValues, RespawnLocatorPicksANamedOneOrKeepsTheCurrent) {
    AICharacter& ai = table[GUARD].ai;
    // The current locator is the fallback when no known name is given.
    ai.currentLocator = &locators[3];
    Run(GameAIActSetRespawnLocator, GUARD, {});
    EXPECT_EQ(ai.respawnLocator, &locators[3]);
    // The unknown name is passed over and leaves post_1 as the one choice.
    Run(GameAIActSetRespawnLocator, GUARD, {"locator=nosuch", "locator=post_1"});
    EXPECT_EQ(ai.respawnLocator, &locators[1]);
}

// The rows' own lists filled to their capacity and one past: the one past is reported once under the
// row's name and left out, and what was kept is used whole.
TEST_F(GameAIValues, TheRowsListsKeepTheirCapacityAndReportTheNext) {
    // Outside free play the category row is done at once, so the flag has to be on for its lists
    // to be filled.
    FreePlayFlag = 1;
    AICharacter& guard = table[GUARD].ai;
    AICharacter& player = table[PLAYER1].ai;
    const std::vector<CapacityCase> cases = {
        // Unknown names count as named: the last name is kept only within the 32.
        {"SetRespawnLocator's names", GAME_AI_RESPAWN_LOCATORS_MAX, "SetRespawnLocator: more than 32 locators named",
         [&](int named) {
             guard.currentLocator = &locators[3];
             std::vector<std::string> words(named - 1, "locator=nosuch");
             words.push_back("locator=post_0");
             Run(GameAIActSetRespawnLocator, GUARD, words);
             // With 32 names post_0 is the last one kept and the only known one. With 33 it falls
             // off the list, no known name is left, and the current locator is used.
             EXPECT_EQ(guard.respawnLocator, named > 32 ? &locators[3] : &locators[0]);
             // Many names of one kept locator and one past: the one past is never drawn.
             words.assign(named - 1, "locator=post_3");
             words.push_back("locator=post_0");
             // The row draws among the names it kept, so one try could miss a wrong entry. With 32
             // names post_0 is a fair draw and nothing is checked; with 33 just post_3, the
             // locator at index 2, may come up.
             for (int i = 0; i < 8; ++i) {
                 Run(GameAIActSetRespawnLocator, GUARD, words);
                 if (named > 32) {
                     EXPECT_EQ(guard.respawnLocator, &locators[2]);
                 }
             }
         }},
        {"CycleCharacter's categories", 2, "CycleCharacter: more than 2 categories",
         [&](int named) {
             std::vector<std::string> words = {"Catagory=Blaster", "Catagory=ZipUp", "Catagory=HighJump"};
             words.resize(size_t(named));
             Run(GameAIActCycleCharacter, PLAYER1, words);
             // Blaster and ZipUp are stored as 2 and 3 whether or not HighJump follows, so the
             // surplus name must not overwrite either.
             EXPECT_EQ(player.actionOptions[0], 2);
             EXPECT_EQ(player.actionOptions[1], 3);
         }},
    };
    ReportCapture reports;
    RunCapacityCases(cases, reports);
    FreePlayFlag = 0;
}

}  // namespace
