// Bodies of the debris system that are not built yet: no type loads, no emitter runs, nothing is drawn.
#include "actors/debris/debris.h"
#include "editors/editors.h"
#include "engine/core/zepending.h"

// pending: debris types, emitters and drawing (the debris issue)
void DebrisSetupBuffers(uint8_t**, uint8_t**, uint8_t*, const char*, int, int, int) {}
void DebrisUpdate(int) {}
void DebrisDrawList(void*, int) {}
void DebrisRender() {}
void DebrisEmittersReleaseFlagged() {}
void DebrisLevelReset() {}
void DebrisTypeSetRelease(int) {}
void DebrisKillVolumesRefresh(const float*, float) {}
int DebrisKillVolumeTest(const float*, int, float) { return -1; }
int DebrisKillVolumeTest2(const float*, int, float) { return -1; }
void DebrisPcRelease() {}
void DebrisDrawGlass() {}

// pending: debris emission (the debris issue)
int DebrisTypeFind(const char*) { return -1; }
int DebrisTypeExists(int) { return 0; }
int DebrisTypeParticlesPerSecond(int) { return 0; }
int32_t DebrisEmitterCreate(int32_t* handle, int, float, float, float) {
    if (handle) *handle = DEBRIS_NO_EMITTER;
    return DEBRIS_NO_EMITTER;
}
void DebrisEmitterPrewarm(int32_t, float) {}
int DebrisEmitterRelease(int32_t* handle) {
    if (handle) *handle = DEBRIS_NO_EMITTER;
    return 0;
}
void DebrisEmitterSetOrientation(int32_t, const ZeMtx*) {}
void DebrisEmitterSetPosition(int32_t, float, float, float) {}
void DebrisEmitterHide(int32_t, int) {}
void DebrisEmitterSetRotation(int32_t, int, int) {}
float DebrisCameraDistance(const ZeVec3*) { return 0.0f; }
void DebrisEmitOnce(int32_t*, int, const ZeVec3*, int) {}
void DebrisEmitSimple(int, const ZeVec3*, int, float, const ZeVec3*, const ZeMtx*, const ZeMtx*) {}
void DebrisEmitCount(int, const ZeVec3*, int, const ZeMtx*, const ZeMtx*) {}
void PickupSparkleEmit(const ZeVec3*, int) {}

// pending: the particle-list reader (the debris issue); nothing is loaded, so no slot is given
void ParticleListsReset() {}
int ParticleListLoad(const char* path, int, ZeGScn*) {
    ZePendingLoadReport("ParticleListLoad", path);
    return -1;
}
void ParticleListStart(int) {}
void ParticlePlacementsRelease(int) {}
