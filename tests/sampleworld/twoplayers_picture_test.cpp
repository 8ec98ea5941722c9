// Two players on one keyboard, in the program's window (run under Xvfb by ctest; skipped without a display),
// driven by keys alone as players press them: player 2 joins chapter one's story level with F2, their
// corner of the HUD shows, their character walks with the arrow keys while player 1's walks with A and D;
// F2 pauses for player 2 and closes the pause again, player 2 leaves through the pause menu's "Drop out"
// (read with OCR), which closes their pause so that player 1 plays on, and joins again. Player 2 pressing
// their keys at the titles before New Game plays the hub from its start. In chapter one's story level and in
// the hub: the camera keeps both players in the picture while they walk apart, and the leash brings back a
// player who stays out of it; once two players who walked apart stand still, the picture soon shows both; a
// player's character stands still while the other's walks off from beside it. Player 2 joining beside player
// 1 at either side wall of the hub comes in inside it. Free play's characters' grid: each player moves their
// own cursor and chooses their own character, and both characters start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "actors/creature.h"
#include "actors/gameobject.h"
#include "engine/render/d3dcore.h"
#include "frontend/hub/hubpages.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "frontend/menus/menu.h"
#include "frontend/menus/menus.h"
#include "frontend/menus/pausemenus.h"
#include "game/world/devroutines.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "picture_fixture.h"
#include "picture_points.h"
#include "platform/input/input_null.h"
#include "sampleworld/sampleworld.h"
#include "support/flowrecorder.h"
#include "support/gl_window_2d.h"
#include "support/ocr.h"

