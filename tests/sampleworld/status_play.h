// A chapter's status screen played and read as a player plays and reads it, on the real window (set to the
// size given as the screen comes up, large enough to read its figures): select on
// each item once its figures have settled (the picture of the coins', the pieces' and the percent's kept as
// they stood then), select on the choice half a second after it comes up (its picture kept too), and back
// on the Save Game screen that follows, which leaves the save and goes on where the choice leads. The
// pictures are then read with OCR: each item's caption in the sample world's words and its figures exactly.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/render/d3dcore.h"
#include "frontend/menus/menu.h"
#include "frontend/menus/menus.h"
#include "frontend/status/status.h"
#include "frontend/status/statusstate.h"
#include "platform/input/input_null.h"
#include "sample_figures.h"
#include "sampleworld/sampleworld.h"
#include "support/gl_window.h"
#include "support/ocr.h"

class StatusScreenPlay {
public:
    // name: the test's, which the kept OCR inputs' file names start with.
    StatusScreenPlay(const std::string& name, int width, int height) : name_(name), width_(width), height_(height) {}

    // One frame of the status level: its "Frame" note's value.
    void Frame(int frame) {
        if (!sized_) ZeD3DSetResolution(width_, height_, 0, 1);
        sized_ = true;
        if (ZeScreenWidth != width_ || ZeScreenHeight != height_) return;
        PlatInputNullKeySet(KEY_J, frame == selectAt_);
        PlatInputNullKeySet(KEY_G, frame == backAt_);
        if (GameMenuOpenId() == MENU_ID_SAVE_SLOTS && !saveScreen) {
            saveScreen = true;
            backAt_ = frame + SETTLE;
        }
        const StatusScreen& s = StatusScreenRecord;
        if (!s.active || GameMenuOpenId() != MENU_ID_STATUS) return;
        const int item = s.items[s.currentItem];
        itemFrames_ = item == lastItem_ ? itemFrames_ + 1 : 0;
        lastItem_ = item;
        // The percent's item once the bar has filled and the award landed; the coins' once both counts ran
        // out; the pieces' once the last has flown; the choice half a second after it came up.
        if ((item == STATUS_TARGET_AWARD || item == STATUS_PERCENT_BAR) && s.phase >= 6 && percent.empty()) {
            Shoot(&percent, frame);
        } else if (item == STATUS_COINS && s.phase >= 3 && coins.empty()) {
            Shoot(&coins, frame);
        } else if (item == STATUS_PIECES && s.phase >= 4 && pieces.empty()) {
            Shoot(&pieces, frame);
        } else if (item == STATUS_CHOICE && itemFrames_ == SETTLE / 2 && choice.empty()) {
            Shoot(&choice, frame);
        }
    }

    // The caption over an item's picture, in the sample world's English words.
    bool CaptionReads(const std::vector<uint32_t>& shot, int text, const std::string& name) const {
        const std::string read = Read(shot, Box(-0.9f, 0.88f, 0.9f, 0.62f), name, LINE);
        const bool says = OcrHasPhrase(read, SampleTextOf(text, 0));
        if (!says) ADD_FAILURE() << "the " << name << " caption reads: " << read;
        return says;
    }
    // The figures printed round a point of the screen (-1 to 1 across, y up): their digits, a 0 never read as
    // an O (the box may read no letter).
    std::string FiguresAt(const std::vector<uint32_t>& shot, float x, float y, const std::string& name) const {
        return Digits(Read(shot, Box(x - 0.3f, y + 0.1f, x + 0.3f, y - 0.1f), name, FIGURES));
    }
    // Every line of the choice's picture.
    std::string ChoiceRead() const { return Read(choice, Box(-0.9f, 0.05f, 0.9f, -0.9f), "choice", BLOCK); }

