// The sample world's words as a player reads them: the program's window at 640 x 480 through the OpenGL
// back end (run under Xvfb by ctest; skipped without a display), the picture read back and its text read
// with OCR where the screens put it. The start-up screens: the legal screen's words and the loading caption
// (the start-up font). The editors: the mode chooser's title and modes (the editor font).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "editors/toolkit/edmode.h"
#include "editors/toolkit/edui.h"
#include "engine/pc/pcapi.h"
#include "frontend/menus/startup.h"
#include "game/world/gameflow.h"
#include "picture_fixture.h"
#include "support/editor_window.h"
#include "support/gl_window.h"
#include "support/ocr.h"

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int LEVEL_C01_A = 2;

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

// Whether the read holds the phrase; when not, the box as tesseract was given it is kept beside the tests'
// temporary folders (it outlives them) and named in the message.
::testing::AssertionResult Says(const Read& read, const std::string& phrase) {
    if (OcrHasPhrase(read.text, phrase)) return ::testing::AssertionSuccess();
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

}  // namespace
