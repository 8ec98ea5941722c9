// The story levels of the other families as a player opens them with `-level` (c05_f's exit door, c06_e's
// landing models, c07_e's water, c15_d's boulder section), on the real window (run under Xvfb by ctest;
// skipped without a display): the leader shows in its type's colour, lit, where the frame's camera puts it,
// over the level's lit floor with nothing black in the picture; player 2 joins with F2 and both characters
// show the same way, neither filling the picture. In the boulder section, holding W walks the players to
// the door "ball_stop" in view of the camera, past the rolling balls, the door sinks as it opens, and on
// past it the floor's wall holds them. Drawn without the glow and the floating-point frame, so a pixel
// keeps the hue of what covers it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "actors/parts/parts.h"
#include "game/levels/boulder.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "picture_fixture.h"
#include "picture_points.h"
#include "platform/input/input_null.h"
#include "sampleworld/layout.h"
#include "support/flowrecorder.h"
#include "support/gl_window.h"
#include "support/story_fixture_level.h"

namespace {

constexpr int KEY_F2 = 0x3C;      // player 2's start, which joins them
constexpr int ALONE_LOOK = 45;    // frames into the level: its fade-in is over
constexpr int JOIN = 50;          // F2 down, and up at the next frame
constexpr int TOGETHER_LOOK = 110;

struct StoryLevelCase {
    const char* name;  // the level's file, as `-level` takes it
    int row;
};

// A pixel (0xRRGGBB) of a lit surface of the colour (0xAARRGGBB): bright, and the colour scaled by the
// light, each channel clipped at full (the scale taken from the strongest channel that is not).
bool LitAs(uint32_t p, uint32_t colour) {
    const int want[3] = {int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF)};
    const int got[3] = {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
    if (std::max({got[0], got[1], got[2]}) < 100) return false;
    int scaleFrom = -1;
    for (int c = 0; c < 3; ++c)
        if (got[c] < 250 && want[c] > 0 && (scaleFrom < 0 || want[c] > want[scaleFrom])) scaleFrom = c;
    if (scaleFrom < 0) return false;
    const float scale = float(got[scaleFrom]) / float(want[scaleFrom]);
    for (int c = 0; c < 3; ++c) {
        const float expected = std::min(255.0f, float(want[c]) * scale);
        if (std::fabs(float(got[c]) - expected) > 12.0f + 0.1f * expected) return false;
    }
    return true;
}

// Black as an unlit surface or an empty square shows: no channel above a few steps. Only where the blob
// shadows of two characters overlap does the floor come near it, on a few pixels.
bool Black(uint32_t p) { return Brightest(p) < 12; }

// What one look at the window finds: for each player's character, whether the pixel where the camera puts
// the middle of its body shows its type's colour lit; how many pixels of the picture show a character's
// colour; how many are black.
struct Look {
    bool shown[2] = {false, false};
    std::string seen[2];  // for a failure's message: the type, and the pixel where its body stands
    int characterPixels = 0, black = 0;
};

Look LookAtWindow(const std::vector<uint32_t>& pixels) {
    Look look;
    uint32_t colours[2] = {0, 0};
    int count = 0;
    for (int p = 0; p < 2; ++p) {
        const GameObject* character = PlayerSlots[p];
        if (!character || !(character->stateFlags & GOS_PLAYER)) continue;
        colours[count++] = CharacterIconColour(character->typeNumber);
        const ZeVec3 body = {character->pos.x, character->pos.y + SAMPLE_BODY.lower[1].y / 2.0f, character->pos.z};
        int x = -1, y = -1;
        const bool onScreen = OnScreen(body, &x, &y);
        const uint32_t pixel = onScreen ? GlWindowPixelAt(pixels, x, y) : 0;
        look.shown[p] = onScreen && LitAs(pixel, colours[count - 1]);
        char seen[96];
        std::snprintf(seen, sizeof seen, "type %d at (%d, %d): %06X", character->typeNumber, x, y, unsigned(pixel));
        look.seen[p] = seen;
    }
    for (uint32_t pixel : pixels) {
        look.black += Black(pixel);
        for (int c = 0; c < count; ++c)
            if (LitAs(pixel, colours[c])) {
                ++look.characterPixels;
                break;
            }
    }
    return look;
}

class SampleWorldStoryLevelPicture : public SampleWorldWindowTest<::testing::TestWithParam<StoryLevelCase>> {};

TEST_P(SampleWorldStoryLevelPicture, TheCharactersShowLitOverTheFloorAloneAndWithPlayerTwo) {
    const StoryLevelCase& level = GetParam();
    int frame = 0;
    Look alone, together;
    int looks = 0;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame" || CurrentLevel != level.row || !WorldInfo) return;
        ++frame;
        if (frame == JOIN) PlatInputNullKeySet(KEY_F2, 1);
        if (frame == JOIN + 1) PlatInputNullKeySet(KEY_F2, 0);
        if (frame != ALONE_LOOK && frame != TOGETHER_LOOK) return;
        ++looks;
        GlWindowReadBackBuffer();
        const std::vector<uint32_t> pixels = GlWindowPixels();
        (frame == ALONE_LOOK ? alone : together) = LookAtWindow(pixels);
    };
    RunWindowed(TOGETHER_LOOK + 40, level.name, true);
    ASSERT_EQ(looks, 2);
    const int picture = kGlWindowWidth * kGlWindowHeight;
    EXPECT_TRUE(alone.shown[0]) << "player 1's character, " << alone.seen[0];
    const int blackAtMost = picture / 100;
    EXPECT_LE(alone.black, blackAtMost) << "black in the picture";
    EXPECT_TRUE(together.shown[0]) << "with player 2, player 1's character, " << together.seen[0];
    EXPECT_TRUE(together.shown[1]) << "player 2's character, " << together.seen[1];
    EXPECT_LE(together.black, blackAtMost) << "black in the picture with player 2";
    EXPECT_LT(together.characterPixels, picture / 10) << "a character fills the picture";
}

