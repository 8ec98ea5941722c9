// What the game's menus share: language texts by id, the items they print (at the level's item scale,
// formatted into a bounded line) and the sound a choice plays.
#pragma once

#include "frontend/menus/apimenu.h"

enum { MENU_LINE_SIZE = 128 };

// The language text of an id; "" when the id is outside the table or its text is missing.
const char* MenuText(int id);
// Prints an item at the level's item scale (null: counted, nothing printed).
void MenuItem(GameMenuLevel* level, const char* text, int alpha);
// Prints an item formatted from the arguments into a line of MENU_LINE_SIZE (a longer line is cut). The
// format is the menu's own; texts go in as arguments, never as the format.
void MenuItemf(GameMenuLevel* level, int alpha, const char* format, ...) __attribute__((format(printf, 3, 4)));
// The level's sound: the named sound effect (-1 when the sound table has none), played at the update's end.
void MenuSound(GameMenuLevel* level, const char* name);
// The on or off text of a switch (text 722 or 723).
const char* MenuOnOff(int on);
