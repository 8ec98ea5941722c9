// The fighting rows: engaging and attacking opponents, the sniper's arc, force objects, the freeze's
// turns, damage, the push-back and the thrown force objects.
#include <cmath>
#include <string>
#include <vector>

#include "actors/combat/forceback.h"
#include "actors/combat/thrown.h"
#include "actors/gameai/gameai_fixture.h"
#include "actors/gameai/gameaiwords.h"
#include "actors/pairs.h"
#include "actors/parts/parts.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "game/camera/gamecamera.h"
#include "game/config/chartype.h"

namespace {

// Drives the fighting action rows one call at a time and reads what they leave behind: pad
// presses, shot and look targets, pushes, health and parts. A test places characters and sets what
// they see, calls Run, then checks the result; a closing argument of 0 makes the call a later run
// of the same row instead of its first. Some rows keep state between calls, so set-up and
// tear-down both reset it. Presses stay on the pad until Fired takes them off, so a test that
// looks for the next shot has to consume the last one first.
class GameAIFight : public GameAITest {
protected:
    void SetUp() override {
        GameAITest::SetUp();
        pairs = CharPairs{};
        WorldInfo->charPairs = &pairs;
        // The camera outlives the test, so its mini-cut value is kept here and put back by
        // TearDown.
        savedMiniCut = GameCamera->miniCut;
        GameCamera->miniCut = 0;
        // Resets what the rows remember between calls, such as whose turn the freeze is, so the
        // order in which tests run cannot change their outcome.
        GameAIRowsLevelStart();
        for (GameObject& o : table) o.lifeState = LIFE_ALIVE;
        FrameTime = DT;
    }
    void TearDown() override {
        GameAIRowsLevelStart();
        GameCamera->miniCut = savedMiniCut;
        // The pair masks are a member of this fixture and go away with it, so the world must not
        // keep pointing at them.
        WorldInfo->charPairs = nullptr;
        GameAITest::TearDown();
    }
    // Assigns the viewer's whole mask instead of adding a bit, so the viewer sees this one
    // character or nobody, and sights set by an earlier case are dropped. The mask is picked by
    // the viewer's index, the bit by the seen one's.
    void Sees(int viewer, int seen, bool on) {
        const uint64_t bit = 1ull << table[seen].index;
        pairs.masks[table[viewer].index] = on ? bit : 0;
    }
    // Reports an action press and wipes the pad's pressed and held buttons, so a second call
    // without a run between them returns false. Other buttons are lost too, which is why the
    // character-change test reads the pad directly.
    bool Fired(int object) {
        const bool fired = (pads[object].pressed & PAD_ACTION) != 0;
        pads[object].pressed = pads[object].held = 0;
        return fired;
    }
    CharPairs pairs{};
    uint8_t savedMiniCut = 0;
};

TEST_F(GameAIFight, EngageOpponentFiresOnlyWhenSeenInRangeAndOnScreen) {
    struct Case {
        const char* label;
        std::vector<std::string> words;
        float distance;
        bool seen, onScreen, miniCut, fires;
    } cases[] = {
        {"static: any range", {"static", "instant"}, 500.0f, true, true, false, true},
        {"static: not seen", {"static", "instant"}, 5.0f, false, true, false, false},
        {"goal range + 0.5", {"instant"}, 1.9f, true, true, false, true},
        {"beyond the fire range", {"instant"}, 2.1f, true, true, false, false},
        {"a fire range of its own", {"instant", "firerange=3"}, 2.9f, true, true, false, true},
        {"off screen", {"instant"}, 1.0f, true, false, false, false},
        {"off screen allowed", {"instant", "offscreen"}, 1.0f, true, false, false, true},
        {"mini-cut", {"instant", "no_fire_in_minicut"}, 1.0f, true, true, true, false},
        {"mini-cut without the word", {"instant"}, 1.0f, true, true, true, true},
        {"not instant", {"fireinterval=10"}, 1.0f, true, true, false, false},
    };
    GameObject& guard = table[GUARD];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        guard.pos = {0, 0, 0};
        table[PLAYER1].pos = {c.distance, 0, 0};
        guard.ai.opponent = &table[PLAYER1];
        guard.onScreen = c.onScreen;
        guard.shotTarget = nullptr;
        GameCamera->miniCut = c.miniCut;
        Sees(GUARD, PLAYER1, c.seen);
        // The cases share one character, so this is cleared to keep anything one case leaves in it
        // out of the next.
        guard.ai.actionOptions[0] = 0;
        // The same seed before each case gives the same random draws, so cases differ only by
        // their own settings.
        ZeRandStateSet(3);
        // The row returns 0, still running, whether or not it fires: a held shot does not end the
        // engagement.
        EXPECT_EQ(Run(GameAIActEngageOpponent, GUARD, c.words), 0);
        EXPECT_EQ(Fired(GUARD), c.fires);
        EXPECT_EQ(guard.shotTarget, c.fires ? &table[PLAYER1] : nullptr);
        EXPECT_TRUE(guard.flagsA & GOA_ENGAGED);
    }
    // The next shot waits between half and one and a half intervals.
    Sees(GUARD, PLAYER1, true);
    GameCamera->miniCut = 0;
    guard.onScreen = 1;
    table[PLAYER1].pos = {1, 0, 0};
    Run(GameAIActEngageOpponent, GUARD, {"instant", "fireinterval=2"});
    ASSERT_TRUE(Fired(GUARD));
    // With an interval of 2 the bounds are 2 * 0.5 = 1 and 2 * 1.5 = 3 seconds. The wait is drawn
    // at random, so only its range can be checked.
    EXPECT_GE(guard.ai.instance.actionScratch, 1.0f);
    EXPECT_LE(guard.ai.instance.actionScratch, 3.0f);
    // A dying opponent is not shot at; "circle" flips the direction.
    table[PLAYER1].lifeState = LIFE_DYING;
    table[PLAYER1].respawnTimer = 1.0f;
    // Starts with the clockwise bit clear, so finding it set after the run shows the flip.
    guard.ai.flags = 0;
    Run(GameAIActEngageOpponent, GUARD, {"instant", "circle"});
    EXPECT_FALSE(Fired(GUARD));
    EXPECT_TRUE(guard.ai.flags & AIF_CLOCKWISE);
    // Object -1 runs the row for the level's own script, which has no character to fight with, so
    // the row is done at once.
    EXPECT_EQ(Run(GameAIActEngageOpponent, -1, {}), 1);
}

