// The path-connection controllers over a written scene: an animated door, a static gate that is a level
// object's part, and a cut scene slot, each driving a connection of the sample level's path.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "actors/ai/ai_parsed_level.h"
#include "actors/ai/aipath.h"
#include "actors/ai/aiscriptargs.h"
#include "actors/gameai/gameai.h"
#include "actors/gameai/gameaiactions.h"
#include "engine/scene/zeanim.h"
#include "game/cutscene/cut.h"
#include "game/cutscene/gcutscn.h"
#include "game/objects/objects_fixture.h"
#include "support/ai2_file.h"
#include "support/capacity_cases.h"

namespace {

// Binds controllers to one path connection and checks the flag words and the open byte that
// AIPathCnxControllersUpdate leaves on it. SetUp loads the scene, makes the gate a level object,
// loads a level whose connection 0 joins "start" and "corner", and registers a cut scene, so a
// controller can be driven by any of the three. Controllers come from the fixed set in memory_,
// moving from its free list to its used list, and a reset gives them back between cases. The tests
// write animation times, object flags and cut scene flags directly, then run one update to see the
// effect.
class CnxControllerTest : public ObjectsTest {
protected:
    // Deliberately different from the slot number 0, so a lookup that took the id for a slot would
    // not find the cut scene.
    static constexpr int CUT_SCENE_ID = 3;

    void SetUp() override {
        ObjectsTest::SetUp();
        // The hooks are copied by value before they are cleared, so TearDown can put back the same
        // set for the tests that follow.
        savedHooks_ = *AISysGameHooksGet();
        AISysGameHooksSet(nullptr);
        LoadScene(SceneOf({{"door", {0, 0, 0}, true}, {"gate", {5, 0, 0}}}));
        LevelTextDesc text;
        text.blocks.push_back({"obstacle", {{"obj=", Quoted("gate")}, {"name=", Quoted("gate")}}});
        Configure(text);
        // The gate must have become level object 0, because the test without frame ranges sets the
        // flags of that object.
        ASSERT_EQ(WorldA.levelObjectCount, 1);
        // The square's node 1 gets a name: connection 0 runs from "start" to "corner".
        Ai2Description d = Ai2SampleLevel(14);
        d.paths[0].nodes[1].name = "corner";
        ASSERT_EQ(ai_.Load(Ai2Write(d).bytes), 1);
        cnx_ = &ai_.level->pathSet->levelPath->cnxs[0];
        // The creation call moves the cursor past what it carves, so it gets a local copy of the
        // address.
        uint8_t* cursor = memory_;
        set_ = AIPathCnxControllerSetCreate(&cursor, memory_ + sizeof memory_, AI_CNX_CONTROLLERS);
        ASSERT_NE(set_, nullptr);
        std::memset(static_cast<void*>(&cut_), 0, sizeof cut_);
        std::memset(static_cast<void*>(&slot_), 0, sizeof slot_);
        slot_.instance = &cut_;
        WorldA.cutSceneSlots = &slot_;
        WorldA.cutSceneCount = 1;
        // Filling with 255 leaves every id without a slot; then only id 3 leads to slot 0. That is
        // why creating a controller for cut scene 5 must fail.
        std::memset(WorldA.cutSceneSlotOfId, 255, sizeof WorldA.cutSceneSlotOfId);
        WorldA.cutSceneSlotOfId[CUT_SCENE_ID] = 0;
    }
    void TearDown() override {
        // The slot and its cut scene are members of this fixture, so the world must let go of them
        // before they are destroyed.
        WorldA.cutSceneSlots = nullptr;
        WorldA.cutSceneCount = 0;
        AISysGameHooksSet(&savedHooks_);
        ObjectsTest::TearDown();
    }

    // The -1 means no cut scene: a controller is bound either to a named special or, with a null
    // name, to a cut scene id.
    AIPathCnxController* Door(const char* from = "start", const char* to = "corner", int invert = 0) {
        return AIPathCnxControllerCreate(set_, &WorldA, ai_.level.get(), nullptr, from, to, "door", -1, invert);
    }
    ZeGScnInstAnim* DoorAnim(AIPathCnxController* controller) { return ZeSpecialAnimation(&controller->obstacle); }
    // Walks the list, so it also shows whether a refused creation kept a controller for itself.
    int FreeCount() const {
        int count = 0;
        for (void* c = ZeListFirst(&set_->freeList); c; c = ZeListNext(c)) ++count;
        return count;
    }

