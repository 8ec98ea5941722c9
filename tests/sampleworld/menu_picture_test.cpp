// The sample world's menus as a player sees them in the program's window (run under Xvfb by ctest, each
// case in a process of its own; skipped without a display), read back with OCR where the frame printed its
// lines: the title menu's six items at 1024 x 768 and at the smallest size the video menu offers, drawn as
// the program starts (with the glow and the floating-point frame).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/zetimer.h"
#include "engine/pc/pcapi.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zerndr.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zehdr.h"
#include "engine/render/zetext.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/gameservices.h"
#include "game/world/levelinfo.h"
#include "frontend/menus/apisave.h"
#include "frontend/menus/controlsetup.h"
#include "frontend/menus/menus.h"
#include "frontend/saves/savelayer.h"
#include "frontend/menus/videomenus.h"
#include "frontend/text/gametext.h"
#include "picture_fixture.h"
#include "picture_points.h"
#include "platform/input/input_null.h"
#include "support/flowrecorder.h"
#include "support/ocr.h"
#include "support/save_file.h"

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
    // and the box of the lines printed in it. onFrame, when set, is told of every frame on that level
    // (levelNumber -1: on every level).
    void Run(const char* level, int levelNumber, int frames, int lookFrame, int windowWidth, int windowHeight,
             const std::string& pads = "", bool linesPrinted = true) {
        PrintedBox printing;
        ZeTextSetListener(PrintedBox::Listen, &printing);
        FlowRecorder recorder;
        recorder.onStep = [&](const std::string& step, int value) {
            if (step != "Frame") return;
            framePrinted = &printing;
            const bool onLevel = levelNumber == -1 || CurrentLevel == levelNumber;
            if (onLevel && onFrame) onFrame(value);
            if (value == lookFrame && onLevel) {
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
        options.language = language;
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
        if (lookFrame < 0) return;  // the test looks for itself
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
    int language = 0;  // the language the runs play in
    const PrintedBox* framePrinted = nullptr;  // while onFrame runs: the lines of the frame it is told of
    std::vector<uint32_t> picture;
    int width = 0, height = 0;
    PrintedBox printed;
    std::string input;  // the last OCR input written
    std::string log;    // what the run reported
};

class SampleWorldMenuWords : public MenuWindowRun<::testing::TestWithParam<WindowSize>> {};
class SampleWorldVideoMenu : public MenuWindowRun<::testing::Test> {};
// Single looks at the menus over the titles, each run in a process of its own.
class SampleWorldMenuLook : public MenuWindowRun<::testing::Test> {};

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
enum { KEY_W = 0x11, KEY_S = 0x1F, KEY_D = 0x20, KEY_J = 0x24, KEY_G = 0x22 };

// A key pressed at a frame and let go at the next.
std::string Tap(int frame, int key) {
    return std::to_string(frame) + " key " + std::to_string(key) + " down\n" + std::to_string(frame + 1) + " key " +
           std::to_string(key) + " up\n";
}

// From 5 s of the titles (the items take input from 3 s of the title clock): down to Video and select; the
// frame after the last tap is returned.
int OpenVideo(std::string* pads) {
    int frame = 75;
    for (int i = 0; i < 4; ++i, frame += 3) *pads += Tap(frame, KEY_S);
    *pads += Tap(frame, KEY_J);
    return frame + 1;
}

// The Video list opens with its cursor on the size the game runs at, the one it marks "*": at 1024 x 768
// that line is the one lit in the cursor's colour, and it reads with its figures and the mark.
TEST_F(SampleWorldVideoMenu, TheListOpensOnTheCurrentSize) {
    ASSERT_OCR_AVAILABLE();
    std::string pads;
    const int look = OpenVideo(&pads) + 8;
    int openAtLook = -2;
    onFrame = [&](int f) {
        if (f == look) openAtLook = GameMenuOpenId();
    };
    Run("titles", LEVEL_TITLES, look + 2, look, 1024, 768, pads);
    EXPECT_EQ(openAtLook, MENU_ID_RESOLUTION);
    // The lit line among the sizes' lines.
    const int sizeTexts[] = {913, 914, 915, 916, 1250, 917, 918, 919, 920, 1251};
    const PrintedLine* lit = nullptr;
    int litLuma = -1, sizes = 0;
    for (int l = 0; l < printed.lineCount; ++l) {
        const PrintedLine& line = printed.lines[l];
        if (std::none_of(std::begin(sizeTexts), std::end(sizeTexts), [&](int id) { return SampleTextOf(id, 0) == line.text; }))
            continue;
        ++sizes;
        PrintedBox one;
        one.left = line.left, one.top = line.top, one.right = line.right, one.bottom = line.bottom;
        const int luma = BrightestLuma(picture, width, height, one.Pixels(width, height));
        if (luma > litLuma) litLuma = luma, lit = &line;
    }
    EXPECT_EQ(sizes, 5) << "the list's five sizes";
    ASSERT_NE(lit, nullptr) << "no size was printed";
    PrintedBox one;
    one.left = lit->left, one.top = lit->top, one.right = lit->right, one.bottom = lit->bottom;
    // One line, which holds no slash: the small font's 7 reads as one otherwise.
    OcrOptions line;
    line.pageMode = 7;
    line.blacklist = "/";
    input = ::testing::TempDir() + "ocr_video_lit_line.pgm";
    OcrWriteInput(picture, width, height, one.Pixels(width, height), line, input);
    const std::string read = OcrRead(picture, width, height, one.Pixels(width, height), line);
    EXPECT_TRUE(OcrHasFigure(read, "", "1024", "x 768 *", 2)) << read << "\n(input " << input << ")";
    EXPECT_TRUE(OcrHasFigure(read, "1024 x", "768", "*", 2)) << read << "\n(input " << input << ")";
}

// In a window (1024 x 768) on a virtual display, which lists one full-screen mode (its own size), the player
// opens Video from the title menu and chooses 640 x 480: the window takes the size (a window needs no mode of
// the display) and the question asks whether to keep it; keeping it (down, select), the window stays at
// 640 x 480, and nothing is reported as an error.
TEST_F(SampleWorldVideoMenu, InAWindowTheSizeIsTakenByTheWindowAndAskedAbout) {
    ASSERT_OCR_AVAILABLE();
    // Video opened; up from the current size to 640 x 480 and select; the question read; down to its second
    // item and select.
    std::string pads;
    int frame = OpenVideo(&pads) + 3;
    pads += Tap(frame, KEY_W);
    pads += Tap(frame += 3, KEY_W);
    pads += Tap(frame += 3, KEY_J);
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

int Red(uint32_t p) { return p >> 16 & 0xFF; }
int Green(uint32_t p) { return p >> 8 & 0xFF; }
int Blue(uint32_t p) { return p & 0xFF; }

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
    // A phrase a look reads: its words, and the figure among them (a slot's number) read exactly.
    struct Phrase {
        Phrase(const std::string& words, const std::string& figure = "", const std::string& after = "")
            : words(words), figure(figure), after(after) {}
        std::string words, figure, after;
        std::string Whole() const {
            return words + (figure.empty() ? "" : " " + figure) + (after.empty() ? "" : " " + after);
        }
    };
    struct Look {
        Look(int frame, const char* what) : frame(frame), what(what) {}
        int frame;
        const char* what;
        std::vector<Phrase> phrases;  // filled in at the look, from the texts the screen uses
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
    looks[1].phrases = {{text(SAVE_MSG_SLOT), "1"}, {text(SAVE_MSG_SLOT), "6"}, {text(SAVE_MSG_EMPTY)}};
    looks[2].phrases = {text(SAVE_MSG_CONFIRM_SAVE)};
    // The save's message, or its result once the save has run.
    looks[3].phrases = {looks[3].savedShown ? text(SAVE_MSG_SAVED) : text(SAVE_MSG_SAVING)};
    // The notice names the slot chosen, 1, where its text's format takes the number.
    const std::string notice = text(SAVE_MSG_AUTOSAVE_SLOT);
    const size_t number = notice.find("%i");
    ASSERT_NE(number, std::string::npos) << notice;
    const auto trimmed = [](std::string text) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text.substr(std::min(text.find_first_not_of(' '), text.size()));
    };
    looks[4].phrases = {{trimmed(notice.substr(0, number)), "1", trimmed(notice.substr(number + 2))}};
    looks[5].phrases = {{text(SAVE_MSG_SLOT), "1"}, {text(SAVE_MSG_PRESENT)}};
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
        for (const Phrase& phrase : look.phrases)
            EXPECT_TRUE(OcrHasFigure(read, phrase.words, phrase.figure, phrase.after, 2))
                << "\"" << phrase.Whole() << "\" not in:\n"
                << read << "\n(input " << input << ")";
    }
}


// --- The menus over the levels: the pause menu, its quit lines and the development menu ---

// Keys of player 1's default map that the menus take, by scan code.
enum { KEY_F1 = 0x3B, KEY_N = 0x31 /* the d-pad's right */, KEY_RIGHT_ARROW = 0xCD };
constexpr int kChapterOneStory = 2;  // "c01_a"

// Runs over the levels with keys pressed as the game gets to each place (a pads script puts the keys on
// the null input), each frame counted across the levels.
class SampleWorldLevelMenus : public MenuWindowRun<::testing::Test> {
protected:
    // A key down at a frame of the count and up at the next.
    void Tap(int at, int key) { taps_.push_back({at, key}); }
    // The count's frame and the keys of this frame; call first in onFrame.
    int Count() {
        ++count_;
        for (const auto& [at, key] : taps_) {
            if (count_ == at) PlatInputNullKeySet(key, 1);
            if (count_ == at + 1) PlatInputNullKeySet(key, 0);
        }
        if (CurrentLevel != level_) level_ = CurrentLevel, levelFrames_ = 0;
        ++levelFrames_;
        return count_;
    }
    // Whether the level plays: faded in, no menu, nothing leaving.
    bool Playing() const {
        return levelFrames_ > 30 && ScreenFade == -0.1f && NextLevel == -1 && GameMenuOpenId() == -1;
    }
    // Runs from the level named for at most frames at 1024 x 768.
    void RunLevels(const char* level, int frames) {
        Run(level, -1, frames, -1, 1024, 768, "# the test presses the keys\n");
    }
    // What OCR reads in the picture between the given normalised corners (page mode 6: a block of lines;
    // 7: one line).
    std::string ReadArea(const std::vector<uint32_t>& shown, float left, float top, float right, float bottom,
                         int pageMode = 6) {
        const OcrBox box = {std::max(0, int((left + 1.0f) * 0.5f * width)), std::max(0, int((1.0f - top) * 0.5f * height)),
                            std::min(width - 1, int((right + 1.0f) * 0.5f * width)),
                            std::min(height - 1, int((1.0f - bottom) * 0.5f * height))};
        OcrOptions options;
        options.pageMode = pageMode;
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        input = ::testing::TempDir() + "ocr_" + test->name() + "_" + std::to_string(reads_++) + ".pgm";
        OcrWriteInput(shown, width, height, box, options, input);
        return OcrRead(shown, width, height, box, options);
    }
    // What OCR reads where the picture's lines printed the text (one line, grown by a quarter line); "" when no
    // line printed it.
    std::string ReadPrinted(const std::vector<uint32_t>& shown, const PrintedBox& lines, const std::string& text) {
        for (int l = 0; l < lines.lineCount; ++l) {
            const PrintedLine& line = lines.lines[l];
            if (text != line.text) continue;
            const float pad = float(ZE_TEXT_LINE_PIXELS) * 0.25f / 480.0f * 2.0f;
            return ReadArea(shown, line.left - pad, line.top + pad, line.right + pad, line.bottom - pad, 7);
        }
        return "";
    }
    std::vector<uint32_t> Shown() {
        GlWindowReadBackBuffer();
        return WindowPicture(&width, &height);
    }

    int levelFrames_ = 0;

private:
    std::vector<std::pair<int, int>> taps_;
    int count_ = 0, level_ = -2, reads_ = 0;
};

// The pause menu's quit line in chapter one's story level and in the hub, and its question, say what the
// line does: in the level it goes to the hub, in the hub to the titles.
TEST_F(SampleWorldLevelMenus, TheQuitLinesSayWhereTheyGoAndGoThere) {
    ASSERT_OCR_AVAILABLE();
    struct Visit {
        int level;
        std::vector<uint32_t> pause, question;
        PrintedBox pauseLines, questionLines;  // what each picture printed, and where
    };
    std::vector<Visit> visits;
    int paused = -1, pauseOpen = -1, questionOpen = -1;
    onFrame = [&](int) {
        const int f = Count();
        if (visits.empty() || visits.back().level != CurrentLevel) {
            // Each level from its start: pause, down to the quit line, select, yes.
            visits.push_back({CurrentLevel, {}, {}, {}, {}});
            paused = pauseOpen = questionOpen = -1;
        }
        Visit& visit = visits.back();
        if (CurrentLevel == LEVEL_TITLES) {
            ZeD3DCoreRequestClose();
            return;
        }
        const int open = GameMenuOpenId();
        if (Playing() && paused < 0) Tap(paused = f + 1, KEY_F1);
        if (open == MENU_ID_PAUSE && pauseOpen < 0) {
            // Faded in after eight frames; then down to the quit line (the sixth) and select.
            pauseOpen = f;
            for (int i = 0; i < 5; ++i) Tap(f + 14 + 2 * i, KEY_S);
            Tap(f + 26, KEY_J);
        }
        if (pauseOpen >= 0 && f == pauseOpen + 12) visit.pause = Shown(), visit.pauseLines = *framePrinted;
        if (open == MENU_ID_QUIT && questionOpen < 0) {
            questionOpen = f;
            Tap(f + 14, KEY_W);  // up to "Yes"
            Tap(f + 17, KEY_J);
        }
        if (questionOpen >= 0 && f == questionOpen + 12) visit.question = Shown(), visit.questionLines = *framePrinted;
    };
    RunLevels("c01_a", 1500);
    std::vector<int> levels;
    for (const Visit& visit : visits) levels.push_back(visit.level);
    ASSERT_EQ(levels, (std::vector<int>{kChapterOneStory, LEVEL_HUB, LEVEL_TITLES})) << "the quit lines lead there";
    const struct {
        const char *line, *question;
    } says[2] = {{"Quit to the hub", "Quit to the hub?"}, {"Quit to the titles", "Quit to the titles?"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "chapter one's story level" : "the hub");
        ASSERT_FALSE(visits[i].pause.empty()) << "the pause menu never showed";
        ASSERT_FALSE(visits[i].question.empty()) << "the question never showed";
        EXPECT_EQ(SampleTextOf(i == 0 ? 55 : 716, 0), says[i].line);
        EXPECT_EQ(SampleTextOf(i == 0 ? 56 : 710, 0), says[i].question);
        // Each read where the menu printed the line, on the menu's panel: a wider box takes in the level,
        // whose light floor sets the threshold that the panel's blue lines fall under.
        const std::string line = ReadPrinted(visits[i].pause, visits[i].pauseLines, says[i].line);
        EXPECT_TRUE(OcrHasPhrase(line, says[i].line, 1)) << "\"" << says[i].line << "\" not in:\n" << line << "\n(input " << input << ")";
        const std::string question = ReadPrinted(visits[i].question, visits[i].questionLines, says[i].question);
        EXPECT_TRUE(OcrHasPhrase(question, says[i].question, 1))
            << "\"" << says[i].question << "\" not in:\n" << question << "\n(input " << input << ")";
    }
}

// The pause menu's panel is there from the menu's first frame: the backdrop around its lines is darker than
// in the frame before, when the level showed there.
TEST_F(SampleWorldLevelMenus, ThePauseMenusFirstFrameStandsOnItsPanel) {
    std::vector<uint32_t> before, first;
    PrintedBox firstLines;
    int paused = -1;
    onFrame = [&](int) {
        const int f = Count();
        if (!first.empty()) return;
        if (Playing() && paused < 0) Tap(paused = f + 1, KEY_F1);
        if (paused < 0 || f < paused) return;
        bool printedPause = false;
        for (int l = 0; l < framePrinted->lineCount; ++l)
            printedPause |= std::string(framePrinted->lines[l].text) == SampleTextOf(706, 0);
        if (!printedPause) {
            before = Shown();
            return;
        }
        first = Shown();
        firstLines = *framePrinted;
        ZeD3DCoreRequestClose();
    };
    RunLevels("c01_a", 600);
    ASSERT_FALSE(first.empty()) << "the pause menu never printed";
    ASSERT_FALSE(before.empty());
    float was = 0.0f, now = 0.0f;
    for (int l = 0; l < firstLines.lineCount; ++l) {
        was += BackdropAround(before, width, height, firstLines.lines[l]);
        now += BackdropAround(first, width, height, firstLines.lines[l]);
    }
    EXPECT_LT(now, was * 0.92f) << "around the first frame's lines: " << now / firstLines.lineCount
                                << ", the frame before: " << was / firstLines.lineCount;
}

// With the development menu offered, its twenty lines fit the 1024 x 768 window whole, with the cursor on its
// first line and on its last: every line lies inside the window and the last one reads on the screen.
TEST_F(SampleWorldLevelMenus, TheDevelopmentMenuFitsTheScreen) {
    ASSERT_OCR_AVAILABLE();
    struct Look {
        std::vector<uint32_t> picture;
        PrintedBox lines;
    } looks[2];
    int paused = -1, pauseOpen = -1, developmentOpen = -1;
    onFrame = [&](int) {
        const int f = Count();
        DebugMenuEnabled = 1;
        if (Playing() && paused < 0) Tap(paused = f + 1, KEY_F1);
        const int open = GameMenuOpenId();
        if (open == MENU_ID_PAUSE && pauseOpen < 0) {
            // Down to the seventh line, "TAMO Options", and select.
            pauseOpen = f;
            for (int i = 0; i < 6; ++i) Tap(f + 12 + 2 * i, KEY_S);
            Tap(f + 26, KEY_J);
        }
        if (open == MENU_ID_DEVELOPMENT && developmentOpen < 0) {
            developmentOpen = f;
            Tap(f + 14, KEY_W);  // up from the first line wraps to the last
        }
        for (int i = 0; i < 2; ++i)
            if (developmentOpen >= 0 && f == developmentOpen + 12 + 8 * i) {
                looks[i].picture = Shown();
                looks[i].lines = *framePrinted;
            }
        if (developmentOpen >= 0 && f == developmentOpen + 22) ZeD3DCoreRequestClose();
    };
    RunLevels("c01_a", 800);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "the cursor on the first line" : "the cursor on the last line");
        const Look& look = looks[i];
        ASSERT_FALSE(look.picture.empty()) << "the development menu never showed";
        EXPECT_GE(look.lines.lineCount, 20);
        for (int l = 0; l < look.lines.lineCount; ++l) {
            const PrintedLine& line = look.lines.lines[l];
            EXPECT_LE(line.top, 1.0f) << line.text;
            EXPECT_GE(line.bottom, -1.0f) << line.text;
        }
        // The first lines, at the top where the HUD prints its counters while the game is paused, and the
        // last, at the bottom, each read where it was printed.
        for (const char* text : {"Go To Scene", "Go To Level", "Go To Door", "Buy All Shop Characters"}) {
            const PrintedLine* printedLine = nullptr;
            for (int l = 0; l < look.lines.lineCount; ++l)
                if (std::string(look.lines.lines[l].text) == text) printedLine = &look.lines.lines[l];
            ASSERT_NE(printedLine, nullptr) << text;
            const float pad = 0.02f;
            const std::string read = ReadArea(look.picture, printedLine->left - pad, printedLine->top + pad,
                                              printedLine->right + pad, printedLine->bottom - pad, 7);
            EXPECT_TRUE(OcrHasPhrase(read, text, 2)) << read << "\n(input " << input << ")";
        }
    }
}

