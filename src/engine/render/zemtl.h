// Materials and render planes.
#pragma once

void ZeMtlInit();
void ZeMtlAnimateUV(float frameTime, int mask);
