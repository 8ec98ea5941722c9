// The character pairs: which goodie and baddie may see and reach each other, one record per world.
#pragma once

struct CharPairs;
struct GameObject;

// A new object joins the pairs; a removed one leaves them (its mask and its bit in every mask cleared).
void CharPairsObjectAdd(CharPairs* pairs, GameObject* object);
void CharPairsObjectRemove(CharPairs* pairs, GameObject* object);
