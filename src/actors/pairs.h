// The character pairs record of a level. The characters code builds it.
#pragma once

#include <cstdint>

struct CharPairs;

// Carves the world's character pairs record, after the path-connection controllers (level load).
CharPairs* CharPairsCreate(uint8_t** cursor, uint8_t* end);
