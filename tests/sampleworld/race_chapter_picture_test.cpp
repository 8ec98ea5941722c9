// Chapter four's races as a player meets them on the real window (run under Xvfb by ctest; skipped without
// a display): the first race's hint, read back with OCR at its start and after a restart, tells how to win
// it; the third race won with the keys leads on through the chapter: on the first lap to the first race
// again, on the last to the chapter's outro, its status screen (the chapter's results read with OCR) and
// the hub.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "engine/render/zetext.h"
#include "frontend/hud/hud.h"
#include "game/levels/racelevels.h"
#include "game/world/areainfo.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"
#include "picture_fixture.h"
#include "picture_points.h"
#include "platform/input/input_null.h"
#include "sampleworld/layout.h"
#include "sample_figures.h"
#include "sampleworld/sampleworld.h"
#include "status_play.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/gl_window.h"
#include "support/ocr.h"

namespace {

constexpr int FPS = 30;
constexpr int RACE_ONE_HINT_TEXT = 638;
// Key codes of player 1's default map: drive, turn left and right; player 2's start (F2) and drive (the up
// arrow), as the README's table of keys lists them.
enum { KEY_W = 0x11, KEY_A = 0x1E, KEY_D = 0x20, KEY_F2 = 0x3C, KEY_UP = 0xC8 };

// Whether the words read hold the word exactly (a key's name takes no leeway).
bool HasWord(const std::string& read, const std::string& word) {
    std::istringstream words(read);
    std::string w;
    while (words >> w)
        if (w == word) return true;
    return false;
}

using SampleWorldRaceHint = SampleWorldWindowTest<>;

// The first race with the craft left standing: its hint shows three seconds into the race, the lap time
// runs out, the race starts again and the hint shows again. Each time the box reads as the sample world's
// text of the hint, which names the key that drives the craft (W) and the gold gate it must reach; never
// the save's "Saved.".
TEST_F(SampleWorldRaceHint, NamesTheKeyAndTheGateAtTheStartAndAfterARestart) {
    ASSERT_OCR_AVAILABLE();
    constexpr int width = 640, height = 480;
    const std::string hintText = SampleTextOf(RACE_ONE_HINT_TEXT, 0);
    ASSERT_NE(hintText, "");
    std::vector<std::string> reads;
    int modeStarts = 0, readInMode = -1;
    PrintedText printed{hintText};
    ZeTextSetListener(PrintedText::Listen, &printed);
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step == "ModeStart") ++modeStarts;
        if (step != "Frame") return;
        const PrintedText lines = printed;
        printed.Clear();
        // Once a mode's box has faded in, the picture of a frame that printed it.
        if (CurrentLevel != RACE_LEVEL_COLLAPSE || lines.Empty() || readInMode == modeStarts ||
            HudMessageClock() < 0.5f)
            return;
        readInMode = modeStarts;
        GlWindowReadBackBuffer();
        int shownWidth = 0, shownHeight = 0;
        const std::vector<uint32_t> picture = WindowPicture(&shownWidth, &shownHeight);
        OcrOptions options;
        options.pageMode = lines.bottom < lines.top - 0.2f ? 6 : 7;
        options.text = 1;
        options.scale = 2;  // the box's letters are large enough; enlarged more, the W reads as two letters
        const OcrBox box = lines.Pixels(shownWidth, shownHeight, 0.1f);
        OcrWriteInput(picture, shownWidth, shownHeight, box, options,
                      user.File("race_hint_" + std::to_string(reads.size()) + ".pgm"));
        reads.push_back(OcrRead(picture, shownWidth, shownHeight, box, options));
        if (reads.size() == 2) ZeD3DCoreRequestClose();
    };
    ReportCapture capture;
    // The countdown, the lap time, and the restarted race's first seconds.
    GameRunOptions options = WindowRun(int((3.0f + COURSE.lapTime + 8.0f) * FPS), "c04_race1");
    options.language = 0;
    options.windowWidth = width;
    options.windowHeight = height;
    options.step = 1.0f / FPS;
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ZeTextSetListener(nullptr, nullptr);
    ASSERT_EQ(reads.size(), 2u) << "the hint did not show at the start and after the restart";
    for (const std::string& read : reads) {
        EXPECT_TRUE(OcrHasPhrase(read, hintText, 3)) << "read: " << read;
        EXPECT_TRUE(HasWord(read, "W")) << "the hint does not name the drive key: " << read;
        EXPECT_NE(read.find("gate"), std::string::npos) << "the hint does not name the gate: " << read;
        EXPECT_EQ(read.find("Saved"), std::string::npos) << read;
    }
}

