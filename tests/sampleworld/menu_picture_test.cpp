// The sample world's menus as a player sees them in the program's window (run under Xvfb by ctest, each
// case in a process of its own; skipped without a display), read back with OCR where the frame printed its
// lines: the title menu's six items at 1024 x 768 and at the smallest size the video menu offers, drawn as
// the program starts (with the glow and the floating-point frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/d3dcore.h"
#include "engine/render/zetext.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "picture_fixture.h"
#include "picture_points.h"
#include "support/flowrecorder.h"
#include "support/ocr.h"

namespace {

// The runs step 1/15 s a frame: the menus need no finer steps, and the window's frames are slow to draw.
constexpr float STEP = 1.0f / 15.0f;
constexpr int TITLE_LOOK_FRAME = 60;  // 4 s: the items have appeared by 3 s of the title clock
constexpr int TITLE_TEXTS[] = {701, 757, 712, 911, 912, 910};

struct WindowSize {
    const char* name;
    int width, height;
};
std::string WindowSizeName(const ::testing::TestParamInfo<WindowSize>& info) { return info.param.name; }

// The box in window pixels (from the top) of the lines the text layer printed in a frame.
struct PrintedBox {
    float left = 1.0f, top = -1.0f, right = -1.0f, bottom = 1.0f;  // normalised, y up; empty while left > right

    static void Listen(const char* text, float x, float y, float scale, int flags, int, int, int, int alpha,
                       void* user) {
        if (alpha <= 0 || flags != 0) return;  // the menus print centred
        PrintedBox* box = static_cast<PrintedBox*>(user);
        const float w = ZeTextMeasure(text, -1, scale, scale) * 0.5f;
        const float h = float(ZE_TEXT_LINE_PIXELS) * scale / 480.0f;  // half a line in normalised units
        box->left = std::min(box->left, x - w), box->right = std::max(box->right, x + w);
        box->top = std::max(box->top, y + h), box->bottom = std::min(box->bottom, y - h);
    }
    // In pixels of a width x height window, grown by a quarter line.
    OcrBox Pixels(int width, int height) const {
        const float pad = float(ZE_TEXT_LINE_PIXELS) * 0.25f * height / 480.0f;
        return {int((left + 1.0f) * 0.5f * width - pad), int((1.0f - top) * 0.5f * height - pad),
                int((right + 1.0f) * 0.5f * width + pad), int((1.0f - bottom) * 0.5f * height + pad)};
    }
};

// A run of the program in a window of the case's size, over the render path a player starts with.
class SampleWorldMenuWords : public SampleWorldWindowTest<::testing::TestWithParam<WindowSize>> {
protected:
    int FloatTargets() const override { return 1; }

    // Runs the program from the level named for frames; at frame lookFrame (on that level) keeps the
    // window's picture (the frame before's) and the box of the lines printed in it.
    void Run(const char* level, int levelNumber, int frames, int lookFrame, const std::string& pads = "") {
        PrintedBox printing;
        ZeTextSetListener(PrintedBox::Listen, &printing);
        FlowRecorder recorder;
        recorder.onStep = [&](const std::string& step, int value) {
            if (step != "Frame") return;
            if (value == lookFrame && CurrentLevel == levelNumber) {
                GlWindowReadBackBuffer();
                picture = WindowPicture(&width, &height);
                printed = printing;
            }
            printing = PrintedBox{};
        };
        ReportCapture capture;
        GameRunOptions options = WindowRun(frames, level);
        options.windowWidth = GetParam().width;
        options.windowHeight = GetParam().height;
        options.language = 0;
        options.step = STEP;
        std::string padsPath;
        if (!pads.empty()) {
            padsPath = user.Write("pads.txt", pads);
            options.padsFile = padsPath.c_str();
        }
        EXPECT_EQ(RunGameHeadless(options), 0) << capture.All();
        ZeTextSetListener(nullptr, nullptr);
        EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
        ASSERT_FALSE(picture.empty()) << "frame " << lookFrame << " was not reached";
        ASSERT_LE(printed.left, printed.right) << "nothing was printed";
    }

    // What OCR reads where the frame's lines were printed. The input it was given is kept in the test
    // framework's temporary folder, named in a failure's message.
    std::string Read() {
        const OcrBox box = printed.Pixels(width, height);
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test->name();
        for (char& c : name)
            if (c == '/') c = '_';
        input = ::testing::TempDir() + "ocr_" + name + ".pgm";
        OcrWriteInput(picture, width, height, box, {}, input);
        return OcrRead(picture, width, height, box);
    }

    std::vector<uint32_t> picture;
    int width = 0, height = 0;
    PrintedBox printed;
    std::string input;  // the last OCR input written
};

TEST_P(SampleWorldMenuWords, TheTitleMenuShowsItsSixItems) {
    ASSERT_TRUE(OcrAvailable()) << "tesseract is not installed";
    Run("titles", LEVEL_TITLES, TITLE_LOOK_FRAME + 2, TITLE_LOOK_FRAME);
    ASSERT_EQ(width, GetParam().width);
    ASSERT_EQ(height, GetParam().height);
    const std::string read = Read();
    for (int text : TITLE_TEXTS) {
        const std::string item = SampleTextOf(text, 0);
        EXPECT_TRUE(OcrHasPhrase(read, item)) << "\"" << item << "\" not in:\n" << read << "\n(input " << input << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SampleWorldMenuWords,
                         ::testing::Values(WindowSize{"Window1024x768", 1024, 768}, WindowSize{"Window640x480", 640, 480}),
                         WindowSizeName);

}  // namespace
