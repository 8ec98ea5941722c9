// The per-character AI update: the script's "Initialise" state and first step, a player's character, the
// movement range, the move point, and the separation pass with its obstacles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "actors/ai/aisteer.h"
#include "actors/ai/aisteer_fixture.h"
#include "engine/core/zemath.h"
#include "support/ai_script.h"

namespace {

std::vector<std::pair<std::string, float>> s_log;  // the "Log" action's calls: its word and frame time

int Log(AISysLevel*, AIScriptInstance*, AICharacter*, char* const* args, int count, int, float dt) {
    s_log.push_back({count ? args[0] : "", dt});
    return 0;
}

const AIActionDef kActions[] = {{"Log", Log}, {nullptr, nullptr}};

// Steering that the tests' caller hook leaves each frame instead of a script.
ZeVec3 s_target;
int s_mode;
int SteerHook(AISysLevel*, GameObject*, AICharacter* c) {
    if (s_mode) AICharacterSteer(c, &s_target, 0.0f, nullptr, s_mode, 0.0f);
    return 1;
}

class UpdateTest : public SteerFixture {
protected:
    void SetUp() override {
        s_log.clear();
        s_mode = 0;
        AIScriptRegistryReset();
        AIScriptsGlobalReset();
        ASSERT_EQ(AIScriptRegisterActions(kActions), 1);
        Ai2Description d;
        d.paths = {Ai2LinePath(2)};
        Ai2Character home;  // the anchor of the movement range, at the origin
        home.name = "home";
        d.characters = {home};
        Load(d);
        memory_.assign(1 << 16, 0);
        cursor_ = memory_.data();
    }

    // Gives the character a script of these states; the first is entered.
    void Script(AICharacter* c, const std::vector<AiScriptStateBlock>& states) {
        AiScriptDescription d;
        d.states = states;
        const AiScriptText text = AiScriptWrite(d);
        uint8_t* end = memory_.data() + memory_.size();
        AIScript* script = AIScriptParse(&level_->scripts, "walker", "walker.scp", text.text.data(),
                                         int(text.text.size()), &cursor_, &end);
        ASSERT_NE(script, nullptr);
        AIScriptAssign(level_, c, &c->instance, nullptr, script, nullptr);
    }

