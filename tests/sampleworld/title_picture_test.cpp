// The title menu of the sample world through the OpenGL back end (run under Xvfb by ctest; skipped without
// a display): once the items have appeared, the first item (New Game, the current one) shows in the current
// item's colour, cyan or, as it blinks, violet, and the items below it in the normal blue. Behind the menu
// lie the titles' stage and logo (dark blue floor, gold slab and blocks); drawn without the glow and the
// floating-point frame, only the menu's text is bright blue.
//
// The logo, looked at where the frame's camera puts points of its slab, taken from the sample world's
// layout of the titles scene: it shows at the place it slides in from in the first frames (through the mode
// start's screen fade as much as the fade has cleared), at its scene place once the slide is over, and is
// gone when the menu scene's fade is zero.
//
// Through the glow and the tone mapping, the logo at 4 s is exposed for the titles' picture as a whole:
// its gold stays gold, not white.
//
// Player 2's key on the title menu: a line says they are in, and player 1's select right after it starts the
// new game with them, as the items begin to show and half a minute into the menu too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zehdr.h"
#include "frontend/menus/menu.h"
#include "frontend/menus/menus.h"
#include "frontend/menus/titlemenus.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "platform/input/input_null.h"
#include "sampleworld/layout.h"
#include "sampleworld/sampleworld.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/gl_window.h"
#include "support/ocr.h"
#include "picture_fixture.h"
#include "picture_points.h"

namespace {

constexpr int LOOK_FRAME = 240;  // 4 s: the items appear between 2.5 and 3 s of the title clock

// A band of window rows holding menu text, and the sum of its lit pixels' colours.
struct TextBand {
    int top = -1, bottom = -1;
    double r = 0, g = 0, b = 0;
    int lit = 0;
};

// Every menu colour has full blue; the stage's floor is a dark blue, the logo and the blocks gold.
bool Lit(GlWindowPixel p) { return p.b > 120; }

// The bands of rows with lit pixels, top of the window first.
std::vector<TextBand> Bands() {
    std::vector<TextBand> bands;
    bool inBand = false;
    for (int y = 0; y < kGlWindowHeight; ++y) {  // from the window's top
        TextBand row;
        for (int x = 0; x < kGlWindowWidth; ++x) {
            const GlWindowPixel p = GlWindowRead(x, y);
            if (!Lit(p)) continue;
            ++row.lit;
            row.r += p.r, row.g += p.g, row.b += p.b;
        }
        if (row.lit == 0) {
            inBand = false;
            continue;
        }
        if (!inBand) bands.push_back({y, y});
        inBand = true;
        TextBand& band = bands.back();
        band.bottom = y;
        band.lit += row.lit;
        band.r += row.r, band.g += row.g, band.b += row.b;
    }
    return bands;
}

// The colours by their channels' order, as the text's edges mix in the floor's dark blue: the normal item
// colour (0, 127, 255), blue with half as much green and little red.
bool Normal(const TextBand& band) {
    return band.b > 0 && band.g > 2 * band.r && band.g > 0.3 * band.b && band.g < 0.7 * band.b;
}
// The current item's: cyan (0, 255, 255) or light violet (191, 143, 255).
bool Current(const TextBand& band) {
    const bool cyan = band.g > 0.8 * band.b && band.g > 2 * band.r;
    const bool violet = band.r > 1.2 * band.g && band.r > 0.5 * band.b;
    return band.b > 0 && (cyan || violet);
}

std::string Describe(const TextBand& band) {
    return "rows " + std::to_string(band.top) + "-" + std::to_string(band.bottom) + " rgb " +
           std::to_string(int(band.r / band.lit)) + "," + std::to_string(int(band.g / band.lit)) + "," +
           std::to_string(int(band.b / band.lit));
}

// Each case one run of the program from the titles, without the glow and the floating-point frame.
class SampleWorldTitlePicture : public SampleWorldWindowTest<> {
protected:
    // The program from the titles for frames frames; it ends well.
    void RunTitles(int frames) { RunWindowed(frames, "titles"); }
};
class SampleWorldTitleLogo : public SampleWorldTitlePicture {};
class SampleWorldTitleExposure : public SampleWorldTitlePicture {
protected:
    int FloatTargets() const override { return 1; }
};

TEST_F(SampleWorldTitlePicture, TheCurrentItemShowsInTheCurrentColourAndTheOthersInTheNormalOne) {
    bool looked = false;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame" || value != LOOK_FRAME || CurrentLevel != LEVEL_TITLES) return;
        looked = true;
        GlWindowReadBackBuffer();
        const std::vector<TextBand> bands = Bands();
        std::string all;
        for (const TextBand& band : bands) all += Describe(band) + "\n";
        // The list runs down from below the middle; the window's 240 rows show its first five items.
        ASSERT_GE(bands.size(), 5u) << all;
        EXPECT_TRUE(Current(bands[0])) << all;
        for (size_t i = 1; i < bands.size(); ++i) EXPECT_TRUE(Normal(bands[i])) << "item " << i << "\n" << all;
    };
    RunTitles(LOOK_FRAME + 5);
    EXPECT_TRUE(looked);
}

