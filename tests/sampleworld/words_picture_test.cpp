// The sample world's words as a player reads them: the program's window at 640 x 480 through the OpenGL
// back end (run under Xvfb by ctest; skipped without a display), the picture read back and its text read
// with OCR where the screens put it. The start-up screens: the legal screen's words and the loading caption
// (the start-up font). The editors: the mode chooser's title and modes (the editor font), and the chooser and
// the Object Editor's options over the story level's HUD. The HUD's counters with their words, and the race
// panel's lap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "editors/objects/objecteditor.h"
#include "editors/toolkit/edmode.h"
#include "editors/toolkit/edui.h"
#include "engine/pc/pcapi.h"
#include "engine/render/d3dcore.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "frontend/menus/startup.h"
#include "game/levels/racelevels.h"
#include "game/world/gameflow.h"
#include "picture_fixture.h"
#include "platform/input/input_null.h"
#include "sample_figures.h"
#include "support/editor_window.h"
#include "support/gl_window.h"
#include "support/ocr.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int LEVEL_C01_A = 2;
// Key codes of player 1's default map: walk forward, pause, the editors' key, cross and square.
enum { KEY_W = 0x11, KEY_ESCAPE = 0x01, KEY_F9 = 67, KEY_J = 36, KEY_K = 37 };

// The window's pixels of a box given in screen units (x right, y up, -1 to 1).
OcrBox ScreenBox(float left, float top, float right, float bottom) {
    const auto column = [](float x) { return int((x + 1.0f) / 2.0f * float(kWidth)); };
    const auto row = [](float y) { return int((1.0f - y) / 2.0f * float(kHeight)); };
    return {column(left), row(top), column(right), row(bottom)};
}

// Letters none of the HUD's counters holds ("Coins", "Pieces", "Coin target", "Lap"): tesseract reads
// their figures' 0 and 1 as digits only when it may not read these.
constexpr const char* kNotInTheCounters = "OIl|";

// Toolkit units to pixels: x on a 640-unit screen, y on a 448-unit one.
int ToolkitX(int x) { return x * kWidth / 640; }
int ToolkitY(int y) { return y * kHeight / 448; }

// The first rows of a toolkit window, under its title bar, inside its outline (its rows lie on the level: a
// window taller than its rows shows the level under them).
OcrBox WindowRows(const EdUiWindow* window, int rows) {
    const int line = EditorLineOf(window), bar = window->y + line;
    return {ToolkitX(window->x), ToolkitY(bar), ToolkitX(window->x + window->width), ToolkitY(bar + rows * line)};
}

// A box of the picture presented last, as the test read it.
struct Read {
    std::vector<uint32_t> pixels;  // the whole picture, 0xRRGGBB, rows from the top
    OcrBox box{};
    OcrOptions options;
    std::string name;
    std::string text;  // what OCR read in the box
};

// Reads the box of the picture presented last (read back from the window's back buffer).
Read ReadBox(OcrBox box, const std::string& name, const OcrOptions& options = {}) {
    GlWindowReadBackBuffer();
    std::vector<uint8_t> rgba(size_t(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Read read;
    read.pixels.resize(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t* p = &rgba[4 * (size_t(kHeight - 1 - y) * kWidth + x)];
            read.pixels[size_t(y) * kWidth + x] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
        }
    read.box = box;
    read.name = name;
    read.options = options;
    read.text = OcrRead(read.pixels, kWidth, kHeight, box, options);
    return read;
}

// Whether the read holds the figure with its words before it (within maxDistance edits; the figure read
// exactly); when not, the box as tesseract was given it is kept beside the tests' temporary folders (it
// outlives them) and named in the message.
::testing::AssertionResult SaysFigure(const Read& read, const std::string& words, const std::string& figure,
                                      int maxDistance = 1) {
    if (OcrHasFigure(read.text, words, figure, "", maxDistance)) return ::testing::AssertionSuccess();
    const std::string phrase = figure.empty() ? words : words + " " + figure;
    if (read.pixels.empty()) return ::testing::AssertionFailure() << "\"" << phrase << "\": the screen never showed";
    const char* base = std::getenv("ZE_TEST_TMP");
    const std::filesystem::path folder = base && base[0] ? base : std::filesystem::temp_directory_path();
    const std::string kept =
        (folder / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + read.name + ".pgm"))
            .string();
    OcrWriteInput(read.pixels, kWidth, kHeight, read.box, read.options, kept);
    return ::testing::AssertionFailure() << "\"" << phrase << "\" not read in \"" << read.text << "\" (the box: " << kept
                                         << ")";
}

// Whether the read holds the phrase, within maxDistance edits.
::testing::AssertionResult Says(const Read& read, const std::string& phrase, int maxDistance = 1) {
    return SaysFigure(read, phrase, "", maxDistance);
}

class SampleWorldWords : public SampleWorldWindowTest<> {
protected:
    void SetUp() override {
        SampleWorldWindowTest<>::SetUp();
        if (IsSkipped()) return;
        ASSERT_OCR_AVAILABLE();
    }

    GameRunOptions Run(int frames) const {
        GameRunOptions options = WindowRun(frames);
        options.windowWidth = kWidth;
        options.windowHeight = kHeight;
        return options;
    }

    // Runs the story level for at most frames, with no keys scripted: the test sets them as the run goes.
    void RunStoryLevel(int frames) {
        ReportCapture capture;
        const std::string pads = user.Write("pads.txt", "");
        GameRunOptions run = Run(frames);
        run.currentLevel = LEVEL_C01_A;
        run.padsFile = pads.c_str();
        ASSERT_EQ(RunGameHeadless(run), 0) << capture.All();
    }
};

// From the start as `make run` plays it, in English: the legal screen once it has faded in, and the loading
// caption after the movie once it has faded in, each read at the next pass (the picture presented last);
// then the run quits.
TEST_F(SampleWorldWords, TheLegalScreenAndTheLoadingCaptionRead) {
    Read legal, caption;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "StartupPass") return;
        const StartupRecord& s = StartupSequence;
        if (legal.pixels.empty() && s.state == STARTUP_LEGAL && s.q >= 1.0f)
            legal = ReadBox({0, 0, kWidth - 1, kHeight - 1}, "legal");
        // The English caption's line lies at y 0.19 (its letters below it), from the screen's left.
        if (caption.pixels.empty() && s.state == STARTUP_AFTER_MOVIE && s.q >= 1.0f) {
            caption = ReadBox({0, kHeight * 35 / 100, kWidth - 1, kHeight * 55 / 100}, "caption");
            ze_quit_flag = 1;
        }
    };
    ReportCapture capture;
    GameRunOptions options = Run(600);
    options.currentLevel = -1;
    options.language = 0;
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_TRUE(Says(legal, "Tamo Quorvex"));
    EXPECT_TRUE(Says(legal, "Sample World"));
    EXPECT_TRUE(Says(legal, "Made with the project's own tools."));
    EXPECT_TRUE(Says(caption, "Loading..."));
}

