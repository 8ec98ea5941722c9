// Bodies of the world effects that are not built yet: no ripple shows, and nothing claims otherwise.
#include "actors/parts/effects.h"

// pending: the ripple effects (the issue that builds the level's ripple records)
void RippleEffectSpawn(const ZeMtx*, const RippleEffect*, int) {}
