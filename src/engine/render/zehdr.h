// HDR tone mapping and bloom: the frame's post-processing.
#pragma once

void ZeHdrStep(float frameTime);
void ZeEffectsPostProcess();
