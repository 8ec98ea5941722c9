// Bodies of the HUD and the 2D overlay that are not built yet: nothing is drawn, no hint shows.
#include "frontend/hud/hud.h"

// pending: the HUD and the overlay (the HUD issue)
const char* const GameIconList[] = {"icons", nullptr};
void HudModeStart() {}
void HudUpdate() {}
void HudPanelSlotsUpdate() {}
void HudCountersUpdate() {}
void IconSetLoad(const char* const*, int, float) {}
void DrawOverlay() {}

// pending: the HUD's icons (the HUD issue); nothing is drawn
void IconDraw(int, float, float, float, float, int, float, float, int) {}

// pending: the HUD's draws and hints (the HUD issue)
void HudRacePanelDraw(int, float) {}
void HudBossHeartsDraw(GameObject*) {}
void HudIconRowDraw(const int*, const int*, int) {}
void HudCountdownDraw(int, int, int) {}
void HudMarkerText(const float*) {}
void ShowMessageText(int, int) {}
void HideMessageText() {}
int HintCurrentId() { return -1; }
void HintSetComplete(int) {}
int HintIsAvailable(int) { return 0; }
int HintIsComplete(int) { return 0; }
