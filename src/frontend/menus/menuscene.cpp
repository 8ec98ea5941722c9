// The menus' 3D scene: the title fade that the titles level's logo follows. The hub and the status screen
// draw and step their own scenes from here.
#include "frontend/menus/menu.h"
#include "frontend/menus/titlemenus.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"

void MenuScene3D() {}

void MenuSceneStep(float) {}

float MenuSceneFade() { return CurrentLevel == LEVEL_TITLES ? TitleState.fade : 1.0f; }
