// The game's editor modes whose issues have not landed: each has its name and tag only, so the chooser
// lists it inactive.
#include "editors/toolkit/edmode.h"

// pending: the Particle Positioner (the particle editor issue)
EditorDef ParticlePositionerDef = {nullptr, nullptr, "Particle Positioner", nullptr, nullptr, nullptr, nullptr,
                                   nullptr, EditorTag("ptlp"), nullptr, nullptr};
// pending: the PART Editor (the PART and light editors issue)
EditorDef PartEditorDef = {nullptr, nullptr, "PART Editor", nullptr, nullptr, nullptr, nullptr, nullptr,
                           EditorTag("part"), nullptr, nullptr};
// pending: the Realtime Light Editor (the PART and light editors issue)
EditorDef RtlEditorDef = {nullptr, nullptr, "Realtime Light Editor", nullptr, nullptr, nullptr, nullptr, nullptr,
                          EditorTag("rtl."), nullptr, nullptr};
