// Light sets.
#pragma once

#include <cstdint>

struct RtlLightSet;

void RtlInitDynamicLights(uint8_t** cursor, uint8_t* end, int count);
void RtlAnimateLights(RtlLightSet* lights, float frameTime);
