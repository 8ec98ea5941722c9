// The world rows: doors, gadgets and chains, script messages, the controllers' owner rule, the camera
// cut and scene visibility.
#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "actors/ai/aiscriptvars.h"
#include "actors/gameai/gameaimove_fixture.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"

namespace {

// Runs the rows that act on the level instead of on a character's values, mostly as a level script
// (-1), and checks the object flags, chain phases, script messages and camera request they leave.
// SetUp builds a door outside any chain and a gadget in chain group 3, points WorldInfo at them,
// and swaps the global message buffer for one made in the fixture's own memory. TearDown has to
// undo this before the fixture dies, because the globals point into it.
class GameAIWorld : public GameAIWorldRows {
protected:
    enum { DOOR, GADGET, LEVEL_OBJECTS };
    void SetUp() override {
        GameAIWorldRows::SetUp();
        std::memset(static_cast<void*>(objects), 0, sizeof objects);
        const char* names[] = {"door01", "gadget01"};
        for (int i = 0; i < LEVEL_OBJECTS; ++i) {
            LevelObjectInit(&objects[i]);
            std::strcpy(objects[i].name, names[i]);
            objects[i].recordSize = sizeof(LevelObject);
            objects[i].partCount = 0;
            objects[i].parts = nullptr;
            // A group of -1 means no chain. The door keeps it, which is why a phase given to
            // door01 changes nothing.
            objects[i].chainGroup = -1;
        }
        objects[GADGET].kind = LEVEL_OBJECT_GADGET;
        objects[GADGET].chainGroup = 3;
        // Chain phases count from 0 in the data and from 1 in scripts, so this gadget belongs to
        // the script's "phase=2".
        objects[GADGET].chainPhase = 1;
        WorldInfo->levelObjects = objects;
        WorldInfo->levelObjectCount = LEVEL_OBJECTS;
        // The old buffer must be kept before the next lines replace it, or TearDown could not put
        // it back.
        savedBuffer = AIBuffer;
        uint8_t* cursor = messageMemory;
        AIBuffer = AIBufferCreate(&cursor, messageMemory + sizeof messageMemory, 4);
        ASSERT_NE(AIBuffer, nullptr);
    }
    void TearDown() override {
        WorldInfo->levelObjects = nullptr;
        WorldInfo->levelObjectCount = 0;
        AIBuffer = savedBuffer;
        // A cut without eye and target cancels the request, so none is carried into the next test.
        GameCameraCut(nullptr, nullptr, 0, 0, 0, 0, 0, 0);
        GameAIWorldRows::TearDown();
    }
    LevelObject objects[LEVEL_OBJECTS];
    // A plain byte array promises no alignment, and the message table is built directly in these
    // bytes.
    alignas(8) uint8_t messageMemory[1024];
    ScriptMessageTable* savedBuffer = nullptr;
};

// One door goes through all the steps, so each check depends on the flags left before it. Names
// and option words may come in either order.
TEST_F(GameAIWorld, DoorRowsSetTheirStateBits) {
    LevelObject& door = objects[DOOR];
    EXPECT_EQ(Run(GameAIActOpenDoor, -1, {"stayopen", "door01"}), 1);  // the word may come first
    EXPECT_TRUE(door.flags & LOF_OPENING);
    EXPECT_TRUE(door.flags & LOF_STAY_OPEN);
    EXPECT_TRUE(door.flags & LOF_FINISHED);
    Run(GameAIActDoorSetStayOpen, -1, {"door01", "FALSE"});
    // Turning stay-open off also takes the finished flag that came with opening.
    EXPECT_FALSE(door.flags & (LOF_STAY_OPEN | LOF_FINISHED));
    Run(GameAIActDoorSetStayOpen, -1, {"door01"});
    EXPECT_TRUE(door.flags & LOF_STAY_OPEN);
    Run(GameAIActSetDoorFinished, -1, {"door01"});
    EXPECT_TRUE(door.flags & LOF_FINISHED);
    Run(GameAIActSetDoorFinished, -1, {"FALSE", "door01"});
    EXPECT_FALSE(door.flags & LOF_FINISHED);
    // The reverse does not hold: clearing finished leaves stay-open as it was.
    EXPECT_TRUE(door.flags & LOF_STAY_OPEN);
    Run(GameAIActLockDoor, -1, {"door01"});
    EXPECT_TRUE(door.flags & LOF_LOCKED);
    Run(GameAIActUnLockDoor, -1, {"door01"});
    EXPECT_FALSE(door.flags & LOF_LOCKED);
    Run(GameAIActActivateGadget, -1, {"nothing", "gadget01"});
    // The unknown word in front did not stop the row from reaching the gadget's name.
    EXPECT_EQ(objects[GADGET].state, 1);
    // Unknown names and no names do nothing.
    for (Action row : {GameAIActOpenDoor, GameAIActLockDoor, GameAIActDoorSetStayOpen, GameAIActActivateGadget,
                       GameAIActEndLoopingAnimation, GameAIActSetObstacleChainPhase})
        EXPECT_EQ(Run(row, -1, {}), 1);
    // An unknown door still returns 1, so a script with a wrong name goes on instead of waiting.
    EXPECT_EQ(Run(GameAIActOpenDoor, -1, {"door99"}), 1);
}

// A script's phase must be 1 or more and is stored one lower, so "phase=2" is saved as 1. A
// missing value, 0 and NaN are refused; NaN needs care because every ordered comparison with it is
// false.
TEST_F(GameAIWorld, ChainPhaseNeedsAPhaseOfOneOrMore) {
    struct Case {
        std::vector<std::string> words;
        int saved;  // the group's phase afterwards
    } cases[] = {
        {{"gadget01"}, 9},            {{"gadget01", "phase"}, 9},  {{"gadget01", "phase=0"}, 9},
        {{"gadget01", "phase=nan"}, 9}, {{"door01", "phase=2"}, 9},  // not in a chain
        {{"phase=2", "gadget01"}, 1},
    };
    for (const Case& c : cases) {
        // The 9 marks an untouched entry, and index 3 is the gadget's chain group.
        WorldInfo->chainPhases[3] = 9;
        EXPECT_EQ(Run(GameAIActSetObstacleChainPhase, -1, c.words), 1);
        EXPECT_EQ(WorldInfo->chainPhases[3], c.saved) << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "");
    }
    // This relies on the accepted case being the last in the list: the saved phase 1 equals the
    // gadget's chainPhase, so the gadget stays enabled.
    EXPECT_FALSE(objects[GADGET].flags & LOF_DISABLED);  // phase index 1 is the gadget's
}

