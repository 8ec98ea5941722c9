// The game's front door as a player meets it in the program's window (run under Xvfb by ctest, each case in
// a process of its own; skipped without a display), read back with OCR: the language list's heading, F9
// pressed while the start-up runs, the video menu's question answered at once, the question a save folder
// that cannot be written asks, and a data folder that holds nothing of the game.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/zetimer.h"
#include "engine/pc/pcapi.h"
#include "frontend/menus/apisave.h"
#include "frontend/menus/menus.h"
#include "frontend/menus/startup.h"
#include "frontend/menus/videomenus.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levelinfo.h"
#include "picture_fixture.h"
#include "picture_points.h"
#include "platform/input/input_null.h"
#include "support/flowrecorder.h"
#include "support/ocr.h"

namespace {

// The runs step 1/15 s a frame, in a window of the program's default size.
constexpr float STEP = 1.0f / 15.0f;
constexpr int kWidth = 1024, kHeight = 768;

// Keys of player 1's default map, by scan code, and the editors' key.
enum { KEY_W = 0x11, KEY_S = 0x1F, KEY_J = 0x24, KEY_F9 = 0x43 };

// A key pressed at a frame and let go at the next.
std::string Tap(int frame, int key) {
    return std::to_string(frame) + " key " + std::to_string(key) + " down\n" + std::to_string(frame + 1) + " key " +
           std::to_string(key) + " up\n";
}

// The blank-separated words of a text.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find(' ', at);
        const std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!word.empty() && word != "/") words.push_back(word);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return words;
}

// The text without its blanks: OCR may read a gap between two close letters as one.
std::string WithoutBlanks(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\t') out += c;
    return out;
}

// The lines a frame printed, each with its box (normalised, y up), for the test to find one by its start.
struct PrintedLines {
    struct Line {
        std::string text;
        PrintedText box;
    };
    std::vector<Line> lines;

    static void Listen(const char* text, float x, float y, float scale, int flags, int red, int green, int blue,
                       int alpha, void* user) {
        PrintedLines* printed = static_cast<PrintedLines*>(user);
        if (alpha <= 0 || flags != 0 || !text[0]) return;
        Line line{text, {}};
        line.box.text = text;
        PrintedText::Listen(text, x, y, scale, flags, red, green, blue, alpha, &line.box);
        printed->lines.push_back(line);
    }
    // The first line that starts with the text, or null.
    const PrintedText* Starting(const std::string& start) const {
        for (const Line& line : lines)
            if (line.text.rfind(start, 0) == 0) return &line.box;
        return nullptr;
    }
};

class SampleWorldFrontDoor : public SampleWorldWindowTest<> {
protected:
    GameRunOptions Options(int frames, const char* level) const {
        GameRunOptions options = WindowRun(frames, level);
        options.windowWidth = kWidth;
        options.windowHeight = kHeight;
        options.step = STEP;
        return options;
    }
    // Keeps the picture presented last.
    void Take() {
        GlWindowReadBackBuffer();
        picture = WindowPicture(&width, &height);
    }
    // What OCR reads in the box of the kept picture; the input it was given is kept in the test framework's
    // temporary folder, named in a failure's message.
    std::string Read(const OcrBox& box, const char* what, const OcrOptions& options = {}) {
        input = ::testing::TempDir() + "ocr_front_door_" + what + ".pgm";
        OcrWriteInput(picture, width, height, box, options, input);
        return OcrRead(picture, width, height, box, options);
    }

    std::vector<uint32_t> picture;
    int width = 0, height = 0;
    std::string input;
};

