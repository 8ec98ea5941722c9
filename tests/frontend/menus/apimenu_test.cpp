// The menu interface: the cursor over items and columns, push and pop with their callbacks, the level
// request, and the printing of items, shadow and title.
#include <algorithm>
#include <cmath>

#include "engine/render/ze2d.h"
#include "engine/render/zetext.h"
#include "frontend/menus/menu_fixture.h"
#include "frontend/saves/savelayer.h"
#include "game/world/gameservices.h"
#include "platform/glyphs.h"
#include "support/render_fixture.h"

namespace {

// --- The cursor ---

TEST_F(MenuTest, CursorMovesWrapsClampsAndCrossesColumns) {
    struct Case {
        const char* name;
        int wrap, items, columns, startItem, startColumn;
        std::vector<int32_t> presses;  // one frame each
        int item, column, sound;       // after the last frame; the sound the last frame chose
    };
    // In the longer rows each press is a frame of its own: down, down, up goes 0, 1, 2, 1, and
    // right, right, left takes the column 0, 1, 2, 1. The expected sound is -1 wherever the last
    // frame moved nothing, including a clamp.
    const int32_t U = ZE_PAD_UP, D = ZE_PAD_DOWN, L = ZE_PAD_LEFT, R = ZE_PAD_RIGHT;
    const Case cases[] = {
        {"wrap down from the last", 1, 3, 1, 2, 0, {D}, 0, 0, kMoveSound},
        {"wrap up from the first", 1, 3, 1, 0, 0, {U}, 2, 0, kMoveSound},
        {"no wrap stops at the last", 0, 3, 1, 2, 0, {D}, 2, 0, -1},
        {"no wrap stops at the first", 0, 3, 1, 0, 0, {U}, 0, 0, -1},
        {"down then up", 0, 4, 1, 0, 0, {D, D, U}, 1, 0, kMoveSound},
        {"an item outside the list is clamped silently", 0, 3, 1, 9, 0, {0}, 2, 0, -1},
        {"the last item ignores right", 0, 3, 3, 2, 0, {R}, 2, 0, -1},
        {"other items move right and left", 0, 3, 3, 0, 0, {R, R, L}, 0, 1, kMoveSound},
        {"columns stop at their ends", 0, 3, 3, 0, 2, {R}, 0, 2, -1},
        {"a one-row menu crosses columns", 0, 1, 6, 0, 0, {R, R}, 0, 2, kMoveSound},
        {"up with down moves nothing", 1, 3, 1, 1, 0, {U | D}, 1, 0, -1},
        {"left with right moves nothing", 0, 1, 6, 0, 3, {L | R}, 0, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a fresh menu by calling SetUp and TearDown by hand. gtest makes its own
        // calls around the whole test, so both functions have to stand being run twice in a row.
        SetUp();
        defs_[0].wrap = c.wrap;
        // The push counts the row's items, so the row is given its shape before it.
        Rows()[0].items = c.items;
        Rows()[0].columns = c.columns;
        Install();
        GameMenuPush(kFirstId, -1);
        GameMenuLevel* level = Top();
        // The start position is written straight into the level. A push would turn item 9 into the
        // first item, and the clamp in the update would never be reached.
        level->item = static_cast<int16_t>(c.startItem);
        level->column = static_cast<int16_t>(c.startColumn);
        for (int32_t press : c.presses) Frame(press, press);
        EXPECT_EQ(level->item, c.item);
        EXPECT_EQ(level->column, c.column);
        EXPECT_EQ(level->itemNow, c.item);
        EXPECT_EQ(level->sound, c.sound);
        TearDown();
    }
}

TEST_F(MenuTest, FirstUpdateIgnoresSelectAndBackAndUpdateCallsTheRow) {
    Install();
    GameMenuPush(kFirstId, -1);
    // Drops the count and enter entries of the push, so that the log holds just the updates.
    Log().clear();
    // A press in the first update after a push does not select or go back, so the press that
    // opened a menu cannot also act inside it.
    Frame(ZE_PAD_CROSS | ZE_PAD_TRIANGLE);
    EXPECT_EQ(Top()->selectPressed, 0);
    EXPECT_EQ(Top()->backPressed, 0);
    Frame(ZE_PAD_CROSS | ZE_PAD_TRIANGLE | ZE_PAD_SQUARE | ZE_PAD_CIRCLE);
    // The fields hold the bit of the button that was pressed, not a plain 1.
    EXPECT_EQ(Top()->selectPressed, ZE_PAD_CROSS);
    EXPECT_EQ(Top()->backPressed, ZE_PAD_TRIANGLE);
    EXPECT_EQ(Top()->extra1Pressed, ZE_PAD_SQUARE);
    EXPECT_EQ(Top()->extra2Pressed, ZE_PAD_CIRCLE);
    // The row's update callback runs in both frames, also in the first one where the buttons were
    // ignored.
    EXPECT_EQ(Log(), (std::vector<std::string>{"update 30", "update 30"}));
}

TEST_F(MenuTest, ExtraWordsCountOnlyWithoutPadDirections) {
    Rows()[0].items = 5;
    Install();
    GameMenuPush(kFirstId, -1);
    Frame(0);
    // The stick's down, with no direction in the pad's own words.
    GameMenuUpdate(nullptr, 0, 0, ZE_PAD_DOWN, ZE_PAD_DOWN, kFrame, ZE_PAD_CROSS, ZE_PAD_TRIANGLE, 0, 0);
    EXPECT_EQ(Top()->item, 1);
    // The pad's up wins over the stick's down.
    GameMenuUpdate(nullptr, ZE_PAD_UP, ZE_PAD_UP, ZE_PAD_DOWN, ZE_PAD_DOWN, kFrame, ZE_PAD_CROSS, ZE_PAD_TRIANGLE, 0,
                   0);
    // The item goes back from 1 to 0. Had the two sources been merged, up and down together would
    // have moved nothing and the item would still be 1.
    EXPECT_EQ(Top()->item, 0);
}

TEST_F(MenuTest, DelayHoldsTheCursorThenOpensThePendingMenu) {
    Rows()[0].items = 3;
    Install();
    GameMenuPush(kFirstId, -1);
    GameMenuLevel* level = Top();
    // While the delay runs, the level takes neither directions nor select. When it is over, the
    // pending menu is pushed on top of this one, so the index becomes 1 and the level stays below.
    level->delayLength = 0.1f;
    level->pendingMenu = kFirstId + 1;
    Frame(0);
    Frame(ZE_PAD_DOWN | ZE_PAD_CROSS, ZE_PAD_DOWN);
    EXPECT_EQ(level->item, 0);
    EXPECT_EQ(level->selectPressed, 0);
    EXPECT_EQ(GameMenuOpenId(), kFirstId);
    // The eight frames together have to cover the 0.1 s, while the first two must not, as the
    // check of the open id before this loop shows.
    for (int i = 0; i < 6; ++i) Frame(0);
    EXPECT_EQ(GameMenuOpenId(), kFirstId + 1);
    EXPECT_EQ(GameMenuIndex, 1);
    // The timer ends at the delay's length exactly, although the frame steps need not add up to
    // it.
    EXPECT_FLOAT_EQ(level->delayTime, 0.1f);
}

TEST_F(MenuTest, VerticalLockKeepsTheItemButReportsThePress) {
    Rows()[0].items = 3;
    Install();
    GameMenuPush(kFirstId, -1);
    Top()->verticalLock = 1;
    Frame(ZE_PAD_DOWN, ZE_PAD_DOWN);
    EXPECT_EQ(Top()->item, 0);
    // The press is still reported, so a menu that locks its items can give up and down a meaning
    // of its own.
    EXPECT_EQ(Top()->downPressed, 1);
}

TEST_F(MenuTest, HeldDirectionRepeatsAfterFourTenthsThenEveryTenth) {
    defs_[0].wrap = 1;
    // With 24 items and wrap on, no end of the list can stop a repeat, and each move shows as a
    // change of the item.
    Rows()[0].items = 24;
    Install();
    GameMenuPush(kFirstId, -1);
    // At 0.05 s a frame, the first wait of 0.4 s is 8 frames and each later one of 0.1 s is 2
    // frames.
    const float step = 0.05f;
    std::vector<int> movedAt;
    int item = Top()->item;
    for (int frame = 0; frame < 16; ++frame) {
        // The press is new in frame 0 alone; in the frames after it the button is merely held, so
        // further moves come from the repeat.
        Frame(frame == 0 ? ZE_PAD_DOWN : 0, ZE_PAD_DOWN, step);
        if (Top()->item != item) movedAt.push_back(frame);
        item = Top()->item;
    }
    // The press at frame 0; 0.4 s later (frame 8); then each 0.1 s.
    EXPECT_EQ(movedAt, (std::vector<int>{0, 8, 10, 12, 14}));
    // The count covers the repeats at frames 8, 10, 12 and 14, not the press itself. Letting go
    // clears the count and the timer, so the next hold starts with the long wait again.
    EXPECT_EQ(Top()->repeatCount[MENU_DOWN], 4);
    Frame(0, 0, step);
    EXPECT_EQ(Top()->repeatCount[MENU_DOWN], 0);
    EXPECT_EQ(Top()->repeatTimer[MENU_DOWN], 0.0f);
}

TEST(MenuRepeat, CounterStopsAt255) {
    float timer = 0.0f;
    int32_t pressed = 0;
    // One below the largest value of the type: the first repeat takes it to 255, and the second
    // would wrap to 0, the value of a direction that is not held, if the count did not stop.
    uint8_t counter = 254;
    GameMenuRepeat(1, &timer, &pressed, &counter, 0.5f);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(counter, 255);
    pressed = 0;
    GameMenuRepeat(1, &timer, &pressed, &counter, 0.5f);
    EXPECT_EQ(counter, 255);
}

// --- Push and pop ---

TEST_F(MenuTest, CallbacksRunInOrderAndTheQuietPopSkipsTheEnter) {
    Install();
    GameMenuPush(kFirstId, -1);
    GameMenuPush(kFirstId + 1, -1);
    GameMenuPop();
    GameMenuPush(kFirstId + 2, -1);
    GameMenuPopQuiet();
    GameMenuPop();  // the bottom level stays
    // A push does not close the menu it covers: 31 opens without a "close 30". A normal pop closes
    // the top menu and enters the one below again, while the quiet pop logs just "close 32". The
    // last pop finds the bottom level and logs nothing; it takes the reset below to close 30.
    EXPECT_EQ(Log(), (std::vector<std::string>{"count 30", "enter 30", "count 31", "enter 31", "close 31",
                                               "enter 30", "count 32", "enter 32", "close 32"}));
    EXPECT_EQ(GameMenuIndex, 0);
    EXPECT_EQ(GameMenuOpenId(), kFirstId);
    GameMenuReset();
    EXPECT_EQ(Log().back(), "close 30");
    EXPECT_EQ(GameMenuIndex, -1);
    EXPECT_EQ(GameMenuOpenId(), -1);
    EXPECT_TRUE(reports.Has("Checking menu pointer 0x"));
}

TEST_F(MenuTest, PushCountsItemsAndTakesTheItemAsked) {
    Rows()[0].items = 4;
    Install();
    GameMenuPush(kFirstId, 2);
    // The last item is an index, so four items give 3.
    EXPECT_EQ(Top()->lastItem, 3);
    EXPECT_EQ(Top()->item, 2);
    GameMenuPush(kFirstId, 7);  // not an item: the first
    EXPECT_EQ(Top()->item, 0);
    // The parent is a row in the menu table and not an id: kFirstId lies in the first row after
    // the built-in ones.
    EXPECT_EQ(Top()->parent, GAME_MENU_BUILT_IN_ROWS);
    EXPECT_EQ(Top()->pendingMenu, -1);
}

TEST_F(MenuTest, RememberedCursorComesBackAndAnExplicitItemWinsOverItOnly) {
    defs_[0].rememberedColumn = 0;
    defs_[0].rememberedItem = 0;
    Rows()[0].items = 3;
    Rows()[0].columns = 3;
    Install();
    GameMenuPush(kFirstId, -1);
    Frame(0);
    Frame(ZE_PAD_DOWN, ZE_PAD_DOWN);
    // Right works here because the cursor is on item 1 of three; on the last item it would be
    // ignored and no column would be stored.
    Frame(ZE_PAD_RIGHT, ZE_PAD_RIGHT);
    GameMenuPush(kFirstId + 1, -1);  // stores item 1, column 1 in the row
    // The reset drops the levels, but the stored cursor lives in the menu's row and survives.
    GameMenuReset();
    GameMenuPush(kFirstId, -1);
    EXPECT_EQ(Top()->item, 1);
    EXPECT_EQ(Top()->column, 1);
    GameMenuReset();
    // The item asked for replaces the remembered item 1, while the remembered column still
    // applies.
    GameMenuPush(kFirstId, 0);
    EXPECT_EQ(Top()->item, 0);
    EXPECT_EQ(Top()->column, 1);
}

TEST_F(MenuTest, EleventhPushReusesTheTopLevel) {
    Install();
    // Ten pushes fill levels 0 to 9. The eleventh takes over level 9, so menu kFirstId + 9 is lost
    // and the pop lands on kFirstId + 8.
    for (int i = 0; i < 10; ++i) GameMenuPush(kFirstId + i, -1);
    EXPECT_EQ(GameMenuIndex, 9);
    GameMenuPush(kFirstId + 10, -1);
    EXPECT_EQ(GameMenuIndex, 9);
    EXPECT_EQ(GameMenuOpenId(), kFirstId + 10);
    GameMenuPop();
    EXPECT_EQ(GameMenuOpenId(), kFirstId + 8);
}

TEST_F(MenuTest, PushFromAnEnterCallbackFinishesTheLevelItOpened) {
    Rows()[0].items = 3;
    // The enter callback of the first menu pushes the second while the first push is still
    // running. By the time it returns, the top level is level 1.
    Rows()[0].pushFromEnter = kFirstId + 1;
    Install();
    GameMenuPush(kFirstId, 2);
    EXPECT_EQ(GameMenuIndex, 1);
    EXPECT_EQ(GameMenuOpenId(), kFirstId + 1);
    // The outer push has to go on with the level it opened. If it took the current top instead,
    // the asked item 2 would end up in the second menu.
    EXPECT_EQ(GameMenuLevels[0].item, 2);
    EXPECT_EQ(GameMenuLevels[0].lastItem, 2);
    EXPECT_EQ(GameMenuLevels[0].pendingMenu, -1);
}

TEST_F(MenuTest, NoLevelMeansNothingIsTouched) {
    Install();
    // Update, pop, the open id and the push of an unknown id without a level.
    EXPECT_EQ(Frame(ZE_PAD_DOWN), 0);
    GameMenuPop();
    GameMenuPopQuiet();
    // With no level open, an id without a row must not create one, so the index stays at -1.
    GameMenuPush(999, -1);
    GameMenuPush(-1, -1);
    EXPECT_EQ(GameMenuOpenId(), -1);
    EXPECT_EQ(GameMenuIndex, -1);
    EXPECT_TRUE(Log().empty());
}

TEST_F(MenuTest, UnknownIdClosesTheMenuWithoutCallbacksAndItsPopCallsNoRow) {
    Install();
    GameMenuPush(kFirstId, -1);
    GameMenuPush(kFirstId + 1, -1);
    Log().clear();
    // An id without a row takes over the top level instead of adding one, and menu 31 gets no
    // close callback.
    GameMenuPush(-1, -1);
    EXPECT_EQ(GameMenuOpenId(), -1);
    EXPECT_EQ(Frame(ZE_PAD_CROSS), 0);
    EXPECT_EQ(Top()->sound, 0);
    GameMenuPop();
    // The pop goes from the level without a row straight to menu 30, so "enter 30" is the sole
    // entry since the log was cleared.
    EXPECT_EQ(Log(), (std::vector<std::string>{"enter 30"}));
}

TEST_F(MenuTest, PushClearsAReusedLevelsParameter) {
    Install();
    GameMenuPush(kFirstId, -1);
    GameMenuPush(kFirstId + 1, -1);
    // Levels are reused in place: the next push gets the same level 1 and would show this value if
    // it did not clear it.
    Top()->parameter = 1;
    GameMenuPop();
    GameMenuPush(kFirstId + 2, -1);
    EXPECT_EQ(Top()->parameter, 0);
    EXPECT_EQ(Top()->sound, -1);
}

TEST_F(MenuTest, InitCutsTooManyRowsAndKeepsTheSaveRows) {
    static GameMenuDef many[90];
    for (int i = 0; i < 90; ++i) many[i] = GameMenuDef{100 + i, nullptr, nullptr, nullptr, nullptr, -1, -1, 0};
    GameMenuInit(many, 90, 5, nullptr, 1);
    EXPECT_EQ(GameMenuRowsUsed, GAME_MENU_ROWS);
    // Ids 100 to 184 are the first 85 of the 90 rows. In a table of 100, the other 15 stay with
    // the save menus, and the last five rows asked for are cut.
    EXPECT_EQ(GameMenuRows[GAME_MENU_ROWS - 1].id, 184);
    EXPECT_EQ(GameMenuSetting, 5);
    EXPECT_TRUE(reports.Has("Menus used: 100"));
    GameMenuPush(184, -1);
    EXPECT_EQ(GameMenuOpenId(), 184);
    // Menu 185 was among the rows cut, so the push treats it as an unknown id and no menu is open.
    GameMenuPush(185, -1);
    EXPECT_EQ(GameMenuOpenId(), -1);
}

TEST_F(MenuTest, PopGivesTheLevelBelowTheBackSoundAndTheFadeRestarts) {
    Install();
    GameMenuSoundIds[MENU_SOUND_BACK] = 3;
    GameMenuFadeSwitch = 1;
    GameMenuPush(kFirstId, -1);
    GameMenuPush(kFirstId + 1, -1);
    Frame(0, 0, 0.25f);
    // Half faded in: the sine of an eighth of a turn, times 128.
    EXPECT_EQ(GameMenuAlpha, 90);
    GameMenuPop();
    // The sound goes to the level that is on top after the pop, and the fade starts again from 0
    // for that level.
    EXPECT_EQ(Top()->sound, 3);
    EXPECT_EQ(GameMenuAlpha, 0);
    GameMenuFadeSwitch = 0;
    // With the fade switched off, the next update goes straight to the full alpha of 128.
    Frame(0);
    EXPECT_EQ(GameMenuAlpha, 128);
}

// --- The level request ---

TEST(RequestLevelChangeTest, SetsTheAbortOncePerLeave) {
    GameFlowReset();
    RequestLevelChange(123);
    EXPECT_EQ(NextLevel, 123);
    EXPECT_EQ(LevelLeaveFlag, 1);
    EXPECT_EQ(LevelLeaveRequested, 1);
    EXPECT_EQ(LevelLoadAbort.load(), 1);
    // The abort is cleared by hand while the leave is still pending. A second request may change
    // the target level but must not raise the abort again.
    LevelLoadAbort = 0;
    RequestLevelChange(124);
    EXPECT_EQ(NextLevel, 124);
    EXPECT_EQ(LevelLoadAbort.load(), 0);
    // These are globals and this test has no fixture, so it puts them back itself.
    GameFlowReset();
}

// --- Printing ---

// The 2D layer on the null device with the built-in glyphs: each print of a one-word item is one batch.
class MenuDrawTest : public RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        PlatGlyphForceBuiltin(1);
        ZeFontInit(nullptr, nullptr);
        ASSERT_EQ(ZedxFw_BeginScene(1), D3D_OK);
        // Drops batches left from before, since the tests count batches from zero.
        ZeRndr2DFlush();
        ZeTextSetSuppressed(0);
        ZeTextSetSwitch(1);
        GameFlowReset();
        GameMenuInterfaceReset();
        rows_[0] = GameMenuDef{40, nullptr, ThreeItems, nullptr, nullptr, -1, -1, 0};
        GameMenuInit(rows_, 1, 0, nullptr, 0);
    }
    void TearDown() override {
        // The menu, the blink flag and the glyph choice are global, so they are put back here for
        // the tests that follow. The scene is ended before the font and the vertex buffer are
        // released.
        GameMenuReset();
        GameMenuInterfaceReset();
        GameBlinkFlag = 0;
        ZeRndr2DFlush();
        d3dEndScene();
        ZeTextFontRelease();
        ZeRndr2DReleaseBuffer();
        PlatGlyphForceBuiltin(0);
        RenderTest::TearDown();
    }
    // The same callback serves the push's counting pass and the drawing. It has four items
    // although three print: the null text still takes a place in the list.
    static void ThreeItems(GameMenuLevel* level) {
        GameMenuPrintItem(level, "A", GameMenuAlpha);
        // The override colours the next item and is then switched off, so "D" is back to the
        // normal colour.
        GameMenuOverrideOn = 1;
        GameMenuOverrideColour[0] = 10;
        GameMenuOverrideColour[1] = 20;
        GameMenuOverrideColour[2] = 30;
        GameMenuPrintItem(level, "B", GameMenuAlpha);
        GameMenuPrintItem(level, nullptr, GameMenuAlpha);  // counts, prints nothing
        GameMenuPrintItem(level, "D", GameMenuAlpha);
    }
    // The vertex colour of a print in (red, green, blue) on the 0 to 255 scale with an alpha.
    static uint32_t Colour(int red, int green, int blue, int alpha) {
        // The colour channels are halved and the alpha is not: (0, 127, 255) with alpha 128
        // becomes 0x80003F7F.
        return uint32_t(alpha) << 24 | uint32_t(red / 2) << 16 | uint32_t(green / 2) << 8 | uint32_t(blue / 2);
    }
    // The first vertex stands for the whole batch, which holds for a print in a single colour.
    static uint32_t BatchColour(int i) { return ZeRndr2DVertices()[ZeRndr2DBatches()[i].firstVertex].colour; }