INSTANTIATE_TEST_SUITE_P(Levels, SampleWorldStoryLevelPicture,
                         ::testing::Values(StoryLevelCase{"c05_f", 41}, StoryLevelCase{"c06_e", 49},
                                           StoryLevelCase{"c07_e", 58}, StoryLevelCase{"c15_d", 103}),
                         [](const ::testing::TestParamInfo<StoryLevelCase>& info) {
                             return std::string(info.param.name);
                         });

// How many pixels of the picture show the colour lit.
int PixelsLitAs(const std::vector<uint32_t>& pixels, uint32_t colour) {
    int count = 0;
    for (uint32_t pixel : pixels) count += LitAs(pixel, colour);
    return count;
}

// Whether a rolling boulder shows in the balls' colour where the camera puts its middle.
bool ABallShows(const std::vector<uint32_t>& pixels) {
    for (int i = 0; i < BOULDERS; ++i) {
        int x = 0, y = 0;
        if (BoulderPart(i) && OnScreen(PartPosition(BoulderPart(i)), &x, &y) &&
            LitAs(GlWindowPixelAt(pixels, x, y), STORY_STAGE.ballColour))
            return true;
    }
    return false;
}

// The boulder section walked alone, or with player 2 joined (F2) walking beside player 1 on their up arrow.
struct BoulderWalk {
    const char* name;
    bool playerTwo;
};

class SampleWorldBoulderWalk : public SampleWorldWindowTest<::testing::TestWithParam<BoulderWalk>> {};

constexpr int KEY_W = 0x11, KEY_UP = 0xC8;
constexpr int kBoulderLevel = 103;  // "c15_d"
constexpr int WALK_LOOK = 110;      // the players at the start, player 2 joined
constexpr int WALK_FROM = 120;      // W (and player 2's up arrow) held from here on
constexpr int WALK_DUE = 8 * 60;    // the door opens before the second ball's eight seconds are up
constexpr int SUNK_LOOK = 40;       // frames after the door opened: it has sunk into the floor
constexpr int WALL_LOOK = 720;      // walked on past the door to the floor's far wall