// --- The title menu's cursor ---

// The luminance that the brightest of a line's pixels reach (the 98th percentile over its box): what its text
// shows at, whatever it stands on.
float LineLuminance(const std::vector<uint32_t>& picture, int width, int height, const PrintedLine& line) {
    const int left = std::max(0, int((line.left + 1.0f) * 0.5f * width));
    const int right = std::min(width - 1, int((line.right + 1.0f) * 0.5f * width));
    const int top = std::max(0, int((1.0f - line.top) * 0.5f * height));
    const int bottom = std::min(height - 1, int((1.0f - line.bottom) * 0.5f * height));
    std::vector<float> values;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const uint32_t p = picture[size_t(y) * width + x];
            values.push_back(0.2126f * float(p >> 16 & 0xFF) + 0.7152f * float(p >> 8 & 0xFF) + 0.0722f * float(p & 0xFF));
        }
    if (values.empty()) return 0.0f;
    std::sort(values.begin(), values.end());
    return values[size_t(float(values.size() - 1) * 0.98f)];
}

// Through its blink the title menu's current item ("New Game" on a fresh user folder) reads at least as
// bright as the items around it on the panel.
TEST_F(SampleWorldMenuLook, TheTitleCursorReadsAsBrightAsTheItemsThroughItsBlink) {
    std::vector<std::pair<float, float>> frames;  // the current line's luminance and the next one's
    onFrame = [&](int f) {
        if (f < TITLE_LOOK_FRAME || f >= TITLE_LOOK_FRAME + 12) return;
        GlWindowReadBackBuffer();
        const std::vector<uint32_t> shown = WindowPicture(&width, &height);
        float current = -1.0f, other = -1.0f;
        for (int l = 0; l < framePrinted->lineCount; ++l) {
            const PrintedLine& line = framePrinted->lines[l];
            if (std::string(line.text) == SampleTextOf(701, 0)) current = LineLuminance(shown, width, height, line);
            if (std::string(line.text) == SampleTextOf(757, 0)) other = LineLuminance(shown, width, height, line);
        }
        if (current >= 0.0f && other >= 0.0f) frames.push_back({current, other});
    };
    Run("titles", LEVEL_TITLES, TITLE_LOOK_FRAME + 14, TITLE_LOOK_FRAME, 1024, 768);
    // Twelve frames of 1/15 s: four blinks of the cursor.
    EXPECT_EQ(frames.size(), 12u) << "the items were not shown";
    std::ostringstream seen;
    for (const auto& [current, other] : frames) seen << ' ' << int(current) << '/' << int(other);
    int dimmer = 0;
    for (const auto& [current, other] : frames) dimmer += current < other - 8.0f;
    EXPECT_EQ(dimmer, 0) << "the cursor's line against the next one, frame by frame:" << seen.str();
}

