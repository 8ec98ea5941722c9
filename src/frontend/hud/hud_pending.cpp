// Bodies of the HUD and the 2D overlay that are not built yet: only the menus are drawn.
#include "frontend/hud/hud.h"
#include "frontend/menus/menu.h"

// pending: the HUD and the overlay (the HUD issue)
// pending: the 2D overlay (the HUD issue); it draws the menus only
void DrawOverlay() { GameMenuDraw(0); }

