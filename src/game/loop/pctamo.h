// The game's PC start-up: the hardware layer through ZeInitHardware, the frame-time and input options,
// and the SuperBuffer from which the long-lived tables are carved.
#pragma once

#include <cstdint>

struct ZePad;

enum { SUPER_BUFFER_SIZE = 83886080, ENGINE_TABLE_BUFFER_SIZE = 2 * 1024 * 1024 };

// The SuperBuffer and its {cursor, end}; all null until AllocSuperBuffer succeeds.
extern uint8_t* SuperBuffer;
extern uint8_t* SuperBufferCursor;
extern uint8_t* SuperBufferEnd;

// Allocates the SuperBuffer. On failure reports "Cannot allocate SuperBuffer!" and leaves all three
// pointers null.
void AllocSuperBuffer();
// Frees the SuperBuffer (shut-down and tests).
void FreeSuperBuffer();
// Sets up the hardware layer, the frame-time option and the SuperBuffer. Returns 1 when the game can
// run, 0 when it cannot (no graphics device could be made, or the SuperBuffer could not be had); the
// failure is reported.
int PcStartup(int count, char** list);
