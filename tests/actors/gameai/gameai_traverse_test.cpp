// The game's traversal of flagged connections and its jump steering: stops, the jumps' take-off and the
// wait on moving platforms, zip-ups, obstacles, the game's move, and when the jump steering lets go.
#include <gtest/gtest.h>

#include "actors/ai/aisteer_fixture.h"
#include "actors/gameai/gameai.h"
#include "actors/gameobject.h"
#include "game/world/gameflow.h"

namespace {

constexpr int kEast = 0x4000;

class TraverseTest : public SteerFixture {
protected:
    void SetUp() override {
        // Nodes 0, 1, 2 at x 0, 4, 8 with radius 1; the character on connection 0 heading for node 1.
        Ai2Path line = Ai2LinePath(3);
        for (int i = 0; i < 3; ++i) line.nodes[i].x = 4.0f * i;
        for (Ai2Cnx& cnx : line.cnxs) cnx.direction = kEast;
        Ai2Description d;
        d.paths = {line};
        Load(d);
        path_ = level_->pathSet->levelPath;
        savedUsed_ = GameObjectsUsed;
        GameObjectsUsed = 0;  // no other character near the far node
        savedFrameTime_ = FrameTime;
        FrameTime = 1.0f / 30.0f;
        o_ = Add(1.5f, 1, 0);
        o_->controlPtr = &o_->control;
        o_->control.pad = &pad_;
        o_->control.action = ACTION_NONE;
        AIPathPos& p = o_->ai.pathRecord;
        p.path = path_;
        p.cnx = &path_->cnxs[0];
        p.direction = 0;
        p.flags = AIPOS_VALID;
        p.fraction = 1.5f / 4.0f;
    }
    void TearDown() override {
        GameObjectsUsed = savedUsed_;
        FrameTime = savedFrameTime_;
        SteerFixture::TearDown();
    }
    void Word(uint32_t word, uint32_t allowed) {
        path_->cnxs[0].flags[0] = word;
        o_->ai.allowedCnxFlags = allowed;
    }
    void At(float x) {
        Place(o_, x, 1, 0);
        o_->ai.pathRecord.fraction = x / 4.0f;
    }
    int Traverse() {
        pad_.held = pad_.pressed = 0;
        o_->aiSteered = 0;
        return GameAIConnectionTraverse(&o_->ai, o_, FrameTime);
    }

