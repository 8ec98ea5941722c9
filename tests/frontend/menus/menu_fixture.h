// The menu interface's tests: rows of our own that print a given number of items and record every
// callback, a fresh interface for each case, and the frame's pad words given by hand.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/pc/zepad.h"
#include "frontend/menus/apimenu.h"
#include "game/world/gameflow.h"
#include "support/capture.h"

// What a test row does: items printed, columns set at enter, and a recorded call per callback.
struct MenuTestRow {
    int items = 1;
    int columns = 1;
    int pushFromEnter = -1;  // an id the enter callback pushes (once)
};

class MenuTest : public ::testing::Test {
public:
    static constexpr int kFirstId = 30;  // the test rows' ids: kFirstId + their index
    static constexpr int kRows = 12;
    static constexpr int kMoveSound = 7;
    static constexpr float kFrame = 1.0f / 60.0f;

    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
    static MenuTestRow* Rows() {
        static MenuTestRow rows[kRows];
        return rows;
    }
    static int IdOf(GameMenuLevel* level) { return GameMenuLevelRow(level)->id; }
    static void Record(const char* what, GameMenuLevel* level) {
        Log().push_back(std::string(what) + " " + std::to_string(IdOf(level)));
    }
    static void Enter(GameMenuLevel* level) {
        Record("enter", level);
        MenuTestRow& row = Rows()[IdOf(level) - kFirstId];
        level->lastColumn = static_cast<int16_t>(row.columns - 1);
        if (row.pushFromEnter != -1) {
            const int id = row.pushFromEnter;
            row.pushFromEnter = -1;
            GameMenuPush(id, -1);
        }
    }
    static void Draw(GameMenuLevel* level) {
        Record(GameMenuCounting ? "count" : "draw", level);
        for (int i = 0; i < Rows()[IdOf(level) - kFirstId].items; ++i) GameMenuPrintItem(level, "item", GameMenuAlpha);
    }
    static void Update(GameMenuLevel* level) { Record("update", level); }
    static void Close(GameMenuLevel* level) { Record("close", level); }

protected:
    void SetUp() override {
        GameFlowReset();
        GameMenuInterfaceReset();
        for (int i = 0; i < kRows; ++i) {
            Rows()[i] = MenuTestRow{};
            defs_[i] = GameMenuDef{kFirstId + i, Enter, Draw, Update, Close, -1, -1, 0};
        }
        Log().clear();
    }
    void TearDown() override {
        GameMenuReset();
        GameMenuInterfaceReset();
    }
    // Installs the rows (after the test changed their definitions).
    void Install(int count = kRows) {
        GameMenuInit(defs_, count, 0, nullptr, 0);
        GameMenuSoundIds[MENU_SOUND_MOVE] = kMoveSound;
    }
    // One update with the words given by hand: select cross, back triangle, square and circle.
    static int Frame(int32_t pressed, int32_t held = 0, float frameTime = kFrame) {
        return GameMenuUpdate(nullptr, held | pressed, pressed, 0, 0, frameTime, ZE_PAD_CROSS, ZE_PAD_TRIANGLE,
                              ZE_PAD_SQUARE, ZE_PAD_CIRCLE);
    }
    static GameMenuLevel* Top() { return GameMenuCurrentLevel(); }

    GameMenuDef defs_[kRows];
    ReportCapture reports;
};