// --- The controls screen ---

// The controls screen as it opens on the program's own maps, drawn into the window at 1024 x 768: player 1's
// pause (START/PAUSE, the last row) reads F1; right arrow, and player 2's reads F2.
TEST_F(SampleWorldMenuLook, TheControlsScreenShowsEachPlayersOwnPauseKey) {
    ASSERT_OCR_AVAILABLE();
    std::vector<uint32_t> shown[2];
    onFrame = [&](int f) {
        if (f != TITLE_LOOK_FRAME) return;
        // The passes the screen's own loop makes: input, step, draw, present.
        static ControlScreen screen;
        ASSERT_EQ(ControlSetupEnter(&screen, 0), 1);
        const auto pass = [&](uint32_t ms) {
            ControlSetupInput(&screen);
            ControlSetupStep(&screen, ms);
            if (ZeRndrBeginFrame(1)) {
                ZeRndrClear(15, 0u, 1.0f);
                ControlSetupDraw(&screen);
                ZeRndrEndFrame();
            }
            ZeRndrPresentFrame(1);
        };
        for (int player = 0; player < 2; ++player) {
            if (player == 1) {
                PlatInputNullKeySet(KEY_RIGHT_ARROW, 1);
                pass(16);
                PlatInputNullKeySet(KEY_RIGHT_ARROW, 0);
            }
            pass(2000);
            pass(16);
            GlWindowReadBackBuffer();
            shown[player] = WindowPicture(&width, &height);
        }
        ControlSetupLeave(&screen);
    };
    Run("titles", LEVEL_TITLES, TITLE_LOOK_FRAME + 2, TITLE_LOOK_FRAME, 1024, 768, "# the test presses the keys\n");
    const char* keys[2] = {"F1", "F2"};
    std::string reads[2];
    for (int player = 0; player < 2; ++player) {
        SCOPED_TRACE(player == 0 ? "player 1" : "player 2");
        ASSERT_FALSE(shown[player].empty());
        // The last row, at 0.2 - 10 x 0.08; its binding printed up to 0.85 from the right.
        const float y = 0.2f - 10 * 0.08f;
        const OcrBox box = {int(1.55f * 0.5f * width), int((1.0f - y - 0.05f) * 0.5f * height), int(1.9f * 0.5f * width),
                            int((1.0f - y + 0.05f) * 0.5f * height)};
        OcrOptions line;
        line.pageMode = 7;
        line.scale = 3;
        // A function key's name is a capital and digits: tesseract reads this font's 1 as an l, or an I, unless
        // it may not.
        line.blacklist = "abcdefghijklmnopqrstuvwxyzI|!";
        reads[player] = OcrRead(shown[player], width, height, box, line);
        input = ::testing::TempDir() + "ocr_pause_key_" + std::to_string(player) + ".pgm";
        OcrWriteInput(shown[player], width, height, box, line, input);
        EXPECT_TRUE(OcrHasFigure(reads[player], "", keys[player]))
            << "read \"" << reads[player] << "\" (input " << input << ")";
    }
    EXPECT_NE(reads[0], reads[1]) << "both players' pause reads \"" << reads[0] << "\"";
}

