/*
 * Motion helpers for single parts: predicting where a flight meets the terrain, reflecting a
 * velocity, drawing and applying spins, and building matrices from a direction or normal.
 * PartRandomSpin and PartOrderedSpin store speeds in the part, and PartSpinStep later turns its
 * matrix by them. The prediction borrows the terrain code's current mover and puts the previous
 * one back.
 */
#include "actors/parts/partmotion.h"

#include <cmath>

#include "actors/parts/parts.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "game/terrain/terraincollide.h"

namespace {

constexpr uint8_t ALL_FACES = 0xFF;
constexpr int SPIN_AXIS_TRIES = 8;

// The mover of the predictions (main thread only).
TerrainMover s_mover;

// Where the part's ballistic flight takes it after t seconds.
ZeVec3 Ballistic(const Part& part, float t) {
    // Gravity is added, so a downward pull is negative: height 10, speed 4 and gravity -10 give 9
    // after 1 second.
    const ZeVec3 p = PartPosition(&part);
    return {p.x + part.velocity.x * t, p.y + part.velocity.y * t + 0.5f * part.gravity * t * t,
            p.z + part.velocity.z * t};
}

ZeVec3 Cross(const ZeVec3& a, const ZeVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// 65535 is 3 * 21845, so a non-negative random number gives 1, 2 or 3; 50000 gives 3. A remainder
// of 65535 itself would give 4.
int RandomAxis() { return 1 + (ZeRandInt() % 65535) / 21845; }

void TurnAbout(ZeMtx* matrix, int axis, ZeAngle angle) {
    if (angle == 0) return;
    // A turn of the whole matrix would also swing its position round the origin, so the position
    // is saved and set again.
    const ZeVec3 position{matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]};
    if (axis == 1)
        ZeMtxRotateA(matrix, angle);
    else if (axis == 2)
        ZeMtxRotateB(matrix, angle);
    else if (axis == 3)
        ZeMtxRotateC(matrix, angle);
    ZeMtxTranslate(matrix, &position);
}

void SetRows(ZeMtx* out, const ZeVec3& x, const ZeVec3& y, const ZeVec3& z) {
    ZeMtxIdentity(out);
    const ZeVec3* rows[3] = {&x, &y, &z};
    for (int r = 0; r < 3; ++r) {
        out->m[r][0] = rows[r]->x;
        out->m[r][1] = rows[r]->y;
        out->m[r][2] = rows[r]->z;
    }
}

}  // namespace

// Stands in two straight sweeps for the curved flight. If neither hits, the flag stays clear and
// timeToImpact is the whole span.
void PartPredictImpact(Part* part, float seconds) {
    part->state &= ~PARTS_IMPACT_PREDICTED;
    part->timeToImpact = seconds;
    if (!TerrainCurrent()) return;
    const float half = seconds * 0.5f;
    const ZeVec3 points[3] = {PartPosition(part), Ballistic(*part, half), Ballistic(*part, seconds)};
    TerrainMover* const previous = TerrainMoverCurrent();
    TerrainMoverSetCurrent(&s_mover);
    for (int piece = 0; piece < 2; ++piece) {
        TerrainMoverInit(&s_mover, &points[piece], part->radius, 1.0f);
        // Set after the init of each piece, as the sweep runs along this step.
        ZeVec3Sub(&s_mover.step, &points[piece + 1], &points[piece]);
        TerrainSweep(1, ALL_FACES, 0);
        const int kind = TerrainContactTest();
        if (kind == TERRAIN_HIT_NONE) continue;
        ZeVec3 normal;
        if (ZeVec3Normalise(&normal, &s_mover.hitNormal) <= 0.0f) continue;
        // Already touching but leaving: the part is flying away from the surface.
        if ((kind & TERRAIN_HIT_OVERLAP) && ZeVec3Dot(&s_mover.step, &normal) >= 0.0f) continue;
        const float fraction = std::fmin(std::fmax(s_mover.hitFraction, 0.0f), 1.0f);
        // With seconds 2, a hit a quarter into the second piece gives (1 + 0.25) * 1 = 1.25.
        part->timeToImpact = (float(piece) + fraction) * half;
        part->impactPoint = {points[piece].x + s_mover.step.x * fraction, points[piece].y + s_mover.step.y * fraction,
                             points[piece].z + s_mover.step.z * fraction};
        part->impactNormal = normal;
        part->state |= PARTS_IMPACT_PREDICTED;
        // The pieces run in time order, so the first hit is the earliest. Leaving by break, not
        // return, still reaches the restore below.
        break;
    }
    TerrainMoverSetCurrent(previous);
}

