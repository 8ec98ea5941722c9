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
// Kill volumes, refreshed each frame: the damaging emitters within range of the camera (null: all), the
// first set those whose types have collision spheres, the second those whose types have a torus.
void DebrisKillVolumesRefresh(const float* cameraPosition, float range);
// A character of type typeWord (side 2 for baddies, else 1) whose sphere at the position touches a volume
// of the first set (its collision spheres) or of the second (within the torus life of the emission cycle,
// within the minor radius of the horizontal ring of the major radius): the emitter; -1 when none does.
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
// A steady emission asked for every frame: the type's particles at the point for the frame's seconds at
// a rate a second that may be fractional (0.25: one every 4 s). The births are the ticks of the rate's
// grid from the clock's now (inclusive) to now + seconds (exclusive), so that frame after frame none is
// skipped or repeated (a request's first tick is the one after the latest not after now, which drops the
// tick that falls on now).
void DebrisEmitPerSecond(int type, const ZeVec3* point, float rate, float seconds);
// Exactly count particles (at most 99) now; the emission matrix turns their offsets and velocities, the
// orientation their flight.
void DebrisEmitCount(int type, const ZeVec3* point, int count, const ZeMtx* emission, const ZeMtx* orientation);

// The sparkles of a pickup, count due this frame (the content's sparkle type).
void PickupSparkleEmit(const ZeVec3* position, int count);

// The type names the debris code looks up itself: placeholders that a data set names its types after.
struct DebrisContent {
    const char* sparkle;
};
extern const DebrisContent DebrisContentNames;

// --- Inside the debris family (its modules and tests) ---

struct DebrisType;
struct DebrisEmitter;
struct DebrisEvent;
struct DebrisBlock;
struct DebrisDrawNode;
struct ZeMtl;

// The "null" template, type 0 of the table.
extern const DebrisType DebrisTypeTemplate;
// Lays out the blocks (ordinary, then Glass) from the trash cursor, aligned to 16, and empties the event
// wheels, the event and node pools and the draw lists. Only the blocks that fit are laid out; a shortfall
// is reported.
void DebrisTrashableSetup(uint8_t** trashCursor, uint8_t* trashEnd, int blockCount);
// The set-up's derived fields of a type: animation divisor and rate, the first alpha key over the life,
// the texture rectangle's offset.
void DebrisTypePrepare(DebrisType* type);
// A particle material: the page's, with the blend mode (1 alpha, 2 additive, 3 subtractive).
ZeMtl* DebrisMaterialMake(const ZeMtl* page, int blend);
// The material a type draws with, by its render kind.
ZeMtl* DebrisTypeMaterial(const DebrisType* type);
// Draw priority by render kind: 2 50000, 3 40000, 0 30000, 7 20000, others 30000.
uint16_t DebrisPriorityOf(const DebrisType* type);

// Handles: the live emitter a handle names, else null; the current handle of an index.
DebrisEmitter* DebrisEmitterGet(int32_t handle);
int32_t DebrisEmitterHandleOf(int index);
// The next free emitter index, -1 when all E are in use.
int DebrisEmitterAlloc();
// Fills an allocated emitter for the type: functions from the tables, identity matrices, no switch,
// bounce or group, priority by render kind, ramp start and last emission now; not active.
void DebrisEmitterInit(DebrisEmitter* emitter, int type);
// Where the emitter stands in its on/off cycle.
void DebrisEmitterSetPhase(int32_t emitter, float phase);
// Schedules the draw-side release of the blocks of every orphaned draw node of the type.
void DebrisTypeReleaseEmitters(int type);
// The emitter wheel slot list holding the emitter, or null.
DebrisEmitter** DebrisEmitterFindWheelSlot(const DebrisEmitter* emitter);
int DebrisTypeFindInSlot(const char* name, int slot);
// Puts the emitter on the emitter wheel, the given number of slots ahead of the current one.
void DebrisWheelInsert(DebrisEmitter* emitter, int slotsAhead);
// A float angle as a 16-bit ZeAngle (wrapped; not a number gives 0).
int16_t DebrisAngleOf(float angle);

// The life cycle of blocks. A block holds one life-cycle event from the moment it is taken until it is
// back in its pool; the event moves it on (removal or expiry, draw-side release, return).
DebrisEvent* DebrisEventTake();
void DebrisEventFree(DebrisEvent* event);
void DebrisEventUnlink(DebrisEvent* event);
// Puts the event on the clock's wheel, slotsAhead after the current slot, with frames left and a kind.
void DebrisEventAppend(DebrisEvent* event, int clock, int slotsAhead, int frames, int kind);
// 1 when count more blocks of the pool may be taken (one always stays free).
int DebrisBlocksAvailable(int glass, int count);
DebrisBlock* DebrisBlockTake(int glass);
void DebrisBlockReturn(DebrisBlock* block);
DebrisDrawNode* DebrisNodeTake();
void DebrisNodeFree(DebrisDrawNode* node);
// Gives the emitter blocks up to the count (its draw node made and inserted with the first); 0, with
// nothing taken, past 32 blocks or the pool.
int DebrisEmitterGrow(DebrisEmitter* emitter, const DebrisType* type, int blocks);
// Hands the emitter's blocks to its draw node as an orphan that draws them until their events fall due.
void DebrisEmitterLetBlocksGo(DebrisEmitter* emitter);
// Back to the free list (its type's attached slots and the wheel let it go; the generation steps).
void DebrisEmitterFree(DebrisEmitter* emitter);
// The block removal of a one-off emitter's block; the emitter frees itself with its last block.
void DebrisEmitterBlockRemove(DebrisEmitter* emitter, DebrisBlock* block);
// An orphaned block whose particles have died leaves its node's chain (the node goes with its last).
void DebrisBlockOrphanExpire(DebrisBlock* block);
// Frees the orphaned draw nodes (those whose emitter let their blocks go) of the type, or of every type
// when null, and returns their blocks to their pools at once.
void DebrisOrphansReturn(const DebrisType* type);
// Whole frames in the seconds (range-checked); and a block's life: one particle life plus the ghosts.
int DebrisFrames(float seconds);
int DebrisBlockLifeFrames(const DebrisType* type);
