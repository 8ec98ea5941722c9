#include "game/levels/race.h"

// pending: the race levels (the per-level logic); no race runs
int RaceStage() { return 0; }
