// What the parts and PART emitters call of the debris system and the game's sounds, as one table: by
// default the real services; a test installs recorders to see what a part asked for (which emitter
// moved where, which debris was emitted, which sound played).
#pragma once

#include <cstdint>

struct ZeMtx;
struct ZeVec3;

struct PartServices {
    int32_t (*emitterCreate)(int32_t* handle, int type, float x, float y, float z);
    void (*emitterPrewarm)(int32_t emitter, float seconds);
    int (*emitterRelease)(int32_t* handle);
    void (*emitterSetOrientation)(int32_t emitter, const ZeMtx* orientation);
    void (*emitterSetPosition)(int32_t emitter, float x, float y, float z);
    void (*emitterHide)(int32_t emitter, int hidden);
    void (*emitOnce)(int32_t* handle, int type, const ZeVec3* position, int count);
    void (*emitSimple)(int type, const ZeVec3* point, int rate, float seconds, const ZeVec3* velocity,
                       const ZeMtx* emission, const ZeMtx* orientation);
    void (*emitCount)(int type, const ZeVec3* point, int count, const ZeMtx* emission, const ZeMtx* orientation);
    int (*typeFind)(const char* name);
    float (*cameraDistance)(const ZeVec3* position);
    void (*sfxMark)(int sample);
    void (*sfxPlayAt)(int sample, const float* position);
};

// The table in use.
extern PartServices PartCalls;
// The real services.
extern const PartServices PartServicesDefault;
// Installs a table (null: the real services).
void PartServicesSet(const PartServices* services);
