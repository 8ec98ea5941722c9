// The game's own script words in the whole program, headless, over a data folder the writers made: a guard
// snaps to its "start" locator, turns baddie, doubles its run speed up to 5, takes the nearer of the
// numbered posts as its locator and sets level flag 3, and the level's own script, seeing the flag, goes
// to its "Done" state. Read off the running records at each frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "game/objects/levelsave.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "support/ai2_file.h"
#include "support/ai_script.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/level_folder.h"
#include "support/scene_files.h"

namespace {

constexpr int kGuardType = 3;
constexpr float kStartX = 6.0f, kStartZ = 8.0f;

class GameAIWordsRun : public StoryRunTest {
protected:
    void SetUp() override {
        StoryRunTest::SetUp();
        ASSERT_TRUE(WriteStoryWithAi(AiLevel(), {{"guard", GuardScript()}, {"level", LevelScript()}}, {0, kGuardType}));
    }

    // The guard is placed away from its "start"; post_1 is the nearer numbered post to "start", post_3 is
    // nearer still but comes after the missing post_2.
    static std::string AiLevel() {
        Ai2Description ai;
        ai.paths = {Ai2LinePath(2, "walk")};
        auto locator = [](const char* name, float x, float z) {
            Ai2Locator l;
            l.name = name;
            l.x = x, l.y = 0.5f, l.z = z;
            return l;
        };
        ai.locators = {locator("post_0", -6.0f, -8.0f), locator("post_1", kStartX + 2.0f, kStartZ),
                       locator("post_3", kStartX + 0.5f, kStartZ), locator("start", kStartX, kStartZ)};
        Ai2Character guard = Ai2PlacedCharacter("guard", "type003", "guard", 20.0f, 20.0f);
        ai.characters = {guard};
        return Ai2Write(ai).bytes;
    }
    static std::string GuardScript() {
        AiScriptDescription d;
        d.states = {AiScriptState("Base", {{"SnapToLocator", {"name=start"}},
                                           {"SetSide", {"baddie"}},
                                           {"SetRunSpeed", {"multiply=2", "max=5"}},
                                           {"SetLocator", {"name=post", "nearest"}},
                                           {"SetLevelFlag", {"3", "ON"}},
                                           {"Idle", {}}})};
        return AiScriptWrite(d).text;
    }
    static std::string LevelScript() {
        AiScriptDescription d;
        d.states = {AiScriptState("Base", {}, {AiScriptGoto("CheckLevelFlag", "=", "1", "Done", "3")}),
                    AiScriptState("Done", {})};
        return AiScriptWrite(d).text;
    }

    FlowRecorder recorder;
};

TEST_F(GameAIWordsRun, AGuardsWordsPlaceItSetItsSideSpeedAndLocatorAndTheLevelScriptSeesItsFlag) {
    struct Seen {
        bool guard = false, baddie = false;
        ZeVec3 pos{};
        float runSpeed = 0.0f;
        std::string locator, levelState;
        uint32_t levelFlags = 0;
    } seen;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel) return;  // the object update's last step
        GameObject* guard = FirstOfType(kGuardType);
        AISysLevel* ai = WorldInfo ? WorldInfo->ai : nullptr;
        if (!guard || !ai) return;
        seen.guard = true;
        seen.baddie = (guard->kindFlags & GOK_BADDIE) != 0;
        seen.pos = guard->pos;
        seen.runSpeed = guard->runSpeedOverride;
        seen.locator = guard->ai.currentLocator ? guard->ai.currentLocator->name : "";
        seen.levelState = StateOf(ai->frameState.levelScript.instance);
        seen.levelFlags = WorldInfo->saveRecord ? WorldInfo->saveRecord->levelFlags : 0;
    };
    ReportCapture reports;
    EXPECT_EQ(RunStory(240), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    ASSERT_TRUE(seen.guard) << "the guard never came into play";
    EXPECT_TRUE(seen.baddie);
    EXPECT_NEAR(seen.pos.x, kStartX, 0.25f);
    EXPECT_NEAR(seen.pos.z, kStartZ, 0.25f);
    EXPECT_FLOAT_EQ(seen.runSpeed, 5.0f);
    EXPECT_EQ(seen.locator, "post_1");
    EXPECT_TRUE(seen.levelFlags & (1u << 3));
    EXPECT_EQ(seen.levelState, "Done");
}

}  // namespace
