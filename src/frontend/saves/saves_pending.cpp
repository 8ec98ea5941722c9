// The save layer and the save and load menus are not built yet: no slot holds a save, no save menu opens
// (their rows have id -1) and no slot is drawn.
#include "frontend/hub/hub.h"
#include "frontend/menus/apisave.h"
#include "frontend/saves/savelayer.h"

// pending: the save layer (the saves, text and start-up issue)
int SaveSlotScan() { return 0; }
SaveLayerState SaveLayer = {0, 0, -1, 0, 0.0f, 0.0f};
void SaveLayerStep() {}
// pending: the autosave (the saves issue); every request is refused
int SaveAutosaveWrite() { return 0; }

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
