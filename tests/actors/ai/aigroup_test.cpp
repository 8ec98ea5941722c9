// AI groups: the pool and its capacities, joining and release, and the path points' steps: turning about
// the pivot, the hold, the dead end, following the point ahead and the leader's goal.
#include <gtest/gtest.h>

#include <cmath>

#include "actors/ai/aigroup.h"
#include "actors/ai/aisteer_fixture.h"
#include "engine/core/zemath.h"
#include "support/capture.h"

namespace {

constexpr int kEast = 0x4000;  // the heading along +x

class GroupTest : public SteerFixture {
protected:
    void SetUp() override {
        // Nodes 0, 1, 2, 3 along +x, 2.0 apart, radius 1.0; the next table by the line's rule.
        Ai2Path line = Ai2LinePath(4);
        for (Ai2Cnx& cnx : line.cnxs) cnx.direction = kEast;
        Ai2Description d;
        d.paths = {line};
        Load(d);
        path_ = level_->pathSet->levelPath;
    }
    AIPathCnx* Cnx(int i) { return &path_->cnxs[i]; }
    // A group of one row of two, x spacing 1.0 (half width 1.0), with a point on connection c heading east.
    AIGroup* Group(int c, float x) {
        AIGroup* g = AIGroupCreate(level_, 2, 1.0f, 1.5f, 3.0f);
        EXPECT_NE(g, nullptr);
        GameObject* o = Add(x, 1, 0);
        o->facingNow = kEast;
        o->ai.pathRecord.path = path_;
        o->ai.pathRecord.cnx = Cnx(c);
        EXPECT_EQ(AIGroupJoin(g, o), 0);
        return g;
    }
    static float Speed(GameObject*) { return 0.5f; }
    void SpeedHook() {
        AISysGameHooks hooks{};
        hooks.movementSpeed = Speed;
        AISysGameHooksSet(&hooks);
    }

    AIPath* path_ = nullptr;
};

TEST_F(GroupTest, CapacitiesAreReportedWithTheirLimits) {
    ReportCapture reports;
    for (int i = 0; i < AI_GROUP_POOL; ++i) ASSERT_NE(AIGroupCreate(level_, 4, 1, 1, 1), nullptr) << i;
    EXPECT_EQ(AIGroupCreate(level_, 4, 1, 1, 1), nullptr);
    EXPECT_TRUE(reports.Has("all 32 groups"));
    // A freed group is taken again.
    AIGroupRelease(level_, &level_->groups[7]);
    EXPECT_EQ(AIGroupCreate(level_, 4, 1, 1, 1), &level_->groups[7]);

    struct Case {
        int columns;
        int joins;  // members that get a slot
        const char* report;
    } cases[] = {
        {4, 16, "members are all taken"},   // the 17th member
        {3, 12, "would open sub-group 5"},  // a fifth row of three
    };
    for (const Case& k : cases) {
        AIGroupRelease(level_, &level_->groups[0]);
        AIGroup* g = AIGroupCreate(level_, k.columns, 1, 1, 1);
        ASSERT_EQ(g, &level_->groups[0]);
        for (int i = 0; i < k.joins; ++i) EXPECT_EQ(AIGroupJoin(g, Add(0, 1, 0)), i);
        reports.Clear();
        EXPECT_EQ(AIGroupJoin(g, Add(0, 1, 0)), -1) << k.columns;
        EXPECT_TRUE(reports.Has(k.report)) << reports.All();
        EXPECT_EQ(g->memberCount, k.joins);
    }
}

TEST_F(GroupTest, JoiningFillsRowsAndPlacesEachRowsPoint) {
    AIGroup* g = AIGroupCreate(level_, 2, 1.0f, 1.5f, 3.0f);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->maxTurn, 4096);
    EXPECT_FLOAT_EQ(g->halfWidth, 1.0f);
    GameObject* members[3];
    for (int i = 0; i < 3; ++i) {
        members[i] = Add(1.0f + i, 1, 0.5f);
        members[i]->facingNow = kEast;
        members[i]->ai.pathRecord.path = path_;
        members[i]->ai.pathRecord.cnx = Cnx(0);
        members[i]->ai.pathRecord.fraction = 0.5f;
        EXPECT_EQ(AIGroupJoin(g, members[i]), i);
        EXPECT_EQ(members[i]->ai.group, g);
        EXPECT_EQ(members[i]->ai.subGroup, i / 2);
    }
    EXPECT_EQ(g->leader, members[0]);
    EXPECT_EQ(g->subGroupCount, 2);
    EXPECT_EQ(g->points[0].memberMask, 0x3);
    EXPECT_EQ(g->points[1].memberMask, 0x1);
    EXPECT_EQ(g->points[0].cnx, Cnx(0));
    EXPECT_FLOAT_EQ(g->points[0].pos.x, 1.0f);
    EXPECT_FLOAT_EQ(g->points[0].pos.y, 0.0f);
    EXPECT_FLOAT_EQ(g->points[0].fraction, 0.5f);
    // The second row's point starts one z spacing behind the first.
    EXPECT_NEAR(g->points[1].pos.x, 1.0f - 1.5f, 1e-5f);
    EXPECT_EQ(g->points[1].heading, kEast);