    GameMenuDef rows_[1];
};

TEST_F(MenuDrawTest, CountingPrintsNothingAndItemsTakeTheirColours) {
    GameMenuPush(40, 1);
    EXPECT_EQ(ZeRndr2DBatchCount(), 0);
    // The counting pass saw four items, so the last index is 3, and it left no batch behind.
    EXPECT_EQ(GameMenuLevels[0].lastItem, 3);
    GameMenuUpdate(nullptr, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0);
    struct Case {
        int blink, item;
        uint32_t colours[3];  // of "A", "B", "D"
    };
    const uint32_t normal = Colour(0, 127, 255, 128), blinkOn = Colour(0, 255, 255, 128),
                   blinkOff = Colour(191, 143, 255, 128), override = Colour(10, 20, 30, 128);
    // The colours are listed by print and the cursor by place in the list. "D" is the third print
    // but item 3, because the null text is item 2.
    const Case cases[] = {
        {1, 0, {blinkOn, override, normal}},
        {0, 0, {blinkOff, override, normal}},
        {1, 1, {normal, blinkOn, normal}},  // the current item wins over the override
        {0, 3, {normal, override, blinkOff}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        GameBlinkFlag = c.blink;
        GameMenuLevels[0].item = static_cast<int16_t>(c.item);
        GameMenuDraw(0);
        // The panel comes first, under the items.
        const int first = ZeRndr2DBatchCount() - 3;
        ASSERT_EQ(first, 1);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(BatchColour(first + i), c.colours[i]) << i;
        EXPECT_EQ(GameMenuLevels[0].drawCounter, 4);
        EXPECT_EQ(GameMenuOverrideOn, 0);
        // The batches are dropped after each row; otherwise the next row would not find its panel
        // at batch 0.
        ZeRndr2DFlush();
    }
    // The list is centred on the middle line and goes down by the default step.
    GameMenuDraw(0);
    const float firstY = ZeRndr2DVertices()[ZeRndr2DBatches()[1].firstVertex].y;
    const float lastY = ZeRndr2DVertices()[ZeRndr2DBatches()[3].firstVertex].y;
    // "D" lies three steps under "A", so the null item leaves an empty line. Pixels are turned
    // into the menu's units, where the 768 rows span 2. The step is negative for going down while
    // pixel rows grow downward, hence the minus.
    EXPECT_NEAR((lastY - firstY) / 768.0f * 2.0f, -3 * GAME_MENU_LINE_STEP, 0.01f);
}

TEST_F(MenuDrawTest, ShadowPrintsFirstInBlackAndTheTitleLast) {
    // The level keeps a pointer to the offset, and the fixture closes the menu after the test's
    // body has ended. A static is still there at that point.
    static const float offset[2] = {0.01f, -0.01f};
    GameMenuPush(40, 0);
    GameMenuUpdate(nullptr, 0, 0, 0, 0, 0.1f, 0, 0, 0, 0);
    GameMenuLevels[0].shadowOffset = offset;
    GameMenuLevels[0].shadowScale = 1.0f;
    rows_[0].draw = [](GameMenuLevel* level) {
        GameMenuPrintItem(level, "A", GameMenuAlpha);
        snprintf(GameMenuTitle, sizeof GameMenuTitle, "%s", "T");
    };
    // GameMenuInit copied the rows into GameMenuRows, so the new callback has to be put there too;
    // the change to rows_ alone would not reach the open menu.
    GameMenuRows[GAME_MENU_BUILT_IN_ROWS].draw = rows_[0].draw;
    GameMenuDraw(0);
    // The panel, the shadow, the item, the title.
    ASSERT_EQ(ZeRndr2DBatchCount(), 4);
    // The shadow has a quarter of the item's alpha, 32 against 128.
    EXPECT_EQ(BatchColour(1), Colour(0, 0, 0, 32));
    EXPECT_EQ(BatchColour(3), Colour(0, 127, 255, 128));
    // The title: above the list, larger than the item.
    const ZeVtx2D* v = ZeRndr2DVertices();
    EXPECT_LT(v[ZeRndr2DBatches()[3].firstVertex].y, v[ZeRndr2DBatches()[2].firstVertex].y);
}

// The corners of a batch's vertices in pixels.
struct PixelBox {
    float left, top, right, bottom;
};
PixelBox BatchBox(int batch) {
    const int first = ZeRndr2DBatches()[batch].firstVertex;
    // A batch reaches up to the first vertex of the next one, and the last batch up to the end of
    // the vertices.
    const int end = batch + 1 < ZeRndr2DBatchCount() ? ZeRndr2DBatches()[batch + 1].firstVertex : ZeRndr2DVertexCount();
    // The box starts inside out, so the first vertex sets all four sides.
    PixelBox box = {1e9f, 1e9f, -1e9f, -1e9f};
    for (int i = first; i < end; ++i) {
        const ZeVtx2D& v = ZeRndr2DVertices()[i];
        box = {std::min(box.left, v.x), std::min(box.top, v.y), std::max(box.right, v.x), std::max(box.bottom, v.y)};
    }
    return box;
}

// The panel under a frame's texts covers what that frame printed: from a menu's first draw on, and a draw
// that prints less or nothing leaves no box of an earlier frame.
TEST_F(MenuDrawTest, APanelDarkensWhatTheMenuPrintsInTheSameFrame) {
    // The panel is batch 0 and the items follow it, which is what puts it underneath. An ASSERT in
    // here leaves just the lambda, not the test.
    const auto expectPanelUnderItems = [](int items) {
        ASSERT_EQ(ZeRndr2DBatchCount(), items + 1);
        // Black, most of the way to opaque at the texts' full alpha, over every item's box.
        EXPECT_EQ(BatchColour(0) & 0x00FFFFFFu, 0u);
        EXPECT_GT(BatchColour(0) >> 24, 192u);
        EXPECT_LT(BatchColour(0) >> 24, 255u);
        const PixelBox panel = BatchBox(0);
        for (int i = 1; i <= items; ++i) {
            SCOPED_TRACE(i);
            const PixelBox item = BatchBox(i);
            EXPECT_LT(panel.left, item.left);
            EXPECT_LT(panel.top, item.top);
            EXPECT_GT(panel.right, item.right);
            EXPECT_GT(panel.bottom, item.bottom);
        }
    };
    // The panel's batch is there even when nothing was printed, with alpha 0 and a box without
    // width or height.
    const auto expectNoPanel = [] {
        ASSERT_GE(ZeRndr2DBatchCount(), 1);
        EXPECT_EQ(BatchColour(0) >> 24, 0u);
        const PixelBox panel = BatchBox(0);
        EXPECT_EQ(panel.left, panel.right);
        EXPECT_EQ(panel.top, panel.bottom);
    };
    GameMenuPush(40, 0);
    // A whole second in one step takes the alpha to its full value, which the limits for the
    // panel's darkness rely on.
    GameMenuUpdate(nullptr, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0);
    ASSERT_EQ(GameMenuAlpha, 128);
    GameMenuDraw(0);
    expectPanelUnderItems(3);
    ZeRndr2DFlush();
    // Another menu opened over it: its first draw has its own panel.
    GameMenuPush(40, 0);
    GameMenuUpdate(nullptr, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0);
    GameMenuDraw(0);
    expectPanelUnderItems(3);
    ZeRndr2DFlush();
    // The same menu printing one item, then nothing: the panel follows at once.
    rows_[0].draw = [](GameMenuLevel* level) { GameMenuPrintItem(level, "A", GameMenuAlpha); };
    GameMenuRows[GAME_MENU_BUILT_IN_ROWS].draw = rows_[0].draw;
    GameMenuDraw(0);
    expectPanelUnderItems(1);
    ZeRndr2DFlush();
    rows_[0].draw = [](GameMenuLevel*) {};
    GameMenuRows[GAME_MENU_BUILT_IN_ROWS].draw = rows_[0].draw;
    GameMenuDraw(0);
    expectNoPanel();
    EXPECT_EQ(ZeRndr2DBatchCount(), 1);
}

// The panel holds what each print covered, as it lies: items printed with the text switched off drew
// nothing and add nothing (no box of an earlier print), and a text printed from its left edge is held
// from there, the same margin on both sides.
TEST_F(MenuDrawTest, ThePanelHoldsWhatEachPrintCoveredWhereItLies) {
    GameMenuPush(40, 0);
    GameMenuUpdate(nullptr, 0, 0, 0, 0, 1.0f, 0, 0, 0, 0);
    GameMenuDraw(0);
    // Without a panel in the normal case, the alpha of 0 further down would prove nothing.
    ASSERT_GT(BatchColour(0) >> 24, 0u) << "no panel under the items";
    ZeRndr2DFlush();
    // The menu still runs its row with the text switched off, but no item makes a batch. Boxes
    // kept from the draw before would show up here as a panel.
    ZeTextSetSwitch(0);
    GameMenuDraw(0);
    ZeTextSetSwitch(1);
    ASSERT_EQ(ZeRndr2DBatchCount(), 1);
    EXPECT_EQ(BatchColour(0) >> 24, 0u) << "a panel under items that were not drawn";
    ZeRndr2DFlush();

    // This row prints its text directly and so has to pass the printed box to the panel itself,
    // which rows using GameMenuPrintItem do not do.
    rows_[0].draw = [](GameMenuLevel*) {
        const ZeTextBox printed =
            ZeTextPrint("From its left edge", -0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, ZE_TEXT_LEFT, 255, 255, 255, 128);
        GameMenuPanelIncludeText(printed, 128);
    };
    GameMenuRows[GAME_MENU_BUILT_IN_ROWS].draw = rows_[0].draw;
    GameMenuDraw(0);
    ASSERT_EQ(ZeRndr2DBatchCount(), 2);
    const PixelBox panel = BatchBox(0), text = BatchBox(1);
    // On a width of 1024 pixels, x runs from -1 to 1, so -0.5 is a quarter of the way across, at
    // pixel 256.
    EXPECT_NEAR(text.left, 0.25f * 1024.0f, 2.0f) << "the text starts at x -0.5";
    EXPECT_LT(panel.left, text.left);
    EXPECT_GT(panel.right, text.right);
    // A box centred on the print position instead of starting there would leave unequal margins on
    // the two sides.
    EXPECT_NEAR(text.left - panel.left, panel.right - text.right, 8.0f) << "the panel is off to one side";
}

TEST_F(MenuDrawTest, AutosaveDrawsTheMessageHookInstead) {
    // The lambda has no captures, so the argument is kept in a static; -1 shows a hook that was
    // not called.
    static int hookArgument = -1;
    GameMenuMessageHook = [](int argument) { hookArgument = argument; };
    GameMenuPush(40, 0);
    SaveLayer.autosaveNotice = 0.5f;
    GameMenuDraw(7);
    // SaveLayer is global and this fixture does not reset it, so the notice is cleared right after
    // the draw.
    SaveLayer.autosaveNotice = 0.0f;
    EXPECT_EQ(hookArgument, 7);
    // The hook printed nothing: only the panel's place, covering nothing.
    ASSERT_EQ(ZeRndr2DBatchCount(), 1);
    EXPECT_EQ(BatchColour(0) >> 24, 0u);
}

}  // namespace
