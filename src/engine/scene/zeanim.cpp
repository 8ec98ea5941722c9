#include "engine/scene/zeanim.h"

// pending: the animation module
void ZeAnimModuleReset(int) {}