namespace {

constexpr int LEVEL_C01_A = 2;
constexpr int kWidth = 1024, kHeight = 768;
// Keys by scan code: player 1's W, A, S, D and J (the menus' select); player 2's start (F2), arrows and
// keypad 1 (their jump: the menus' select), as the README's table of keys lists them.
enum {
    KEY_W = 0x11,
    KEY_A = 0x1E,
    KEY_S = 0x1F,
    KEY_D = 0x20,
    KEY_J = 0x24,
    KEY_F2 = 0x3C,
    KEY_KEYPAD_1 = 0x4F,
    KEY_UP = 0xC8,
    KEY_LEFT = 0xCB,
    KEY_RIGHT = 0xCD,
    KEY_DOWN = 0xD0,
};
// A key held this long (0.8 s) walks a character over half a unit from its 16th frame on, and neither player
// off the screen for long enough that the two-player leash would pull them back beside the other, nor player
// 2 as far back as the level's exit.
constexpr int kWalkFrames = 48, kWalkStart = 16;
constexpr int kSettleFrames = 30;      // a character let go has stopped by then
constexpr float kMoved = 0.5f;         // what counts as walked
// The other character, whose keys are not held, moves less than this share of the walker's way (the two
// jostle where they stand side by side).
constexpr float kOtherShare = 0.5f;
constexpr int kPauseQuitItem = 5;      // the pause menu's last item: "Quit", or player 2's "Drop out"
constexpr int kDropOutText = 819;

bool Playing(const GameObject* character) { return character && (character->stateFlags & GOS_PLAYER); }

float Apart(const ZeVec3& a, const ZeVec3& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

template <class Base>
class TwoPlayersWindow : public SampleWorldWindowTest<Base> {
protected:
    // A key down at a frame and up at the next.
    void Tap(int frame, int key) { taps_.push_back({frame, key}); }
    void KeysStep(int frame) {
        for (const auto& [at, key] : taps_) {
            if (frame == at) PlatInputNullKeySet(key, 1);
            if (frame == at + 1) PlatInputNullKeySet(key, 0);
        }
    }
    static std::vector<uint32_t> Shown() {
        GlWindowReadBackBuffer();
        return GlWindowPixels(kWidth, kHeight);
    }
    // Whether the picture shows player p's icon where the HUD's layout puts it.
    static bool IconShown(const std::vector<uint32_t>& picture, int p) {
        const GameObject* character = PlayerSlots[p];
        if (!character || picture.empty()) return false;
        const int x = int((HudPlayerIconX(p) + 1.0f) / 2.0f * float(kWidth));
        const int y = int((1.0f - HUD_COUNTER_Y) / 2.0f * float(kHeight));
        return ShowsIconOf(picture[size_t(y) * kWidth + x], character->typeNumber);
    }
    // What OCR reads inside the pause menu's dark panel in the middle of the screen (its lines the brighter
    // class); the input it was given is kept in the test framework's temporary folder.
    static std::string ReadMenu(const std::vector<uint32_t>& picture) {
        if (picture.empty()) return "";
        OcrOptions options;
        options.pageMode = 6;
        options.text = 1;
        const OcrBox box = {kWidth * 42 / 100, kHeight * 34 / 100, kWidth * 58 / 100, kHeight * 66 / 100};
        OcrWriteInput(picture, kWidth, kHeight, box, options, ::testing::TempDir() + "ocr_two_players_pause.pgm");
        return OcrRead(picture, kWidth, kHeight, box, options);
    }
    GameRunOptions Options(int frames, const char* level) {
        GameRunOptions options = this->WindowRun(frames, level);
        options.windowWidth = kWidth;
        options.windowHeight = kHeight;
        options.language = 0;
        pads_ = this->user.Write("pads.txt", "# the test presses the keys\n");
        options.padsFile = pads_.c_str();
        return options;
    }

private:
    std::vector<std::pair<int, int>> taps_;
    std::string pads_;
};
using SampleWorldTwoPlayers = TwoPlayersWindow<::testing::Test>;

// Chapter one's story level: player 2 joins with F2 and walks back with the down arrow (away from the level's
// fighters ahead and to the right) while player 1 stands, then
// player 1 walks with A while player 2 stands; F2 pauses for player 2, whose menu offers "Drop out", and F2
// closes it; player 2 drops out through it (down to its last item with their arrow, select with keypad 1),
// which closes the pause: player 1 walks with A again, and player 2 joins again with F2.
TEST_F(SampleWorldTwoPlayers, PlayerTwoJoinsWalksPausesLeavesAndJoinsAgainByKeys) {
    ASSERT_OCR_AVAILABLE();
    enum Stage { WAIT, JOINING, ARROWS, SETTLING, KEYS_A, PAUSING, UNPAUSING, DROPPING, RESUMING, REJOINING, DONE };
    Stage stage = WAIT;
    int since = 0, playing = 0;
    ZeVec3 one{}, two{};
    struct Seen {
        bool iconBefore = true, iconJoined = false, iconDropped = true, iconRejoined = false;
        bool joined = false, paused = false, pausedBySecond = false, closed = false, dropped = false, resumed = false;
        bool rejoined = false;
        float twoByArrows = 0, oneByArrows = 0, oneByA = 0, twoByA = 0, oneAfterDrop = 0;
        std::string menu;
        bool player1Kept = true;
    } seen;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame") return;
        KeysStep(frame);
        if (CurrentLevel != LEVEL_C01_A) return;
        playing = ScreenFade == -0.1f && NextLevel == -1 ? playing + 1 : 0;
        seen.player1Kept = seen.player1Kept && Playing(PlayerSlots[0]);
        ++since;
        const auto next = [&](Stage s) { stage = s, since = 0; };
        switch (stage) {
            case WAIT:
                // The HUD's counters have faded in: player 1 alone has a corner.
                if (playing < 60) return;
                seen.iconBefore = IconShown(Shown(), 1);
                Tap(frame + 1, KEY_F2);
                next(JOINING);
                return;
            case JOINING:
                if (since < 10) return;
                seen.joined = Playing(PlayerSlots[1]);
                seen.iconJoined = IconShown(Shown(), 1);
                if (!seen.joined) return next(DONE);
                PlatInputNullKeySet(KEY_DOWN, 1);
                return next(ARROWS);
            case ARROWS:
                // The way is measured once the walker has left the other's side, where the first steps jostle.
                if (since == kWalkStart) one = PlayerSlots[0]->pos, two = PlayerSlots[1]->pos;
                if (since < kWalkFrames) return;
                PlatInputNullKeySet(KEY_DOWN, 0);
                seen.twoByArrows = Apart(PlayerSlots[1]->pos, two);
                seen.oneByArrows = Apart(PlayerSlots[0]->pos, one);
                return next(SETTLING);
            case SETTLING:
                // Player 2's character comes to a stop before player 1 walks.
                if (since < kSettleFrames) return;
                PlatInputNullKeySet(KEY_A, 1);
                return next(KEYS_A);
            case KEYS_A:
                if (since == kWalkStart) one = PlayerSlots[0]->pos, two = PlayerSlots[1]->pos;
                if (since < kWalkFrames) return;
                PlatInputNullKeySet(KEY_A, 0);
                seen.oneByA = Apart(PlayerSlots[0]->pos, one);
                seen.twoByA = Apart(PlayerSlots[1]->pos, two);
                Tap(frame + 10, KEY_F2);
                return next(PAUSING);
            case PAUSING:
                if (since < 25) return;
                seen.paused = GamePaused && GameMenuOpenId() == MENU_ID_PAUSE;
                seen.pausedBySecond = PauseSlot == 1;
                seen.menu = ReadMenu(Shown());
                Tap(frame + 1, KEY_F2);
                return next(UNPAUSING);
            case UNPAUSING:
                if (since < 10) return;
                seen.closed = !GamePaused && GameMenuOpenId() == -1;
                // Paused again, down to the last item with player 2's arrow, selected with their keypad 1.
                Tap(frame + 1, KEY_F2);
                for (int i = 0; i < kPauseQuitItem; ++i) Tap(frame + 40 + 6 * i, KEY_DOWN);
                Tap(frame + 40 + 6 * kPauseQuitItem + 6, KEY_KEYPAD_1);
                return next(DROPPING);
            case DROPPING:
                if (since < 40 + 6 * kPauseQuitItem + 30) return;
                seen.dropped = !Playing(PlayerSlots[1]);
                seen.iconDropped = IconShown(Shown(), 1);
                // The pause went with player 2: play goes on, and player 1's A walks their character.
                seen.resumed = !GamePaused && GameMenuOpenId() == -1;
                PlatInputNullKeySet(KEY_A, 1);
                return next(RESUMING);
            case RESUMING:
                if (since == kWalkStart) one = PlayerSlots[0]->pos;
                if (since < kWalkFrames) return;
                PlatInputNullKeySet(KEY_A, 0);
                seen.oneAfterDrop = Apart(PlayerSlots[0]->pos, one);
                // A while later F2 brings player 2 back.
                Tap(frame + kSettleFrames, KEY_F2);
                return next(REJOINING);
            case REJOINING:
                if (since < kSettleFrames + 10) return;
                seen.rejoined = Playing(PlayerSlots[1]);
                seen.iconRejoined = IconShown(Shown(), 1);
                next(DONE);
                [[fallthrough]];
            case DONE: ZeD3DCoreRequestClose(); return;
            default: return;
        }
    };
    ReportCapture capture;
    ASSERT_EQ(RunGameHeadless(Options(900, "c01_a")), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    ASSERT_EQ(stage, DONE) << "the level did not run through the steps";
    EXPECT_FALSE(seen.iconBefore) << "player 2's corner before they joined";
    ASSERT_TRUE(seen.joined) << "F2 did not bring player 2 in";
    EXPECT_TRUE(seen.iconJoined) << "player 2's corner once they joined";
    EXPECT_GT(seen.twoByArrows, kMoved) << "player 2's character with the down arrow held";
    EXPECT_LT(seen.oneByArrows, seen.twoByArrows * kOtherShare) << "player 1's character with player 2's arrow held";
    EXPECT_GT(seen.oneByA, kMoved) << "player 1's character with A held";
    EXPECT_LT(seen.twoByA, seen.oneByA * kOtherShare) << "player 2's character with player 1's A held";
    EXPECT_TRUE(seen.paused) << "F2 did not pause";
    EXPECT_TRUE(seen.pausedBySecond) << "the pause is not player 2's";
    const std::string dropOut = SampleTextOf(kDropOutText, 0);
    EXPECT_EQ(dropOut, "Drop out");
    EXPECT_TRUE(OcrHasPhrase(seen.menu, dropOut, 1)) << "\"" << dropOut << "\" not in:\n" << seen.menu;
    EXPECT_TRUE(seen.closed) << "F2 a second time did not close the pause";
    EXPECT_TRUE(seen.dropped) << "the pause menu's Drop out did not take player 2 out";
    EXPECT_FALSE(seen.iconDropped) << "player 2's corner after they dropped out";
    EXPECT_TRUE(seen.resumed) << "the pause stayed open after the drop";
    EXPECT_GT(seen.oneAfterDrop, kMoved) << "player 1's character with A held after the drop";
    EXPECT_TRUE(seen.rejoined) << "F2 did not bring player 2 back";
    EXPECT_TRUE(seen.iconRejoined) << "player 2's corner once they joined again";
    EXPECT_TRUE(seen.player1Kept) << "player 1 stopped playing";
}

// At the titles player 2 presses their right arrow, then player 1 chooses New Game with J: the hub starts
// with both players, player 2's corner showing and their character walking ahead with the up arrow.
TEST_F(SampleWorldTwoPlayers, PlayerTwosKeysAtTheTitlesBringThemIntoTheNewGame) {
    int titleFrames = 0, hubPlaying = 0, hubFrames = 0;
    bool joined = false, icon = false, done = false;
    float walked = 0.0f;
    ZeVec3 two{};
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame" || done) return;
        KeysStep(frame);
        if (CurrentLevel == LEVEL_TITLES && ++titleFrames == 260) {
            // The menu takes keys from 3 s of its clock: player 2's arrow, then player 1's select on New Game.
            Tap(frame + 1, KEY_RIGHT);
            Tap(frame + 10, KEY_J);
        }
        if (CurrentLevel != LEVEL_HUB) return;
        ++hubFrames;
        hubPlaying = ScreenFade == -0.1f && NextLevel == -1 ? hubPlaying + 1 : 0;
        if (hubPlaying == 60) {
            joined = Playing(PlayerSlots[1]);
            icon = IconShown(Shown(), 1);
            if (!joined) {
                done = true;
                ZeD3DCoreRequestClose();
                return;
            }
            two = PlayerSlots[1]->pos;
            PlatInputNullKeySet(KEY_UP, 1);
        }
        if (hubPlaying == 60 + 2 * kWalkFrames) {
            PlatInputNullKeySet(KEY_UP, 0);
            walked = Apart(PlayerSlots[1]->pos, two);
            done = true;
            ZeD3DCoreRequestClose();
        }
    };
    ReportCapture capture;
    ASSERT_EQ(RunGameHeadless(Options(1200, "titles")), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    ASSERT_GT(hubFrames, 0) << "New Game did not reach the hub";
    ASSERT_TRUE(done) << "the hub did not play long enough";
    ASSERT_TRUE(joined) << "player 2 is not playing in the new game's hub";
    EXPECT_TRUE(icon) << "player 2's corner in the hub";
    EXPECT_GT(walked, kMoved) << "player 2's character with the up arrow held";
}

// Where the frame's camera puts the middle of a character's body, and whether the picture shows a
// character there: inside the window, clear of its edges, in a saturated colour (each character's model is
// of a strong colour of its own; the floor is grey and white).
bool CharacterShown(const std::vector<uint32_t>& picture, const GameObject* character) {
    if (!character || picture.empty()) return false;
    int x, y;
    const ZeVec3 middle = {character->pos.x, character->pos.y + character->height * 0.5f, character->pos.z};
    if (!WindowPoint(middle, &x, &y) || x < 4 || y < 4 || x >= kWidth - 4 || y >= kHeight - 4) return false;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const uint32_t p = picture[size_t(y + dy) * kWidth + size_t(x + dx)];
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            if (std::max({r, g, b}) - std::min({r, g, b}) > 80) return true;
        }
    return false;
}

struct TwoPlayerLevel {
    const char* name;
    int number;
    // The keys with which the two walk apart along x (in the hub past each other, as two players do who each
    // go their own way; in chapter one's story level away from its fighters on the right): player 1's, which
    // walks them along `oneWay` (+1 or -1), and player 2's.
    int oneKey, twoKey, oneWay;
};
std::string LevelName(const ::testing::TestParamInfo<TwoPlayerLevel>& info) {
    return std::string(info.param.name) == "c01_a" ? "StoryLevel" : "Hub";
}
constexpr TwoPlayerLevel kLevels[] = {{"c01_a", LEVEL_C01_A, KEY_A, KEY_RIGHT, -1},
                                      {"hub", LEVEL_HUB, KEY_D, KEY_LEFT, 1}};

// Player 2 joins with F2, then player 1 walks left with A and player 2 right with the right arrow. While
// they are less than kFramedApart apart the picture shows both; walking on, one leaves it, and both let go.
// Within a few seconds of that player staying out of the picture the leash puts them back beside the other
// (their distance falls to a step or two), and the picture shows both again.
class SampleWorldTwoPlayersCamera : public TwoPlayersWindow<::testing::TestWithParam<TwoPlayerLevel>> {};

TEST_P(SampleWorldTwoPlayersCamera, KeepsBothPlayersInThePictureAndTheLeashBringsOneBack) {
    constexpr float kFramedApart = 20.0f;  // inside the camera's reach; a camera that holds still loses them at about 14
    constexpr float kPulledApart = 2.5f;   // beside each other again
    constexpr int kLookEvery = 3;          // frames between two pictures read while walking
    constexpr int kWalkLimit = 600;        // frames the keys are held at most
    constexpr int kOutLimit = 240;         // frames out of the picture before the leash must have pulled
    const int level = GetParam().number;
    enum Stage { WAIT, JOINING, WALKING, OUT, SETTLING, DONE };
    Stage stage = WAIT;
    int since = 0, playing = 0;
    bool joined = false, left = false, pulled = false, bothAfter = false;
    int looked = 0, bothShown = 0;
    float widest = 0.0f;  // the players' widest distance apart
    std::string missed;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame") return;
        KeysStep(frame);
        if (CurrentLevel != level) return;
        playing = ScreenFade == -0.1f && NextLevel == -1 ? playing + 1 : 0;
        ++since;
        const auto next = [&](Stage s) { stage = s, since = 0; };
        switch (stage) {
            case WAIT:
                if (playing < 60) return;
                Tap(frame + 1, KEY_F2);
                return next(JOINING);
            case JOINING:
                if (since < 15) return;
                joined = Playing(PlayerSlots[0]) && Playing(PlayerSlots[1]);
                if (!joined) return next(DONE);
                PlatInputNullKeySet(KEY_A, 1);
                PlatInputNullKeySet(KEY_RIGHT, 1);
                return next(WALKING);
            case WALKING: {
                const float apart = Apart(PlayerSlots[0]->pos, PlayerSlots[1]->pos);
                widest = std::max(widest, apart);
                if (since % kLookEvery != 0 && since < kWalkLimit) return;
                const std::vector<uint32_t> picture = Shown();
                const bool one = CharacterShown(picture, PlayerSlots[0]), two = CharacterShown(picture, PlayerSlots[1]);
                if (apart < kFramedApart) {
                    ++looked;
                    bothShown += one && two;
                    if (!(one && two) && missed.size() < 400)
                        missed += std::string(one ? "" : "player 1 ") + (two ? "" : "player 2 ") + "out of the picture " +
                                  std::to_string(apart) + " apart\n";
                    if (since < kWalkLimit) return;
                } else if (one && two && since < kWalkLimit) {
                    return;
                }
                left = !(one && two);
                PlatInputNullKeySet(KEY_A, 0);
                PlatInputNullKeySet(KEY_RIGHT, 0);
                return next(OUT);
            }
            case OUT:
                pulled = Apart(PlayerSlots[0]->pos, PlayerSlots[1]->pos) < kPulledApart;
                if (!pulled && since < kOutLimit) return;
                return next(SETTLING);
            case SETTLING: {
                // The camera comes round to the two of them.
                if (since < 60) return;
                const std::vector<uint32_t> picture = Shown();
                bothAfter = CharacterShown(picture, PlayerSlots[0]) && CharacterShown(picture, PlayerSlots[1]);
                next(DONE);
                [[fallthrough]];
            }
            case DONE: ZeD3DCoreRequestClose(); return;
            default: return;
        }
    };
    ReportCapture capture;
    ASSERT_EQ(RunGameHeadless(Options(1500, GetParam().name)), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    ASSERT_EQ(stage, DONE) << "the level did not run through the steps";
    ASSERT_TRUE(joined) << "F2 did not bring player 2 in";
    EXPECT_GE(widest, kFramedApart) << "the players never walked that far apart";
    ASSERT_GT(looked, 0);
    EXPECT_EQ(bothShown, looked) << missed;
    ASSERT_TRUE(left) << "walking apart, neither player left the picture; the widest apart was " << widest;
    EXPECT_TRUE(pulled) << "the player out of the picture was not brought back";
    EXPECT_TRUE(bothAfter) << "both players in the picture once they stood again";
}

// Player 2 joins with F2; player 1 walks one way and player 2 the other until they are kStopApart apart
// along x, and both let go. Coming to a stop they may slide out of the picture, but once both stand still
// the picture shows both within kShownWithin frames (two seconds and a half): the camera frames them, or the
// leash brings the lost one back beside the other.
TEST_P(SampleWorldTwoPlayersCamera, ShowsBothSoonAfterTheyStandStillApart) {
    constexpr float kStopApart = 21.0f;  // the picture keeps both this far apart while they walk
    constexpr float kStill = 0.01f;      // the most a standing character moves in a frame
    constexpr int kShownWithin = 150;
    constexpr int kWalkLimit = 900;
    const TwoPlayerLevel& level = GetParam();
    enum Stage { WAIT, JOINING, WALKING, STOPPING, STANDING, DONE };
    Stage stage = WAIT;
    int since = 0, playing = 0, shownAfter = -1;
    bool joined = false, walkedApart = false;
    ZeVec3 last[2] = {};
    std::string standing;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame") return;
        KeysStep(frame);
        if (CurrentLevel != level.number) return;
        playing = ScreenFade == -0.1f && NextLevel == -1 ? playing + 1 : 0;
        ++since;
        const auto next = [&](Stage s) { stage = s, since = 0; };
        const GameObject* one = PlayerSlots[0];
        const GameObject* two = PlayerSlots[1];
        switch (stage) {
            case WAIT:
                if (playing < 60) return;
                Tap(frame + 1, KEY_F2);
                return next(JOINING);
            case JOINING:
                if (since < 15) return;
                joined = Playing(one) && Playing(two);
                if (!joined) return next(DONE);
                PlatInputNullKeySet(level.oneKey, 1);
                PlatInputNullKeySet(level.twoKey, 1);
                return next(WALKING);
            case WALKING:
                walkedApart = (one->pos.x - two->pos.x) * float(level.oneWay) >= kStopApart;
                if (!walkedApart && since < kWalkLimit) return;
                PlatInputNullKeySet(level.oneKey, 0);
                PlatInputNullKeySet(level.twoKey, 0);
                last[0] = one->pos, last[1] = two->pos;
                return next(STOPPING);
            case STOPPING: {
                const bool still = Apart(one->pos, last[0]) < kStill && Apart(two->pos, last[1]) < kStill;
                last[0] = one->pos, last[1] = two->pos;
                if (!still && since < kWalkLimit) return;
                return next(STANDING);
            }
            case STANDING: {
                if (since % 3 != 0 && since < kShownWithin) return;
                const std::vector<uint32_t> picture = Shown();
                if (CharacterShown(picture, one) && CharacterShown(picture, two)) {
                    shownAfter = since;
                } else if (since < kShownWithin) {
                    return;
                } else {
                    char where[160];
                    std::snprintf(where, sizeof where, "player 1 at (%.2f, %.2f), player 2 at (%.2f, %.2f)", one->pos.x,
                                  one->pos.z, two->pos.x, two->pos.z);
                    standing = where;
                }
                next(DONE);
                [[fallthrough]];
            }
            case DONE: ZeD3DCoreRequestClose(); return;
            default: return;
        }
    };
    ReportCapture capture;
    ASSERT_EQ(RunGameHeadless(Options(2400, level.name)), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    ASSERT_EQ(stage, DONE) << "the level did not run through the steps";
    ASSERT_TRUE(joined) << "F2 did not bring player 2 in";
    ASSERT_TRUE(walkedApart) << "the players never walked " << kStopApart << " apart";
    EXPECT_GE(shownAfter, 0) << kShownWithin << " frames after both stood still the picture showed not both; "
                             << standing;
}

INSTANTIATE_TEST_SUITE_P(Levels, SampleWorldTwoPlayersCamera, ::testing::ValuesIn(kLevels), LevelName);

// Right after player 2 joins, the two characters stand side by side; player 2 walks off back with the down
// arrow while player 1's keys rest, and player 1's character stays where it stood. In chapter one's story
// level player 2 takes the party's second member; in the hub, a member made beside player 1.
class SampleWorldTwoPlayersStand : public TwoPlayersWindow<::testing::TestWithParam<TwoPlayerLevel>> {};

TEST_P(SampleWorldTwoPlayersStand, PlayerOneStaysWhilePlayerTwoWalksOff) {
    constexpr float kStill = 0.05f;  // the most the standing character may be moved
    const TwoPlayerLevel& level = GetParam();
    enum Stage { WAIT, JOINING, WALKING, SETTLING, DONE };
    Stage stage = WAIT;
    int since = 0, playing = 0;
    bool joined = false;
    ZeVec3 oneAt{}, twoAt{};
    float stood = -1.0f, walked = -1.0f;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame") return;
        KeysStep(frame);
        if (CurrentLevel != level.number) return;
        playing = ScreenFade == -0.1f && NextLevel == -1 ? playing + 1 : 0;
        ++since;
        const auto next = [&](Stage s) { stage = s, since = 0; };
        switch (stage) {
            case WAIT:
                if (playing < 60) return;
                Tap(frame + 1, KEY_F2);
                return next(JOINING);
            case JOINING:
                // The two stand side by side as the join left them.
                if (since < 30) return;
                joined = Playing(PlayerSlots[0]) && Playing(PlayerSlots[1]);
                if (!joined) return next(DONE);
                oneAt = PlayerSlots[0]->pos, twoAt = PlayerSlots[1]->pos;
                PlatInputNullKeySet(KEY_DOWN, 1);
                return next(WALKING);
            case WALKING:
                if (since < kWalkFrames) return;
                PlatInputNullKeySet(KEY_DOWN, 0);
                return next(SETTLING);
            case SETTLING:
                if (since < kSettleFrames * 2) return;
                stood = Apart(PlayerSlots[0]->pos, oneAt);
                walked = Apart(PlayerSlots[1]->pos, twoAt);
                next(DONE);
                [[fallthrough]];
            case DONE: ZeD3DCoreRequestClose(); return;
            default: return;
        }
    };
    ReportCapture capture;
    ASSERT_EQ(RunGameHeadless(Options(900, level.name)), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    ASSERT_EQ(stage, DONE) << "the level did not run through the steps";
    ASSERT_TRUE(joined) << "F2 did not bring player 2 in";
    EXPECT_GT(walked, kMoved) << "player 2's character with the down arrow held";
    EXPECT_LT(stood, kStill) << "player 1's character, standing, was moved";
}

INSTANTIATE_TEST_SUITE_P(Levels, SampleWorldTwoPlayersStand, ::testing::ValuesIn(kLevels), LevelName);

// A wall of the hub and the keys that walk to it: player 1's toward it, player 2's toward it and away.
struct HubWall {
    const char* name;
    int way;  // +1 the right wall, -1 the left
    int oneKey, twoToward, twoAway;
};
constexpr HubWall kHubWalls[] = {{"Right", 1, KEY_D, KEY_RIGHT, KEY_LEFT}, {"Left", -1, KEY_A, KEY_LEFT, KEY_RIGHT}};
std::string WallName(const ::testing::TestParamInfo<HubWall>& info) { return info.param.name; }

// In the hub player 1 walks up against a side wall and stands; player 2 joins with F2 and comes in beside
// them on the hub's floor, inside the walls. Player 2 walks toward the wall and stays inside; walks away
// from it into the room; and the picture shows both.
class SampleWorldTwoPlayersJoinAtWall : public TwoPlayersWindow<::testing::TestWithParam<HubWall>> {};

TEST_P(SampleWorldTwoPlayersJoinAtWall, PlayerTwoComesInInsideTheWalls) {
    const HubWall& wall = GetParam();
    const float inside = HUB.floorHalf;  // the walls' inner faces
    enum Stage { WAIT, WALKING, SETTLING, JOINING, TOWARD, AWAY, DONE };
    Stage stage = WAIT;
    int since = 0, playing = 0, stood = 0;
    bool joined = false, bothShown = false;
    float oneAtWall = 0.0f, joinedX = 0.0f, joinedGround = -1.0f, towardX = 0.0f, awayX = 0.0f, walked = 0.0f;
    ZeVec3 last{};
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame") return;
        KeysStep(frame);
        if (CurrentLevel != LEVEL_HUB) return;
        playing = ScreenFade == -0.1f && NextLevel == -1 ? playing + 1 : 0;
        ++since;
        const auto next = [&](Stage s) { stage = s, since = 0; };
        const GameObject* one = PlayerSlots[0];
        const GameObject* two = PlayerSlots[1];
        switch (stage) {
            case WAIT:
                if (playing < 60) return;
                PlatInputNullKeySet(wall.oneKey, 1);
                last = one->pos;
                return next(WALKING);
            case WALKING:
                // Against the wall player 1 walks no further.
                stood = Apart(one->pos, last) < 0.001f ? stood + 1 : 0;
                last = one->pos;
                if (stood < 10 && since < 900) return;
                PlatInputNullKeySet(wall.oneKey, 0);
                return next(SETTLING);
            case SETTLING:
                if (since < kSettleFrames) return;
                oneAtWall = one->pos.x;
                Tap(frame + 1, KEY_F2);
                return next(JOINING);
            case JOINING:
                if (since < 15) return;
                joined = Playing(one) && Playing(two);
                if (!joined) return next(DONE);
                joinedX = two->pos.x;
                joinedGround = two->pos.y + two->scale * two->bottomNow;
                PlatInputNullKeySet(wall.twoToward, 1);
                return next(TOWARD);
            case TOWARD:
                if (since < 2 * kWalkFrames) return;
                PlatInputNullKeySet(wall.twoToward, 0);
                towardX = two->pos.x;
                last = two->pos;
                PlatInputNullKeySet(wall.twoAway, 1);
                return next(AWAY);
            case AWAY:
                if (since < 2 * kWalkFrames) return;
                PlatInputNullKeySet(wall.twoAway, 0);
                awayX = two->pos.x;
                walked = Apart(two->pos, last);
                if (since < 2 * kWalkFrames + kSettleFrames) return;
                {
                    const std::vector<uint32_t> picture = Shown();
                    bothShown = CharacterShown(picture, one) && CharacterShown(picture, two);
                }
                next(DONE);
                [[fallthrough]];
            case DONE: ZeD3DCoreRequestClose(); return;
            default: return;
        }
    };
    ReportCapture capture;
    ASSERT_EQ(RunGameHeadless(Options(1800, "hub")), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    ASSERT_EQ(stage, DONE) << "the hub did not run through the steps";
    EXPECT_GT(oneAtWall * float(wall.way), inside - 1.0f) << "player 1 did not reach the wall";
    ASSERT_TRUE(joined) << "F2 did not bring player 2 in";
    EXPECT_LT(joinedX * float(wall.way), inside) << "player 2 came in beyond the wall";
    EXPECT_NEAR(joinedGround, 0.0f, 0.05f) << "player 2 does not stand on the floor";
    EXPECT_LT(towardX * float(wall.way), inside) << "player 2 walked through the wall";
    EXPECT_LT(awayX * float(wall.way), inside) << "player 2 walked away outside the wall";
    EXPECT_GT(walked, kMoved) << "player 2's character with their key away from the wall held";
    EXPECT_TRUE(bothShown) << "both players in the picture";
}

INSTANTIATE_TEST_SUITE_P(Walls, SampleWorldTwoPlayersJoinAtWall, ::testing::ValuesIn(kHubWalls), WallName);

// Whether two pixels (0xRRGGBB) are of one colour, within a little of each channel.
bool ColoursNear(uint32_t a, uint32_t b) {
    int distance = 0;
    for (int shift : {16, 8, 0}) distance += std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF));
    return distance < 60;
}