    AIGroupRelease(level_, g);
    for (GameObject* m : members) EXPECT_EQ(m->ai.group, nullptr);
    EXPECT_EQ(g->memberCount, 0);
}

TEST_F(GroupTest, APointTurnsAboutItsPivotByTheMaximumTurnEachStep) {
    struct Case {
        int target;  // the next connection's heading
        int steps;   // until the turn completes
    } cases[] = {{kEast + 2000, 1}, {kEast + 0x8000, 8}, {kEast - 4096 * 3, 3}};
    for (const Case& k : cases) {
        AIGroup* g = Group(0, 1.0f);
        AIGroupPoint& e = g->points[0];
        Cnx(2)->direction = uint16_t(k.target);
        e.next = Cnx(2);
        e.nextEntry = 0;
        e.flags = AIGPOINT_TURNING;
        if (ZeAngleDiff(k.target, kEast) < 0) e.flags |= AIGPOINT_TURN_SIDE;
        const ZeVec3 side = {(e.flags & AIGPOINT_TURN_SIDE) ? -1.0f : 1.0f, 0, 0};
        ZeVec3 arm;
        ZeVec3RotateY(&arm, &side, e.heading);
        const ZeVec3 pivot = {e.pos.x + arm.x, e.pos.y, e.pos.z + arm.z};
        int steps = 0;
        while ((e.flags & AIGPOINT_TURNING) && steps < 20) {
            EXPECT_EQ(AIGroupPointWander(g, &e, nullptr, g->leader), 0);
            ++steps;
            EXPECT_NEAR(std::hypot(e.pos.x - pivot.x, e.pos.z - pivot.z), 1.0f, 1e-3f) << "the pivot stays";
        }
        EXPECT_EQ(steps, k.steps) << k.target;
        EXPECT_EQ(e.heading & 0xFFFF, k.target & 0xFFFF);
        EXPECT_EQ(e.cnx, Cnx(2));
        EXPECT_EQ(e.next, nullptr);
        Cnx(2)->direction = kEast;
        AIGroupRelease(level_, g);
    }
}

TEST_F(GroupTest, ATurningPointHoldsTheOthersForAPass) {
    SpeedHook();
    AIGroup* g = AIGroupCreate(level_, 1, 1.0f, 1.5f, 3.0f);
    GameObject* a = Add(2.5f, 1, 0);
    GameObject* b = Add(0.5f, 1, 0);
    for (GameObject* o : {a, b}) {
        o->facingNow = kEast;
        o->ai.pathRecord.path = path_;
        o->ai.pathRecord.cnx = Cnx(o == a ? 1 : 0);
    }
    ASSERT_EQ(AIGroupJoin(g, a), 0);
    ASSERT_EQ(AIGroupJoin(g, b), 1);
    g->flags |= AIGROUP_MOVING;
    g->points[1].pos = {0.5f, 0, 0};  // well away from its next connection
    g->points[0].next = Cnx(2);
    g->points[0].flags = AIGPOINT_TURNING;
    Cnx(2)->direction = kEast + 0x2000;  // an eighth of a turn: two steps
    AIGroupPathStep(g, AIGroupPointWander);
    EXPECT_TRUE(g->flags & AIGROUP_HOLD);
    const float before = g->points[1].pos.x;
    AIGroupPathStep(g, AIGroupPointWander);
    EXPECT_FLOAT_EQ(g->points[1].pos.x, before) << "held while the first point turned";
    EXPECT_FALSE(g->flags & AIGROUP_HOLD) << "the turn completed";
    AIGroupPathStep(g, AIGroupPointWander);
    EXPECT_FLOAT_EQ(g->points[1].pos.x, before + 0.5f) << "moves on at the leader's speed";
    Cnx(2)->direction = kEast;
}

