/*
 * Hands each matrix call to its zemath.h counterpart with the arguments unchanged, so operand
 * order and in-place use follow that routine.
 */
#include "engine/core/zemaths.h"

#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"

void ZeMtxFromAnglesPc(ZeMtx* out, const int angles[3]) {
    ZeMtxFromAngles(out, angles);
}

// Scales the translation too: x of 10 with s->x of 2 becomes 20, where ZeMtxPreScalePc keeps 10.
void ZeMtxScalePc(ZeMtx* m, const ZeVec3* s) {
    ZeMtxScale(m, s);
}

void ZeMtxMulRotPc(ZeMtx* out, const ZeMtx* a, const ZeMtx* b) {
    ZeMtxMulRot(out, a, b);
}

void ZeMtxPreScalePc(ZeMtx* m, const ZeVec3* s) {
    ZeMtxPreScale(m, s);
}

void ZeMtxMulPc(ZeMtx* out, const ZeMtx* a, const ZeMtx* b) {
    ZeMtxMul(out, a, b);
}

// Neither argument is read, so the 0 does not depend on the point.
int ZeVecClipTestPoint(const ZeVec3* point, const ZeMtx* clip) {
    ZE_TRACE("Missing ZeVecClipTestPoint (VU CODE)");
    return 0;
}
