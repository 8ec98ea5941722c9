// The game-wide services: the game's random numbers, angle seeking, the numbered global specials and the
// game flow's words that the characters read.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

// The game's 16-bit random numbers: state = (state x 9421 + 1) & 0xFFFF, first state 12345. -> the new
// state, 0 to 65535.
int GameRand();
// Puts the generator back to its first state (start-up and tests).
void GameRandReset();
// current moved toward target by FrameTime x rate of the way (at most all of it), the difference wrapped
// to half a turn either way; truncated toward zero and not masked.
int AngleSeek(int current, int target, float rate);

// Set for the levels in which the players steer vehicles.
extern int32_t VehicleLevel;
// Deferred events: bits the character code sets, acted on by the game flow at a safe point.
extern uint8_t GameDeferredFlags;
// The game flow's two failure flags (a player's run failed).
extern int32_t GameFailureFlags[2];
// The mode restart: the mode loop runs the given mode next (NextMode := mode).
void GameModeRestart(int mode);
// Input locks: 2 keeps the players' pads from acting.
extern int32_t CutSceneInputLock;
extern int32_t MenuInputLock;
// Draws numbered global special object slot (-1 draws nothing) at the matrix. -> non-zero when drawn.
int GameSpecialSlotDraw(int slot, const ZeMtx* matrix);
