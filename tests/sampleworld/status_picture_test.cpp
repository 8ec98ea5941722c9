// Chapter one's status screen over the sample world as a player reads it, on the real window (run under
// Xvfb by ctest; skipped without a display) at the smallest size the video menu offers and at the default
// one: each figure's item under its caption, the figures readable, and the choice step naming what can be
// chosen and waiting for select with the exit's key still held. With two players (chapter one and chapter
// five), each player's portrait and coins on their side and no chapter's pieces out of their item; player
// 2's F2 on a lone player's status screen answered and taken at the next level. Also, without a window:
// every text the status screen prints is in every language the sample world ships.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "actors/playerjoin.h"
#include "engine/render/d3dcore.h"
#include "frontend/menus/apisave.h"
#include "frontend/menus/menu.h"
#include "frontend/menus/menus.h"
#include "frontend/status/status.h"
#include "frontend/status/statusstate.h"
#include "frontend/text/gametext.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "picture_fixture.h"
#include "picture_points.h"
#include "platform/input/input_null.h"
#include "sample_figures.h"
#include "sampleworld/sampleworld.h"
#include "support/flowrecorder.h"
#include "support/ocr.h"

namespace {

constexpr int LEVEL_C01_A = 2, LEVEL_C01_STATUS = 6, LEVEL_C05_F = 41, LEVEL_C05_STATUS = 43;
// Key codes of player 1's default map: walk forward and back, and the menus' select (jump).
enum { KEY_W = 0x11, KEY_S = 0x1F, KEY_J = 0x24 };

struct WindowSize {
    const char* name;
    int width, height;
};

// What one item of the screen showed: its picture once its figures had settled.
struct ItemPicture {
    std::vector<uint32_t> pixels;
    bool Empty() const { return pixels.empty(); }
};

class SampleWorldStatusWords : public SampleWorldWindowTest<::testing::TestWithParam<WindowSize>> {
protected:
    void SetUp() override {
        SampleWorldWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_OCR_AVAILABLE();
    }

    int Width() const { return GetParam().width; }
    int Height() const { return GetParam().height; }

    // A box of the window round a stretch of the screen (-1 to 1 across, y up).
    OcrBox Box(float left, float top, float right, float bottom) const {
        const auto column = [&](float x) { return int((x + 1.0f) / 2.0f * float(Width())); };
        const auto row = [&](float y) { return int((1.0f - y) / 2.0f * float(Height())); };
        return {column(left), row(top), column(right), row(bottom)};
    }

