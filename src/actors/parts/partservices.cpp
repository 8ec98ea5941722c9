/*
 * Keeps the table through which parts reach debris and sound, the real calls unless another is
 * installed.
 */
#include "actors/parts/partservices.h"

#include "actors/debris/debris.h"
#include "frontend/audio/audio.h"

// Filled by position: the entries must keep the order of the struct's members.
const PartServices PartServicesDefault = {
    DebrisEmitterCreate,
    DebrisEmitterPrewarm,
    DebrisEmitterRelease,
    DebrisEmitterSetOrientation,
    DebrisEmitterSetPosition,
    DebrisEmitterHide,
    DebrisEmitOnce,
    DebrisEmitSimple,
    DebrisEmitCount,
    DebrisTypeFind,
    DebrisCameraDistance,
    SfxMarkCallback,
    PlaySfxAt,
};

PartServices PartCalls = PartServicesDefault;

void PartServicesSet(const PartServices* services) { PartCalls = services ? *services : PartServicesDefault; }
