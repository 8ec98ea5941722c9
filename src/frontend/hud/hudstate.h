// What the HUD's modules share among themselves: the numbered slots and the layout they draw with, the
// counter state, and the drawing steps the overlay runs. Main thread.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct GameObject;

enum {
    HUD_ICON_NUMBERS = 287,  // icon numbers are the world's numbered special slots
    HUD_ICON_LOCKED = 139,   // a character slot without a character
    HUD_SLOT_FRAME_PLAYER2 = 200,
    HUD_SLOT_FRAME_PLAYER1 = 201,
    HUD_SLOT_FRAME_PLAIN = 202,
    HUD_SLOT_COIN_GOLD = 220,  // the coin kinds a counter remembers
    HUD_SLOT_COIN_BLUE = 224,
    HUD_SLOT_COIN_BIG = 228,
    HUD_SLOT_PIECE = 234,
    HUD_SLOT_EXTRA = 235,
    HUD_SLOT_HUB_COIN_GOLD = 217,  // the hub counter's icons of the three coin kinds
    HUD_SLOT_HEART = 285,
    HUD_SLOT_MARKER = 286,
    HUD_ICON_ROW_MAX = 8,
    HUD_MARKER_TEXTS = 32,
};

// The layout of the HUD's icons.
inline constexpr float HUD_ICON_DEPTH = 0.16f;  // IconDraw adds 1.0: the icons lie at depth 1.16
inline constexpr float HUD_ICON_SCALE = 0.002f;
inline constexpr float HUD_ICON_ROW_Y = 0.6f;
inline constexpr float HUD_ICON_ROW_STEP = 0.12f;
inline constexpr float HUD_HEART_STEP = 0.3f;           // between hearts at scale 1
inline constexpr float HUD_HEART_MODEL_SCALE = 0.0025f;  // a heart special 100 units across spans 0.25
inline constexpr float HUD_HEART_DEPTH = 1.0f;

// The counters' state: panel visibilities (0 to 1) with their show timers, the bumps (1 at rest), the
// coin target's state and what the HUD has counted of this area.
struct HudCounterState {
    float counterPanel;  // the players' icons, hearts and counters
    float coinPanel;
    float coinShow;
    float pieceBump;
    float targetPanel;
    float targetShow;
    int32_t targetReached;
    int32_t coinTotal;  // both players' counters while the target is not yet reached
    float thirdPanel;
    float thirdShow;
    float hubBump;
    int32_t hubIcon[2];   // each player's hub counter icon (217 to 219)
    int32_t piecesFound;  // pieces that reached their panel in this area
    int32_t lastArea;     // the area the last mode start saw
};
extern HudCounterState HudCounters;

// The coin target of the level being played: 0 for none (area -1 or 20, or two zero targets).
uint32_t HudCoinTarget();
// 1 in the hub and in status levels, where coins go to the game's coin total instead of a player.
int HudCountsToTotal();
// The x of a player's coin counter: where a coin's flight ends.
float HudCounterX(int player);

// Drawing steps of the overlay.
void HudPanelSlotsDraw();
void HudMessageBoxDraw();
// A line of text centred at y in the message box's size on its dark backing; alpha from 0 to 128.
void HudBoxedLineDraw(const char* text, float y, int red, int green, int blue, int alpha);
// Player 2's join word, while one is up: above the message box, in player 2's green.
void HudJoinWordDraw();
void HudHeartsDraw(const GameObject* character, float x, float y, float scale, int layout);
// The hearts' scale (at most scale) at which a row of count hearts spans at most span from its first heart's
// middle to its last's.
float HudHeartsFitScale(int count, float span, float scale);
void HudMarkerDraw();
void HudMarkerTextsDraw();
// The level's HUD (players' icons, hearts, counters, pieces, the target) and the hub's.
void HudLevelDraw(int mode);
void HudHubDraw(int mode);

// The message step of HudUpdate (clock and guard timers).
void HudMessagesStep(float dt);
void HudMessagesReset();
// The panel slots emptied, each coin in flight credited at once (mode start).
void HudPanelSlotsFlush();
void HudMarkerTextsReset();
// The game camera's view-projection (0 without a game camera), and a world point through it to screen
// units (0 behind the camera).
int HudGameViewProjection(ZeMtx* out);
int HudProjectPoint(const ZeMtx& viewProjection, const ZeVec3& world, float* x, float* y);
// The coin target's percent: coins against the target, at most 100; a target of 0 gives 0, or 100 when
// reached.
int HudTargetPercent(int64_t coins, uint32_t target, int reached);