    // The white words of a box of an item's picture over the status level's scene; the box as OCR was given
    // it is kept beside the tests' temporary folders.
    std::string Read(const ItemPicture& shot, OcrBox box, const std::string& name, bool line = true,
                     const char* blacklist = nullptr) {
        if (shot.Empty()) return "";
        OcrOptions options;
        options.pageMode = line ? 7 : 6;
        options.text = 1;
        options.scale = Height() >= 700 ? 2 : 4;
        options.blacklist = blacklist;
        const std::string read = OcrRead(shot.pixels, Width(), Height(), box, options);
        const char* base = std::getenv("ZE_TEST_TMP");
        const std::filesystem::path folder = base && base[0] ? base : std::filesystem::temp_directory_path();
        OcrWriteInput(shot.pixels, Width(), Height(), box, options,
                      (folder / ("status_words_" + std::string(GetParam().name) + "_" + name + ".pgm")).string());
        return read;
    }
};

// The figures' boxes hold digits, a slash and a percent sign: tesseract reads a 0 as an O, or a 1 as an l,
// unless it may read no letter.
constexpr const char* kFiguresOnly = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz|";

std::string Digits(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    return digits;
}

// Chapter one replayed (so that each item can be skipped with select) with its coin target reached: player 1
// walks forward over the first coin and back through the exit. On the status screen each figure's item is
// looked at once its figures have settled, then skipped: the award count and the percent under their
// caption, the coins under theirs, the pieces under theirs; then the choice step, which names its choices.
TEST_P(SampleWorldStatusWords, EachFigureShowsUnderItsCaptionAndTheChoiceNamesItsChoices) {
    ItemPicture percent, coins, pieces, choice;
    int itemFrames = 0, lastItem = -1, skipAt = -1;
    bool done = false, bothChoices = false;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "StartLevel" && value == LEVEL_C01_A) GameState.areas[0].completed = 1;
        if (step != "Frame") return;
        const GameObject* player = PlayerSlots[0];
        const bool coinTaken = player && player->control.collected > 0;
        PlatInputNullKeySet(KEY_W, CurrentLevel == LEVEL_C01_A && player && !coinTaken);
        PlatInputNullKeySet(KEY_S, CurrentLevel == LEVEL_C01_A && coinTaken);
        PlatInputNullKeySet(KEY_J, value == skipAt);
        const StatusScreen& s = StatusScreenRecord;
        if (CurrentLevel != LEVEL_C01_STATUS || !s.active || done) return;
        const int item = s.items[s.currentItem];
        itemFrames = item == lastItem ? itemFrames + 1 : 0;
        lastItem = item;
        const auto shoot = [&](ItemPicture* shot) {
            GlWindowReadBackBuffer();
            shot->pixels = GlWindowPixels(Width(), Height());
            skipAt = value + 2;
        };
        // The percent's item once the bar has filled and the award landed; the coins' once both counts ran
        // out; the pieces' once the last has flown; the choice half a second after it came up.
        if ((item == STATUS_TARGET_AWARD || item == STATUS_PERCENT_BAR) && s.phase >= 6 && percent.Empty()) {
            shoot(&percent);
        } else if (item == STATUS_COINS && s.phase >= 3 && coins.Empty()) {
            shoot(&coins);
        } else if (item == STATUS_PIECES && s.phase >= 4 && pieces.Empty()) {
            shoot(&pieces);
        } else if (item == STATUS_CHOICE && itemFrames == 20 && choice.Empty()) {
            GlWindowReadBackBuffer();
            choice.pixels = GlWindowPixels(Width(), Height());
            bothChoices = !s.freePlay && s.continueOffered;
            done = true;
            ZeD3DCoreRequestClose();
        }
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the game gets to each place
    GameRunOptions options = WindowRun(3000);
    options.currentLevel = LEVEL_C01_A;
    options.windowWidth = Width();
    options.windowHeight = Height();
    options.language = 0;
    options.step = 1.0f / 30.0f;
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_EQ(ZeScreenWidth, Width());
    ASSERT_FALSE(percent.Empty()) << "the status screen showed no percent";
    ASSERT_FALSE(coins.Empty()) << "the status screen showed no coins";
    ASSERT_FALSE(pieces.Empty()) << "the status screen showed no pieces";
    ASSERT_FALSE(choice.Empty()) << "the status screen showed no choice";

    // The captions head the screen, each in the sample world's words.
    for (int text : {STATUS_TEXT_PERCENT, STATUS_TEXT_COINS, STATUS_TEXT_PIECES, STATUS_TEXT_CONTINUE, STATUS_TEXT_RETURN})
        EXPECT_NE(SampleTextOf(text, 0), "") << "the sample world has no text " << text;
    const OcrBox caption = Box(-0.9f, 0.88f, 0.9f, 0.62f);
    EXPECT_TRUE(OcrHasPhrase(Read(percent, caption, "percent_caption"), SampleTextOf(STATUS_TEXT_PERCENT, 0)))
        << Read(percent, caption, "percent_caption");
    EXPECT_TRUE(OcrHasPhrase(Read(coins, caption, "coins_caption"), SampleTextOf(STATUS_TEXT_COINS, 0)))
        << Read(coins, caption, "coins_caption");
    EXPECT_TRUE(OcrHasPhrase(Read(pieces, caption, "pieces_caption"), SampleTextOf(STATUS_TEXT_PIECES, 0)))
        << Read(pieces, caption, "pieces_caption");

