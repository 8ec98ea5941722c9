// The start-up screens and the save menu on the real window (run under Xvfb by ctest; skipped without a
// display): the legal screen's plane fills the view in the language's colour while it is shown and the
// screen is black in its last tenth of a second; the save menu's slot under the cursor is lit cyan while
// the blink flag is set, the others magenta.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/menus/apimenu.h"
#include "frontend/menus/apisave.h"
#include "frontend/menus/startup.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levelinfo.h"
#include "platform/backend.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/gl_window.h"
#include "support/legal_scene.h"
#include "support/scene_files.h"

namespace {

std::string Describe(GlWindowPixel p) {
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
}

class StartupGlWindow : public GameRunTest {
protected:
    void SetUp() override {
        if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
        GameRunTest::SetUp();
        WithoutBloomAndToneMapping();
    }
    static GameRunOptions Options(int frames, int currentLevel) {
        GameRunOptions options;
        options.window = true;
        options.windowWidth = kGlWindowWidth;
        options.windowHeight = kGlWindowHeight;
        options.frames = frames;
        options.currentLevel = currentLevel;
        options.language = 0;
        return options;
    }
};

TEST_F(StartupGlWindow, TheLegalPlaneShowsThenTheScreenGoesBlack) {
    dir.Write("stuff/pc_legal.gsc", WriteGsc(FixtureLegalScene(0xFFFF0000)).bytes);
    FlowRecorder recorder;
    int sawRed = 0, sawBlack = 0;
    recorder.onStep = [&](const std::string& step, int pass) {
        if (step != "StartupPass") return;
        // What the last pass presented.
        GlWindowReadBackBuffer();
        const GlWindowPixel centre = GlWindowRead(kGlWindowWidth / 2, kGlWindowHeight / 2);
        if (pass == 101) {
            EXPECT_TRUE(GlWindowNear(centre, 255, 0, 0)) << Describe(centre);
            ++sawRed;
        }
        const float t = StartupSequence.clock;
        if (StartupSequence.state == STARTUP_LEGAL && t > 6.0f && t <= 6.1f) {
            EXPECT_TRUE(GlWindowNear(centre, 0, 0, 0)) << "at " << t << ": " << Describe(centre);
            ++sawBlack;
        }
    };
    ReportCapture capture;
    ASSERT_EQ(RunGameHeadless(Options(300, -1)), 0) << capture.All();
    EXPECT_EQ(sawRed, 1);
    EXPECT_GE(sawBlack, 5);
}

TEST_F(StartupGlWindow, TheSlotUnderTheCursorIsLitWhileTheBlinkFlagIsSet) {
    FlowRecorder recorder;
    int looked = 0;
    recorder.onStep = [&](const std::string& step, int frame) {
        if (step != "Frame") return;
        if (frame == 5) {
            GameMenuPush(1000, -1);
            GameMenuCurrentLevel()->column = 2;
        }
        if (frame < 45 || looked || !GameBlinkFlag) return;
        // Once the menu has faded in, the frame before drew with the blink flag set: slot 3's label (at the
        // slot row's third place, y -0.5 of the screen) cyan, the other labels magenta.
        GlWindowReadBackBuffer();
        // Labels are small anti-aliased text, printed at half strength on the 0 to 128 colour scale: count
        // the pixels of each hue in the labels' row, inside slot 3's place (half-way to its neighbours on
        // either side) and outside it.
        std::vector<uint8_t> pixels(kGlWindowWidth * kGlWindowHeight * 4);
        glReadPixels(0, 0, kGlWindowWidth, kGlWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        const auto column = [](float x) { return static_cast<int>((x + 1.0f) / 2.0f * kGlWindowWidth); };
        const int slot3Left = column(SaveSlotX(2) - SaveSlotSpacing() / 2.0f);
        const int slot3Right = column(SaveSlotX(2) + SaveSlotSpacing() / 2.0f);
        int cyanAtSlot3 = 0, magentaAtSlot3 = 0, magentaElsewhere = 0;
        const int labelRow = static_cast<int>((1.0f + 0.5f) / 2.0f * kGlWindowHeight);
        for (int y = labelRow - 10; y <= labelRow + 10; ++y)
            for (int x = 0; x < kGlWindowWidth; ++x) {
                const uint8_t* p = &pixels[4 * ((kGlWindowHeight - 1 - y) * kGlWindowWidth + x)];
                const bool cyan = p[0] < 20 && p[1] > 60 && p[2] > 60;
                const bool magenta = p[1] < 20 && p[0] > 60 && p[2] > 60;
                const bool slot3 = x >= slot3Left && x < slot3Right;
                cyanAtSlot3 += cyan && slot3;
                magentaAtSlot3 += magenta && slot3;
                magentaElsewhere += magenta && !slot3;
            }
        EXPECT_GT(cyanAtSlot3, 5);
        EXPECT_EQ(magentaAtSlot3, 0);
        EXPECT_GT(magentaElsewhere, 10);
        ++looked;
    };
    ReportCapture capture;
    ASSERT_EQ(RunGameHeadless(Options(80, LEVEL_TITLES)), 0) << capture.All();
    EXPECT_EQ(looked, 1);
}

}  // namespace
