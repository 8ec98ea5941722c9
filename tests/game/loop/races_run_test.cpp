// The arena, the race levels and the dogfight in the whole program, headless, over data folders the writers made,
// at 1/60 s a frame: the third race's rival lobs a mine part about once a second and the parts that land
// become mines that grow; the first race, whose finish area holds the start, asks for the second race;
// the dogfight launches its fighters from its flight splines, flies them to the ends of their paths, and
// opens "door_to_b" for a player 200 units along the rails, and the players' fighter craft fires while its
// button is held and shoots a fighter down; the arena's phases advance as the test plays
// its waves out and the level's script completes them, and the level ends once phase 7's boss goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "actors/ai/aiscriptvars.h"
#include "actors/combat/bolts.h"
#include "actors/parts/parts.h"
#include "game/camera/rails_fixture.h"
#include "game/levels/arenalevel.h"
#include "game/levels/dogfight.h"
#include "game/levels/racelevels.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "support/ai2_file.h"
#include "support/ai_script.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/level_folder.h"
#include "support/level_text.h"
#include "support/scene_files.h"
#include "support/terrain_file.h"

namespace {

constexpr int kRivalType = 3;
constexpr int kDogfightCraftType = 84;
constexpr int kRaceCraftType = 120;
constexpr const char* kBody = "radius=0.5\nminy=-0.5\nmaxy=1.3\nrun_speed=4\nwalk_speed=2\n";

class RacesRun : public StoryRunTest {
protected:
    void SetUp() override {
        StoryRunTest::SetUp();
        WriteCharacterType(0, kBody);
        WriteCharacterType(kRivalType, kBody);
        WriteCharacterType(kDogfightCraftType, kBody);  // the dogfight chapter's party
        WriteCharacterType(kRaceCraftType, kBody);      // the races' chapter's party
    }

    // A level of chapter 4 or 12 over the sample scene (with its extra specials and splines), a floor from
    // -50 to 450 along x, the start, and its AI.
    LevelFolder Level(const char* folder, const char* file, const std::string& head,
                      const std::vector<FixtureSpecial>& specials, const std::vector<FixtureSpline>& splines) {
        const uint8_t top[3] = {20, 20, 60}, bottom[3] = {60, 20, 20};
        LevelFolder level = LevelFolderTypical(folder, file, top, bottom);
        level.settings = head + level.settings;
        FixtureScene scene = FixtureSampleScene();
        for (const FixtureSpecial& special : specials) scene.specials.push_back(special);
        for (const FixtureSpline& spline : splines) scene.splines.push_back(spline);
        level.scene = WriteGsc(scene).bytes;
        level.terrain = TerFileBuilder().Piece(0, {0, 0, 0}, {{TerFloor(-50, -50, 450, 50, 0.0f)}}).Build();
        return level;
    }
    // The dogfight level: rails of 41 points 10 apart with their mid line, the start 200 along them.
    LevelFolder DogfightLevel() {
        std::vector<FixtureSpline> rails;
        RailSpec spec;
        spec.points = 41;
        spec.step = 10.0f;
        spec.mid = true;
        RailSplines(spec, &rails);
        return Level("chapter12", "c12_dogfight", "start_x=200 start_y=0.5 start_z=0\n", {}, rails);
    }
    FlowRecorder recorder;
    ReportCapture reports;
};

TEST_F(RacesRun, TheRivalLobsAMineAboutOnceASecondAndTheMinesGrow) {
    LevelFolder level = Level("chapter04", "c04_race3", "start_x=0 start_y=0.5 start_z=0\n", {{0, "mine", {0, 0, 0}}}, {});
    Ai2Description ai;
    ai.paths = {Ai2LinePath(2, "walk")};
    Ai2Character rival;
    rival.name = "rival";
    rival.type = "type003";
    rival.script = "rival";
    rival.x = -10.0f, rival.y = 0.5f, rival.z = 0.0f;
    rival.triggerKind = 0;
    ai.characters = {rival};
    LevelFolderAddAi(&level, Ai2Write(ai).bytes,
                     {{"rival", AiScriptBaseOnly({{"Zorvak", {}}})},
                      {"level", AiScriptBaseOnly({{"SetLapTime", {"laptime=100"}}, {"Idle", {}}})},
                      {"default", AiScriptBaseOnly({{"Idle", {}}})}});
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());

