// Carving from a {cursor, end} pair: the long-lived tables come from the SuperBuffer and a level's
// systems from its world's share of level memory, by advancing a cursor with alignment. Running out is
// reported before anything is handed out, and nothing moves then.
#pragma once

#include <cstdint>

// Aligns *cursor up to align bytes (a power of two, 1 to 128) and hands out size bytes, advancing
// *cursor. Null (with "Buffer overflow - please save at least %i bytes." and the shortfall) when the
// block would pass end.
void* ZeCarve(uint8_t** cursor, uint8_t* end, int size, int align);
// Aligns *cursor up to align bytes without handing out; 0 when the aligned cursor would pass end.
int ZeCarveAlign(uint8_t** cursor, uint8_t* end, int align);
