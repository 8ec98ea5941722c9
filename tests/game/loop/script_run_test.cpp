// AI scripts in the whole program, headless, over a data folder the writers made: a guard's script idles in
// "Base", goes to "Alert" and turns to face the player while the player walks through its trigger area, and
// comes back to "Base" once the player has left it; the level's own script switches its two states on its
// timer. States are read off the running records at each frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "game/camera/gamecamera.h"
#include "game/world/areainfo.h"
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
constexpr int kPlaceFrame = 10;  // the camera has settled: the area and the guard are put on the walk
constexpr float kAreaAhead = 4.0f, kAreaHalf = 1.5f;

class ScriptRun : public StoryRunTest {
protected:
    void SetUp() override {
        StoryRunTest::SetUp();
        ASSERT_TRUE(
            WriteStoryWithAi(AiLevel(), {{"default", GuardScript()}, {"level", LevelScript()}}, {0, kGuardType}));
    }

    // The guard's placement runs "default"; the area "yard" is put across the player's walk by the test.
    static std::string AiLevel() {
        Ai2Description ai;
        ai.paths = {Ai2LinePath(2, "walk")};
        ai.areas = {Ai2BoxArea("yard", {100, -1, 100, 101, 1, 101})};
        Ai2Character guard = Ai2PlacedCharacter("guard01", "type003", "default", 20.0f, 20.0f);
        ai.characters = {guard};
        return Ai2Write(ai).bytes;
    }
    static std::string GuardScript() {
        AiScriptDescription d;
        d.states = {
            AiScriptState("Base", {{"Idle", {}}}, {AiScriptGoto("PlayerInTriggerArea", "=", "1", "Alert", "yard")}),
            AiScriptState("Alert", {{"FacePlayer", {}}},
                          {AiScriptGoto("PlayerInTriggerArea", "=", "0", "Base", "yard")})};
        return AiScriptWrite(d).text;
    }
    static std::string LevelScript() {
        AiScriptDescription d;
        d.states = {AiScriptState("Base", {}, {AiScriptGoto("Timer", ">", "1", "Watch")}),
                    AiScriptState("Watch", {}, {AiScriptGoto("Timer", ">", "1", "Base")})};
        return AiScriptWrite(d).text;
    }

    FlowRecorder recorder;
};

TEST_F(ScriptRun, AGuardGoesToAlertWhileThePlayerCrossesItsAreaAndFacesThePlayer) {
    struct Frame {
        bool inside;  // the player stands in the area
        std::string guard, level;
        float facing;  // the guard's facing against the way to the player (cosine)
    };
    std::vector<Frame> frames;
    int frame = 0;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "CharacterSwap" || CurrentLevel != kStoryLevel) return;  // the object update's last step
        ++frame;
        GameObject* player = PlayerSlots[0];
        GameObject* guard = FirstOfType(kGuardType);
        AISysLevel* ai = WorldInfo ? WorldInfo->ai : nullptr;
        AITriggerArea* yard = ai ? AITriggerAreaFind(ai, "yard") : nullptr;
        if (!player || !guard || !yard) return;
        if (frame == kPlaceFrame) {
            // The player walks the way the camera looks: the area straddles that line 4.0 ahead, and the
            // guard stands 3.0 to its side, looking away from the walk.
            const float yaw = float(GameCameraYaw()) * 3.14159265f / 32768.0f;
            const float ax = std::sin(yaw), az = std::cos(yaw);
            const float cx = player->pos.x + kAreaAhead * ax, cz = player->pos.z + kAreaAhead * az;
            const float box[6] = {cx - kAreaHalf, player->pos.y - 2.0f, cz - kAreaHalf,
                                  cx + kAreaHalf, player->pos.y + 2.0f, cz + kAreaHalf};
            std::copy(box, box + 6, yard->box);
            guard->pos = ZeVec3{cx + 3.0f * az, player->pos.y, cz - 3.0f * ax};
            guard->lastPos = guard->pos;
            const int away = int(std::atan2(az, -ax) * 32768.0f / 3.14159265f);
            guard->yaw = int16_t(away);
            guard->facingNow = guard->facingWanted = uint16_t(away);
            guard->facing = ZeVec3{az, 0.0f, -ax};
            GameObjectPlace(guard);
        }
        if (frame < kPlaceFrame) return;
        const bool inside = player->pos.x >= yard->box[0] && player->pos.x <= yard->box[3] &&
                            player->pos.z >= yard->box[2] && player->pos.z <= yard->box[5];
        float dx = player->pos.x - guard->pos.x, dz = player->pos.z - guard->pos.z;
        const float length = std::sqrt(dx * dx + dz * dz);
        const float facing = length > 0.0f ? (guard->facing.x * dx + guard->facing.z * dz) / length : 0.0f;
        frames.push_back({inside, StateOf(guard->ai.instance), StateOf(ai->frameState.levelScript.instance), facing});
    };
    ReportCapture reports;
    // W held from frame 60 to 200: the player runs the way the camera looks, through the area and on.
    EXPECT_EQ(RunStory(300, "60 key 17 down\n200 key 17 up\n"), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    ASSERT_GT(frames.size(), 200u);

    int entered = -1, left = -1;
    for (int i = 0; i < int(frames.size()); ++i) {
        if (frames[i].inside && entered < 0) entered = i;
        if (!frames[i].inside && entered >= 0 && left < 0) left = i;
    }
    ASSERT_GT(entered, 0) << "the player never reached the area";
    ASSERT_GT(left, entered + 10) << "the player never left the area";
    // Base until the player comes in, Alert a frame later at most while inside, Base again a frame after
    // leaving, to the end.
    for (int i = 0; i < entered; ++i) EXPECT_EQ(frames[i].guard, "Base") << "frame " << i;
    for (int i = entered + 2; i < left; ++i) EXPECT_EQ(frames[i].guard, "Alert") << "frame " << i;
    for (int i = left + 2; i < int(frames.size()); ++i) EXPECT_EQ(frames[i].guard, "Base") << "frame " << i;
    // Looking away at first; facing the player by the time it leaves.
    EXPECT_LT(frames[entered].facing, 0.5f);
    EXPECT_GT(frames[left - 1].facing, 0.9f);

    // The level's script changes state each time its timer passes 1 s: once a second.
    int changes = 0;
    for (size_t i = 1; i < frames.size(); ++i) changes += frames[i].level != frames[i - 1].level;
    EXPECT_EQ(frames.front().level.empty(), false);
    EXPECT_GE(changes, 3);
    EXPECT_LE(changes, 5);
}

}  // namespace