    TestAILevel ai_;
    AIPathCnx* cnx_ = nullptr;
    alignas(8) uint8_t memory_[8192];
    AIPathCnxControllerSet* set_ = nullptr;
    ZeGCutInstance cut_;
    CutSceneSlot slot_;
    AISysGameHooks savedHooks_{};
};

TEST_F(CnxControllerTest, CreateFindsWhatItBinds) {
    // What is not found takes no controller.
    EXPECT_EQ(Door("start", "nowhere"), nullptr);
    EXPECT_EQ(Door("start", "far"), nullptr);  // no connection joins them
    EXPECT_EQ(AIPathCnxControllerCreate(set_, &WorldA, ai_.level.get(), nullptr, "start", "corner", "missing", -1, 0),
              nullptr);
    EXPECT_EQ(AIPathCnxControllerCreate(set_, &WorldA, ai_.level.get(), nullptr, "start", "corner", nullptr, 5, 0),
              nullptr);
    // Four creations have failed by now, and each must have left the free list as full as it was.
    EXPECT_EQ(FreeCount(), AI_CNX_CONTROLLERS);
    // Naming the nodes the other way round finds the same connection but selects direction 1; the
    // last argument becomes the invert flag.
    AIPathCnxController* back = Door("corner", "start", 1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->cnx, cnx_);
    EXPECT_EQ(back->direction, 1);
    EXPECT_EQ(back->flags, uint32_t(AICNXCTL_INVERT));
    AIPathCnxController* cut =
        AIPathCnxControllerCreate(set_, &WorldA, ai_.level.get(), nullptr, "start", "corner", nullptr, CUT_SCENE_ID, 0);
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->direction, 0);
    // Too little memory for the set: reported, nothing carved.
    uint8_t small[64];
    // 64 bytes would leave 2 for each of the 32 controllers. The cursor must not move on failure,
    // so the caller can still use the memory for something else.
    uint8_t* cursor = small;
    reports.Clear();
    EXPECT_EQ(AIPathCnxControllerSetCreate(&cursor, small + sizeof small, AI_CNX_CONTROLLERS), nullptr);
    EXPECT_EQ(cursor, small);
    EXPECT_TRUE(reports.Has("no room for 32 controllers"));
}

