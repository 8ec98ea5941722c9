// The engine's action rows, called as a script step calls them: the switches, waiting, perception, the
// locator names, the path connections' rows and the interrupts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "actors/ai/ai_parsed_level.h"
#include "actors/ai/aiactions.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject_record.h"
#include "engine/core/zerand.h"
#include "game/config/chartype.h"
#include "support/ai2_file.h"
#include "support/ai_script.h"

namespace {

// Calls the script engine's action rows by name, without a running script, and checks what each
// leaves in the character, its script instance or the level. SetUp loads a small written level and
// binds one zeroed game object to the level path. Call then finds a row, prepares the state a new
// step begins with and hands over the words. A row that takes time is called with started 1 and
// then with 0, so its timer in actionScratch and the per-action fields carry over between calls.
class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        AISysGameHooksSet(nullptr);
        AIScriptRegistryReset();
        Ai2Description d = Ai2SampleLevel(14);
        // The level path's connection 1 runs from "corner" to "far"; the path's first node is the widest.
        d.paths[0].nodes[1].name = "corner";
        // If PathConnectionMaxLength used this node's radius in place of the corner's, the free
        // length of connection 1 would be 4.0 - 3.0 - 0.5 = 0.5, and a limit of 2.4 would not mark
        // it too long.
        d.paths[0].nodes[0].radius = 3.0f;
        d.paths[0].nodes[2].radius = 0.5f;
        // The digit in the name is also the locator's x, so post_5 stands at x = 5. The object's
        // index is 5, which is the number "indexed" picks.
        for (const char* name : {"post_3", "post_5", "post_2", "post_7"}) {
            Ai2Locator locator = d.locators[0];
            locator.name = name;
            locator.x = float(name[5] - '0');
            d.locators.push_back(locator);
        }
        ASSERT_EQ(ai_.Load(Ai2Write(d).bytes, "a.ai2"), 1);
        level_ = ai_.level.get();
        object_ = std::make_unique<GameObject>();
        memset(object_.get(), 0, sizeof(GameObject));
        object_->index = 5;
        object_->radius = 0.4f;
        object_->ai.gameObject = object_.get();
        object_->ai.levelCharacterIndex = 0xff;
        // Both path and connection are set because the perception rows change nothing for a
        // character whose connection is null.
        object_->ai.pathRecord.path = level_->pathSet->levelPath;
        object_->ai.pathRecord.cnx = level_->pathSet->levelPath->cnxs;
    }
    void TearDown() override { AISysGameHooksSet(nullptr); }

    AICharacter* C() { return &object_->ai; }
    // Calls a row as a step does: started on the first call.
    int Call(const char* row, const std::vector<std::string>& words, int started, float dt = 1.0f / 60.0f,
             AICharacter* character = nullptr, bool levelScript = false) {
        const AIActionDef* def = AIScriptActionFind(row);
        EXPECT_NE(def, nullptr) << row;
        // EXPECT_NE does not end the function, so this return keeps a missing row from being
        // called through null.
        if (!def) return -1;
        // The handler takes writable char pointers, so the words are copied into a member and stay
        // in place until the next Call replaces them.
        args_.assign(words.begin(), words.end());
        std::vector<char*> pointers;
        for (std::string& word : args_) pointers.push_back(word.data());
        AICharacter* c = levelScript ? nullptr : character ? character : C();
        // Only a start clears the per-action fields and the timer. A call with started 0 must find
        // what the call before it left, or a wait would not run down.
        if (started && c) AICharacterActionReset(c);
        if (started) C()->instance.actionScratch = 0.0f;
        return def->handler(level_, &C()->instance, c, pointers.data(), int(pointers.size()), started, dt);
    }

    TestAILevel ai_;
    AISysLevel* level_ = nullptr;
    std::unique_ptr<GameObject> object_;
    std::vector<std::string> args_;
};