// The frames in which each slot's label shows the cursor's cyan (the labels are magenta; the one under the
// cursor blinks cyan).
struct SlotCursor {
    int frames[SAVE_SLOT_COUNT] = {};

    void Frame(const std::vector<uint32_t>& picture, int width, int height) {
        for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
            const float x = SaveSlotX(slot), y = -0.5f;
            int cyan = 0;
            for (int row = int((1.0f - y - 0.06f) * 0.5f * height); row <= int((1.0f - y + 0.06f) * 0.5f * height); ++row)
                for (int column = int((x + 1.0f - 0.14f) * 0.5f * width); column <= int((x + 1.0f + 0.14f) * 0.5f * width);
                     ++column) {
                    const uint32_t p = picture[size_t(row) * width + column];
                    cyan += Red(p) < 100 && Green(p) > 150 && Blue(p) > 150;
                }
            frames[slot] += cyan > 3;
        }
    }
    // Whether the cursor showed on that slot alone.
    ::testing::AssertionResult OnlyOn(int chosen) const {
        std::ostringstream counts;
        bool only = frames[chosen] > 0;
        for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
            counts << ' ' << frames[slot];
            only &= slot == chosen || frames[slot] == 0;
        }
        if (only) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "frames with the cursor on each slot:" << counts.str() << ", wanted slot "
                                             << chosen + 1 << " alone";
    }
};