// The logo's gold (0xF0B020) under the titles' daylight: much more red and green than blue.
bool Gold(GlWindowPixel p) { return p.r > 80 && p.g > 50 && p.b * 2 < p.g; }

// A point on the slab's upper half, above the stage's floor wherever the slide has it.
ZeVec3 OnLogo(ZeVec3 centre) { return {centre.x, centre.y + TITLES.logoHalfHeight * 0.5f, centre.z}; }

// Whether the window shows the logo's gold where the camera puts a point; the message names the pixel.
::testing::AssertionResult GoldAt(const ZeVec3& world) {
    int x = 0, y = 0;
    if (!OnScreen(world, &x, &y)) return ::testing::AssertionFailure() << "off the window";
    const GlWindowPixel p = GlWindowRead(x, y);
    auto result = Gold(p) ? ::testing::AssertionSuccess() : ::testing::AssertionFailure();
    return result << "(" << x << ", " << y << ") shows " << Describe(p);
}

// The "Frame" note of frame n comes before its update: the window then holds frame n - 1, drawn by the
// camera the frame's update has not moved yet.
constexpr int FIRST_LOOK = 2;      // frame 1
constexpr int FADING_LOOK = 12;    // frame 11, under the mode start's screen fade at about 0.6
constexpr int SLID_LOOK = 211;     // frame 210, 3.5 s
constexpr int FADE_ZERO_AT = 215;  // the menu scene's fade set to zero before this frame's update
constexpr int GONE_LOOK = 217;

TEST_F(SampleWorldTitleLogo, ShowsWhereItSlidesInFromThenAtItsScenePlaceAndGoesWithAZeroFade) {
    const ZeVec3 place = TITLES.logo;
    const ZeVec3 start = {place.x, 0.0f, place.z - 0.5f};
    int looks = 0;
    int fullRed = 0;  // the logo's red at frame 1, drawn without the screen fade
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame" || CurrentLevel != LEVEL_TITLES) return;
        if (frame == FADE_ZERO_AT) TitleState.fade = 0.0f;
        if (frame == FIRST_LOOK - 1) FadeSkipOnce = 1;  // frame 1 without the mode start's screen fade
        if (frame != FIRST_LOOK && frame != FADING_LOOK && frame != SLID_LOOK && frame != GONE_LOOK) return;
        ++looks;
        GlWindowReadBackBuffer();
        int x = 0, y = 0;
        if (frame == FIRST_LOOK) {
            EXPECT_TRUE(GoldAt(OnLogo(start))) << "frame 1, where it slides in from";
            EXPECT_FALSE(GoldAt(OnLogo(place))) << "frame 1, its scene place";
            if (OnScreen(OnLogo(start), &x, &y)) fullRed = GlWindowRead(x, y).r;
        } else if (frame == FADING_LOOK) {
            // The fade's black cover lets through as much as the fade has cleared; the logo has slid less
            // than its half height since frame 1.
            const float fade = ScreenFade, through = 1.0f - (fade + 0.1f) / 1.1f;
            ASSERT_TRUE(OnScreen(OnLogo(start), &x, &y));
            EXPECT_NEAR(GlWindowRead(x, y).r, fullRed * through, fullRed * 0.15f)
                << "fade " << fade << ", frame 1's red " << fullRed;
        } else if (frame == SLID_LOOK) {
            EXPECT_TRUE(GoldAt(OnLogo(place))) << "3.5 s, its scene place";
            EXPECT_FALSE(GoldAt(OnLogo(start))) << "3.5 s, where it slid in from";
        } else {
            EXPECT_FALSE(GoldAt(OnLogo(place))) << "a zero fade, its scene place";
        }
    };
    RunTitles(GONE_LOOK + 2);
    EXPECT_EQ(looks, 4);
}

