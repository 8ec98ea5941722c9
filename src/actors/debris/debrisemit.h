// Debris emission: the birth of one particle by the type's emission shape, the motion functions that
// reshape a newborn particle's velocity, ghost copies, the moving collision spheres of damaging effects
// and the tests against them.
#pragma once

#include <cstdint>

#include "actors/debris/debrisrec.h"

// By emit shape (13 entries): 0 to 5 Normal, 6 Radial, 7 Radial Rotor, 8 Spheroid, 9 BounceY,
// 10 BounceXZ, 11 Improved Radial, 12 Star Radial.
extern const DebrisEmitFunc DebrisEmitFuncs[DEBRIS_SHAPES];
// By motion index: 0 none (null), 1 SpreadXZ2, 2 InwardXZ, 3 SpreadXZ4, 4 SpreadXZ16, 5 Swirl, 6 Spread54.
extern const DebrisMotionFunc DebrisMotionFuncs[DEBRIS_MOTIONS];

DebrisParticle* DebrisEmitNormal(DebrisEmitter* emitter, DebrisType* type, float birth);
DebrisParticle* DebrisEmitRadial(DebrisEmitter* emitter, DebrisType* type, float birth);
DebrisParticle* DebrisEmitRadialRotor(DebrisEmitter* emitter, DebrisType* type, float birth);
DebrisParticle* DebrisEmitSpheroid(DebrisEmitter* emitter, DebrisType* type, float birth);
DebrisParticle* DebrisEmitBounceY(DebrisEmitter* emitter, DebrisType* type, float birth);
DebrisParticle* DebrisEmitBounceXZ(DebrisEmitter* emitter, DebrisType* type, float birth);
DebrisParticle* DebrisEmitImprovedRadial(DebrisEmitter* emitter, DebrisType* type, float birth);
DebrisParticle* DebrisEmitStarRadial(DebrisEmitter* emitter, DebrisType* type, float birth);

void DebrisMotionSpreadXZ2(DebrisEmitter* emitter, DebrisType* type, DebrisParticle* particle);
void DebrisMotionInwardXZ(DebrisEmitter* emitter, DebrisType* type, DebrisParticle* particle);
void DebrisMotionSpreadXZ4(DebrisEmitter* emitter, DebrisType* type, DebrisParticle* particle);
void DebrisMotionSpreadXZ16(DebrisEmitter* emitter, DebrisType* type, DebrisParticle* particle);
void DebrisMotionSwirl(DebrisEmitter* emitter, DebrisType* type, DebrisParticle* particle);
void DebrisMotionSpread54(DebrisEmitter* emitter, DebrisType* type, DebrisParticle* particle);

// Records a collision sphere for a damaging type from the first particle of an emission call (flag set:
// the skip count follows the sphere index).
void DebrisSphereRecord(DebrisParticle* particle, float birth, DebrisType* type, DebrisEmitter* emitter, int flag);
// 1 when the sphere of the radius around the point touches a live collision sphere of the emitter.
int DebrisEmitterHitTest(int emitterIndex, const ZeVec3* point, float radius, float verticalScale, int sideMask);
// The first emitter of the hit-test table whose spheres the point's sphere touches, or -1.
int DebrisHitTest(const ZeVec3* point, float radius, float verticalScale, int sideMask);

// The times at which a height gravity t^2 + velocity t + height reaches 0 (the height model of bounces and
// hit tests): 1 with first <= second, or 0 when it never does. Without gravity the one root is both.
int DebrisBallisticSolve(float gravity, float velocity, float height, float* first, float* second);

// An envelope of 8 keys at the fraction: the first of the 7 segments that encloses it, linear within;
// 0 when none does.
float DebrisEnvelope(const DebrisKey* keys, float fraction);
