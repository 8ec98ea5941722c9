// Bodies of the menu stack and the options' apply steps that are not built yet: no menu opens.
#include "frontend/menus/menu.h"
#include "frontend/menus/options.h"

// pending: the menu interface and the game's menus (the menus issue)
void GameMenuPush(int, int) {}
void GameMenuPop() {}
int GameMenuOpenId() { return -1; }
void GameMenuReset() {}
void MenuScene3D() {}
void MenuSceneStep(float) {}

// pending: the menu stack's quiet pop and the level request (the menus issue)
void GameMenuPopQuiet() {}
void RequestLevelChange(int) {}

// pending: the options' apply steps (the menus issue)
void OptionsApply(const OptionsRecord*) {}