// The module's fixed lists filled through the public calls to their capacity and one past: a set's 32
// controllers, a controller's 8 frame ranges, and the 8 ranges the level script's row keeps (a ninth on the
// line is reported under the row's name). The one past is refused and reported; what was kept stays whole.
TEST_F(CnxControllerTest, TheModulesListsAtTheirCapacityAndOnePast) {
    // Each case gives a label, the capacity, the report expected past it, and a fill that receives
    // the number of items to try. The fills check for themselves that the item past the limit is
    // refused.
    const std::vector<CapacityCase> cases = {
        {"a set's controllers", AI_CNX_CONTROLLERS, "AIPathCnxControllerCreate: Increase number of controllers from 32",
         [&](int n) {
             // All of them bind the same door and connection: repeated bindings are accepted, and
             // only the size of the set limits them. The loop stops at 32 in either run, since the
             // next call has to return null.
             for (int i = 0; i < AI_CNX_CONTROLLERS; ++i) ASSERT_NE(Door(), nullptr) << i;
             EXPECT_EQ(FreeCount(), 0);
             if (n > AI_CNX_CONTROLLERS) {
                 EXPECT_EQ(Door(), nullptr);
             }
         }},
        {"a controller's frame ranges", AI_CNX_CONTROLLER_RANGES, "AIPathCnxControllerAddFrames: all 8 frame ranges",
         [&](int n) {
             AIPathCnxController* door = Door();
             ASSERT_NE(door, nullptr);
             for (int i = 0; i < n; ++i)
                 EXPECT_EQ(AIPathCnxControllerAddFrames(door, float(2 * i), float(2 * i + 1)), i < 8 ? 1 : 0) << i;
             EXPECT_EQ(door->rangeCount, AI_CNX_CONTROLLER_RANGES);
             // Range 7 is 2 * 7 to 2 * 7 + 1. A ninth range would be 16 to 17, so finding 14 and
             // 15 here shows that the last slot was not overwritten.
             EXPECT_EQ(door->ranges[7][0], 14.0f);
             EXPECT_EQ(door->ranges[7][1], 15.0f);
         }},
        {"the row's frame ranges", AI_CNX_CONTROLLER_RANGES, "CnxController: more than 8 frame ranges",
         [&](int n) {
             // Keywords match whatever their case. Checking this first keeps a failure of that
             // rule apart from a failure of the row.
             ASSERT_EQ(AIScriptArgIs("Word", "WORD"), 1) << "the script language's keyword rule";
             // The row is not handed a controller set, so the world has to supply it before the
             // call.
             WorldA.pathControllers = set_;
             std::vector<std::string> words = {"from=start", "to=corner", "obj=door"};
             for (int i = 0; i < n; ++i)
                 words.push_back("on_frames=" + std::to_string(2 * i) + "to" + std::to_string(2 * i + 1));
             // The arguments point into the strings' own buffers, so they are gathered only once
             // the list of words is complete; adding a word later could move the strings.
             std::vector<char*> args;
             for (std::string& word : words) args.push_back(word.data());
             EXPECT_EQ(GameAIActCnxController(ai_.level.get(), nullptr, nullptr, args.data(), int(args.size()), 1, DT),
                       1);
             WorldA.pathControllers = nullptr;
             // The row returns only 1, so the controller it made is taken from the head of the
             // used list.
             auto* made = static_cast<AIPathCnxController*>(ZeListFirst(&set_->usedList));
             ASSERT_NE(made, nullptr);
             EXPECT_EQ(made->rangeCount, AI_CNX_CONTROLLER_RANGES);
             EXPECT_EQ(made->ranges[7][0], 14.0f);
             EXPECT_EQ(made->ranges[7][1], 15.0f);
             EXPECT_EQ(reports.Count("CnxController: more than 8 frame ranges"), n > 8 ? 1 : 0) << "once a line";
         }},
    };
    // The fills share one set, so it has to be emptied between them: after 32 controllers there
    // would be none left for the next.
    RunCapacityCases(cases, reports, [&] { AIPathCnxControllerSetReset(set_); });
}

