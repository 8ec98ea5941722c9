// Hit reactions, shattering and crates.
#pragma once

struct GameObject;

// The take-hit reaction (objects outside the party).
void CreatureTakeHit(GameObject* object);
// Stuns the character for duration seconds (action 27).
void CreatureStun(GameObject* object, float duration);
// Breaks the model into pieces: a piece to break off alone (-1 keep), a piece to leave out (-1 skip), a
// short-lived flag.
void GameObjectShatter(GameObject* object, int alonePiece, int skipPiece, int shortLived);
// A new creature arrives in a crate that drops for time seconds; ends in the crate's landing.
void CrateDrop(GameObject* object, float time, int flag);