    // The figures under them, read where the screen prints them, as the chapter's data makes them: the
    // game's first award of those a game can hold, the coin target's whole percent, the first coin in the
    // total and the piece found on the way back of the chapter's pieces.
    const std::string awardsRead = Read(percent, Box(-0.4f, 0.55f, 0.4f, 0.35f), "awards", true, kFiguresOnly);
    EXPECT_EQ(Digits(awardsRead), std::to_string(1) + std::to_string(kAwardsInAGame)) << awardsRead;
    const std::string percentRead = Read(percent, Box(-0.4f, 0.2f, 0.4f, 0.0f), "percent", true, kFiguresOnly);
    EXPECT_TRUE(OcrHasFigure(percentRead, "", std::to_string(kChapterOneFirstCoinPercent) + "%")) << percentRead;
    const std::string totalRead = Read(coins,
                                       Box(STATUS_COIN_TOTAL_X - 0.4f, STATUS_COIN_TOTAL_Y + 0.1f,
                                           STATUS_COIN_TOTAL_X + 0.4f, STATUS_COIN_TOTAL_Y - 0.1f),
                                       "coin_total", true, kFiguresOnly);
    EXPECT_EQ(Digits(totalRead), std::to_string(kChapterOneFirstCoin)) << totalRead;
    const std::string piecesRead = Read(pieces, Box(-0.4f, 0.4f, 0.4f, 0.2f), "pieces", true, kFiguresOnly);
    EXPECT_EQ(Digits(piecesRead), std::to_string(1) + std::to_string(kChapterPieces)) << piecesRead;

    // The choice step: what can be chosen (going on to the next chapter only where the story continues) and
    // the prompt.
    const std::string choices = Read(choice, Box(-0.9f, 0.05f, 0.9f, -0.9f), "choice", false);
    EXPECT_EQ(OcrHasPhrase(choices, SampleTextOf(STATUS_TEXT_CONTINUE, 0)), bothChoices) << choices;
    EXPECT_TRUE(OcrHasPhrase(choices, SampleTextOf(STATUS_TEXT_RETURN, 0))) << choices;
    EXPECT_TRUE(OcrHasPhrase(choices, SampleTextOf(STATUS_TEXT_SELECT, 0))) << choices;
}

INSTANTIATE_TEST_SUITE_P(Sizes, SampleWorldStatusWords,
                         ::testing::Values(WindowSize{"Window640x480", 640, 480}, WindowSize{"Window1024x768", 1024, 768}),
                         [](const ::testing::TestParamInfo<WindowSize>& info) { return std::string(info.param.name); });

using SampleWorldStatusChoice = SampleWorldWindowTest<>;

