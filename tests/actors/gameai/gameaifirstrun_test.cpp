// The first-run rule over every action row, the game's and the engine's. The script language calls a
// state's last action again at every later step with started = 0. A row marked FIRST acts on its first
// run only: such a later call changes nothing. A row marked EVERY does work on later calls too (it steers,
// waits, presses buttons, counts down or waits for its character), as its row says.
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "actors/ai/aiactions.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptvars.h"
#include "actors/gameai/gameai_fixture.h"
#include "actors/gameai/gameaiscript.h"
#include "actors/gameai/gameaivalues.h"
#include "game/objects/levelsave.h"

namespace {

// Checks a hand-written list of rules against the real action handlers. One test holds the list to
// the names and order of both action tables, so no row goes without a rule. Another calls the
// handler of each row marked FIRST as a later run and compares a byte snapshot of the world from
// before and after the call. The last steps a parsed level script to show the same rule through
// the script interpreter. The fixture supplies the save record, flags and message table that the
// rows write to, and the snapshot depends on all of them being in place.
enum Rule { FIRST, EVERY };

// The words matter as much as the rule: a handler that finds no usable word may return early, and
// an unchanged world would then prove nothing about its treatment of later runs. Only the words of
// FIRST rows are used by the snapshot test.
struct Row {
    const char* name;
    Rule rule;
    std::vector<std::string> words;  // words that make the row act when it does
};

// The game's 145 rows in table order.
const std::vector<Row> kGameRows = {
    {"Activate", FIRST, {}},
    {"DeActivate", FIRST, {}},
    {"GoToLevelPath", EVERY, {}},  // waits for a connection, then moves over
    {"SetPath", FIRST, {"path=walk"}},
    {"GoToOriginalPath", EVERY, {}},
    {"GoToCollectable", EVERY, {}},
    {"DumpCollectables", FIRST, {}},
    {"SnapToLocator", FIRST, {"name=start"}},
    {"SetLocator", FIRST, {"name=start"}},
    {"SetCounterLocator", FIRST, {"Obrin"}},
    {"SetTableLocator", FIRST, {}},
    {"CallObrin", FIRST, {}},
    {"SnapToOrigin", FIRST, {}},
    {"BigJumpToLocator", FIRST, {"name=start"}},
    {"BigJump", FIRST, {"tgt_character=player1"}},
    {"SetDoomedEscapeLocator", FIRST, {"name=start", "take_damage"}},
    {"SnapToPosition", FIRST, {"x=3", "y=4", "z=5", "roty=90"}},
    {"SnapToSockPosition", FIRST, {"sock=0", "distance=2"}},
    {"SetAnimation", FIRST, {"idle"}},
    {"AnimTimeRandom", FIRST, {}},
    {"LockDoor", FIRST, {"door01"}},
    {"UnLockDoor", FIRST, {"door01"}},
    {"CloseDoor", FIRST, {"door01"}},
    {"OpenDoor", FIRST, {"door01"}},
    {"DoorSetStayOpen", FIRST, {"door01"}},
    {"SetDoorFinished", FIRST, {"door01"}},
    {"ActivateGadget", FIRST, {"door01"}},
    {"SetObstacleChainPhase", FIRST, {"door01", "phase=2"}},
    {"EndLoopingAnimation", FIRST, {"door01"}},
    {"CanOpenDoors", FIRST, {"TRUE"}},
    {"CanShootOffScreen", FIRST, {"TRUE"}},
    {"CanCollectCoins", FIRST, {"TRUE"}},
    {"KeepWeaponOut", FIRST, {}},
    {"SnapWeaponOut", FIRST, {"keep_out=TRUE"}},
    {"ResetContext", FIRST, {}},
    {"PrefersPlayers", FIRST, {}},
    {"SetBoltsDontGetDeflectedBack", FIRST, {}},
    {"AttackButtonMash", FIRST, {}},
    {"CanShootObstructions", FIRST, {}},
    {"SetTaggable", FIRST, {"FALSE"}},
    {"CannotDropIn", FIRST, {"FALSE"}},
    {"CanAttack", FIRST, {}},
    {"TakeDamage", FIRST, {"damage=1"}},
    {"TagCharacter", FIRST, {"tag_to=player2"}},
    {"CanHitForceObjects", FIRST, {}},
    {"SetSide", FIRST, {"baddie"}},
    {"AttackOpponent", EVERY, {}},
    {"SetDefensive", FIRST, {}},
    {"SetShootOpponents", FIRST, {}},
    {"SetBoss", FIRST, {}},
    {"SetJumping", FIRST, {}},
    {"UpdateSockPos", FIRST, {}},
    {"UseForce", EVERY, {}},
    {"DeflectPlayersPart", FIRST, {}},
    {"Snipe", EVERY, {}},
    {"EngageOpponent", EVERY, {}},
    {"EngageObject", EVERY, {}},
    {"Kill", FIRST, {"respawn"}},
    {"SetScriptState", FIRST, {"state=Base"}},
    {"SetAIOverrideControl", FIRST, {}},
    {"SetLastSafePathPos", FIRST, {}},
    {"SetIgnoreAntinodes", FIRST, {}},
    {"SetDontMove", FIRST, {}},
    {"CantDie", FIRST, {}},
    {"DontSetStoppedFlag", FIRST, {}},
    {"ForceFreeze", EVERY, {}},
    {"SetRespawnLocator", FIRST, {"locator=start"}},
    {"SetFlag", FIRST, {"3", "ON"}},
    {"SetLevelFlag", FIRST, {"3", "ON"}},
    {"SetAreaFlag", FIRST, {"3", "ON"}},
    {"SetPlayType", FIRST, {"pivot"}},
    {"PlaceAheadOfPlayer", EVERY, {}},  // later runs place the character 10 ahead
    {"PressSpecialButton", EVERY, {}},
    {"PressTagButton", EVERY, {}},
    {"PressActionButton", EVERY, {}},
    {"UseWeapon", EVERY, {}},
    {"SetInvulnerable", FIRST, {}},
    {"DontPush", FIRST, {}},
    {"PressJumpButton", EVERY, {}},
    {"AddToSet", FIRST, {"3"}},
    {"GoToDoorTrigger", EVERY, {}},
    {"ResetDoorTrigger", FIRST, {"name", "trigger01"}},
    {"SetNearestSpline", FIRST, {"patrol"}},
    {"SetRandomSpline", FIRST, {"patrol"}},
    {"FollowSpline", EVERY, {}},
    {"SetControlSystem", FIRST, {"rotational"}},
    {"PlaceOnSock", FIRST, {"distance=2", "dx=1"}},
    {"FollowSock", EVERY, {}},
    {"SetZeroAcceleration", FIRST, {}},
    {"BreakFormation", FIRST, {}},
    {"FormationMove", FIRST, {}},
    {"CreateCreatures", FIRST, {"locator=start", "groupsize=1", "type=type005"}},
    {"CreateSockCreatures", FIRST, {"type=type005"}},
    {"CreateSplineCreatures", FIRST, {"type=type005", "spline=patrol00"}},
    {"SetSpeed", FIRST, {"5"}},
    {"SetRunSpeed", FIRST, {"5"}},
    {"SetWalkSpeed", FIRST, {"5"}},
    {"SetHitPoints", FIRST, {"7"}},
    {"SetMessage", FIRST, {"name=m", "increment=1"}},
    {"AddPart", FIRST, {"type=0"}},
    {"AddPartDebris", FIRST, {"type=0"}},
    {"ActivateTurret", FIRST, {"name", "turret01"}},
    {"SetHoverPhase", EVERY, {}},
    {"UseCurrentSpeed", FIRST, {"multiplier=2"}},
    {"SetMaxMovementRange", FIRST, {"4"}},
    {"SetDefaultMovementRange", FIRST, {"4"}},
    {"SetGravityHeight", FIRST, {"4"}},
    {"ApplyGravity", FIRST, {"FALSE"}},
    {"IgnoreShoveSystem", FIRST, {}},
    {"CannotBeSeen", FIRST, {}},
    {"Zorvak", EVERY, {}},
    {"RaceOpponent", EVERY, {}},
    {"PellMovement", EVERY, {}},
    {"SetVisibility", FIRST, {"name=marker"}},
    {"EnableSock", FIRST, {"ix=0"}},
    {"MakeExplosion", FIRST, {"type=0"}},
    {"JudderGameCamera", FIRST, {"time=1"}},
    {"CameraShake", FIRST, {"mul=2", "time=1"}},
    {"ResetGameCamera", FIRST, {}},
    {"PlayCutScene", FIRST, {"name=c01_intro"}},
    {"SetLevelPath", FIRST, {"name=walk"}},
    {"ImmuneToKillTerrain", FIRST, {}},
    {"Respawnable", FIRST, {"origin"}},
    {"SetPathCnxFlag", FIRST, {"from=n0", "to=n1", "bothways"}},
    {"SetHint", FIRST, {"id=3"}},
    {"SetHintComplete", FIRST, {"id=3"}},
    {"CancelHint", FIRST, {}},
    {"CycleCharacter", EVERY, {}},
    {"CnxController", FIRST, {"from=n0", "to=n1"}},
    {"ObjectController", FIRST, {"controller=c01"}},
    {"PlaySfx", FIRST, {"name=DoorOpen"}},
    {"CameraCut", FIRST, {"tgt_character=myself"}},
    {"SetCircleDirection", FIRST, {"Reverse"}},
    {"DontRaycastLOS", FIRST, {}},
    {"SetForceBack", FIRST, {"radius=2"}},
    {"SetForceLightningTarget", FIRST, {"character=player1", "target=player2"}},
    {"FaceCamera", EVERY, {}},
    {"FaceCharacter", EVERY, {}},
    {"FollowPlayer", EVERY, {}},
    {"SetFormationCommander", FIRST, {}},
    {"RemoveThrownForceObjects", FIRST, {}},
    {"SetLapTime", FIRST, {"laptime=30"}},
    {"CreatePod", FIRST, {"spline_id=0"}},
    {"MushroomCollapse", FIRST, {"time_available=30"}},
    {"BoulderSection", EVERY, {}},
};

// The engine's 40 rows in table order.
const std::vector<Row> kEngineRows = {
    {"Idle", EVERY, {}},
    {"SetState", FIRST, {"Base"}},
    {"ResetTimer", FIRST, {}},
    {"RetreatFromNearestOpponent", EVERY, {}},
    {"RetreatFromOpponent", EVERY, {}},
    {"MoveAwayFromPlayer", EVERY, {}},
    {"CircleOpponent", EVERY, {}},
    {"CirclePlayer", EVERY, {}},
    {"FollowPlayer", EVERY, {}},
    {"MoveAwayFromOpponent", EVERY, {}},
    {"FollowOpponent", EVERY, {}},
    {"FacePlayer", EVERY, {}},
    {"FaceOpponent", EVERY, {}},
    {"IgnoreWallSplines", FIRST, {}},
    {"NoTerrain", FIRST, {}},
    {"FlatTerrain", FIRST, {}},
    {"ShadowTerrain", FIRST, {}},
    {"DontUseShadowTerrain", FIRST, {}},
    {"DontPush", FIRST, {}},
    {"CanSeeBehind", FIRST, {}},
    {"RequiresLOS", FIRST, {}},
    {"SetViewDistance", FIRST, {"5"}},
    {"SetMaxViewHeight", FIRST, {"5"}},
    {"SetMinViewHeight", FIRST, {"5"}},
    {"SetHearDistance", FIRST, {"5"}},
    {"SetMoveRadius", FIRST, {"5"}},
    {"GoToNode", EVERY, {}},
    {"GoToOrigin", EVERY, {}},
    {"GoToLocator", EVERY, {}},
    {"SetLocator", FIRST, {"name=start"}},
    {"FollowPath", EVERY, {}},
    {"MoveAwayFromNode", EVERY, {}},
    {"OverrideAnimation", FIRST, {"from=All", "to=idle"}},
    {"BlockPath", FIRST, {"from=n0", "to=n1"}},
    {"PathConnectionObstacle", FIRST, {"from=n0", "to=n1", "open"}},
    {"PathConnectionMaxLength", FIRST, {"from=n0", "to=n1", "length=2"}},
    {"NoLosCheck", FIRST, {}},
    {"ResetToOrigin", FIRST, {}},
    {"SetInterrupt", FIRST, {"priority=1", "id=2", "state=Base", "time=1"}},
    {"ClearInterrupt", FIRST, {"state=Base"}},
};

// The action tables carry no count; a row with a null name ends them, and both this walk and RowOf
// rely on it.
std::vector<std::string> TableNames(const AIActionDef* table) {
    std::vector<std::string> names;
    for (const AIActionDef* row = table; row->name; ++row) names.push_back(row->name);
    return names;
}

std::vector<std::string> RowNames(const std::vector<Row>& rows) {
    std::vector<std::string> names;
    for (const Row& row : rows) names.push_back(row.name);
    return names;
}

// Finds a row by exact, case-sensitive name within one table. The table has to be given because
// names such as SetLocator, DontPush and FollowPlayer stand in both, each with a row of its own.
const AIActionDef* RowOf(const AIActionDef* table, const char* name) {
    for (const AIActionDef* row = table; row->name; ++row)
        if (std::strcmp(row->name, name) == 0) return row;
    // The caller skips a name that is not found, so a misspelt rule goes unnoticed there and is
    // caught by the test of the names.
    return nullptr;
}

// Comparing whole vectors checks length, spelling and order together. A row added, removed,
// renamed or moved in either action table fails here until the rule list follows, which makes
// whoever adds a row decide whether it may act on later runs.
TEST(GameAIFirstRunRule, TheRuleTableNamesEveryRowOfBothTablesInOrder) {
    EXPECT_EQ(RowNames(kGameRows), TableNames(GameAIActionTable));
    EXPECT_EQ(RowNames(kEngineRows), TableNames(AISysActionTable));
}

// The world the rows act on: the game-AI fixture's objects and AI level, the level's save record, the area
// flags, a declared message "m" and the default leash.
class GameAIFirstRun : public GameAITest {
protected:
    void SetUp() override {
        GameAITest::SetUp();
        record = LevelSaveRecord{};
        // Gives rows that write to the level's save record a real one to write to, where State can
        // see the change.
        WorldInfo->saveRecord = &record;
        // This and the leash below are globals that other tests may have changed, so both start
        // from a known value.
        AreaFlagWord = 0;
        GameAIDefaultLeashRadius = 0.0f;
        // Kept before anything below can fail: a fatal failure in SetUp skips the test body but
        // still runs TearDown, which then has the right table to put back.
        savedBuffer = AIBuffer;
        uint8_t* cursor = messageMemory;
        // Builds a message table inside the fixture's own memory, so messages set by the tests
        // never reach the table that was there before.
        AIBuffer = AIBufferCreate(&cursor, messageMemory + sizeof messageMemory, 4);
        ASSERT_NE(AIBuffer, nullptr);
        // The message has to exist beforehand with a known value: an increment that wrongly runs
        // then shows as 0 turning into 1.
        ASSERT_NE(ScriptVarSet(AIBuffer, "m", 0.0f, nullptr), nullptr);
    }
    void TearDown() override {
        // The test's table lives in this fixture's memory, so the global must stop pointing at it
        // before the fixture goes.
        AIBuffer = savedBuffer;
        WorldInfo->saveRecord = nullptr;
        GameAITest::TearDown();
    }

