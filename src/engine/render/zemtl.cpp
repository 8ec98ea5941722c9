#include "engine/render/zemtl.h"

// pending: the materials module
void ZeMtlInit() {}
void ZeMtlAnimateUV(float, int) {}