    int thrown = 0, firstThrowFrame = -1, lastThrowFrame = -1, frame = 0;
    float largestMine = 0.0f, lapTime = 0.0f;
    std::vector<const Part*> seen;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "Frame") frame = value;
        if (step != "CharacterSwap" || CurrentLevel != RACE_LEVEL_MINES || !WorldInfo || !WorldInfo->race) return;
        lapTime = WorldInfo->race->lapTime;
        for (int i = 0; i < PART_POOL_SIZE; ++i) {
            const Part& part = PartPool()[i];
            const bool mine = (part.state & PARTS_ALIVE) && part.callbacks.kill == RaceMinePartEnded;
            bool known = false;
            for (const Part* p : seen) known = known || p == &part;
            if (mine && !known) {
                seen.push_back(&part);
                ++thrown;
                if (firstThrowFrame < 0) firstThrowFrame = frame;
                lastThrowFrame = frame;
            } else if (!mine && known) {
                seen.erase(std::find(seen.begin(), seen.end(), &part));
            }
        }
        for (const RaceMine& mine : Race.mines)
            if (mine.active && mine.size > largestMine) largestMine = mine.size;
    };
    EXPECT_EQ(RunLevel("c04_race3", 900), 0) << reports.All();
    EXPECT_FLOAT_EQ(lapTime, 100.0f) << "the level script set the lap time";
    ASSERT_GT(thrown, 5) << reports.All();
    // About one a second from the first (a part alive across frames counts once).
    const float perSecond = float(thrown - 1) / (float(lastThrowFrame - firstThrowFrame) / 60.0f);
    EXPECT_NEAR(perSecond, 1.0f, 0.25f) << thrown;
    EXPECT_GT(largestMine, 0.0f) << "mine parts landed and grew into mines";
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
}

TEST_F(RacesRun, TheFirstRaceFinishedInTimeAsksForTheSecond) {
    LevelFolder level = Level("chapter04", "c04_race1", "start_x=0 start_y=0.5 start_z=0\n", {}, {});
    Ai2Description ai;
    ai.paths = {Ai2LinePath(2, "walk")};
    Ai2Area finish;
    finish.name = "race_finish";
    const float box[6] = {-5, -5, -5, 5, 5, 5};
    std::copy(box, box + 6, finish.box);
    ai.areas = {finish};
    LevelFolderAddAi(&level, Ai2Write(ai).bytes,
                     {{"level", AiScriptBaseOnly({{"SetLapTime", {"laptime=60"}}, {"Idle", {}}})},
                      {"default", AiScriptBaseOnly({{"Idle", {}}})}});
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    int asked = -1;
    recorder.onStep = [&](const std::string& step, int) {
        if (step == "CharacterSwap" && CurrentLevel == RACE_LEVEL_COLLAPSE && asked < 0 && NextLevel != -1)
            asked = NextLevel;
    };
    EXPECT_EQ(RunLevel("c04_race1", 120), 0) << reports.All();
    EXPECT_EQ(asked, RACE_LEVEL_BOOST) << reports.All();
}

TEST_F(RacesRun, TheDogfightsFightersLaunchFlyAndEndAndTheFirstDoorOpens) {
    LevelFolder level = DogfightLevel();
    LevelTextDesc text;
    text.blocks = {{"obstacle", {{"obj=", Quoted("Door_A")}, {"type=door", ""}, {"name=", Quoted("door_to_b")}}}};
    level.settings += WriteLevelText(text).text;
    // Two fighters on a short path from the start, launched at once.
    FspSpline path;
    path.points = {{190, 20, 40, 0}, {210, 20, 40, 0}, {230, 20, 40, 0}};
    path.value = 0.0f;
    path.kind = 1;
    path.configuredInt = 2;
    path.second = 30.0f;
    level.files["c12_dogfight.FSP"] = FspFile(3, {path});
    LevelFolderAddAi(&level, Ai2Write(Ai2Description{}).bytes, {{"default", AiScriptBaseOnly({{"Idle", {}}})}});
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    int mostFlying = 0, flyingAtEnd = -1;
    bool doorOpen = false;
    float progress = 0.0f;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != DOGFIGHT_LEVEL || !WorldInfo || !WorldInfo->dogfight) return;
        int flying = 0;
        for (const DogfightFighter& f : WorldInfo->dogfight->fighters) flying += f.active ? 1 : 0;
        if (flying > mostFlying) mostFlying = flying;
        flyingAtEnd = flying;
        progress = WorldInfo->dogfight->progress[0];
        if (const LevelObject* door = FindLevelObject(WorldInfo, "door_to_b")) doorOpen |= (door->flags & LOF_OPENING) != 0;
    };
    EXPECT_EQ(RunLevel("c12_dogfight", 300), 0) << reports.All();
    EXPECT_GE(mostFlying, 2) << reports.All();
    EXPECT_EQ(flyingAtEnd, 0) << "both reached the end of their path";
    EXPECT_GT(progress, 196.0f);
    EXPECT_TRUE(doorOpen);
}

