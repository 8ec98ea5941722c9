// Bolts, thrown pieces and shock waves, and the combat passes: what the game flow calls each frame. The
// combat modules build them.
#pragma once

struct GameObject;
struct Part;
struct ZeVec3;
struct ZeMtx;

void BoltsDraw();
// The four shock-wave slots of thrown pieces and landings.
void TimedRampSlotsUpdate();
// The combat step: the flight of active bolts.
void CombatUpdate();
// Fires a bolt of a type (1 to 9): the pool index, or -1 when none was free.
int BoltFire(GameObject* shooter, const ZeVec3* muzzle, const ZeMtx* aim, float speed, float timeToLive, int word1,
             int word2, int type, int flags);
// Deals amount points to the target from the hitter (or null; a negative amount is the whole health).
// -> 0 nothing, 1 hurt, 2 killed.
int CharacterDamage(GameObject* hitter, GameObject* target, int amount);
// The part callback of thrown pieces: tests the piece against the live objects.
void ThrownPieceHitTest(Part* part);
