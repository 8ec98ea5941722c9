#include "engine/render/zetexanim.h"

// pending: the texture-animation module
void ZeTexAnimTrigger(int) {}
void ZeTexAnimStep(float, int) {}
void ZeTexAnimClock(float) {}