// F9 over the story level: the chooser's title on its bar and its five modes on their rows read where its
// window lies.
TEST_F(SampleWorldWords, TheEditorsChooserReadsItsTitleAndModes) {
    Read title, modes;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        const EdUiWindow* root = EditorRootWindow();
        if (step != "Frame" || CurrentLevel != LEVEL_C01_A || frame != 30 || !root) return;
        // Toolkit units to pixels: x on a 640-unit screen, y on a 448-unit one. The title bar is one line high.
        const auto px = [](int x) { return x * kWidth / 640; };
        const auto py = [](int y) { return y * kHeight / 448; };
        const int bar = root->y + EditorLineOf(root);
        OcrOptions line;
        line.pageMode = 7;
        // Inside the window's outline.
        title = ReadBox({px(root->x) + 2, py(root->y) + 2, px(root->x + root->width) - 2, py(bar) - 1}, "title", line);
        modes = ReadBox({px(root->x), py(bar), px(root->x + root->width), py(root->y + root->height)}, "modes");
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "10 key 67 down\n11 key 67 up\n");  // F9
    GameRunOptions options = Run(32);
    options.currentLevel = LEVEL_C01_A;
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_TRUE(Says(title, "Editors"));
    for (const char* mode : {"Object Editor", "Particle Positioner", "Anim Editor", "PART Editor", "Realtime Light Editor"})
        EXPECT_TRUE(Says(modes, mode));
}

// F9 over the story level once its HUD has faded in, whose players' rows lie at the screen's top left where
// the editors' windows open: the chooser's five modes read, and so do the first rows of the Object Editor's
// options (cross enters the mode, square opens them).
TEST_F(SampleWorldWords, TheEditorsReadOverTheHud) {
    Read modes, options;
    int opened = -1;  // the frame F9 went down, once the HUD was up
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame" || CurrentLevel != LEVEL_C01_A) return;
        if (opened < 0 && HudCounters.counterPanel >= 1.0f) opened = frame;
        if (opened < 0) return;
        const int at = frame - opened;
        PlatInputNullKeySet(KEY_F9, at == 0);
        PlatInputNullKeySet(KEY_J, at == 20);
        PlatInputNullKeySet(KEY_K, at == 30);
        // The HUD would show in full: its panels stay up while the editors are open.
        if (at == 15 || at == 45) {
            ASSERT_GE(HudCounters.counterPanel, 1.0f);
        }
        if (at == 15) {
            const EdUiWindow* root = EditorRootWindow();
            ASSERT_NE(root, nullptr) << "F9 opened no chooser";
            modes = ReadBox(WindowRows(root, 5), "modes");
        }
        if (at == 45) {
            ASSERT_NE(ObjectEditor.menu, nullptr) << "square opened no options";
            options = ReadBox(WindowRows(ObjectEditor.menu, 3), "options");
            ZeD3DCoreRequestClose();  // done: the run ends as when the player closes the window
        }
    };
    RunStoryLevel(400);
    if (HasFatalFailure()) return;
    for (const char* mode : {"Object Editor", "Particle Positioner", "Anim Editor", "PART Editor", "Realtime Light Editor"})
        EXPECT_TRUE(Says(modes, mode));
    // The editor font's e and o read as a now and then: two letters of these long rows may be misread.
    for (const char* row : {"Instance Select", "Anim Properties...", "Waypoint Properties..."})
        EXPECT_TRUE(Says(options, row, 2));
}

