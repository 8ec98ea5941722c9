// Going to a point on the path: arrival, the end choice, blocked and flagged connections, the steering
// range, corners, and the route retry.
#include <cmath>

#include "actors/ai/aigotopoint.h"
#include "actors/ai/aipath_fixture.h"

namespace {

class AIGoToPointTest : public AIPathTest {
protected:
    void SetUp() override {
        AIPathTest::SetUp();
        path_ = Load(RingWithSpur());
        ASSERT_NE(path_, nullptr);
    }
    // The character at the fraction of connection c (heading as given), steering to the point at the
    // fraction g of the goal connection.
    GameObject* Setup(int c, int direction, float fraction, int goal, float g, float range = 0.0f) {
        const AIPathCnx& cnx = path_->cnxs[c];
        const ZeVec3& a = path_->nodes[cnx.a].pos;
        const ZeVec3& b = path_->nodes[cnx.b].pos;
        GameObject* object = Character(path_, a.x + (b.x - a.x) * fraction, 0, a.z + (b.z - a.z) * fraction);
        OnCnx(path_, c, direction, fraction);
        AICharacter& ai = object->ai;
        ai.aiPos = ZeVec3{object->pos.x, object->lowPoint, object->pos.z};
        const AIPathCnx& target = path_->cnxs[goal];
        const ZeVec3& ga = path_->nodes[target.a].pos;
        const ZeVec3& gb = path_->nodes[target.b].pos;
        ai.targetPoint = ZeVec3{ga.x + (gb.x - ga.x) * g, 0, ga.z + (gb.z - ga.z) * g};
        ai.targetSlack = 0.0f;
        ai.steerRange = range;
        ai.targetPathPos = AIPathPos{};
        ai.targetPathPos.path = path_;
        ai.targetPathPos.cnx = &path_->cnxs[goal];
        ai.targetPathPos.fraction = g;
        ai.targetPathPos.flags = AIPOS_VALID;
        return object;
    }
    void Step(GameObject* object) { AICharacterGoToPointStep(Level(), &object->ai, object, 1.0f / 30.0f); }
    static bool Same(const ZeVec3& a, const ZeVec3& b) {
        return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f && std::fabs(a.z - b.z) < 1e-3f;
    }