// The players' fighter craft (type 84) in the dogfight: ACTION (K) held fires a bolt at the press and then
// one every 0.3 s, ahead of the craft, and a bolt that reaches a computer fighter flying ahead of it shoots
// that fighter down.
TEST_F(RacesRun, AFighterCraftFiresEveryThreeTenthsWhileHeldAndShootsAFighterDown) {
    LevelFolder level = DogfightLevel();
    // One fighter, launched at once, flying slowly away from the craft straight ahead of it (the craft at
    // yaw 0 faces +z): the craft stays behind it, out of its guns' reach.
    FspSpline path;
    path.points = {{200, 1, 10, 0}, {200, 1, 20, 0}, {200, 1, 30, 0}};
    path.kind = 1;
    path.configuredInt = 1;
    path.second = 4.0f;
    level.files["c12_dogfight.FSP"] = FspFile(3, {path});
    LevelFolderAddAi(&level, Ai2Write(Ai2Description{}).bytes, {{"default", AiScriptBaseOnly({{"Idle", {}}})}});
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
    int frame = 0, shotDownFrame = -1;
    std::vector<int> fired;
    std::vector<const Bolt*> flying;
    float slowestAhead = 100.0f;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "Frame") frame = value;
        if (step != "CharacterSwap" || CurrentLevel != DOGFIGHT_LEVEL || !WorldInfo || !WorldInfo->dogfight) return;
        const GameObject* craft = PlayerSlots[0];
        if (!craft || craft->typeNumber != kDogfightCraftType) return;
        for (int i = 0; i < BOLT_POOL_SIZE; ++i) {
            const Bolt* bolt = &BoltPool()[i];
            const auto known = std::find(flying.begin(), flying.end(), bolt);
            if (bolt->active && bolt->shooter == craft && known == flying.end()) {
                flying.push_back(bolt);
                fired.push_back(frame);
                slowestAhead = std::min(slowestAhead, bolt->velocity.z);
            } else if (!bolt->active && known != flying.end()) {
                flying.erase(known);
            }
        }
        for (const DogfightFighter& f : WorldInfo->dogfight->fighters)
            if (f.active && f.hitCounter <= 0 && shotDownFrame < 0) shotDownFrame = frame;
    };
    // K from frame 60 to frame 130: 70 frames, presses at 0, 0.3, 0.6 and 0.9 s.
    EXPECT_EQ(RunLevel("c12_dogfight", 240, "60 key 0x25 down\n130 key 0x25 up\n"), 0) << reports.All();
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    ASSERT_EQ(fired.size(), 4u) << "one at the press, then every 0.3 s while held, none after";
    EXPECT_NEAR(fired[0], 60, 2) << "at the press";
    for (size_t i = 1; i < fired.size(); ++i) EXPECT_NEAR(fired[i] - fired[i - 1], 18, 1) << "bolt " << i;
    EXPECT_GT(slowestAhead, 39.0f) << "every bolt flies ahead of the craft, along +z";
    ASSERT_GT(shotDownFrame, fired[0]) << "no bolt brought the fighter down";
    // The first bolt, at 40 a second, reaches the fighter 14 to 15 units ahead in about 0.4 s.
    EXPECT_LT(shotDownFrame, fired[0] + 40);
}