// The third race won on a lap of the chapter, and where it leads.
struct LapCase {
    const char* name;
    int lap;                          // 1 to 3
    std::vector<const char*> levels;  // the levels played from the third race on
};
// The coins the game holds as the race starts (a fixture): the status screen's total shows them.
constexpr int kCoinsBefore = 35;

class SampleWorldRaceChapter : public SampleWorldWindowTest<::testing::TestWithParam<LapCase>> {};

// A `-level` start is the chapter's first lap; the case's lap is the one the chapter's own progress would
// have reached. The player holds W and weaves from side to side with D and A, a turn each way every two
// thirds of a second, so that the rival's mines (each aimed at where the craft is going) miss more often
// than not; a mine that reaches the craft knocks it out and the race starts again, until it is won. The
// chapter's status screen, played with select as a player plays it, shows the chapter's results: the coins
// (none on the courses) and the game's total under their caption, the pieces found of the chapter's under
// theirs, then the way back to the hub; the chapter is completed.
TEST_P(SampleWorldRaceChapter, TheThirdRaceWonLeadsOnThroughTheChapter) {
    const LapCase& c = GetParam();
    std::vector<int> expected;
    for (const char* name : c.levels) expected.push_back(LevelFromName(name));
    constexpr int WEAVE = 2 * FPS / 3;
    const int statusLevel = LevelFromName("c04_status");
    std::vector<int> levels;
    int levelFrame = 0, completedInHub = -1;
    StatusScreenPlay status("race_chapter", 640, 480);
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "StartLevel" && value == RACE_LEVEL_MINES && levels.empty()) GameState.coinTotal = kCoinsBefore;
        if (step != "Frame") return;
        if (CurrentLevel == statusLevel) status.Frame(value);
        if (CurrentLevel == LEVEL_HUB) completedInHub = GameState.areas[LevelArea(statusLevel)].completed;
        if (levels.empty() && CurrentLevel == RACE_LEVEL_MINES) Race.stage = c.lap;
        if (levels.empty() || levels.back() != CurrentLevel) levels.push_back(CurrentLevel), levelFrame = 0;
        ++levelFrame;
        const bool racing = CurrentLevel == RACE_LEVEL_MINES && levels.size() == 1 && PlayerSlots[0];
        const int turn = levelFrame < FPS ? 0 : (levelFrame / WEAVE) % 2 ? KEY_A : KEY_D;
        PlatInputNullKeySet(KEY_W, racing);
        PlatInputNullKeySet(KEY_D, racing && turn == KEY_D);
        PlatInputNullKeySet(KEY_A, racing && turn == KEY_A);
        if (levels.size() == expected.size() && levelFrame == FPS) ZeD3DCoreRequestClose();
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the race goes
    GameRunOptions options = WindowRun(150 * FPS, "c04_race3");
    options.language = 0;
    options.step = 1.0f / FPS;
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_EQ(levels, expected);
    if (std::find(expected.begin(), expected.end(), statusLevel) == expected.end()) return;
    ExpectCourseResults(status, kCoinsBefore);
    EXPECT_EQ(completedInHub, 1) << "the chapter was not completed";
}

INSTANTIATE_TEST_SUITE_P(Laps, SampleWorldRaceChapter,
                         ::testing::Values(LapCase{"FirstLap", 1, {"c04_race3", "c04_race1"}},
                                           LapCase{"LastLap", 3, {"c04_race3", "c04_outro", "c04_status", "hub"}}),
                         [](const ::testing::TestParamInfo<LapCase>& info) { return std::string(info.param.name); });

}  // namespace