// The door's animation frame against the ranges {2, 4} and {6, last}, its visibility and the options
// decide "open"; the masks then go into the controlled direction's flag word (both with both ways).
TEST_F(CnxControllerTest, TheUpdateAppliesTheMasksAsTheDoorOpensAndCloses) {
    // As the end of a range this value is passed on unchanged; as a case's frame it is replaced
    // below by the clip's length.
    constexpr float LAST = -1.0f;  // the clip's last frame
    struct Case {
        const char* what;
        const char* from;  // "start" drives flag word 0, "corner" word 1
        // Without options, closed sets the on mask's bits and clears the off mask's, and open does
        // the reverse. The two "when open" options swap this for their own mask, and the invert
        // option swaps open and closed themselves.
        uint32_t options;
        // Only the bits of the masks change. With the on mask at jump, set when open, and walk
        // already in the word, frame 3 lies in {2, 4}, so the result is jump and walk together.
        uint32_t on, off;
        float frame;
        bool hidden;
        uint32_t before0, before1;
        uint32_t after0, after1;
        int open;  // the connection's open byte afterwards (it starts at 9)
    } cases[] = {
        {"closed blocks its direction", "start", 0, AICNX_NEVER, 0, 5.0f, false, 0, 0, AICNX_NEVER, 0, 9},
        {"open unblocks it", "start", 0, AICNX_NEVER, 0, 3.0f, false, AICNX_NEVER, AICNX_NEVER, 0, AICNX_NEVER, 9},
        {"from b the other word", "corner", 0, AICNX_NEVER, 0, 5.0f, false, 0, 0, 0, AICNX_NEVER, 9},
        {"both ways", "corner", AICNXCTL_BOTH_WAYS, AICNX_NEVER, 0, 5.0f, false, 0, 0, AICNX_NEVER, AICNX_NEVER, 9},
        {"a range's edges hold", "start", 0, AICNX_NEVER, 0, 4.0f, false, AICNX_NEVER, 0, 0, 0, 9},
        {"the last frame", "start", 0, AICNX_NEVER, 0, LAST, false, AICNX_NEVER, 0, 0, 0, 9},
        {"hidden but not checked", "start", 0, AICNX_NEVER, 0, 3.0f, true, AICNX_NEVER, 0, 0, 0, 9},
        {"hidden and checked", "start", AICNXCTL_CHECK_VISIBLE, AICNX_NEVER, 0, 3.0f, true, 0, 0, AICNX_NEVER, 0, 9},
        {"shown and checked", "start", AICNXCTL_CHECK_VISIBLE, AICNX_NEVER, 0, 3.0f, false, AICNX_NEVER, 0, 0, 0, 9},
        {"inverted open", "start", AICNXCTL_INVERT, AICNX_NEVER, 0, 3.0f, false, 0, 0, AICNX_NEVER, 0, 9},
        {"inverted closed", "start", AICNXCTL_INVERT, AICNX_NEVER, 0, 5.0f, false, AICNX_NEVER, 0, 0, 0, 9},
        {"on when open", "start", AICNXCTL_ON_WHEN_OPEN, AICNX_JUMP, 0, 3.0f, false, AICNX_WALK, 0,
         AICNX_JUMP | AICNX_WALK, 0, 9},
        {"on when open, closed", "start", AICNXCTL_ON_WHEN_OPEN, AICNX_JUMP, 0, 5.0f, false, AICNX_JUMP, 0, 0, 0, 9},
        {"off mask, closed", "start", 0, 0, AICNX_WALK, 5.0f, false, AICNX_WALK | AICNX_JUMP, 0, AICNX_JUMP, 0, 9},
        {"off mask, open", "start", 0, 0, AICNX_WALK, 3.0f, false, 0, 0, AICNX_WALK, 0, 9},
        {"off when open", "start", AICNXCTL_OFF_WHEN_OPEN, 0, AICNX_WALK, 3.0f, false, AICNX_WALK, 0, 0, 0, 9},
        {"an obstacle connection opens", "start", 0, 0, 0, 3.0f, false, 0, AICNX_OBSTACLE, 0, AICNX_OBSTACLE, 1},
        {"an obstacle connection closes", "start", 0, 0, 0, 5.0f, false, 0, AICNX_OBSTACLE, 0, AICNX_OBSTACLE, 0},
    };
    // The ranges include their ends: frame 4 counts as open through {2, 4}, and frame 5 falls
    // between the two ranges and counts as closed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new controller applies its masks on its first update whether the door is open or
        // closed, so each case starts with a fresh one and needs a single update.
        AIPathCnxControllerSetReset(set_);
        AIPathCnxController* controller = Door(c.from, std::strcmp(c.from, "start") == 0 ? "corner" : "start");
        ASSERT_NE(controller, nullptr);
        controller->flags |= c.options;
        controller->onMask = c.on;
        controller->offMask = c.off;
        AIPathCnxControllerAddFrames(controller, 2.0f, 4.0f);
        AIPathCnxControllerAddFrames(controller, 6.0f, LAST);
        ZeGScnInstAnim* anim = DoorAnim(controller);
        ASSERT_TRUE(anim && anim->clip);
        anim->time = c.frame == LAST ? anim->clip->length : c.frame;
        // Set in both directions because the cases share one scene; a door hidden by one case
        // would otherwise stay hidden for the next.
        ZeSpecialSetVisible(&controller->obstacle, c.hidden ? 0 : 1);
        cnx_->flags[0] = c.before0;
        cnx_->flags[1] = c.before1;
        cnx_->open = 9;
        AIPathCnxControllersUpdate(set_);
        EXPECT_EQ(cnx_->flags[0], c.after0);
        EXPECT_EQ(cnx_->flags[1], c.after1);
        // The starting value 9 is neither open nor closed, so finding it again proves the byte was
        // not touched. In the two obstacle cases the obstacle bit stands only in word 1 while the
        // controller drives word 0, so the bit in either direction is enough for the byte to be
        // written.
        EXPECT_EQ(cnx_->open, c.open);
    }
    ZeSpecialSetVisible(&set_->controllers[0].obstacle, 1);
}

