// The menu interface: every menu of the game is a row of callbacks (GameMenuDef) in one table, and open
// menus form a stack of at most ten levels (GameMenuLevel) of which only the top one is live. Each frame
// GameMenuUpdate reads one pad, moves the cursor over a grid of items (vertical) and columns (horizontal),
// fades the menu in, calls the menu's update callback and plays the sound it chose; GameMenuDraw lays out
// and draws the top menu through its draw callback, which also runs once, silently, when the menu opens,
// to count its items.
//
// Texts handed to the printers here are printed as they are, never read as a format: a language text may
// hold '%'. Main thread only.
#pragma once

#include <cstdint>

#include "frontend/menus/menu.h"

struct ZePad;
struct ZeTextBox;
struct GameMenuLevel;

typedef void (*GameMenuCallback)(GameMenuLevel* level);
// Draws the save slots of a slot menu at a height (the slot menus' draw routines call it).
typedef void (*GameMenuSlotDrawer)(GameMenuLevel* level, float y);
// Draws in place of the menus while an autosave runs; given GameMenuDraw's argument.
typedef void (*GameMenuMessageDrawer)(int argument);

enum {
    GAME_MENU_ROWS = 100,          // the installed table's capacity
    GAME_MENU_BUILT_IN_ROWS = 15,  // the save and load menus, present from the start
    GAME_MENU_LEVELS = 10,
    GAME_MENU_TABLE_ROWS = 24,  // the game's own rows (GameMenuTable), indexed by menu id
    GAME_MENU_TITLE_SIZE = 64,
};

// One menu.
struct GameMenuDef {
    int32_t id;                // what the menu is opened by; -1: a row that is never opened
    GameMenuCallback enter;    // at open (after the count) and when the menu above closes with GameMenuPop
    GameMenuCallback draw;     // prints the items in order; once silently at open, then every frame
    GameMenuCallback update;   // every frame after the cursor moved
    GameMenuCallback close;    // before the level is removed
    int16_t rememberedColumn;  // -1: not remembered; else kept when a menu opens over this one
    int16_t rememberedItem;
    int32_t wrap;  // low byte non-zero: the item cursor wraps
};

// The directions of the repeat timers, the latches and the press flags.
enum { MENU_UP = 0, MENU_DOWN = 1, MENU_LEFT = 2, MENU_RIGHT = 3, MENU_DIRECTIONS = 4 };

// One stack level.
struct GameMenuLevel {
    float openTime;  // seconds since the push (or the return to this level)
    float idleTime;  // seconds since the push or the cursor last moved
    int16_t column, item;
    int16_t firstColumn, firstItem, lastColumn, lastItem;
    int16_t menu;         // row index in GameMenuRows, -1 none
    int8_t parent;        // low byte of the row index of the level that was current at the push
    int32_t pendingMenu;  // id pushed when the delay ends, -1 none
    float delayTime, delayLength;  // while time < length the cursor stays and select and back are ignored
    float repeatTimer[MENU_DIRECTIONS];
    uint8_t repeatCount[MENU_DIRECTIONS];
    // Copies for the callbacks, written by each update.
    int32_t itemNow, columnNow, previousColumn;
    int32_t held, pressed;  // the button words used this frame
    int32_t columnCount, itemCount;
    int32_t sound;      // played at the end of the update; -1 none
    int32_t parameter;  // 0 at the push; an opener may set it after the push
    int32_t upPressed, downPressed, leftPressed, rightPressed;  // up and down before the vertical lock
    int32_t selectPressed, backPressed;
    int32_t upHeld, downHeld, leftHeld, rightHeld;
    int32_t extra1Pressed, extra2Pressed;  // by the third and fourth button masks
    int32_t pageLeftPressed, pageRightPressed;
    int32_t drawCounter;  // the next item printed; after the counting pass, the count
    float itemScale;      // 1.0 before each draw
    float x, y, z;        // where the next item prints
    float halfHeight;
    int32_t drawArgument;
    // The state words: open is 1 while the level is on the stack, refresh is set by push and pop; the
    // three others are cleared by them.
    int32_t stateFirst, open, refresh, stateFourth, stateFifth;
    const float* shadowOffset;  // two floats, or null: no shadow
    float shadowScale;
    float textScale;  // 0: 0.5
    float lineStep;   // 0: GAME_MENU_LINE_STEP
    int32_t verticalLock;  // non-zero: new up and down presses are dropped
};

// Pad bits the menus read beside the masks given to GameMenuUpdate.
enum : int32_t {
    MENU_BUTTON_UP = 0x1000,
    MENU_BUTTON_RIGHT = 0x2000,
    MENU_BUTTON_DOWN = 0x4000,
    MENU_BUTTON_LEFT = 0x8000,
    MENU_BUTTON_DIRECTIONS = 0xF000,
    MENU_BUTTON_PAGE_LEFT = 0x0004,
    MENU_BUTTON_PAGE_RIGHT = 0x0008,
};

// The configurable sounds: the cursor move, and the accept, refuse and back sounds of the save menus
// and GameMenuPop. All -1 (none) until set.
enum { MENU_SOUND_MOVE = 0, MENU_SOUND_ACCEPT = 1, MENU_SOUND_REFUSE = 2, MENU_SOUND_BACK = 3, MENU_SOUNDS = 4 };

inline constexpr float GAME_MENU_LINE_STEP = -0.10664f;
// The items' text scale when the level gives none: a line 14 pixels high on a 480-line screen, 22 on a
// 768-line one, so that the items read at every size the video menu offers.
inline constexpr float GAME_MENU_TEXT_SCALE = 1.0f;
// The highest and lowest centre an item of a list may have: the list's text stays clear of the screen's
// edges (normalised units, -1 to 1).
inline constexpr float GAME_MENU_LIST_EDGE = 0.88f;

