// The first race's start countdown on the real window (run under Xvfb by ctest; skipped without a display):
// the whole program on the sample world's "c04_race1", its window read back while the countdown shows "3"
// and once it has ended. The "3" lies in the box our text layout gives it at the race number's place and
// in the countdown's blue; nothing else on the window is that blue. Drawn without the glow and the
// floating-point frame, so the text keeps its colour. From the start the finish gate, over 100 units down
// the course, shows in its gold: nothing else on the course is that colour.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "engine/render/zetext.h"
#include "game/levels/racelevels.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/gl_window.h"
#include "picture_fixture.h"
#include "platform/input/input_null.h"
#include "sampleworld/layout.h"

namespace {

// The "Frame" note of frame n comes before its update: the window then holds frame n - 1.
constexpr int THREE_LOOK = 58;  // the countdown at 2.03 s, its fade at 0.8 (it rises once the screen is clear)
constexpr int ENDED_LOOK = 200;  // the countdown over since frame 180

// The countdown's blue (0, 0, 255) over what lies behind at the fade's alpha.
bool CountdownBlue(GlWindowPixel p) { return p.b > 180 && p.r < 80 && p.g < 60; }

// The finish gate's gold as the course's light leaves it (about 120, 96, 16): green 0.6 to 0.9 of red, little
// blue. The posts' red and white, the floor's grey, the sky and the craft are all far from it.
bool GateGold(GlWindowPixel p) { return p.r > 80 && p.g * 10 > p.r * 6 && p.g * 10 < p.r * 9 && p.b * 10 < p.g * 4; }
int CountGateGold() {
    int count = 0;
    for (int y = 0; y < kGlWindowHeight; ++y)
        for (int x = 0; x < kGlWindowWidth; ++x) count += GateGold(GlWindowRead(x, y));
    return count;
}

// The window box of the text "3" as our layout prints it at the race number's place: centred on the
// place, the measured width across and a line's height down.
struct Box {
    int left, top, right, bottom;
    bool Holds(int x, int y, int margin) const {
        return x >= left - margin && x <= right + margin && y >= top - margin && y <= bottom + margin;
    }
};
Box ThreeBox() {
    const float scale = RaceContentNames.numberScale;
    const float halfWidth = ZeTextMeasure("3", -1, scale, scale) / 2.0f * kGlWindowWidth / 2.0f;
    const float halfHeight = float(ZE_TEXT_LINE_PIXELS) * scale * kGlWindowHeight / 480.0f / 2.0f;
    const float x = (RaceContentNames.numberX + 1.0f) / 2.0f * kGlWindowWidth;
    const float y = (1.0f - RaceContentNames.numberY) / 2.0f * kGlWindowHeight;
    return {int(x - halfWidth), int(y - halfHeight), int(x + halfWidth), int(y + halfHeight)};
}

// The countdown's blue pixels inside the box and anywhere else on the window.
struct BlueCount {
    int inside = 0, outside = 0;
};
BlueCount CountBlue(const Box& box) {
    BlueCount count;
    for (int y = 0; y < kGlWindowHeight; ++y)
        for (int x = 0; x < kGlWindowWidth; ++x) {
            if (!CountdownBlue(GlWindowRead(x, y))) continue;
            if (box.Holds(x, y, 1)) ++count.inside;
            else ++count.outside;
        }
    return count;
}

using SampleWorldRacePicture = SampleWorldWindowTest<>;

TEST_F(SampleWorldRacePicture, TheCountdownShowsItsThreeInBlueAndTheFinishGateShowsDownTheCourse) {
    int looks = 0;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame" || CurrentLevel != RACE_LEVEL_COLLAPSE || !WorldInfo || !WorldInfo->race) return;
        if (frame != THREE_LOOK && frame != ENDED_LOOK) return;
        ++looks;
        GlWindowReadBackBuffer();
        const Box box = ThreeBox();
        const BlueCount blue = CountBlue(box);
        const std::string where = "box (" + std::to_string(box.left) + ", " + std::to_string(box.top) + ") to (" +
                                  std::to_string(box.right) + ", " + std::to_string(box.bottom) + ")";
        if (frame == THREE_LOOK) {
            EXPECT_GT(WorldInfo->race->startCountdown, 2.0f);
            EXPECT_GE(blue.inside, 10) << where;
            EXPECT_GE(CountGateGold(), 20) << "the finish gate is not drawn";
        } else {
            EXPECT_EQ(WorldInfo->race->startCountdown, 0.0f);
            EXPECT_EQ(blue.inside, 0) << where;
        }
        EXPECT_EQ(blue.outside, 0) << where;
    };
    RunWindowed(ENDED_LOOK + 2, "c04_race1");
    EXPECT_EQ(looks, 2);
}

