// The sample world's menus as a player sees them in the program's window (run under Xvfb by ctest, each
// case in a process of its own; skipped without a display), read back with OCR where the frame printed its
// lines: the title menu's six items at 1024 x 768 and at the smallest size the video menu offers, drawn as
// the program starts (with the glow and the floating-point frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/zetimer.h"
#include "engine/pc/pcapi.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zehdr.h"
#include "engine/render/zetext.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "frontend/menus/apisave.h"
#include "frontend/menus/menus.h"
#include "frontend/menus/videomenus.h"
#include "frontend/text/gametext.h"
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

// One centred line the text layer printed: its text and its box (normalised, y up).
struct PrintedLine {
    char text[96];
    float left, top, right, bottom;
};

// The box in window pixels (from the top) of the lines the text layer printed in a frame, and the first
// of those lines one by one.
struct PrintedBox {
    float left = 1.0f, top = -1.0f, right = -1.0f, bottom = 1.0f;  // normalised, y up; empty while left > right
    PrintedLine lines[24];
    int lineCount = 0;

    static void Listen(const char* text, float x, float y, float scale, int flags, int, int, int, int alpha,
                       void* user) {
        if (alpha <= 0 || flags != 0) return;  // the menus print centred
        PrintedBox* box = static_cast<PrintedBox*>(user);
        const float w = ZeTextMeasure(text, -1, scale, scale) * 0.5f;
        const float h = float(ZE_TEXT_LINE_PIXELS) * scale / 480.0f;  // half a line in normalised units
        box->left = std::min(box->left, x - w), box->right = std::max(box->right, x + w);
        box->top = std::max(box->top, y + h), box->bottom = std::min(box->bottom, y - h);
        if (box->lineCount < int(std::size(box->lines))) {
            PrintedLine& line = box->lines[box->lineCount++];
            snprintf(line.text, sizeof line.text, "%s", text);
            line.left = x - w, line.top = y + h, line.right = x + w, line.bottom = y - h;
        }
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
             const std::string& pads = "", bool linesPrinted = true) {
        PrintedBox printing;
        ZeTextSetListener(PrintedBox::Listen, &printing);
        FlowRecorder recorder;
        recorder.onStep = [&](const std::string& step, int value) {
            if (step != "Frame") return;
            framePrinted = &printing;
            if (CurrentLevel == levelNumber && onFrame) onFrame(value);
            if (value == lookFrame && CurrentLevel == levelNumber) {
                GlWindowReadBackBuffer();
                picture = WindowPicture(&width, &height);
                printed = printing;
            }
            framePrinted = nullptr;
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
        if (linesPrinted) {
            ASSERT_LE(printed.left, printed.right) << "nothing was printed";
        }
    }

    // What OCR reads where the frame's lines were printed. The input it was given is kept in the test
    // framework's temporary folder, named in a failure's message.
    std::string Read() { return Read(printed.Pixels(width, height)); }
    std::string Read(const OcrBox& box) {
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = test->name();
        for (char& c : name)
            if (c == '/') c = '_';
        input = ::testing::TempDir() + "ocr_" + name + ".pgm";
        OcrWriteInput(picture, width, height, box, {}, input);
        return OcrRead(picture, width, height, box);
    }

    std::function<void(int)> onFrame;
    const PrintedBox* framePrinted = nullptr;  // while onFrame runs: the lines of the frame it is told of
    std::vector<uint32_t> picture;
    int width = 0, height = 0;
    PrintedBox printed;
    std::string input;  // the last OCR input written
    std::string log;    // what the run reported
};

class SampleWorldMenuWords : public MenuWindowRun<::testing::TestWithParam<WindowSize>> {};
class SampleWorldVideoMenu : public MenuWindowRun<::testing::Test> {};

TEST_P(SampleWorldMenuWords, TheTitleMenuShowsItsSixItems) {
    ASSERT_OCR_AVAILABLE();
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
enum { KEY_W = 0x11, KEY_S = 0x1F, KEY_J = 0x24, KEY_G = 0x22 };

// A key pressed at a frame and let go at the next.
std::string Tap(int frame, int key) {
    return std::to_string(frame) + " key " + std::to_string(key) + " down\n" + std::to_string(frame + 1) + " key " +
           std::to_string(key) + " up\n";
}

// In a window (1024 x 768) on a virtual display, which lists one full-screen mode (its own size), the player
// opens Video from the title menu and chooses 640 x 480: the window takes the size (a window needs no mode of
// the display) and the question asks whether to keep it; keeping it (down, select), the window stays at
// 640 x 480, and nothing is reported as an error.
TEST_F(SampleWorldVideoMenu, InAWindowTheSizeIsTakenByTheWindowAndAskedAbout) {
    ASSERT_OCR_AVAILABLE();
    // From 5 s (the items take input from 3 s of the title clock): down to Video, select, select 640 x 480;
    // the question read; down to its second item and select.
    std::string pads;
    int frame = 75;
    for (int i = 0; i < 4; ++i, frame += 3) pads += Tap(frame, KEY_S);
    pads += Tap(frame, KEY_J);
    pads += Tap(frame += 4, KEY_J);
    const int look = frame + 10;  // the menus' panel has grown to the question's lines
    pads += Tap(frame += 12, KEY_S);
    pads += Tap(frame += 3, KEY_J);
    const int end = frame + 4;
    int openAtLook = -2, openAtEnd = -2;
    RECT atLook{}, atEnd{};
    // The question's ten seconds by the run's frames (1/15 s each), not by the clock of a loaded machine.
    static uint32_t s_frameClock;
    VideoMenuClock = [] { return s_frameClock; };
    onFrame = [&](int f) {
        s_frameClock = uint32_t(f) * 1000u / 15u;
        if (f == look) openAtLook = GameMenuOpenId(), GetClientRect(ze_hwnd, &atLook);
        if (f == end) openAtEnd = GameMenuOpenId(), GetClientRect(ze_hwnd, &atEnd);
    };
    Run("titles", LEVEL_TITLES, end + 2, look, 1024, 768, pads);
    VideoMenuClock = ZeTimerMs;
    EXPECT_EQ(openAtLook, MENU_ID_KEEP_RESOLUTION) << "the question";
    EXPECT_EQ(atLook.right - atLook.left, 640);
    EXPECT_EQ(atLook.bottom - atLook.top, 480);
    EXPECT_EQ(width, 640) << "the picture's width";
    EXPECT_EQ(height, 480);
    EXPECT_EQ(openAtEnd, MENU_ID_RESOLUTION) << "kept: back on the list";
    EXPECT_EQ(atEnd.right - atEnd.left, 640) << "the window keeps the size";
    EXPECT_EQ(atEnd.bottom - atEnd.top, 480);
    // The lines' own rows: the panel behind them ends a little above the first, where the titles' gold
    // blocks show.
    OcrBox lines = printed.Pixels(width, height);
    const int pad = int(float(ZE_TEXT_LINE_PIXELS) * 0.25f * float(height) / 480.0f);
    lines.top += pad, lines.bottom -= pad;
    const std::string read = Read(lines);
    EXPECT_TRUE(OcrHasPhrase(read, SampleTextOf(1216, 0), 3)) << read << "\n(input " << input << ")";
    EXPECT_FALSE(OcrHasPhrase(read, "This display cannot show", 2)) << read;
}

// --- The save and load screens over the titles ---

// The mean of the brightest channel over the band a quarter line wide just outside a printed line's box:
// what the line stands on (0 to 255).
float BackdropAround(const std::vector<uint32_t>& picture, int width, int height, const PrintedLine& line) {
    const float pad = float(ZE_TEXT_LINE_PIXELS) * 0.25f * height / 480.0f;
    const int left = int((line.left + 1.0f) * 0.5f * width), right = int((line.right + 1.0f) * 0.5f * width);
    const int top = int((1.0f - line.top) * 0.5f * height), bottom = int((1.0f - line.bottom) * 0.5f * height);
    const int band = std::max(2, int(pad));
    double sum = 0.0;
    int count = 0;
    for (int y = top - band; y <= bottom + band; ++y)
        for (int x = left - band; x <= right + band; ++x) {
            if (x < 0 || y < 0 || x >= width || y >= height) continue;
            if (x >= left && x <= right && y >= top && y <= bottom) continue;  // the text itself
            const uint32_t p = picture[size_t(y) * width + x];
            sum += std::max({p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF});
            ++count;
        }
    return count ? float(sum / count) : 255.0f;
}

// The save and load screens as a player meets them over the titles, from a fresh user folder: Load Game
// with nothing saved, the save screen's six slots, its question, its messages, and the load screen's slots
// and question. At each look every line printed stands on a dark backdrop (the menus' panel), and OCR reads
// the screen's words where they were printed.
class SampleWorldSaveScreens : public MenuWindowRun<::testing::Test> {
protected:
    struct Look {
        Look(int frame, const char* what) : frame(frame), what(what) {}
        int frame;
        const char* what;
        std::vector<std::string> phrases;  // filled in at the look, from the texts the screen uses
        std::vector<uint32_t> picture;
        PrintedBox lines;
        int open = -1;
        bool savedShown = false;
    };

    void Keep(Look* look) {
        GlWindowReadBackBuffer();
        int w = 0, h = 0;
        look->picture = WindowPicture(&w, &h);
        look->lines = *framePrinted;
        look->open = GameMenuOpenId();
        for (int l = 0; l < look->lines.lineCount; ++l)
            look->savedShown |= std::string(look->lines.lines[l].text) == SaveMenuMessageTable[SAVE_MSG_SAVED];
    }
};

TEST_F(SampleWorldSaveScreens, EveryTextStandsOnThePanelAndReads) {
    ASSERT_OCR_AVAILABLE();
    const auto text = [](int message) { return std::string(SaveMenuMessageTable[message]); };
    // Load Game with nothing saved; back; the save screen (opened as the status screen's offer opens it) on
    // slot 1; yes to its question; its message; the autosave notice once the save has run, closed as its OK
    // closes it; the load screen and its question on slot 1.
    std::string pads = Tap(75, KEY_S) + Tap(78, KEY_J) + Tap(100, KEY_J);
    pads += Tap(130, KEY_J) + Tap(143, KEY_W) + Tap(146, KEY_J);
    Look looks[] = {
        {95, "no saves"}, {125, "save slots"}, {140, "confirm save"}, {165, "saving"},
        {-1, "autosave"}, {-1, "load slots"},  {-1, "confirm load"},
    };
    int noticeAt = -1;
    onFrame = [&](int f) {
        if (f == 110) GameMenuPush(1000, 0);
        if (noticeAt < 0 && GameMenuOpenId() == 1010) {
            noticeAt = f;
            looks[4].frame = f + 15;
            looks[5].frame = f + 40;
            looks[6].frame = f + 55;
        }
        if (noticeAt >= 0 && f == noticeAt + 20) GameMenuPop();
        if (noticeAt >= 0 && f == noticeAt + 25) GameMenuPush(1012, 0);
        if (noticeAt >= 0 && f == noticeAt + 45) GameMenuPush(1013, 1);  // slot 1 chosen
        for (Look& look : looks)
            if (f == look.frame) Keep(&look);
    };
    Run("titles", LEVEL_TITLES, 402, 400, 1024, 768, pads);
    ASSERT_GE(noticeAt, 0) << "the autosave notice never opened";
    looks[0].phrases = {text(SAVE_MSG_NO_SAVES)};
    looks[1].phrases = {text(SAVE_MSG_SLOT) + " 1", text(SAVE_MSG_SLOT) + " 6", text(SAVE_MSG_EMPTY)};
    looks[2].phrases = {text(SAVE_MSG_CONFIRM_SAVE)};
    // The save's message, or its result once the save has run.
    looks[3].phrases = {looks[3].savedShown ? text(SAVE_MSG_SAVED) : text(SAVE_MSG_SAVING)};
    char notice[256];
    snprintf(notice, sizeof notice, SaveMenuMessageTable[SAVE_MSG_AUTOSAVE_SLOT], 1);
    looks[4].phrases = {notice};
    looks[5].phrases = {text(SAVE_MSG_SLOT) + " 1", text(SAVE_MSG_PRESENT)};
    looks[6].phrases = {text(SAVE_MSG_CONFIRM_LOAD)};
    const int expectedOpen[] = {1005, 1000, 1008, 1009, 1010, 1012, 1013};
    for (size_t i = 0; i < std::size(looks); ++i) {
        Look& look = looks[i];
        SCOPED_TRACE(look.what);
        ASSERT_FALSE(look.picture.empty()) << "frame " << look.frame << " was not reached";
        EXPECT_EQ(look.open, expectedOpen[i]);
        for (int l = 0; l < look.lines.lineCount; ++l) {
            const PrintedLine& line = look.lines.lines[l];
            EXPECT_LT(BackdropAround(look.picture, width, height, line), 64.0f) << "\"" << line.text << "\"";
        }
        picture = look.picture;
        printed = look.lines;
        const std::string read = Read();
        for (const std::string& phrase : look.phrases)
            EXPECT_TRUE(OcrHasPhrase(read, phrase, 2)) << "\"" << phrase << "\" not in:\n" << read << "\n(input " << input << ")";
    }
}

// --- The Graphics screen's switches ---

// The switches of the Graphics screen: each is found by the label the player reads and switched as the
// screen's line does, between two looks at the picture, over the titles or in a level a player reaches.
struct SwitchScene {
    const char* level;
    int levelNumber;
    int look, after;  // the frames: the switch at look, the picture at after
    int width, height;
};
// The titles at 4.5 s, once the logo has slid to its place; the picture drawn two frames after the switch.
constexpr SwitchScene kTitlesScene = {"titles", LEVEL_TITLES, 68, 72, 640, 480};
// Chapter one's story level (level 2) at 3 s, its start fade long over; the picture drawn after the switch.
constexpr SwitchScene kStoryScene = {"c01_a", 2, 45, 47, 1024, 768};

class SampleWorldGraphicsSwitch : public MenuWindowRun<::testing::Test> {
protected:
    void TearDown() override {
        if (option_ >= 0) ZeWin32SetRenderOption(option_, optionWas_);
        MenuWindowRun<::testing::Test>::TearDown();
    }
    // Runs the scene; at its look frame keeps the picture in before (and calls look with it) and switches
    // the line labelled label; the picture at its after frame is picture (and after is called with it).
    void RunSwitching(const std::string& label, const std::function<void()>& look = {},
                      const std::function<void()>& after = {}, const SwitchScene& scene = kTitlesScene) {
        onFrame = [&](int frame) {
            if (frame == scene.after && after) {
                GlWindowReadBackBuffer();
                after();
            }
            if (frame != scene.look) return;
            GlWindowReadBackBuffer();
            before = WindowPicture(&width, &height);
            if (look) look();
            VideoMenusPrepare();
            for (int row = 0; row < VideoMenu.visibleCount; ++row)
                if (label == VideoMenuSwitchLabel(row)) option_ = VideoMenuSwitchOption(row);
            if (option_ < 0) return;
            optionWas_ = ZeWin32GetRenderOption(option_);
            ZeWin32SetRenderOption(option_, !optionWas_);
        };
        Run(scene.level, scene.levelNumber, scene.after + 2, scene.after, scene.width, scene.height, "", false);
        ASSERT_GE(option_, 0) << "the Graphics screen has no line \"" << label << "\"";
    }

    std::vector<uint32_t> before;
    int option_ = -1, optionWas_ = 0;
};

int Red(uint32_t p) { return p >> 16 & 0xFF; }
int Green(uint32_t p) { return p >> 8 & 0xFF; }
int Blue(uint32_t p) { return p & 0xFF; }
int Brightest(uint32_t p) { return std::max({Red(p), Green(p), Blue(p)}); }

// The mean over a picture's pixels of all three channels (0 to 255).
double MeanBrightness(const std::vector<uint32_t>& picture) {
    double sum = 0.0;
    for (uint32_t p : picture) sum += Red(p) + Green(p) + Blue(p);
    return picture.empty() ? 0.0 : sum / (3.0 * double(picture.size()));
}

// The share of the pixels that are brighter in one picture than in the other by more than a step in their
// brightest channel.
double BrighterShare(const std::vector<uint32_t>& picture, const std::vector<uint32_t>& other, int step) {
    if (picture.size() != other.size() || picture.empty()) return -1.0;
    size_t brighter = 0;
    for (size_t i = 0; i < picture.size(); ++i) brighter += Brightest(picture[i]) > Brightest(other[i]) + step;
    return double(brighter) / double(picture.size());
}

// The share of a picture's pixels just above the logo, over the grey backdrop, that a warm halo tints: the
// logo is the top of the gold (red and green far above blue) in the picture's upper part.
float HaloAboveTheLogo(const std::vector<uint32_t>& picture, int width, int height) {
    int top = height, left = width, right = -1;
    for (int y = 0; y < height * 2 / 3; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = picture[size_t(y) * width + x];
            if (Red(p) > 180 && Green(p) > 120 && Blue(p) * 2 < Green(p)) {
                top = std::min(top, y), left = std::min(left, x), right = std::max(right, x);
            }
        }
    if (right < left) return -1.0f;
    int tinted = 0, band = 0;
    for (int y = std::max(0, top - height / 48); y < top - 1; ++y)
        for (int x = left; x <= right; ++x, ++band) {
            const uint32_t p = picture[size_t(y) * width + x];
            if (Red(p) - Blue(p) > 24) ++tinted;
        }
    return band ? float(tinted) / band : -1.0f;
}

// Glow on, the logo's halo tints the backdrop above it; with the line "Glow" switched off it is gone.
TEST_F(SampleWorldGraphicsSwitch, GlowOffDrawsNoHalo) {
    ASSERT_NO_FATAL_FAILURE(RunSwitching(SampleTextOf(1230, 0)));
    const float on = HaloAboveTheLogo(before, width, height), off = HaloAboveTheLogo(picture, width, height);
    EXPECT_GT(on, 0.5f) << "glow on: the halo above the logo";
    EXPECT_GE(off, 0.0f) << "the logo is not in the picture";
    EXPECT_LT(off, 0.02f) << "glow off: a halo is drawn";
}

// In chapter one's story level, with the line "HDR" switched off the picture keeps its brightness (its mean
// within a twentieth of the mean with HDR on) and shows each pixel's lit colour as it is (each channel at
// most 1); what goes is the high range's glow, the halo round the bright characters, which brightened some
// of the picture with HDR on.
TEST_F(SampleWorldGraphicsSwitch, HdrOffKeepsTheBrightnessAndLosesOnlyTheGlow) {
    const int x = 512, y = 600;  // the floor before the player
    GlFloatPixel litOff{};
    uint32_t shownOff = 0;
    auto readOff = [&] {
        IDirect3DSurface9* scene = nullptr;
        ASSERT_NE(ZeHdrSceneImage(), nullptr);
        ZeHdrSceneImage()->GetSurfaceLevel(0, &scene);
        litOff = GlFloatTargetRead(scene, x, y);
        scene->Release();
        int w = 0, h = 0;
        shownOff = WindowPicture(&w, &h)[size_t(y) * w + x];
    };
    ASSERT_NO_FATAL_FAILURE(RunSwitching("HDR", {}, readOff, kStoryScene));
    const double on = MeanBrightness(before), off = MeanBrightness(picture);
    const double glow = BrighterShare(before, picture, 24), brighterOff = BrighterShare(picture, before, 24);
    const std::string seen = "mean " + std::to_string(on) + " with HDR, " + std::to_string(off) + " without; " +
                             std::to_string(glow * 100.0) + "% brighter with it, " + std::to_string(brighterOff * 100.0) +
                             "% without";
    EXPECT_NEAR(off, on, on * 0.05) << seen;
    EXPECT_GT(glow, 0.002) << "the high range's glow with HDR on: " << seen;
    EXPECT_LT(brighterOff, 0.01) << seen;
    const auto asLit = [](float c) { return int(std::min(c, 1.0f) * 255.0f + 0.5f); };
    EXPECT_NEAR(Red(shownOff), asLit(litOff.r), 6) << "HDR off: as lit, " << seen;
    EXPECT_NEAR(Green(shownOff), asLit(litOff.g), 6) << seen;
    EXPECT_NEAR(Blue(shownOff), asLit(litOff.b), 6) << seen;
}

// The share of the pixels whose brightest channel differs between two pictures by more than a step.
double ChangedShare(const std::vector<uint32_t>& picture, const std::vector<uint32_t>& other, int step) {
    if (picture.size() != other.size() || picture.empty()) return -1.0;
    size_t changed = 0;
    for (size_t i = 0; i < picture.size(); ++i) changed += std::abs(Brightest(picture[i]) - Brightest(other[i])) > step;
    return double(changed) / double(picture.size());
}

// Chapter one's story level has a reflective floor: with floor effects on, the characters standing on it show
// mirrored in it; with the line "Floor effects" switched off the floor shows no reflection, and the picture
// changes where the reflections were (more than a hundredth of it; the characters that move between the two
// looks change far less).
TEST_F(SampleWorldGraphicsSwitch, FloorEffectsOffDrawsNoReflection) {
    ASSERT_NO_FATAL_FAILURE(RunSwitching(SampleTextOf(1231, 0), {}, {}, kStoryScene));
    const double changed = ChangedShare(before, picture, 24);
    EXPECT_GT(changed, 0.01) << "the reflections went: " << changed * 100.0 << "% of the picture changed";
}

// The Graphics screen's lines by the sample world's English labels, every switch offered: each line switches
// the render option that the effect its label names reads (the glow's bloom, the shadow map, the specular
// variants, the kind-135 relief family, the floor path, the tone map). Headless.
TEST(SampleWorldGraphicsLabels, EachLineSwitchesTheEffectItsLabelNames) {
    std::vector<std::string> texts;
    texts.reserve(5);
    for (int id = 1230; id <= 1234; ++id) {
        texts.push_back(SampleTextOf(id, 0));
        GameTextTable[id] = texts.back().c_str();
    }
    for (int availability : {8, 12, 7, 9, 15, 17}) ZeWin32SetRenderOption(availability, 1);
    VideoMenusPrepare();
    const struct {
        const char* label;
        int option;
    } lines[] = {{"Bump maps", 4}, {"Glow", 1}, {"Shadows", 5}, {"Reflections", 3}, {"Floor effects", 16}, {"HDR", 18}};
    EXPECT_EQ(VideoMenu.visibleCount, 6);
    for (const auto& line : lines) {
        SCOPED_TRACE(line.label);
        int option = -1;
        for (int row = 0; row < VideoMenu.visibleCount; ++row)
            if (std::string(VideoMenuSwitchLabel(row)) == line.label) option = VideoMenuSwitchOption(row);
        EXPECT_EQ(option, line.option);
    }
    for (int id = 1230; id <= 1234; ++id) GameTextTable[id] = nullptr;
    ZeWin32RenderOptionsDefault();
}

INSTANTIATE_TEST_SUITE_P(Sizes, SampleWorldMenuWords,
                         ::testing::Values(WindowSize{"Window1024x768", 1024, 768}, WindowSize{"Window640x480", 640, 480}),
                         WindowSizeName);

}  // namespace