// On a fresh user folder, with no language given, the start-up shows the language list: above its first row
// a heading says what the list is for, in the words the data give it (the same in every language's file,
// since no language is chosen yet).
TEST_F(SampleWorldFrontDoor, TheLanguageListSaysWhatItIsFor) {
    ASSERT_OCR_AVAILABLE();
    PrintedText firstRow;
    firstRow.text = SampleTextOf(2, 0);  // the first row's language name
    ZeTextSetListener(PrintedText::Listen, &firstRow);
    OcrBox above{};
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "StartupPass") return;
        // The lines listened to are those of the picture presented last.
        if (picture.empty() && StartupSequence.state == STARTUP_LANGUAGES && StartupSequence.q >= 1.0f &&
            !firstRow.Empty()) {
            Take();
            const OcrBox row = firstRow.Pixels(width, height);
            above = {0, 0, width - 1, row.top - 1};
            ze_quit_flag = 1;
        }
        firstRow.Clear();
    };
    ReportCapture capture;
    GameRunOptions options = Options(200, nullptr);
    options.currentLevel = -1;
    EXPECT_EQ(RunGameHeadless(options), 0) << capture.All();
    ZeTextSetListener(nullptr, nullptr);
    ASSERT_FALSE(picture.empty()) << "the language list was not shown";
    ASSERT_GT(above.bottom, 0) << "the list's first row is at the top of the screen";
    const std::string read = Read(above, "heading");
    const std::string heading = SampleTextOf(1, 0);
    ASSERT_FALSE(heading.empty());
    for (const std::string& word : Words(heading))
        EXPECT_TRUE(OcrHasPhrase(read, word)) << "\"" << word << "\" not above the list:\n" << read << "\n(input " << input << ")";
}

// F9 tapped again and again while the start-up screens run, and pressed while the titles load: the title
// screen comes up with its logo, and the editors' chooser is never opened over it.
TEST_F(SampleWorldFrontDoor, F9DuringTheStartUpOpensNoEditorsOverTheTitles) {
    constexpr int kLook = 30;  // 2 s into the titles: the logo has come in, the menu not yet
    int editorsSeen = 0;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "StartupPass") PlatInputNullKeySet(KEY_F9, value % 6 == 0);
        if (step == "StartupState" && value == STARTUP_DONE) PlatInputNullKeySet(KEY_F9, 0);
        // Down while the titles load: their first frame reads a new press.
        if (step == "LevelStart" && value == LEVEL_TITLES) PlatInputNullKeySet(KEY_F9, 1);
        if (step == "EditorsOpen") ++editorsSeen;
        if (step != "Frame" || CurrentLevel != LEVEL_TITLES) return;
        if (value == 2) PlatInputNullKeySet(KEY_F9, 0);
        if (EditorOpen) ++editorsSeen;
        if (value == kLook) Take();
        if (value == kLook + 2) ZeWindowCloseRequest();  // the run ends a little after the look
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the key is set as the run goes
    GameRunOptions options = Options(600, nullptr);  // a bound: the start-up takes some 110 frames
    options.currentLevel = -1;
    options.language = 0;
    options.padsFile = pads.c_str();
    EXPECT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_FALSE(picture.empty()) << "the titles were not reached";
    EXPECT_EQ(editorsSeen, 0) << "the editors opened over the titles";
}

