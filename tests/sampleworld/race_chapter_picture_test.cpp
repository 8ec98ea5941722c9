// Chapter four's races as a player meets them on the real window (run under Xvfb by ctest; skipped without
// a display): the first race's hint, read back with OCR at its start and after a restart, tells how to win
// it; the third race won with the keys leads on through the chapter: on the first lap to the first race
// again, on the last to the chapter's outro, its status screen (the chapter's results read with OCR) and
// the hub; and player 2 joins a race with F2 and drives the second craft with the arrow keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

// Player 2 in a race: what brings the race back to its start line once they drive.
struct TwoCraftCase {
    const char* name;
    const char* level;
    bool knockOut;  // a craft knocked out by the rival's mines; else the lap time runs out
    int joinFrame;  // the frame F2 is pressed on
};

class SampleWorldRaceTwoPlayers : public SampleWorldWindowTest<::testing::TestWithParam<TwoCraftCase>> {};

// The second craft's orange as the course's light leaves it: red full, green about half, little blue.
// Nothing else on the course is orange (the gold gate has nearly as much green as red, the posts and the
// mines little green).
bool SecondCraftOrange(uint32_t c) {
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    return r > 200 && r > g + 70 && g > b + 50;
}
// The first craft's cyan: green and blue full, little red.
bool FirstCraftCyan(uint32_t c) {
    const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
    return g > 180 && b > 180 && g > r + 80;
}
struct CraftPixels {
    int first = 0, second = 0;
};
CraftPixels CountCraft(const std::vector<uint32_t>& picture) {
    CraftPixels count;
    for (uint32_t c : picture) count.first += FirstCraftCyan(c), count.second += SecondCraftOrange(c);
    return count;
}

