#include "game/levels/boulder.h"
#include "game/levels/race.h"

// pending: the race levels (the per-level logic); no race runs
int RaceStage() { return 0; }

// pending: the boulders (the per-level logic); no level rolls one, and a hit changes nothing
void BoulderObjectCallback(Part*) {}
void BoulderHit(Part*) {}
