// The pause menu and its confirmations, and the pause opener of the frame's menu step.
#pragma once

#include <cstdint>

// The pausing player's slot (0 or 1; -1 before any pause), kept while the pause is up.
extern int32_t PauseSlot;

// Pauses for the player of a slot: GamePaused set, the slot kept and the pause menu opened with the
// parameter (1 drops player 2 out instead of asking to quit).
void PauseMenuOpen(int slot, int parameter);
// The frame's pause test: the first player-controlled player who newly pressed start pauses, when nothing
// else holds the screen.
void PauseMenuStep();
