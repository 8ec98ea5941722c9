// The HUD and the 2D overlay: the counters and their panel slots, icons and hearts, hint messages, the
// overlay drawn over every frame. Also the start-up screens' and the status screen's entry points.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/render/zetext.h"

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
// The game's coin total with the hub's coin icon at the hub counter's place (the hub's HUD, the shop),
// at alpha 0 to 1.
void HudCoinTotalDraw(float alpha);
// A HUD text through ZeTextPrint (its alignment flags, colours 0 to 255, alpha 0 to 128) over its black
// drop shadow, HudShadowPixels() window pixels right and down, so that it reads over a light backdrop.
// -> what the text covered (ZeTextPrint's box; the shadow left out).
ZeTextBox HudShadowedPrint(const char* text, float x, float y, float scale, int flags, int red, int green, int blue,
                           int alpha);
float HudShadowPixels();
// The HUD's, the status screen's and the shop's number printer: the digits printed shadowed. -> what they
// covered.
ZeTextBox HudNumberDraw(int value, float x, float y, float scale, int flags, int red, int green, int blue, int alpha);
// A HUD counter's line: the word of what it counts (language text word; the figure alone while that text is
// missing), a blank and the figure, printed shadowed in white at alpha 0 to 128.
void HudCounterPrint(int word, const char* figure, float x, float y, float scale, int flags, int alpha);
// The counters' words: the language texts of what the coin target's percent, the pieces and the coins count
// (the status screen's captions of the same figures), and the word of the race panel's lap.
enum { HUD_TEXT_COIN_TARGET = 850, HUD_TEXT_PIECES = 851, HUD_TEXT_COINS = 852, HUD_TEXT_LAP = 856 };
// Where the race panel's line ("Lap 1/3") ends: right of the pieces' line, on its height, short of the place
// of player 2's icon.
inline constexpr float HUD_LAP_RIGHT_X = 0.68f;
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

// --- Panel slots ---

enum { HUD_PANEL_SLOTS = 64 };
// Slot flags: the draw-time move and scale, the move and scale, the instant slot, the fade over the second
// half, the alpha from the alpha byte; the easing in the high byte (the first set of 0x0100, 0x0200,
// 0x0400, 0x0800 wins; none: linear); 0x0001 with 0x0004: the drawing starts from the alternative scale.
enum : uint16_t {
    HUDSLOT_ALT_SCALE = 0x0005,
    HUDSLOT_DRAW_MOVE = 0x0008,
    HUDSLOT_MOVE = 0x0010,
    HUDSLOT_DRAW_SCALE = 0x0020,
    HUDSLOT_SCALE = 0x0040,
    HUDSLOT_INSTANT = 0x0080,
    HUDSLOT_EASE_IN = 0x0100,    // 1 - cos(k x 90 degrees)
    HUDSLOT_EASE_OUT = 0x0200,   // sin(k x 90 degrees)
    HUDSLOT_RISE_FALL = 0x0400,  // sin(k x 180 degrees)
    HUDSLOT_FALL_RISE = 0x0800,  // 1 - sin(k x 180 degrees)
    HUDSLOT_FADE_OUT = 0x4000,
    HUDSLOT_ALPHA_BYTE = 0x8000,
};
enum {
    HUDSLOT_END_LEVEL = -2,      // completion action: end the level and choose the next
    HUDSLOT_SOURCE_COUNTER = 5,  // position source: the end x follows the player's counter
};
struct HudPanelSlot;
typedef void (*HudPanelSlotRoutine)(HudPanelSlot* slot);
// An animated HUD item. Positions are screen points (x, y) with a depth; kinds: -1 a text, 220, 224, 228
// (coins), 234 (a piece), 235: icons from the world's numbered slots tinted in the icon colour; any other:
// that numbered slot drawn plainly.
struct HudPanelSlot {
    const char* text;     // or null: the inline text
    char inlineText[32];
    ZeVec3 start, end, current;
    ZeVec3 drawStart;     // where the drawing places the slot (moved toward the end with the draw-time move)
    float startScale, endScale, currentScale, altScale;
    float timer, duration;  // seconds
    float offsetX, offsetZ;  // added when drawing
    float delay;             // seconds the slot waits first
    uint16_t flags;          // HUDSLOT_*
    uint16_t red, green, blue;  // the icon colour
    uint16_t count;             // added to a counter on arrival
    int16_t kind;
    uint8_t textRed, textGreen, textBlue;
    uint8_t active, done, hidden;
    uint8_t align;  // text alignment flags
    uint8_t alpha;  // 0 to 128
    int8_t action;  // -1 none, -2 end the level, else a cut scene to play
    int8_t player;  // 0 or 1, -1 none
    uint8_t source;
    HudPanelSlotRoutine update;  // every frame while it moves
    HudPanelSlotRoutine onDone;  // once when it completes
};
// Fills a free slot from the request: -> its index. With all 64 busy -> -1, and what the request carries
// is credited at once (reported once a level).
int HudPanelSlotAdd(const HudPanelSlot& request);
// The active slots of a position source and player.
int HudPanelWait(int source, int player);
// The eased progress of a slot's flags at k (0 to 1), and the fade's alpha (0 to 128).
float HudSlotEase(uint16_t flags, float k);
float HudSlotFadeAlpha(float k);
HudPanelSlot* HudPanelSlots();
// Where the HUD's counters lie: a player's coin counter (x), their row (y), the pieces' panel; the size a
// counter's number is printed at with its bump (1 at rest).
float HudCounterX(int player);
inline constexpr float HUD_COUNTER_Y = 0.745f;
float HudCounterScale(float bump);
// The size of the counters' lines at rest, a full line: at 640 x 480 their digits are ten pixels high (half a
// line's five, even 0.8 of a line's eight, were hard to read at a glance).
inline constexpr float HUD_FIGURE_SCALE = 1.0f;
// Where the level's HUD draws a player's icon (x, on the counters' row) and the row of the player's hearts
// (centred on the icon's x).
float HudPlayerIconX(int player);
inline constexpr float HUD_HEARTS_Y = 0.62f;
inline constexpr float HUD_PIECES_X = 0.0f;
inline constexpr float HUD_PIECES_Y = 0.81f;
// The coin target's line, centred between the pieces' line (and its icon) and the hearts' row.
inline constexpr float HUD_TARGET_Y = 0.712f;
inline constexpr int HUD_KIND_PIECE = 234;  // a piece's slot kind and icon
// A world point through the game camera to a screen point; 0 behind the camera or without one.
int HudWorldToScreen(const ZeVec3& world, float* x, float* y);

// What the HUD has counted of the area: the pieces that reached their panel, and whether the coin target
// was reached (the status screen's reset reads both).
int HudFoundPieces();
int HudTargetReached();
