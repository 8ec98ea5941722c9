// Debris over time: the two clocks, the one-off emission requests, the placed emitters on the emitter
// wheel (on and off periods, distance, switches, sounds), pre-warming, the emitter setters and the event
// wheels that move particle blocks through their life cycle.
#pragma once

#include <cstdint>

#include "actors/debris/debrisrec.h"

// Global switch values by switch id, written by level scripts and the animated scenery.
extern uint8_t DebrisGlobalSwitches[DEBRIS_SWITCHES];
// The camera position distances are measured from (the engine camera's); null: distance 0.
extern const ZeVec3* DebrisCameraPosition;

// Emits the type's particles at the position for the duration from the clock on, at the rate, through
// one of the type's attached emitters (a null matrix is the identity). Returns the emitter index that
// took them, or -1 when nothing was emitted.
int DebrisEmitAt(int type, const ZeVec3* position, const ZeVec3* velocity, float rate, float duration,
                 const ZeMtx* matrix, const ZeMtx* orientation, uint16_t priority, uint8_t userByte);
// DebrisEmitAt with the emission and orientation matrices and no velocity, at priority by render kind.
void DebrisEmitRate(int type, const ZeVec3* point, int rate, float seconds, const ZeMtx* emission,
                    const ZeMtx* orientation);

// Takes 800 s off the clock and off every time that lives on it.
void DebrisClockRebase(int clock);
// Processes the current slot of the clock's event wheel and advances it.
void DebrisEventsUpdate(int clock);
// The four passes over the current emitter wheel slot.
void DebrisSwitchesApply();
void DebrisEmittersUpdate();
void DebrisEmittersSchedule();
void DebrisEmitterWheelAdvance();
// Called once per unpaused update between the switch pass and the emitter pass: the debris clocks step
// by the fixed 1/60 s of DebrisUpdate, not by the frame time, so there is nothing to do here.
void DebrisFrameHook();

// The setters of an emitter, by handle (a stale handle changes nothing).
void DebrisEmitterSetMatrix(int32_t emitter, const ZeMtx* matrix);
// The orientation from two ZeAngles about Y and Z (about Z first); the third value is kept.
void DebrisEmitterSetTilt(int32_t emitter, int rotationY, int rotationZ, int extra);
// Switch type 1 follows DebrisGlobalSwitches[switch id]; an id outside 0 to 255 is none.
void DebrisEmitterSetSwitch(int32_t emitter, int switchType, int switchId, float switchVar);
// The bounce word, the BounceXZ wall angle, the plane offset and the factor of the normal speed kept.
void DebrisEmitterSetBounce(int32_t emitter, int bounceWord, int wallAngle, float planeOffset, float factor);
void DebrisEmitterSetGroup(int32_t emitter, int groupId);
void DebrisEmitterSetScene(int32_t emitter, const void* scene);
// Blocks for that many particle slots (32 blocks at most), or with 0 lets them go; the buffers mark and
// block count say what it holds.
void DebrisEmitterSetBudget(int32_t emitter, int particles);
// The editor's selected emitter runs forced on (on mode 2), whatever its radii and switch; the emitter
// kept before goes back to following them (on mode 1). Null, -1 or a waiting placement's 99999 keeps none.
void DebrisEmitterKeepSelected(const int32_t* emitter);
// The emitter whose cycles ran out: released.
void DebrisEmitterEnd(int32_t emitter);
