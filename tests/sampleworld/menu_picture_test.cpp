// The sample world's menus as a player sees them in the program's window (run under Xvfb by ctest, each
// case in a process of its own; skipped without a display), read back with OCR where the frame printed its
// lines: the title menu's six items at 1024 x 768 and at the smallest size the video menu offers, drawn as
// the program starts (with the glow and the floating-point frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/d3dcore.h"
#include "engine/render/zetext.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "frontend/menus/menus.h"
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

// Runs of the program in a window over the render path a player starts with (glow and the floating-point
// frame), with the picture of one frame kept and read back. Base is ::testing::Test or a TestWithParam.
template <class Base>
class MenuWindowRun : public SampleWorldWindowTest<Base> {
protected:
    int FloatTargets() const override { return 1; }

    // Runs the program from the level named for frames in a window of the size, with the pads script
    // (none when empty); at frame lookFrame on that level keeps the window's picture (the frame before's)
    // and the box of the lines printed in it. onFrame, when set, is told of every frame on that level.
    void Run(const char* level, int levelNumber, int frames, int lookFrame, int windowWidth, int windowHeight,
             const std::string& pads = "") {
        PrintedBox printing;
        ZeTextSetListener(PrintedBox::Listen, &printing);
        FlowRecorder recorder;
        recorder.onStep = [&](const std::string& step, int value) {
            if (step != "Frame") return;
            if (CurrentLevel == levelNumber && onFrame) onFrame(value);
            if (value == lookFrame && CurrentLevel == levelNumber) {
                GlWindowReadBackBuffer();
                picture = WindowPicture(&width, &height);
                printed = printing;
            }
            printing = PrintedBox{};
        };
        ReportCapture capture;
        GameRunOptions options = this->WindowRun(frames, level);
        options.windowWidth = windowWidth;
        options.windowHeight = windowHeight;
        options.language = 0;
        options.step = STEP;
        std::string padsPath;
        if (!pads.empty()) {
            padsPath = this->user.Write("pads.txt", pads);
            options.padsFile = padsPath.c_str();
        }
        EXPECT_EQ(RunGameHeadless(options), 0) << capture.All();
        ZeTextSetListener(nullptr, nullptr);
        log = capture.All();
        EXPECT_FALSE(capture.Has("ZEERROR")) << log;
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

    std::function<void(int)> onFrame;
    std::vector<uint32_t> picture;
    int width = 0, height = 0;
    PrintedBox printed;
    std::string input;  // the last OCR input written
    std::string log;    // what the run reported
};

class SampleWorldMenuWords : public MenuWindowRun<::testing::TestWithParam<WindowSize>> {};
class SampleWorldVideoMenu : public MenuWindowRun<::testing::Test> {};

TEST_P(SampleWorldMenuWords, TheTitleMenuShowsItsSixItems) {
    ASSERT_TRUE(OcrAvailable()) << "tesseract is not installed";
    Run("titles", LEVEL_TITLES, TITLE_LOOK_FRAME + 2, TITLE_LOOK_FRAME, GetParam().width, GetParam().height);
    ASSERT_EQ(width, GetParam().width);
    ASSERT_EQ(height, GetParam().height);
    const std::string read = Read();
    for (int text : TITLE_TEXTS) {
        const std::string item = SampleTextOf(text, 0);
        EXPECT_TRUE(OcrHasPhrase(read, item)) << "\"" << item << "\" not in:\n" << read << "\n(input " << input << ")";
    }
}

// Keys of player 1's default map, by scan code.
enum { KEY_S = 0x1F, KEY_J = 0x24, KEY_G = 0x22 };

// A key pressed at a frame and let go at the next.
std::string Tap(int frame, int key) {
    return std::to_string(frame) + " key " + std::to_string(key) + " down\n" + std::to_string(frame + 1) + " key " +
           std::to_string(key) + " up\n";
}

// On a virtual display, which lists one full-screen mode (its own size, without a refresh rate), the player
// opens Video from the title menu and chooses 640 x 480: the list says the display cannot show it and asks
// nothing, nothing is reported as an error, and G goes back to the title menu.
TEST_F(SampleWorldVideoMenu, ASizeTheDisplayCannotShowIsRefusedWithItsLineAndNoQuestion) {
    ASSERT_TRUE(OcrAvailable()) << "tesseract is not installed";
    // From 5 s (the items take input from 3 s of the title clock): down to Video, select, select 640 x 480,
    // and back.
    std::string pads;
    int frame = 75;
    for (int i = 0; i < 4; ++i, frame += 3) pads += Tap(frame, KEY_S);
    pads += Tap(frame, KEY_J);
    const int listOpen = frame + 3;
    pads += Tap(frame += 4, KEY_J);
    const int look = frame + 4, back = frame + 8;
    pads += Tap(back, KEY_G);
    int openAtList = -2, openAtLook = -2, openAfterBack = -2;
    onFrame = [&](int f) {
        if (f == listOpen) openAtList = GameMenuOpenId();
        if (f == look) openAtLook = GameMenuOpenId();
        if (f == back + 3) openAfterBack = GameMenuOpenId();
    };
    Run("titles", LEVEL_TITLES, back + 5, look, 1024, 768, pads);
    EXPECT_EQ(openAtList, MENU_ID_RESOLUTION);
    EXPECT_EQ(openAtLook, MENU_ID_RESOLUTION) << "no question";
    EXPECT_EQ(openAfterBack, MENU_ID_TITLE);
    EXPECT_EQ(log.find("failed to find suitable refresh rate"), std::string::npos) << log;
    const std::string read = Read();
    EXPECT_TRUE(OcrHasPhrase(read, "This display cannot show 640 x 480", 2)) << read << "\n(input " << input << ")";
    EXPECT_FALSE(OcrHasPhrase(read, SampleTextOf(1216, 0), 3)) << read;
}

INSTANTIATE_TEST_SUITE_P(Sizes, SampleWorldMenuWords,
                         ::testing::Values(WindowSize{"Window1024x768", 1024, 768}, WindowSize{"Window640x480", 640, 480}),
                         WindowSizeName);

}  // namespace