// Mirrors the velocity without loss of speed; the normal must have unit length. (3, -4, 0) on (0,
// 1, 0) becomes (3, 4, 0).
void PartBounceVelocity(ZeVec3* out, const ZeVec3* normal, const ZeVec3* velocity) {
    const float twice = 2.0f * ZeVec3Dot(velocity, normal);
    *out = {velocity->x - twice * normal->x, velocity->y - twice * normal->y, velocity->z - twice * normal->z};
}

void PartRandomSpin(Part* part) {
    const int first = RandomAxis();
    int second = RandomAxis();
    for (int tries = 0; second == first && tries < SPIN_AXIS_TRIES; ++tries) second = RandomAxis();
    // After eight equal draws the next axis is taken (1 to 2, 2 to 3, 3 to 1), so the two always
    // differ.
    if (second == first) second = first % 3 + 1;
    part->randomSpinAxis[0] = uint8_t(first);
    part->randomSpinAxis[1] = uint8_t(second);
    for (int32_t& speed : part->randomSpinSpeed) speed = int32_t((2.0f * ZeRandFloat() - 1.0f) * 65536.0f);
}

// Draws each speed between -spin and spin; an axis with spin 0 gets 0, which PartSpinStep skips.
void PartOrderedSpin(Part* part) {
    for (int axis = 0; axis < 3; ++axis)
        part->orderedSpin[axis] = int16_t((2.0f * ZeRandFloat() - 1.0f) * float(part->spin[axis]));
}

void PartSpinStep(Part* part, float seconds) {
    if (part->flags & PARTF_ROTATE_RANDOMLY)
        for (int i = 0; i < 2; ++i)
            TurnAbout(&part->matrix, part->randomSpinAxis[i], ZeAngle(float(part->randomSpinSpeed[i]) * seconds));
    if (part->flags & PARTF_ORDERED_ROTATE)
        for (int axis = 0; axis < 3; ++axis)
            if (part->orderedSpin[axis] != 0)
                TurnAbout(&part->matrix, axis + 1, ZeAngle(float(part->orderedSpin[axis]) * seconds));
}

int PartFacingMatrix(ZeMtx* out, const ZeVec3* direction) {
    ZeVec3 z;
    // Written as a negated test so that a NaN length fails too. On 0 the output matrix is
    // untouched.
    if (!(ZeVec3Normalise(&z, direction) > 0.0f) || !std::isfinite(z.x + z.y + z.z)) return 0;
    // Near the vertical the cross product with (0, 1, 0) would almost vanish, so another reference
    // takes over.
    const ZeVec3 up = std::fabs(z.y) < 0.99f ? ZeVec3{0, 1, 0} : ZeVec3{1, 0, 0};
    ZeVec3 x;
    const ZeVec3 side = Cross(up, z);
    ZeVec3Normalise(&x, &side);
    SetRows(out, x, Cross(z, x), z);
    return 1;
}

// Row y follows the normal, and a normal without length gives the identity. (0, 1, 0) yields x (1,
// 0, 0) and z (0, 0, 1).
void PartNormalMatrix(ZeMtx* out, const ZeVec3* normal) {
    ZeVec3 y;
    if (!(ZeVec3Normalise(&y, normal) > 0.0f)) {
        ZeMtxIdentity(out);
        return;
    }
    const ZeVec3 reference = std::fabs(y.z) < 0.99f ? ZeVec3{0, 0, 1} : ZeVec3{1, 0, 0};
    ZeVec3 x;
    const ZeVec3 side = Cross(y, reference);
    ZeVec3Normalise(&x, &side);
    SetRows(out, x, y, Cross(x, y));
}