// Autosave on slot 4 (a game saved or loaded there): the save screen, opened as the status screen opens it,
// starts on slot 4; saving there again shows "Game Saved" and then the game goes on where it was (here the
// title menu) without a press; the load screen starts on slot 4 too.
TEST_F(SampleWorldSaveScreens, TheSlotsStartOnTheSlotInUseAndTheGameGoesOnAfterTheSave) {
    ASSERT_OCR_AVAILABLE();
    // The save screen at 100; from 120 right to slot 4 (wherever the cursor started), select, up to "Yes"
    // and select; the load screen once the save is over.
    std::vector<std::pair<int, int>> taps;  // frame, key
    SlotCursor saveCursor, loadCursor;
    std::vector<uint32_t> after;
    PrintedBox afterLines;
    int openAfter = -2;
    bool savedShown = false;
    onFrame = [&](int f) {
        if (f == 100) {
            SaveLayer.autosaveSwitch = 1;
            SaveLayer.autosaveSlot = 3;
            GameMenuPush(1000, -1);
        }
        if (f > 101 && f < 118) {
            GlWindowReadBackBuffer();
            saveCursor.Frame(WindowPicture(&width, &height), width, height);
        }
        if (f == 120 && GameMenuCurrentLevel()) {
            int at = f;
            for (int column = GameMenuCurrentLevel()->column; column < 3; ++column, at += 4) taps.push_back({at, KEY_N});
            taps.push_back({at + 4, KEY_J});
            taps.push_back({at + 18, KEY_W});
            taps.push_back({at + 22, KEY_J});
        }
        for (const auto& [at, key] : taps) {
            if (f == at) PlatInputNullKeySet(key, 1);
            if (f == at + 1) PlatInputNullKeySet(key, 0);
        }
        for (int l = 0; l < framePrinted->lineCount; ++l)
            savedShown |= std::string(framePrinted->lines[l].text) == SaveMenuMessageTable[SAVE_MSG_SAVED];
        if (f == 380) {
            GlWindowReadBackBuffer();
            after = WindowPicture(&width, &height);
            afterLines = *framePrinted;
            openAfter = GameMenuOpenId();
            GameMenuPush(1012, -1);
        }
        if (f > 382 && f < 398) {
            GlWindowReadBackBuffer();
            loadCursor.Frame(WindowPicture(&width, &height), width, height);
        }
    };
    Run("titles", LEVEL_TITLES, 400, 398, 1024, 768, "# the test presses the keys\n");
    EXPECT_TRUE(saveCursor.OnlyOn(3)) << "the save screen";
    EXPECT_TRUE(savedShown) << "\"Game Saved\" was not shown";
    EXPECT_TRUE(std::filesystem::exists(user.Path() + "/tqv_3")) << "slot 4's save";
    // After the save: the title menu, not the slots.
    EXPECT_EQ(openAfter, MENU_ID_TITLE);
    picture = after;
    printed = afterLines;
    const std::string read = Read();
    EXPECT_TRUE(OcrHasPhrase(read, SampleTextOf(701, 0), 1)) << read << "\n(input " << input << ")";
    EXPECT_FALSE(OcrHasPhrase(read, SaveMenuMessageTable[SAVE_MSG_SAVE_TITLE], 2)) << read;
    EXPECT_TRUE(loadCursor.OnlyOn(3)) << "the load screen";
}

