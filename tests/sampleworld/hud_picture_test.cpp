// The players' rows of the HUD in the story level's picture at every size the video menu offers and in a
// wide window (run under Xvfb by ctest; skipped without a display): the window is set to each size as the
// video menu sets it, and once the frame is drawn at that size the picture is read where the HUD's own
// layout puts each player's icon and hearts. One row for each playing player, none for the party member the
// AI steers; every heart of a row inside the window, apart from its neighbours, on its player's side. Player
// 2 comes in as a player does, with F2, between the one-player rounds and the two-player ones. The arena's
// phase row shows no icon for a pillar the level lacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "engine/render/d3dcore.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "game/levels/arenalevel.h"
#include "game/world/gameflow.h"
#include "picture_fixture.h"
#include "picture_points.h"
#include "platform/input/input_null.h"
#include "support/flowrecorder.h"
#include "support/gl_window_2d.h"

namespace {

constexpr int LEVEL_C01_A = 2;
constexpr int KEY_F2 = 0x3C;  // player 2's start

struct Round {
    int width, height;
    bool twoPlayers;
};
// Player 1 alone at the video menu's sizes and in a wide window; then player 2 playing too, at a size of each
// shape (the rows' places follow the window's shape, their sizes its height).
constexpr Round kRounds[] = {{640, 480, false},   {800, 600, false},  {1024, 768, false}, {1280, 1024, false},
                             {1600, 1200, false}, {1920, 1080, false}, {640, 480, true},  {1024, 768, true},
                             {1280, 1024, true},  {1920, 1080, true}};

// The sample world's hearts are red squares.
bool HeartRed(uint32_t p) {
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return r > 170 && g < 100 && b < 100;
}

// A run of heart pixels along a row: its first and last column.
struct HeartRun {
    int first, last;
};

struct RowLook {
    bool iconShown[2];
    std::vector<HeartRun> hearts;  // along the hearts' row, left to right
};

RowLook LookAtRows(const std::vector<uint32_t>& picture, int width, int height) {
    RowLook look{};
    const auto column = [&](float x) { return int((x + 1.0f) / 2.0f * float(width)); };
    const auto row = [&](float y) { return int((1.0f - y) / 2.0f * float(height)); };
    for (int p = 0; p < 2; ++p)
        look.iconShown[p] = PlayerSlots[p] && ShowsIconOf(picture[size_t(row(HUD_COUNTER_Y)) * width + column(HudPlayerIconX(p))],
                                                        PlayerSlots[p]->typeNumber);
    const int heartsRow = row(HUD_HEARTS_Y);
    for (int x = 0; x < width; ++x) {
        if (!HeartRed(picture[size_t(heartsRow) * width + x])) continue;
        if (!look.hearts.empty() && look.hearts.back().last == x - 1) look.hearts.back().last = x;
        else look.hearts.push_back({x, x});
    }
    return look;
}

class SampleWorldHudRows : public SampleWorldWindowTest<> {};

TEST_F(SampleWorldHudRows, EachPlayingPlayersRowSitsInsideTheWindowAtEverySize) {
    constexpr int PER_ROUND = 3;  // frames of a round: the size set, a frame drawn at it, the picture read
    constexpr int JOIN_FRAMES = 10;  // F2 down and up, and frames for player 2 to come in
    const int rounds = int(std::size(kRounds));
    int joinAt = 0;  // the frame (from the first round's) at which F2 goes down: before the first two-player round
    while (joinAt < rounds && !kRounds[joinAt].twoPlayers) ++joinAt;
    joinAt *= PER_ROUND;
    FlowRecorder recorder;
    int first = -1, looked = 0;
    bool joined = false;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame" || CurrentLevel != LEVEL_C01_A) return;
        // The rounds start once the counter panel has faded in.
        if (first < 0 && HudCounters.counterPanel >= 1.0f) first = value;
        if (first < 0) return;
        int at = value - first;
        if (at >= joinAt && at < joinAt + JOIN_FRAMES) {
            PlatInputNullKeySet(KEY_F2, at == joinAt ? 1 : 0);
            return;
        }
        if (at >= joinAt + JOIN_FRAMES) at -= JOIN_FRAMES;
        const int turn = at / PER_ROUND;
        if (turn >= rounds) {
            ZeD3DCoreRequestClose();  // done: the run ends as when the player closes the window
            return;
        }
        if (at % PER_ROUND != 0 && at % PER_ROUND != PER_ROUND - 1) return;
        const Round& round = kRounds[turn];
        const GameObject* second = PlayerSlots[1];
        ASSERT_NE(second, nullptr) << "chapter one's second party member";
        if (at % PER_ROUND == 0) {
            // The size as the video menu sets it.
            ZeD3DSetResolution(round.width, round.height, 0, 1);
            return;
        }
        ++looked;
        const std::string where = std::to_string(round.width) + "x" + std::to_string(round.height) +
                                  (round.twoPlayers ? ", two players" : ", one player");
        ASSERT_EQ(ZeScreenWidth, round.width) << where;
        ASSERT_EQ(ZeScreenHeight, round.height) << where;
        ASSERT_GE(HudCounters.counterPanel, 1.0f) << where << ": the counter panel is not up";
        if (round.twoPlayers) {
            joined = second->stateFlags & GOS_PLAYER;
            ASSERT_TRUE(joined) << where << ": F2 did not bring player 2 in";
        }
        GlWindowReadBackBuffer();
        const RowLook look = LookAtRows(GlWindowPixels(round.width, round.height), round.width, round.height);
        EXPECT_TRUE(look.iconShown[0]) << where << ": player 1's icon";
        EXPECT_EQ(look.iconShown[1], round.twoPlayers) << where << ": player 2's icon";
        const int capacity[2] = {PlayerSlots[0]->maxHealth, round.twoPlayers ? second->maxHealth : 0};
        ASSERT_EQ(int(look.hearts.size()), capacity[0] + capacity[1])
            << where << ": hearts apart from each other on the hearts' row";
        for (size_t i = 0; i < look.hearts.size(); ++i) {
            const HeartRun& heart = look.hearts[i];
            EXPECT_GT(heart.first, 0) << where << ": heart " << i << " cut at the left edge";
            EXPECT_LT(heart.last, round.width - 1) << where << ": heart " << i << " cut at the right edge";
            // Player 1's hearts on the left half, player 2's on the right.
            const bool left = heart.last < round.width / 2, right = heart.first > round.width / 2;
            EXPECT_TRUE(int(i) < capacity[0] ? left : right) << where << ": heart " << i << " on the wrong side";
        }
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");
    GameRunOptions options = WindowRun(300 + rounds * PER_ROUND + JOIN_FRAMES);
    options.currentLevel = LEVEL_C01_A;
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_EQ(looked, rounds) << "the level did not run through every round";
    EXPECT_TRUE(joined) << "player 2 never played";
}

// The arena once its first phase runs with the HUD up: the sample world's arena has no pillars and no
// waves, so the phase's icon row (centred under the players' rows) has nobody to show: the level shows
// there, not the held character's icon, while player 1's icon shows at its place.
TEST_F(SampleWorldHudRows, TheArenasPhaseRowShowsNoIconForAPillarItLacks) {
    constexpr int kFirstPillarType = 22;  // the character held at the first phase's pillar
    constexpr int kWidth = 640, kHeight = 480;
    const auto column = [&](float x) { return int((x + 1.0f) / 2.0f * float(kWidth)); };
    const auto row = [&](float y) { return int((1.0f - y) / 2.0f * float(kHeight)); };
    bool looked = false, playerIcon = false;
    int iconInRow = 0;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (looked || step != "Frame" || CurrentLevel != ARENA_LEVEL) return;
        if (HudCounters.counterPanel < 1.0f || Arena.phase != 1 || Arena.subState != ARENA_PHASE_RUN) return;
        looked = true;
        GlWindowReadBackBuffer();
        const std::vector<uint32_t> picture = GlWindowPixels(kWidth, kHeight);
        playerIcon = ShowsIconOf(picture[size_t(row(HUD_COUNTER_Y)) * kWidth + column(HudPlayerIconX(0))],
                                 PlayerSlots[0]->typeNumber);
        // The row's one icon would cover its middle: a box a third of the icon's size there.
        for (int y = row(HUD_ICON_ROW_Y + 0.03f); y <= row(HUD_ICON_ROW_Y - 0.03f); ++y)
            for (int x = column(-0.02f); x <= column(0.02f); ++x)
                iconInRow += ShowsIconOf(picture[size_t(y) * kWidth + x], kFirstPillarType);
        ZeD3DCoreRequestClose();
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");
    GameRunOptions options = WindowRun(400);
    options.currentLevel = ARENA_LEVEL;
    options.windowWidth = kWidth;
    options.windowHeight = kHeight;
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_TRUE(looked) << "the arena's first phase did not run with the HUD up";
    EXPECT_TRUE(playerIcon) << "player 1's icon";
    EXPECT_EQ(iconInRow, 0) << "an icon in the phase's row";
}

}  // namespace