    AIPath* path_ = nullptr;
    GameObject* o_ = nullptr;
    CharacterPad pad_{};
    int32_t savedUsed_ = 0;
    float savedFrameTime_ = 0.0f;
};

TEST_F(TraverseTest, TheWordDecidesWhetherTheCharacterStops) {
    struct Case {
        uint32_t word, allowed;
        int result;
        bool stops;
    } cases[] = {
        {0, 0, 0, false},                                    // plain: ordinary following
        {AICNX_NO_SPECIAL, 0xffffffffu, 0, false},           // closed to special characters only
        {AICNX_JUMP, 0, 1, true},                            // masked to nothing
        {AICNX_JUMP | AICNX_TOO_LONG, AICNX_JUMP, 1, true},  // too long: never taken
        {AICNX_JUMP | AICNX_DISABLED, AICNX_JUMP, 1, true},
        {AICNX_JUMP | AICNX_NEVER, AICNX_JUMP, 1, true},
        {AICNX_WALK, AICNX_WALK, 0, false},  // nothing to do but walk
    };
    for (const Case& k : cases) {
        At(1.5f);
        Word(k.word, k.allowed);
        o_->ai.moveTarget = {9, 9, 9};
        EXPECT_EQ(Traverse(), k.result) << std::hex << k.word;
        EXPECT_EQ(o_->aiSteered == GOSTEER_TRAVERSAL, k.result == 1) << std::hex << k.word;
        if (k.stops) {
            EXPECT_FLOAT_EQ(o_->ai.moveTarget.x, 1.5f);
            EXPECT_FLOAT_EQ(o_->ai.moveTargetSlack, 0.0f);
        }
    }
}

TEST_F(TraverseTest, AJumpWalksToItsTakeOffThenPressesJumpOnce) {
    Word(AICNX_JUMP, AICNX_JUMP);
    At(0.5f);  // not yet past the take-off point (the near node's radius)
    EXPECT_EQ(Traverse(), 0);
    EXPECT_EQ(o_->ai.routeProgress, 0);
    At(1.2f);
    EXPECT_EQ(Traverse(), 1);
    EXPECT_EQ(o_->ai.routeProgress, 1);
    EXPECT_FLOAT_EQ(o_->ai.moveTarget.x, 1.0f) << "back to the take-off point";
    At(1.0f);
    int presses = 0;
    for (int frame = 0; frame < 6 && !o_->ai.jumpNode; ++frame) {
        EXPECT_EQ(Traverse(), 1);
        if (pad_.pressed & PAD_JUMP) ++presses;
    }
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(o_->ai.jumpNode, &path_->nodes[1]);
    EXPECT_EQ(o_->ai.routeProgress, 5);
    // Inside the far node's circle the jump is over.
    At(3.5f);
    EXPECT_EQ(Traverse(), 0);
    EXPECT_EQ(o_->ai.routeProgress, 0);
}

// Both nodes ride different moving objects: the jump waits while the far node is more than the kind's
// distance beyond its radius, and goes once the gap stops closing.
TEST_F(TraverseTest, FromAMovingPlatformAJumpWaitsForItsDistance) {
    struct Case {
        uint32_t bit;
        float distance;
    } cases[] = {{AICNX_JUMP, 0.8f}, {AICNX_JUMP2, 1.2f}, {AICNX_JUMP3, 1.5f}};
    AIPathNode& nearNode = path_->nodes[0];
    AIPathNode& farNode = path_->nodes[1];
    nearNode.flags |= AINODE_MOVING;
    farNode.flags |= AINODE_MOVING;
    nearNode.special.objNew = ZePtr32<ZeSpecialObjNew>::FromOffset(16);
    farNode.special.objNew = ZePtr32<ZeSpecialObjNew>::FromOffset(32);
    for (const Case& k : cases) {
        Word(k.bit, k.bit);
        At(1.0f);
        o_->ai.routeProgress = 3;
        o_->jumpDistance = 10.0f;
        // The far node's edge a little beyond the distance: waits.
        farNode.pos.x = 1.0f + 1.0f + k.distance + 0.05f;
        EXPECT_EQ(Traverse(), 1);
        EXPECT_EQ(o_->ai.routeProgress, 3) << k.distance;
        // Within it and still closing: waits, keeping the gap.
        farNode.pos.x -= 0.1f;
        Traverse();
        EXPECT_EQ(o_->ai.routeProgress, 3) << k.distance;
        EXPECT_NEAR(o_->jumpDistance, k.distance - 0.05f, 1e-4f);
        // No longer closing: off it goes.
        Traverse();
        EXPECT_EQ(o_->ai.routeProgress, 4) << k.distance;
    }
    // At progress 1 the moving nodes make it wait (progress 2) rather than jump.
    At(1.0f);
    o_->ai.routeProgress = 1;
    Traverse();
    EXPECT_EQ(o_->ai.routeProgress, 2);
    farNode.flags &= ~AINODE_MOVING;
    nearNode.flags &= ~AINODE_MOVING;
}

TEST_F(TraverseTest, AZipUpPressesActionOnBothWordsThenWaitsInTheAir) {
    Word(AICNX_ZIP_UP, AICNX_ZIP_UP);
    At(1.5f);
    EXPECT_EQ(Traverse(), 1);
    EXPECT_EQ(pad_.held & PAD_SPECIAL, uint32_t(PAD_SPECIAL));
    EXPECT_EQ(pad_.pressed & PAD_SPECIAL, uint32_t(PAD_SPECIAL));
    EXPECT_FLOAT_EQ(o_->ai.moveTarget.x, 4.0f) << "the far node";
    o_->control.jumpState = 1;
    EXPECT_EQ(Traverse(), 1);
    EXPECT_EQ(pad_.pressed, 0u);
    EXPECT_FLOAT_EQ(o_->ai.moveTarget.x, 0.0f) << "the near node";
    EXPECT_EQ(o_->jumpKind, 1);
    EXPECT_EQ(o_->jumpNode, &path_->nodes[0]);
    EXPECT_EQ(o_->ai.jumpNode, &path_->nodes[1]);
}

TEST_F(TraverseTest, AnObstacleIsWaitedAtUntilItOpens) {
    Word(AICNX_OBSTACLE, AICNX_OBSTACLE);
    path_->cnxs[0].open = 0;
    At(1.8f);  // on the near half: it waits on node 0's side at its radius less the move radius
    EXPECT_EQ(Traverse(), 1);
    EXPECT_FLOAT_EQ(o_->ai.moveTarget.x, 0.5f);
    EXPECT_EQ(o_->ai.routeProgress, 0);
    At(0.5f);
    Traverse();
    EXPECT_EQ(o_->ai.routeProgress, 1) << "there, and closed";
    Traverse();
    EXPECT_EQ(o_->ai.jumpNode, nullptr);
    path_->cnxs[0].open = 1;
    Traverse();
    EXPECT_EQ(o_->ai.jumpNode, &path_->nodes[1]) << "open: over to the other node";
}

TEST_F(TraverseTest, TheGamesMoveTakesTheCharacterToTheFarNode) {
    Word(AICNX_GAME_MOVED, AICNX_GAME_MOVED);
    EXPECT_EQ(Traverse(), 1);
    EXPECT_EQ(o_->control.action, 36);
    EXPECT_FLOAT_EQ(o_->control.zipUpPoint.x, 4.0f);
    EXPECT_FLOAT_EQ(o_->control.jumpTimer, 0.5f);
    EXPECT_EQ(o_->jumpKind, 2);
    // The jump steering keeps the point on the node while the move lasts, and lets go after it.
    EXPECT_EQ(GameAIJumpSteer(level_, &o_->ai, o_), 1);
    EXPECT_EQ(o_->aiSteered & GOSTEER_JUMP, GOSTEER_JUMP);
    o_->control.action = ACTION_NONE;
    EXPECT_EQ(GameAIJumpSteer(level_, &o_->ai, o_), 0);
    EXPECT_EQ(o_->ai.jumpNode, nullptr);
}

TEST_F(TraverseTest, TheLeaveTestGivesUpForPlayersTheDeadAndSpecialActions) {
    struct Case {
        uint32_t stateFlags;
        uint8_t life;
        int8_t action;
        int leaves;
    } cases[] = {
        {0, LIFE_ALIVE, ACTION_NONE, 0},
        {GOS_PLAYER, LIFE_ALIVE, ACTION_NONE, 1},
        {GOS_PLAYER | GOS_SCRIPT_OVERRIDE, LIFE_ALIVE, ACTION_NONE, 0},
        {0, LIFE_DYING, ACTION_NONE, 1},
        {0, LIFE_ALIVE, ACTION_FORCE, 1},
        {0, LIFE_ALIVE, 36, 0},
        {0, LIFE_ALIVE, ACTION_WEAPON_OUT, 0},
    };
    for (const Case& k : cases) {
        o_->stateFlags = GOS_USED | GOS_ACTIVE | k.stateFlags;
        o_->lifeState = k.life;
        o_->control.action = k.action;
        o_->ai.routeProgress = 3;
        o_->ai.jumpNode = &path_->nodes[1];
        EXPECT_EQ(GameAICnxLeave(&o_->ai), k.leaves) << int(k.action) << " " << k.stateFlags;
        EXPECT_EQ(o_->ai.jumpNode == nullptr, k.leaves == 1);
        EXPECT_EQ(o_->ai.routeProgress, k.leaves ? 0 : 3);
    }
}

TEST_F(TraverseTest, JumpSteeringDropsItsTarget) {
    enum Setup { kSteers, kStuck, kOnNode, kBelow, kDying, kLongJump };
    struct Case {
        Setup setup;
        int steers;
        bool pressed;
    } cases[] = {
        {kSteers, 1, false}, {kStuck, 0, false}, {kOnNode, 0, false},
        {kBelow, 0, false},  {kDying, 0, false}, {kLongJump, 1, true},
    };
    for (const Case& k : cases) {
        At(2.0f);
        Word(k.setup == kLongJump ? AICNX_LONG_JUMP : AICNX_JUMP, 0xffffffffu);
        o_->lifeState = k.setup == kDying ? LIFE_DYING : LIFE_ALIVE;
        o_->stuckTime = k.setup == kStuck ? 2.5f : 0.0f;
        o_->ai.currentNode = k.setup == kOnNode ? 1 : -1;
        o_->groundContact = k.setup == kBelow ? 0 : 1;
        if (k.setup == kBelow) Place(o_, 2.0f, -1.5f, 0);  // feet at -2.5, below the node's -1.0
        o_->jumpKind = 0;
        o_->ai.routeProgress = 0;
        o_->ai.jumpNode = &path_->nodes[1];
        pad_.held = pad_.pressed = 0;
        o_->aiSteered = 0;
        EXPECT_EQ(GameAIJumpSteer(level_, &o_->ai, o_), k.steers) << k.setup;
        EXPECT_EQ(o_->ai.jumpNode != nullptr, k.steers == 1) << k.setup;
        EXPECT_EQ((pad_.pressed & PAD_JUMP) != 0, k.pressed) << k.setup;
        if (k.steers) {
            EXPECT_EQ(o_->aiSteered, GOSTEER_JUMP);
            EXPECT_FLOAT_EQ(o_->ai.moveTarget.x, 4.0f);
        }
    }
}

}  // namespace