// The window's pixels, read back at once (top row first).
std::vector<GlWindowPixel> WindowPixels() {
    std::vector<uint8_t> rgba(size_t(kGlWindowWidth) * kGlWindowHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kGlWindowWidth, kGlWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<GlWindowPixel> pixels(size_t(kGlWindowWidth) * kGlWindowHeight);
    for (int y = 0; y < kGlWindowHeight; ++y)
        for (int x = 0; x < kGlWindowWidth; ++x) {
            const uint8_t* p = &rgba[(size_t(kGlWindowHeight - 1 - y) * kGlWindowWidth + x) * 4];
            pixels[size_t(y) * kGlWindowWidth + x] = {p[0], p[1], p[2]};
        }
    return pixels;
}

// The void beyond the course shows the sky's warm horizon (about 116, 59, 42: green above blue); the
// course's checker floor is grey-blue, its kerbs a dark grey and its red posts red alone (112, 24, 24).
bool Void(GlWindowPixel p) { return p.r > p.b + 30 && p.g > p.b + 8; }

// What a look at the window shows the player: where the gate's gold lies across it, and whether the
// course lies under the craft, at the bottom of the window's middle (the void does not).
struct Look {
    int gold = 0;
    float goldX = 0.0f;  // the gold's mean column less the window's middle
    bool onFloor = false;
};
Look LookAt(const std::vector<GlWindowPixel>& pixels) {
    Look look;
    long sum = 0;
    for (int y = 0; y < kGlWindowHeight; ++y)
        for (int x = 0; x < kGlWindowWidth; ++x)
            if (GateGold(pixels[size_t(y) * kGlWindowWidth + x])) ++look.gold, sum += x;
    if (look.gold) look.goldX = float(sum) / float(look.gold) - kGlWindowWidth / 2.0f;
    int empty = 0;
    for (int y = kGlWindowHeight - 6; y < kGlWindowHeight; ++y)
        for (int x = kGlWindowWidth / 2 - 20; x < kGlWindowWidth / 2 + 20; ++x)
            empty += Void(pixels[size_t(y) * kGlWindowWidth + x]);
    look.onFloor = empty == 0;
    return look;
}

// The player holds W from the countdown's end and, a second later, D for a second: that turns the craft
// well off its line, toward the right kerb. From then on the player looks at the window every few frames
// and, while the finish gate shows off the middle, taps A or D toward it. The gate stays in sight, the
// course's floor stays under the craft, the kerb holds the craft on the course, and the craft passes the
// gate before the lap time runs out: the second race loads.
TEST_F(SampleWorldRacePicture, HeldWithShortTapsTheCraftKeepsToTheCourseThroughTheFinishGate) {
    constexpr int kStep = 30;            // frames a second of this run
    constexpr int kW = 3 * kStep + 3;    // the countdown is over
    constexpr int kD = kW + kStep;       // a second of D
    constexpr int kSteer = kD + kStep;   // the player steers by the picture from here
    constexpr int kLookEvery = 5, kTap = 3, kMiddle = 8;  // frames, frames, pixels
    constexpr int kFrames = 420;         // the gate is some 9 seconds away
    enum { KEY_W = 0x11, KEY_A = 0x1E, KEY_D = 0x20 };
    const RaceCourse& course = COURSE;
    const float inside = course.halfWidth - course.kerbWidth - course.craftRadius + 0.05f;
    const float nearEnd = course.startZ + course.kerbWidth + course.craftRadius - 0.05f;
    int frame = 0, tapKey = 0, tapEnd = 0, taps = 0, looks = 0, gateLost = 0, offFloor = 0, framesOff = 0;
    bool finished = false, timedOut = false;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame") return;
        finished = finished || CurrentLevel == RACE_LEVEL_BOOST;
        if (CurrentLevel != RACE_LEVEL_COLLAPSE || !WorldInfo || !WorldInfo->race || !PlayerSlots[0]) return;
        ++frame;
        timedOut = timedOut || WorldInfo->race->mode.timedOut;
        const GameObject* craft = PlayerSlots[0];
        if (std::fabs(craft->pos.x) > inside || craft->pos.z < nearEnd) ++framesOff;
        if (frame == kW) PlatInputNullKeySet(KEY_W, 1);
        if (frame == kD) PlatInputNullKeySet(KEY_D, 1);
        if (frame == kSteer) PlatInputNullKeySet(KEY_D, 0);
        if (tapKey && frame >= tapEnd) {
            PlatInputNullKeySet(tapKey, 0);
            tapKey = 0;
        }
        if (frame < kSteer || frame % kLookEvery) return;
        GlWindowReadBackBuffer();
        const Look look = LookAt(WindowPixels());
        ++looks;
        // Close to the gate its gold fills the top of the window and then passes over it.
        const bool atTheGate = craft->pos.z > course.finishZ - 5.0f;
        if (look.gold < 4) {
            gateLost += !atTheGate;
            return;
        }
        offFloor += !look.onFloor;
        if (tapKey || std::fabs(look.goldX) < kMiddle) return;
        tapKey = look.goldX < 0.0f ? KEY_A : KEY_D;
        PlatInputNullKeySet(tapKey, 1);
        tapEnd = frame + kTap;
        ++taps;
    };
    ReportCapture capture;
    GameRunOptions options = WindowRun(kFrames, "c04_race1");
    options.language = 0;
    options.step = 1.0f / kStep;
    // A pads script, even empty, puts the keys on the null input the test presses.
    const std::string pads = user.Write("pads.txt", "");
    options.padsFile = pads.c_str();
    EXPECT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_GT(looks, 0);
    EXPECT_GT(taps, 0) << "the player never had to steer";
    EXPECT_EQ(gateLost, 0) << "the finish gate went out of sight at " << gateLost << " of " << looks << " looks";
    EXPECT_EQ(offFloor, 0) << "the course's floor was not under the craft at " << offFloor << " looks";
    EXPECT_EQ(framesOff, 0) << "the craft left the course in " << framesOff << " frames";
    EXPECT_FALSE(timedOut) << "the lap time ran out";
    EXPECT_TRUE(finished) << "the craft did not pass the finish gate";
}