// Whether OCR read a slot's label: the slot word within a letter or two, the slot's number exactly.
::testing::AssertionResult LabelRead(const std::string& read, const std::string& word, int number) {
    std::string rest = read;
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
    const size_t blank = rest.find_last_of(" \n");
    const std::string figure = blank == std::string::npos ? rest : rest.substr(blank + 1);
    const std::string words = blank == std::string::npos ? "" : rest.substr(0, blank);
    if (figure == std::to_string(number) && OcrHasPhrase(words, word, 2)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "read \"" << read << "\" for \"" << word << " " << number << "\"";
}

// The one line OCR reads where a frame printed the text (grown by a quarter line); "" when no line printed
// it. Its input is kept in the test framework's temporary folder.
std::string ReadLine(const std::vector<uint32_t>& picture, int width, int height, const PrintedBox& lines,
                     const std::string& text, const OcrOptions& options, const std::string& name) {
    for (int l = 0; l < lines.lineCount; ++l) {
        const PrintedLine& line = lines.lines[l];
        if (text != line.text) continue;
        PrintedBox one;
        one.left = line.left, one.top = line.top, one.right = line.right, one.bottom = line.bottom;
        const OcrBox box = one.Pixels(width, height);
        OcrWriteInput(picture, width, height, box, options, ::testing::TempDir() + "ocr_" + name + ".pgm");
        return OcrRead(picture, width, height, box, options);
    }
    return "";
}

// The save and load screens in French, as a player who chose French meets them over the titles: Load Game
// with nothing saved, the save screen's slots, its question, its progress and result, the autosave notice,
// the load screen's slots and question, and the load's progress and result. Every word is read with OCR
// and compared with the French texts the sample world ships; the slots' numbers are read exactly.
TEST_F(SampleWorldSaveScreens, TheFrenchScreensReadInFrench) {
    ASSERT_OCR_AVAILABLE();
    constexpr int FRENCH = 1;
    language = FRENCH;
    const auto french = [](int id) { return SampleTextOf(id, FRENCH); };
    struct FrenchLook {
        const char* what;
        int open;                 // the screen that should be up
        std::vector<int> texts;   // the text ids read on it
        bool slots;               // the six slot labels are read too
        std::string notice;       // a formatted line read on it
        Look look{-1, ""};
    };
    FrenchLook looks[] = {
        {"no saves", 1005, {1181, 728}, false, ""},
        {"save slots", 1000, {758, 753, 728}, true, ""},
        {"confirm save", 1008, {758, 766, 717, 721}, false, ""},
        {"saving", 1009, {758, 794}, false, ""},
        {"saved", 1009, {758, 775}, false, ""},
        {"autosave notice", 1010, {837}, false, ""},
        {"load slots", 1012, {757, 839, 753, 728}, true, ""},
        {"confirm load", 1013, {757, 765, 717, 721}, false, ""},
        {"loading", 1014, {757, 835}, false, ""},
        {"loaded", 1014, {757, 774}, false, ""},
    };
    char notice[256];
    snprintf(notice, sizeof notice, french(1246).c_str(), 1);
    looks[5].notice = notice;
    // Load Game on the titles (down, select) finds nothing saved; select closes it. The save screen (opened
    // as the status screen's offer opens it): select on slot 1, up to "Oui", select; the notice once the
    // save has run, closed as its OK closes it; the load screen, select on slot 1, up to "Oui", select.
    std::vector<std::pair<int, int>> taps = {{75, KEY_S}, {78, KEY_J}, {100, KEY_J}, {130, KEY_J}, {143, KEY_W},
                                             {146, KEY_J}};
    int savedAt = -1, noticeAt = -1, loadingAt = -1, loadedAt = -1;
    // Keeps look index at the frame after (by) a moment of the run, once that moment has come (>= 0).
    const auto keep = [&](int index, int f, int moment, int after) {
        if (moment >= 0 && f == moment + after && looks[index].look.picture.empty()) Keep(&looks[index].look);
    };
    onFrame = [&](int f) {
        for (const auto& [at, key] : taps) {
            if (f == at) PlatInputNullKeySet(key, 1);
            if (f == at + 1) PlatInputNullKeySet(key, 0);
        }
        if (f == 110) GameMenuPush(1000, 0);
        const int open = GameMenuOpenId();
        if (open == 1009 && savedAt < 0 && !SaveLayer.saveRequested && !SaveLayer.saveRunning && SaveLayer.saveBusy <= 0.0f)
            savedAt = f;
        if (open == 1010 && noticeAt < 0) {
            noticeAt = f;
            const int at = f + 25;
            taps.insert(taps.end(), {{f + 20, KEY_J}, {at + 15, KEY_J}, {at + 25, KEY_W}, {at + 28, KEY_J}});
        }
        if (noticeAt >= 0 && f == noticeAt + 25) GameMenuPush(1012, -1);
        if (open == 1014 && loadingAt < 0) loadingAt = f;
        if (open == 1014 && loadedAt < 0 && !SaveLayer.loadRequested && !SaveLayer.loadRunning && SaveLayer.loadBusy <= 0.0f)
            loadedAt = f;
        keep(0, f, 0, 95);
        keep(1, f, 0, 125);
        keep(2, f, 0, 140);
        keep(3, f, 0, 148);
        keep(4, f, savedAt, 8);  // a result fades in afresh
        keep(5, f, noticeAt, 15);
        keep(6, f, noticeAt, 37);
        keep(7, f, noticeAt, 47);
        keep(8, f, loadingAt, 2);
        keep(9, f, loadedAt, 8);
        if (!looks[9].look.picture.empty()) ZeD3DCoreRequestClose();
    };
    Run("titles", LEVEL_TITLES, 700, -1, 1024, 768, "# the test presses the keys\n");
    width = 1024, height = 768;  // the window's size, which the looks were read back at
    for (FrenchLook& entry : looks) {
        SCOPED_TRACE(entry.what);
        Look& look = entry.look;
        ASSERT_FALSE(look.picture.empty()) << "never shown";
        EXPECT_EQ(look.open, entry.open);
        picture = look.picture;
        printed = look.lines;
        const std::string read = Read();
        for (int id : entry.texts) {
            EXPECT_FALSE(french(id).empty()) << "the sample world has no French text " << id;
            EXPECT_TRUE(OcrHasPhrase(read, french(id), 2))
                << "text " << id << " \"" << french(id) << "\" not in:\n" << read << "\n(input " << input << ")";
        }
        if (!entry.notice.empty()) {
            EXPECT_TRUE(OcrHasPhrase(read, entry.notice, 3)) << "\"" << entry.notice << "\" not in:\n" << read;
        }
        if (!entry.slots) continue;
        // Each label alone, as one line; the font's 1 would read as an l or an I where these may be read.
        OcrOptions line;
        line.pageMode = 7;
        line.blacklist = "lI|!";
        for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
            const std::string label = french(838) + " " + std::to_string(slot + 1);
            const std::string labelRead = ReadLine(look.picture, width, height, look.lines, label, line,
                                                   std::string(entry.what) + "_" + std::to_string(slot + 1));
            EXPECT_TRUE(LabelRead(labelRead, french(838), slot + 1)) << "slot " << slot + 1;
        }
    }
}

