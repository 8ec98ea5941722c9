// The HUD, the 2D overlay, the start-up screens and the status screen. The front-end issue builds them.
#pragma once

#include <cstdint>

#include "frontend/text/gametext.h"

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

struct GameObject;

void HudRacePanelDraw(int stage, float fade);
void HudBossHeartsDraw(GameObject* object);
void HudIconRowDraw(const int* icons, const int* states, int count);
void HudCountdownDraw(int seconds, int highlight, int reset);
// The countdown's scale word (1.0 at rest, 1.25 as a second ticks) and its flag, set by level logic.
extern float HudCountdownScale;
extern int32_t HudCountdownFlag;
// A marker text ("#") above a world position.
void HudMarkerText(const float* position);
// An icon frame (background icon number) with, when withCharacter is set, the character type's icon (-1:
// the locked icon) in it.
void IconDraw(int type, float x, float y, float depth, float scale, int background, float characterAlpha,
              float backgroundAlpha, int withCharacter);
// The HUD's hint box: language text by id (0 to 1251).
void ShowMessageText(int textId, int force);
void HideMessageText();
// The hint on screen, -1 when none; and marking a hint as shown once.
int HintCurrentId();
void HintSetComplete(int textId);
// Non-zero when that hint is available, or has been completed.
int HintIsAvailable(int textId);
int HintIsComplete(int textId);