// --- The interface's state ---

extern GameMenuDef GameMenuRows[GAME_MENU_ROWS];
extern int32_t GameMenuRowsUsed;  // 15 before GameMenuInit
extern GameMenuLevel GameMenuLevels[GAME_MENU_LEVELS];
extern int32_t GameMenuIndex;  // the current level, -1 none
extern int32_t GameMenuSetting;  // GameMenuInit's setting word
extern GameMenuSlotDrawer GameMenuSlotDraw;
extern GameMenuMessageDrawer GameMenuMessageHook;
extern int32_t GameMenuFadeSwitch;
extern float GameMenuFade;     // 0 to 1
extern int32_t GameMenuAlpha;  // 0 to 128
extern int32_t GameMenuResult;
extern int32_t GameMenuCounting;  // set during the silent draw of a push
extern char GameMenuTitle[GAME_MENU_TITLE_SIZE];
extern int32_t GameMenuTitleColour[3];
// One-shot settings of the next printed item: back to 1.0 and off after every item.
extern float GameMenuWidthOnce;
extern float GameMenuScaleOnce;
extern int32_t GameMenuOverrideColour[3];
extern int32_t GameMenuOverrideOn;
extern int32_t GameMenuLatches[MENU_DIRECTIONS];
extern int32_t GameMenuSoundIds[MENU_SOUNDS];

// The game's 24 rows, indexed by menu id; row 0 is {-1}.
extern const GameMenuDef GameMenuTable[GAME_MENU_TABLE_ROWS];

// --- Operations ---

// Installs count rows behind the 15 built-in rows (count is cut to 85 when it does not fit), keeps the
// setting word and the fade switch, clears the title and sets its colour, and replaces the slot drawer
// when one is given.
void GameMenuInit(const GameMenuDef* rows, int count, int setting, GameMenuSlotDrawer slotDraw, int fadeSwitch);
// GameMenuPush(id, item), GameMenuPop, GameMenuPopQuiet, GameMenuOpenId, GameMenuReset: menu.h.
// The frame's menu step: pad is a pad record (its held and new words) or null (held and pressed given);
// the extra words are ORed in when the pad gives no direction. -> GameMenuResult.
int GameMenuUpdate(const ZePad* pad, int32_t held, int32_t pressed, int32_t extraHeld, int32_t extraPressed,
                   float frameTime, int32_t selectMask, int32_t backMask, int32_t mask3, int32_t mask4);
// GameMenuDraw(argument): menu.h.
void GameMenuDrawTitle();
// Sets the title (cut to the buffer; printed as it is).
void GameMenuTitleSet(const char* text);
// Prints the level's next item (null: nothing printed, still counted) at the level's pen with the alpha.
void GameMenuPrintItem(GameMenuLevel* level, const char* text, int alpha);
// Where a list of the level's counted items at its item scale should start (the first item's centre) for
// it to start at top: top moved up or down as little as keeps every item within GAME_MENU_LIST_EDGE of the
// middle; a list too tall for that starts at the upper edge.
float GameMenuListTop(const GameMenuLevel* level, float top);
// The back rule every menu keeps: back (G, the back mask of the frame's step) pressed this frame closes the
// menu. -> 1 when it did. Every GameMenuPop (not GameMenuPopQuiet) inside a menu's update plays the back
// sound ("MenuBack", set by GameMenuStartup) at the update's end, unless the update chooses another after it.
int GameMenuBackLeaves(GameMenuLevel* level);
// The panel behind a menu: each frame GameMenuDraw darkens, under the menu's texts, the box that holds what
// the menu printed in that frame (its items, and what its draw callback adds here), so that the texts
// stand out from whatever the scene shows behind them. A draw callback adds a box (normalised units, y up) that
// holds a text printed other than as an item, with the text's alpha.
void GameMenuPanelInclude(float left, float top, float right, float bottom, int alpha);
// The colour (red, green, blue) of an item: the normal one, or the current item's, which blinks (blinkOn:
// the menus' GameBlinkFlag, or a screen's own blink).
const int* GameMenuItemColour(int current, int blinkOn);
// Adds the box a print covered (what ZeTextPrint or ZeTextPrintBoxed returned), with the print's alpha; a
// print that drew nothing adds nothing.
void GameMenuPanelIncludeText(const ZeTextBox& printed, int alpha);
// Turns a held direction into repeated presses: after 0.4 s held, then every 0.1 s; counter counts the
// repeats up to 255; a release clears timer and counter.
void GameMenuRepeat(int32_t held, float* timer, int32_t* pressed, uint8_t* counter, float frameTime);
// A closed level back to free: no sound, parameter 0, no delay, no pending menu, no repeats.
void GameMenuLevelRelease(GameMenuLevel* level);
// The current level, null when there is none.
GameMenuLevel* GameMenuCurrentLevel();
// The row of a level, null when it has none.
const GameMenuDef* GameMenuLevelRow(const GameMenuLevel* level);

// The game's start-up: the interface from its start state, the game's rows installed (GameMenuInit with
// GameMenuTable, 24, 0, no slot drawer, fade on) and the cursor-move sound "MenuMove".
void GameMenuStartup();
// Everything back to the state at program start: no level, the built-in rows only, the one-shots, sounds
// and latches cleared (start-up and tests).
void GameMenuInterfaceReset();