// The slots' states, left to right, as the lists read them in a language: a save, a save cut short, none,
// a save whose block no longer matches its checksum, none, none. The damaged slot cannot be chosen: the
// player who moves to it and selects it stays on the list, which still reads the same.
class SampleWorldDamagedSlot : public MenuWindowRun<::testing::TestWithParam<int>> {};

TEST_P(SampleWorldDamagedSlot, TheLoadListMarksASlotThatWouldNotLoadAndRefusesIt) {
    ASSERT_OCR_AVAILABLE();
    language = GetParam();
    // A save of the game's state block (its bytes do not matter to the list), and two damaged copies.
    const SaveFileImage good = SaveFileWrite(std::string(sizeof GameState, '\x05'), 1);
    std::string flipped = good.bytes;
    flipped[good.fields.at("block") + 40] ^= 0x10;
    const std::string files[SAVE_SLOT_COUNT] = {good.bytes, good.bytes.substr(0, 100), "", flipped, "", ""};
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot)
        if (!files[slot].empty()) user.Write("tqv_" + std::to_string(slot), files[slot]);
    const int present = 839, damaged = 840, empty = 753;
    const int states[SAVE_SLOT_COUNT] = {present, damaged, empty, damaged, empty, empty};
    // The list opens on slot 1, the slot saved last; right to slot 2 (damaged) and select it.
    constexpr int kLook = 85, kPicked = 100;
    const std::string pads = Tap(88, KEY_D) + Tap(92, KEY_J);
    int openAtLook = -2, openAfterPick = -2, columnAfterPick = -1;
    std::vector<uint32_t> afterPick;
    PrintedBox afterPickLines;
    onFrame = [&](int f) {
        if (f == 70) GameMenuPush(1012, -1);
        if (f == kLook) openAtLook = GameMenuOpenId();
        if (f == kPicked) {
            openAfterPick = GameMenuOpenId();
            if (const GameMenuLevel* level = GameMenuCurrentLevel()) columnAfterPick = level->column;
            GlWindowReadBackBuffer();
            afterPick = WindowPicture(&width, &height);
            afterPickLines = *framePrinted;
        }
    };
    Run("titles", LEVEL_TITLES, kPicked + 2, kLook, 1024, 768, pads);
    EXPECT_EQ(openAtLook, 1012);
    // The row of states is one of the lines OCR reads on the panel.
    std::string expected;
    for (int state : states) {
        EXPECT_FALSE(SampleTextOf(state, language).empty()) << "the sample world has no text " << state;
        expected += (expected.empty() ? "" : " ") + SampleTextOf(state, language);
    }
    const auto statesRowRead = [&](const std::string& read) {
        int nearest = int(expected.size());
        size_t start = 0;
        while (start <= read.size()) {
            const size_t end = std::min(read.find('\n', start), read.size());
            nearest = std::min(nearest, OcrEditDistance(read.substr(start, end - start), expected));
            start = end + 1;
        }
        return nearest <= 3;
    };
    const std::string read = Read();
    EXPECT_TRUE(statesRowRead(read)) << "no line reads \"" << expected << "\" in:\n" << read << "\n(input " << input << ")";
    // Picked, the damaged slot asks nothing: the list stays, on the slot, and reads as before.
    EXPECT_EQ(columnAfterPick, 1) << "the cursor moved to slot 2";
    EXPECT_EQ(openAfterPick, 1012) << "the damaged slot was taken";
    ASSERT_FALSE(afterPick.empty());
    picture = afterPick;
    printed = afterPickLines;
    const std::string readAfter = Read();
    EXPECT_TRUE(statesRowRead(readAfter)) << "the list is gone:\n" << readAfter << "\n(input " << input << ")";
    EXPECT_FALSE(OcrHasPhrase(readAfter, SaveMenuMessageTable[SAVE_MSG_CONFIRM_LOAD], 2))
        << readAfter << "\n(input " << input << ")";
    // The list read the files and wrote nothing.
    for (int slot = 0; slot < SAVE_SLOT_COUNT; ++slot)
        if (!files[slot].empty()) {
            EXPECT_EQ(TempDir::Read(user.File("tqv_" + std::to_string(slot))), files[slot]) << "slot " << slot + 1;
        }
}