    // Everything a row may write here, as bytes.
    std::string State() const {
        // This list is the limit of the check. A row that writes to something not added here would
        // pass unnoticed, so new state that rows can write belongs in it.
        std::string bytes;
        // Copies raw bytes, so a pointer counts as changed when it points elsewhere, but not when
        // only the data behind it changes. Both snapshots read the same storage, so padding
        // between fields compares equal unless something writes over it.
        auto add = [&](const void* p, size_t n) { bytes.append(static_cast<const char*>(p), n); };
        add(table, sizeof(GameObject) * OBJECTS);
        add(pads, sizeof pads);
        add(&level, sizeof level);
        add(placements, sizeof placements);
        add(locators, sizeof locators);
        add(&record, sizeof record);
        add(&AreaFlagWord, sizeof AreaFlagWord);
        add(&GameAIDefaultLeashRadius, sizeof GameAIDefaultLeashRadius);
        // Only the values are taken, for as many messages as the table holds at that moment; a
        // message added by a row would also lengthen the snapshot and so count as a change.
        for (int i = 0; i < AIBuffer->count; ++i) add(&AIBuffer->records[i].value, sizeof(float));
        return bytes;
    }

    // The rows marked FIRST whose call with started = 0 changed the world, for the script character and for
    // the level's own script.
    std::vector<std::string> ActingOnLaterCalls(const AIActionDef* table, const std::vector<Row>& rows) {
        // Offenders are gathered instead of stopping at the first, so one failing run names them
        // all, for example "SetFlag" for the character and "SetFlag (level)" for the level's
        // script.
        std::vector<std::string> acting;
        for (const Row& row : rows) {
            // Rows marked EVERY may change the world on a later run, so there is nothing to hold
            // them to here.
            if (row.rule != FIRST) continue;
            const AIActionDef* def = RowOf(table, row.name);
            if (!def || !def->handler) continue;
            // Both callers are tried because a handler can take different paths with a character
            // and without one. The cast gives the two list elements the same type, which the
            // braced list needs.
            for (int object : {int(GUARD), -1}) {
                // Taken anew before each call, since the world is not reset between rows: a change
                // made by one row is then not blamed on those after it.
                const std::string before = State();
                // The 0 marks a later run. No first run comes before it, so a row that ignores the
                // mark does its whole work here and is caught.
                Run(def->handler, object, row.words, 0);
                if (State() != before) acting.push_back(std::string(row.name) + (object < 0 ? " (level)" : ""));
            }
        }
        return acting;
    }

