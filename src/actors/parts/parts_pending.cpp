// Bodies of the physical parts and the world effects that are not built yet: no part is made, no effect
// shows, and nothing claims otherwise.
#include "actors/parts/parts.h"
#include "editors/editors.h"

// pending: physical parts and PART emitters (the physical-parts issue)
Part* PartPool() {
    static Part pool[PART_POOL_SIZE];  // never filled: every slot stays free
    return pool;
}
void PartUpdate(float) {}
void PartDraw(int) {}
Part* PartSpawn(const PartSpawnDesc*) { return nullptr; }
void PartKill(Part*, int) {}
int PartCountOfType(int) { return 0; }
int PartTypeFind(const char*, int) { return -1; }
void PartDebrisSpawn(int, const ZeVec3*, int) {}
int PartDebrisTypeFind(const char*) { return -1; }
// pending: the explosion list (the second game-vocabulary issue); no kind is found
int ExplosionKindFind(const EffectList*, const char*) { return -1; }
void PartLightHook(RtlLightSet*) {}

// pending: the world effects (the physical-parts issue)
void RippleEffectSpawn(const ZeMtx*, const RippleEffect*, int) {}
void EffectSpawn(EffectList*, int, const ZeVec3*) {}
void EffectParticleSpawn(int, const ZeVec3*, const ZeMtx*, float, float) {}

// pending: the PART files' emitter sets (the physical-parts issue); no slot holds emitters
void EmitterSetLoad(int) {}
void EmitterSetRelease(int) {}
