// The title menu of the sample world through the OpenGL back end (run under Xvfb by ctest; skipped without
// a display): once the items have appeared, the first item (New Game, the current one) shows in the current
// item's colour, cyan or, as it blinks, violet, and the items below it in the normal blue. (Behind the menu
// the titles show black: the full-screen fade quad the titles level draws covers its scene.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/render/zeapieffects.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "platform/backend.h"
#include "sampleworld/sampleworld.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/gl_window.h"
#include "picture_points.h"

namespace {

constexpr int LOOK_FRAME = 240;  // 4 s: the items appear between 2.5 and 3 s of the title clock

// A band of window rows holding menu text, and the sum of its lit pixels' colours.
struct TextBand {
    int top = -1, bottom = -1;
    double r = 0, g = 0, b = 0;
    int lit = 0;
};

bool Lit(GlWindowPixel p) { return p.r + p.g + p.b > 40; }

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

// The normal item colour (0, 127, 255): blue with half as much green and no red.
bool Normal(const TextBand& band) {
    return band.b > 0 && band.g > 0.3 * band.b && band.g < 0.7 * band.b && band.r < 0.15 * band.b;
}
// The current item's: cyan (0, 255, 255) or violet (127, 0, 255).
bool Current(const TextBand& band) {
    const bool cyan = band.g > 0.8 * band.b && band.r < 0.15 * band.b;
    const bool violet = band.g < 0.15 * band.b && band.r > 0.3 * band.b;
    return band.b > 0 && (cyan || violet);
}

std::string Describe(const TextBand& band) {
    return "rows " + std::to_string(band.top) + "-" + std::to_string(band.bottom) + " rgb " +
           std::to_string(int(band.r / band.lit)) + "," + std::to_string(int(band.g / band.lit)) + "," +
           std::to_string(int(band.b / band.lit));
}

TEST(SampleWorldTitlePicture, TheCurrentItemShowsInTheCurrentColourAndTheOthersInTheNormalOne) {
    if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
    ZeConsoleInstallPlatformHook();
    TempDir data, user;
    ASSERT_TRUE(SampleWorldWrite(data.Path(), SampleWorldFiles()));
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
    ReportCapture capture;
    GameRunOptions options = WindowRunOptions(LOOK_FRAME + 5, "titles");
    options.language = 0;
    options.dataFolder = data.Path().c_str();
    options.userFolder = user.Path().c_str();
    EXPECT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_TRUE(looked);
}

}  // namespace
