// The movement rows: splines, socks, pacing, circling, facing and formation commanders.
#include <cmath>
#include <string>

#include "actors/ai/aigroup.h"
#include "actors/creature.h"
#include "actors/gameai/gameaimove.h"
#include "actors/gameai/gameaimove_fixture.h"
#include "actors/gameai/gameaiwords.h"
#include "actors/movement.h"
#include "engine/core/zerand.h"
#include "game/camera/gamecamera.h"
#include "game/camera/splinefollow.h"

namespace {

// Adds nothing to its base and just gives these tests their own name. GoogleTest builds a new
// fixture for each test, so a test starts with objects on no sock, push factors at 1 and the
// camera off the rails. A test that needs splines or sock 0 must call LoadWorld before it runs a
// row. The tests then set up the guard by hand, call Run for one frame of a row and check both its
// result and the state it left; a last argument of 0 stands for a later frame of the same row.
class GameAIMove : public GameAIWorldRows {};

// Positions come out of float arithmetic along the sock, so they are compared within a thousandth
// of a unit. A failure is reported at these lines and not at the caller's, so look at the
// surrounding trace or the expected values to find the case.
void ExpectNear(const ZeVec3& p, float x, float y, float z) {
    EXPECT_NEAR(p.x, x, 1e-3f);
    EXPECT_NEAR(p.y, y, 1e-3f);
    EXPECT_NEAR(p.z, z, 1e-3f);
}

// The points are flat x, y, z triples, and the first point of a spline is its nearest to the guard
// at the origin. post00 lies exactly 30 away, post01 29.9 along x but 50 up, post02 29.9 along -z.
// The names also skip post03, and post04 has no points.
TEST_F(GameAIMove, NearestSplineIsTheFirstWithinThirtyUnitsHorizontally) {
    LoadWorld({{"far00", {30.0f, 0, 0, 40.0f, 0, 0}},
               {"post00", {0, 0, 30.0f, 0, 0, 40.0f}},
               {"post01", {29.9f, 50.0f, 0, 40.0f, 0, 0}},
               {"post02", {0, 0, -29.9f, 0, 0, -40.0f}},
               {"post04", {}}});
    table[GUARD].pos = {0, 0, 0};
    Run(GameAIActSetNearestSpline, GUARD, {"far"});
    EXPECT_EQ(table[GUARD].splineFollower.spline, nullptr);  // exactly 30 units away is too far

    // post01 and post02 are equally near: the first found wins; height does not count.
    EXPECT_EQ(Run(GameAIActSetNearestSpline, GUARD, {"post", "looping"}), 1);
    EXPECT_EQ(table[GUARD].splineFollower.spline, ZeSplineFind(WorldInfo->scene, "post01"));
    EXPECT_EQ(table[GUARD].splineFollower.looped, 1);

    // A base too long for a spline's name finds nothing and writes nothing past the name.
    table[GUARD].splineFollower = SplineFollower{};
    Run(GameAIActSetNearestSpline, GUARD, {std::string(40, 'p')});
    // The follower was emptied just before, so a null here means that the long base set nothing,
    // not that a spline was left from the earlier run.
    EXPECT_EQ(table[GUARD].splineFollower.spline, nullptr);
    EXPECT_EQ(Run(GameAIActSetNearestSpline, -1, {"post"}), 1);  // a level script has no character
}

// The row counts three existing names and draws a number from 0 to 2, so the number drawn is not
// an index into the names found. With post00, post01 and post03, a draw of 0.5 gives int(1.5) = 1,
// which is post01, while a draw of 0.8 gives 2 and so asks for post02, which is missing.
TEST_F(GameAIMove, RandomSplineCountsTheNamesThatExistAndReportsAGap) {
    LoadWorld({{"post00", {0, 0, 0, 1, 0, 0}}, {"post01", {0, 0, 0, 1, 0, 0}}, {"post03", {0, 0, 0, 1, 0, 0}}});
    // Seeds whose first draw picks each of the three numbers.
    uint32_t seedOf[3] = {0, 0, 0};
    bool found[3] = {false, false, false};
    for (uint32_t seed = 1; seed < 1000 && !(found[0] && found[1] && found[2]); ++seed) {
        ZeRandStateSet(seed);
        // This repeats the row's own choice. It relies on the draw staying below 1, as pick
        // indexes arrays of three.
        const int pick = int(ZeRandFloat() * 3.0f);
        if (!found[pick]) seedOf[pick] = seed, found[pick] = true;
    }
    // Without this check a number that no seed reached would leave its seed at 0, and the runs
    // below would test some other pick.
    ASSERT_TRUE(found[0] && found[1] && found[2]);
    ZeRandStateSet(seedOf[1]);
    Run(GameAIActSetRandomSpline, GUARD, {"post"});
    const ZeSpline* post01 = ZeSplineFind(WorldInfo->scene, "post01");
    EXPECT_EQ(table[GUARD].splineFollower.spline, post01);
    // Clears earlier reports so that the message found below can come from the second run alone.
    reports.Clear();
    ZeRandStateSet(seedOf[2]);  // "post02" does not exist: reported, the follower kept
    EXPECT_EQ(Run(GameAIActSetRandomSpline, GUARD, {"post"}), 1);
    EXPECT_TRUE(reports.Has("No random spline found!"));
    EXPECT_EQ(table[GUARD].splineFollower.spline, post01);
}

TEST_F(GameAIMove, FollowSplineMovesAtTheCharactersSpeedAndEndsOnlyWithoutASpline) {
    LoadWorld({{"line00", {0, 0, 0, 2, 0, 0}}});
    const ZeSpline* line = ZeSplineFind(WorldInfo->scene, "line00");
    GameObject& guard = table[GUARD];
    const float walk = guard.type->params->walkSpeed;
    ASSERT_GT(walk, 0.0f);
    EXPECT_EQ(Run(GameAIActFollowSpline, GUARD, {}), 1);  // no spline: the only way the row ends

    // With GOA_CURRENT_SPEED set, the walk speed times the push factor wins over an override of 3.
    // Without the flag, a non-zero override replaces the walk speed and an override of 0 leaves
    // it.
    struct Case {
        const char* name;
        float override, expected;
        uint32_t flagsA;
        float factor;
    } cases[] = {
        {"walk speed", 0.0f, walk, 0, 1.0f},
        {"speed override", 3.0f, 3.0f, 0, 1.0f},
        {"current speed on no sock", 3.0f, walk * 0.5f, GOA_CURRENT_SPEED, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarting at distance 0 makes the distance after one run equal to one frame of
        // movement, speed times DT.
        SplineFollowerStart(&guard.splineFollower, line, 0.0f, 0);
        guard.ai.speedOverride = c.override;
        guard.flagsA = c.flagsA;
        guard.pushFactor = c.factor;
        EXPECT_EQ(Run(GameAIActFollowSpline, GUARD, {}), 0);
        EXPECT_NEAR(guard.splineFollower.distance, c.expected * DT, 1e-5f);
    }

    // At the end: "clear_spline" empties the follower (the next run ends the row), "kill_at_end" kills.
    guard.ai.speedOverride = 0.0f;
    guard.flagsA = 0;
    // The line is 2 units long, so the follower starts at its end, and the advance by hand is what
    // marks it finished before the row runs.
    SplineFollowerStart(&guard.splineFollower, line, 2.0f, 0);
    SplineFollowerAdvance(&guard.splineFollower, 1.0f);
    ASSERT_EQ(guard.splineFollower.finished, 1);
    // The run that empties the follower still returns 0. The row ends on the next run, when it
    // finds no spline.
    EXPECT_EQ(Run(GameAIActFollowSpline, GUARD, {"clear_spline"}), 0);
    EXPECT_EQ(guard.splineFollower.spline, nullptr);
    EXPECT_EQ(guard.lifeState, LIFE_ALIVE);
    EXPECT_EQ(Run(GameAIActFollowSpline, GUARD, {"clear_spline"}, 0), 1);

    // Starts three frames of walking short of the end. The first run leaves two frames to go, so
    // the guard must still live, and the ten runs after it are more than enough to arrive.
    SplineFollowerStart(&guard.splineFollower, line, 2.0f - 3.0f * walk * DT, 0);
    EXPECT_EQ(Run(GameAIActFollowSpline, GUARD, {"kill_at_end"}), 0);
    EXPECT_EQ(guard.lifeState, LIFE_ALIVE);  // not at the end yet
    for (int i = 0; i < 10; ++i) Run(GameAIActFollowSpline, GUARD, {"kill_at_end"}, 0);
    EXPECT_EQ(guard.lifeState, LIFE_DEAD);
}

TEST_F(GameAIMove, PlaceOnSockPutsTheCharacterAtTheCameraSockPointAndItsTurnedOffset) {
    LoadWorld({});
    GameObject& guard = table[GUARD];
    EXPECT_EQ(Run(GameAIActPlaceOnSock, GUARD, {"distance=15", "dx=1", "dy=0.5"}), 1);
    EXPECT_EQ(guard.railPos.sock, -1);  // the camera is on no sock: nothing happens
    EXPECT_EQ(guard.pos.x, 0.0f);

    // Puts the camera at the start of sock 0, so a distance of 15 from it is also x = 15.
    SockSnap(WorldInfo->rails, &GameCamera->railPos, 0, 0, 0.0f);
    ASSERT_EQ(GameAISockYaw(&GameCamera->railPos), 0x4000);  // the sock runs along +x
    // The height is the sock's mid line at 1 plus dy, so dy=0.5 gives 1.5 in both directions.
    struct Case {
        std::vector<std::string> words;
        ZeVec3 pos;
        int yaw;
    } cases[] = {
        // The offset is turned by the sock's yaw plus half a turn (0xC000): dx goes to +z.
        {{"distance=15", "dx=1", "dy=0.5"}, {15, 1.5f, 1}, 0x4000},
        // Backwards: the yaw alone turns dx to -z and the character faces back along the sock.
        {{"distance=15", "dx=1", "dy=0.5", "backwards"}, {15, 1.5f, -1}, -0x4000},
        // A bare keyword is no value: the defaults.
        {{"distance", "dx", "dy"}, {0, 1, 0}, 0x4000},
    };
    for (const Case& c : cases) {
        // A velocity that is not zero beforehand shows that placing the character also stops it.
        guard.vel = {1, 2, 3};
        Run(GameAIActPlaceOnSock, GUARD, c.words);
        ExpectNear(guard.pos, c.pos.x, c.pos.y, c.pos.z);
        ExpectNear(guard.at, c.pos.x, c.pos.y, c.pos.z);
        ExpectNear(SnapPoint, c.pos.x, c.pos.y, c.pos.z);
        EXPECT_EQ(guard.yaw, c.yaw);
        // The wanted facing is an unsigned 16-bit angle, so the backwards yaw of -0x4000 appears
        // there as 0xC000, the same direction.
        EXPECT_EQ(guard.facingWanted, uint16_t(c.yaw));
        EXPECT_EQ(guard.vel.x, 0.0f);
        EXPECT_EQ(guard.railPos.sock, 0);
    }
    // mindx with maxdx: the second draw x max + (1 - the first draw) x min.
    ZeRandStateSet(77);
    // The seed is set again after these draws so that the row meets the same two numbers in the
    // same order. For example, draws of 0.25 and 0.5 give 0.5 x 4 + 0.75 x 2 = 3.5.
    const float first = ZeRandFloat(), second = ZeRandFloat();
    ZeRandStateSet(77);
    Run(GameAIActPlaceOnSock, GUARD, {"mindx=2", "maxdx=4", "distance=5"});
    EXPECT_NEAR(guard.sockOffset[0], second * 4.0f + (1.0f - first) * 2.0f, 1e-5f);
    // The guard still faces forwards, where the offset turns onto +z, and the mid line is at z 0,
    // so z equals the offset itself.
    EXPECT_NEAR(guard.pos.z, guard.sockOffset[0], 1e-3f);
}

TEST_F(GameAIMove, SockFollowersSteerTenAheadWithTheirOffsetEitherWay) {
    LoadWorld({});
    GameObject& guard = table[GUARD];
    ExpectNear(GameAISockFollowPoint(&guard), guard.pos.x, guard.pos.y, guard.pos.z);  // on no sock
    OnSock(GUARD, 12.0f);
    guard.sockOffset[0] = 1.0f;
    guard.sockOffset[1] = 0.5f;
    // From distance 12 the point is 10 further on, at 22. The height is 1 + 0.5, and the sideways
    // offset of 1 goes to +z as in the forward placing above.
    ExpectNear(GameAISockFollowPoint(&guard), 22.0f, 1.5f, 1.0f);
    guard.flagsA |= GOA_RAIL_BACKWARDS;
    // Backwards, the point is at 12 - 10 = 2 and the sideways offset changes sign, while the
    // height offset does not.
    ExpectNear(GameAISockFollowPoint(&guard), 2.0f, 1.5f, -1.0f);
    // The row re-places the sock position from where the character stands, unless it is kept up to date.
    guard.pos = {30.0f, 1.0f, 0.0f};
    EXPECT_EQ(Run(GameAIActFollowSock, GUARD, {}), 0);
    EXPECT_NEAR(SockDistanceAlong(WorldInfo->rails, &guard.railPos), 30.0f, 1e-3f);
    guard.flagsA |= GOA_UPDATE_SOCK_POS;
    guard.pos = {5.0f, 1.0f, 0.0f};
    Run(GameAIActFollowSock, GUARD, {});
    // The guard now stands at 5, yet the distance stays at 30: with the flag set, the row trusts
    // the stored position and does not snap again.
    EXPECT_NEAR(SockDistanceAlong(WorldInfo->rails, &guard.railPos), 30.0f, 1e-3f);
}

// The guard should lead its opponent by the pacing distance, 10 by default, and d is its error
// from that. Up to half the pacing either way the factor is 1; at exactly 5 nothing changes yet.
// With d = 5.5 the guard is at 25.5 against 10, too far ahead, and slows to 0.9; with d = -5.5 it
// speeds up to 1.1.
TEST_F(GameAIMove, RaceOpponentPacesAgainstItsOpponentBeyondHalfThePacingDistance) {
    LoadWorld({});
    GameObject& guard = table[GUARD];
    struct Case {
        float d, factor;
    } cases[] = {{5.0f, 1.0f}, {5.5f, 0.9f}, {-5.0f, 1.0f}, {-5.5f, 1.1f}, {0.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        OnSock(PLAYER1, 10.0f);
        OnSock(GUARD, 10.0f + 10.0f + c.d);
        guard.ai.opponent = &table[PLAYER1];
        EXPECT_EQ(Run(GameAIActRaceOpponent, GUARD, {}), 0);
        EXPECT_FLOAT_EQ(guard.pushFactor, c.factor);
    }
    EXPECT_EQ(guard.control.railByteOverride, 1);
    EXPECT_EQ(guard.ai.controlSystem, 1);
    // Both flags belong together here: one marks the sock position as kept up to date, the other
    // makes the push factor count in the character's speed.
    EXPECT_EQ(guard.flagsA & (GOA_UPDATE_SOCK_POS | GOA_CURRENT_SPEED), GOA_UPDATE_SOCK_POS | GOA_CURRENT_SPEED);
    // Another pacing distance; an opponent without an AI record paces nothing.
    Run(GameAIActRaceOpponent, GUARD, {"distance=4"});
    EXPECT_FLOAT_EQ(guard.ai.actionFloats[0], 4.0f);
    // The guard was last put at 20 and the opponent at 10. A lead of 10 is 6 more than a pacing of
    // 4, beyond its half of 2, so the guard slows.
    EXPECT_FLOAT_EQ(guard.pushFactor, 0.9f);
    // The factor must go back to 1 when pacing is impossible, not stay at the 0.9 of the run
    // before.
    table[PLAYER1].aiPtr = nullptr;
    Run(GameAIActRaceOpponent, GUARD, {}, 0);
    EXPECT_FLOAT_EQ(guard.pushFactor, 1.0f);
}

TEST_F(GameAIMove, PellMovementHoldsAChangedFactorUntilTheGapCloses) {
    LoadWorld({});
    GameObject& guard = table[GUARD];
    // Leaves player 1 as the one player, so the players' distance is simply his.
    PlayerSlots[1] = nullptr;
    OnSock(PLAYER1, 5.0f);
    // d = player 1's distance + pacing (10) - the character's distance; tolerance 1.
    struct Step {
        float d, factor;
    } steps[] = {{0.5f, 1.0f}, {2.0f, 1.2f}, {0.5f, 1.2f},  {-0.1f, 1.0f}, {-0.5f, 1.0f},
                 {-2.0f, 0.8f}, {-0.5f, 0.8f}, {0.1f, 1.0f}};
    bool first = true;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.d);
        OnSock(GUARD, 15.0f - s.d);
        // Just the opening step is a first run; the later ones must carry on from the factor
        // already held.
        Run(GameAIActPellMovement, GUARD, {}, first ? 1 : 0);
        first = false;
        EXPECT_FLOAT_EQ(guard.pushFactor, s.factor);
    }
    // With player 2 the players' distance is their mean.
    PlayerSlots[1] = &table[PLAYER2];
    // The mean of 5 and 25 is 15, so with the pacing of 10 the character belongs at 25.
    OnSock(PLAYER2, 25.0f);
    OnSock(GUARD, 15.0f + 10.0f);
    Run(GameAIActPellMovement, GUARD, {"tolerance=0.5"});
    EXPECT_FLOAT_EQ(guard.pushFactor, 1.0f);
    // A gap of 0.6 is past the given tolerance of 0.5 but inside the default of 1, so the 1.2
    // below also shows that a later run keeps the tolerance read on the first.
    OnSock(GUARD, 15.0f + 10.0f - 0.6f);
    Run(GameAIActPellMovement, GUARD, {}, 0);
    EXPECT_FLOAT_EQ(guard.pushFactor, 1.2f);
}

TEST_F(GameAIMove, ZeroAccelerationTakesTheWantedVelocityAtOnce) {
    // A walking character pushed at 4 units a second along x: the push is this frame's wanted velocity.
    GameObject& guard = table[GUARD];
    // Both passes want 4 units a second from rest. The plain one gains part of it within a frame,
    // while the flag makes the velocity equal to the wanted one at once.
    for (bool zero : {false, true}) {
        SCOPED_TRACE(zero ? "zero acceleration" : "plain");
        guard.ai.flags = zero ? AIF_ZERO_ACCELERATION : 0u;
        guard.vel = {0.0f, 0.0f, 0.0f};
        guard.push = {4.0f, 0.0f, 0.0f};
        guard.control.action = -1;
        FrameTime = DT;
        MoveCharacter(0, 0, &guard);
        EXPECT_FLOAT_EQ(guard.wantVelocity.x, 4.0f);
        if (zero)
            EXPECT_FLOAT_EQ(guard.vel.x, 4.0f);
        else
            EXPECT_LT(guard.vel.x, 4.0f);
        EXPECT_GT(guard.vel.x, 0.0f);
    }
}

TEST_F(GameAIMove, SwitchesOfCircleDirectionZeroAccelerationAndFormations) {
    AICharacter& ai = table[GUARD].ai;
    struct Case {
        uint32_t before;
        std::vector<std::string> words;
        uint32_t after;
    } circle[] = {
        {0, {"Clockwise"}, AIF_CLOCKWISE},
        {AIF_CLOCKWISE, {"AntiClockwise"}, 0},
        {AIF_CLOCKWISE, {"Reverse", "Reverse"}, AIF_CLOCKWISE},
        {0, {"Reverse", "other"}, AIF_CLOCKWISE},
    };
    // The words act in order, so two reversals cancel out, and an unknown word such as "other"
    // changes nothing.
    for (const Case& c : circle) {
        ai.flags = c.before;
        EXPECT_EQ(Run(GameAIActSetCircleDirection, GUARD, c.words), 1);
        EXPECT_EQ(ai.flags & AIF_CLOCKWISE, c.after);
    }
    ZeRandStateSet(5);
    // Draws the number the row will draw, then the seed is set again; above a half means
    // clockwise.
    const bool above = ZeRandFloat() > 0.5f;
    ZeRandStateSet(5);
    Run(GameAIActSetCircleDirection, GUARD, {"Random"});
    EXPECT_EQ((ai.flags & AIF_CLOCKWISE) != 0, above);

    // A name sends the switch to another character, "player" being player 1, and the guard's own
    // flag must stay clear. Without a name the guard itself is switched.
    Run(GameAIActSetZeroAcceleration, GUARD, {"player2"});
    EXPECT_TRUE(table[PLAYER2].ai.flags & AIF_ZERO_ACCELERATION);
    EXPECT_FALSE(ai.flags & AIF_ZERO_ACCELERATION);
    Run(GameAIActSetZeroAcceleration, GUARD, {"player"});
    EXPECT_TRUE(table[PLAYER1].ai.flags & AIF_ZERO_ACCELERATION);
    Run(GameAIActSetZeroAcceleration, GUARD, {});
    EXPECT_TRUE(ai.flags & AIF_ZERO_ACCELERATION);
    Run(GameAIActSetZeroAcceleration, GUARD, {"player2", "isFALSE"});
    EXPECT_FALSE(table[PLAYER2].ai.flags & AIF_ZERO_ACCELERATION);

    AIGroup group{};
    ai.group = &group;
    Run(GameAIActFormationMove, GUARD, {});
    EXPECT_EQ(group.flags, AIGROUP_MOVING);
    Run(GameAIActBreakFormation, GUARD, {});
    EXPECT_EQ(group.flags, 0u);
    // Also drops the pointer to the local group before that goes out of scope.
    ai.group = nullptr;
    EXPECT_EQ(Run(GameAIActFormationMove, GUARD, {}), 1);
}

// The guard starts on no sock and with a stale rail state. The row snaps it to sock 0 from where
// it stands and empties the rail state, and "snaptospeed" sets the velocity along its facing to
// the current speed, leaving the vertical part alone.
TEST_F(GameAIMove, UseCurrentSpeedKeepsTheSockPositionAndSnapsToTheSpeed) {
    LoadWorld({});
    GameObject& guard = table[GUARD];
    guard.pos = {12.0f, 1.0f, 0.0f};
    guard.facing = {1.0f, 0.0f, 0.0f};
    guard.vel = {0.0f, 2.0f, 0.0f};
    guard.control.railState.sock = 3;
    guard.control.railState.valid = 1;
    Run(GameAIActUseCurrentSpeed, GUARD, {"multiplier=2", "snaptospeed"});
    EXPECT_EQ(guard.flagsA & (GOA_CURRENT_SPEED | GOA_UPDATE_SOCK_POS), GOA_CURRENT_SPEED | GOA_UPDATE_SOCK_POS);
    EXPECT_FLOAT_EQ(guard.pushFactor, 2.0f);
    EXPECT_EQ(guard.railPos.sock, 0);
    EXPECT_EQ(guard.control.railState.sock, -1);
    EXPECT_EQ(guard.control.railState.valid, 0);
    EXPECT_FLOAT_EQ(guard.vel.x, CreatureCurrentSpeed(&guard));
    EXPECT_EQ(guard.vel.y, 2.0f);

    // With the flags cleared first, the run shows that FALSE sets neither of them, and that it
    // puts the factor back from 2 to 1.
    guard.flagsA = 0;
    Run(GameAIActUseCurrentSpeed, GUARD, {"FALSE"});
    EXPECT_EQ(guard.flagsA, 0u);
    EXPECT_FLOAT_EQ(guard.pushFactor, 1.0f);
}

TEST_F(GameAIMove, FaceCameraTurnsAndEndsWhenItsTimeRunsOut) {
    GameObject& guard = table[GUARD];
    FrameTime = DT;
    // The camera is shared by the tests; the fixture's TearDown puts back the copy it saved.
    GameCamera->position = {0.0f, 0.0f, 10.0f};
    guard.pos = {0, 0, 0};
    guard.yaw = 0x4000;
    guard.facingNow = 0x4000;
    EXPECT_EQ(Run(GameAIActFaceCamera, GUARD, {"look_at_camera", "2"}), 0);
    // The guard holds the address of the camera's position, not a copy, so its look follows a
    // moving camera.
    EXPECT_EQ(guard.ai.lookAt, &GameCamera->position);
    EXPECT_EQ(guard.facingWanted, 0);  // the camera is straight ahead along +z
    EXPECT_LT(guard.yaw, 0x4000);
    int runs = 1;
    while (Run(GameAIActFaceCamera, GUARD, {"look_at_camera", "2"}, 0) == 0 && runs < 200) ++runs;
    // The loop does not count the call that ended the row, hence the one added. Two seconds come
    // to about 120 frames, and the limit of 200 keeps a row that never ends from hanging the test.
    EXPECT_NEAR(runs + 1, 120, 1);
    EXPECT_EQ(guard.ai.instance.actionScratch, 0.0f);
    // Without a time the row never ends by itself.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(Run(GameAIActFaceCamera, GUARD, {}, i == 0), 0);
}

TEST_F(GameAIMove, FaceCharacterLooksAtItsTargetUntilTheTargetLeavesPlay) {
    EXPECT_EQ(Run(GameAIActFaceCharacter, GUARD, {"character=type006"}), 0);
    // The target field is untyped, as other rows keep other things in it, such as a path node.
    // This row stores the character it found on its first run.
    GameObject* target = static_cast<GameObject*>(table[GUARD].ai.actionTarget);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(table[GUARD].ai.lookAt, &target->pos);
    target->lifeState = LIFE_DEAD;
    // The target found earlier is dead by now, which ends the row on its next run. A name that
    // matches nobody ends it on the first.
    EXPECT_EQ(Run(GameAIActFaceCharacter, GUARD, {"character=type006"}, 0), 1);
    EXPECT_EQ(Run(GameAIActFaceCharacter, GUARD, {"character=nobody"}), 1);
}

TEST_F(GameAIMove, FollowPlayerNeedsTheLevelsPlayerAndReadsItsRange) {
    // The level has no player 1 yet, so the row ends at once instead of waiting for one.
    EXPECT_EQ(Run(GameAIActFollowPlayer, GUARD, {"3"}), 1);
    level.player1 = &table[PLAYER1];
    EXPECT_EQ(Run(GameAIActFollowPlayer, GUARD, {"3"}), 0);
    EXPECT_FLOAT_EQ(table[GUARD].ai.actionFloats[0], 3.0f);
}

// Two conditions must hold: the slot is the group's last, and its number is a multiple of the
// interval. Slot 3 of 4 at interval 3 passes both, while slot 2 of 3 is last but no multiple of 3.
TEST_F(GameAIMove, FormationCommanderIsTheLastSlotAtTheInterval) {
    AIGroup group{};
    AICharacter& ai = table[CREATURE_A].ai;
    ai.group = &group;
    struct Case {
        int slot, members, interval;
        bool commander;
    } cases[] = {
        {0, 1, 1, true},  {2, 3, 1, true},  {3, 4, 3, true},  {2, 3, 3, false},
        {1, 3, 1, false},  // not the last slot
        {3, 4, 0, false},  // an interval of 0 makes no commander
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot << " " << c.members << " " << c.interval);
        // Clears the flag an earlier case may have set, so a false result is this case's own.
        ai.flags = 0;
        ai.groupSlot = uint8_t(c.slot);
        group.memberCount = uint8_t(c.members);
        group.subGroupSize = uint8_t(c.interval);
        EXPECT_EQ(Run(GameAIActSetFormationCommander, CREATURE_A, {}), 1);
        EXPECT_EQ((ai.flags & AIF_FORMATION_COMMANDER) != 0, c.commander);
    }
    // A promoted type whose model is not loaded: the change is refused and the character stays whole.
    table[CREATURE_A].typeNumber = 2;
    table[CREATURE_A].health = 3;
    // The last case left slot 3 of 4 members with an interval of 0; an interval of 1 makes that
    // slot a commander again, which triggers the change of type.
    group.subGroupSize = 1;
    reports.Clear();
    Run(GameAIActSetFormationCommander, CREATURE_A, {});
    // The flag is set even though the change of type is refused.
    EXPECT_TRUE(ai.flags & AIF_FORMATION_COMMANDER);
    EXPECT_EQ(table[CREATURE_A].typeNumber, 2);
    EXPECT_EQ(table[CREATURE_A].health, 3);
    EXPECT_TRUE(reports.Has("no model loaded"));
}

}  // namespace