TEST_P(SampleWorldBoulderWalk, HoldingWWalksToTheDoorPastTheBallsItSinksAndTheWallHoldsThemBeyond) {
    const bool two = GetParam().playerTwo;
    int frame = 0, opened = -1, looks = 0;
    Look atStart, atDoor, atWall;
    int doorAtStart = 0, doorAtDoor = 0;
    bool ballAtStart = false, ballAtDoor = false;
    float leaderToDoor = 0.0f;
    ZeVec3 leaderAtWall = {0.0f, 0.0f, 0.0f};
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame" || CurrentLevel != kBoulderLevel || !WorldInfo) return;
        ++frame;
        if (two && frame == JOIN) PlatInputNullKeySet(KEY_F2, 1);
        if (two && frame == JOIN + 1) PlatInputNullKeySet(KEY_F2, 0);
        if (frame == WALK_FROM) {
            PlatInputNullKeySet(KEY_W, 1);
            if (two) PlatInputNullKeySet(KEY_UP, 1);
        }
        const LevelObject* stop = FindLevelObject(WorldInfo, "ball_stop");
        if (opened < 0 && stop && (stop->flags & LOF_TRIGGERED)) opened = frame;
        if (frame != WALK_LOOK && frame != WALL_LOOK && (opened < 0 || frame != opened + SUNK_LOOK)) return;
        ++looks;
        GlWindowReadBackBuffer();
        const std::vector<uint32_t> pixels = GlWindowPixels();
        if (frame == WALL_LOOK) {
            atWall = LookAtWindow(pixels);
            if (PlayerSlots[0]) leaderAtWall = PlayerSlots[0]->pos;
            return;
        }
        const bool start = frame == WALK_LOOK;
        (start ? atStart : atDoor) = LookAtWindow(pixels);
        (start ? doorAtStart : doorAtDoor) = PixelsLitAs(pixels, STORY_STAGE.doorColour);
        (start ? ballAtStart : ballAtDoor) = ABallShows(pixels);
        if (!start && PlayerSlots[0]) leaderToDoor = BOULDER_SECTION.stopZ - PlayerSlots[0]->pos.z;
    };
    RunWindowed(WALL_LOOK + 40, "c15_d", true);
    ASSERT_GT(opened, WALK_FROM) << "the door opened by the walk";
    ASSERT_LT(opened, WALK_DUE) << "the door opened by the walk";
    ASSERT_EQ(looks, 3);
    const int picture = kGlWindowWidth * kGlWindowHeight;
    EXPECT_GT(doorAtStart, picture / 400) << "the door ahead of the start";
    EXPECT_TRUE(ballAtStart) << "a rolling ball in view at the start";
    EXPECT_TRUE(atStart.shown[0]) << "player 1's character at the start, " << atStart.seen[0];
    EXPECT_TRUE(atDoor.shown[0]) << "player 1's character at the door, " << atDoor.seen[0];
    if (two) {
        EXPECT_TRUE(atStart.shown[1]) << "player 2's character at the start, " << atStart.seen[1];
        EXPECT_TRUE(atDoor.shown[1]) << "player 2's character at the door, " << atDoor.seen[1];
    }
    EXPECT_LT(leaderToDoor, kBallStopRange + 1.0f) << "player 1 walked up to the door";
    EXPECT_LT(doorAtDoor, doorAtStart / 20) << "the opened door still stands";
    EXPECT_TRUE(ballAtDoor) << "a rolling ball in view at the door";
    EXPECT_LE(atDoor.black, picture / 100) << "black in the picture at the door";
    // Walked on, the players stand on the floor against its far wall, still in view.
    EXPECT_GT(leaderAtWall.z, BOULDER_SECTION.stopZ + kBallStopRange) << "player 1 walked on past the door";
    EXPECT_GT(leaderAtWall.y, -0.5f) << "player 1 fell off the floor";
    EXPECT_TRUE(atWall.shown[0]) << "player 1's character at the wall, " << atWall.seen[0];
    if (two) {
        EXPECT_TRUE(atWall.shown[1]) << "player 2's character at the wall, " << atWall.seen[1];
    }
}

INSTANTIATE_TEST_SUITE_P(Players, SampleWorldBoulderWalk,
                         ::testing::Values(BoulderWalk{"Alone", false}, BoulderWalk{"WithPlayerTwo", true}),
                         [](const ::testing::TestParamInfo<BoulderWalk>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
