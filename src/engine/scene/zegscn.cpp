#include "engine/scene/zegscn.h"

// pending: the scene module
void ZeGScnModuleReset(int) {}
void ZeGScnAnimate(float) {}
