// Debris emission shapes, motion functions, ghosts and collision spheres.
//
// A birth takes the slot at the ring index, computes the shape's offset and velocity in the emitter's
// own axes, turns them by the emission matrix, lets the motion function reshape them about the emission
// point, then moves them out to the emission point (the matrix's translation plus the birth offset).
#include "actors/debris/debrisemit.h"

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>

#include "actors/debris/debris.h"
#include "actors/debris/debrisdraw.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"

namespace {

[[gnu::always_inline]] inline float Random() { return ZeRandFloatSeeded(&DebrisSys.randomBirths); }
// A float angle truncated to a whole ZeAngle, range-checked first (rotations wrap it).
ZeAngle Truncate(float angle) {
    if (!(angle > -1.0e9f && angle < 1.0e9f)) return 0;
    return static_cast<ZeAngle>(angle);
}

// A random value within the half-range either side of 0.
[[gnu::always_inline]] inline float Half(float h) { return 2.0f * h * Random() - h; }

[[gnu::always_inline]] inline ZeVec3 RandomHalf(const ZeVec3& h) {
    const float x = Half(h.x);
    const float y = Half(h.y);
    const float z = Half(h.z);
    return {x, y, z};
}

// Every shape's first steps: the slot at the ring index, with its birth time and age rate.
[[gnu::always_inline]] inline DebrisParticle* TakeSlot(DebrisEmitter* e, const DebrisType* t, float birth) {
    if (e->ringIndex >= e->slots) e->ringIndex = 0;
    const int per = DebrisTypeBlockSlots(t);
    const int index = e->ringIndex;
    if (index >= e->slots || index / per >= e->blockCount || !(t->life > 0.0f)) return nullptr;
    e->ringIndex = static_cast<int16_t>(index + 1);
    DebrisParticle* p = &e->blocks[index / per]->Slots()[index % per];
    p->birth = birth;
    e->lastEmission = birth;
    p->ageRate = 64.0f / t->life;
    return p;
}

// The offset and velocity in the emitter's axes turned by the emission matrix (without its translation).
[[gnu::always_inline]] inline void Turn(DebrisEmitter* e, DebrisParticle* p, const ZeVec3& offset,
                                         const ZeVec3& velocity) {
    ZeVec3MtxRotate(&p->position, &offset, &e->emission);
    ZeVec3MtxRotate(&p->velocity, &velocity, &e->emission);
}

// The emission point: where the emission matrix and the birth offset put a particle born at 0.
ZeVec3 EmissionPoint(const DebrisEmitter* e) {
    return {e->emission.m[3][0] + e->birthOffset.x, e->emission.m[3][1] + e->birthOffset.y,
            e->emission.m[3][2] + e->birthOffset.z};
}

// The motion function about the emission point, then out to it.
[[gnu::always_inline]] inline void Place(DebrisEmitter* e, DebrisType* t, DebrisParticle* p) {
    if (e->motion) e->motion(e, t, p);
    const ZeVec3 at = EmissionPoint(e);
    ZeVec3Add(&p->position, &p->position, &at);
    ZeVec3Add(&p->velocity, &p->velocity, &e->birthVelocity);
}

DebrisParticle* NextRingSlot(DebrisEmitter* e, const DebrisType* t) {
    if (e->ringIndex >= e->slots) e->ringIndex = 0;
    const int per = DebrisTypeBlockSlots(t);
    const int index = e->ringIndex;
    if (index >= e->slots || index / per >= e->blockCount) return nullptr;
    e->ringIndex = static_cast<int16_t>(index + 1);
    return &e->blocks[index / per]->Slots()[index % per];
}

// Every shape's last steps: ghost copies (unless the shape bounces), the render block, the particle.
[[gnu::always_inline]] inline DebrisParticle* Finish(DebrisEmitter* e, DebrisType* t, DebrisParticle* p, bool ghosts) {
    if (ghosts) {
        // The ring holds the particle and at most one copy in each of its other slots: more copies would
        // wrap onto the particle itself and spend a frame rewriting slots.
        const int count = std::min(DebrisTypeGhosts(t), e->slots - 1);
        for (int i = 1; i <= count; ++i) {
            DebrisParticle* copy = NextRingSlot(e, t);
            if (!copy) break;
            *copy = *p;
            copy->birth += static_cast<float>(i) * t->ghostSeparation;
        }
    }
    if (!t->renderBlock) DebrisTypeRenderPrep(t);
    return p;
}

float Elapsed(const DebrisEmitter* e, float birth) { return birth - e->cycleStart; }

// The base radius of the radial shapes, grown over the ramp time after the ramp start.
float RampRadius(const DebrisEmitter* e, const DebrisType* t) {
    const float passed = DebrisSys.clocks[DEBRIS_GAME_CLOCK] - e->rampStart;
    if (t->rampTime != 0.0f && passed < t->rampTime) return t->startVector.x * passed / t->rampTime;
    return t->startVector.x;
}

// Along +Y (or +X) by the length, turned about Z and then about Y.
ZeVec3 Along(float length, bool alongX, ZeAngle z, ZeAngle y) {
    const ZeVec3 v = alongX ? ZeVec3{length, 0, 0} : ZeVec3{0, length, 0};
    ZeVec3 out;
    ZeVec3RotateZ(&out, &v, z);
    ZeVec3RotateY(&out, &out, y);
    return out;
}

[[gnu::always_inline]] inline ZeVec3 NormalVelocity(const DebrisType* t) {
    ZeVec3 v = RandomHalf(t->emitVariation);
    v.y += t->emitterVelocity;
    return v;
}

DebrisParticle* RadialShape(DebrisEmitter* e, DebrisType* t, float birth, bool star) {
    if (DebrisTypeIsGlass(t)) return nullptr;
    DebrisParticle* p = TakeSlot(e, t, birth);
    if (!p) return nullptr;
    const ZeAngle z = Truncate(t->startVector.z + Half(t->emitVariation.z));
    const ZeAngle y = Truncate(t->startVector.y + Half(t->emitVariation.y));
    const float speed = t->emitterVelocity + Half(t->emitVariation.x);
    float radius = RampRadius(e, t);
    if (star) {
        const int period = 65536 / t->starPoints;
        const int phase = ((y + 65536) % period + period) % period;
        const float f = static_cast<float>(phase) / static_cast<float>(period);
        const float k = ZeSin(static_cast<ZeAngle>(f * 32768.0f));
        radius *= t->radiusRatio + (1.0f - t->radiusRatio) * (1.0f - k);
    }
    Turn(e, p, Along(radius, false, z, y), Along(speed, false, z, y));
    Place(e, t, p);
    return Finish(e, t, p, true);
}

// The shapes' bounce scheduling: a free event record (fewer than A + B in use) of the kind, for the
// particle in its block slot, due the seconds after its birth.
DebrisEvent* BounceEvent(DebrisEmitter* e, DebrisType* t, DebrisParticle* p, int kind, float time) {
    DebrisTables& d = DebrisSys;
    if (d.eventsInUse >= d.blockCount + DEBRIS_GLASS_BLOCKS) return nullptr;
    const int per = DebrisTypeBlockSlots(t);
    const int index = e->ringIndex - 1;
    if (index < 0) return nullptr;
    DebrisBlock* block = e->blocks[index / per];
    DebrisEvent* ev = DebrisEventTake();
    if (!ev) return nullptr;
    ev->block = block;
    ev->slot = index % per;
    ev->type = e->type;
    ev->birth = p->birth;
    ev->time = time;
    ev->factor = e->bounceFactor;
    ev->epoch = block->epoch;
    const int clock = DebrisTypeClock(t);
    DebrisEventAppend(ev, clock, 0, DebrisFrames(p->birth + time - d.clocks[clock]), kind);
    return ev;
}

}  // namespace

