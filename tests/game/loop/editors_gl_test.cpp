// The editors on the program's window (run under Xvfb by ctest; skipped without a display): F9 draws the
// chooser over the story level, its title bar darker than the scene beside it and the focus outline on the
// top of the first row, where the line height puts it, then one row lower after down; a colour picker
// opened by a mode of the test's own shows its field red at the left and green a third across.
#include <gtest/gtest.h>

#include <string>

#include "editors/toolkit/edmode.h"
#include "editors/toolkit/edui.h"
#include "editors/toolkit/eduicolour.h"
#include "engine/render/zefont.h"
#include "game/world/gameflow.h"
#include "platform/backend.h"
#include "support/capture.h"
#include "support/editor_window.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/gl_window.h"

namespace {

enum { KEY_F9 = 67, KEY_J = 36, KEY_O = 24 };

std::string Tap(int frame, int key) {
    return std::to_string(frame) + " key " + std::to_string(key) + " down\n" + std::to_string(frame + 1) + " key " +
           std::to_string(key) + " up\n";
}

// The test's mode: its options window opens the colour picker over three floats.
float s_colour[3] = {0.5f, 0.25f, 0.0f};
EdUiWindow* s_options;

void OpenPicker(EdUiWindow* window, EdUiItem* item, int) {
    EdUiColourPickerOpen(window, item, &s_colour[0], &s_colour[1], &s_colour[2], nullptr);
}
EditorDef PickerMode = {nullptr, nullptr, "Picker Mode",
                        [] {
                            s_options = EdUiWindowNew(EDUI_PAGE_X, EDUI_PAGE_Y, 160, 100, EdUiEditorFont(), nullptr,
                                                      "Options");
                            EdUiAddItem(s_options, EdUiItemNew(0, EdUiStandardColours, 0, 0, nullptr, "Nothing"));
                            EdUiAddItem(s_options, EdUiItemNew(0, EdUiStandardColours, 0, 0, OpenPicker, "Colour..."));
                        },
                        [] {
                            EdUiDelete(s_options);
                            s_options = nullptr;
                        },
                        nullptr, nullptr, nullptr, EditorTag("pick"),
                        [](float frameTime, const ZePad* pad) {
                            EdUiUpdate(s_options, frameTime, pad);
                            return 0;
                        },
                        [] {
                            ZeFontSetSize(12.0f, 12.0f);
                            EdUiDraw(s_options);
                        }};

class EditorsGlWindow : public StoryRunTest {
protected:
    void SetUp() override {
        if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
        StoryRunTest::SetUp();
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), StoryLevel()).empty());
        WriteCharacterType(0, kStoryBody);
        WriteStartupFont();
        // A run earlier in the process linked the game's modes: a test's own mode goes first in the chooser.
        EditorModesReset();
    }
    void TearDown() override {
        EditorModesReset();
        StoryRunTest::TearDown();
    }
    int Run(int frames, const std::string& pads) {
        dir.Write("pads.txt", pads);
        const std::string path = dir.Path() + "/pads.txt";
        GameRunOptions options = WindowRunOptions(frames, "c01_a");
        options.padsFile = path.c_str();
        return RunGameHeadless(options);
    }
    FlowRecorder recorder;
};

TEST_F(EditorsGlWindow, TheChooserDrawsOverTheLevelWithItsFocusOnARow) {
    EditorChooserLook before, after;
    auto look = [](EditorChooserLook* seen) {
        if (!EditorRootWindow()) return;
        GlWindowReadBackBuffer();
        *seen = EditorChooserLookNow();
    };
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame" || CurrentLevel != kStoryLevel) return;
        if (value == 30) look(&before);
        if (value == 50) look(&after);
    };
    ReportCapture reports;
    ASSERT_EQ(Run(52, Tap(10, KEY_F9) + Tap(40, KEY_O)), 0) << reports.All();
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    ExpectChooserFocusMovedDown(before, after);
}

TEST_F(EditorsGlWindow, ThePickersFieldRunsFromRedAtTheLeftToGreenAThirdAcross) {
    EditorModeRegister(&PickerMode);
    GlWindowPixel left{}, third{};
    bool taken = false;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame" || CurrentLevel != kStoryLevel || value != 60 || !EdUiPicker.field) return;
        GlWindowReadBackBuffer();
        const EdUiColourField* field = EdUiPicker.field;
        const int width = EdUiPicker.window->width;
        // Just above the field's bottom edge, where the hues are at full brightness.
        const int y = EditorPixelY(float(field->y) + float(width) * 3.0f / 4.0f) - 2;
        left = GlWindowRead(EditorPixelX(float(field->x)) + 1, y);
        third = GlWindowRead(EditorPixelX(float(field->x) + float(width) / 3.0f) + 2, y);
        taken = true;
    };
    ReportCapture reports;
    // F9; cross enters the picker mode (the chooser's first row); down to "Colour...", cross.
    ASSERT_EQ(Run(62, Tap(10, KEY_F9) + Tap(20, KEY_J) + Tap(30, KEY_O) + Tap(40, KEY_J)), 0) << reports.All();
    EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    ASSERT_TRUE(taken) << "the picker was not open";
    EXPECT_TRUE(left.r > 200 && left.g < 40 && left.b < 40) << left.r << "," << left.g << "," << left.b;
    EXPECT_TRUE(third.g > 200 && third.r < 60 && third.b < 40) << third.r << "," << third.g << "," << third.b;
}

}  // namespace
