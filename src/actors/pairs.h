// The character pairs record of a level. The characters code builds it.
#pragma once

#include <cstdint>

struct CharPairs;

// Carves the world's character pairs record, after the path-connection controllers (level load).
CharPairs* CharPairsCreate(uint8_t** cursor, uint8_t* end);

struct GameObject;
// A new object joins the pairs; a removed one leaves them (its mask and its bit in every mask cleared).
void CharPairsObjectAdd(CharPairs* pairs, GameObject* object);
void CharPairsObjectRemove(CharPairs* pairs, GameObject* object);
