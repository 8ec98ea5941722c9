// The HUD, the 2D overlay, the start-up screens and the status screen. The front-end issue builds them.
#pragma once

#include <cstdint>

void HudModeStart();
void HudUpdate();
void HudPanelSlotsUpdate();
void HudCountersUpdate();
void IconSetLoad(const char* const* icons, int flag, float scale);
extern const char* const GameIconList[];
// The per-frame 2D overlay: the loading line, prompts, menus, HUD and the level's 2D callback.
void DrawOverlay();
// The start-up sequence with its own frame loop; returns when it is over.
void StartupScreensRun();
void StatusScreenReset(int area, int value);
// The credits-return step: (1, player 1's character type, player 2's).
void StatusPartyHook(int mode, int type1, int type2);
