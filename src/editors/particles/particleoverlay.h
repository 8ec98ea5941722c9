// The particle editors' overlay, drawn by every editor mode that places things in the world, and the
// editors' debris view point.
#pragma once

#include "actors/debris/debrisdraw.h"

// The particle placements' markers, and, while the Particle Positioner is the current mode, its cursor and
// information box.
void ParticlePositionerOverlayDraw();

// The editors' debris view point: set when the Particle Positioner is entered after its options were built
// and by its "Jump To Game Location"; the PART Editor's entry sets it too. The overlay marks it.
extern DebrisViewPoint EditorViewPoint;
