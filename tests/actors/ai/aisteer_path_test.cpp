// Steering commands on a path (moving away, circling, following the path) and
// the restart of a character.
#include <gtest/gtest.h>

#include <vector>

#include "actors/ai/aigotopoint.h"
#include "actors/ai/aipath.h"
#include "actors/ai/aisteer_fixture.h"
#include "support/ai_script.h"

namespace {

// Nodes 0, 1, 2, 3 along +x at 0, 2, 4, 6 (radius 1.0), or a star: node 0 at
// the origin joined to 1 at +x, 2 at +z and 3 at -x, each 3.0 away.
Ai2Path StarPath() {
    Ai2Path path;
    path.name = "star";
    const float at[4][2] = {{0, 0}, {3, 0}, {0, 3}, {-3, 0}};
    for (int i = 0; i < 4; ++i) {
        Ai2Node node;
        node.x = at[i][0];
        node.z = at[i][1];
        if (i == 0)
            node.cnxs = {0, 1, 2};
        else
            node.cnxs = {int16_t(i - 1)};
        path.nodes.push_back(node);
    }
    for (int i = 1; i < 4; ++i) {
        Ai2Cnx cnx;
        cnx.a = 0;
        cnx.b = uint8_t(i);
        cnx.travel = cnx.span = 3.0f;
        path.cnxs.push_back(cnx);
    }
    Ai2NextTableFill(path);
    return path;
}

class CommandTest : public SteerFixture {
protected:
    void SetUp() override {
        AIScriptRegistryReset();
        AIScriptsGlobalReset();
        Ai2Description d;
        d.paths = {Ai2LinePath(4), StarPath()};
        Ai2Character home;
        home.name = "home";
        home.script = "homely";
        home.x = 3.0f;
        home.cnx = 1;
        d.characters = {home};
        Load(d);
    }
    AIPath* Line() { return level_->pathSet->paths[0]; }
    AIPath* Star() { return level_->pathSet->paths[1]; }
    // A character at x, z on connection c of the path, heading for node b
    // (direction 0) or a (1).
    GameObject* On(AIPath* path, int c, int direction, float x, float z) {
        GameObject* o = Add(x, 1, z);
        AICharacterSetPath(&o->ai, path);
        AICharacterRouteEnter(&o->ai, &o->ai.aiPos, &path->cnxs[c], direction);
        return o;
    }
    void Command(GameObject* o, ZeVec3 target, int mode, float range = 0.0f) {
        AICharacterSteer(&o->ai, &target, 0.0f, nullptr, mode, range);
        Update(o);
    }
};

TEST_F(CommandTest, MovingAwayHeadsForTheFartherEndThenTheFarthestWayOn) {
    struct Case {
        float x;       // where it stands on connection 1 (nodes 1 and 2)
        float target;  // the target point's x
        float range;
        float aimX;  // the move target's x
    } cases[] = {
        {3.0f, -5.0f, 0.0f, 4.0f},  // the end farther from the target
        {3.5f, -5.0f, 0.0f, 6.0f},  // at node 2: on to node 3, farther still
        {3.0f, 9.0f, 0.0f, 2.0f},   // the target on the other side: node 1
        {3.0f, 1.0f, 3.0f, 4.0f},   // within the range: still moving away
        {3.0f, -0.5f, 3.0f, 3.0f},  // at the range: stands
    };
    for (const Case& k : cases) {
        GameObject* o = On(Line(), 1, 0, k.x, 0);
        Command(o, {k.target, 0, 0}, AIF_STEER_AWAY, k.range);
        EXPECT_NEAR(o->ai.moveTarget.x, k.aimX, 1e-4f) << k.x << " from " << k.target;
        EXPECT_EQ(o->ai.flags & AIF_STEER_MASK, 0u) << "the command is spent";
    }
}

TEST_F(CommandTest, CirclingStepsRoundTheRangeCircleWithinTheCorridor) {
    struct Case {
        ZeVec3 centre;
        float range;
        bool clockwise;
        ZeVec3 aim;
    } cases[] = {
        {{3, 0, -2}, 2.0f, false, {3.9589f, 0, -0.2448f}},  // half a radian round: 1.0 along the arc
        {{3, 0, -2}, 2.0f, true, {2.0411f, 0, -0.2448f}},
        {{3, 0, -3}, 1.0f, false, {3.8415f, 0, -0.7f}},  // pulled in to the corridor's edge
    };
    for (const Case& k : cases) {
        GameObject* o = On(Line(), 1, 0, 3.0f, 0);
        if (k.clockwise) o->ai.flags |= AIF_CLOCKWISE;
        Command(o, k.centre, AIF_STEER_CIRCLE, k.range);
        EXPECT_NEAR(o->ai.moveTarget.x, k.aim.x, 2e-3f) << k.range << k.clockwise;
        EXPECT_NEAR(o->ai.moveTarget.z, k.aim.z, 2e-3f) << k.range << k.clockwise;
    }
}

TEST_F(CommandTest, FollowingThePathTakesTheNextHigherNeighbourNotTheWayBack) {
    struct Case {
        int cameFrom;  // the node it came from into node 0; -1 none (FollowPath
                       // cleared the word)
        int next;      // the node it heads for
    } cases[] = {{2, 1}, {1, 2}, {3, 1}, {-1, 1}};
    for (const Case& k : cases) {
        // Inside node 0's circle, on the connection from the node it came from
        // (node 2 when none).
        const int from = k.cameFrom < 0 ? 2 : k.cameFrom;
        GameObject* o = On(Star(), from - 1, 1, 0.1f, 0.1f);
        o->ai.followWord = k.cameFrom + 1;
        Command(o, o->ai.aiPos, AIF_STEER_FOLLOW_PATH);
        const ZeVec3& node = Star()->nodes[k.next].pos;
        EXPECT_FLOAT_EQ(o->ai.moveTarget.x, node.x) << k.cameFrom;
        EXPECT_FLOAT_EQ(o->ai.moveTarget.z, node.z) << k.cameFrom;
        EXPECT_EQ(o->ai.followWord, 1) << "came from node 0";
    }
    // At the end of the line the only way on is back.
    GameObject* o = On(Line(), 2, 0, 5.8f, 0);
    o->ai.followWord = 2 + 1;
    Command(o, o->ai.aiPos, AIF_STEER_FOLLOW_PATH);
    EXPECT_FLOAT_EQ(o->ai.moveTarget.x, 4.0f);
}

TEST_F(CommandTest, RestartPutsTheCharacterBackOnItsPlacementsPathAndScript) {
    AiScriptDescription d;
    d.states = {AiScriptState("Base", {{"Idle", {"10"}}})};
    const AiScriptText text = AiScriptWrite(d);
    std::vector<uint8_t> memory(1 << 16);
    uint8_t* cursor = memory.data();
    uint8_t* end = memory.data() + memory.size();
    AIScript* homely =
        AIScriptParse(&level_->scripts, "homely", "homely.scp", text.text.data(), int(text.text.size()), &cursor, &end);
    ASSERT_NE(homely, nullptr);

    GameObject* o = Add(3.0f, 1, 0);
    AICharacter& c = o->ai;
    c.moveRadius = 0.0f;
    c.flags = AIF_INITIALISED | AIF_STEER_AWAY | AIF_PATH_BLOCKED | AIF_INTERMEDIATE;
    c.routeProgress = 4;
    c.jumpNode = &Line()->nodes[1];
    c.targetNode = &Line()->nodes[2];
    o->jumpKind = 2;
    AICharacterRestart(level_, o, &c, 0, 1);
    EXPECT_EQ(c.flags & (AIF_INITIALISED | AIF_STEER_MASK | AIF_PATH_BLOCKED | AIF_INTERMEDIATE), 0u);
    EXPECT_EQ(c.routeProgress, 0);
    EXPECT_EQ(c.jumpNode, nullptr);
    EXPECT_EQ(c.targetNode, nullptr);
    EXPECT_EQ(o->jumpKind, 0);
    EXPECT_EQ(c.specialRoute, 255);
    EXPECT_FLOAT_EQ(c.moveRadius, 0.6f) << "twice the body's radius";
    EXPECT_FLOAT_EQ(c.moveTarget.x, 3.0f);
    EXPECT_FLOAT_EQ(c.movePoint.x, 3.0f);
    EXPECT_EQ(c.pathRecord.path, Line());
    EXPECT_EQ(c.pathRecord.cnx, &Line()->cnxs[1]);
    EXPECT_EQ(c.instance.ownScript, homely) << "the placement's script";
    // With a script of its own it starts that one again.
    c.instance.currentState = nullptr;
    AICharacterRestart(level_, o, &c, 0xff, 1);
    EXPECT_EQ(c.instance.ownScript, homely);
    ASSERT_NE(c.instance.currentState, nullptr);
    EXPECT_STREQ(c.instance.currentState->name, "Base");
}

}  // namespace
