// The HUD and the 2D overlay: the counters and their panel slots, icons and hearts, hint messages, the
// overlay drawn over every frame. Also the start-up screens' and the status screen's entry points.
#pragma once

#include <cstdint>

#include "frontend/text/gametext.h"

void HudModeStart();
void HudUpdate();
void HudPanelSlotsUpdate();
void HudCountersUpdate();
// Loads the first listed scene ("stuff\\icons.gsc") as the icon scene kept for the run; scale scales the
// icons drawn from it. A missing scene is reported once and icons from it draw nothing.
void IconSetLoad(const char* const* icons, int flag, float scale);
extern const char* const GameIconList[];
// Drops the icon scene (tests, shut-down).
void IconSetRelease();
// The icon scene's name of an icon number ("icon_%d").
void IconName(int number, char* out, int size);
// The one-shot switch: the next IconDraw takes both icons from the icon scene by name.
void IconDrawFromIconScene();
// The per-frame 2D overlay: the loading line, prompts, menus, HUD and the level's 2D callback.
void DrawOverlay();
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
// The countdown number's size factor (a new number sets 1.25; the HUD's step relaxes it to 1 at 1 a
// second) and its flag (green while set).
extern float HudCountdownScale;
extern int32_t HudCountdownFlag;

// --- Messages ---

// A HUD message: a language text shown in the message box for its display time (0: until hidden), not again
// while its guard timer runs, and with the show-once flag only once per saved game. 28 rows in a fixed
// order ended by text id -1; row n's shown-once bit is bit n of the game-state block's messagesShown.
enum { HUD_MESSAGE_ROWS = 28, HUDMSG_SHOW_ONCE = 0x1 };
struct HudMessage {
    int16_t textId;
    uint8_t flags;
    float displayTime;
    float guardTime;
    float guardTimer;
};
// The row of a text id, null when none.
HudMessage* HudMessageFind(int textId);
const HudMessage* HudMessageTable();
// The message clock: seconds since the current message started.
float HudMessageClock();

// The HUD's hint box: language text by id (0 to 1251).
void ShowMessageText(int textId, int force);
void HideMessageText();
// The hint on screen, -1 when none; and marking a hint as shown once.
int HintCurrentId();
void HintSetComplete(int textId);
// 1 when that hint is available (a hint the shop sells once owned, another known message always), or has
// been completed (its shown-once bit is set).
int HintIsAvailable(int textId);
int HintIsComplete(int textId);