TEST_F(ActionsTest, SwitchRowsSetTheirBitOnStartAndFalseClearsIt) {
    struct Case {
        const char* row;
        bool stateWord;  // the game object's state flags, else the AI flags
        uint32_t bit;
    };
    const Case cases[] = {
        {"IgnoreWallSplines", false, 0x80},
        {"RequiresLOS", false, 0x20000},
        {"NoTerrain", true, 0x20},
        {"FlatTerrain", true, 0x10},
        {"ShadowTerrain", true, 0x8},
        {"DontUseShadowTerrain", true, 0x40},
        {"DontPush", true, 0x2},
        {"CanSeeBehind", true, 0x800},
        {"NoLosCheck", true, 0x400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // The reference points into the live record, so writing 0 clears the whole word. The exact
        // comparison after the call then shows that the row set its own bit and no other there.
        uint32_t& word = c.stateWord ? object_->stateFlags : C()->flags;
        word = 0;
        EXPECT_EQ(Call(c.row, {}, 1), 1);
        EXPECT_EQ(word, c.bit);
        EXPECT_EQ(Call(c.row, {"x", "FALSE"}, 1), 1);
        EXPECT_EQ(word, 0u);
        word = 0;
        EXPECT_EQ(Call(c.row, {}, 0), 1);  // only on start
        EXPECT_EQ(word, 0u);
        EXPECT_EQ(Call(c.row, {}, 1, 0.0f, nullptr, true), 1);  // the level script: nothing to set
    }
}

TEST_F(ActionsTest, IdleWaitsItsTime) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        float wait;
    };
    // Takes the first number that seed 1234 gives. The loop seeds again before each call, so the
    // row draws the same number and waits 1.0 + draw * (3.0 - 1.0).
    ZeRandStateSet(1234);
    const float draw = ZeRandFloat();
    const Case cases[] = {
        {"no arguments", {}, 0.01f},
        {"mintime only", {"mintime=2"}, 0.01f},
        {"a number", {"0.5"}, 0.5f},
        {"min and max", {"mintime=1", "maxtime=3"}, 1.0f + draw * 2.0f},
        {"a number wins", {"mintime=1", "maxtime=3", "0.25"}, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZeRandStateSet(1234);
        EXPECT_EQ(Call("Idle", c.args, 1), 0);
        EXPECT_FLOAT_EQ(C()->instance.actionScratch, c.wait);
    }
    // 0.01 s runs out at the second call; a longer wait counts down by the frame time.
    Call("Idle", {}, 1);
    EXPECT_EQ(Call("Idle", {}, 0, 1.0f / 60.0f), 1);
    Call("Idle", {"0.05"}, 1);
    // 0.05 goes to 0.03, then to 0.01, then below zero at the third call, which ends the action
    // and leaves the timer at exactly 0.
    EXPECT_EQ(Call("Idle", {}, 0, 0.02f), 0);
    EXPECT_EQ(Call("Idle", {}, 0, 0.02f), 0);
    EXPECT_EQ(Call("Idle", {}, 0, 0.02f), 1);
    EXPECT_EQ(C()->instance.actionScratch, 0.0f);
}

