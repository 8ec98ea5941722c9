#include "engine/scene/rtl.h"

// pending: the light-set module
void RtlInitDynamicLights(uint8_t**, uint8_t*, int) {}
void RtlAnimateLights(RtlLightSet*, float) {}
