// Bodies of the HUD and the 2D overlay that are not built yet: only the menus are drawn, no hint shows.
#include "frontend/hud/hud.h"
#include "frontend/menus/menu.h"

// pending: the HUD and the overlay (the HUD issue)
void HudModeStart() {}
void HudUpdate() {}
void HudPanelSlotsUpdate() {}
// pending: the 2D overlay (the HUD issue); it draws the menus only
void DrawOverlay() { GameMenuDraw(0); }

// pending: the HUD's draws and hints (the HUD issue)
void HudRacePanelDraw(int, float) {}
void HudCountdownDraw(int, int, int) {}
void HudMarkerText(const float*) {}
void ShowMessageText(int, int) {}
void HideMessageText() {}
int HintCurrentId() { return -1; }
void HintSetComplete(int) {}
int HintIsAvailable(int) { return 0; }
int HintIsComplete(int) { return 0; }