TEST_F(ActionsTest, PerceptionRowsTakeThePlacementsValueThenTheNumber) {
    object_->ai.levelCharacterIndex = 0;  // the guard: perception 10, 5, 2, -2 from the file
    struct Case {
        const char* row;
        float GameObject::*field;
        float placed;
    };
    const Case cases[] = {
        {"SetViewDistance", &GameObject::reach, 10.0f},
        {"SetHearDistance", &GameObject::alertRadius, 5.0f},
        {"SetMaxViewHeight", &GameObject::heightTop, 2.0f},
        {"SetMinViewHeight", &GameObject::heightBottom, -2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(Call(c.row, {"default"}, 1), 1);
        EXPECT_FLOAT_EQ(object_.get()->*c.field, c.placed);
        EXPECT_EQ(Call(c.row, {"3.5"}, 1), 1);
        EXPECT_FLOAT_EQ(object_.get()->*c.field, 3.5f);
    }
    // Unplaced: the game's default for the type, 1.0 without the hook.
    object_->ai.levelCharacterIndex = 0xff;
    Call("SetViewDistance", {}, 1);
    EXPECT_FLOAT_EQ(object_->reach, 1.0f);
    // The hooks not named here stay null. With type number 4 the default view distance becomes 20
    // + 4 = 24.
    AISysGameHooks hooks{};
    hooks.viewDistance = [](int type) { return 20.0f + float(type); };
    AISysGameHooksSet(&hooks);
    object_->typeNumber = 4;
    Call("SetViewDistance", {}, 1);
    EXPECT_FLOAT_EQ(object_->reach, 24.0f);
    // Off the path: nothing.
    object_->ai.pathRecord.cnx = nullptr;
    Call("SetViewDistance", {"9"}, 1);
    EXPECT_FLOAT_EQ(object_->reach, 24.0f);
    object_->ai.pathRecord.cnx = level_->pathSet->levelPath->cnxs;
    EXPECT_EQ(Call("SetMoveRadius", {"default"}, 1), 1);
    EXPECT_FLOAT_EQ(C()->moveRadius, 0.8f);
    Call("SetMoveRadius", {"1.5"}, 1);
    EXPECT_FLOAT_EQ(C()->moveRadius, 1.5f);
}

TEST_F(ActionsTest, LocatorNamesFollowTheirOptions) {
    CharacterType type{};
    object_->type = &type;  // no name: "personal" falls through
    struct Case {
        const char* name;
        const char* row;
        std::vector<std::string> args;
        const char* found;  // null: none
    };
    // For GoToLocator the order of the words counts: "indexed" affects a name that follows it, not
    // one already read.
    const Case cases[] = {
        {"plain", "SetLocator", {"name=post"}, "post"},
        {"indexed", "SetLocator", {"indexed", "name=post"}, "post_5"},
        {"random", "SetLocator", {"name=post", "random=1"}, "post_0"},  // no such locator
        {"random 0", "SetLocator", {"name=post", "random=0"}, "post"},
        {"unknown", "SetLocator", {"name=nosuch"}, nullptr},
        {"no name", "SetLocator", {"indexed"}, nullptr},
        {"GoToLocator indexed first", "GoToLocator", {"indexed", "name", "post"}, "post_5"},
        {"GoToLocator indexed after the name", "GoToLocator", {"name", "post", "indexed"}, "post"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C()->currentLocator = nullptr;
        Call(c.row, c.args, 1);
        const AILocator* got =
            std::string(c.row) == "SetLocator" ? C()->currentLocator : static_cast<AILocator*>(C()->actionTarget);
        // "random=1" leads to the name post_0, which this level does not hold, so the case expects
        // null like those with no name to find.
        if (!c.found || std::string(c.found) == "post_0") {
            EXPECT_EQ(got, nullptr);
        } else {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got->name, c.found);
        }
    }
}

TEST_F(ActionsTest, GoToLocatorArrivesThenWaits) {
    C()->aiPos = ZeVec3{2, 0, 0.1f};  // "post" is at (2, 0, 0)
    EXPECT_EQ(Call("GoToLocator", {"name", "post", "waittime=0.05", "1.0"}, 1), 0);
    EXPECT_FLOAT_EQ(C()->range, 1.0f);
    // The wait goes from 0.05 to 0.02 here and is cut to 0 on the next call. Unlike Idle, the row
    // still returns 0 on the call that uses up the wait and reports done one call later.
    EXPECT_EQ(Call("GoToLocator", {}, 0, 0.03f), 0);
    EXPECT_EQ(C()->lookAt, &C()->facingPoint);
    EXPECT_EQ(Call("GoToLocator", {}, 0, 0.03f), 0);  // the wait drops below 0: set to 0
    EXPECT_EQ(C()->instance.actionScratch, 0.0f);
    EXPECT_EQ(Call("GoToLocator", {}, 0, 0.03f), 1);
    // Range 0: arrival below 0.05 of squared distance; xz_rangecheck ignores the height.
    C()->aiPos = ZeVec3{2, 3, 0.2f};
    // Without the height the squared distance is 0.2 * 0.2 = 0.04, below 0.05, so the row arrives.
    // With the height of 3 it is 9.04, and the second try does not.
    Call("GoToLocator", {"name", "post", "waittime=0", "xz_rangecheck"}, 1);
    EXPECT_EQ(Call("GoToLocator", {}, 0), 1);
    Call("GoToLocator", {"name", "post", "waittime=0"}, 1);
    EXPECT_EQ(Call("GoToLocator", {}, 0), 0);
    // The facing point is one unit along the locator's yaw (-0x4000: towards -x).
    EXPECT_NEAR(C()->facingPoint.x, 1.0f, 1e-5f);
    // The last try did not arrive and its start had zeroed the facing point, so the row fills it
    // in before arrival: (2, 0, 0) plus (-1, 0, 0) gives (1, 0, 0).
    EXPECT_NEAR(C()->facingPoint.z, 0.0f, 1e-5f);
}

TEST_F(ActionsTest, PathConnectionRowsChangeTheNamedConnectionInItsDirection) {
    AIPathCnx& cnx = level_->pathSet->levelPath->cnxs[1];  // corner -> far, span 4.0, end radii 1.0 and 0.5
    // The limits in the table rest on this length: 4.0 - 1.0 - 0.5 = 2.5 is compared with the
    // maximum, so 2.5 passes and 2.4 does not.
    ASSERT_FLOAT_EQ(cnx.spanLength, 4.0f);
    const struct {
        const char* row;
        std::vector<std::string> args;
        // flags[0] holds the direction in which the connection is stored, corner to far, and
        // flags[1] the way back. Blocking from far to corner therefore sets only flags[1].
        uint32_t forward, backward;  // the two flag words' bits of the mask after the row
        uint32_t mask;
        int open;  // -1: not an obstacle connection
    } cases[] = {
        {"BlockPath", {"from=corner", "to=far"}, AICNX_NEVER, 0, AICNX_NEVER, -1},
        {"BlockPath", {"from=far", "to=corner"}, 0, AICNX_NEVER, AICNX_NEVER, -1},
        {"BlockPath", {"from=corner", "to=far", "bothways"}, AICNX_NEVER, AICNX_NEVER, AICNX_NEVER, -1},
        {"BlockPath", {"from=corner", "to=nowhere"}, 0, 0, AICNX_NEVER, -1},
        // No maximum: the bit as loaded; exactly the span less the two end radii: not too long; below it,
        // too long (the path's first node, wider, has no say).
        {"PathConnectionMaxLength", {"from=corner", "to=far", "length=0"}, 0, 0, AICNX_TOO_LONG, -1},
        {"PathConnectionMaxLength", {"from=corner", "to=far", "length=2.5"}, 0, 0, AICNX_TOO_LONG, -1},
        {"PathConnectionMaxLength", {"from=far", "to=corner", "length=2.4"}, AICNX_TOO_LONG, AICNX_TOO_LONG,
         AICNX_TOO_LONG, -1},
        {"PathConnectionObstacle", {"from=corner", "to=far", "open"}, AICNX_OBSTACLE, 0, AICNX_OBSTACLE, 1},
        {"PathConnectionObstacle", {"from=corner", "to=far"}, AICNX_OBSTACLE, 0, AICNX_OBSTACLE, 0},
        {"PathConnectionObstacle", {"from=corner", "to=far", "open"}, 0, 0, AICNX_OBSTACLE, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + c.args[0] + " " + c.args[1]);
        cnx.flags[0] = cnx.flags[1] = 0;
        cnx.maxLength = 0.0f;
        // The obstacle row stores 1 or 0 here, so finding the 7 again shows that a row left the
        // field alone.
        cnx.open = 7;
        // Only cases that expect an open value start as an obstacle connection. The last case
        // gives the same words without the flag and must change nothing.
        if (c.open >= 0) cnx.flags[0] = AICNX_OBSTACLE;
        EXPECT_EQ(Call(c.row, c.args, 1), 1);
        EXPECT_EQ(cnx.flags[0] & c.mask, c.forward);
        EXPECT_EQ(cnx.flags[1] & c.mask, c.backward);
        EXPECT_EQ(cnx.open, c.open >= 0 ? c.open : 7);
    }
    // "FALSE" unblocks what a block set.
    cnx.flags[0] = cnx.flags[1] = 0;
    Call("BlockPath", {"from=corner", "to=far", "bothways"}, 1);
    Call("BlockPath", {"from=corner", "to=far", "bothways", "FALSE"}, 1);
    EXPECT_EQ((cnx.flags[0] | cnx.flags[1]) & AICNX_NEVER, 0u);
}

TEST_F(ActionsTest, InterruptRowsReadTheirKeywordsAtTheWordStart) {
    AiScriptDescription d;
    d.states = {AiScriptState("Base", {}), AiScriptState("Hiding", {}), AiScriptState("Idle", {})};
    const AiScriptText text = AiScriptWrite(d);
    std::vector<uint8_t> memory(16 * 1024);
    uint8_t* cursor = memory.data();
    uint8_t* end = memory.data() + memory.size();
    AIScript* script =
        AIScriptParse(&level_->scripts, "s", "s.scp", text.text.data(), int(text.text.size()), &cursor, &end);
    // The rows below look state names up in the script assigned to the instance, so this has to
    // come before the first SetInterrupt.
    AIScriptAssign(level_, C(), &C()->instance, nullptr, script, nullptr);
    EXPECT_EQ(Call("SetInterrupt", {"state=Hiding", "priority=260", "id=7", "time=1.5"}, 1), 1);
    ASSERT_NE(C()->instance.interruptState, nullptr);
    EXPECT_STREQ(C()->instance.interruptState->name, "Hiding");  // "id" inside "Hiding" is not the id
    EXPECT_EQ(C()->instance.interruptPriority, 4);               // the low byte of 260
    EXPECT_EQ(C()->instance.interruptId, 7);
    EXPECT_FLOAT_EQ(C()->instance.interruptTime, 1.5f);
    // A named state clears the interrupt only when it is the one set: Idle is not Hiding, so the
    // interrupt stays until the call without words.
    EXPECT_EQ(Call("ClearInterrupt", {"state=Idle"}, 1), 1);
    EXPECT_NE(C()->instance.interruptState, nullptr);
    EXPECT_EQ(Call("ClearInterrupt", {}, 1), 1);
    EXPECT_EQ(C()->instance.interruptState, nullptr);
    EXPECT_EQ(Call("SetInterrupt", {"priority=1"}, 1), 1);  // no state: nothing
    EXPECT_EQ(C()->instance.interruptState, nullptr);
}

TEST_F(ActionsTest, ActionResetZeroesThePerActionFields) {
    AICharacter* c = C();
    // Each field first gets a value other than zero, so the zeros found afterwards can only come
    // from the reset.
    c->moveMode = 2;
    c->actionOptions[0] = c->actionOptions[1] = 1;
    c->actionTarget = c;
    c->actionWords[1] = 9;
    c->targetNode = level_->pathSet->levelPath->nodes;
    c->range = 3.0f;
    c->lookAt = &c->aiPos;
    c->facingPoint = ZeVec3{1, 2, 3};
    c->actionFloats[1] = 4.0f;
    c->actionPoint = ZeVec3{5, 6, 7};
    c->moveRadius = 2.0f;  // not a per-action field
    AICharacterActionReset(c);
    EXPECT_EQ(c->moveMode, 0);
    EXPECT_EQ(c->actionOptions[0] | c->actionOptions[1], 0);
    EXPECT_EQ(c->actionTarget, nullptr);
    EXPECT_EQ(c->actionWords[1], 0);
    EXPECT_EQ(c->targetNode, nullptr);
    EXPECT_EQ(c->range, 0.0f);
    EXPECT_EQ(c->lookAt, nullptr);
    EXPECT_EQ(c->facingPoint.z, 0.0f);
    EXPECT_EQ(c->actionFloats[1], 0.0f);
    EXPECT_EQ(c->actionPoint.y, 0.0f);
    // Were moveRadius cleared too, a radius set by SetMoveRadius would be lost as soon as the next
    // action started.
    EXPECT_EQ(c->moveRadius, 2.0f);
}

}  // namespace