// A lone player's race: player 2 presses F2 (in the first race once its countdown is over; in the mines' race
// as it fades in, before the rival's first mine lands on the craft standing still). Before, the window shows one
// craft; then a second, orange, beside the first, which the up arrow drives down the course while player 1's,
// its keys let go, is brought along beside it on its own line. The race starts again as it would for one
// player: the lap time runs out, or a craft driven straight at the rival is knocked out by a mine; and both
// craft stand on their start places, both in view, player 2 still playing.
TEST_P(SampleWorldRaceTwoPlayers, PlayerTwoJoinsWithF2AndDrivesTheSecondCraftAndBothStartAgain) {
    const TwoCraftCase& c = GetParam();
    const int JOIN = c.joinFrame, DRIVE_FROM = JOIN + FPS / 2, DRIVE_TO = DRIVE_FROM + 2 * FPS;
    // The craft are looked at a second into the restarted race (its fade-in over), a few frames after both
    // stand alive (a knocked-out craft comes back a moment after the race starts again), over half a second:
    // the protection after the restart pulses their colours brighter and darker twice a second.
    constexpr int FADED_IN = FPS, SETTLED = 3, PULSE = FPS / 2 + 1;
    constexpr float DRIVEN = 5.0f, STOOD = 0.5f, LEVEL = 1.0f;  // units
    CraftPixels beforeJoin, afterJoin, afterRestart;
    ZeVec3 startAt[2] = {}, drivenTo[2] = {}, restartAt[2] = {};
    int frame = 0, modeStarts = 0, restartFrame = -1, bothAliveFrame = -1;
    bool knockedOut = false, firstKnockedOut = false, bothPlayingAfter = false;
    const auto look = [&] {
        GlWindowReadBackBuffer();
        int width = 0, height = 0;
        return CountCraft(WindowPicture(&width, &height));
    };
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step == "ModeStart" && ++modeStarts == 2) restartFrame = frame;
        if (step != "Frame") return;
        ++frame;
        GameObject* first = PlayerSlots[0];
        GameObject* second = PlayerSlots[1];
        if (!first || !second) return;
        PlatInputNullKeySet(KEY_F2, frame == JOIN);
        PlatInputNullKeySet(KEY_UP, restartFrame < 0 && frame >= DRIVE_FROM && (c.knockOut || frame < DRIVE_TO));
        if (frame == JOIN - 1) beforeJoin = look();
        if (frame == DRIVE_FROM) {
            afterJoin = look();
            startAt[0] = first->pos, startAt[1] = second->pos;
        }
        // Where the drive took the craft: at its end, or as the race started again before it.
        if (frame > DRIVE_FROM && frame <= DRIVE_TO && restartFrame < 0 && second->lifeState == LIFE_ALIVE)
            drivenTo[0] = first->pos, drivenTo[1] = second->pos;
        knockedOut |= restartFrame < 0 && second->lifeState != LIFE_ALIVE;
        firstKnockedOut |= restartFrame < 0 && first->lifeState != LIFE_ALIVE;
        const bool bothAlive = first->lifeState == LIFE_ALIVE && second->lifeState == LIFE_ALIVE;
        if (restartFrame >= 0 && bothAliveFrame < 0 && bothAlive) bothAliveFrame = frame;
        const int lookFrom = bothAliveFrame >= 0 ? std::max(restartFrame + FADED_IN, bothAliveFrame + SETTLED) : -1;
        if (lookFrom >= 0 && frame >= lookFrom && frame < lookFrom + PULSE) {
            const CraftPixels seen = look();
            afterRestart.first = std::max(afterRestart.first, seen.first);
            afterRestart.second = std::max(afterRestart.second, seen.second);
            if (frame == lookFrom) {
                restartAt[0] = first->pos, restartAt[1] = second->pos;
                bothPlayingAfter = (first->stateFlags & GOS_PLAYER) && (second->stateFlags & GOS_PLAYER);
            }
            if (frame == lookFrom + PULSE - 1) ZeD3DCoreRequestClose();
        }
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the race goes
    GameRunOptions options = WindowRun(int((3.0f + COURSE.lapTime + 8.0f) * FPS), c.level);
    options.language = 0;
    options.step = 1.0f / FPS;
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_GT(beforeJoin.first, 200) << "player 1's craft is not in view";
    EXPECT_EQ(beforeJoin.second, 0) << "a second craft shows before player 2 joins";
    EXPECT_GT(afterJoin.first, 200) << "player 1's craft left the view as player 2 joined";
    EXPECT_GT(afterJoin.second, 200) << "no second craft came in with player 2";
    // The up arrow drives the second craft down the course (+z); the first stays.
    EXPECT_GT(drivenTo[1].z - startAt[1].z, DRIVEN) << "the up arrow did not drive player 2's craft";
    // Player 1's craft kept pace beside it, on its own line across the course (in the mines' race a mine that
    // lands by it may push it).
    if (!c.knockOut) {
        EXPECT_LT(std::fabs(drivenTo[0].x - startAt[0].x), STOOD) << "player 1's craft turned with player 2's keys";
        EXPECT_LT(std::fabs(drivenTo[0].z - drivenTo[1].z), LEVEL)
            << "player 1's craft, its keys let go, was left behind";
    }
    ASSERT_GE(restartFrame, 0) << "the race never started again";
    ASSERT_GE(bothAliveFrame, 0) << "the craft did not both stand again in the restarted race";
    EXPECT_EQ(knockedOut || firstKnockedOut, c.knockOut) << "a craft knocked out";
    if (c.knockOut) {
        EXPECT_LT(restartFrame, int((3.0f + COURSE.lapTime) * FPS)) << "the race started again only as its time ran out";
    }
    // Both craft back on the start line, in view, and both players still in the race.
    for (int p = 0; p < 2; ++p)
        EXPECT_LT(std::fabs(restartAt[p].z - COURSE.start.z), STOOD) << "player " << p + 1 << "'s craft at z " << restartAt[p].z;
    EXPECT_GT(afterRestart.first, 200) << "player 1's craft is not in view after the restart";
    EXPECT_GT(afterRestart.second, 200) << "player 2's craft is not in view after the restart";
    EXPECT_TRUE(bothPlayingAfter) << "a player left the race as it started again";
}

INSTANTIATE_TEST_SUITE_P(Restarts, SampleWorldRaceTwoPlayers,
                         ::testing::Values(TwoCraftCase{"TimeRunsOut", "c04_race1", false, 4 * FPS},
                                           TwoCraftCase{"KnockOut", "c04_race3", true, 20}),
                         [](const ::testing::TestParamInfo<TwoCraftCase>& info) {
                             return std::string(info.param.name);
                         });

