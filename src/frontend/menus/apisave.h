// The save and load menus: the fifteen built-in rows of the menu interface (ids 1000 to 1014) and the
// slot drawing they install. The saves issue builds them.
#pragma once

#include "frontend/menus/apimenu.h"

extern const GameMenuDef SaveMenuTable[GAME_MENU_BUILT_IN_ROWS];
// The six slots in one row at a height (the default slot drawer of the menu interface).
void SaveSlotsDraw(GameMenuLevel* level, float y);
