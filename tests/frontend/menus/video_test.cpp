// The video menus over a device core on the null back end: choosing a size, the ten-second question with
// its count-down, keeping or reverting the mode, and the renderer switches on offer.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/pc/zepad.h"
#include "engine/core/zehooks.h"
#include "engine/core/zetimer.h"
#include "engine/pc/pcapi.h"
#include "engine/render/zetext.h"
#include "frontend/menus/menuprint.h"
#include "frontend/menus/menus.h"
#include "frontend/menus/videomenus.h"
#include "game/world/gameflow.h"
#include "support/d3d_fixture.h"

namespace {

uint32_t s_clockMs;

class VideoMenusTest : public D3DCoreTest {
protected:
    void SetUp() override {
        D3DCoreTest::SetUp();
        // A windowed reset fits the window to the client size, as the program's window does.
        ZeHookIndex hooks{};
        hooks.window.fitClient = [](void*, int width, int height) { NullD3DSetWindowSize(width, height); };
        ZeHooksInstall(hooks);
        ASSERT_EQ(ZeD3DCoreInit(), 1);
        GameFlowReset();
        GameMenuStartup();
        s_clockMs = 5000;
        VideoMenuClock = [] { return s_clockMs; };
        GameMenuPush(MENU_ID_TITLE, -1);
    }
    void TearDown() override {
        GameMenuReset();
        GameMenuInterfaceReset();
        VideoMenuClock = ZeTimerMs;
        D3DCoreTest::TearDown();
    }
    static void Frame(int32_t pressed = 0) {
        GameMenuUpdate(nullptr, pressed, pressed, 0, 0, 1.0f / 60.0f, ZE_PAD_CROSS, ZE_PAD_TRIANGLE, 0, 0);
    }
    static void Choose(int item) {
        GameMenuCurrentLevel()->item = static_cast<int16_t>(item);
        Frame(ZE_PAD_CROSS);
    }
    static GameMenuLevel* Open(int id) {
        GameMenuPush(id, -1);
        Frame();
        return GameMenuCurrentLevel();
    }
};

TEST_F(VideoMenusTest, TheCurrentSizeAsksNothingAnotherAsksToKeepIt) {
    ASSERT_EQ(ZeDisplayWidth(), 1024);
    GameMenuLevel* list = Open(MENU_ID_RESOLUTION);
    EXPECT_EQ(list->lastItem, 6);  // five sizes, the switches (the defaults offer some), back
    Choose(2);  // 1024 x 768: the current size
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_RESOLUTION);
    Choose(1);  // 800 x 600, a window of that size
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_KEEP_RESOLUTION);
    EXPECT_EQ(ZeDisplayWidth(), 800);
    EXPECT_EQ(ZeDisplayWindowed(), 1);
    EXPECT_EQ(VideoMenu.previous.width, 1024);
    EXPECT_EQ(VideoMenu.chosen.width, 800);
    EXPECT_EQ(VideoMenu.chosen.refresh, 0) << "a window takes no refresh rate";
    EXPECT_EQ(VideoMenu.questionStart, 5000u);
    // Keep: the mode stays and is kept for the run.
    Frame();
    Choose(1);
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_RESOLUTION);
    int width = 0, height = 0, refresh = 0;
    ASSERT_EQ(DisplayModeKept(&width, &height, &refresh), 1);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(ZeDisplayWidth(), 800);
}

TEST_F(VideoMenusTest, TheQuestionRevertsAtOnceOnItsFirstItemAndByItselfAfterTenSeconds) {
    Open(MENU_ID_RESOLUTION);
    Choose(0);
    ASSERT_EQ(ZeDisplayWidth(), 640);
    Frame();
    Choose(0);
    EXPECT_EQ(ZeDisplayWidth(), 1024);
    EXPECT_EQ(ZeDisplayWindowed(), 1) << "the game had a window";
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_RESOLUTION);

    Choose(3);
    ASSERT_EQ(ZeDisplayWidth(), 1280);
    s_clockMs += 10000;
    Frame();
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_KEEP_RESOLUTION);
    s_clockMs += 1;
    Frame();
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_RESOLUTION);
    EXPECT_EQ(ZeDisplayWidth(), 1024);
}

// Backing out of the question (G) answers no: the previous mode comes back.
TEST_F(VideoMenusTest, BackingOutOfTheQuestionRevertsTheMode) {
    GameMenuLevel* list = Open(MENU_ID_RESOLUTION);
    Choose(1);  // 800 x 600
    ASSERT_EQ(GameMenuOpenId(), MENU_ID_KEEP_RESOLUTION);
    ASSERT_EQ(ZeDisplayWidth(), 800);
    Frame();
    Frame(ZE_PAD_TRIANGLE);
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_RESOLUTION);
    EXPECT_EQ(GameMenuCurrentLevel(), list);
    EXPECT_EQ(ZeDisplayWidth(), 1024);
    EXPECT_EQ(ZeDisplayHeight(), 768);
    EXPECT_EQ(ZeDisplayWindowed(), 1) << "the game had a window";
}

// The lines a draw of the open menu prints.
std::vector<std::string> PrintedLines() {
    static std::vector<std::string> lines;
    lines.clear();
    ZeTextSetListener([](const char* text, float, float, float, int, int, int, int, int, void*) { lines.push_back(text); },
                      nullptr);
    GameMenuDraw(0);
    ZeTextSetListener(nullptr, nullptr);
    return lines;
}

