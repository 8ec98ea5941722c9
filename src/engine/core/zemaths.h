// The platform's matrix entries and stubs. The "Pc" entries forward to the portable routines of the
// same name in zemath.h; the stubs stand for vector-unit code this platform does not have.
#pragma once

#include "engine/core/VuMath.h"

void ZeMtxFromAnglesPc(ZeMtx* out, const int angles[3]);
void ZeMtxScalePc(ZeMtx* m, const ZeVec3* s);
void ZeMtxMulRotPc(ZeMtx* out, const ZeMtx* a, const ZeMtx* b);
void ZeMtxPreScalePc(ZeMtx* m, const ZeVec3* s);
void ZeMtxMulPc(ZeMtx* out, const ZeMtx* a, const ZeMtx* b);

// The clip test of a point has no implementation here: it traces "Missing ZeVecClipTestPoint (VU CODE)"
// and answers 0.
int ZeVecClipTestPoint(const ZeVec3* point, const ZeMtx* clip);