DebrisParticle* DebrisEmitNormal(DebrisEmitter* e, DebrisType* t, float birth) {
    DebrisParticle* p = TakeSlot(e, t, birth);
    if (!p) return nullptr;
    const ZeVec3 start = RandomHalf(t->startVector);
    const ZeVec3 velocity = NormalVelocity(t);
    Turn(e, p, start, velocity);
    // The emission point's own drift is along the world axes.
    ZeVec3 drift;
    ZeVec3Scale(&drift, &t->emitPointVelocity, Elapsed(e, birth));
    ZeVec3Add(&p->position, &p->position, &drift);
    Place(e, t, p);
    return Finish(e, t, p, true);
}

DebrisParticle* DebrisEmitRadial(DebrisEmitter* e, DebrisType* t, float birth) { return RadialShape(e, t, birth, false); }

DebrisParticle* DebrisEmitStarRadial(DebrisEmitter* e, DebrisType* t, float birth) {
    // Fewer than one point has no star to shape: the particle is born as Radial's.
    return RadialShape(e, t, birth, t->starPoints >= 1);
}

DebrisParticle* DebrisEmitRadialRotor(DebrisEmitter* e, DebrisType* t, float birth) {
    if (DebrisTypeIsGlass(t)) return nullptr;
    DebrisParticle* p = TakeSlot(e, t, birth);
    if (!p) return nullptr;
    ZeVec3 s;
    ZeVec3Scale(&s, &t->emitPointVelocity, Elapsed(e, birth));
    ZeVec3Add(&s, &s, &t->startVector);
    const ZeAngle z = e->rotorZ + Truncate(s.z);
    const ZeAngle y = e->rotorY + Truncate(s.y);
    const float speed = t->emitterVelocity + Half(t->emitVariation.x);
    Turn(e, p, Along(s.x, false, z, y), Along(speed, false, z, y));
    Place(e, t, p);
    Finish(e, t, p, true);
    e->rotorY = t->emitVariation.y != 0.0f ? DebrisAngleOf(e->rotorY + t->emitVariation.y) : 0;
    e->rotorZ = t->emitVariation.z != 0.0f ? DebrisAngleOf(e->rotorZ + t->emitVariation.z) : 0;
    return p;
}

