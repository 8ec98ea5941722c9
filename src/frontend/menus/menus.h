// The game's menus: their ids, their rows (GameMenuTable lists them by id) and what the menus share.
#pragma once

#include "frontend/menus/apimenu.h"

// Menu ids.
enum {
    MENU_ID_NONE = -1,
    MENU_ID_TITLE = 1,
    MENU_ID_PAUSE = 2,
    MENU_ID_RESTART = 3,
    MENU_ID_OPTIONS = 4,
    MENU_ID_EXTRAS = 5,
    MENU_ID_QUIT = 6,
    MENU_ID_DEVELOPMENT = 7,
    MENU_ID_SPECIAL_LEVELS = 8,
    MENU_ID_CHAPTERS = 9,
    MENU_ID_DOORS = 10,
    MENU_ID_DIFFICULTY = 11,
    MENU_ID_SAVE_OFFER = 12,
    MENU_ID_HUB_WAITING = 13,
    MENU_ID_CHAPTER_ENTRY = 14,
    MENU_ID_CHARACTER_CHOICE = 15,
    MENU_ID_CREDITS = 16,
    MENU_ID_STATUS = 17,
    MENU_ID_RESOLUTION = 18,
    MENU_ID_KEEP_RESOLUTION = 19,
    MENU_ID_VIDEO = 20,
    MENU_ID_SWITCHES = 21,
    MENU_ID_SWITCHES_LOWER = 22,
    MENU_ID_EXIT = 23,
    MENU_ID_SAVE_SLOTS = 1000,
    MENU_ID_LOAD_SLOTS = 1012,
};

// The rows of the title, options and video menus and of the pause, confirmation and development menus.
extern const GameMenuDef TitleMenuRow;
extern const GameMenuDef OptionsMenuRow;
extern const GameMenuDef ExtrasMenuRow;
extern const GameMenuDef ResolutionMenuRow;
extern const GameMenuDef KeepResolutionMenuRow;
extern const GameMenuDef VideoMenuRow;
extern const GameMenuDef SwitchesMenuRow;
extern const GameMenuDef SwitchesLowerMenuRow;
extern const GameMenuDef ExitMenuRow;
extern const GameMenuDef PauseMenuRow;
extern const GameMenuDef RestartMenuRow;
extern const GameMenuDef QuitMenuRow;
extern const GameMenuDef DevelopmentMenuRow;
extern const GameMenuDef SpecialLevelsMenuRow;
extern const GameMenuDef ChaptersMenuRow;
extern const GameMenuDef DoorsMenuRow;
extern const GameMenuDef DifficultyMenuRow;
