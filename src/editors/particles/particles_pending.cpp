// The particle editors' overlay is not built yet: the editor modes that draw it draw nothing of it.
#include "editors/particles/particleoverlay.h"

// pending: the particle placements' overlay (the particle editors issue)
void ParticlePositionerOverlayDraw() {}
