#include "engine/render/ze2d.h"

// pending: the 2D layer and fonts
void ZeFontInit(uint8_t**, uint8_t*) {}
void ZeRndrRect2d(int, int, int, int, uint32_t*, ZeMtl*) {}
void ZeRndrFadeQuad(float) {}
void ZeRndr2DFlush() {}