DebrisParticle* DebrisEmitSpheroid(DebrisEmitter* e, DebrisType* t, float birth) {
    DebrisParticle* p = TakeSlot(e, t, birth);
    if (!p) return nullptr;
    const float r1 = Random();
    const float r2 = Random();
    const float r3 = Random();
    ZeVec3 offset = Along(std::sqrt(r1), true, ZeAsinAngle(2.0f * r3 - 1.0f), Truncate(r2 * 65536.0f));
    offset.x *= t->startVector.x;
    offset.y *= t->startVector.y;
    offset.z *= t->startVector.z;
    Turn(e, p, offset, NormalVelocity(t));
    Place(e, t, p);
    return Finish(e, t, p, true);
}

DebrisParticle* DebrisEmitBounceY(DebrisEmitter* e, DebrisType* t, float birth) {
    if (DebrisTypeIsGlass(t)) return nullptr;
    DebrisParticle* p = TakeSlot(e, t, birth);
    if (!p) return nullptr;
    Turn(e, p, RandomHalf(t->startVector), NormalVelocity(t));
    Place(e, t, p);
    // The plane lies the plane offset below the emission point; the first crossing on the way down is
    // the larger root.
    const float plane = EmissionPoint(e).y - e->planeOffset;
    float first, second;
    if (DebrisBallisticSolve(t->gravity, p->velocity.y, p->position.y - plane, &first, &second) && second > 0.0f &&
        second < t->life) {
        if (DebrisEvent* ev = BounceEvent(e, t, p, DEBRIS_EVENT_BOUNCE_Y, second)) ev->plane = plane;
    }
    return Finish(e, t, p, false);
}

DebrisParticle* DebrisEmitBounceXZ(DebrisEmitter* e, DebrisType* t, float birth) {
    if (DebrisTypeIsGlass(t)) return nullptr;
    DebrisParticle* p = TakeSlot(e, t, birth);
    if (!p) return nullptr;
    Turn(e, p, RandomHalf(t->startVector), NormalVelocity(t));
    Place(e, t, p);
    // The wall stands the plane offset off the emission point along its normal; a flight that stays on
    // one side of it (or touches it only at an end) has no crossing.
    const ZeVec3 x{1.0f, 0.0f, 0.0f};
    ZeVec3 n;
    ZeVec3RotateY(&n, &x, e->wallAngle);
    const ZeVec3 at = EmissionPoint(e);
    const float wx = at.x + n.x * e->planeOffset, wz = at.z + n.z * e->planeOffset;
    const float d0 = (p->position.x - wx) * n.x + (p->position.z - wz) * n.z;
    const float d1 = (p->position.x + p->velocity.x * t->life - wx) * n.x +
                     (p->position.z + p->velocity.z * t->life - wz) * n.z;
    if ((d0 > 0.0f && d1 < 0.0f) || (d0 < 0.0f && d1 > 0.0f)) {
        const float time = -d0 / (d1 - d0) * t->life;
        if (DebrisEvent* ev = BounceEvent(e, t, p, DEBRIS_EVENT_BOUNCE_XZ, time)) {
            ev->wallAngle = e->wallAngle;
            ev->plane = e->planeOffset;
        }
    }
    return Finish(e, t, p, false);
}