TEST_F(RacesRun, TheArenasPhasesAdvanceAndTheLevelEndsWithTheBoss) {
    for (int type : {1, 7, 62, 64, 117}) WriteCharacterType(type, kBody);
    LevelFolder level = Level("chapter09", "c09_arena", "start_x=0 start_y=0.5 start_z=-45\n",
                              {{0, "pillar1_01a", {9, 0, 9}}}, {});
    Ai2Description ai;
    ai.paths = {Ai2RingPath(12, 5.5f)};
    const char* waves[] = {"phase1_1", "phase1_2", "phase2_1", "phase3_1"};
    for (int i = 0; i < 4; ++i) {
        Ai2Locator at;
        at.name = waves[i];
        at.x = -12.0f + 2.0f * float(i), at.y = 0.5f, at.z = 12.0f;
        ai.locators.push_back(at);
    }
    Ai2Character boss;
    boss.name = "boss";
    boss.type = "type007";
    boss.x = 12.0f, boss.y = 0.5f, boss.z = 12.0f;
    boss.triggerKind = 0;
    ai.characters = {boss};
    // The wave's and the crowd's types come with the level as placements the script never spawns.
    for (const char* type : {"type001", "type062", "type064", "type117"}) {
        Ai2Character cast;
        cast.name = std::string("cast_") + type;
        cast.type = type;
        cast.x = 40.0f;
        cast.triggerKind = 2;
        ai.characters.push_back(cast);
    }
    // The level's script ends each wave phase: "PhaseComplete" once "ObjectivesLeft" falls to 0, then it waits
    // for the next phase to clear it.
    AiScriptDescription levelScript;
    levelScript.states = {
        AiScriptState("Base", {{"Idle", {}}}, {AiScriptGoto("Message", ">", "0", "Wave", "ObjectivesLeft")}),
        AiScriptState("Wave", {{"Idle", {}}}, {AiScriptGoto("Message", "=", "0", "Complete", "ObjectivesLeft")}),
        AiScriptState("Complete", {{"SetMessage", {"name=PhaseComplete", "value=1"}}, {"Idle", {}}},
                      {AiScriptGoto("Message", "=", "0", "Base", "PhaseComplete")})};
    LevelFolderAddAi(&level, Ai2Write(ai).bytes,
                     {{"level", AiScriptWrite(levelScript).text},
                      {"gen_bcogwens", AiScriptBaseOnly({{"Idle", {}}})},
                      {"phase_cogwens", AiScriptBaseOnly({{"Idle", {}}})},
                      {"default", AiScriptBaseOnly({{"Idle", {}}})}});
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());

    // The test plays the waves out: it takes the wave's creatures, crowd creatures of the objectives' kinds
    // and the boss away; the level's script completes the wave phases.
    std::vector<int> phases;
    int asked = -1, crowdSeen = 0, completeTooEarly = 0, errorsBeforeTheEnd = -1;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != ARENA_LEVEL || !WorldInfo) return;
        if (phases.empty() || phases.back() != Arena.phase) phases.push_back(Arena.phase);
        for (int i = 0; i < Arena.pointCount; ++i) crowdSeen += Arena.points[i].creature ? 1 : 0;
        if (Arena.subState == ARENA_PHASE_RUN && Arena.phase <= 3) {
            const ScriptMessage* left = ScriptVarFind(AIBuffer, "ObjectivesLeft", 0);
            const ScriptMessage* complete = ScriptVarFind(AIBuffer, "PhaseComplete", 0);
            if (left && left->value > 0.0f && complete && complete->value != 0.0f) ++completeTooEarly;
            for (ArenaPhaseEntry& entry : Arena.entries)
                if (entry.creature && entry.creature->lifeState == LIFE_ALIVE) GameObjectKill(entry.creature, 5);
        } else if (Arena.subState == ARENA_PHASE_RUN && Arena.phase <= 5) {
            // A crowd creature of an open objective's kind (one a frame).
            for (int i = 0; i < Arena.pointCount; ++i) {
                GameObject* creature = Arena.points[i].creature;
                bool wanted = false;
                for (int k = 0; k < ARENA_OBJECTIVES; ++k)
                    wanted = wanted || (!Arena.objectiveDone[k] && Arena.objectiveKinds[k] == Arena.points[i].kind);
                if (wanted && creature && creature->lifeState == LIFE_ALIVE) {
                    GameObjectKill(creature, 5);
                    break;
                }
            }
        } else if (Arena.phase == 7 && Arena.boss && Arena.boss->lifeState == LIFE_ALIVE) {
            GameObjectKill(Arena.boss, 5);
        }
        if (asked < 0 && NextLevel != -1) {
            asked = NextLevel;
            errorsBeforeTheEnd = reports.Count("ZEERROR");
        }
    };
    EXPECT_EQ(RunLevel("c09_arena", 900), 0) << reports.All();
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 2, 3, 4, 5, 7})) << reports.All();
    EXPECT_GT(crowdSeen, 0) << "the crowd stood about the ring";
    EXPECT_EQ(completeTooEarly, 0) << "the script completes a wave only once it is gone";
    EXPECT_EQ(asked, 74);
    EXPECT_EQ(errorsBeforeTheEnd, 0) << reports.All();  // the outro's files are not written
}

}  // namespace