// In a window, the player opens Video on the title menu, chooses 640 x 480, and answers the question that
// follows at once with select (J): the size is kept, and it stays once the question's ten seconds are over.
TEST_F(SampleWorldFrontDoor, OneSelectOnTheKeepQuestionKeepsTheSize) {
    ASSERT_OCR_AVAILABLE();
    // From 5 s (the items take input from 3 s of the title clock): down to Video, select, up from the current
    // size to 640 x 480 and select, then one select on the question once it has been read.
    std::string pads;
    int frame = 75;
    for (int i = 0; i < 4; ++i, frame += 3) pads += Tap(frame, KEY_S);
    pads += Tap(frame, KEY_J);
    pads += Tap(frame += 4, KEY_W);
    pads += Tap(frame += 3, KEY_W);
    pads += Tap(frame += 3, KEY_J);
    const int look = frame + 10;
    pads += Tap(frame += 12, KEY_J);
    const int answered = frame + 4;
    const int end = frame + 15 * 12;  // twelve seconds on: the question would have reverted by itself
    int openAtLook = -2, openAnswered = -2;
    RECT atEnd{};
    PrintedLines printed;
    ZeTextSetListener(PrintedLines::Listen, &printed);
    OcrBox questionBox{};
    // The question's ten seconds by the run's frames (1/15 s each), not by the clock of a loaded machine.
    static uint32_t s_frameClock;
    VideoMenuClock = [] { return s_frameClock; };
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int f) {
        if (step != "Frame" || CurrentLevel != LEVEL_TITLES) return;
        s_frameClock = uint32_t(f) * 1000u / 15u;
        if (f == look) {
            openAtLook = GameMenuOpenId();
            Take();
            // The question's line: its text, then the seconds left.
            if (const PrintedText* line = printed.Starting(SampleTextOf(1216, 0))) questionBox = line->Pixels(width, height);
        }
        if (f == answered) openAnswered = GameMenuOpenId();
        if (f == end) GetClientRect(ze_hwnd, &atEnd);
        printed.lines.clear();
    };
    ReportCapture capture;
    const std::string padsPath = user.Write("pads.txt", pads);
    GameRunOptions options = Options(end + 2, "titles");
    options.language = 0;
    options.padsFile = padsPath.c_str();
    EXPECT_EQ(RunGameHeadless(options), 0) << capture.All();
    VideoMenuClock = ZeTimerMs;
    ZeTextSetListener(nullptr, nullptr);
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_EQ(openAtLook, MENU_ID_KEEP_RESOLUTION) << "the question";
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(width, 640) << "the window took the size while asking";
    ASSERT_GT(questionBox.right, questionBox.left) << "the question was not printed";
    const std::string read = Read(questionBox, "question");
    EXPECT_TRUE(OcrHasPhrase(read, SampleTextOf(1216, 0), 3)) << read << "\n(input " << input << ")";
    EXPECT_EQ(openAnswered, MENU_ID_RESOLUTION) << "answered: back on the list";
    EXPECT_EQ(atEnd.right - atEnd.left, 640) << "the window keeps the size";
    EXPECT_EQ(atEnd.bottom - atEnd.top, 480);
}

// A save folder that cannot be written asks whether to start anyway, on black, with "Yes" chosen. In both
// phases of the cursor's blink the chosen "Yes" is brighter than the "No" beside it, as a menu's chosen
// item is, and reads.
TEST_F(SampleWorldFrontDoor, TheUnwritableFolderQuestionShowsItsChosenAnswerBrightly) {
    ASSERT_OCR_AVAILABLE();
    const std::string plain = user.Write("plain", "not a folder");
    PrintedLines printed;
    ZeTextSetListener(PrintedLines::Listen, &printed);
    struct Look {
        std::vector<uint32_t> picture;
        OcrBox yes{}, no{};
    } looks[2];  // by the blink flag the picture was drawn with
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "StartupPass") return;
        // The lines listened to, and the blink flag, are those of the picture presented last.
        const std::string yes = SaveMenuMessageTable[SAVE_MSG_YES], no = SaveMenuMessageTable[SAVE_MSG_NO];
        Look& look = looks[GameBlinkFlag ? 1 : 0];
        if (StartupSequence.state == STARTUP_CARD_WARNING && StartupSequence.q >= 1.0f && look.picture.empty()) {
            for (const PrintedLines::Line& line : printed.lines) {
                if (line.text == yes) look.yes = line.box.Pixels(kWidth, kHeight, 0.0f);
                if (line.text == no) look.no = line.box.Pixels(kWidth, kHeight, 0.0f);
            }
            if (look.yes.right > look.yes.left && look.no.right > look.no.left) Take(), look.picture = picture;
        }
        if (!looks[0].picture.empty() && !looks[1].picture.empty()) ze_quit_flag = 1;
        printed.lines.clear();
    };
    ReportCapture capture;
    GameRunOptions options = Options(120, nullptr);  // a bound: the question is up within a second
    options.currentLevel = -1;
    options.language = 0;
    options.userFolder = plain.c_str();
    RunGameHeadless(options);
    ZeTextSetListener(nullptr, nullptr);
    for (int blink = 0; blink < 2; ++blink) {
        SCOPED_TRACE(blink ? "blink on" : "blink off");
        const Look& look = looks[blink];
        ASSERT_FALSE(look.picture.empty()) << "the question was not shown";
        const int chosen = BrightestLuma(look.picture, width, height, look.yes);
        const int other = BrightestLuma(look.picture, width, height, look.no);
        EXPECT_GT(chosen, other) << "the chosen answer is darker than the other";
        picture = look.picture;
        OcrOptions line;
        line.pageMode = 7;
        const OcrBox box = {look.yes.left - 8, look.yes.top - 8, look.yes.right + 8, look.yes.bottom + 8};
        const std::string read = Read(box, blink ? "yes_blink_on" : "yes_blink_off", line);
        EXPECT_TRUE(OcrHasPhrase(read, SaveMenuMessageTable[SAVE_MSG_YES], 0)) << read << "\n(input " << input << ")";
    }
}

