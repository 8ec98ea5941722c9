// The dogfight on the real window (run under Xvfb by ctest; skipped without a display): the whole program
// on the sample world's "c12_dogfight", player 1 pressing K (attack) again and again, the window read back
// every few frames. What a player must see is counted in pixels of colours only that thing has on the
// course: the fighters' green coming into view within the first seconds, the red of the craft's bolts on
// the line ahead of its gun, the orange of a hit fighter's blast; and
// the hint printed once the level has run three seconds reads as the dogfight's. Drawn without the glow
// and the floating-point frame, so that a pixel keeps the hue of what covers it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "engine/render/zecamera.h"
#include "game/levels/dogfight.h"
#include "frontend/hud/hud.h"
#include "game/world/gameflow.h"
#include "picture_fixture.h"
#include "picture_points.h"
#include "sampleworld/sampleworld.h"
#include "sampleworld/layout.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/gl_window.h"
#include "support/ocr.h"

namespace {

// The window: large enough to read the hint back.
constexpr int kWidth = 1024, kHeight = 768;
// The "Frame" note of frame n comes before its update: the window then holds frame n - 1.
constexpr int FIRST_LOOK = 30;       // the level's fade-in is over
constexpr int FIRST_PRESS = 60;      // K is first pressed here, then every PRESS_EVERY frames
constexpr int PRESS_EVERY = 12;
constexpr int LOOK_EVERY = 6;        // a bolt lives 60 frames, a blast particle 48
constexpr int FIGHTERS_BY = 180;     // the fighters must show within 3 s
constexpr int HINT_LOOK = 270;       // the hint shows from 3 s for 10 s
constexpr int LAST_FRAME = 300;      // the first fighter is hit about 4 s in
constexpr int KEY_K = 0x25;

// The fighters' green as the course's light leaves it: much more green than red or blue. Nothing else on
// the course is green (the floor is grey-blue, the posts red and white, the craft yellow, the fighters'
// shots cyan).
bool FighterGreen(GlWindowPixel p) { return p.g > p.r + 50 && p.g > p.b + 50; }
// The bolt's unlit red core.
bool BoltRed(GlWindowPixel p) { return p.r > 200 && p.g < 100 && p.b < 100; }
// A hit fighter's orange blast: red full, green about half, little blue. The posts' red has as much green
// as blue, the craft's yellow as much green as red.
bool BlastOrange(GlWindowPixel p) { return p.r > 180 && p.r > p.g + 60 && p.g > p.b + 40; }

GlWindowPixel At(const std::vector<uint32_t>& picture, int x, int y) {
    const uint32_t c = picture[size_t(y) * kWidth + x];
    return {int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)};
}

// Where the frame's camera puts a world point, in the window's pixels; false behind the camera.
bool ToWindow(const ZeVec3& world, float* x, float* y) {
    ZeVec4 screen;
    ZeCameraToScreen4(&screen, &world, 1, nullptr);
    if (screen.w <= 0.0f) return false;
    *x = screen.x / screen.w;
    *y = screen.y / screen.w;
    return true;
}

// The window's pixels near the line a bolt takes from the craft's gun straight ahead over reach units:
// within a bolt's glow of it (some pixels either side, however near the bolt is).
struct BoltLane {
    float x0, y0, x1, y1;
    bool valid = false;
};
BoltLane LaneAhead(const GameObject* craft, float reach) {
    const DogfightLayout& d = DOGFIGHT;
    BoltLane lane;
    if (!craft) return lane;
    const ZeVec3 gun = {craft->pos.x + d.gun.x, craft->pos.y + d.gun.y, craft->pos.z + d.gun.z};
    const ZeVec3 far = {gun.x, gun.y, gun.z + reach};
    lane.valid = ToWindow(gun, &lane.x0, &lane.y0) && ToWindow(far, &lane.x1, &lane.y1);
    return lane;
}
bool InLane(const BoltLane& lane, int x, int y) {
    if (!lane.valid) return false;
    const float top = std::min(lane.y0, lane.y1), bottom = std::max(lane.y0, lane.y1);
    if (y < top || y > bottom) return false;
    const float t = bottom > top ? (float(y) - lane.y0) / (lane.y1 - lane.y0) : 0.0f;
    const float centre = lane.x0 + (lane.x1 - lane.x0) * t;
    return std::fabs(float(x) - centre) <= 12.0f;
}

struct Counts {
    int green = 0, laneRed = 0, orange = 0;
};
Counts Count(const std::vector<uint32_t>& picture, const BoltLane& lane) {
    Counts counts;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const GlWindowPixel p = At(picture, x, y);
            counts.green += FighterGreen(p);
            counts.orange += BlastOrange(p);
            counts.laneRed += BoltRed(p) && InLane(lane, x, y);
        }
    return counts;
}

constexpr int DOGFIGHT_HINT_TEXT = 618;

// The dogfight's hint read where the HUD printed it (on the message box's backing), in the picture of the
// frame that printed it: white letters on the dark.
std::string ReadHint(const std::vector<uint32_t>& picture, int width, int height, const PrintedText& printed,
                     const std::string& keptAs) {
    if (printed.Empty()) return "";
    OcrOptions options;
    options.pageMode = printed.bottom < printed.top - 0.2f ? 6 : 7;
    options.text = 1;
    const OcrBox box = printed.Pixels(width, height);
    const std::string read = OcrRead(picture, width, height, box, options);
    OcrWriteInput(picture, width, height, box, options, keptAs);
    return read;
}

