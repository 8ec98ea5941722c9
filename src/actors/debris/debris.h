// Debris: particle-effect types, their emitters and the per-frame debris passes. This header is what the
// rest of the game calls; the modules of the family keep their own headers for what they share inside it.
//
// Emitters are named by handles: the emitter's index in the low 16 bits and a generation (1 to 32,767,
// stepped at each release) above, so a handle kept past its emitter's release names nothing. -1 is no
// emitter; DEBRIS_PLACEMENT_WAITING marks a placement whose emitter is not made yet and is never live.
#pragma once

#include <cstdint>

struct ZeVec3;
struct ZeMtx;

enum : int32_t {
    DEBRIS_NO_EMITTER = -1,
    DEBRIS_PLACEMENT_WAITING = 99999,
};

// --- Set-up and the frame (the game flow) ---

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

// --- Types ---

// The lowest type in use (not the template) whose name matches within 16 characters, -1 when none.
int DebrisTypeFind(const char* name);
// 1 while the type of that index is loaded.
int DebrisTypeExists(int type);
// The type's particles per second (its signed 16-bit count), 0 for none.
int DebrisTypeParticlesPerSecond(int type);

// --- Emitters on the emitter wheel (placements, physical parts) ---

// Creates an emitter of the type at the point: *handle receives it, or -1 when there is no such type or
// no free emitter; returns the same. Its release flag is set, so the mode end takes it unless its owner
// clears the flag.
int32_t DebrisEmitterCreate(int32_t* handle, int type, float x, float y, float z);
// Fills the emitter with what it would have emitted over the past seconds (0: one particle life).
void DebrisEmitterPrewarm(int32_t emitter, float seconds);
// Releases the emitter and sets *handle to -1 (a stale or free handle releases nothing). Returns 1 when
// an emitter was released.
int DebrisEmitterRelease(int32_t* handle);
// The orientation the draw applies to the particles' velocities (its translation row is cleared).
void DebrisEmitterSetOrientation(int32_t emitter, const ZeMtx* orientation);
// Moves the emitter and its emission point.
void DebrisEmitterSetPosition(int32_t emitter, float x, float y, float z);
// 1 keeps the emitter's particles out of the draw, 0 shows them again.
void DebrisEmitterHide(int32_t emitter, int hidden);
// The emission matrix's rotation: about Z by rotationZ, then about Y by rotationY (ZeAngles).
void DebrisEmitterSetRotation(int32_t emitter, int rotationY, int rotationZ);
// The distance from the debris camera position to the point (0 without a camera position).
float DebrisCameraDistance(const ZeVec3* position);

// --- One-off emission requests (the type's attached emitters) ---

// Emits the type once at the position (one emitting period); *handle, set to -1 by the caller, receives
// the emitter that holds the particles.
void DebrisEmitOnce(int32_t* handle, int type, const ZeVec3* position, int count);
// The type's particles at the point for the seconds at the rate; velocity, emission and orientation may
// be null (the trails of parts pass them so).
void DebrisEmitSimple(int type, const ZeVec3* point, int rate, float seconds, const ZeVec3* velocity,
                      const ZeMtx* emission, const ZeMtx* orientation);
// Exactly count particles (at most 99) now; the emission matrix turns their offsets and velocities, the
// orientation their flight.
void DebrisEmitCount(int type, const ZeVec3* point, int count, const ZeMtx* emission, const ZeMtx* orientation);

// The sparkles of a pickup, count due this frame.
void PickupSparkleEmit(const ZeVec3* position, int count);