TEST_F(GameAIFight, AttackOpponentPressesWithinReachOrChangesAFreePlayPartyMember) {
    GameObject& guard = table[GUARD];
    guard.ai.opponent = &table[PLAYER1];
    guard.ai.moveRadius = 0.5f;
    table[PLAYER1].ai.moveRadius = 0.3f;
    table[PLAYER1].pos = {0.99f, 0, 0};
    guard.pos = {0, 0, 0};
    EXPECT_EQ(Run(GameAIActAttackOpponent, GUARD, {}), 0);
    EXPECT_TRUE(Fired(GUARD));  // within 0.5 + 0.3 + 0.2
    // The reach is 0.5 + 0.3 + 0.2 = 1.0, so 1.01 is just outside. This is a later run, which
    // shows that the distance is judged again each time and not only when the row starts.
    table[PLAYER1].pos = {1.01f, 0, 0};
    Run(GameAIActAttackOpponent, GUARD, {}, 0);
    EXPECT_FALSE(Fired(GUARD));

    // A party member in free play that is no sword fighter changes character every half second instead.
    FreePlay = 1;
    guard.partySlot = 3;
    // Well inside the reach of 1.0, so the change of character below takes the place of an attack
    // that would otherwise be pressed.
    table[PLAYER1].pos = {0.5f, 0, 0};
    if (CharacterInCategory(&guard, 0) || CharacterInCategory(&guard, 1)) GTEST_SKIP() << "type fights with a sword";
    Run(GameAIActAttackOpponent, GUARD, {});
    EXPECT_EQ(pads[GUARD].pressed, PAD_CHANGE_NEXT | PAD_CHANGE_PREV);
    EXPECT_FLOAT_EQ(guard.ai.instance.actionScratch, 0.5f);
    // The pad is emptied so that a repeated press would show; the next run comes one frame into
    // the half-second wait and must press nothing.
    pads[GUARD].pressed = 0;
    Run(GameAIActAttackOpponent, GUARD, {}, 0);
    EXPECT_EQ(pads[GUARD].pressed, 0u);
    FreePlay = 0;
}