// The tone map of a colour c for the adapted luminance La and the middle grey k: the exposure
// min(1, k / (2 La)), then the shoulder, which eases the brightest channel m above the knee 0.8 toward white
// (0.8 + 0.2 (1 - exp((0.8 - m) / 0.2))) and scales the others with it.
struct Mapped {
    float r, g, b;
};
Mapped ToneMapped(GlFloatPixel c, float adapted, float middleGrey) {
    const float exposure = std::min(1.0f, 0.5f * middleGrey / std::max(adapted, 1e-4f));
    Mapped m{c.r * exposure, c.g * exposure, c.b * exposure};
    const float top = std::max({m.r, m.g, m.b});
    if (top > 0.8f) {
        const float scale = (0.8f + 0.2f * (1.0f - std::exp((0.8f - top) / 0.2f))) / top;
        m = {m.r * scale, m.g * scale, m.b * scale};
    }
    return m;
}

// The logo's lit colour is what the frame's floating-point image holds at the logo's pixel, in the units the
// scene's lights give; the tone map keeps it for a picture no brighter than the titles' (an exposure scaled by
// the picture's adapted luminance, as the map once had, drove the lit gold past white for a picture half of
// which was the titles' black background: red above 1, the glow then filling green to 255 too). The mapped
// gold stays under 1 in every channel, and the window shows the logo gold: blue far below red, green below
// red as the gold's own green is (the glow adds to the mapped colour, its blue spills in from the stage
// around).
TEST_F(SampleWorldTitleExposure, TheLogoAtFourSecondsIsItsLitGoldToneMappedNotWhite) {
    bool looked = false;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame" || frame != LOOK_FRAME || CurrentLevel != LEVEL_TITLES) return;
        looked = true;
        int x = 0, y = 0;
        ASSERT_TRUE(OnScreen(OnLogo(TITLES.logo), &x, &y));
        ASSERT_NE(ZeHdrSceneImage(), nullptr) << "the frame is not drawn into the floating-point image";
        IDirect3DSurface9* scene = nullptr;
        ZeHdrSceneImage()->GetSurfaceLevel(0, &scene);
        const GlFloatPixel lit = GlFloatTargetRead(scene, x, y);
        scene->Release();
        const float adapted = ZeHdrReadLuminance();
        const Mapped mapped = ToneMapped(lit, adapted, ZeHdrMiddleGrey());
        GlWindowReadBackBuffer();
        const GlWindowPixel p = GlWindowRead(x, y);
        const std::string seen = "lit " + std::to_string(lit.r) + "," + std::to_string(lit.g) + "," +
                                 std::to_string(lit.b) + ", adapted " + std::to_string(adapted) + ", mapped " +
                                 std::to_string(mapped.r) + "," + std::to_string(mapped.g) + "," +
                                 std::to_string(mapped.b) + ", window " + Describe(p);
        EXPECT_TRUE(lit.r > lit.g && lit.g > 2 * lit.b) << "the logo's lit gold: " << seen;
        EXPECT_LT(mapped.r, 1.0f) << "exposed past white: " << seen;
        EXPECT_LT(p.b * 2, p.r) << "white, not gold: " << seen;
        EXPECT_LT(p.g, p.r * 0.92f) << "its green filled to its red: " << seen;
        EXPECT_GE(p.r, std::min(mapped.r, 1.0f) * 255.0f - 8.0f) << seen;
        EXPECT_GE(p.g, std::min(mapped.g, 1.0f) * 255.0f - 8.0f) << seen;
        EXPECT_NEAR(p.b, mapped.b * 255.0f, 40.0f) << seen;
    };
    RunTitles(LOOK_FRAME + 2);
    EXPECT_TRUE(looked);
}

