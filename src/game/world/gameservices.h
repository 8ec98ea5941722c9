// The game-wide services: the game-flow words the character code sets for the game flow to act on.
#pragma once

#include <cstdint>

// Deferred events: bits the character code sets, acted on by the game flow at a safe point.
extern uint8_t GameDeferredFlags;
// The game flow's two failure flags (a player's run failed).
extern int32_t GameFailureFlags[2];
// Set for levels in which the players steer vehicles.
extern int32_t VehicleLevel;

// The mode restart: the mode loop runs the given mode next (NextMode := mode).
void GameModeRestart(int mode);
