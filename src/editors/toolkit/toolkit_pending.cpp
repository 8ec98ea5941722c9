// The game's editor modes whose issues have not landed: each has its name and tag only, so the chooser
// lists it inactive.
#include "editors/toolkit/edmode.h"

// pending: the Particle Positioner (the particle editor issue)
EditorDef ParticlePositionerDef = {nullptr, nullptr, "Particle Positioner", nullptr, nullptr, nullptr, nullptr,
                                   nullptr, EditorTag("ptlp"), nullptr, nullptr};