// The titles' picture is as bright in a wide window as in the 4:3 ones the video menu offers: at 1920 x 1080
// and at 640 x 480 the grey backdrop at the top middle shows the grey it shows at 1024 x 768 (each channel
// within 6), and the mean over the window's pixels (all three channels, 0 to 255) lies within a twelfth of
// the mean at 1024 x 768 (the wide view shows more of the black around the stage). A tone map that exposed the
// picture for its average luminance, black included, washed the wide titles out (their backdrop nearly
// white).
class SampleWorldTitleSizes : public SampleWorldTitlePicture {
protected:
    int FloatTargets() const override { return 1; }
};

double MeanBrightness(const std::vector<uint32_t>& picture) {
    double sum = 0.0;
    for (uint32_t p : picture) sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
    return picture.empty() ? 0.0 : sum / (3.0 * double(picture.size()));
}

TEST_F(SampleWorldTitleSizes, TheTitlesAreAsBrightInEveryWindowSize) {
    struct Size {
        int width, height;
        double mean = -1.0;
        uint32_t backdrop = 0;
    } sizes[] = {{1024, 768}, {1920, 1080}, {640, 480}};
    constexpr int FIRST = 70, PER_SIZE = 3;  // from 4.7 s, once the logo has slid in: set, draw, read
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame" || CurrentLevel != LEVEL_TITLES || frame < FIRST) return;
        const int at = frame - FIRST, turn = at / PER_SIZE;
        if (turn >= int(std::size(sizes))) return;
        Size& size = sizes[turn];
        if (at % PER_SIZE == 0) ZeD3DSetResolution(size.width, size.height, 0, 1);  // as the video menu sets it
        if (at % PER_SIZE != PER_SIZE - 1) return;
        ASSERT_EQ(ZeScreenWidth, size.width);
        ASSERT_EQ(ZeScreenHeight, size.height);
        GlWindowReadBackBuffer();
        int width = 0, height = 0;
        const std::vector<uint32_t> picture = WindowPicture(&width, &height);
        size.mean = MeanBrightness(picture);
        size.backdrop = picture[size_t(height / 10) * width + width / 2];
    };
    ReportCapture capture;
    GameRunOptions options = WindowRun(FIRST + PER_SIZE * int(std::size(sizes)) + 2, "titles");
    options.language = 0;
    options.step = 1.0f / 15.0f;
    EXPECT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    std::string seen;
    char colour[16];
    for (const Size& size : sizes) {
        std::snprintf(colour, sizeof colour, "#%06X", size.backdrop);
        seen += std::to_string(size.width) + "x" + std::to_string(size.height) + ": mean " + std::to_string(size.mean) +
                ", backdrop " + colour + "; ";
    }
    for (const Size& size : sizes) ASSERT_GE(size.mean, 0.0) << "not read: " << seen;
    for (const Size* size : {&sizes[1], &sizes[2]}) {
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int(size->backdrop >> shift & 0xFF), int(sizes[0].backdrop >> shift & 0xFF), 6) << seen;
        EXPECT_NEAR(size->mean, sizes[0].mean, sizes[0].mean / 12.0) << seen;
    }
}

// Player 2 at the titles: when their right arrow is pressed (once the title clock shows the items, as the
// items begin to show, or half a minute into the menu), the language, and whether the picture is read.
struct TitleJoin {
    const char* name;
    int language;
    enum { ITEMS_SHOWN, ITEMS_APPEARING, HALF_A_MINUTE } when;
    bool read;
};

class SampleWorldTitlePlayerTwo : public SampleWorldWindowTest<::testing::TestWithParam<TitleJoin>> {};