INSTANTIATE_TEST_SUITE_P(Languages, SampleWorldDamagedSlot, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == 0 ? "English" : "French");
                         });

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
// The dogfight (level 86, one of the levels that draw the shadow map) at 0.8 s, its fade over and its
// fighters still far down the course.
constexpr SwitchScene kDogfightScene = {"c12_dogfight", 86, 12, 14, 1024, 768};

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
// of the picture with HDR on. The level's lit materials show the colours its data gives them: the wall
// across the far end is the story level's dark blue.
TEST_F(SampleWorldGraphicsSwitch, HdrOffKeepsTheBrightnessAndLosesOnlyTheGlow) {
    const int x = 512, y = 600;  // the floor before the player
    GlFloatPixel litOff{};
    uint32_t shownOff = 0;
    std::vector<uint32_t> wallOff;  // the pixels round a point high on the wall, right of the HUD's middle
    auto readOff = [&] {
        IDirect3DSurface9* scene = nullptr;
        ASSERT_NE(ZeHdrSceneImage(), nullptr);
        ZeHdrSceneImage()->GetSurfaceLevel(0, &scene);
        litOff = GlFloatTargetRead(scene, x, y);
        scene->Release();
        int w = 0, h = 0;
        const std::vector<uint32_t> shown = WindowPicture(&w, &h);
        shownOff = shown[size_t(y) * w + x];
        int wx = 0, wy = 0;
        const ZeVec3 wall = {STORY.floorHalf / 2.0f, STORY.wallHeight * 0.8f, STORY.wallZ - 0.01f};
        ASSERT_TRUE(WindowPoint(wall, &wx, &wy) && wx >= 2 && wy >= 2 && wx < w - 2 && wy < h - 2)
            << "the wall is not in view (" << wx << "," << wy << ")";
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) wallOff.push_back(shown[size_t(wy + dy) * w + wx + dx]);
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
    const uint32_t wall = STORY.wallColour;
    std::string offColour;
    for (uint32_t p : wallOff)
        if (std::abs(Red(p) - Red(wall)) > 3 || std::abs(Green(p) - Green(wall)) > 3 ||
            std::abs(Blue(p) - Blue(wall)) > 3)
            offColour += " " + Describe({Red(p), Green(p), Blue(p)});
    EXPECT_FALSE(wallOff.empty());
    EXPECT_EQ(offColour, "") << "HDR off, the wall's pixels not its colour "
                             << Describe({Red(wall), Green(wall), Blue(wall)});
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

// The share of the pixels that are near black in one picture (their brightest channel below 48) and lit in
// the other (brighter by more than half the range).
double BlackedShare(const std::vector<uint32_t>& picture, const std::vector<uint32_t>& other) {
    if (picture.size() != other.size() || picture.empty()) return -1.0;
    size_t blacked = 0;
    for (size_t i = 0; i < picture.size(); ++i)
        blacked += Brightest(picture[i]) < 48 && Brightest(other[i]) > Brightest(picture[i]) + 128;
    return double(blacked) / double(picture.size());
}

// In the dogfight, as the level starts, something stands in the shadow light's reach in the camera's view:
// with shadows on its shadow blacks out the floor by it; with the line "Shadows" switched off that floor is
// lit. The shadow covers more than a two-thousandth of the picture (some 500 pixels of the window); the
// motion of the camera and of the far fighters between the two looks blacks out next to nothing the other
// way.
TEST_F(SampleWorldGraphicsSwitch, ShadowsOffDrawsNoShadow) {
    ASSERT_NO_FATAL_FAILURE(RunSwitching(SampleTextOf(1233, 0), {}, {}, kDogfightScene));
    const double shadow = BlackedShare(before, picture), blackedOff = BlackedShare(picture, before);
    EXPECT_GT(shadow, 0.0005) << "no shadow went: " << shadow * 100.0 << "% of the picture was black and is lit";
    EXPECT_LT(blackedOff, 0.0001) << blackedOff * 100.0 << "% of the picture was lit and is black";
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