// The choice waits for the player's own select. Chapter one replayed at 640 x 480 as a player plays it: W
// over the first coin, then S held through the exit and on, never let go, while select skips each item up
// to the choice. Three seconds on, the choice is still up, read with OCR, with no save screen and the status
// level still running; a tap of select then brings the Save Game screen.
TEST_F(SampleWorldStatusChoice, WaitsForSelectWithTheExitsKeyStillHeld) {
    ASSERT_OCR_AVAILABLE();
    constexpr int width = 640, height = 480, WAIT = 90, SAVE_BY = 60;
    std::vector<uint32_t> waiting;
    int itemFrames = 0, lastItem = -1, tapAt = -1, choiceFrames = -1, savedAt = -1;
    int itemAfterWait = -1, menuAfterWait = -2, levelAfterWait = -1, levelLeftFrom = -1;
    bool sHeld = false;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "StartLevel" && value == LEVEL_C01_A) GameState.areas[0].completed = 1;
        if (step == "StartLevel" && value != LEVEL_C01_STATUS && choiceFrames >= 0) levelLeftFrom = value;
        if (step != "Frame") return;
        const GameObject* player = PlayerSlots[0];
        sHeld = sHeld || (CurrentLevel == LEVEL_C01_A && player && player->control.collected > 0);
        PlatInputNullKeySet(KEY_W, CurrentLevel == LEVEL_C01_A && player && !sHeld);
        PlatInputNullKeySet(KEY_S, sHeld);
        PlatInputNullKeySet(KEY_J, value == tapAt);
        const StatusScreen& s = StatusScreenRecord;
        if (CurrentLevel != LEVEL_C01_STATUS || !s.active) return;
        const int item = s.items[s.currentItem];
        itemFrames = item == lastItem ? itemFrames + 1 : 0;
        lastItem = item;
        // Select skips each item before the choice, half a second into it.
        if (choiceFrames < 0 && item != STATUS_CHOICE && itemFrames == 15) tapAt = value + 1;
        if (item == STATUS_CHOICE && choiceFrames < 0) choiceFrames = 0;
        if (choiceFrames < 0) return;
        ++choiceFrames;
        if (choiceFrames == WAIT) {
            itemAfterWait = item;
            menuAfterWait = GameMenuOpenId();
            levelAfterWait = CurrentLevel;
            GlWindowReadBackBuffer();
            waiting = GlWindowPixels(width, height);
            tapAt = value + 1;
        }
        if (choiceFrames > WAIT && savedAt < 0 && GameMenuOpenId() == MENU_ID_SAVE_SLOTS) savedAt = choiceFrames - WAIT;
        if (savedAt >= 0 || choiceFrames > WAIT + SAVE_BY) ZeD3DCoreRequestClose();
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the game gets to each place
    GameRunOptions options = WindowRun(2400);
    options.currentLevel = LEVEL_C01_A;
    options.windowWidth = width;
    options.windowHeight = height;
    options.language = 0;
    options.step = 1.0f / 30.0f;
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_GE(choiceFrames, 0) << "the status screen never came to its choice";
    EXPECT_EQ(itemAfterWait, STATUS_CHOICE) << "the choice went on with no key but S pressed";
    EXPECT_EQ(menuAfterWait, MENU_ID_STATUS) << "a screen other than the status page was up";
    EXPECT_EQ(levelAfterWait, LEVEL_C01_STATUS);
    EXPECT_EQ(levelLeftFrom, -1) << "the game went on to level " << levelLeftFrom;
    ASSERT_FALSE(waiting.empty());
    OcrOptions read;
    read.pageMode = 6;
    read.text = 1;
    const OcrBox box = {width / 20, height * 19 / 40, width * 19 / 20, height * 19 / 20};  // the lower half
    const std::string choices = OcrRead(waiting, width, height, box, read);
    OcrWriteInput(waiting, width, height, box, read, user.File("choice.pgm"));
    EXPECT_TRUE(OcrHasPhrase(choices, SampleTextOf(STATUS_TEXT_RETURN, 0))) << choices;
    EXPECT_TRUE(OcrHasPhrase(choices, SampleTextOf(STATUS_TEXT_SELECT, 0))) << choices;
    EXPECT_GE(savedAt, 0) << "select on the choice brought no Save Game screen";
}

