#include "engine/render/zehdr.h"

// pending: HDR and bloom
void ZeHdrStep(float) {}
void ZeEffectsPostProcess() {}