// A data folder with nothing of the game in it: the window says so, naming the folder exactly as it was
// given, and the program ends by itself with a failure status after the message's eight seconds.
TEST_F(SampleWorldFrontDoor, AnEmptyDataFolderIsNamedAndTheRunEnds) {
    ASSERT_OCR_AVAILABLE();
    // A name OCR reads without doubt: words and the process's number.
    const std::string folder =
        (std::filesystem::temp_directory_path() / ("quorvex-no-data-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    constexpr int kLook = 30;
    PrintedText folderLine;
    folderLine.text = folder;
    ZeTextSetListener(PrintedText::Listen, &folderLine);
    OcrBox folderBox{};
    int messageFrames = 0;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "StartupDataMessage") return;
        messageFrames = value + 1;
        if (value == kLook) {
            Take();
            folderBox = folderLine.Pixels(width, height);
        }
        folderLine.Clear();
    };
    ReportCapture capture;
    // A bound far past the message's 120 frames: the run ends by itself before it.
    GameRunOptions options = Options(400, nullptr);
    options.currentLevel = -1;
    options.language = 0;
    options.dataFolder = folder.c_str();
    const int result = RunGameHeadless(options);
    ZeTextSetListener(nullptr, nullptr);
    std::filesystem::remove_all(folder);
    EXPECT_NE(result, 0) << "a run without its data ends with a failure status";
    EXPECT_NEAR(messageFrames, std::lround(8.0 / STEP), 1) << "the message stays eight seconds, then the run ends";
    EXPECT_TRUE(capture.Has("the data folder " + folder + " holds none of the files the game starts from"))
        << capture.All();
    ASSERT_FALSE(picture.empty()) << "no message was shown";
    const std::string whole = Read({0, 0, width - 1, height - 1}, "message");
    EXPECT_TRUE(OcrHasPhrase(whole, "The game's data is not in this folder:", 2)) << whole << "\n(input " << input << ")";
    OcrOptions line;
    line.pageMode = 7;
    // Every character of the folder's name as given (the name holds no blank).
    const std::string named = WithoutBlanks(Read(folderBox, "folder", line));
    EXPECT_EQ(named, folder) << "(input " << input << ")";
}

// The same message ends sooner on a key: pressed in its eleventh frame, the run ends there.
TEST_F(SampleWorldFrontDoor, AKeyEndsTheEmptyDataFolderMessage) {
    TempDir empty;
    int messageFrames = 0;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "StartupDataMessage") messageFrames = value + 1;
    };
    const std::string pads = user.Write("pads.txt", Tap(10, KEY_J));
    GameRunOptions options = Options(400, nullptr);
    options.currentLevel = -1;
    options.language = 0;
    options.dataFolder = empty.Path().c_str();
    options.padsFile = pads.c_str();
    EXPECT_NE(RunGameHeadless(options), 0) << "a run without its data ends with a failure status";
    EXPECT_EQ(messageFrames, 11) << "the key ends the message in the frame it is read";
}

}  // namespace
