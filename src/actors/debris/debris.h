// Debris: particle-effect types, their emitters and the per-frame debris passes. The game flow calls
// these; the characters code builds them.
#pragma once

#include <cstdint>

struct DebrisType;
struct DebrisEmitter;

// Carves the debris tables from *cursor and lays the particle blocks out in the trash area; once.
void DebrisSetupBuffers(uint8_t** cursor, uint8_t** trashCursor, uint8_t* trashEnd, const char* textureName,
                        int blockCount, int emitterCount, int typeCount);
// The per-frame update, also while paused (1 paused, 0 otherwise).
void DebrisUpdate(int paused);
// Walks one draw list: the game render's main pass draws modes 1 then 0.
void DebrisDrawList(void* context, int mode);
// Flushes the queued particles at the end of the render (textured first, glass last).
void DebrisRender();
void DebrisEmittersReleaseFlagged();
// The debris reset of each level pass: releases the live emitters, keeps the types.
void DebrisLevelReset();
// Releases the emitters of every type of a list slot (the mode end; types stay loaded).
void DebrisTypeSetRelease(int slot);
void DebrisKillVolumesRefresh(const float* cameraPosition, float range);
// -1 when the position lies outside the first (second) set of kill volumes.
int DebrisKillVolumeTest(const float* position, int typeWord, float radius);
int DebrisKillVolumeTest2(const float* position, int typeWord, float radius);
void DebrisPcRelease();
void DebrisDrawGlass();

struct ZeVec3;
struct ZeMtx;

// A debris type in use by name, -1 when there is none.
int DebrisTypeFind(const char* name);
void DebrisEmitCount(int type, const ZeVec3* point, int count, const ZeMtx* emission, const ZeMtx* identity);
// Emits a type once at a position; *handle (set to -1 by the caller) receives the emitter.
void DebrisEmitOnce(int32_t* handle, int type, const ZeVec3* position, int count);
void DebrisEmitterSetRotation(int emitter, int rotationY, int rotationZ);
// 1 while the type of that index is loaded.
int DebrisTypeExists(int type);
// The type's particles per second (its signed 16-bit count), 0 for none.
int DebrisTypeParticlesPerSecond(int type);
// The sparkles of a pickup, count due this frame.
void PickupSparkleEmit(const ZeVec3* position, int count);