    LevelSaveRecord record;
    // The global message table as it was before the test, put back by TearDown.
    ScriptMessageTable* savedBuffer = nullptr;
    uint8_t messageMemory[1024];
};

TEST_F(GameAIFirstRun, AFirstRunRowChangesNothingWhenCalledAgain) {
    // Compared with an empty list instead of testing for emptiness, so a failure prints the names
    // of the rows that acted.
    EXPECT_EQ(ActingOnLaterCalls(GameAIActionTable, kGameRows), std::vector<std::string>{});
    EXPECT_EQ(ActingOnLaterCalls(AISysActionTable, kEngineRows), std::vector<std::string>{});
}

// A level script whose state's last action increments a message and whose condition leaves the state once
// the message passes 1: it stays, the message counted once.
TEST_F(GameAIFirstRun, AnIncrementAsTheLastActionCountsOnce) {
    // Conditions and actions are registered globally, so the test starts from an empty registry
    // and registers just the game's own tables.
    AIScriptRegistryReset();
    AIScriptsGlobalReset();
    ASSERT_EQ(AIScriptRegisterConditions(GameAIConditionTable), 1);
    ASSERT_EQ(AIScriptRegisterActions(GameAIActionTable), 1);
    // The limit is chosen to catch a second count. The first step takes the message from 0 to 1,
    // and 1 > 1 is false, so the script stays in Base; one more increment would make it 2 and send
    // it to Done. The script writes "M" while the message was declared as "m", so the name has to
    // match whatever its case.
    const std::string text =
        "STATE Base\n{\n  ACTIONS\n  {\n    SetMessage name=M increment=1\n  }\n"
        "  CONDITIONS\n  {\n    IF Message M > 1 goto Done\n  }\n}\nSTATE Done\n{\n}\n";
    // Working memory for the parser, which is given both ends by address and can move them. The
    // vector must keep its size and outlive the steps below, as the parsed script may lie inside
    // it.
    std::vector<uint8_t> memory(1 << 16, 0);
    uint8_t* cursor = memory.data();
    uint8_t* end = memory.data() + memory.size();
    AIScript* script =
        AIScriptParse(&level.scripts, "level", "level.scp", text.data(), int(text.size()), &cursor, &end);
    ASSERT_NE(script, nullptr);
    // Parameters are resolved after parsing and before the first step, so the actions and
    // conditions below run on resolved words.
    AIScriptsResolveParams(&level);
    // Held by reference because this is the level's own instance: assigning and stepping change it
    // in place, and the loop reads its current state from it.
    AIScriptInstance& instance = *AISysLevelInstance(&level);
    AIScriptAssign(&level, nullptr, &instance, nullptr, script, nullptr);
    // Looked up once before stepping; the pointer leads to the live record, so each pass of the
    // loop sees the value as it then is.
    const ScriptMessage* m = MessageFind(AIBuffer, "m", 0);
    ASSERT_NE(m, nullptr);
    // Step 1 runs the action for the first time; steps 2 to 5 call it again as the state's last
    // action, and the value has to stay at 1 through all of them.
    for (int step = 1; step <= 5; ++step) {
        AIScriptStep(&level, nullptr, nullptr, &instance, DT);
        EXPECT_EQ(m->value, 1.0f) << "step " << step;
        // Stops the test here if no state is current, since the next check reads the state's name.
        ASSERT_NE(instance.currentState, nullptr);
        EXPECT_STREQ(instance.currentState->name, "Base") << "step " << step;
    }
    // Empties the global registry again, so later tests do not inherit the tables registered here.
    AIScriptRegistryReset();
    AIScriptsGlobalReset();
}

}  // namespace
