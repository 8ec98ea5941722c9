// Bodies of the HUD and the 2D overlay that are not built yet: only the menus are drawn.
#include "frontend/hud/hud.h"
#include "frontend/menus/menu.h"

// pending: the HUD and the overlay (the HUD issue)
void HudModeStart() {}
void HudPanelSlotsUpdate() {}
// pending: the 2D overlay (the HUD issue); it draws the menus only
void DrawOverlay() { GameMenuDraw(0); }

// pending: the HUD's draws (the HUD issue)
void HudRacePanelDraw(int, float) {}
void HudCountdownDraw(int, int, int) {}
void HudMarkerText(const float*) {}

// pending: the status screen's page (the HUD issue); nothing is drawn and the page stays
void StatusScreenUpdate() {}
void StatusScreenDraw() {}