// With several value words the last decides and works on the stored value, not on the result of
// the earlier word: from 2, "value=1" then "increment=4" gives 2 + 4 = 6 and not 5. Message names
// match without regard to case.
TEST_F(GameAIWorld, SetMessageWritesOnlyADeclaredMessageAndTheLastWordWins) {
    // The message has to be declared before the row runs, because the row writes to existing ones
    // only.
    ScriptMessage* door = ScriptVarSet(AIBuffer, "door", 2.0f, nullptr);
    ASSERT_NE(door, nullptr);
    struct Case {
        std::vector<std::string> words;
        float value;
    } cases[] = {
        {{"name=door", "increment=1"}, 3.0f},
        {{"name=door", "decrement=0.5"}, 1.5f},
        {{"value=7", "name=DOOR"}, 7.0f},
        {{"name=door", "value=1", "increment=4"}, 6.0f},  // "increment" came last
        {{"name=door"}, 2.0f},                            // no value word: nothing
        {{"name", "value=5"}, 2.0f},                      // no name
    };
    for (const Case& c : cases) {
        // Increments build on the stored value, so each case starts from 2 again.
        door->value = 2.0f;
        Run(GameAIActSetMessage, -1, c.words);
        EXPECT_FLOAT_EQ(door->value, c.value);
    }
    Run(GameAIActSetMessage, -1, {"name=other", "value=1"});
    EXPECT_EQ(AIBuffer->count, 1);  // never created here
}

