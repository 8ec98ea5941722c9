// Game-wide services.
#pragma once

// The game's 16-bit random numbers: state = (state x 9421 + 1) & 0xFFFF from 12345; returns the new state.
int GameRand();
