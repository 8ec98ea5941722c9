// The locator and snap rows: built locator names, the nearest numbered locator, the snap's fields, the
// yaw of degrees, the origin of a placed creature and the escape locator.
#include "actors/control.h"
#include "actors/gameai/gameai_fixture.h"

namespace {

// Feeds word lists to the script actions that choose locators, move characters and start jumps,
// then reads the results straight from the object table, the locator array and SnapPoint. SetUp
// adds two locators and gives locator 1 a valid path place with fraction 0.25, which the snap and
// jump tests look for again in the guard's pathRecord. Several tests run a chain of actions on the
// same guard, so a step often relies on what the one before it left behind. The big jump is tested
// in two parts: the velocity as plain arithmetic, then the rows that start a flight until
// CharacterBigJumpLand ends it.
class GameAIPaths : public GameAITest {
protected:
    void SetUp() override {
        // The base set-up goes first, since the lines below add to its locators.
        GameAITest::SetUp();
        // Extra locators past the fixture's four: a personal one and an over-long name's cut front.
        std::strcpy(locators[4].name, "post_type005");
        locators[4].pos = {0.0f, 0.0f, 50.0f};
        // Sixteen letters, the front of the seventeen-letter name that a case below asks for. A
        // search that cut the request to sixteen would match this entry by mistake.
        std::strcpy(locators[5].name, "abcdefghijklmnop");
        locators[5].pos = {0.0f, 0.0f, 60.0f};
        // The count has to cover indexes 4 and 5: the personal-name case expects index 4 to be
        // found.
        level.locatorCount = 6;
        locators[1].pathPos.flags = AIPOS_VALID;
        locators[1].pathPos.fraction = 0.25f;
        SnapPoint = {0.0f, 0.0f, 0.0f};
    }
    AILocator* CurrentLocator(int object) { return table[object].ai.currentLocator; }
};

TEST_F(GameAIPaths, SetLocatorBuildsTheName) {
    const std::string longBase(40, 'a');
    struct Case {
        int object;
        std::vector<std::string> words;
        // An expected -1 stands for a null currentLocator, so a name that finds nothing must also
        // clear the old one.
        int expected;  // locator index, -1 none
    } cases[] = {
        {GUARD, {"name=start"}, 3},
        {GUARD, {"name=START"}, 3},
        {GUARD, {"name=post", "personal"}, 4},
        {PLAYER2, {"name=post", "indexed"}, 1},  // party slot 1
        {GUARD, {"name=post", "indexed"}, -1},   // outside the party: the plain name, which is no locator
        {GUARD, {"name=start", "random=0"}, 3},  // a count below 1 gives the plain name
        {GUARD, {"name=nowhere"}, -1},
        {GUARD, {"name=" + longBase}, -1},
        {GUARD, {"name=abcdefghijklmnopq"}, -1},  // longer than a stored name: never its cut front
        {GUARD, {"name"}, -1},                    // a keyword without its value names nothing
        {GUARD, {}, -1},
        {-1, {"character=guard", "name=start"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.empty() ? "(none)" : c.words[0]);
        // Object -1 runs the row as the level's script and cannot index the table; its words name
        // the guard, so the guard is checked.
        const int target = c.object < 0 ? GUARD : c.object;
        // Locator 0 is not the expected result of any case, so this start value shows up both a
        // pointer that was not set and one that was not cleared.
        table[target].ai.currentLocator = &locators[0];
        Run(GameAIActSetLocator, c.object, c.words);
        EXPECT_EQ(CurrentLocator(target), c.expected < 0 ? nullptr : &locators[c.expected]);
    }
}

TEST_F(GameAIPaths, SetLocatorNearestStopsAtTheFirstMissingNumber) {
    table[GUARD].ai.aiPos = {29.0f, 0.0f, 0.0f};  // beside post_3, which comes after the gap at 2
    // The search ends at the missing number 2, so post_1 is the answer although post_3 is closer
    // to x = 29.
    Run(GameAIActSetLocator, GUARD, {"name=post", "nearest"});
    EXPECT_EQ(CurrentLocator(GUARD), &locators[1]);
    table[GUARD].ai.aiPos = {-5.0f, 0.0f, 0.0f};
    // The two words are swapped here, which must not matter.
    Run(GameAIActSetLocator, GUARD, {"nearest", "name=post"});
    EXPECT_EQ(CurrentLocator(GUARD), &locators[0]);
    // No locator has this base name, so the result of the previous run is dropped rather than
    // kept.
    Run(GameAIActSetLocator, GUARD, {"name=" + std::string(40, 'p'), "nearest"});
    EXPECT_EQ(CurrentLocator(GUARD), nullptr);
}

TEST_F(GameAIPaths, SnapToLocatorSetsEveryRememberedPositionAndThePathPlace) {
    GameObject& guard = table[GUARD];
    guard.vel = {1.0f, 2.0f, 3.0f};
    Run(GameAIActSnapToLocator, GUARD, {"name=post_1", "dont_check_terrain"});
    const ZeVec3 p = locators[1].pos;
    // With dont_check_terrain the locator's coordinates must arrive unchanged, hence the exact
    // comparisons.
    for (const ZeVec3* field : {&guard.pos, &guard.viewPos, &guard.lastPos, &guard.lastSafePos, &guard.spawnPos,
                                &SnapPoint}) {
        EXPECT_EQ(field->x, p.x);
        EXPECT_EQ(field->y, p.y);
        EXPECT_EQ(field->z, p.z);
    }
    // The three angles change together, so no turn is left pending between the facing the guard
    // has and the one it wants.
    EXPECT_EQ(guard.yaw, 1000);
    EXPECT_EQ(guard.facingNow, 1000);
    EXPECT_EQ(guard.facingWanted, 1000);
    EXPECT_EQ(guard.vel.x, 0.0f);
    EXPECT_EQ(guard.vel.z, 0.0f);
    // These are the values SetUp put on locator 1, so the path place travels with the position.
    EXPECT_EQ(guard.ai.pathRecord.flags, AIPOS_VALID);
    EXPECT_EQ(guard.ai.pathRecord.fraction, 0.25f);

    // Without a name: the current locator; without one, nothing.
    guard.ai.currentLocator = &locators[3];
    Run(GameAIActSnapToLocator, GUARD, {"dont_check_terrain"});
    EXPECT_EQ(guard.pos.x, locators[3].pos.x);
    guard.ai.currentLocator = nullptr;
    guard.pos = {7.0f, 7.0f, 7.0f};
    Run(GameAIActSnapToLocator, GUARD, {});
    EXPECT_EQ(guard.pos.x, 7.0f);
    // A level script names its character.
    Run(GameAIActSnapToLocator, -1, {"character=guard", "name=start", "dont_check_terrain"});
    EXPECT_EQ(guard.pos.x, locators[3].pos.x);
}

TEST_F(GameAIPaths, SnapToPositionReadsEachCoordinateAndWholeDegrees) {
    GameObject& guard = table[GUARD];
    struct Case {
        std::vector<std::string> words;
        ZeVec3 pos;
        // A full turn is 65536 units, so 90 degrees give 90 * 65536 / 360 = 16384 and 45 give
        // 8192. The fraction is dropped before scaling: 90.9 also gives 16384, not about 16548.
        int16_t yaw;
    } cases[] = {
        {{"x=1", "y=2", "z=3", "dont_check_terrain"}, {1.0f, 2.0f, 3.0f}, 0},
        {{"roty=90", "dont_check_terrain"}, {0.0f, 0.0f, 0.0f}, 16384},  // roty never sets y
        {{"roty=90.9", "dont_check_terrain"}, {0.0f, 0.0f, 0.0f}, 16384},
        {{"roty=45", "x=-2", "dont_check_terrain"}, {-2.0f, 0.0f, 0.0f}, 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0]);
        // Starting at 9 shows that a coordinate left out of the words becomes 0 instead of keeping
        // its old value.
        guard.pos = {9.0f, 9.0f, 9.0f};
        Run(GameAIActSnapToPosition, GUARD, c.words);
        EXPECT_EQ(guard.pos.x, c.pos.x);
        EXPECT_EQ(guard.pos.y, c.pos.y);
        EXPECT_EQ(guard.pos.z, c.pos.z);
        EXPECT_EQ(guard.yaw, c.yaw);
    }
    // The players by name; player 2 in one-player play is nobody.
    guard.pos = {9.0f, 9.0f, 9.0f};
    Run(GameAIActSnapToPosition, GUARD, {"player", "x=4", "dont_check_terrain"});
    EXPECT_EQ(table[PLAYER1].pos.x, 4.0f);
    EXPECT_EQ(guard.pos.x, 9.0f);
    // A player word that finds nobody does not fall back to the guard running the script.
    Run(GameAIActSnapToPosition, GUARD, {"player2", "x=5", "dont_check_terrain"});
    EXPECT_EQ(guard.pos.x, 9.0f);
    EXPECT_EQ(table[PLAYER2].pos.x, 0.0f);
}

TEST_F(GameAIPaths, SnapToOriginOnlyMovesAPlacedCreature) {
    placements[0].pos = {3.0f, 0.0f, 4.0f};
    placements[0].yaw = 0x2000;
    table[PLAYER1].pos = {8.0f, 0.0f, 8.0f};
    Run(GameAIActSnapToOrigin, PLAYER1, {"dont_check_terrain"});
    EXPECT_EQ(table[PLAYER1].pos.x, 8.0f);
    // Set beforehand so that the last check sees it cleared: the old path place does not belong to
    // the new position.
    table[GUARD].ai.pathRecord.flags = AIPOS_VALID;
    Run(GameAIActSnapToOrigin, -1, {"character=guard", "dont_check_terrain"});
    EXPECT_EQ(table[GUARD].pos.x, 3.0f);
    EXPECT_EQ(table[GUARD].pos.z, 4.0f);
    EXPECT_EQ(table[GUARD].yaw, 0x2000);
    EXPECT_EQ(table[GUARD].ai.pathRecord.flags & AIPOS_VALID, 0);
}

TEST_F(GameAIPaths, TheEscapeLocatorAndItsDamageBit) {
    GameObject& guard = table[GUARD];
    Run(GameAIActSetDoomedEscapeLocator, GUARD, {"name=start", "take_damage"});
    EXPECT_EQ(guard.ai.escapeLocator, &locators[3]);
    EXPECT_TRUE(guard.flagsB & GOB_DOOMED_ESCAPE);
    // A failed name clears the locator and also the damage bit, even though take_damage is given.
    Run(GameAIActSetDoomedEscapeLocator, GUARD, {"name=nowhere", "take_damage"});
    EXPECT_EQ(guard.ai.escapeLocator, nullptr);
    EXPECT_FALSE(guard.flagsB & GOB_DOOMED_ESCAPE);
    Run(GameAIActSetDoomedEscapeLocator, GUARD, {"name=start"});
    EXPECT_EQ(guard.ai.escapeLocator, &locators[3]);
    EXPECT_FALSE(guard.flagsB & GOB_DOOMED_ESCAPE);
    Run(GameAIActSetDoomedEscapeLocator, GUARD, {});
    EXPECT_EQ(guard.ai.escapeLocator, nullptr);
}

TEST_F(GameAIPaths, SetPathAndTheHubRowsOutsideTheHubChangeNothing) {
    GameObject& guard = table[GUARD];
    guard.ai.currentLocator = &locators[2];
    const AIPathPos before = guard.ai.pathRecord;
    EXPECT_EQ(Run(GameAIActSetPath, GUARD, {"path=elsewhere"}), 1);
    // Comparing the whole record shows a change in any field, not only in the flags or the
    // fraction.
    EXPECT_EQ(std::memcmp(&before, &guard.ai.pathRecord, sizeof before), 0);
    EXPECT_EQ(Run(GameAIActSetCounterLocator, GUARD, {"Obrin"}), 1);
    EXPECT_EQ(Run(GameAIActSetTableLocator, GUARD, {}), 1);
    EXPECT_EQ(guard.ai.currentLocator, &locators[2]);
}

TEST_F(GameAIPaths, DumpCollectablesEmptiesTheCount) {
    table[GUARD].control.collected = 12;
    EXPECT_EQ(Run(GameAIActDumpCollectables, GUARD, {}), 1);
    EXPECT_EQ(table[GUARD].control.collected, 0u);
    EXPECT_EQ(Run(GameAIActDumpCollectables, -1, {}), 1);
}

TEST_F(GameAIPaths, TheBigJumpVelocityLandsOnTheTargetAfterItsTime) {
    const ZeVec3 from = {1.0f, 2.0f, 3.0f}, to = {7.0f, -1.0f, 11.0f};
    const float gravity = -20.0f;
    for (const float factor : {1.0f, 2.0f, 0.0f}) {
        SCOPED_TRACE(factor);
        // The test repeats the lower limit to know the real flight time. With factor 1 the
        // velocity is (6, 7, 8): y goes 2 + 7 - 10 = -1, the target height. With factor 0 the time
        // is 0.25, so x needs 6 / 0.25 = 24.
        const float time = factor > 0.25f ? factor : 0.25f;  // never shorter than a quarter second
        const ZeVec3 v = CharacterBigJumpVelocity(&from, &to, gravity, factor);
        EXPECT_NEAR(from.x + v.x * time, to.x, 1e-4f);
        EXPECT_NEAR(from.y + v.y * time + 0.5f * gravity * time * time, to.y, 1e-3f);
        EXPECT_NEAR(from.z + v.z * time, to.z, 1e-4f);
    }
}

TEST_F(GameAIPaths, BigJumpRowsStartTheActionAndItsLandingEndsIt) {
    GameObject& guard = table[GUARD];
    // No arguments: no jump.
    EXPECT_EQ(Run(GameAIActBigJump, GUARD, {}), 1);
    EXPECT_NE(guard.control.action, 36);
    // Spawn point and aiPos differ in z, 9 against 8, to tell them apart: the jump aims at the
    // spawn point, while the guard's own aiPos takes the target's aiPos.
    table[CREATURE_B1].spawnPos = {4.0f, 0.0f, 9.0f};
    table[CREATURE_B1].ai.aiPos = {4.0f, 0.0f, 8.0f};
    EXPECT_EQ(Run(GameAIActBigJump, GUARD, {"tgt_character=type006", "slam", "jump_factor=2"}), 0);
    EXPECT_EQ(guard.control.action, 36);
    EXPECT_EQ(guard.control.zipUpPoint.z, 9.0f);
    EXPECT_EQ(guard.ai.aiPos.z, 8.0f);
    EXPECT_NEAR(guard.vel.z, 9.0f / 2.0f, 1e-5f);
    // The same empty words returned 1 above, when no jump was running; with the extra 0 the row
    // reports on the flight already under way.
    EXPECT_EQ(Run(GameAIActBigJump, GUARD, {}, 0), 0);  // still in the air
    // No frames run in this test, so the landing is called by hand; only then does the row report
    // that it is done.
    CharacterBigJumpLand(&guard);
    EXPECT_NE(guard.control.action, 36);
    EXPECT_EQ(Run(GameAIActBigJump, GUARD, {}, 0), 1);

    // Back at the origin, so the expected speed is simply the locator's x divided by the flight
    // time.
    guard.pos = {0.0f, 0.0f, 0.0f};
    EXPECT_EQ(Run(GameAIActBigJumpToLocator, GUARD, {"name=post_1", "jump_factor=-3"}), 0);
    EXPECT_EQ(guard.control.action, 36);
    EXPECT_EQ(guard.control.zipUpPoint.x, locators[1].pos.x);
    EXPECT_NEAR(guard.vel.x, locators[1].pos.x / 0.25f, 1e-4f);  // a factor below 0 is 0: the shortest flight
    EXPECT_EQ(guard.ai.pathRecord.fraction, 0.25f);
    CharacterBigJumpLand(&guard);
    EXPECT_EQ(Run(GameAIActBigJumpToLocator, GUARD, {"name=nowhere"}), 1);
    EXPECT_NE(guard.control.action, 36);
}

}  // namespace