// Once the player has chosen and saved, the status screen only waits to leave: its choice and select prompt
// are not drawn again between the save's screens and the next level. Chapter one replayed at 640 x 480 as a
// player plays it (W over the first coin, S held through the exit, select on each item); on the
// choice select, then on the Save Game screen select on slot 1, up to "Yes" and select, and select on the
// autosave notice's OK once "Game Saved" has shown. Every third frame the status screen shows after that is
// read with OCR.
TEST_F(SampleWorldStatusChoice, IsNotDrawnAgainAfterGameSaved) {
    ASSERT_OCR_AVAILABLE();
    constexpr int width = 640, height = 480;
    std::vector<uint32_t> atChoice;
    std::vector<std::vector<uint32_t>> afterSave;
    std::vector<std::pair<int, int>> taps;  // frame, key
    int itemFrames = 0, lastItem = -1, menuFrames = 0, lastMenu = -2, statusFramesAfter = 0;
    bool sHeld = false, saveShown = false, left = false;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "StartLevel" && value == LEVEL_C01_A) GameState.areas[0].completed = 1;
        if (step == "StartLevel" && value != LEVEL_C01_STATUS && saveShown) left = true;
        if (step != "Frame") return;
        if (left) ZeD3DCoreRequestClose();
        const GameObject* player = PlayerSlots[0];
        sHeld = sHeld || (CurrentLevel == LEVEL_C01_A && player && player->control.collected > 0);
        PlatInputNullKeySet(KEY_W, CurrentLevel == LEVEL_C01_A && player && !sHeld);
        PlatInputNullKeySet(KEY_S, sHeld && CurrentLevel == LEVEL_C01_A);  // let go on the status screen
        for (const auto& [at, key] : taps)
            if (at == value || at + 1 == value) PlatInputNullKeySet(key, at == value);
        const StatusScreen& s = StatusScreenRecord;
        if (CurrentLevel != LEVEL_C01_STATUS || !s.active) return;
        const int menu = GameMenuOpenId();
        menuFrames = menu == lastMenu ? menuFrames + 1 : 0;
        lastMenu = menu;
        if (menu != MENU_ID_STATUS) {
            saveShown = true;
            if (menu == MENU_ID_SAVE_SLOTS && menuFrames == 10) taps.push_back({value + 1, KEY_J});
            if (menu == 1008 && menuFrames == 10) taps.push_back({value + 1, KEY_W});
            if (menu == 1008 && menuFrames == 14) taps.push_back({value + 1, KEY_J});
            if (menu == 1010 && menuFrames == 10) taps.push_back({value + 1, KEY_J});
            return;
        }
        if (saveShown) {
            if (statusFramesAfter++ % 3 == 0) {
                GlWindowReadBackBuffer();
                afterSave.push_back(GlWindowPixels(width, height));
            }
            return;
        }
        const int item = s.items[s.currentItem];
        itemFrames = item == lastItem ? itemFrames + 1 : 0;
        lastItem = item;
        if (itemFrames != 15 && itemFrames != 30) return;
        if (item != STATUS_CHOICE && itemFrames == 15) taps.push_back({value + 1, KEY_J});
        if (item == STATUS_CHOICE && itemFrames == 30) {
            GlWindowReadBackBuffer();
            atChoice = GlWindowPixels(width, height);
            taps.push_back({value + 1, KEY_J});
        }
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the game gets to each place
    GameRunOptions options = WindowRun(3000);
    options.currentLevel = LEVEL_C01_A;
    options.windowWidth = width;
    options.windowHeight = height;
    options.language = 0;
    options.step = 1.0f / 30.0f;
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_FALSE(atChoice.empty()) << "the status screen never came to its choice";
    ASSERT_TRUE(saveShown) << "select on the choice brought no Save Game screen";
    EXPECT_TRUE(std::filesystem::exists(user.File("tqv_0"))) << "slot 1 was not saved";
    EXPECT_TRUE(left) << "the status screen never left";
    OcrOptions read;
    read.pageMode = 6;
    read.text = 1;
    const OcrBox box = {width / 20, height * 19 / 40, width * 19 / 20, height * 19 / 20};  // the lower half
    // The choice as it stood before the save: the words this test looks for are read there.
    const std::string choice = OcrRead(atChoice, width, height, box, read);
    ASSERT_TRUE(OcrHasPhrase(choice, SampleTextOf(STATUS_TEXT_RETURN, 0))) << choice;
    ASSERT_TRUE(OcrHasPhrase(choice, SampleTextOf(STATUS_TEXT_SELECT, 0))) << choice;
    ASSERT_FALSE(afterSave.empty()) << "the status screen showed no frame after the save";
    for (size_t i = 0; i < afterSave.size(); ++i) {
        const std::string after = OcrRead(afterSave[i], width, height, box, read);
        for (int text : {STATUS_TEXT_CONTINUE, STATUS_TEXT_RETURN, STATUS_TEXT_SELECT})
            EXPECT_FALSE(OcrHasPhrase(after, SampleTextOf(text, 0))) << "frame " << 3 * i << " after the save:\n" << after;
        if (HasFailure()) {
            OcrWriteInput(afterSave[i], width, height, box, read, user.File("after_save.pgm"));
            break;
        }
    }
}

// A story level played by two players to its status screen: its number, its status level's, and whether
// player 1 walks back to the exit after the first coin (chapter one) or on ahead (chapter five's exit door).
struct TwoPlayerChapter {
    const char* name;
    int level, statusLevel;
    bool backAfterCoin;
};

class SampleWorldStatusTwoPlayers : public SampleWorldWindowTest<::testing::TestWithParam<TwoPlayerChapter>> {};

