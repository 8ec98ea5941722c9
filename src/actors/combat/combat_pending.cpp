// Bodies of the combat passes that are not built yet: no bolt flies, no thrown piece hits, no shock wave
// grows.
#include "actors/combat/combat.h"
#include "actors/combat/forceback.h"

// pending: bolts, thrown pieces and shock waves (the combat issue)
void BoltsDraw() {}
void TimedRampSlotsUpdate() {}
void CombatUpdate() {}
int BoltFire(GameObject*, const ZeVec3*, const ZeMtx*, float, float, int, int, int, int) { return -1; }
void ThrownPieceHitTest(Part*) {}
// pending: damage (the combat issue); nobody is hurt
int CharacterDamage(GameObject*, GameObject*, int) { return 0; }
// pending: the force push-back (the second game-vocabulary issue); nobody is pushed
void ForceBackUpdate() {}