bool Printed(const std::string& line) {
    const std::vector<std::string> lines = PrintedLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A display that lists no modes, and one that lists only a size without a refresh rate (as a virtual X
// display lists its own): in a window (the desktop 1024 x 768), 640 x 480 is a window of that size, asked
// about, whatever the display lists, and reverting gives the window its size back; 1600 x 1200, which the
// desktop cannot hold as a window, is set full screen only where the display lists it and is otherwise
// refused with a line of the list and no question; nothing is reported as an error.
TEST_F(VideoMenusTest, AWindowTakesAnySizeTheDesktopHoldsAndALargerOneOnlyAsAListedMode) {
    const D3DDISPLAYMODE oneSize[] = {{1600, 1200, 0, 0}};
    const struct {
        const char* name;
        const D3DDISPLAYMODE* modes;
        int count;
    } displays[] = {{"no modes", nullptr, 0}, {"one size without a rate", oneSize, 1}};
    for (const auto& display : displays) {
        SCOPED_TRACE(display.name);
        GameMenuReset();
        ZeD3DCoreRelease();
        NullD3DSetModes(D3DFMT_X8R8G8B8, display.modes, display.count);
        NullD3DSetModes(D3DFMT_R5G6B5, nullptr, 0);
        ASSERT_EQ(ZeD3DCoreInit(), 1);
        GameMenuPush(MENU_ID_TITLE, -1);
        Open(MENU_ID_RESOLUTION);
        Frame();
        reports.Clear();
        Choose(0);  // 640 x 480
        ASSERT_EQ(GameMenuOpenId(), MENU_ID_KEEP_RESOLUTION);
        EXPECT_EQ(ZeDisplayWidth(), 640);
        EXPECT_EQ(ZeDisplayHeight(), 480);
        EXPECT_EQ(ZeDisplayWindowed(), 1) << "a window of the size";
        Frame();
        Choose(0);
        EXPECT_EQ(ZeDisplayWidth(), 1024);
        EXPECT_EQ(ZeDisplayWindowed(), 1);
        EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
        Choose(4);  // 1600 x 1200
        if (display.count == 0) {
            EXPECT_EQ(GameMenuOpenId(), MENU_ID_RESOLUTION);
            EXPECT_EQ(ZeDisplayWidth(), 1024);
            EXPECT_EQ(ZeDisplayWindowed(), 1);
            EXPECT_TRUE(Printed("This display cannot show 1600 x 1200"));
            s_clockMs += 4000;
            EXPECT_FALSE(Printed("This display cannot show 1600 x 1200")) << "the line goes after a while";
        } else {
            ASSERT_EQ(GameMenuOpenId(), MENU_ID_KEEP_RESOLUTION);
            EXPECT_EQ(ZeDisplayWidth(), 1600);
            EXPECT_EQ(ZeDisplayWindowed(), 0);
            Frame();
            Choose(0);
            EXPECT_EQ(ZeDisplayWidth(), 1024);
            EXPECT_EQ(ZeDisplayWindowed(), 1);
        }
        EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
    }
}

// Full screen, a size the display does not list is refused as before, even one the desktop could hold.
TEST_F(VideoMenusTest, FullScreenASizeTheDisplayDoesNotListIsRefused) {
    GameMenuReset();
    ZeD3DCoreRelease();
    const D3DDISPLAYMODE desktopOnly[] = {{1024, 768, 60, D3DFMT_X8R8G8B8}};
    NullD3DSetModes(D3DFMT_X8R8G8B8, desktopOnly, 1);
    NullD3DSetModes(D3DFMT_R5G6B5, nullptr, 0);
    ZeD3DCoreSetWindowed(0);
    ASSERT_EQ(ZeD3DCoreInit(), 1);
    ASSERT_EQ(ZeDisplayWindowed(), 0);
    GameMenuPush(MENU_ID_TITLE, -1);
    Open(MENU_ID_RESOLUTION);
    Frame();
    Choose(0);  // 640 x 480
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_RESOLUTION);
    EXPECT_EQ(ZeDisplayWidth(), 1024);
    EXPECT_TRUE(Printed("This display cannot show 640 x 480"));
}

TEST_F(VideoMenusTest, TheQuestionCountsDownFromNineToZero) {
    Open(MENU_ID_RESOLUTION);
    Choose(1);
    const struct {
        uint32_t elapsed;
        char digit;
    } cases[] = {{0, '9'}, {999, '9'}, {1000, '8'}, {9999, '0'}, {10000, '1'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        s_clockMs = VideoMenu.questionStart + c.elapsed;
        char line[MENU_LINE_SIZE];
        VideoQuestionLine(line, sizeof line);
        const std::string text = line;
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text[text.size() - 2], c.digit);
        EXPECT_EQ(text.back(), c.elapsed >= 10000 ? '0' : ' ');
    }
}

TEST_F(VideoMenusTest, SwitchListsShowTheOfferedSwitchesAndFlipThem) {
    VideoMenusPrepare();
    const int offered = VideoMenu.visibleCount;
    ASSERT_GT(offered, 0);
    GameMenuLevel* list = Open(MENU_ID_SWITCHES);
    EXPECT_EQ(list->lastItem, offered);
    const int option = VideoMenuSwitchOption(0);
    const int before = ZeWin32GetRenderOption(option);
    Choose(0);
    EXPECT_EQ(ZeWin32GetRenderOption(option), !before);
    Choose(offered);
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_TITLE);
}

TEST_F(VideoMenusTest, ExitAsksAndItsSecondItemClosesTheWindow) {
    Open(MENU_ID_EXIT);
    Choose(0);
    EXPECT_EQ(GameMenuOpenId(), MENU_ID_TITLE);
    Open(MENU_ID_EXIT);
    // No window here: the close is the quit it stands for.
    Choose(1);
    EXPECT_EQ(ze_quit_flag, 1);
    EXPECT_EQ(ZePumpMessages(), 0);
    ze_quit_flag = 0;
}

}  // namespace
