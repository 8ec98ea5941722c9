// Level objects and pickups in a headless run of the whole game over a data folder the writers made: a
// level whose text has a "stay_open" door over the start and whose scene has the door's animated part, a
// coin at the start and the coin model's special; a player object put at the start of each visit.
#include <gtest/gtest.h>

#include <string>

#include "actors/gameobject.h"
#include "engine/core/zeconsole.h"
#include "engine/pc/pcapi.h"
#include "engine/render/zeapieffects.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "game/loop/doorway_level.h"
#include "game/objects/levelsave.h"
#include "game/objects/obstacle.h"
#include "game/objects/pickups.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/level_text.h"
#include "support/scene_files.h"

namespace {

constexpr int LEVEL = 2;  // "c01_a"
constexpr int AWAY = 3;   // "c01_b", with no files: loads nothing

class LevelObjectsRunTest : public GameRunTest {
protected:
    void SetUp() override {
        GameRunTest::SetUp();
        WithoutBloomAndToneMapping();
        LevelSaveTableReset();
        const FixtureScene scene =
            FixtureThingScene({{"door_part", {0, 0, 3}, true}, {"pickup0", {0, 0, 0}}, {"pickup_220", {0, -50, 0}}});
        dir.Write("levels/chapter01/c01_a.gsc", WriteGsc(scene).bytes);
        dir.Write("levels/chapter01/c01_a_settings.txt", DoorwayLevelText());
    }

    FlowRecorder recorder;
};

struct Visit {
    bool doorOpen = false;      // the door latched open
    bool doorAtItsEnd = false;  // and its part at the last frame
    int coinActive = -1;        // the coin record's active byte
    uint32_t collected = 0;     // the player's collected value
};

TEST_F(LevelObjectsRunTest, TheDoorAndTheCoinKeepTheirStateAcrossALevelChange) {
    Visit first, second;
    int visits = 0;
    GameObject* player = nullptr;
    auto look = [&](Visit* visit) {
        LevelObject* door = FindLevelObject(WorldInfo, "door");
        ASSERT_NE(door, nullptr);
        visit->doorOpen = door->flags & LOF_FINISHED;
        const ZeGScnInstAnim* anim = door->parts[0].anim;
        visit->doorAtItsEnd = anim && anim->time >= anim->clip->length;
        ASSERT_NE(WorldInfo->pickups, nullptr);
        visit->coinActive = WorldInfo->pickups->records[0].active;
        visit->collected = player ? player->control.collected : 0;
    };
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "LevelStart" && value == LEVEL) ++visits;
        if (CurrentLevel == AWAY && step == "Frame" && value == 5) NextLevel = LEVEL;
        if (CurrentLevel != LEVEL) return;
        if (step == "ModeStart") player = PlacePlayer(visits == 1 ? ZeVec3{0, 0, 0} : ZeVec3{50, 0, 50});
        if (step != "Frame") return;
        if (visits == 1 && value == 60) {
            look(&first);
            NextLevel = AWAY;
        }
        if (visits == 2 && value == 2) {
            look(&second);
            NextLevel = LEVEL_STATUS;
        }
    };
    ReportCapture reports;
    GameRunOptions options;
    options.frames = 400;
    options.currentLevel = LEVEL;
    EXPECT_EQ(RunGameHeadless(options), 0);
    ASSERT_EQ(visits, 2) << reports.All();
    EXPECT_TRUE(first.doorOpen);
    EXPECT_TRUE(first.doorAtItsEnd);
    EXPECT_EQ(first.coinActive, 0);
    EXPECT_EQ(first.collected, 10u);
    // Back again, away from both: the door starts open and the coin stays collected.
    EXPECT_TRUE(second.doorOpen);
    EXPECT_TRUE(second.doorAtItsEnd);
    EXPECT_EQ(second.coinActive, 0);
    EXPECT_EQ(second.collected, 0u);
    EXPECT_TRUE(LevelSaveVisited(&LevelSaveTable[LEVEL]));
}

// A door with a pad: the door stays shut while the player is away, and opens once the player stands on
// the pad and the pad opens.
TEST_F(LevelObjectsRunTest, ADoorOpensWhenItsPadIsOpen) {
    const FixtureScene scene = FixtureThingScene({{"pad_part", {20, 0, 0}}, {"gate_part", {30, 0, 0}, true}});
    dir.Write("levels/chapter01/c01_a.gsc", WriteGsc(scene).bytes);
    LevelTextDesc text;
    text.head = "start_x=0 start_y=0 start_z=0\n";
    text.blocks = {
        {"obstacle", {{"obj=", Quoted("pad_part")}, {"type=door", ""}, {"name=", Quoted("pad")}, {"range=", "2"}}},
        {"obstacle", {{"obj=", Quoted("gate_part")}, {"type=door", ""}, {"name=", Quoted("gate")}, {"range=", "1"}}},
        {"doortrigger", {{"door=", Quoted("gate")}, {"trigger=", Quoted("pad")}}}};
    dir.Write("levels/chapter01/c01_a_settings.txt", WriteLevelText(text).text);
    GameObject* player = nullptr;
    int gateAway = -1, gateOnPad = -1, triggers = -1;
    auto gateOpen = [] {
        const LevelObject* gate = FindLevelObject(WorldInfo, "gate");
        return gate ? int((gate->flags & LOF_FINISHED) != 0) : -1;
    };
    recorder.onStep = [&](const std::string& step, int value) {
        if (CurrentLevel != LEVEL) return;
        if (step == "ModeStart") player = PlacePlayer({0, 0, 0});
        if (step != "Frame" || !player) return;
        if (value == 30) {
            triggers = WorldInfo->doorTriggerCount;
            gateAway = gateOpen();
            player->pos = {20, 0, 0};
        }
        if (value == 60) gateOnPad = gateOpen();
    };
    ReportCapture reports;
    GameRunOptions options;
    options.frames = 70;
    options.currentLevel = LEVEL;
    EXPECT_EQ(RunGameHeadless(options), 0);
    EXPECT_EQ(triggers, 1) << reports.All();
    EXPECT_EQ(gateAway, 0);
    EXPECT_EQ(gateOnPad, 1);
    EXPECT_EQ(recorder.Count("DoorTriggerFired"), 1);
}

// The program started on the level by -level: it loads, plays its frames and reports no error.
TEST_F(LevelObjectsRunTest, TheLevelOptionPlaysTheLevelWithoutAnError) {
    bool doorBuilt = false;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "Frame" && value == 60) doorBuilt = FindLevelObject(WorldInfo, "door") != nullptr;
    };
    ReportCapture reports;
    GameRunOptions options;
    options.frames = 120;
    options.level = "c01_a";
    EXPECT_EQ(RunGameHeadless(options), 0);
    EXPECT_EQ(recorder.Count("Frame"), 120);
    EXPECT_TRUE(doorBuilt);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
}

}  // namespace