    AIPath* path_ = nullptr;
};

TEST_F(AIGoToPointTest, ArrivalNeedsTheHeightWithinHalfAUnit) {
    struct Case {
        float above;
        bool arrives;
    };
    for (const Case& c : {Case{0.4f, true}, Case{-0.4f, true}, Case{0.6f, false}, Case{-0.6f, false}}) {
        GameObject* object = Setup(0, 0, 0.5f, 0, 0.6f, 1.0f);
        object->ai.targetPoint.y += c.above;
        object->ai.targetPathPos.path = nullptr;  // off the path: not arriving, it heads straight there
        Step(object);
        EXPECT_TRUE(Same(object->ai.moveTarget, c.arrives ? object->pos : object->ai.targetPoint)) << c.above;
    }
}

TEST_F(AIGoToPointTest, TheCheaperEndWinsAndTheNodeAheadWinsTies) {
    struct Case {
        float fraction;
        int targetNode, direction, moveNode;
    };
    // Goal: the middle of connection 3 (nodes 3-4). From the middle of connection 0 both ways cost 12.
    const Case cases[] = {
        {0.5f, 3, 0, 1},  // a tie: ahead (node 1), on to node 3
        {0.4f, 4, 1, 0},  // nearer node 0: turn round, for node 4
        {0.6f, 3, 0, 1},
    };
    for (const Case& c : cases) {
        GameObject* object = Setup(0, 0, c.fraction, 3, 0.5f);
        Step(object);
        const AICharacter& ai = object->ai;
        EXPECT_EQ(ai.targetNode, &path_->nodes[c.targetNode]) << c.fraction;
        EXPECT_EQ(ai.pathRecord.cnx, &path_->cnxs[0]) << c.fraction;
        EXPECT_EQ(ai.pathRecord.direction, c.direction) << c.fraction;
        EXPECT_TRUE(Same(ai.moveTarget, path_->nodes[c.moveNode].pos)) << c.fraction;
        EXPECT_EQ(ai.moveTargetSlack, 0.0f);
        EXPECT_FALSE(ai.flags & AIF_NO_END_YET);
    }
}

TEST_F(AIGoToPointTest, ATooLongConnectionSendsTheCharacterBack) {
    path_->cnxs[0].flags[0] |= AICNX_TOO_LONG;
    GameObject* object = Setup(0, 0, 0.5f, 2, 0.5f);
    Step(object);
    const AICharacter& ai = object->ai;
    EXPECT_TRUE(Same(ai.moveTarget, path_->nodes[0].pos));
    EXPECT_TRUE(ai.flags & AIF_PATH_BLOCKED);
    EXPECT_EQ(ai.blockedByFlags, AICNX_TOO_LONG);
}

TEST_F(AIGoToPointTest, OnTheGoalTheCharacterKeepsItsRange) {
    // On connection 0 at 0.1, the target at 0.9: 3.2 apart along a connection of 4.
    GameObject* object = Setup(0, 0, 0.1f, 0, 0.9f, 2.0f);
    object->ai.targetSlack = 0.5f;
    Step(object);
    const AICharacter& ai = object->ai;
    const ZeVec3& a = path_->nodes[0].pos;
    const ZeVec3& b = path_->nodes[1].pos;
    const ZeVec3 expected{a.x + (b.x - a.x) * 0.4f, 0, a.z + (b.z - a.z) * 0.4f};  // 2.0 short of 0.9
    EXPECT_TRUE(Same(ai.moveTarget, expected));
    EXPECT_EQ(ai.moveTargetSlack, 0.0f);  // the range exceeds the slack

    object = Setup(0, 0, 0.1f, 0, 0.9f, 0.0f);  // no range: the point itself with its slack
    object->ai.targetSlack = 0.5f;
    Step(object);
    EXPECT_TRUE(Same(object->ai.moveTarget, object->ai.targetPoint));
    EXPECT_EQ(object->ai.moveTargetSlack, 0.5f);
}

TEST_F(AIGoToPointTest, AFlaggedNextConnectionNeedsTheAllowedFlags) {
    path_->cnxs[1].flags[0] = AICNX_JUMP;
    struct Case {
        uint32_t allowed;
        bool follows;
    };
    for (const Case& c : {Case{AICNX_JUMP, true}, Case{AICNX_GLIDE, false}}) {
        GameObject* object = Setup(0, 0, 0.5f, 2, 0.5f);
        object->ai.allowedCnxFlags = c.allowed;
        Step(object);
        const AICharacter& ai = object->ai;
        EXPECT_EQ((object->pairFlags & (1u << 11)) != 0, c.follows) << c.allowed;
        EXPECT_EQ((ai.flags2 & AIF2_ONTO_FLAGGED) != 0, c.follows) << c.allowed;
        EXPECT_EQ((ai.flags & 0x600000u) == 0x600000u, !c.follows) << c.allowed;
        EXPECT_EQ(ai.blockedByFlags, c.follows ? 0u : AICNX_JUMP) << c.allowed;
        EXPECT_TRUE(Same(ai.moveTarget, path_->nodes[1].pos)) << c.allowed;  // either way: the node ahead
    }
    // A never-used word ahead stops the character where it is.
    path_->cnxs[1].flags[0] = AICNX_NEVER;
    GameObject* object = Setup(0, 0, 0.5f, 2, 0.5f);
    Step(object);
    EXPECT_TRUE(Same(object->ai.moveTarget, object->pos));
    EXPECT_TRUE(object->ai.flags & AIF_PATH_BLOCKED);
    EXPECT_EQ(object->ai.blockedByFlags, AICNX_NEVER);
}

TEST_F(AIGoToPointTest, CornerPointsAreTheEntryCirclesTangentPoints) {
    GameObject* object = Setup(0, 0, 0.5f, 1, 0.5f);
    const ZeVec3& node = path_->nodes[1].pos;  // entry of connection 1 from connection 0
    object->pos = ZeVec3{node.x, 0.5f, node.z - 10.0f};
    object->radius = 0.25f;
    AICharacter& ai = object->ai;
    ASSERT_NE(AICharacterCornerPoints(Level(), &ai, object, &path_->cnxs[0], &path_->cnxs[1]), 0);
    EXPECT_TRUE(ai.flags & AIF_CORNER_USABLE);
    const float r = 0.75f;
    for (int i = 0; i < 2; ++i) {
        const float cx = ai.corners[i].x - node.x, cz = ai.corners[i].z - node.z;
        EXPECT_NEAR(std::sqrt(cx * cx + cz * cz), r, 1e-3f) << i;  // on the shrunk circle
        const float ox = ai.corners[i].x - object->pos.x, oz = ai.corners[i].z - object->pos.z;
        EXPECT_NEAR(cx * ox + cz * oz, 0.0f, 1e-3f) << i;  // tangent as seen from the object
    }
    // Looking along +z, the negative-angle side is -x.
    EXPECT_LT(ai.corners[0].x, node.x);
    EXPECT_GT(ai.corners[1].x, node.x);
    object->pos = ZeVec3{node.x + 0.5f, 0.5f, node.z};  // inside the circle
    EXPECT_EQ(AICharacterCornerPoints(Level(), &ai, object, &path_->cnxs[0], &path_->cnxs[1]), 0);
    object->radius = 1.5f;  // wider than the node: no usable corner
    AICharacterCornerPoints(Level(), &ai, object, &path_->cnxs[0], &path_->cnxs[1]);
    EXPECT_FALSE(ai.flags & AIF_CORNER_USABLE);
}

TEST_F(AIGoToPointTest, ARouteWithNoWayIsRetriedWithoutIt) {
    // Route 0 loses its exits: from connection 1 nothing off the route can be reached along it.
    path_->routes[0].exitCount = 0;
    path_->nodes[1].routeExitMask = path_->nodes[3].routeExitMask = 0;
    GameObject* object = Setup(1, 0, 0.5f, 6, 0.5f);
    AICharacter& ai = object->ai;
    ai.usableRoutes = 1;
    ai.specialRoute = 0;
    Step(object);
    EXPECT_EQ(ai.specialRoute, AI_ROUTE_NONE);
    EXPECT_EQ(ai.routeStep, 1);
    ASSERT_NE(ai.targetNode, nullptr);
    EXPECT_EQ(ai.targetNode, &path_->nodes[0]);
    EXPECT_FALSE(ai.flags & AIF_NO_END_YET);
}

TEST_F(AIGoToPointTest, NoWayAndNoRouteLeftTheCharacterStands) {
    const int n = path_->nodeCount;
    for (int i = 0; i < n; ++i) path_->next[i * n + 6] = path_->next[i * n + 0] = AI_NEXT_NONE;
    GameObject* object = Setup(2, 0, 0.5f, 6, 0.5f);
    AIPathCnx* before = object->ai.pathRecord.cnx;
    Step(object);
    EXPECT_TRUE(Same(object->ai.moveTarget, object->pos));
    EXPECT_EQ(object->ai.pathRecord.cnx, before);
    EXPECT_EQ(object->ai.targetNode, nullptr);
}

TEST_F(AIGoToPointTest, RouteChoiceCyclesThroughTheUsableRoutesHoldingTheNodeAhead) {
    Ai2Path ring = RingWithSpur();
    Ai2RouteFill(ring, 2, {0, 1}, {0}, "other");
    path_ = Load(ring);
    ASSERT_NE(path_, nullptr);
    GameObject* object = Setup(0, 0, 0.5f, 0, 0.9f);  // ahead: node 1, on routes 0 and 2
    AICharacter& ai = object->ai;
    ai.usableRoutes = 0x5;
    const int expected[] = {0, 2, AI_ROUTE_NONE, 0};
    for (int step = 0; step < 4; ++step) {
        AICharacterRouteChoose(&ai);
        EXPECT_EQ(ai.specialRoute, expected[step]) << step;
    }
    EXPECT_EQ(ai.routeStep, 4);
    OnCnx(path_, 5, 1);  // ahead: node 5, on neither
    AICharacterRouteChoose(&ai);
    EXPECT_EQ(ai.specialRoute, AI_ROUTE_NONE);
}

}  // namespace
