// Hit reactions, shattering and crates: the take-hit reaction and the stun of a character, the breaking
// of a character's model into flying pieces, and the crate a creature arrives in, which bursts when it
// lands and sets the creature free.
#pragma once

#include <cstdint>

struct GameObject;
struct Part;

// The take-hit reaction (objects outside the party only).
void CreatureTakeHit(GameObject* object);
// Stuns the character for duration seconds; an already stunned character is not stunned again.
void CreatureStun(GameObject* object, float duration);

// Breaks the model into pieces: the piece to break off alone (-1: every piece), the piece to leave out
// (-1: none), a short-lived flag.
void GameObjectShatter(GameObject* object, int keepPiece, int skipPiece, int shortLived);

// A creature arrives in a crate dropped from height above it, shown once delay seconds have passed; the
// creature stays inactive until the crate lands (CrateLandCallback).
void CrateDrop(GameObject* creature, float height, float delay);
// The landing of a crate part: the burst, the creature set free where the crate landed, the crate gone.
void CrateLandCallback(Part* crate);
// The live crates that carry a baddie.
int CratesFallingWithBaddies();

// A timed record of the two timer callbacks: a timer and two motion words.
struct TimedRecord {
    float timer;
    int32_t motion[2];
};
// The timer goes down by step; at 0 or below the motion words are cleared.
void TimedStep(TimedRecord* record, float step);
// 1 once the timer is not above 0.
int TimedExpired(const TimedRecord* record);