using SampleWorldDogfightPicture = SampleWorldWindowTest<>;

TEST_F(SampleWorldDogfightPicture, TheFightersComeIntoViewTheBoltsLeaveTheCraftAndAHitFighterBlowsUp) {
    ASSERT_OCR_AVAILABLE();
    Counts beforeK;          // the most of each before K is first pressed
    int mostGreenEarly = 0;  // fighters' pixels by FIGHTERS_BY
    int mostLaneRed = 0, mostOrange = 0;
    int firstHit = -1;  // the frame a fighter was first hit, for the messages
    std::string hint;
    PrintedText printed{SampleTextOf(DOGFIGHT_HINT_TEXT, 0)};
    ZeTextSetListener(PrintedText::Listen, &printed);
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame") return;
        // What the last frame printed is in the picture the window holds; this frame prints anew.
        const PrintedText hintLines = printed;
        printed.Clear();
        if (CurrentLevel != DOGFIGHT_LEVEL || !WorldInfo || !WorldInfo->dogfight) return;
        for (const DogfightFighter& f : WorldInfo->dogfight->fighters)
            if (f.active && f.damageTimer && firstHit < 0) firstHit = frame;
        if (frame < FIRST_LOOK || (frame % LOOK_EVERY != 0 && frame != HINT_LOOK)) return;
        GlWindowReadBackBuffer();
        int width = 0, height = 0;
        const std::vector<uint32_t> picture = WindowPicture(&width, &height);
        ASSERT_EQ(width, kWidth);
        ASSERT_EQ(height, kHeight);
        const Counts counts = Count(picture, LaneAhead(PlayerSlots[0], 20.0f));
        if (frame <= FIRST_PRESS) {
            beforeK.laneRed = std::max(beforeK.laneRed, counts.laneRed);
            beforeK.orange = std::max(beforeK.orange, counts.orange);
        }
        if (frame <= FIGHTERS_BY) mostGreenEarly = std::max(mostGreenEarly, counts.green);
        mostLaneRed = std::max(mostLaneRed, counts.laneRed);
        mostOrange = std::max(mostOrange, counts.orange);
        if (frame == HINT_LOOK) hint = ReadHint(picture, kWidth, kHeight, hintLines, user.File("hint.pgm"));
    };
    std::string pads;
    for (int frame = FIRST_PRESS; frame < LAST_FRAME; frame += PRESS_EVERY)
        pads += std::to_string(frame) + " key " + std::to_string(KEY_K) + " down\n" + std::to_string(frame + 4) +
                " key " + std::to_string(KEY_K) + " up\n";
    const std::string padsFile = user.Write("pads.txt", pads);
    ReportCapture capture;
    GameRunOptions options = WindowRun(LAST_FRAME, "c12_dogfight");
    options.language = 0;
    options.windowWidth = kWidth;
    options.windowHeight = kHeight;
    options.padsFile = padsFile.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ZeTextSetListener(nullptr, nullptr);
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    // Nothing of the bolts' red ahead of the craft, nor of the blast's orange, before K.
    EXPECT_EQ(beforeK.laneRed, 0);
    EXPECT_EQ(beforeK.orange, 0);
    EXPECT_GE(mostGreenEarly, 100) << "no fighter came into view in the first " << FIGHTERS_BY / 60 << " s";
    EXPECT_GE(mostLaneRed, 8) << "no bolt was seen leaving the craft";
    EXPECT_GE(mostOrange, 100) << "no hit fighter was seen to blow up (first hit at frame " << firstHit << ")";
    // The hint tells the player what to do here.
    EXPECT_TRUE(OcrHasPhrase(hint, "Press K to fire at the fighters", 3)) << "read: " << hint;
}

// At the smallest size the video menu offers the hint reads too, over the course's striped floor: its box
// is as high as the HUD's figures, on a dark backing.
TEST_F(SampleWorldDogfightPicture, TheHintReadsAt640x480) {
    ASSERT_OCR_AVAILABLE();
    constexpr int width = 640, height = 480;
    std::string hint;
    PrintedText printed{SampleTextOf(DOGFIGHT_HINT_TEXT, 0)};
    ZeTextSetListener(PrintedText::Listen, &printed);
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame") return;
        const PrintedText hintLines = printed;
        printed.Clear();
        // Once the box has faded in (a quarter second), the picture of a frame that printed it.
        if (CurrentLevel != DOGFIGHT_LEVEL || !hint.empty() || hintLines.Empty() || HudMessageClock() < 0.5f) return;
        GlWindowReadBackBuffer();
        int shownWidth = 0, shownHeight = 0;
        const std::vector<uint32_t> picture = WindowPicture(&shownWidth, &shownHeight);
        ASSERT_EQ(shownWidth, width);
        hint = ReadHint(picture, width, height, hintLines, user.File("hint.pgm"));
        ZeD3DCoreRequestClose();
    };
    ReportCapture capture;
    GameRunOptions options = WindowRun(200, "c12_dogfight");
    options.language = 0;
    options.windowWidth = width;
    options.windowHeight = height;
    options.step = 1.0f / 30.0f;
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ZeTextSetListener(nullptr, nullptr);
    ASSERT_FALSE(hint.empty()) << "the hint never showed (or nothing was read in it: " << user.File("hint.pgm") << ")";
    EXPECT_TRUE(OcrHasPhrase(hint, SampleTextOf(DOGFIGHT_HINT_TEXT, 0), 2)) << "read: " << hint;
}

}  // namespace