DebrisParticle* DebrisEmitImprovedRadial(DebrisEmitter* e, DebrisType* t, float birth) {
    if (DebrisTypeIsGlass(t)) return nullptr;
    DebrisParticle* p = TakeSlot(e, t, birth);
    if (!p) return nullptr;
    ZeVec3 s;
    ZeVec3Scale(&s, &t->emitPointVelocity, Elapsed(e, birth));
    ZeVec3Add(&s, &s, &t->startVector);
    const ZeVec3& v = t->emitVariation;
    // An even spread over the sphere between the two latitudes s.z - v.z and s.z + v.z.
    const float low = ZeSin(Truncate(s.z - v.z));
    const float high = ZeSin(Truncate(s.z + v.z));
    const ZeAngle z = ZeAsinAngle(low + Random() * (high - low));
    const ZeAngle y = Truncate((Random() * 65536.0f - 32768.0f) * v.y / 32768.0f) + Truncate(s.y);
    const float speed = t->emitterVelocity + Half(v.x);
    Turn(e, p, Along(s.x, true, z, y), Along(speed, true, z, y));
    Place(e, t, p);
    return Finish(e, t, p, true);
}

const DebrisEmitFunc DebrisEmitFuncs[DEBRIS_SHAPES] = {
    DebrisEmitNormal,    DebrisEmitNormal,   DebrisEmitNormal,        DebrisEmitNormal,
    DebrisEmitNormal,    DebrisEmitNormal,   DebrisEmitRadial,        DebrisEmitRadialRotor,
    DebrisEmitSpheroid,  DebrisEmitBounceY,  DebrisEmitBounceXZ,      DebrisEmitImprovedRadial,
    DebrisEmitStarRadial,
};

// ---------------------------------------------------------------------------------------------------
// Motion: the newborn's velocity from its offset about the emission point.

void DebrisMotionSpreadXZ2(DebrisEmitter*, DebrisType*, DebrisParticle* p) {
    p->velocity.x = 2.0f * p->position.x;
    p->velocity.z = 2.0f * p->position.z;
}

void DebrisMotionInwardXZ(DebrisEmitter*, DebrisType*, DebrisParticle* p) {
    p->velocity.x = -p->position.x;
    p->velocity.z = -p->position.z;
}

void DebrisMotionSpreadXZ4(DebrisEmitter*, DebrisType*, DebrisParticle* p) {
    p->velocity.x = 4.0f * p->position.x;
    p->velocity.z = 4.0f * p->position.z;
}

void DebrisMotionSpreadXZ16(DebrisEmitter*, DebrisType*, DebrisParticle* p) {
    p->velocity.x = 16.0f * p->position.x;
    p->velocity.z = 16.0f * p->position.z;
}

void DebrisMotionSwirl(DebrisEmitter*, DebrisType* t, DebrisParticle* p) {
    const float x = p->position.x, z = p->position.z;
    p->velocity.x -= 0.6f * x;
    p->velocity.z -= 0.6f * z;
    p->position.y -= 0.4f * std::sqrt(x * x + z * z);
    const float n = static_cast<float>(ZeCRand());
    p->ageRate = 64.0f / (t->life + t->life * n / 1503238528.0f);
}

void DebrisMotionSpread54(DebrisEmitter*, DebrisType*, DebrisParticle* p) {
    p->velocity.x = 5.4f * p->position.x;
    p->velocity.y = 5.4f * p->position.y;
    p->velocity.z = 5.4f * p->position.z;
}

const DebrisMotionFunc DebrisMotionFuncs[DEBRIS_MOTIONS] = {
    nullptr,
    DebrisMotionSpreadXZ2,
    DebrisMotionInwardXZ,
    DebrisMotionSpreadXZ4,
    DebrisMotionSpreadXZ16,
    DebrisMotionSwirl,
    DebrisMotionSpread54,
};

// ---------------------------------------------------------------------------------------------------
// Collision spheres.

void DebrisSphereRecord(DebrisParticle* p, float birth, DebrisType* t, DebrisEmitter* e, int flag) {
    const int count = DebrisTypeSpheres(t);
    if (!p || count < 1 || birth < e->nextSphereTime) return;
    if (e->sphereSkip >= 1) {
        --e->sphereSkip;
        return;
    }
    // The particle's position is already in the world.
    DebrisSphere& s = e->spheres[e->sphereIndex % count];
    s.position = p->position;
    s.velocity = p->velocity;
    s.birth = birth;
    e->sphereIndex = static_cast<int16_t>((e->sphereIndex + 1) % count);
    if (flag) e->sphereSkip = e->sphereIndex;
    e->nextSphereTime = birth + t->life / static_cast<float>(count);
}