    std::vector<uint32_t> percent, coins, pieces, choice;
    bool saveScreen = false;  // the Save Game screen came up after the choice

private:
    // Key codes of player 1's default map: the menus' select (jump) and back (swap).
    enum { KEY_J = 0x24, KEY_G = 0x22 };
    static constexpr int SETTLE = 30;  // frames a screen is shown before a key is pressed on it
    enum Kind { LINE, BLOCK, FIGURES };

    void Shoot(std::vector<uint32_t>* shot, int frame) {
        GlWindowReadBackBuffer();
        *shot = GlWindowPixels(width_, height_);
        selectAt_ = frame + 2;
    }
    OcrBox Box(float left, float top, float right, float bottom) const {
        const auto column = [&](float x) { return int((x + 1.0f) / 2.0f * float(width_)); };
        const auto row = [&](float y) { return int((1.0f - y) / 2.0f * float(height_)); };
        return {column(left), row(top), column(right), row(bottom)};
    }
    // The white words of a box over the status level's scene; the box as OCR was given it is kept in the test
    // framework's temporary folder.
    std::string Read(const std::vector<uint32_t>& shot, OcrBox box, const std::string& name, Kind kind) const {
        if (shot.empty()) return "";
        OcrOptions options;
        options.pageMode = kind == BLOCK ? 6 : 7;
        options.text = 1;
        options.scale = height_ >= 700 ? 2 : 4;
        // tesseract reads a 0 as an O, or a 1 as an l, unless it may read no letter.
        options.blacklist = kind == FIGURES ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz|" : nullptr;
        OcrWriteInput(shot, width_, height_, box, options, ::testing::TempDir() + name_ + "_status_" + name + ".pgm");
        return OcrRead(shot, width_, height_, box, options);
    }
    static std::string Digits(const std::string& text) {
        std::string digits;
        for (char c : text)
            if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
        return digits;
    }

    std::string name_;
    int width_, height_;
    bool sized_ = false;
    int itemFrames_ = 0, lastItem_ = -1, selectAt_ = -1, backAt_ = -1;
};

// A race's or the dogfight's chapter results as its status screen shows them to a lone player: under the
// coins' caption player 1's coins (none on the courses) and the game's total (coinTotal, what it held
// before); under the pieces' caption the pieces found (none) of the chapter's; then the choice's way back to
// the hub with its prompt, and the Save Game screen after select.
inline void ExpectCourseResults(const StatusScreenPlay& status, int coinTotal) {
    ASSERT_FALSE(status.coins.empty()) << "the status screen showed no coins";
    status.CaptionReads(status.coins, STATUS_TEXT_COINS, "coins");
    constexpr float PLAYER_1_X = -0.5f, PLAYER_COINS_Y = -0.15f;
    EXPECT_EQ(status.FiguresAt(status.coins, PLAYER_1_X, PLAYER_COINS_Y, "player_1_coins"), std::to_string(kCourseCoins));
    EXPECT_EQ(status.FiguresAt(status.coins, STATUS_COIN_TOTAL_X, STATUS_COIN_TOTAL_Y, "coin_total"),
              std::to_string(coinTotal));
    ASSERT_FALSE(status.pieces.empty()) << "the status screen showed no pieces";
    status.CaptionReads(status.pieces, STATUS_TEXT_PIECES, "pieces");
    constexpr float PIECES_Y = 0.3f;  // "found/total"; the slash reads as often as not
    EXPECT_EQ(status.FiguresAt(status.pieces, 0.0f, PIECES_Y, "pieces_figures"),
              std::to_string(kCoursePiecesFound) + std::to_string(kChapterPieces));
    ASSERT_FALSE(status.choice.empty()) << "the status screen showed no choice";
    const std::string choices = status.ChoiceRead();
    EXPECT_TRUE(OcrHasPhrase(choices, SampleTextOf(STATUS_TEXT_RETURN, 0))) << choices;
    EXPECT_TRUE(OcrHasPhrase(choices, SampleTextOf(STATUS_TEXT_SELECT, 0))) << choices;
    EXPECT_TRUE(status.saveScreen) << "select on the choice brought no Save Game screen";
}