TEST_F(GameAIFight, SnipeShootsAPlayerBetweenOneAndEightUnitsWithinSixtyDegrees) {
    GameObject& guard = table[GUARD];
    placements[0].pos = {0, 0, 0};
    placements[0].yaw = 0;  // facing +z
    guard.pos = {0, 0, 0};
    // With the second player slot empty, only the first player can be picked as the target.
    PlayerSlots[1] = nullptr;
    // Builds a point at an angle from +z and a distance over the ground, always 5 units up. The
    // height must not count: at 7.99 the straight-line distance is about 9.4, past the limit of 8,
    // and the shot is still expected.
    auto at = [](float degrees, float distance) {
        const float radians = degrees * 3.14159265f / 180.0f;
        return ZeVec3{std::sin(radians) * distance, 5.0f, std::cos(radians) * distance};
    };
    struct Case {
        ZeVec3 pos;
        bool shot;
    } cases[] = {
        {at(0, 1.0f), false}, {at(0, 1.01f), true}, {at(0, 7.99f), true}, {at(0, 8.0f), false},
        {at(59, 4), true},    {at(-59, 4), true},   {at(61, 4), false},   {at(180, 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos.x << " " << c.pos.z);
        table[PLAYER1].pos = c.pos;
        guard.shotTarget = nullptr;
        EXPECT_EQ(Run(GameAIActSnipe, GUARD, {}), 0);
        EXPECT_NEAR(guard.ai.actionPoint.z, 1.0f, 1e-4f);  // the rest aim point, 1 ahead of the placement
        // Makes the shot due now, so the later run below decides on it instead of waiting out the
        // time.
        guard.ai.instance.actionScratch = 0.0f;
        Run(GameAIActSnipe, GUARD, {}, 0);
        EXPECT_EQ(Fired(GUARD), c.shot);
        EXPECT_EQ(guard.shotTarget, c.shot ? &table[PLAYER1] : nullptr);
        // Addresses are compared, not coordinates: with a target the look follows the player's
        // live position, without one it rests on the character's own aim point.
        EXPECT_EQ(guard.ai.lookAt, c.shot ? &table[PLAYER1].pos : &guard.ai.actionPoint);
        // The wait starts again at 1.5 seconds whether or not a shot was made.
        EXPECT_FLOAT_EQ(guard.ai.instance.actionScratch, 1.5f);
    }
    // Only a placed creature snipes: an index outside the placements ends the row.
    table[CREATURE_A].ai.levelCharacterIndex = 1;
    EXPECT_EQ(Run(GameAIActSnipe, CREATURE_A, {}), 1);
    table[CREATURE_A].ai.levelCharacterIndex = 0xff;
    EXPECT_EQ(Run(GameAIActSnipe, CREATURE_A, {}), 1);
}

TEST_F(GameAIFight, UseForceWithNamesNoneOfWhichIsFoundEnds) {
    // One name is given bare and one after "name="; with neither object in the level, the row ends
    // on its first run instead of waiting for one to appear.
    EXPECT_EQ(Run(GameAIActUseForce, GUARD, {"crate01", "name=crate02", "throwable"}), 1);
    EXPECT_EQ(table[GUARD].ai.actionTarget, nullptr);
    EXPECT_EQ(table[GUARD].ai.actionOptions[0], 1);
    EXPECT_EQ(Run(GameAIActUseForce, -1, {}), 1);
}

TEST_F(GameAIFight, ForceFreezeTakesTheTwoPlayersInTurn) {
    GameObject& guard = table[GUARD];
    const int expected[] = {PLAYER2, PLAYER1, PLAYER2};
    for (int target : expected) {
        // Emptied before each run, so the check below can only be met by this run's own choice.
        guard.control.frozenTarget = nullptr;
        EXPECT_EQ(Run(GameAIActForceFreeze, GUARD, {}), 0);
        EXPECT_EQ(guard.control.frozenTarget, &table[target]);
        EXPECT_EQ(guard.ai.lookAt, &table[target].pos);
    }
    // "character=" chooses; the row lasts while the freeze holds a character in play.
    guard.control.frozenTarget = nullptr;
    Run(GameAIActForceFreeze, GUARD, {"character=guard"});
    EXPECT_EQ(guard.control.frozenTarget, &table[GUARD]);
    table[GUARD].lifeState = LIFE_ALIVE;
    guard.control.frozenTarget = &table[PLAYER1];
    // Takes the held player out of play while the freeze still points at it; the row must end on
    // that alone, and likewise below when nothing is held.
    table[PLAYER1].stateFlags &= ~GOS_ACTIVE;
    EXPECT_EQ(Run(GameAIActForceFreeze, GUARD, {}, 0), 1);
    guard.control.frozenTarget = nullptr;
    EXPECT_EQ(Run(GameAIActForceFreeze, GUARD, {}, 0), 1);
    // A level start gives player 2 the first turn again.
    GameAIRowsLevelStart();
    // Player 1 is put back in play so that player 2 is chosen by turn and not for want of another
    // candidate.
    table[PLAYER1].stateFlags |= GOS_ACTIVE;
    Run(GameAIActForceFreeze, GUARD, {});
    EXPECT_EQ(guard.control.frozenTarget, &table[PLAYER2]);
}

TEST_F(GameAIFight, TakeDamageDealsTheIntegerPartOrOne) {
    struct Case {
        std::vector<std::string> words;
        // Health left from 10: 2.7 deals 2 and leaves 8; a value that is no usable number, or the
        // bare word, deals 1 and leaves 9; no damage word, or a character that is not found, deals
        // nothing.
        int health;
    } cases[] = {
        {{"damage=2.7"}, 8}, {{"damage=nan"}, 9}, {{"damage=1e20"}, 9}, {{"damage"}, 9}, {{}, 10},
        {{"character=nobody", "damage=3"}, 10},
    };
    for (const Case& c : cases) {
        table[GUARD].health = 10;
        table[GUARD].hitTimer = 0.0f;
        EXPECT_EQ(Run(GameAIActTakeDamage, GUARD, c.words), 1);
        EXPECT_EQ(table[GUARD].health, c.health);
    }
    table[CREATURE_B1].health = table[CREATURE_B2].health = 5;
    Run(GameAIActTakeDamage, -1, {"character=type006", "damage=4"});
    // One creature hit for 4 leaves 1 + 5 = 6; hitting both would leave 2. The sum holds whichever
    // of the two comes first.
    EXPECT_EQ(table[CREATURE_B1].health + table[CREATURE_B2].health, 6);  // the first of the type
}

TEST_F(GameAIFight, ForceBackPushesOthersOutOfItsCircleWhileTheCasterIsInPlay) {
    for (GameObject& o : table) {
        // Everyone is moved far outside the circle first, so only the characters placed below can
        // be pushed.
        o.pos = {100, 0, 100};
        o.push = {};
    }
    table[GUARD].pos = {0, 0, 0};
    table[PLAYER1].pos = {1, 5, 0};
    table[PLAYER2].pos = {0, 0, 2.5f};
    table[CREATURE_A].pos = {-0.5f, 0, 0};
    // This creature stands well inside the circle, so only the flag can keep it from being pushed.
    table[CREATURE_A].stateFlags |= GOS_DONT_PUSH;
    Run(GameAIActSetForceBack, GUARD, {"radius=2"});
    EXPECT_EQ(ForceBackCaster(), &table[GUARD]);
    ForceBackUpdate();
    // The player is 1 from the caster and the radius is 2, so 1 unit remains; covering it in one
    // frame takes a speed of 1 / DT. Its height of 5 does not take it out of the circle.
    EXPECT_NEAR(table[PLAYER1].push.x, 1.0f / DT, 1e-2f);  // out to the circle within the frame
    EXPECT_EQ(table[PLAYER1].push.z, 0.0f);
    EXPECT_EQ(table[PLAYER2].push.z, 0.0f);  // outside
    EXPECT_EQ(table[CREATURE_A].push.x, 0.0f);
    EXPECT_EQ(table[GUARD].push.x, 0.0f);
    // The level's script can end a push that the guard's row began, as there is one caster at a
    // time and not one for each character.
    Run(GameAIActSetForceBack, -1, {"FALSE"});
    EXPECT_EQ(ForceBackCaster(), nullptr);
    // A caster that leaves play ends it.
    Run(GameAIActSetForceBack, GUARD, {});
    table[GUARD].lifeState = LIFE_DEAD;
    table[PLAYER1].push = {};
    ForceBackUpdate();
    EXPECT_EQ(ForceBackCaster(), nullptr);
    EXPECT_EQ(table[PLAYER1].push.x, 0.0f);
}

TEST_F(GameAIFight, RemoveThrownForceObjectsKillsOnlyTheThrownOnes) {
    Part* parts = PartPool();
    ASSERT_NE(parts, nullptr);
    for (int i = 0; i < 2; ++i) {
        parts[i] = Part{};
        parts[i].state = PARTS_ALIVE;
        parts[i].emitter = parts[i].light = parts[i].dieDebris = -1;
    }
    // The two parts are alike but for this callback, so it is what tells a thrown force object
    // from any other part.
    parts[0].callbacks.impact = ForceObjectPartLanded;
    EXPECT_EQ(Run(GameAIActRemoveThrownForceObjects, -1, {}), 1);
    EXPECT_FALSE(parts[0].state & PARTS_ALIVE);
    EXPECT_TRUE(parts[1].state & PARTS_ALIVE);
    // The pool outlives the test, so the part that was spared is cleared here.
    parts[1] = Part{};
}

TEST_F(GameAIFight, SwitchAndLightningRows) {
    Run(GameAIActDeflectPlayersPart, GUARD, {});
    EXPECT_TRUE(table[GUARD].flagsB & GOB_DEFLECTS_PARTS);
    // Without a word the row switches on; "FALSE" switches the same flag off.
    Run(GameAIActDeflectPlayersPart, GUARD, {"FALSE"});
    EXPECT_FALSE(table[GUARD].flagsB & GOB_DEFLECTS_PARTS);
    // The character named by "target=" is the one whose control is written; "character=" names the
    // one its lightning target will point at.
    Run(GameAIActSetForceLightningTarget, -1, {"character=guard", "target=type006"});
    EXPECT_EQ(table[CREATURE_B1].control.lightningTarget, &table[GUARD]);
    // Emptied so that the next call, whose character does not exist, can be seen to set nothing.
    table[CREATURE_B1].control.lightningTarget = nullptr;
    Run(GameAIActSetForceLightningTarget, -1, {"character=nobody", "target=type006"});
    EXPECT_EQ(table[CREATURE_B1].control.lightningTarget, nullptr);
}

}  // namespace