float DebrisEnvelope(const DebrisKey* keys, float c) {
    for (int i = 0; i < DEBRIS_KEYS - 1; ++i) {
        const DebrisKey& a = keys[i];
        const DebrisKey& b = keys[i + 1];
        if (c == a.t && a.t <= b.t) return a.value;
        if (a.t < c && c <= b.t) return a.value + (b.value - a.value) * (c - a.t) / (b.t - a.t);
    }
    return 0.0f;
}

namespace {

// The largest value of the envelope's keys, 0 when none is above 0; a key that is not a number is passed
// over. The keys are {t, value} pairs, so the values are lanes 1 and 3 of four loads; each lane keeps
// value > largest ? value : largest, which is what the max instruction does with its operands so ordered.
float EnvelopeLargest(const DebrisKey* keys) {
    static_assert(DEBRIS_KEYS % 2 == 0 && sizeof(DebrisKey) == 2 * sizeof(float), "keys load in pairs");
    __m128 largest = _mm_setzero_ps();
    for (int i = 0; i < DEBRIS_KEYS; i += 2) largest = _mm_max_ps(_mm_loadu_ps(&keys[i].t), largest);
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, largest);
    return lanes[1] > lanes[3] ? lanes[1] : lanes[3];
}

}  // namespace

int DebrisEmitterHitTest(int index, const ZeVec3* point, float radius, float scale, int sideMask) {
    if (index < 0 || index >= DebrisSys.emitterCount) return 0;
    const DebrisEmitter& e = DebrisSys.emitters[index];
    const DebrisType* t = e.type ? DebrisTypeGet(e.type) : nullptr;
    if (!t || !(t->damageFlags & sideMask) || !(t->life > 0.0f)) return 0;
    const int count = DebrisTypeSpheres(t);
    const float now = DebrisSys.clocks[DEBRIS_GAME_CLOCK];
    const float life = t->life;
    // No sphere grows past the envelope's largest key: one farther off in x or z cannot touch the point,
    // and its envelope is not evaluated.
    const float largest = EnvelopeLargest(t->collision);
    if (largest <= 0.0f) return 0;
    const float reach = largest + radius;
    for (int i = 0; i < count; ++i) {
        const DebrisSphere& s = e.spheres[i];
        const float g = now - s.birth;
        if (!(g >= 0.0f && g <= life)) continue;
        const float dx = point->x - (s.position.x + s.velocity.x * g);
        const float dz = point->z - (s.position.z + s.velocity.z * g);
        if (std::fabs(dx) > reach || std::fabs(dz) > reach) continue;
        const float r = DebrisEnvelope(t->collision, g / t->life);
        if (r <= 0.0f) continue;
        float dy = point->y - (s.position.y + s.velocity.y * g + g * g * t->gravity);
        if (scale != 1.0f) dy *= (r + radius) / (r + radius * scale);
        const float sum = r + radius;
        if (sum * sum > dx * dx + dy * dy + dz * dz) return 1;
    }
    return 0;
}

int DebrisHitTest(const ZeVec3* point, float radius, float scale, int sideMask) {
    const DebrisTables& d = DebrisSys;
    if (!d.enabled) return -1;
    for (int row = 0; row < d.hitTestRows; ++row) {
        const int32_t* entry = d.hitTests[0][row];
        if ((entry[1] & sideMask) && DebrisEmitterHitTest(entry[0], point, radius, scale, sideMask)) return entry[0];
    }
    return -1;
}

// The height model of bounces and hit tests is gravity x t^2; the draw keeps 1.89 x t^2 x gravity / 2,
// 5.5 % less. Both stay as they are: the stored effects were tuned on them.
int DebrisBallisticSolve(float g, float v, float d, float* first, float* second) {
    if (g == 0.0f) {
        if (v == 0.0f) return 0;
        *first = *second = -d / v;
        return 1;
    }
    const float disc = v * v - 4.0f * g * d;
    if (disc < 0.0f) return 0;
    const float root = std::sqrt(disc);
    float a = (-v - root) / (2.0f * g), b = (-v + root) / (2.0f * g);
    if (a > b) {
        const float swap = a;
        a = b;
        b = swap;
    }
    *first = a;
    *second = b;
    return 1;
}