TEST_F(GroupTest, ADeadEndTurnsTheGroupAndPassesTheLeadOver) {
    SpeedHook();
    // A point heading for node 3, the end of the line; its members: slot 0 alive, 1 alive, 2 dead.
    AIGroup* g = AIGroupCreate(level_, 1, 1.0f, 1.5f, 3.0f);
    GameObject* m[3];
    for (int i = 0; i < 3; ++i) {
        m[i] = Add(4.5f, 1, 0);
        m[i]->facingNow = kEast;
        m[i]->ai.pathRecord.path = path_;
        m[i]->ai.pathRecord.cnx = Cnx(2);
        ASSERT_EQ(AIGroupJoin(g, m[i]), i);  // one column: each a row of its own
    }
    m[2]->lifeState = LIFE_DYING;
    g->flags |= AIGROUP_MOVING;
    AIGroupPoint& first = g->points[0];
    // Not yet in node 3's circle: it moves on.
    EXPECT_EQ(AIGroupPointWander(g, &first, nullptr, g->leader), 0);
    EXPECT_EQ(first.next, Cnx(2)) << "nowhere else to go: its own connection";
    EXPECT_FLOAT_EQ(first.pos.x, 5.0f);
    first.pos.x = 5.5f;  // inside node 3's circle (x 6.0, radius 1.0)
    EXPECT_EQ(AIGroupPointWander(g, &first, nullptr, g->leader), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(g->points[i].heading & 0xFFFF, (kEast + 0x8000) & 0xFFFF) << i;
        EXPECT_EQ(g->points[i].direction, 1) << i;
        EXPECT_EQ(g->points[i].next, nullptr) << i;
    }
    EXPECT_TRUE(g->flags & AIGROUP_REVERSE);
    EXPECT_EQ(g->leader, m[1]) << "searched from the last slot: the dead one and the empty ones passed over";
}

TEST_F(GroupTest, AFollowingPointTakesTheWayOfThePointAhead) {
    AIGroup* g = Group(0, 1.0f);
    AIGroupPoint& e = g->points[0];
    AIGroupPoint ahead = e;
    struct Case {
        AIPathCnx* aheadCnx;
        AIPathCnx* aheadNext;
        AIPathCnx* expected;
    } cases[] = {
        {Cnx(1), nullptr, Cnx(1)},  // the point ahead has moved on: its connection
        {Cnx(0), Cnx(1), Cnx(1)},   // still on the same one: its next
    };
    for (const Case& k : cases) {
        e.next = nullptr;
        e.flags = 0;
        ahead.cnx = k.aheadCnx;
        ahead.next = k.aheadNext;
        AIGroupPointWander(g, &e, &ahead, g->leader);
        EXPECT_EQ(e.next, k.expected);
    }
}

TEST_F(GroupTest, TheLeadersGoalOnThePathMakesThePointsFollow) {
    SpeedHook();
    AIGroup* g = Group(0, 1.0f);
    g->flags |= AIGROUP_MOVING;
    GameObject* leader = g->leader;
    AIGroupPoint& e = g->points[0];
    // The goal near node 3: the table's way from node 1 is connection 1.
    leader->ai.goalPos.path = path_;
    leader->ai.goalPos.cnx = Cnx(2);
    leader->ai.goalPos.fraction = 0.9f;
    leader->ai.goalPos.flags = AIPOS_VALID;
    AIGroupsUpdate(level_);
    EXPECT_EQ(e.next, Cnx(1));
    EXPECT_FLOAT_EQ(e.pos.x, 1.5f) << "not yet at the corner: on at the leader's speed";
    // No next connection with the goal at the node ahead: the point runs to the end, then ends the pass.
    e.next = nullptr;
    leader->ai.goalPos.cnx = Cnx(0);
    leader->ai.goalPos.fraction = 0.9f;
    EXPECT_EQ(AIGroupPointFollow(g, &e, nullptr, leader), 0);
    EXPECT_FLOAT_EQ(e.pos.x, 2.0f);
    e.pos.x = 2.2f;
    EXPECT_EQ(AIGroupPointFollow(g, &e, nullptr, leader), 1);
    // Without a leader nothing moves and the hold is cleared.
    g->leader = nullptr;
    g->flags |= AIGROUP_HOLD;
    e.pos.x = 1.0f;
    AIGroupsUpdate(level_);
    EXPECT_FLOAT_EQ(e.pos.x, 1.0f);
    EXPECT_FALSE(g->flags & AIGROUP_HOLD);
}

TEST(GroupWanderTest, ANodeWithoutConnectionsTurnsThePointBack) {
    // Node 1 lists no connection although connection 0 ends at it.
    Ai2Path path = Ai2LinePath(2);
    path.nodes[1].cnxs.clear();
    path.next[1 * 2 + 0] = 0xFF;
    Ai2Description d;
    d.paths = {path};
    TestAILevel ai;
    ASSERT_EQ(ai.Load(Ai2Write(d).bytes), 1);
    AIGroup* g = AIGroupCreate(ai.level.get(), 1, 1.0f, 1.0f, 1.0f);
    ASSERT_NE(g, nullptr);
    AIGroupPoint& e = g->points[0];
    e.path = ai.level->pathSet->levelPath;
    e.cnx = e.path->cnxs;
    e.memberMask = 1;
    EXPECT_EQ(AIGroupPointWander(g, &e, nullptr, nullptr), 0);
    EXPECT_EQ(e.next, e.cnx);
}

}  // namespace