// Two players drive the first race's lap by their keys alone: player 2 presses F2 once the countdown is over,
// then one of them drives (W, or the up arrow, held) while the other's keys rest: the resting craft is
// brought along. Until the lap ends at the finish gate (player 1's craft through it wins it for both), at
// every look both craft are on the course (between its kerbs), wholly in the picture and shown at least at
// SHARE_OF_ONE of the width one player's craft is shown at before player 2 joins (measured from the model's
// box where the frame's camera puts it), each showing its colour.
struct TwoCraftLap {
    const char* name;
    int driver;  // the player who drives: 0 or 1
};

class SampleWorldRaceTwoPlayersLap : public SampleWorldWindowTest<::testing::TestWithParam<TwoCraftLap>> {};

TEST_P(SampleWorldRaceTwoPlayersLap, BothCraftStayOnTheCourseAndInViewForALap) {
    const TwoCraftLap& c = GetParam();
    constexpr int LONE_LOOK = 4 * FPS - 5, JOIN = 4 * FPS, DRIVE_FROM = JOIN + FPS / 2, LOOK = 3;
    constexpr float SHARE_OF_ONE = 0.5f;
    constexpr int MIN_PIXELS = 150;
    const int last = int((3.0f + COURSE.lapTime) * FPS);
    int frame = 0, looks = 0;
    bool won = false;
    ShownBox lone;
    std::string faults;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame" || CurrentLevel != RACE_LEVEL_COLLAPSE || !WorldInfo || !WorldInfo->race) return;
        ++frame;
        GameObject* first = PlayerSlots[0];
        GameObject* second = PlayerSlots[1];
        if (!first || !second) return;
        PlatInputNullKeySet(KEY_F2, frame == JOIN);
        PlatInputNullKeySet(KEY_W, frame >= DRIVE_FROM && c.driver == 0);
        PlatInputNullKeySet(KEY_UP, frame >= DRIVE_FROM && c.driver == 1);
        won |= Race.won != 0;
        if (won || frame >= last) ZeD3DCoreRequestClose();
        if (frame != LONE_LOOK && (frame < DRIVE_FROM || frame % LOOK || won)) return;
        GlWindowReadBackBuffer();
        int width = 0, height = 0;
        const std::vector<uint32_t> picture = WindowPicture(&width, &height);
        if (frame == LONE_LOOK) {
            lone = ShownShape(COURSE.craftShape, first->matrix);
            return;
        }
        if (!(second->stateFlags & GOS_PLAYER)) return;
        ++looks;
        int pixels[2] = {};
        for (uint32_t p : picture) pixels[0] += FirstCraftCyan(p), pixels[1] += SecondCraftOrange(p);
        const ZeVec3 places[2] = {first->pos, second->pos};
        const ZeMtx* const matrices[2] = {&first->matrix, &second->matrix};
        faults +=
            TwoCraftViewFaults(frame, COURSE.craftShape, places, matrices, pixels, COURSE.halfWidth - COURSE.kerbWidth,
                               width, height, SHARE_OF_ONE * float(lone.Width()), MIN_PIXELS);
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the race goes
    GameRunOptions options = WindowRun(last + FPS, "c04_race1");
    options.language = 0;
    options.step = 1.0f / FPS;
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    ASSERT_TRUE(lone.seen) << "no lone craft to measure";
    EXPECT_TRUE(won) << "the lap did not end at the finish gate";
    EXPECT_GT(looks, 20) << "player 2 never joined the race";
    EXPECT_EQ(faults, "") << "a craft left the course or the picture (one craft alone is " << lone.Width() << " wide)";
}

INSTANTIATE_TEST_SUITE_P(Laps, SampleWorldRaceTwoPlayersLap,
                         ::testing::Values(TwoCraftLap{"FirstDrives", 0}, TwoCraftLap{"SecondDrives", 1}),
                         [](const ::testing::TestParamInfo<TwoCraftLap>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