// Player 2 joins the story level with F2 a moment into play; player 1 walks to its exit. On the status
// screen the coins' item, once both counts have run into the total, shows each player's portrait (the icon
// colour of the character they played) and coins (none left: all counted) on their own side. Neither the
// coins' item nor the choice shows a piece of any chapter's model where the status level's scene keeps them:
// the pieces show only on the pieces' item, as they fly in.
TEST_P(SampleWorldStatusTwoPlayers, ShowEachPlayersPortraitAndCoinsAndNoOtherChaptersPieces) {
    ASSERT_OCR_AVAILABLE();
    constexpr int width = 1024, height = 768;
    enum { KEY_F2 = 0x3C };
    const TwoPlayerChapter& chapter = GetParam();
    struct Shot {
        std::vector<uint32_t> pixels;
        std::vector<std::pair<int, int>> pieces;  // where the frame's camera put each piece's place
    };
    Shot coins, choice;
    int playing = 0, joinAt = -1, itemFrames = 0, lastItem = -1;
    int types[2] = {-1, -1};
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame") return;
        const GameObject* one = PlayerSlots[0];
        if (CurrentLevel == chapter.level) {
            playing = ScreenFade == -0.1f && NextLevel == -1 ? playing + 1 : 0;
            if (playing == 60 && joinAt < 0) joinAt = frame + 1;
            PlatInputNullKeySet(KEY_F2, frame == joinAt);
            if (joinAt >= 0 && frame == joinAt + 30)
                for (int p = 0; p < 2; ++p) {
                    const GameObject* character = PlayerSlots[p];
                    types[p] = character && (character->stateFlags & GOS_PLAYER) ? character->typeNumber : -1;
                }
            const bool coinTaken = one && one->control.collected > 0;
            const bool walking = joinAt >= 0 && frame > joinAt + 30 && one;
            PlatInputNullKeySet(KEY_W, walking && !(chapter.backAfterCoin && coinTaken));
            PlatInputNullKeySet(KEY_S, walking && chapter.backAfterCoin && coinTaken);
            return;
        }
        PlatInputNullKeySet(KEY_W, 0);
        PlatInputNullKeySet(KEY_S, 0);
        const StatusScreen& s = StatusScreenRecord;
        if (CurrentLevel != chapter.statusLevel || !s.active) return;
        const int item = s.items[s.currentItem];
        itemFrames = item == lastItem ? itemFrames + 1 : 0;
        lastItem = item;
        const auto shoot = [&](Shot* shot) {
            GlWindowReadBackBuffer();
            shot->pixels = GlWindowPixels(width, height);
            for (const ZeVec3& place : STATUS_LEVEL.pieces) {
                int x = -1, y = -1;
                if (WindowPoint(place, &x, &y)) shot->pieces.push_back({x, y});
            }
        };
        if (item == STATUS_COINS && s.phase >= 3 && coins.pixels.empty()) shoot(&coins);
        if (item == STATUS_CHOICE && itemFrames == 15) {
            shoot(&choice);
            ZeD3DCoreRequestClose();
        }
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the game gets to each place
    GameRunOptions options = WindowRun(5000);
    options.currentLevel = chapter.level;
    options.windowWidth = width;
    options.windowHeight = height;
    options.language = 0;
    options.step = 1.0f / 30.0f;
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_GE(types[0], 0) << "player 1 is not playing";
    ASSERT_GE(types[1], 0) << "F2 did not bring player 2 in";
    ASSERT_FALSE(coins.pixels.empty()) << "the status screen showed no coins";
    ASSERT_FALSE(choice.pixels.empty()) << "the status screen showed no choice";

    const auto column = [&](float x) { return int((x + 1.0f) / 2.0f * float(width)); };
    const auto row = [&](float y) { return int((1.0f - y) / 2.0f * float(height)); };
    OcrOptions figure;
    figure.pageMode = 7;
    figure.text = 1;
    figure.scale = 2;
    figure.blacklist = kFiguresOnly;
    for (int p = 0; p < 2; ++p) {
        const float x = p == 0 ? -STATUS_PLAYER_X : STATUS_PLAYER_X;
        const uint32_t portrait = coins.pixels[size_t(row(STATUS_PORTRAIT_Y)) * width + size_t(column(x))];
        EXPECT_TRUE(ShowsIconOf(portrait, types[p])) << "player " << p + 1 << "'s portrait, of type " << types[p];
        const OcrBox box = {column(x - 0.12f), row(STATUS_PLAYER_COINS_Y + 0.07f), column(x + 0.12f),
                            row(STATUS_PLAYER_COINS_Y - 0.07f)};
        const std::string read = OcrRead(coins.pixels, width, height, box, figure);
        EXPECT_TRUE(OcrHasFigure(read, "", "0")) << "player " << p + 1 << "'s coins read " << read;
    }
    for (const Shot* shot : {&coins, &choice}) {
        ASSERT_EQ(shot->pieces.size(), std::size(STATUS_LEVEL.pieces)) << "a piece's place behind the camera";
        for (const auto& [x, y] : shot->pieces) {
            ASSERT_TRUE(x >= 0 && y >= 0 && x < width && y < height) << "a piece's place off the picture";
            EXPECT_LT(Brightest(shot->pixels[size_t(y) * width + size_t(x)]), 64)
                << "a piece at " << x << "," << y << " on the " << (shot == &coins ? "coins'" : "choice's") << " item";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Chapters, SampleWorldStatusTwoPlayers,
                         ::testing::Values(TwoPlayerChapter{"ChapterOne", LEVEL_C01_A, LEVEL_C01_STATUS, true},
                                           TwoPlayerChapter{"ChapterFive", LEVEL_C05_F, LEVEL_C05_STATUS, false}),
                         [](const ::testing::TestParamInfo<TwoPlayerChapter>& info) {
                             return std::string(info.param.name);
                         });

// Player 2's F2 on a lone player's status screen: chapter one played by player 1 alone (W over the first
// coin, S back through the exit), and on the choice player 2 presses F2. The green word says that player 2
// joins when play begins; select on the choice, back on the Save Game screen, and in the hub that follows
// player 2 plays.
TEST_F(SampleWorldStatusChoice, PlayerTwosStartIsAnsweredAndTheyJoinTheNextLevel) {
    ASSERT_OCR_AVAILABLE();
    constexpr int width = 1024, height = 768;
    enum { KEY_F2 = 0x3C, KEY_G = 0x22 };
    std::vector<uint32_t> word;
    std::vector<std::pair<int, int>> taps;  // frame, key
    int frame = 0, itemFrames = 0, lastItem = -1, saveFrames = 0, hubPlaying = 0;  // frame: the run's, not a level's
    bool sHeld = false, choiceSeen = false, playerTwoInHub = false, done = false;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "StartLevel" && value == LEVEL_C01_A) GameState.areas[0].completed = 1;
        if (step != "Frame" || done) return;
        ++frame;
        for (const auto& [at, key] : taps)
            if (at == frame || at + 1 == frame) PlatInputNullKeySet(key, at == frame);
        const GameObject* player = PlayerSlots[0];
        sHeld = sHeld || (CurrentLevel == LEVEL_C01_A && player && player->control.collected > 0);
        PlatInputNullKeySet(KEY_W, CurrentLevel == LEVEL_C01_A && player && !sHeld);
        PlatInputNullKeySet(KEY_S, CurrentLevel == LEVEL_C01_A && sHeld);
        if (CurrentLevel == LEVEL_HUB) {
            hubPlaying = ScreenFade == -0.1f && NextLevel == -1 ? hubPlaying + 1 : 0;
            if (hubPlaying < 60) return;
            playerTwoInHub = PlayerSlots[1] && (PlayerSlots[1]->stateFlags & GOS_PLAYER);
            done = true;
            ZeD3DCoreRequestClose();
            return;
        }
        if (CurrentLevel != LEVEL_C01_STATUS) return;
        if (GameMenuOpenId() == MENU_ID_SAVE_SLOTS && ++saveFrames == 30) taps.push_back({frame + 1, KEY_G});
        const StatusScreen& s = StatusScreenRecord;
        if (!s.active || GameMenuOpenId() != MENU_ID_STATUS) return;
        const int item = s.items[s.currentItem];
        itemFrames = item == lastItem ? itemFrames + 1 : 0;
        lastItem = item;
        // Select skips each item before the choice half a second into it; on the choice F2, then select.
        if (item != STATUS_CHOICE && itemFrames == 15) taps.push_back({frame + 1, KEY_J});
        if (item != STATUS_CHOICE || choiceSeen) return;
        if (itemFrames == 15) taps.push_back({frame + 1, KEY_F2});
        if (itemFrames == 30) {
            GlWindowReadBackBuffer();
            word = GlWindowPixels(width, height);
            taps.push_back({frame + 1, KEY_J});
            choiceSeen = true;
        }
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the game gets to each place
    GameRunOptions options = WindowRun(3000);
    options.currentLevel = LEVEL_C01_A;
    options.windowWidth = width;
    options.windowHeight = height;
    options.language = 0;
    options.step = 1.0f / 30.0f;
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_TRUE(choiceSeen) << "the status screen never came to its choice";
    ASSERT_TRUE(done) << "the game did not come back to the hub";
    OcrOptions read;
    read.pageMode = 7;
    read.text = 1;
    read.scale = 2;
    const OcrBox box = {width / 10, height * 76 / 100, width * 9 / 10, height * 84 / 100};  // y -0.52 to -0.68
    const std::string words = OcrRead(word, width, height, box, read);
    OcrWriteInput(word, width, height, box, read, user.File("join_word.pgm"));
    const std::string wait = SampleTextOf(PLAYER_JOIN_TEXT_WAITS, 0);
    EXPECT_TRUE(OcrHasFigure(words, wait.substr(0, wait.find(" 2 ")), "2", wait.substr(wait.find(" 2 ") + 3)))
        << "read: " << words;
    EXPECT_TRUE(playerTwoInHub) << "player 2 is not playing in the hub after the status screen";
}

// Loads the sample world's file of a language into GameTextTable (and the save messages over their
// built-ins), its texts carved from store.
::testing::AssertionResult SampleLanguageLoad(int language, std::vector<uint8_t>* store) {
    static const std::vector<SampleWorldFile> files = SampleWorldFiles();
    std::string name = GameTextFileName(language);
    std::replace(name.begin(), name.end(), '\\', '/');
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto file = std::find_if(files.begin(), files.end(), [&](const SampleWorldFile& f) { return f.path == name; });
    if (file == files.end()) return ::testing::AssertionFailure() << "the sample world has no " << name;
    uint8_t* cursor = store->data();
    GameTextClear();
    if (GameTextLoadMemory(file->bytes.data(), int(file->bytes.size()), name.c_str(), &cursor,
                           store->data() + store->size()) <= 0)
        return ::testing::AssertionFailure() << name << " loads no text";
    return ::testing::AssertionSuccess() << name;
}

// Every text the status screen prints (its captions, announcements, choices and prompt) is in every
// language the game offers, as the sample world writes each language's file.
TEST(SampleWorldStatusTexts, EveryTextTheStatusScreenPrintsIsInEveryLanguage) {
    std::vector<uint8_t> store(1 << 20);
    for (int language = 0; language < LANGUAGE_COUNT; ++language) {
        const ::testing::AssertionResult loaded = SampleLanguageLoad(language, &store);
        ASSERT_TRUE(loaded);
        for (int id : StatusScreenTexts)
            EXPECT_TRUE(GameTextTable[id] && GameTextTable[id][0]) << loaded.message() << " has no text " << id;
    }
    GameTextClear();
}

// A text id serves one text: in English every save menu message the sample world translates reads as the
// message's own built-in words, so no other screen's text (the status screen's choices, a hint) stands in
// the save menus' place.
TEST(SampleWorldStatusTexts, EachSaveMessageInEnglishIsItsOwnText) {
    GameTextClear();
    const std::vector<std::string> builtIn(SaveMenuMessageTable, SaveMenuMessageTable + SAVE_MESSAGE_COUNT);
    std::vector<uint8_t> store(1 << 20);
    ASSERT_TRUE(SampleLanguageLoad(0, &store));
    for (int slot = 0; slot < SAVE_MESSAGE_COUNT; ++slot)
        EXPECT_EQ(std::string(SaveMenuMessageTable[slot]), builtIn[size_t(slot)]) << "save message " << slot;
    GameTextClear();
}

}  // namespace
