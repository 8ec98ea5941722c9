// A press in a menu at a low frame rate, from the input back end's key events through the frame's pad read
// to the frame's menu step: one press is one step, whether the key came and went between two frames or
// was held over a few (less than the wait before a held direction repeats). And whose presses the menus
// take: the player's whose menu is up.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/zeconsole.h"
#include "engine/pc/d3dinput.h"
#include "frontend/menus/menu.h"
#include "frontend/menus/menu_fixture.h"
#include "frontend/menus/menus.h"
#include "frontend/menus/pausemenus.h"
#include "game/world/gameservices.h"
#include "platform/backend.h"
#include "platform/input/input_null.h"

namespace {

constexpr int kKeyDown = 0x1F;          // S: player 1's stick down
constexpr int kKeyDownTwo = 0xD0;       // the down arrow: player 2's stick down
constexpr float kSlowFrame = 1.0f / 9.0f;  // a loaded machine's window

// How long the key is held: 0, down and up again between two frames.
struct PressCase {
    const char* name;
    int framesHeld;
};
void PrintTo(const PressCase& press, std::ostream* out) { *out << press.name; }

// The menus over the null input back end, read at a loaded machine's frame rate.
class MenuKeysTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ZeConsoleInstallPlatformHook();
        ASSERT_EQ(PlatBackEndSelect(PLAT_INPUT, "null"), 1);
        PlatInputNullReset();
        ASSERT_EQ(ZeInputCreate(nullptr, nullptr), 1);
        ZePadSetup(0, 0);
        ZePadSetup(1, 0);
        FrameTime = kSlowFrame;
    }
    void TearDown() override {
        ZeInputRelease();
        PlatInputNullReset();
        MenuTest::TearDown();
    }
    // One frame: the pad read, then the menus' step.
    static void Frame() {
        ZePadRead(1, 0, 0);
        GameMenuFrameStep();
    }
    // A key down for a frame and up for the next.
    static void Tap(int key) {
        PlatInputNullKeySet(key, 1);
        Frame();
        PlatInputNullKeySet(key, 0);
        Frame();
    }
};

class MenuPressTest : public MenuKeysTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(MenuPressTest, OnePressIsOneStepAtNineFramesASecond) {
    Rows()[0].items = 6;
    Install();
    GameMenuPush(kFirstId, -1);
    for (int i = 0; i < 3; ++i) Frame();
    ASSERT_EQ(Top()->item, 0);
    PlatInputNullKeySet(kKeyDown, 1);
    for (int i = 0; i < GetParam().framesHeld; ++i) Frame();
    PlatInputNullKeySet(kKeyDown, 0);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(Top()->item, 1);
}

// The last is held a third of a second, still short of the repeat's wait.
INSTANTIATE_TEST_SUITE_P(Holds, MenuPressTest,
                         ::testing::Values(PressCase{"TappedBetweenTwoFrames", 0}, PressCase{"HeldOverOneFrame", 1},
                                           PressCase{"HeldOverTwo", 2}, PressCase{"HeldOverThree", 3}),
                         [](const ::testing::TestParamInfo<PressCase>& info) { return std::string(info.param.name); });

// Player 2's pause takes player 2's keys, not player 1's. Once it is closed, a page that holds the game
// paused for neither player in particular (as the hub's pages do) takes player 1's keys again, not those of
// the player who paused last.
TEST_F(MenuKeysTest, TheMenusTakeThePressesOfThePlayerWhoseMenuIsUp) {
    GameMenuStartup();
    PauseMenuOpen(1, 1);
    Frame();
    ASSERT_EQ(GameMenuOpenId(), MENU_ID_PAUSE);
    Tap(kKeyDown);
    EXPECT_EQ(GameMenuCurrentLevel()->item, 0) << "player 1's key in player 2's pause";
    Tap(kKeyDownTwo);
    EXPECT_EQ(GameMenuCurrentLevel()->item, 1) << "player 2's key in their pause";
    MenuBackAction();
    ASSERT_EQ(GameMenuOpenId(), -1);

    GamePaused = 1;
    GameMenuPush(MENU_ID_RESTART, 0);
    Frame();
    Tap(kKeyDownTwo);
    EXPECT_EQ(GameMenuCurrentLevel()->item, 0) << "player 2's key in a page of no player's";
    Tap(kKeyDown);
    EXPECT_EQ(GameMenuCurrentLevel()->item, 1) << "player 1's key in a page of no player's";
}

}  // namespace
