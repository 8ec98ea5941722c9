// The in-game editors in the whole program, headless, on the story level with the editor font: F9 opens
// them and player 1 stands while they are open (the pad belongs to the editors), walks again once they
// close; a mode of the test's own, entered from the chooser, opens the card test bed, saves and loads a
// slot and shows the slot's text; start leaves the mode and triangle closes the editors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "editors/toolkit/card.h"
#include "editors/toolkit/edmode.h"
#include "editors/toolkit/edui.h"
#include "engine/pc/zepad.h"
#include "engine/render/zefont.h"
#include "game/world/gameflow.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"

namespace {

enum {
    KEY_F9 = 67,
    KEY_D = 32,  // player 1's stick right
    KEY_J = 36,  // cross
    KEY_G = 34,  // triangle
    KEY_O = 24,  // down
    KEY_F1 = 59, // start
};

// A key pressed at a frame and let go at the next.
std::string Tap(int frame, int key) {
    return std::to_string(frame) + " key " + std::to_string(key) + " down\n" + std::to_string(frame + 1) + " key " +
           std::to_string(key) + " up\n";
}

std::string Hold(int from, int to, int key) {
    return std::to_string(from) + " key " + std::to_string(key) + " down\n" + std::to_string(to) + " key " +
           std::to_string(key) + " up\n";
}

// The test's own mode: its options window holds the card test bed's item; start leaves the mode.
struct TestModeLog {
    int opened = 0, entered = 0, left = 0, closed = 0;
    EdUiWindow* options = nullptr;
};
TestModeLog s_mode;

void TestModeOpen() {
    ++s_mode.opened;
    s_mode.options = EdUiWindowNew(EDUI_PAGE_X, EDUI_PAGE_Y, 200, 100, EdUiEditorFont(), nullptr, "Test Options");
    EdUiAddItem(s_mode.options,
                EdUiItemNew(0, EdUiStandardColours, 0, 0, MemoryCardTestBedOpen, "Memory Card Test Bed..."));
}
void TestModeCloseWindow() {
    ++s_mode.closed;
    EdUiDelete(s_mode.options);
    s_mode.options = nullptr;
}
int TestModeUpdate(float frameTime, const ZePad* pad) {
    if (pad->pressed & ZE_PAD_START) return 1;
    EdUiUpdate(s_mode.options, frameTime, pad);
    return 0;
}
void TestModeDraw() {
    ZeFontSetSize(12.0f, 12.0f);
    EdUiDraw(s_mode.options);
}
EditorDef TestMode = {nullptr, nullptr, "Test Mode", TestModeOpen, TestModeCloseWindow,
                      [] { ++s_mode.entered; }, [] { ++s_mode.left; }, nullptr, EditorTag("test"), TestModeUpdate,
                      TestModeDraw};

class EditorsRun : public StoryRunTest {
protected:
    void SetUp() override {
        StoryRunTest::SetUp();
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), StoryLevel()).empty());
        WriteCharacterType(0, kStoryBody);
        WriteStartupFont();
        // A run earlier in the process linked the game's modes: a test's own mode goes first in the chooser.
        EditorModesReset();
        s_mode = TestModeLog{};
    }
    void TearDown() override {
        EditorModesReset();
        StoryRunTest::TearDown();
    }
    FlowRecorder recorder;
};