// The start line's white as the course's light leaves it: every channel near full. The floor's squares,
// the craft's cyan and its shadow are all well below it in one channel or more.
bool LineWhite(GlWindowPixel p) { return p.r > 220 && p.g > 220 && p.b > 220; }

// At the race's start the chase camera rides close behind the craft and low. The lower picture, between
// the camera and the craft (rows 600 to 710 of 768), shows the course's floor and the craft's shadow, no
// white; the start line lies across the course ahead of the craft's nose, a white row across most of the
// picture's width higher up, beside the craft.
TEST_F(SampleWorldRacePicture, AtTheStartTheStartLineLiesAheadOfTheCraftNotAcrossTheLowerPicture) {
    const int bandTop = kGlWindowHeight * 600 / 768, bandBottom = kGlWindowHeight * 710 / 768;
    int looks = 0, whiteInBand = 0, lineRow = -1;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame" || frame != THREE_LOOK || CurrentLevel != RACE_LEVEL_COLLAPSE || !WorldInfo) return;
        ++looks;
        GlWindowReadBackBuffer();
        const std::vector<GlWindowPixel> pixels = WindowPixels();
        for (int y = 0; y < kGlWindowHeight; ++y) {
            int white = 0;
            for (int x = 0; x < kGlWindowWidth; ++x) white += LineWhite(pixels[size_t(y) * kGlWindowWidth + x]);
            if (y >= bandTop && y <= bandBottom) whiteInBand += white;
            if (lineRow < 0 && white * 2 > kGlWindowWidth) lineRow = y;
        }
    };
    RunWindowed(THREE_LOOK + 2, "c04_race1");
    ASSERT_EQ(looks, 1);
    EXPECT_EQ(whiteInBand, 0) << "white across the lower picture, rows " << bandTop << " to " << bandBottom;
    EXPECT_GE(lineRow, kGlWindowHeight / 2) << "no start line across the course below the horizon";
    EXPECT_LT(lineRow, bandTop) << "the start line lies between the camera and the craft";
}

}  // namespace
