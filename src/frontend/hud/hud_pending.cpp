// Bodies of the HUD and the 2D overlay that are not built yet: only the menus are drawn, no hint shows.
#include "frontend/hud/hud.h"
#include "frontend/menus/menu.h"
#include "game/levels/race.h"

// pending: the HUD and the overlay (the HUD issue)
const char* const GameIconList[] = {"icons", nullptr};
void HudModeStart() {}
void HudUpdate() {}
void HudPanelSlotsUpdate() {}
// The race HUD's fades run every frame, ahead of the counters' own level test.
void HudCountersUpdate() { RaceHudFadeUpdate(); }
void IconSetLoad(const char* const*, int, float) {}
// pending: the 2D overlay (the HUD issue); it draws the menus only
void DrawOverlay() { GameMenuDraw(0); }

// pending: the HUD's icons (the HUD issue); nothing is drawn
void IconDraw(int, float, float, float, float, int, float, float, int) {}
// pending: the status screen's page (the HUD issue); nothing is drawn and the page stays
void StatusScreenUpdate() {}
void StatusScreenDraw() {}
// pending: the HUD's number printer and blink byte (the HUD issue); no number is drawn, the byte stays 0
void HudNumberDraw(int, float, float, float, int, int, int, int, int) {}
uint8_t HudBlinkByte;

// pending: the HUD's draws and hints (the HUD issue)
void HudRacePanelDraw(int, float) {}
void HudBossHeartsDraw(GameObject*) {}
void HudIconRowDraw(const int*, const int*, int) {}
void HudCountdownDraw(int, int, int) {}
// pending: the HUD's countdown (the HUD issue); the scale rests at 1.0
float HudCountdownScale = 1.0f;
int32_t HudCountdownFlag = 0;
void HudMarkerText(const float*) {}
void ShowMessageText(int, int) {}
void HideMessageText() {}
int HintCurrentId() { return -1; }
void HintSetComplete(int) {}
int HintIsAvailable(int) { return 0; }
int HintIsComplete(int) { return 0; }
