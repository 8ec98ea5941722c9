// The game's making, moving and world rows in the whole program, headless, over a data folder the writers
// made, run as the program is run for 600 frames at 1/60 s: the level's own script opens "door01" to stay
// open, plays "DoorOpen" twice half a second apart and makes two creatures at "spawn01"; a patroller takes
// the nearest "patrol" spline, looping, and follows it. Read off the running records at each frame.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "actors/creature.h"
#include "actors/gameobject.h"
#include "engine/pc/zesound.h"
#include "frontend/audio/audio.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "support/ai2_file.h"
#include "support/ai_script.h"
#include "support/audio_files.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/level_folder.h"
#include "support/level_text.h"
#include "support/scene_files.h"

namespace {

constexpr int kType = 3;
constexpr float kWalkSpeed = 1.5f;
// The patrol: a 16-point circle of radius 5 about (-8, 8), on the floor.
constexpr float kPatrolX = -8.0f, kPatrolZ = 8.0f, kPatrolRadius = 5.0f;
constexpr float kSpawnX = 8.0f, kSpawnZ = -8.0f;

class GameAIRowsRun : public StoryRunTest {
protected:
    void SetUp() override {
        StoryRunTest::SetUp();
        LevelTextDesc text;
        text.blocks = {
            {"obstacle", {{"obj=", Quoted("Door_A")}, {"type=door", ""}, {"name=", Quoted("door01")}, {"range=", "1"}}}};
        LevelFolder level = StoryLevel();
        level.settings += WriteLevelText(text).text;
        FixtureScene scene = FixtureSampleScene();
        FixtureSpline patrol{"patrol00", {}};
        for (int i = 0; i < 16; ++i) {
            const float turn = 6.2831853f * float(i) / 16.0f;
            patrol.points.insert(patrol.points.end(), {kPatrolX + kPatrolRadius * std::cos(turn), 0.5f,
                                                       kPatrolZ + kPatrolRadius * std::sin(turn)});
        }
        scene.splines.push_back(patrol);
        level.scene = WriteGsc(scene).bytes;
        LevelFolderAddAi(&level, AiLevel(),
                         {{"patroller", AiScriptBaseOnly({{"SetNearestSpline", {"patrol", "looping"}}, {"FollowSpline", {}}})},
                          {"level", AiScriptBaseOnly({{"OpenDoor", {"door01", "stayopen"}},
                                                      {"PlaySfx", {"name=DoorOpen", "playcount=2", "repdelay=0.5"}},
                                                      {"CreateCreatures", {"locator=spawn01", "groupsize=2", "type=type003"}},
                                                      {"Idle", {}}})},
                          {"default", AiScriptBaseOnly({{"Idle", {}}})}});
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
        const std::vector<AudioCfgSample> samples = {{"DoorOpen", "door", "global"}};
        AudioFilesWrite(dir.Path(), AudioConfigText(samples, {}), AudioBankImage(samples));
        const std::string settings = "radius=0.5\nminy=-0.5\nmaxy=1.3\nrun_speed=4\nwalk_speed=" +
                                     std::to_string(kWalkSpeed) + "\n";
        WriteCharacterType(0, settings);
        WriteCharacterType(kType, settings);
    }

    static std::string AiLevel() {
        Ai2Description ai;
        ai.paths = {Ai2LinePath(2, "walk")};
        Ai2Locator spawn;
        spawn.name = "spawn01";
        spawn.x = kSpawnX, spawn.y = 0.5f, spawn.z = kSpawnZ;
        ai.locators = {spawn};
        Ai2Character patroller =
            Ai2PlacedCharacter("patroller", "type003", "patroller", kPatrolX + kPatrolRadius, kPatrolZ);
        ai.characters = {patroller};
        return Ai2Write(ai).bytes;
    }
    // The new plays of a sample's voices since the last look (a voice's serial names one play).
    static int NewPlays(int row, std::set<uint32_t>* seen) {
        int plays = 0;
        for (const ZeSoundVoice& voice : ZeSoundDevice.voices)
            if (voice.buffer && voice.sample == row && seen->insert(voice.serial).second) ++plays;
        return plays;
    }

    FlowRecorder recorder;
};

TEST_F(GameAIRowsRun, TheLevelScriptOpensPlaysAndMakesAndThePatrollerWalksItsSpline) {
    int frame = 0;
    std::vector<int> playFrames;
    std::set<uint32_t> voices;
    bool doorSeen = false, doorOpen = false, stayOpen = false;
    std::set<const GameObject*> made;
    std::vector<ZeVec3> madeAt;  // where each made creature was first seen
    const GameObject* patroller = nullptr;
    std::vector<ZeVec3> walk;  // the patroller's place each frame of play
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "Frame") frame = value;
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel || !WorldInfo) return;  // the object update's end
        if (const LevelObject* door = FindLevelObject(WorldInfo, "door01")) {
            doorSeen = true;
            doorOpen |= (door->flags & LOF_OPENING) != 0;
            stayOpen |= (door->flags & LOF_STAY_OPEN) != 0;
        }
        const int sample = SfxFindByName("DoorOpen");
        if (sample >= 0)
            for (int n = NewPlays(int(AudioSampleTable[sample].flags & SFX_FILE_MASK), &voices); n > 0; --n)
                playFrames.push_back(frame);
        for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
            const GameObject& o = GameObjectTable[i];
            if (!(o.stateFlags & GOS_USED) || o.typeNumber != kType) continue;
            // The placed patroller has its placement; the made creatures have none.
            if (o.ai.levelCharacterIndex == 0)
                patroller = &o;
            else if (made.insert(&o).second)
                madeAt.push_back(o.pos);
        }
        if (patroller) walk.push_back(patroller->pos);
    };
    ReportCapture reports;
    EXPECT_EQ(RunStory(600), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();

    ASSERT_TRUE(doorSeen) << "the level never came into play";
    EXPECT_TRUE(doorOpen);
    EXPECT_TRUE(stayOpen);

    ASSERT_EQ(playFrames.size(), 2u);
    EXPECT_NEAR(playFrames[1] - playFrames[0], 30, 1) << "half a second apart";

    ASSERT_EQ(madeAt.size(), 2u);
    for (const ZeVec3& p : madeAt) EXPECT_LT(std::hypot(p.x - kSpawnX, p.z - kSpawnZ), 1.5f);

    // From the third second on, the patroller keeps to the circle and covers ground at its walk speed.
    ASSERT_GT(walk.size(), 400u) << "the patroller was not in play long enough";
    float travelled = 0.0f;
    for (size_t i = 180; i < walk.size(); ++i) {
        travelled += std::hypot(walk[i].x - walk[i - 1].x, walk[i].z - walk[i - 1].z);
        const float fromCentre = std::hypot(walk[i].x - kPatrolX, walk[i].z - kPatrolZ);
        EXPECT_NEAR(fromCentre, kPatrolRadius, 1.0f) << "frame " << i;
        if (std::fabs(fromCentre - kPatrolRadius) > 1.0f) break;
    }
    const float seconds = float(walk.size() - 180) / 60.0f;
    EXPECT_NEAR(travelled / seconds, kWalkSpeed, 0.1f * kWalkSpeed);
}

}  // namespace
