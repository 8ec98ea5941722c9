// Bodies of the world effects that are not built yet: no ripple shows, no explosion kind is found, and
// nothing claims otherwise.
#include "actors/parts/effects.h"

// pending: the ripple effects (the issue that builds the level's ripple records)
void RippleEffectSpawn(const ZeMtx*, const RippleEffect*, int) {}

// pending: the explosion list (the second game-vocabulary issue); no kind is found
int ExplosionKindFind(const EffectList*, const char*) { return -1; }
