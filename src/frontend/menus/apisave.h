// The save and load menus: fifteen built-in rows of the menu interface (ids 1000 to 1014) that lead the
// player through checking the save folder, choosing one of the six slots, confirming, and the progress,
// result and autosave notices. They only read and set the save layer's flags and timers
// (frontend/saves/savelayer.h). Every text comes from SaveMenuMessageTable, whose built-ins the language
// loader replaces with translations (frontend/text/gametext.h).
#pragma once

#include <cstdint>

#include "frontend/menus/apimenu.h"

enum {
    SAVE_MESSAGE_COUNT = 46,
    // The message slots the menus print.
    SAVE_MSG_YES = 0,
    SAVE_MSG_NO = 1,
    SAVE_MSG_NEED_SPACE = 2,  // a format taking the space a new save needs
    SAVE_MSG_NO_CARD = 3,
    SAVE_MSG_SAVING = 5,
    SAVE_MSG_SAVED = 6,
    SAVE_MSG_SAVE_FAILED = 7,
    SAVE_MSG_LOADING = 8,
    SAVE_MSG_LOADED = 9,
    SAVE_MSG_LOAD_FAILED = 10,
    SAVE_MSG_LOAD_CORRUPTED = 11,
    SAVE_MSG_FORMATTED = 12,
    SAVE_MSG_OK = 13,
    SAVE_MSG_CANCEL = 14,
    SAVE_MSG_OVERWRITE_FAILED = 16,
    SAVE_MSG_FORMAT_FAILED = 17,
    SAVE_MSG_SAVE_TITLE = 19,
    SAVE_MSG_FORMATTING = 20,
    SAVE_MSG_NO_SPACE = 22,
    SAVE_MSG_CHECKING = 23,
    SAVE_MSG_UNFORMATTED = 24,
    SAVE_MSG_FORMAT_ASK = 25,
    SAVE_MSG_CONFIRM_SAVE = 26,
    SAVE_MSG_CONFIRM_OVERWRITE = 27,
    SAVE_MSG_LOAD_TITLE = 29,
    SAVE_MSG_CONFIRM_LOAD = 30,
    SAVE_MSG_SLOT = 31,
    SAVE_MSG_PRESENT = 32,
    SAVE_MSG_EMPTY = 33,
    SAVE_MSG_SLOT_NO_SPACE = 34,
    SAVE_MSG_AUTOSAVE_SLOT = 35,  // a format taking the slot's number
    SAVE_MSG_CARD_REMOVED = 37,
    SAVE_MSG_AUTOSAVE_DISABLED = 38,
    SAVE_MSG_AUTOSAVE_RETURNS = 39,
    SAVE_MSG_START_ANYWAY = 40,
    SAVE_MSG_NO_SAVES = 41,
    SAVE_MSG_DAMAGED = 45,  // a slot whose file would not load
};

// The messages of the save and load menus, slots 0 to 45: the built-in English texts until the language
// loader puts translations in.
extern const char* SaveMenuMessageTable[SAVE_MESSAGE_COUNT];
// Puts every built-in text back.
void SaveMenuMessagesReset();

// The fifteen rows, installed ahead of the game's own.
extern const GameMenuDef SaveMenuTable[GAME_MENU_BUILT_IN_ROWS];
// The six slots in one row at a height (the default slot drawer of the menu interface), spread over the
// screen's width: "Slot N" in cyan under the cursor while the blink flag is set, else magenta, and 0.25 above
// it the slot's state.
void SaveSlotsDraw(GameMenuLevel* level, float y);
// The one-row layout: slot 0 to 5's centre across the screen (-1 to 1), and the distance between neighbours.
float SaveSlotX(int slot);
float SaveSlotSpacing();
// The other slot drawer (no menu installs it): two rows of three boxes, each drawn by SaveSlotBoxDraw.
void SaveSlotsDrawTwoRows(GameMenuLevel* level, float y);
// One slot's box at (x, y): a rectangle in the current item's colour under the cursor, else dark, holding
// the slot's label and its state.
void SaveSlotBoxDraw(float x, float y, int current, int slot);
// 1 while the menu on screen is one that checks, formats, saves or loads (1001, 1007, 1009, 1014): the
// overlay hides the players' prompts then.
int SaveMenuBusy();
// The autosave notice's text (menu 1010): message 35 with the autosave slot's number (slot + 1).
void SaveAutosaveNoticeText(char* out, int size);
// Draws the autosave's message in place of the menus (GameMenuMessageHook): "saving" while the autosave
// waits or writes, then its result for the notice time.
void SaveMessageDraw(int argument);
