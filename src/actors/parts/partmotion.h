// The motion of a part between its frames: the impact prediction over the terrain, the bounce, the
// random and ordered spins and the facing along the flight.
#pragma once

#include "engine/core/VuMath.h"

struct Part;

// Sweeps the part's sphere along its ballistic path over the seconds in two straight pieces through the
// current terrain. The first contact sets the time to impact, the impact point (the sphere's centre
// there), the world normal and PARTS_IMPACT_PREDICTED; with none, or no terrain, the time is the seconds
// and the bit is clear. An overlap while moving away is no impact.
void PartPredictImpact(Part* part, float seconds);
// The velocity mirrored at the surface: v - 2 (v . n) n.
void PartBounceVelocity(ZeVec3* out, const ZeVec3* normal, const ZeVec3* velocity);
// Turn rates per axis: (2r - 1) x the part's spin variation.
void PartOrderedSpin(Part* part);
// Turns the part's matrix by its random or ordered spins over the seconds (its position stays).
void PartSpinStep(Part* part, float seconds);
// The orientation whose forward (0, 0, -1) points along -direction (row 2 = the unit direction),
// translation 0. -> 0, out untouched, when the direction has no length.
int PartFacingMatrix(ZeMtx* out, const ZeVec3* direction);
// An orientation whose up row is the unit normal, translation 0.
void PartNormalMatrix(ZeMtx* out, const ZeVec3* normal);
