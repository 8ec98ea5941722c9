// The first seconds of the sample world as `make run` plays them (run under Xvfb by ctest; skipped without
// a display), for each render path: the cut scene c01_intro drawn through the OpenGL back end shows its
// statue where the cut scene's camera puts it, between black letterbox bars; it fades out to black, and the
// story level c01_a fades in from black in its own colours, its first half second no brighter than its tenth
// second allows. The same start plays where no thread can be had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "game/world/gameflow.h"
#include "platform/threads.h"
#include "sampleworld/layout.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/gl_window.h"
#include "picture_fixture.h"
#include "picture_points.h"

namespace {

constexpr int LEVEL_C01_INTRO = 0, LEVEL_C01_A = 2;
constexpr int INTRO_SHOTS[] = {40, 60, 80, 100};  // frames inside the cut scene's two seconds
constexpr int HALF_SECOND = 30, TEN_SECONDS = 600;  // frames at 1/60 s after the level's first picture
// The tone mapping adapts to the level's picture: ten seconds on, the level is settled; half a second
// after its first picture the level may be no more than this much brighter or darker.
constexpr float SETTLED_SHARE = 0.15f;

// The mean of the window's red, green and blue over every pixel.
float MeanBrightness() {
    std::vector<uint8_t> rgba(size_t(kGlWindowWidth) * kGlWindowHeight * 4);
    glReadPixels(0, 0, kGlWindowWidth, kGlWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    double sum = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
    return float(sum / (3.0 * double(kGlWindowWidth) * kGlWindowHeight));
}

// The statue's blue (0x3050C0 lit by the daylight; the tone mapping may saturate it).
bool StatueColour(GlWindowPixel p) { return p.b > 60 && p.b > p.r + 40 && p.b > p.g + 30; }
bool Black(GlWindowPixel p) { return p.r < 8 && p.g < 8 && p.b < 8; }

class SampleWorldStart : public SampleWorldRenderPathTest {
protected:
    // A shot of the cut scene: the statue's middle where the frame's camera puts it, and the bars' rows at
    // the window's top and bottom.
    void LookAtTheIntro(int frame) {
        SCOPED_TRACE("intro frame " + std::to_string(frame));
        GlWindowReadBackBuffer();
        const Intro& intro = INTRO;
        const ZeVec3 statue = {0.5f * (intro.statueMin.x + intro.statueMax.x),
                               0.5f * (intro.statueMin.y + intro.statueMax.y),
                               0.5f * (intro.statueMin.z + intro.statueMax.z)};
        int x, y;
        ASSERT_TRUE(OnScreen(statue, &x, &y)) << "the cut scene's camera does not look at the statue";
        EXPECT_TRUE(StatueColour(GlWindowRead(x, y))) << "statue at " << x << "," << y << ": "
                                                      << Describe(GlWindowRead(x, y));
        for (int column : {4, kGlWindowWidth / 2, kGlWindowWidth - 5})
            for (int row : {1, kGlWindowHeight - 2})
                EXPECT_TRUE(Black(GlWindowRead(column, row)))
                    << "letterbox at " << column << "," << row << ": " << Describe(GlWindowRead(column, row));
        ++introShots;
    }

    // Runs the program from the named level as `make run` does, looking at the cut scene's shots when asked, and
    // returns the story level's mean brightness over its first half second after its first picture
    // (frames 0 to HALF_SECOND) and at its tenth second (the last entry).
    std::vector<float> RunFrom(const char* level, bool lookAtTheIntro) {
        int levelFrame = 0;  // frames of c01_a since its first picture
        std::vector<float> levelMeans;
        FlowRecorder recorder;
        recorder.onStep = [&](const std::string& step, int value) {
            if (step != "Frame") return;
            if (lookAtTheIntro && CurrentLevel == LEVEL_C01_INTRO &&
                std::find(std::begin(INTRO_SHOTS), std::end(INTRO_SHOTS), value) != std::end(INTRO_SHOTS))
                LookAtTheIntro(value);
            // The level's first picture is its frame 0's, read at the note of its frame 1: the note of frame 0
            // comes before the level has drawn anything.
            if (CurrentLevel != LEVEL_C01_A || value < 1 || levelFrame > TEN_SECONDS) return;
            GlWindowReadBackBuffer();
            const float mean = MeanBrightness();
            if (levelFrame <= HALF_SECOND || levelFrame == TEN_SECONDS) levelMeans.push_back(mean);
            ++levelFrame;
        };
        ReportCapture capture;
        EXPECT_EQ(RunGameHeadless(WindowRun(900, level)), 0) << capture.All();
        EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
        return levelMeans;
    }

    // Fading in may keep the level's first frames darker; none may be brighter than it settles to, and
    // half a second after its first picture it shows as settled.
    static void ExpectNotWashedOut(const std::vector<float>& levelMeans) {
        ASSERT_EQ(levelMeans.size(), size_t(HALF_SECOND + 2)) << "the level did not run ten seconds";
        const float settled = levelMeans.back();

        ASSERT_GT(settled, 20.0f) << "the level's picture is dark";
        for (int frame = 0; frame <= HALF_SECOND; ++frame)
            EXPECT_LE(levelMeans[frame], settled * (1.0f + SETTLED_SHARE)) << "level frame " << frame << " washed out";
        EXPECT_NEAR(levelMeans[HALF_SECOND], settled, settled * SETTLED_SHARE);
    }

    int introShots = 0;
};

// As `make run` starts: the opening cut scene, then the story level after the black of its load.
TEST_P(SampleWorldStart, TheIntroShowsItsStatueBetweenBlackBarsAndTheLevelStartsInItsOwnColours) {
    const std::vector<float> levelMeans = RunFrom("c01_intro", true);
    EXPECT_EQ(introShots, int(std::size(INTRO_SHOTS)));
    ExpectNotWashedOut(levelMeans);
}

// The level after a cut scene on black (its level without a sky): the scene before the level measured
// dark, and the level's picture is mapped by its own measure from its first picture on.
TEST_P(SampleWorldStart, TheLevelAfterACutSceneOnBlackStartsInItsOwnColours) {
    ASSERT_EQ(std::remove((data.Path() + "/levels/chapter01/c01_intro_settings.txt").c_str()), 0);
    ExpectNotWashedOut(RunFrom("c01_intro", false));
}

// The cut scene fades out to black and the level fades in from it: every picture the window shows from the
// fade-out's start to the level's first is no brighter than the one before, and what the window shows while
// the level loads (the cut scene's last picture) is black.
TEST_P(SampleWorldStart, TheCutScenesFadeOutLeadsStraightIntoTheLevelsFadeIn) {
    constexpr float BLACK = 2.0f;  // a mean brightness no picture with anything lit in it comes near
    struct Shown {
        int level, frame;
        float mean;
    };
    std::vector<Shown> shown;  // the pictures shown, each read at the next frame's note
    bool fading = false, done = false;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame" || done) return;
        if (CurrentLevel == LEVEL_C01_INTRO && ScreenFadeRate > 0.0f) fading = true;
        if (!fading) return;
        GlWindowReadBackBuffer();
        shown.push_back({CurrentLevel, value, MeanBrightness()});
        done = CurrentLevel == LEVEL_C01_A && value >= 1;
    };
    ReportCapture capture;
    EXPECT_EQ(RunGameHeadless(WindowRun(400, "c01_intro")), 0) << capture.All();
    ASSERT_TRUE(done) << "the cut scene did not fade out into the level";
    // The last two: the picture shown while the level loaded (read at its frame 0) and the level's first.
    ASSERT_GE(shown.size(), size_t(3));
    for (size_t i = 1; i + 1 < shown.size(); ++i)
        EXPECT_LE(shown[i].mean, shown[i - 1].mean + 1.0f)
            << "level " << shown[i].level << " frame " << shown[i].frame << " brighter than the picture before";
    const Shown& loading = shown[shown.size() - 2];
    EXPECT_EQ(loading.level, LEVEL_C01_A);
    EXPECT_LT(loading.mean, BLACK) << "the picture shown while the level loads";
}

// Where the system gives the program no thread (every start refused here), the game still plays as `make
// run` starts it: the background worker runs each load as it is posted, the text font is looked for when
// the first face opens, and the cut scene and the story level after it show as they do with threads.
TEST_P(SampleWorldStart, WithoutAThreadToBeHadTheIntroAndTheLevelStillPlay) {
    PlatThreadStartFailSet(-1);
    const std::vector<float> levelMeans = RunFrom("c01_intro", true);
    PlatThreadStartFailSet(0);
    EXPECT_EQ(introShots, int(std::size(INTRO_SHOTS)));
    ExpectNotWashedOut(levelMeans);
}

INSTANTIATE_TEST_SUITE_P(RenderPaths, SampleWorldStart, kRenderPaths, RenderPathName);

}  // namespace
