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
void DebrisEmitCount(int, const ZeVec3*, int, const ZeMtx*, const ZeMtx*) {}
void DebrisEmitOnce(int32_t*, int, const ZeVec3*, int) {}
void DebrisEmitterSetRotation(int, int, int) {}
int DebrisTypeExists(int) { return 0; }
int DebrisTypeParticlesPerSecond(int) { return 0; }
void PickupSparkleEmit(const ZeVec3*, int) {}

// pending: the particle-list reader (the debris issue); nothing is loaded, so no slot is given
void ParticleListsReset() {}
int ParticleListLoad(const char* path, int, ZeGScn*) {
    ZePendingLoadReport("ParticleListLoad", path);
    return -1;
}
void ParticleListStart(int) {}
void ParticlePlacementsRelease(int) {}
