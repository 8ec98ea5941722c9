// The menus drawn into the program's window on the OpenGL back end and read back: the options menu with
// its cursor on the heart-drop line shows that line in the current item's colour and the others in the
// normal colour, and a pass of the controls screen shows its selected row highlighted. Skipped without a
// display. The text is drawn at four times its size (the text layer's scale) so that its strokes fill
// whole pixels of the small window.
#include <gtest/gtest.h>

#include "engine/pc/d3dinput.h"
#include "engine/render/ze2d.h"
#include "engine/render/zefont.h"
#include "engine/render/zetext.h"
#include "frontend/menus/controlsetup.h"
#include "frontend/menus/menus.h"
#include "frontend/text/gametext.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "platform/backend.h"
#include "platform/input/input_null.h"
#include "support/capture.h"
#include "support/gl_window_2d.h"

namespace {

constexpr uint32_t kClear = 0xFF000000u;

class MenusGlWindow : public GlWindow2DSuite {
protected:
    void SetUp() override {
        GlWindow2DSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ZeTextSetScale(4.0f);
        GameFlowReset();
        GameMenuStartup();
        GameBlinkFlag = 1;
    }
    void TearDown() override {
        GameMenuReset();
        GameMenuInterfaceReset();
        GameBlinkFlag = 0;
        for (const char*& text : GameTextTable) text = nullptr;
        if (window_) {
            ZeTextSetScale(1.0f);
            ZeRndr2DFlush();
        }
        GlWindow2DSuite::TearDown();
    }
    // The rows of the window (from the top) that show a colour, as a band: first and last, -1 when none.
    static void Band(int r, int g, int b, int* first, int* last) {
        *first = *last = -1;
        for (int y = 0; y < kGlWindowHeight; ++y)
            for (int x = 0; x < kGlWindowWidth; ++x)
                if (GlWindowNear(GlWindowRead(x, y), r, g, b)) {
                    if (*first == -1) *first = y;
                    *last = y;
                    break;
                }
    }
};

TEST_F(MenusGlWindow, OptionsShowTheCurrentRowInTheCurrentItemColour) {
    GameTextTable[1239] = "MUSIC";
    GameTextTable[730] = "SOUND";
    GameTextTable[848] = "HEARTS";
    GameTextTable[734] = "ITEM";
    GameTextTable[727] = "BACK";
    GameTextTable[722] = "ON";
    GameTextTable[723] = "OFF";
    CurrentLevel = 2;
    GameMenuPush(MENU_ID_PAUSE, -1);
    GameMenuPush(MENU_ID_OPTIONS, 2);
    // Half the items' scale: five lines of the small window's four-times text fit apart.
    GameMenuCurrentLevel()->textScale = 0.5f * GAME_MENU_TEXT_SCALE;
    GameMenuUpdate(nullptr, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0);
    ASSERT_EQ(GameMenuCurrentLevel()->item, 2);
    ASSERT_NO_FATAL_FAILURE(GlWindowFrame(kClear, [] { GameMenuDraw(0); }));
    int currentFirst, currentLast, normalFirst, normalLast;
    Band(0, 255, 255, &currentFirst, &currentLast);
    Band(0, 127, 255, &normalFirst, &normalLast);
    ASSERT_NE(currentFirst, -1);
    ASSERT_NE(normalFirst, -1);
    // Five lines centred on the middle: the current one is the third, with normal lines above and below.
    EXPECT_LT(normalFirst, currentFirst);
    EXPECT_GT(normalLast, currentLast);
    EXPECT_LT(currentFirst, kGlWindowHeight / 2 + 8);
    EXPECT_GT(currentLast, kGlWindowHeight / 2 - 8);
    // No normal pixel inside the current row's band.
    for (int y = currentFirst; y <= currentLast; ++y)
        for (int x = 0; x < kGlWindowWidth; ++x) EXPECT_FALSE(GlWindowNear(GlWindowRead(x, y), 0, 127, 255)) << y;
}

TEST_F(MenusGlWindow, AControlsScreenPassHighlightsTheSelectedRow) {
    ASSERT_EQ(PlatBackEndSelect(PLAT_INPUT, "null"), 1);
    PlatInputNullReset();
    ASSERT_EQ(ZeInputCreate(nullptr, nullptr), 1);
    ControlScreen screen;
    ASSERT_EQ(ControlSetupEnter(&screen, 0), 1);
    ControlSetupInput(&screen);
    ControlSetupStep(&screen, 2000);  // the opening fade is over; the blink is on
    ControlSetupInput(&screen);
    ControlSetupStep(&screen, 0);
    ASSERT_EQ(screen.alpha, 0.0f);
    ASSERT_NO_FATAL_FAILURE(GlWindowFrame(kClear, [&] { ControlSetupDraw(&screen); }));
    int currentFirst, currentLast, normalFirst, normalLast;
    Band(0, 255, 255, &currentFirst, &currentLast);
    Band(0, 127, 255, &normalFirst, &normalLast);
    ControlSetupLeave(&screen);
    ZeInputRelease();
    PlatInputNullReset();
    ASSERT_NE(currentFirst, -1);
    ASSERT_NE(normalFirst, -1);
    // Row 0 is the top row: the other rows lie below it.
    EXPECT_GT(normalFirst, currentLast - 2);
    EXPECT_GT(normalLast, currentLast);
}

}  // namespace