// Free play of chapter one with two players. Chapter one done with its pieces (so free play is offered first)
// and every character available; player 2 joins the hub with F2 and player 1 walks to the chapter's control
// door and takes free play. On the characters' grid player 2 moves their cursor with an arrow and player 1
// moves theirs with W, A, S or D: the picture shows each player's cursor frame, in their own colour, about
// the cell moved to, not the cell it started on (each moves to a character the world has).
// Each selects and confirms with their own select (J, keypad 1), and in the story level each plays the
// character of their cell: both player-controlled and both in the picture.
TEST_F(SampleWorldTwoPlayers, FreePlaysChoiceMovesEachPlayersCursorAndStartsBothCharacters) {
    enum Stage { WAIT, JOINING, WALKING, ENTRY, CHOOSING, LEVEL, DONE };
    Stage stage = WAIT;
    int since = 0, playing = 0;
    bool joined = false, progressSet = false;
    int start[2] = {-1, -1}, moved[2] = {-1, -1};  // the players' cells on the grid
    int frameAtStart[2] = {-1, -1}, frameAtMoved[2] = {-1, -1};  // frame pixels about those cells
    int types[2] = {-1, -1}, shown = 0;
    bool playersBoth = false;
    int cells = 0;
    // The nearest cell from a cell in a direction (0 right, 1 down, 2 left, 3 up) on the grid as its layout
    // places them: along the row, or along the column.
    const auto neighbour = [&](int cell, int direction) {
        int best = -1;
        float bestApart = 0.0f;
        for (int c = 0; c < cells; ++c) {
            const float dx = CharacterGridPositions[c][0] - CharacterGridPositions[cell][0];
            const float dy = CharacterGridPositions[c][1] - CharacterGridPositions[cell][1];
            const bool across = direction % 2 == 0;
            if (std::fabs(across ? dy : dx) > 1e-4f) continue;
            const float apart = (direction == 0 ? dx : direction == 1 ? -dy : direction == 2 ? -dx : dy);
            if (apart <= 1e-4f || (best >= 0 && apart >= bestApart)) continue;
            best = c, bestApart = apart;
        }
        return best;
    };
    // Whether the sample world ships the model of a cell's character (the grid lists characters it has none
    // of, which the level cannot make).
    const auto modelShipped = [&](int cell) {
        char name[64];
        std::snprintf(name, sizeof name, "/chars/type%03d/type%03d.ghg", CharacterUnlockTable[cell].type,
                      CharacterUnlockTable[cell].type);
        return std::filesystem::exists(data.Path() + name);
    };
    const auto cellOf = [&](int type) {
        for (int c = 0; c < cells; ++c)
            if (CharacterUnlockTable[c].type == type) return c;
        return -1;
    };
    // Pixels of a player's cursor colour in the square about a cell, half the grid's spacing across.
    const auto frameAbout = [&](const std::vector<uint32_t>& picture, int cell, int p) {
        if (cell < 0 || picture.empty()) return 0;
        const auto column = [](float x) { return int((x + 1.0f) / 2.0f * kWidth); };
        const auto row = [](float y) { return int((1.0f - y) / 2.0f * kHeight); };
        const int right = neighbour(cell, 0) >= 0 ? neighbour(cell, 0) : neighbour(cell, 2);
        const int half = std::max(8, std::abs(column(CharacterGridPositions[right][0]) -
                                              column(CharacterGridPositions[cell][0])) / 2);
        const int cx = column(CharacterGridPositions[cell][0]), cy = row(CharacterGridPositions[cell][1]);
        const uint32_t colour = HUD_LOOK.playerFrameColours[p] & 0xFFFFFF;
        int count = 0;
        for (int y = std::max(0, cy - half); y < std::min(kHeight, cy + half); ++y)
            for (int x = std::max(0, cx - half); x < std::min(kWidth, cx + half); ++x)
                count += ColoursNear(picture[size_t(y) * kWidth + x], colour);
        return count;
    };
    // The directions each player tries, with their keys: player 1 D, S, A, W; player 2 the arrows.
    struct Way {
        int direction, key;
    };
    const Way kWays[2][4] = {{{0, KEY_D}, {1, KEY_S}, {2, KEY_A}, {3, KEY_W}},
                             {{1, KEY_DOWN}, {0, KEY_RIGHT}, {2, KEY_LEFT}, {3, KEY_UP}}};
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step == "StartLevel" && CurrentLevel == LEVEL_HUB && !progressSet) {
            GameState.areas[0].completed = 1;
            GameState.areas[0].piecesCollected = 2;
            CharacterUnlockRange(0, -1);
            progressSet = true;
        }
        if (step != "Frame") return;
        KeysStep(frame);
        playing = ScreenFade == -0.1f && NextLevel == -1 ? playing + 1 : 0;
        ++since;
        const auto next = [&](Stage s) { stage = s, since = 0; };
        const GameObject* one = PlayerSlots[0];
        switch (stage) {
            case WAIT:
                if (CurrentLevel != LEVEL_HUB || playing < 60) return;
                Tap(frame + 1, KEY_F2);
                return next(JOINING);
            case JOINING:
                if (since < 15) return;
                joined = Playing(PlayerSlots[0]) && Playing(PlayerSlots[1]);
                if (!joined) return next(DONE);
                return next(WALKING);
            case WALKING: {
                const bool walk = one && GameMenuOpenId() == -1 && one->pos.x < HUB.controlDoor.x - 1.0f;
                PlatInputNullKeySet(KEY_D, walk ? 1 : 0);
                if (GameMenuOpenId() == HUB_PAGE_CHAPTER) return next(ENTRY);
                if (since > 900) return next(DONE);
                return;
            }
            case ENTRY:
                PlatInputNullKeySet(KEY_D, 0);
                if (since == 40) Tap(frame + 1, KEY_J);  // free play, offered first
                if (GameMenuOpenId() == HUB_PAGE_CHOICE) return next(CHOOSING);
                if (since > 300) return next(DONE);
                return;
            case CHOOSING:
                if (since == 60) {
                    while (CharacterUnlockTable[cells].type != 0xff) ++cells;
                    for (int p = 0; p < 2; ++p) start[p] = cellOf(PlayerSlots[p]->typeNumber);
                    // Player 2 first, then player 1, each one cell in the first direction (in the order of
                    // kWays) that leads to a character the world has and that the other player's cursor is not
                    // on by then (player 1 may take the cell player 2 has just left).
                    for (int p : {1, 0}) {
                        const int other = p == 1 ? start[0] : moved[1];
                        for (const Way& way : kWays[p]) {
                            const int cell = neighbour(start[p], way.direction);
                            if (cell < 0 || cell == other || !modelShipped(cell)) continue;
                            moved[p] = cell;
                            Tap(frame + 1 + 12 * (1 - p), way.key);
                            break;
                        }
                    }
                }
                if (since == 110) {
                    const std::vector<uint32_t> picture = Shown();
                    for (int p = 0; p < 2; ++p) {
                        frameAtStart[p] = frameAbout(picture, start[p], p);
                        frameAtMoved[p] = frameAbout(picture, moved[p], p);
                    }
                    Tap(frame + 1, KEY_J);
                    Tap(frame + 6, KEY_KEYPAD_1);
                    Tap(frame + 40, KEY_J);
                    Tap(frame + 46, KEY_KEYPAD_1);
                }
                if (CurrentLevel == LEVEL_C01_A) return next(LEVEL);
                if (since > 600) return next(DONE);
                return;
            case LEVEL: {
                if (CurrentLevel != LEVEL_C01_A || playing < 60) return;
                for (int p = 0; p < 2; ++p) types[p] = PlayerSlots[p] ? PlayerSlots[p]->typeNumber : -1;
                playersBoth = Playing(PlayerSlots[0]) && Playing(PlayerSlots[1]);
                const std::vector<uint32_t> picture = Shown();
                shown = CharacterShown(picture, PlayerSlots[0]) + CharacterShown(picture, PlayerSlots[1]);
                next(DONE);
                [[fallthrough]];
            }
            case DONE: ZeD3DCoreRequestClose(); return;
            default: return;
        }
    };
    ReportCapture capture;
    ASSERT_EQ(RunGameHeadless(Options(3000, "hub")), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    ASSERT_TRUE(joined) << "F2 did not bring player 2 in";
    ASSERT_EQ(stage, DONE) << "the run did not reach the story level";
    ASSERT_GE(start[0], 0);
    ASSERT_GE(start[1], 0);
    ASSERT_GE(moved[0], 0) << "no cell for player 1 to move to";
    ASSERT_GE(moved[1], 0) << "no cell for player 2 to move to";
    for (int p = 0; p < 2; ++p) {
        // A frame about one cell reaches a little into its neighbours' squares.
        EXPECT_GT(frameAtMoved[p], 4 * frameAtStart[p])
            << "player " << p + 1 << "'s cursor: " << frameAtMoved[p] << " pixels of its colour about cell " << moved[p]
            << " (moved to), " << frameAtStart[p] << " about cell " << start[p] << " (started on)";
        EXPECT_EQ(types[p], CharacterUnlockTable[moved[p]].type) << "player " << p + 1 << "'s character";
    }
    EXPECT_TRUE(playersBoth) << "both characters player-controlled in the story level";
    EXPECT_EQ(shown, 2) << "both characters in the picture";
}

}  // namespace