TEST_F(GameAIWorld, ControllersAreTheLevelScriptsOnly) {
    reports.Clear();
    EXPECT_EQ(Run(GameAIActCnxController, GUARD, {"from=a", "to=b"}), 1);
    EXPECT_EQ(Run(GameAIActObjectController, GUARD, {"controller=c"}), 1);
    // Both rows report the same text under the one name, so the two refused calls add up to 2.
    EXPECT_EQ(reports.Count("Action_CnxController: only level script can call this"), 2);
    // From the level script without the world's sets, nothing is made and nothing reported.
    reports.Clear();
    EXPECT_EQ(Run(GameAIActCnxController, -1, {"from=a", "to=b"}), 1);
    EXPECT_EQ(Run(GameAIActObjectController, -1, {"controller=c"}), 1);
    EXPECT_FALSE(reports.Has("only level script"));
}

// The eye lies at the range from the target, turned by roty about the vertical axis, with the
// range 1 when not given. From the target (1, 2, 3), no turn puts it at z + 1 = 4, and "range=2"
// with "roty=90" at x + 2 = 3. A turn of 450 equals 90. Without an end time the cut lasts until
// FLT_MAX.
TEST_F(GameAIWorld, CameraCutLooksAtItsTargetFromTheRangeOrALocator) {
    table[GUARD].at = {1.0f, 2.0f, 3.0f};
    struct Case {
        std::vector<std::string> words;
        bool active;
        ZeVec3 eye, target;
        float start, end;
    } cases[] = {
        // From 1.0 behind, no turn, until another cut.
        {{"tgt_character=myself"}, true, {1, 2, 4}, {1, 2, 3}, 0.0f, FLT_MAX},
        {{"tgt_character=myself", "range=2", "roty=90", "start_time=1", "end_time=4"},
         true, {3, 2, 3}, {1, 2, 3}, 1.0f, 4.0f},
        {{"tgt_character=myself", "roty=450", "end_time=infinite"}, true, {2, 2, 3}, {1, 2, 3}, 0.0f, FLT_MAX},
        {{"tgtpos_x=5", "tgtpos_y=6", "tgtpos_z=7", "cam_locator=start"}, true, {30, 0, 0}, {5, 6, 7}, 0.0f, FLT_MAX},
        {{"tgt_locator=post_1", "campos_x=1", "campos_y=1", "campos_z=1"}, true, {1, 1, 1}, {10, 0, 0}, 0.0f,
         FLT_MAX},
        // No target: unknown names, or not all three coordinates; the earlier cut stays.
        {{"tgt_character=nobody"}, false, {}, {}, 0.0f, 0.0f},
        {{"tgt_obj=nothing"}, false, {}, {}, 0.0f, 0.0f},
        {{"tgtpos_x=5", "tgtpos_y=6"}, false, {}, {}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words[0]);
        // A row that finds no target leaves the earlier cut standing, so it must be cancelled here
        // or the inactive cases would see the previous case's cut.
        GameCameraCut(nullptr, nullptr, 0, 0, 0, 0, 0, 0);
        EXPECT_EQ(Run(GameAIActCameraCut, GUARD, c.words), 1);
        ZeVec3 eye{}, target{};
        // No case expects -1, so an unwritten time would show up.
        float start = -1.0f, end = -1.0f;
        ASSERT_EQ(GameCameraCutRequest(&eye, &target, &start, &end), c.active ? 1 : 0);
        if (!c.active) continue;
        // The turned positions come from rounded trigonometry, so they are compared with a
        // tolerance; the times are passed through and must match exactly.
        EXPECT_NEAR(eye.x, c.eye.x, 1e-3f);
        EXPECT_NEAR(eye.y, c.eye.y, 1e-3f);
        EXPECT_NEAR(eye.z, c.eye.z, 1e-3f);
        EXPECT_NEAR(target.x, c.target.x, 1e-3f);
        EXPECT_NEAR(target.y, c.target.y, 1e-3f);
        EXPECT_NEAR(target.z, c.target.z, 1e-3f);
        EXPECT_EQ(start, c.start);
        EXPECT_EQ(end, c.end);
    }
    // "Reset" anywhere cancels the cut.
    Run(GameAIActCameraCut, GUARD, {"tgt_character=myself"});
    // The line names a valid target as well, which shows that "Reset" wins over making a new cut.
    Run(GameAIActCameraCut, -1, {"tgt_character=guard", "Reset"});
    EXPECT_EQ(GameCameraCutRequest(nullptr, nullptr, nullptr, nullptr), 0);
}

}  // namespace
