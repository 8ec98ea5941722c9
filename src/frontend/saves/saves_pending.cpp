// The save and load menus are not built yet: no save menu opens (their rows have id -1) and no slot is
// drawn.
#include "frontend/menus/apisave.h"

// pending: the save and load menus (the saves, text and start-up issue)
const GameMenuDef SaveMenuTable[GAME_MENU_BUILT_IN_ROWS] = {
    {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0}, {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},
    {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0}, {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},
    {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0}, {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},
    {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0}, {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},
    {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0}, {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},
    {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0}, {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},
    {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0}, {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},
    {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},
};
void SaveSlotsDraw(GameMenuLevel*, float) {}