// The masks go in only when "open" changes: a script's change to the flags in between stands.
TEST_F(CnxControllerTest, AScriptsChangeStandsUntilTheDoorChanges) {
    AIPathCnxController* controller = Door();
    ASSERT_NE(controller, nullptr);
    controller->onMask = AICNX_NEVER;
    AIPathCnxControllerAddFrames(controller, 2.0f, 4.0f);
    ZeGScnInstAnim* anim = DoorAnim(controller);
    ASSERT_NE(anim, nullptr);
    anim->time = 5.0f;
    cnx_->flags[0] = 0;
    AIPathCnxControllersUpdate(set_);
    EXPECT_EQ(cnx_->flags[0], AICNX_NEVER);
    cnx_->flags[0] = 0;  // the script unblocks it
    // The frame stays at 5, so the door is still closed and these updates have no change to apply.
    for (int i = 0; i < 3; ++i) AIPathCnxControllersUpdate(set_);
    EXPECT_EQ(cnx_->flags[0], 0u);
    anim->time = 3.0f;
    // The word is already 0, so opening shows no difference in it; the update is needed to make
    // the controller take note that the door is now open.
    AIPathCnxControllersUpdate(set_);
    cnx_->flags[0] = AICNX_NEVER;  // and blocks it while the door is open
    AIPathCnxControllersUpdate(set_);
    EXPECT_EQ(cnx_->flags[0], AICNX_NEVER);
    anim->time = 1.0f;
    // Cleared first, so that the blocking bit found afterwards can only come from the door closing
    // at frame 1, outside {2, 4}.
    cnx_->flags[0] = 0;
    AIPathCnxControllersUpdate(set_);
    EXPECT_EQ(cnx_->flags[0], AICNX_NEVER);
}

// Without frame ranges the level object holding the special decides; a cut scene opens at its end.
TEST_F(CnxControllerTest, ALevelObjectOrACutSceneDecidesWithoutRanges) {
    AIPathCnxController* gate =
        AIPathCnxControllerCreate(set_, &WorldA, ai_.level.get(), nullptr, "start", "corner", "gate", -1, 0);
    ASSERT_NE(gate, nullptr);
    gate->onMask = AICNX_NEVER;
    LevelObject* object = Object(0);
    ASSERT_NE(object, nullptr);
    struct Step {
        uint32_t objectFlags;
        // The steps alternate between closed and open because the masks go in only on a change;
        // either of the two object flags by itself counts as open.
        uint32_t word;
    } steps[] = {{0, AICNX_NEVER}, {LOF_FULLY_OPENED, 0}, {0, AICNX_NEVER}, {LOF_FINISHED, 0}};
    for (const Step& step : steps) {
        // Only the two flags under test are replaced; the object's other flags stay as they were.
        object->flags = (object->flags & ~(LOF_FULLY_OPENED | LOF_FINISHED)) | step.objectFlags;
        AIPathCnxControllersUpdate(set_);
        EXPECT_EQ(cnx_->flags[0], step.word) << step.objectFlags;
    }

    // Without the reset the gate's controller would still be updated along with the cut scene's.
    AIPathCnxControllerSetReset(set_);
    // Running from "corner" to "start" selects direction 1, so this part watches word 1.
    AIPathCnxController* cut =
        AIPathCnxControllerCreate(set_, &WorldA, ai_.level.get(), nullptr, "corner", "start", nullptr, CUT_SCENE_ID, 0);
    ASSERT_NE(cut, nullptr);
    cut->onMask = AICNX_NEVER;
    cnx_->flags[1] = 0;
    cut_.flagsA = ZE_GCUTA_HAS_RUN | ZE_GCUTA_RUNNING;  // playing
    AIPathCnxControllersUpdate(set_);
    EXPECT_EQ(cnx_->flags[1], AICNX_NEVER);
    // The cut scene counts as open once it has run and is no longer running; having run alone is
    // not enough while it still plays.
    cut_.flagsA = ZE_GCUTA_HAS_RUN;  // played to its end
    AIPathCnxControllersUpdate(set_);
    EXPECT_EQ(cnx_->flags[1], 0u);
}

}  // namespace
