// The HUD in the whole program, headless, over a data folder the writers made: player 1 on the story level
// "c01_a" is put on a coin and then on a piece; the coin flies to the counter, which counts it with the
// "Counter" sound about 0.6 s later, and the piece raises the chapter's best and the HUD's count; the
// level's script asks for hint 600, which shows once, ends at 10 s and never shows again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "frontend/audio/audio.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "game/objects/levelsave.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "support/ai2_file.h"
#include "support/ai_script.h"
#include "support/audio_files.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/language_text.h"
#include "support/level_folder.h"
#include "support/scene_files.h"

namespace {

constexpr ZeVec3 kCoin = {6.0f, 0.0f, 6.0f};
constexpr ZeVec3 kPiece = {2.0f, 0.0f, 2.0f};
constexpr int kCoinFrame = 60, kPieceFrame = 180;

class HudRun : public StoryRunTest {
protected:
    void SetUp() override {
        StoryRunTest::SetUp();
        LevelSaveTableReset();
        LevelFolder level = StoryLevel();
        FixtureScene scene = FixtureSampleScene();
        FixtureSpecial coin, piece;
        coin.name = "pickup0";
        piece.name = "pickup4";
        std::copy(&kCoin.x, &kCoin.x + 3, coin.translate);
        std::copy(&kPiece.x, &kPiece.x + 3, piece.translate);
        scene.specials.push_back(coin);
        scene.specials.push_back(piece);
        level.scene = WriteGsc(scene).bytes;
        Ai2Description ai;
        ai.paths = {Ai2LinePath(2, "walk")};
        LevelFolderAddAi(&level, Ai2Write(ai).bytes, {{"level", LevelScript()}});
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
        WriteCharacterType(0, kStoryBody);
        const std::vector<AudioCfgSample> samples = {{"Counter", "beep", ""}, {"ZD-Panel", "beep", ""}};
        AudioFilesWrite(dir.Path(), AudioConfigText(samples, {}), AudioBankImage(samples));
        dir.Write("stuff/english.txt", LanguageTextWrite({{600, "A hint about the level"}}).bytes);
    }
    // The level's script asks for hint 600 again and again, a second apart.
    static std::string LevelScript() {
        AiScriptDescription d;
        d.states = {AiScriptState("Ask", {{"SetHint", {"id=600"}}}, {AiScriptGoto("Timer", ">", "1", "Again")}),
                    AiScriptState("Again", {{"SetHint", {"id=600"}}}, {AiScriptGoto("Timer", ">", "1", "Ask")})};
        return AiScriptWrite(d).text;
    }

    FlowRecorder recorder;
};

TEST_F(HudRun, ACoinAndAPieceFlyToTheirCountersAndAHintShowsOnce) {
    int frame = -1, counterSample = -2;
    int coinTaken = -1, counterPlayed = -1, countedAt = -1, pieceTaken = -1, piecesAt = -1;
    int hintShown = 0, hintStart = -1, hintEnd = -1;
    uint32_t counterBeforeSound = 0;
    int pieceBest = -1;
    recorder.onStep = [&](const std::string& step, int value) {
        if (CurrentLevel != kStoryLevel) return;
        if (step == "Frame") {
            frame = value;
            if (counterSample == -2) counterSample = SfxFindByName("Counter");
            GameObject* player = PlayerSlots[0];
            if (!player) return;
            // Put on the floor's height as at the start, just above the pickup.
            if (frame == kCoinFrame) player->pos = player->lastPos = {kCoin.x, 0.5f, kCoin.z};
            if (frame == kPieceFrame) player->pos = player->lastPos = {kPiece.x, 0.5f, kPiece.z};
            if (countedAt < 0 && player->control.collected == 10) countedAt = frame;
            if (piecesAt < 0 && HudCounters.piecesFound == 1) piecesAt = frame;
            if (hintStart >= 0 && hintEnd < 0 && HintCurrentId() != 600) hintEnd = frame;
            pieceBest = GameState.areas[0].piecesCollected;
        }
        if (step == "PickupCollected" && value == 0 && coinTaken < 0) coinTaken = frame;
        if (step == "PickupCollected" && value == 4 && pieceTaken < 0) pieceTaken = frame;
        if (step == "PlaySfxByName" && value == counterSample && counterPlayed < 0) {
            counterPlayed = frame;
            counterBeforeSound = PlayerSlots[0] ? PlayerSlots[0]->control.collected : 0;
        }
        if (step == "ShowMessageText" && value == 600) {
            ++hintShown;
            if (hintStart < 0) hintStart = frame;
        }
    };
    ReportCapture reports;
    EXPECT_EQ(RunStory(900), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();

    // The coin: taken where the player was put, counted with its sound 0.6 s (36 frames) later.
    ASSERT_GE(coinTaken, kCoinFrame) << reports.All();
    ASSERT_GT(counterPlayed, 0);
    EXPECT_NEAR(counterPlayed - coinTaken, 36, 2);
    EXPECT_EQ(countedAt, counterPlayed + 1);
    EXPECT_EQ(counterBeforeSound, 10u);  // counted as the sound plays, never before
    // The piece: the chapter's best and the HUD's count are 1, the count when it reached its panel.
    ASSERT_GE(pieceTaken, kPieceFrame);
    EXPECT_EQ(pieceBest, 1);
    EXPECT_NEAR(piecesAt - pieceTaken, 48, 3);
    // The hint: shown once in the whole run though asked again every second, for its 10 seconds.
    EXPECT_EQ(hintShown, 1);
    ASSERT_GE(hintStart, 0);
    EXPECT_NEAR(hintEnd - hintStart, 600, 3);
    EXPECT_TRUE(GameState.messagesShown & 1u);
}

}  // namespace