    std::vector<uint8_t> memory_;
    uint8_t* cursor_ = nullptr;
};

TEST_F(UpdateTest, InitialiseRunsOnceAtNoTimeThenTheFirstStepInTheSameFrame) {
    struct Case {
        bool initialise;
        std::vector<std::pair<std::string, float>> log;
    } cases[] = {
        {true, {{"init", 0.0f}, {"base", 0.25f}}},
        {false, {{"base", 0.25f}}},
    };
    for (const Case& k : cases) {
        s_log.clear();
        GameObject* o = Add(0, 1, 0);
        std::vector<AiScriptStateBlock> states = {AiScriptState("Base", {{"Log", {"base"}}})};
        if (k.initialise) states.push_back(AiScriptState("Initialise", {{"Log", {"init"}}}));
        Script(&o->ai, states);
        Update(o, 0.25f);
        EXPECT_EQ(s_log, k.log) << k.initialise;
        EXPECT_TRUE(o->ai.flags & AIF_INITIALISED);
        ASSERT_NE(o->ai.instance.currentState, nullptr);
        EXPECT_STREQ(o->ai.instance.currentState->name, "Base");
        Update(o, 0.25f);
        EXPECT_EQ(s_log.size(), k.log.size() + 1) << "Initialise runs once";
    }
}

TEST_F(UpdateTest, APlayersCharacterRunsNoScriptAndAimsAtItself) {
    struct Case {
        uint32_t stateFlags;
        bool scriptRuns;
    } cases[] = {{GOS_PLAYER, false}, {GOS_PLAYER | GOS_SCRIPT_OVERRIDE, true}, {0, true}};
    for (const Case& k : cases) {
        s_log.clear();
        GameObject* o = Add(2, 1, 3);
        o->stateFlags |= k.stateFlags;
        o->ai.routeProgress = 3;
        o->ai.flags |= AIF_PATH_BLOCKED | AIF_GAME_STEERING;
        o->ai.moveTarget = {9, 9, 9};
        Script(&o->ai, {AiScriptState("Base", {{"Log", {"step"}}})});
        Update(o);
        EXPECT_EQ(!s_log.empty(), k.scriptRuns) << k.stateFlags;
        EXPECT_EQ(o->ai.flags & 0xC0F00000u, 0u);
        if (!k.scriptRuns) {
            EXPECT_EQ(o->ai.routeProgress, 0);
            EXPECT_FLOAT_EQ(o->ai.moveTarget.x, 2.0f);
            EXPECT_FLOAT_EQ(o->ai.moveTarget.y, 0.0f) << "the foot point";
            EXPECT_FLOAT_EQ(o->ai.moveTarget.z, 3.0f);
        }
    }
}

// A creature with range 4 around its placement at the origin, steered along x each frame.
TEST_F(UpdateTest, TheMovementRangeStopsAtTheEdgeAndReturnsBeyondItsMargin) {
    struct Case {
        float x;            // where it stands
        float toward;       // its steering target's x
        bool returning;     // the returning flag before the update
        bool stopped;       // its move target is its own position
        bool returningNow;  // the flag after the update
    } cases[] = {
        {4.3f, 9.0f, false, true, false},   // at the edge, steering out: stands
        {4.3f, 0.0f, false, false, false},  // at the edge, steering home: goes
        {3.0f, 9.0f, false, false, false},  // inside: free
        {4.6f, 9.0f, false, false, true},   // beyond the margin: starts back
        {4.2f, 9.0f, true, false, true},    // on the way back, not yet inside
        {3.9f, 9.0f, true, false, false},   // back inside
    };
    for (const Case& k : cases) {
        GameObject* o = Add(k.x, 1, 0);
        o->ai.levelCharacterIndex = 0;
        o->ai.flags |= 1u << AIF_RANGE_MODE_SHIFT;
        o->ai.moveRange = 4.0f;
        if (k.returning) o->ai.flags |= AIF_RETURNING;
        s_target = {k.toward, 0, 0};
        s_mode = AIF_STEER_TOWARDS;
        Update(o, 1.0f / 30.0f, SteerHook);
        const bool stopped = o->ai.moveTarget.x == k.x;
        EXPECT_EQ(stopped, k.stopped) << k.x << " towards " << k.toward;
        EXPECT_EQ((o->ai.flags & AIF_RETURNING) != 0, k.returningNow) << k.x;
    }
    // Once returning, the next update steers to the placement whatever the script wants.
    GameObject* o = Add(4.6f, 1, 0);
    o->ai.levelCharacterIndex = 0;
    o->ai.flags |= (1u << AIF_RANGE_MODE_SHIFT) | AIF_RETURNING;
    o->ai.moveRange = 4.0f;
    s_mode = 0;
    Update(o, 1.0f / 30.0f, SteerHook);
    EXPECT_FLOAT_EQ(o->ai.moveTarget.x, 0.0f);
}

TEST_F(UpdateTest, TheMovePointIsTheMoveRadiusAheadUntilTheTargetIsNear) {
    struct Case {
        ZeVec3 target;  // from the foot point at the origin
        float slack;
        int flat;
        ZeVec3 point;
    } cases[] = {
        {{3, 0, 0}, 0.0f, 0, {0.5f, 0, 0}},        // far: the move radius along the way
        {{0.3f, 0, 0}, 0.0f, 0, {0.3f, 0, 0}},     // near: the target itself
        {{2, 0, 0}, 1.0f, 0, {0.5f, 0, 0}},        // held off by slack and radius: 2 - 1.5
        {{3, 4, 0}, 0.0f, 0, {0.3f, 0.4f, 0}},     // the height counts: d = 5
        {{3, 4, 0}, 0.0f, 1, {0.5f, 0.6667f, 0}},  // flat: d = 3
    };
    // A game steering hook that takes over keeps the steering from setting a move target of its own: the
    // move point is worked out from the target the test sets.
    AISysGameHooks hooks{};
    hooks.steering = [](AISysLevel*, AICharacter*, GameObject*) { return 1; };
    for (const Case& k : cases) {
        GameObject* o = Add(0, 1, 0);
        AICharacter& c = o->ai;
        c.moveTarget = k.target;
        c.moveTargetSlack = k.slack;
        AISysGameHooksSet(&hooks);
        Update(o, 1.0f / 30.0f, nullptr, k.flat);
        AISysGameHooksSet(nullptr);
        EXPECT_NEAR(c.movePoint.x, k.point.x, 1e-3f) << k.target.x << "," << k.target.y << " flat " << k.flat;
        EXPECT_NEAR(c.movePoint.y, k.point.y, 1e-3f);
        EXPECT_NEAR(c.movePoint.z, k.point.z, 1e-3f);
        EXPECT_TRUE(c.flags & AIF_GAME_STEERING);
    }
}

// --- Separation ---

class SeparateTest : public SteerFixture {
protected:
    void SetUp() override {
        Ai2Description d;
        d.paths = {Ai2LinePath(2)};
        Load(d);
    }
    void Separate(bool flat = false, const uint8_t* flags = nullptr, float dt = 0.1f) {
        std::vector<GameObject*> list;
        for (auto& o : objects_) list.push_back(o.get());
        if (flat)
            AICharactersSeparateFlat(level_, int(list.size()), list.data(), flags, dt);
        else
            AICharactersSeparate(level_, int(list.size()), list.data(), flags, dt);
    }
    GameObject* At(float x, float z, uint16_t priority) {
        GameObject* o = Add(x, 1, z);
        o->ai.movePoint = {x, 0, z};
        o->pairFlags = priority;
        return o;
    }
};

TEST_F(SeparateTest, PrioritiesDecideWhoIsPushedAndHowFar) {
    enum Setup { kPlain, kEqual, kPushedBefore, kPushMask, kLinked, kPlayerPusher, kCoincident, kHeightApart, kFlat };
    struct Case {
        Setup setup;
        float bx;  // B's move point x after the pass (A at 0 with priority 2, B at 0.6 with 1)
        float ax;
    } cases[] = {
        {kPlain, 1.0f, 0.0f},         // gap 1.0: B leaves by the overlap
        {kEqual, 0.6f, 0.0f},         // equal priorities: left overlapping
        {kPushedBefore, 0.6f, 0.0f},  // pushed this frame by as high a priority already
        {kPushMask, 0.6f, 0.0f},      // B may push A aside: the pair is left
        {kLinked, 0.6f, 0.0f},        // partners never separate
        {kPlayerPusher, 0.6f, 0.0f},  // a player's B makes A movable
        {kCoincident, 1.0f, 0.0f},    // on the same spot: B steps along x by the gap
        {kHeightApart, 0.6f, 0.0f},   // bodies at different heights
        {kFlat, 1.0f, 0.0f},          // the flat twin ignores the heights
    };
    for (const Case& k : cases) {
        objects_.clear();
        GameObject* a = At(0, 0, 2);
        GameObject* b = At(k.setup == kCoincident ? 0.0f : 0.6f, 0, 1);
        switch (k.setup) {
            case kEqual: b->pairFlags = 2; break;
            case kPushedBefore: b->pushedPriority = 2; break;
            case kPushMask: b->ai.pushMask = uint64_t(1) << a->index; break;
            case kLinked: a->linkedTo = b; break;
            case kPlayerPusher: b->stateFlags |= GOS_PLAYER; break;
            case kHeightApart:
            case kFlat: b->pos.y += 5.0f; break;
            default: break;
        }
        Separate(k.setup == kFlat);
        EXPECT_NEAR(b->ai.movePoint.x, k.bx, 1e-5f) << k.setup;
        EXPECT_NEAR(a->ai.movePoint.x, k.ax, 1e-5f) << k.setup;
        const bool pushed = b->ai.movePoint.x != (k.setup == kCoincident ? 0.0f : 0.6f);
        EXPECT_EQ(b->pushedPriority, pushed ? 2 : (k.setup == kPushedBefore ? 2 : 0)) << k.setup;
    }
}

TEST_F(SeparateTest, TouchingCharactersShareTheLargerAvoidTimerAndMarkMixedSides) {
    GameObject* a = At(0, 0, 2);
    GameObject* b = At(0.6f, 0, 1);
    a->ai.avoidTimer = 0.2f;
    b->ai.avoidTimer = 0.9f;
    b->ai.flags |= AIF_TURN_SIDE;
    a->ai.flags |= AIF_SEPARATION_A;
    b->kindFlags |= GOK_BADDIE;
    Separate(false, nullptr, 0.1f);
    EXPECT_FLOAT_EQ(a->ai.avoidTimer, 0.8f);
    EXPECT_FLOAT_EQ(b->ai.avoidTimer, 0.8f);
    EXPECT_TRUE(a->ai.flags & AIF_TURN_SIDE);
    for (GameObject* o : {a, b}) {
        EXPECT_TRUE(o->ai.flags & AIF_SEPARATION_B);
        EXPECT_FALSE(o->ai.flags & AIF_SEPARATION_A);
    }
}

TEST_F(SeparateTest, ObstaclesTurnTheMovePointRoundTheirGrownCircle) {
    // An obstacle at the origin; the character stands on its +z side with its move point inside the
    // grown circle (the radius plus the move radius 0.5), a little to the +x side.
    struct Case {
        float radius;
        bool levelNode;  // a level node of the file, else a dynamic obstacle
        float timer;     // avoid timer before the pass (after the frame's reduction)
        bool negative;   // the turn side bit
        int side;        // +1 / -1: the way round; 0: untouched
        uint32_t skip;   // stateFlags that keep out of it
    } cases[] = {
        {1.0f, false, 0.0f, false, +1, 0},
        {1.0f, false, 0.5f, true, -1, 0},  // the running timer's side wins
        {1.0f, false, 0.0f, false, 0, GOS_IGNORE_ANTINODES},
        {1.0f, true, 0.0f, false, +1, 0},
        {0.0f, false, 0.0f, false, 0, 0},  // a dynamic entry without a radius is no obstacle
        {-2.0f, true, 0.0f, false, 0, 0},  // a grown radius below 0 takes no part
    };
    AILevelNode fileNode{};
    for (const Case& k : cases) {
        objects_.clear();
        level_->dynamicObstacles[0] = AILevelNode{};
        fileNode = AILevelNode{};
        level_->levelNodes = &fileNode;
        level_->levelNodeCount = k.levelNode ? 1 : 0;
        AILevelNode& ob = k.levelNode ? fileNode : level_->dynamicObstacles[0];
        ob.radius = k.radius;
        ob.active = 1;
        ob.lowY = -1.0f;
        ob.highY = 3.0f;
        GameObject* o = At(0, 1.4f, 1);
        o->stateFlags |= k.skip;
        o->ai.movePoint = {0.2f, 0, 1.2f};
        o->ai.avoidTimer = k.timer > 0.0f ? k.timer + 0.1f : 0.0f;
        if (k.negative) o->ai.flags |= AIF_TURN_SIDE;
        Separate(false, nullptr, 0.1f);
        const ZeVec3 mp = o->ai.movePoint;
        if (k.side == 0) {
            EXPECT_FLOAT_EQ(mp.x, 0.2f) << k.radius;
            EXPECT_FLOAT_EQ(mp.z, 1.2f) << k.radius;
            continue;
        }
        const float grown = k.radius + 0.5f;
        EXPECT_NEAR(std::sqrt(mp.x * mp.x + mp.z * mp.z), grown, 1e-3f);
        // The turn from the object's angle (0) is 0.1 / grown radians.
        EXPECT_NEAR(std::atan2(mp.x, mp.z), k.side * 0.1f / grown, 1e-3f) << k.timer;
        if (k.timer == 0.0f) {
            EXPECT_FLOAT_EQ(o->ai.avoidTimer, 0.5f) << "refreshed from the minimum";
            EXPECT_EQ((o->ai.flags & AIF_TURN_SIDE) != 0, k.side < 0);
        }
    }
}

}  // namespace