TEST_F(EditorsRun, PlayerOneStandsWhileTheEditorsAreOpenAndWalksAfterTheyClose) {
    struct Sample {
        float x;
        int open;
    };
    std::vector<Sample> samples;
    std::vector<std::string> notes;
    recorder.onStep = [&](const std::string& step, int) {
        if (step == "EditorsOpen" || step == "EditorsClosed" || step == "EditorMode") notes.push_back(step);
        if (step != "Frame" || CurrentLevel != kStoryLevel || !PlayerSlots[0]) return;
        samples.push_back({PlayerSlots[0]->pos.x, EditorOpen});
    };
    ReportCapture reports;
    const std::string pads = Tap(10, KEY_F9) + Hold(20, 80, KEY_D) + Tap(90, KEY_F9) + Hold(100, 160, KEY_D);
    ASSERT_EQ(RunStory(200, pads), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    EXPECT_EQ(notes, (std::vector<std::string>{"EditorsOpen", "EditorsClosed"}));
    // While open: D held for a second moves nobody. After: the same second walks.
    float openFirst = NAN, openLast = NAN, afterFirst = NAN, afterLast = NAN;
    int openFrames = 0;
    bool closedAgain = false;
    for (const Sample& s : samples) {
        if (s.open) {
            if (openFrames++ == 0) openFirst = s.x;
            openLast = s.x;
        } else if (openFrames > 0) {
            if (!closedAgain) afterFirst = s.x;
            closedAgain = true;
            afterLast = s.x;
        }
    }
    EXPECT_GE(openFrames, 70);
    EXPECT_NEAR(openLast, openFirst, 1e-3f) << "player 1 moved while the editors held its pad";
    EXPECT_GT(std::fabs(afterLast - afterFirst), 0.5f) << "player 1 did not walk once the editors closed";
    EXPECT_EQ(EditorOpen, 0);
}

TEST_F(EditorsRun, TheCardTestBedSavesAndLoadsASlotFromATestMode) {
    dir.Write("tqv_0", "the game's save");
    EditorModeRegister(&TestMode);
    std::string message;
    uint32_t messageColour = 0;
    int openAtEnd = -1;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame" || CurrentLevel != kStoryLevel) return;
        if (value == 130 && EdUiMessageWindow() && EdUiMessageWindow()->first) {
            message = EdUiMessageWindow()->first->label;
            messageColour = EdUiMessageWindow()->first->colours[0];
        }
        openAtEnd = EditorOpen;
    };
    // F9; cross enters the test mode (the chooser's first row); cross opens the test bed; down five times
    // to "Card Save Slot 0", cross; triangle closes "Save OK"; down to "Card Load Slot 0", cross; then start
    // leaves the mode and triangle closes the editors.
    std::string pads = Tap(10, KEY_F9) + Tap(20, KEY_J) + Tap(30, KEY_J);
    for (int i = 0; i < 5; ++i) pads += Tap(40 + 10 * i, KEY_O);
    pads += Tap(90, KEY_J) + Tap(100, KEY_G) + Tap(110, KEY_O) + Tap(120, KEY_J) + Tap(140, KEY_F1) +
            Tap(150, KEY_G);
    ReportCapture reports;
    ASSERT_EQ(RunStory(200, pads), 0);
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    EXPECT_EQ(message, "This is slot 0");
    EXPECT_EQ(messageColour, 0x8000c000u) << "in green";
    const std::string slot = TempDir::Read(dir.File("cardtest/slot0"));
    EXPECT_EQ(slot, std::string("This is slot 0") + std::string(18, '\0'));
    EXPECT_EQ(TempDir::Read(dir.File("tqv_0")), "the game's save");
    EXPECT_EQ(s_mode.opened, 1);
    EXPECT_EQ(s_mode.entered, 1);
    EXPECT_EQ(s_mode.left, 1);
    EXPECT_EQ(s_mode.closed, 1);
    EXPECT_EQ(openAtEnd, 0);
    EXPECT_EQ(EditorOpen, 0);
}

TEST_F(EditorsRun, TheLevelStartFillsTheFileLocationsAndTheEndClosesTheEditors) {
    std::vector<std::string> notes;
    recorder.onStep = [&](const std::string& step, int) {
        if (step == "EditorsOpen" || step == "EditorsClosed") notes.push_back(step);
    };
    ASSERT_EQ(RunStory(30, Tap(10, KEY_F9)), 0);
    EXPECT_EQ(notes, (std::vector<std::string>{"EditorsOpen", "EditorsClosed"})) << "the run's end closes them";
    EXPECT_STREQ(EditorFileLocations[0].folder, "stuff");
    EXPECT_STREQ(EditorFileLocations[0].name, "general");
    EXPECT_STREQ(EditorFileLocations[1].folder, "levels\\chapter01");
    EXPECT_STREQ(EditorFileLocations[1].name, "c01_a");
    EXPECT_STREQ(EditorFileLocations[1].extension, "");
    EXPECT_EQ(EditorOpen, 0);
}

}  // namespace