// Player 1 walks forward through the story level's first coin: its counter beside the player's icon reads
// its word and the count once it shows in full. Escape then pauses, and the lines the paused HUD shows read
// each with its word: the coins, the chapter's pieces found (none yet) of its count, and the coin target's
// percent. Each figure is the one the chapter's data makes, read exactly.
TEST_F(SampleWorldWords, TheHudsCountersReadWithTheirWords) {
    Read counter, coins, pieces, target;
    bool counted = false, paused = false;
    int pauseAt = -1;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        const GameObject* player = PlayerSlots[0];
        if (step != "Frame" || CurrentLevel != LEVEL_C01_A || !player) return;
        const int collected = int(player->control.collected);
        PlatInputNullKeySet(KEY_W, frame >= 30 && collected == 0);
        PlatInputNullKeySet(KEY_ESCAPE, frame == pauseAt);
        const float x = HudCounterX(0), y = HUD_COUNTER_Y;
        // The counter's line starts at its x; the player's icon and the coin's icon lie left of it.
        const OcrBox counterBox = ScreenBox(x - 0.02f, y + 0.05f, x + 0.35f, y - 0.04f);
        // The HUD's white letters over their shadow, whatever the level shows behind them.
        OcrOptions white;
        white.whiteAbove = 140;
        white.scale = 3;  // enlarged four times, tesseract reads this size's 1 as "L" and its o as "a"
        white.blacklist = kNotInTheCounters;
        if (pauseAt < 0 && collected > 0 && HudCounters.coinPanel >= 1.0f) {
            counter = ReadBox(counterBox, "counter", white);
            counted = true;
            pauseAt = frame + 1;
        }
        if (pauseAt < 0 || frame <= pauseAt || paused || !GamePaused || HudCounters.coinPanel < 1.0f ||
            HudCounters.targetPanel < 1.0f)
            return;
        coins = ReadBox(counterBox, "coins", white);
        // The pieces' line starts at the middle, its icon left of it; the percent is centred under it, over
        // the inner ends of the players' hearts.
        pieces = ReadBox(ScreenBox(-0.02f, HUD_PIECES_Y + 0.045f, 0.5f, HUD_PIECES_Y - 0.04f), "pieces", white);
        target = ReadBox(ScreenBox(-0.3f, HUD_TARGET_Y + 0.035f, 0.3f, HUD_TARGET_Y - 0.04f), "target", white);
        paused = true;
        ZeD3DCoreRequestClose();
    };
    RunStoryLevel(900);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(counted) << "no coin was counted";
    const std::string count = std::to_string(kChapterOneFirstCoin);
    EXPECT_TRUE(SaysFigure(counter, "Coins", count));
    ASSERT_TRUE(paused) << "the pause showed no counters";
    EXPECT_TRUE(SaysFigure(coins, "Coins", count));
    EXPECT_TRUE(SaysFigure(pieces, "Pieces", "0/" + std::to_string(kChapterPieces)));
    EXPECT_TRUE(SaysFigure(target, "Coin target", std::to_string(kChapterOneFirstCoinPercent) + "%"));
}

// The first race's panel as it shows in the race's first seconds, once faded in: the lap of the three with its
// word, read where the panel prints it, right of the pieces' line.
TEST_F(SampleWorldWords, TheRacesLapReadsWithItsWord) {
    Read lap;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame" || CurrentLevel != RACE_LEVEL_COLLAPSE || !lap.pixels.empty() || Race.panelFade < 1.0f)
            return;
        OcrOptions white;
        white.whiteAbove = 140;
        white.scale = 2;  // enlarged more, tesseract reads the 1 of "1/3" as "i"
        white.pageMode = 7;
        white.blacklist = kNotInTheCounters;
        lap = ReadBox(ScreenBox(HUD_LAP_RIGHT_X - 0.45f, HUD_PIECES_Y + 0.05f, HUD_LAP_RIGHT_X + 0.02f, HUD_PIECES_Y - 0.045f),
                      "lap", white);
        ZeD3DCoreRequestClose();
    };
    ReportCapture capture;
    GameRunOptions run = Run(400);
    run.level = "c04_race1";
    run.language = 0;
    run.step = 1.0f / 30.0f;
    ASSERT_EQ(RunGameHeadless(run), 0) << capture.All();
    ASSERT_FALSE(lap.pixels.empty()) << "the race panel never showed";
    EXPECT_TRUE(SaysFigure(lap, "Lap", "1/" + std::to_string(kRaceLaps)));
}

}  // namespace