// Player 2 presses their right arrow on the title menu, and player 1 selects New Game with J right after it.
// A line on player 2's side says, in the game's language, that player 2 is in; the new game starts, and in
// its hub player 2 plays. Neither press is lost as the items begin to show, nor half a minute into the menu,
// when a menu left alone would fade for the intro movie.
TEST_P(SampleWorldTitlePlayerTwo, TheirKeyShowsTheyAreInAndNewGameStartsWithThem) {
    ASSERT_OCR_AVAILABLE();
    constexpr int width = 1024, height = 768;
    enum { KEY_J = 0x24, KEY_RIGHT = 0xCD };
    const TitleJoin& join = GetParam();
    int frame = 0, pressAt = -1, hubPlaying = 0;  // frame: the run's, not a level's
    bool joined = false, done = false;
    std::vector<uint32_t> shot;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame" || done) return;
        ++frame;
        PlatInputNullKeySet(KEY_RIGHT, frame == pressAt);
        PlatInputNullKeySet(KEY_J, frame == pressAt + 2);
        if (CurrentLevel == LEVEL_TITLES && pressAt < 0 && GameMenuOpenId() == MENU_ID_TITLE) {
            const float open = GameMenuCurrentLevel()->openTime, clock = GameTitleClock.time;
            const bool now = join.when == TitleJoin::ITEMS_SHOWN       ? clock >= 4.0f
                             : join.when == TitleJoin::ITEMS_APPEARING ? clock >= 2.5f
                                                                       : open >= 29.8f;
            if (now) pressAt = frame + 1;
        }
        if (frame == pressAt + 2 && join.read) {
            GlWindowReadBackBuffer();
            shot = GlWindowPixels(width, height);
        }
        if (CurrentLevel != LEVEL_HUB) return;
        hubPlaying = ScreenFade == -0.1f && NextLevel == -1 ? hubPlaying + 1 : 0;
        if (hubPlaying < 30) return;
        joined = PlayerSlots[1] && (PlayerSlots[1]->stateFlags & GOS_PLAYER);
        done = true;
        ZeD3DCoreRequestClose();
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the menu comes to each point
    GameRunOptions options = WindowRun(900, "titles");
    options.windowWidth = width;
    options.windowHeight = height;
    options.language = join.language;
    options.step = 1.0f / 15.0f;
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    ASSERT_GE(pressAt, 0) << "the title menu never came to the press";
    ASSERT_TRUE(done) << "New Game did not reach the hub";
    EXPECT_TRUE(joined) << "player 2 is not playing in the new game's hub";
    if (!join.read) return;
    ASSERT_FALSE(shot.empty());
    // The line on player 2's half, level with the menu's first items; its point is the player's number.
    const std::string line = SampleTextOf(TITLE_TEXT_PLAYER_TWO_IN, join.language);
    const size_t two = line.find(" 2 ");
    ASSERT_NE(two, std::string::npos) << "the sample world's line: " << line;
    OcrOptions options2;
    options2.pageMode = 7;
    options2.text = 1;
    const OcrBox box = {width * 60 / 100, height * 57 / 100, width * 99 / 100, height * 73 / 100};
    const std::string read = OcrRead(shot, width, height, box, options2);
    OcrWriteInput(shot, width, height, box, options2, user.File("player_two_in.pgm"));
    EXPECT_TRUE(OcrHasFigure(read, line.substr(0, two), "2", line.substr(two + 3))) << "read: " << read;
}

INSTANTIATE_TEST_SUITE_P(
    Presses, SampleWorldTitlePlayerTwo,
    ::testing::Values(TitleJoin{"ItemsShown", 0, TitleJoin::ITEMS_SHOWN, true},
                      TitleJoin{"ItemsShownInGerman", 2, TitleJoin::ITEMS_SHOWN, true},
                      TitleJoin{"ItemsAppearing", 0, TitleJoin::ITEMS_APPEARING, false},
                      TitleJoin{"HalfAMinuteIn", 0, TitleJoin::HALF_A_MINUTE, true}),
    [](const ::testing::TestParamInfo<TitleJoin>& info) { return std::string(info.param.name); });

}  // namespace
