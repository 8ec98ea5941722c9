// The particle list writer: the loaded types and placements of one list as a ".ptl" file of the newest
// version, which the game's reader (actors/debris/particlelist.h) loads back unchanged.
#pragma once

#include <cstdint>

// The list of a kind (0 General, 1 Level, 2 the whole table, 5 Char, 6 Level without placements) as file
// bytes, field by field, little-endian, read under the debris tables' lock. The Level kinds take the types
// and placements of levelSlot only. Returns the file's size; the bytes are written only when buffer is
// given and capacity holds them (a smaller capacity is reported and returns 0).
int ParticleListEncode(int kind, int levelSlot, uint8_t* buffer, int capacity);
// Encodes the list of the kind with the played world's Level slot and replaces the file with it through
// the file layer's replacing write (a temporary file, flushed and renamed at the close). 1 when every
// byte was written and the close succeeded; 0 otherwise, the old file left whole.
int ParticleListWrite(const char* path, int kind);
