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
// The status screen's page (the status level's menu row): its frame step and its drawing.
void StatusScreenUpdate();
void StatusScreenDraw();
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
// The HUD's, the status screen's and the shop's number printer: the digits through ZeTextPrint with its
// alignment flags, colours 0 to 255, alpha 0 to 128.
void HudNumberDraw(int value, float x, float y, float scale, int flags, int red, int green, int blue, int alpha);
// 255 while the game's blink flag is set, else 0 (a colour component that blinks).
extern uint8_t HudBlinkByte;
// The HUD's hint box: language text by id (0 to 1251).
void ShowMessageText(int textId, int force);
void HideMessageText();
// The hint on screen, -1 when none; and marking a hint as shown once.
int HintCurrentId();
void HintSetComplete(int textId);
// Non-zero when that hint is available, or has been completed.
int HintIsAvailable(int textId);
int HintIsComplete(int textId);
