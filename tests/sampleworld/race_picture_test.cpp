// The first race's start countdown on the real window (run under Xvfb by ctest; skipped without a display):
// the whole program on the sample world's "c04_race1", its window read back while the countdown shows "3"
// and once it has ended. The "3" lies in the box our text layout gives it at the race number's place and
// in the countdown's blue; nothing else on the window is that blue. Drawn without the glow and the
// floating-point frame, so the text keeps its colour. From the start the finish gate, over 100 units down
// the course, shows in its gold: nothing else on the course is that colour.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/zetext.h"
#include "game/levels/racelevels.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/gl_window.h"
#include "picture_fixture.h"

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
    ReportCapture capture;
    GameRunOptions options = WindowRun(ENDED_LOOK + 2, "c04_race1");
    options.language = 0;
    EXPECT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_EQ(looks, 2);
}

}  // namespace
