// The particle editors' overlay and mode are not built yet: the editor modes that draw the overlay draw
// nothing of it, and the chooser lists the Particle Positioner inactive.
#include "editors/particles/particleoverlay.h"
#include "editors/toolkit/editors.h"

DebrisViewPoint EditorViewPoint;

// pending: the particle placements' overlay (the particle editors issue)
void ParticlePositionerOverlayDraw() {}

// pending: the Particle Positioner (the particle editors issue)
EditorDef ParticlePositionerDef = {nullptr, nullptr, "Particle Positioner", nullptr, nullptr, nullptr, nullptr,
                                   nullptr, EditorTag("ptlp"), nullptr, nullptr};
