// The pool of parts: spawning, the per-frame update, the draw and the end of a part.
//
// One end per life: PartKill releases the part's emitter and light, emits its die debris and calls its
// kill callback once (PARTS_ENDED marks that); every later kill, and the update's end of a part whose
// alive bit anyone cleared, only clears. A slot is free while its alive bit is clear; the update zeroes
// the slots of ended parts.
//
// Re-entry: a callback may spawn (a deflected piece, a replaced part's successor) or kill. A spawn never
// takes a slot whose update or callback is running, and a part spawned during the update's pass moves
// from the next frame.
#include "actors/parts/parts.h"

#include <cmath>
#include <cstring>

#include "actors/gameobject_record.h"
#include "actors/parts/partemit.h"
#include "actors/parts/partmotion.h"
#include "actors/parts/partservices.h"
#include "actors/parts/parttypes.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/render/zecamera.h"
#include "engine/render/zegeom.h"
#include "engine/render/zerndr.h"
#include "engine/render/zerndritem.h"
#include "engine/scene/rtl.h"
#include "engine/scene/zespecial.h"

namespace {

constexpr int NULL_INSTANCE = 9999;
constexpr float PREDICTION_SECONDS = 0.1f;
constexpr float GROW_SECONDS = 0.5f;
constexpr float STOP_SPEED_SQUARED = 0.1f;
constexpr float FLOOR_NORMAL_Y = 0.5f;
constexpr float PARKED = 10000.0f;  // where a hidden part's light waits

Part s_pool[PART_POOL_SIZE];
// Some slot may hold a part: set by every spawn and by every hand-out of the pool (whose holder may write
// a part into it), worked out again by each update pass. While clear, the frame's passes skip the pool.
bool s_poolInUse;
int s_cursor;
int s_busy[PART_POOL_SIZE];    // callbacks or the update of the slot running (nested)
bool s_fresh[PART_POOL_SIZE];  // spawned during the running update pass
bool s_inPass;
int16_t s_landed[PART_LANDED_IDS];
int s_landedCount;
RtlLightSet* s_lights;

struct Busy {
    explicit Busy(const Part* part) : slot(int(part - s_pool)) { ++s_busy[slot]; }
    ~Busy() { --s_busy[slot]; }
    int slot;
};

int Wrap(int slot) { return slot % PART_POOL_SIZE; }

bool Alive(const Part* part) { return (part->state & PARTS_ALIVE) != 0; }
void End(Part* part) { part->state &= ~PARTS_ALIVE; }

// Emits a debris type once at the point; turned to the normal when given.
void EmitOnce(int type, const ZeVec3& point, const ZeVec3* normal) {
    if (type == -1) return;
    int32_t handle = -1;
    PartCalls.emitOnce(&handle, type, &point, 1);
    if (handle != -1 && normal) {
        ZeMtx orientation;
        PartNormalMatrix(&orientation, normal);
        PartCalls.emitterSetOrientation(handle, &orientation);
    }
}

// The slot a spawn takes: the first free one from the cursor; when none is free, the first live one
// that may be stolen. Slots whose callbacks are running are never taken. -1 when none.
int SlotTake() {
    for (int step = 0; step < PART_POOL_SIZE; ++step) {
        const int slot = Wrap(s_cursor + step);
        if (!s_busy[slot] && !Alive(&s_pool[slot])) return slot;
    }
    for (int step = 0; step < PART_POOL_SIZE; ++step) {
        const int slot = Wrap(s_cursor + step);
        if (!s_busy[slot] && !(s_pool[slot].flags & PARTF_SLOT_KEPT)) return slot;
    }
    return -1;
}

// Yaw and pitch of the matrix's forward (0, 0, -1).
void AnglesOf(Part* part) {
    const ZeVec3 forward{-part->matrix.m[2][0], -part->matrix.m[2][1], -part->matrix.m[2][2]};
    const ZeAngle yaw = ZeAtan2Angle(forward.x, forward.z);
    ZeVec3 back;
    ZeVec3RotateY(&back, &forward, -yaw);
    part->yaw = int16_t(yaw);
    part->pitch = int16_t(-ZeAtan2Angle(back.y, back.z));
}

void BoxUpdate(Part* part) {
    const ZeVec3 p = PartPosition(part);
    const float r = part->radius;
    part->boxMin = {p.x - r, p.y - r, p.z - r};
    part->boxMax = {p.x + r, p.y + r, p.z + r};
}

// A dynamic light copying a light of the level's set: its kind, colour and radii.
int32_t LightAdd(int index, const ZeVec3& position) {
    if (!s_lights || index < 0 || index >= RTL_LIGHTS || s_lights->lights[index].kind == RTL_NONE) return -1;
    const RtlLight& source = s_lights->lights[index];
    const int id = RtlDynamicLightNew();
    if (id < 0) return -1;
    RtlDynamicLightSetType(id, source.kind);
    RtlDynamicLightSetColour(id, &source.colourA, 0);
    RtlDynamicLightSetStrength(id, source.inner, source.outer);
    if (RtlLight* light = RtlDynamicLight(id)) light->position = position;
    return id;
}

void LightMove(Part* part) {
    if (part->light == -1) return;
    RtlLight* light = RtlDynamicLight(part->light);
    if (!light) return;
    light->position = (part->flags & PARTF_DISABLE_DRAW) ? ZeVec3{PARKED, PARKED, PARKED} : PartPosition(part);
}

void LightRemove(Part* part) {
    if (part->light != -1) RtlDynamicLightSetType(part->light, RTL_NONE);
    part->light = -1;
}

void Stop(Part* part) {
    part->state |= PARTS_STOPPED;
    if (part->callbacks.stop) part->callbacks.stop(part);
    if ((part->flags & PARTF_DIE_WHEN_STOPPED) || (part->state & PARTS_END_WITH_STOP)) End(part);
}

void LandedAdd(int16_t id) {
    if (s_landedCount >= PART_LANDED_IDS) {
        ZE_ERROR("PartUpdate: the landed list is full (%d a frame); collect id %d dropped", PART_LANDED_IDS, id);
        return;
    }
    s_landed[s_landedCount++] = id;
}

// Step a: the predicted impact, when due. -> the seconds left to fly this frame.
float Impact(Part* part, float dt) {
    float e = dt;
    if (part->timeToImpact > dt) {
        part->timeToImpact -= e;
        return e;
    }
    if (!(part->state & PARTS_SHRINKING)) {
        if (part->currentRadius < part->radius)
            part->state |= PARTS_GROWING;
        else
            part->state &= ~PARTS_GROWING;
    }
    if (part->state & PARTS_IMPACT_PREDICTED) {
        if ((part->flags & PARTF_REPORT_COLLECT) && (part->state & PARTS_END_WITH_STOP)) LandedAdd(part->collectId);
        if (part->flags & PARTF_NO_BOUNCE) {
            Stop(part);
        } else {
            e = dt - part->timeToImpact;
            PartSetPosition(part, part->impactPoint);
            PartBounceVelocity(&part->velocity, &part->impactNormal, &part->velocity);
            if (part->flags & PARTF_ROTATE_RANDOMLY) PartRandomSpin(part);
            if (part->flags & PARTF_ORDERED_ROTATE) PartOrderedSpin(part);
            part->velocity.x *= part->bounce;
            part->velocity.z *= part->bounce;
            if (part->impactNormal.y > FLOOR_NORMAL_Y) {
                part->velocity.y *= part->bounce;
                if (ZeVec3Dot(&part->velocity, &part->velocity) < STOP_SPEED_SQUARED)
                    Stop(part);
                else if (part->state & PARTS_BELOW_FLOOR)
                    End(part);
            }
        }
        EmitOnce(part->impactDebris, PartPosition(part), &part->impactNormal);
        if (part->callbacks.impact) part->callbacks.impact(part);
        // A part that stopped or ended at its impact moves no further this frame.
        if (!Alive(part) || (part->state & PARTS_STOPPED)) return 0.0f;
    }
    PartPredictImpact(part, PREDICTION_SECONDS);
    if ((part->state & PARTS_IMPACT_PREDICTED) && part->timeToImpact <= e) e = 0.0f;
    part->timeToImpact -= e;
    return e;
}

// A part that is not stopped moves.
void Move(Part* part, float dt) {
    const float e = (part->flags & PARTF_IGNORE_TERRAIN) ? dt : Impact(part, dt);
    if (!Alive(part) || (part->state & PARTS_STOPPED)) return;
    if (e > 0.0f) {
        if (part->callbacks.move) {
            part->callbacks.move(part, e);
        } else {
            ZeVec3 p = PartPosition(part);
            p.x += part->velocity.x * e;
            p.y += part->velocity.y * e;  // the vertical speed from before the gravity step
            part->velocity.y += part->gravity * e;
            p.z += part->velocity.z * e;
            PartSetPosition(part, p);
        }
    }
    if (part->floorHeight != PART_NO_FLOOR && part->matrix.m[3][1] < part->floorHeight)
        part->state |= PARTS_BELOW_FLOOR;
    BoxUpdate(part);
    if (part->state & PARTS_GROWING) {
        part->growTimer += dt;
        part->currentRadius = part->growTimer / GROW_SECONDS * part->radius;
        if (part->currentRadius >= part->radius) {
            part->currentRadius = part->radius;
            part->state &= ~PARTS_GROWING;
        }
    } else if (part->state & PARTS_SHRINKING) {
        part->growTimer -= dt;
        if (part->growTimer <= 0.0f)
            End(part);
        else
            part->currentRadius = part->growTimer / GROW_SECONDS * part->radius;
    }
    PartSpinStep(part, dt);
    if (part->flags & PARTF_FACE_MOVEMENT) {
        ZeMtx facing;
        if (PartFacingMatrix(&facing, &part->velocity))
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) part->matrix.m[r][c] = facing.m[r][c];
    }
}

// The part's emitter, trails and light follow it.
void Followers(Part* part, float dt) {
    const ZeVec3 p = PartPosition(part);
    const bool hidden = (part->flags & PARTF_DISABLE_DRAW) != 0;
    if ((part->flags & PARTF_HAS_EMITTER) && part->emitter != -1) {
        ZeMtx facing;
        if (PartFacingMatrix(&facing, &part->velocity)) PartCalls.emitterSetOrientation(part->emitter, &facing);
        PartCalls.emitterSetPosition(part->emitter, p.x, p.y, p.z);
        if (hidden) PartCalls.emitterHide(part->emitter, 1);
    }
    if ((part->flags & PARTF_HAS_TRAILS) && !hidden &&
        !((part->flags & PARTF_TRAILS_STOP) && (part->state & PARTS_STOPPED)))
        for (int t = 0; t < 2; ++t)
            if (part->trailType[t] != -1)
                PartCalls.emitSimple(part->trailType[t], &p, int(part->trailRate[t]), dt, nullptr, nullptr, nullptr);
    LightMove(part);
}

void UpdateOne(Part* part, float dt) {
    part->age += dt;
    part->previousMatrix = part->matrix;
    if (!(part->state & PARTS_STOPPED)) Move(part, dt);
    if (!Alive(part)) return;
    if ((part->flags & PARTF_COLLIDE_CHARACTERS) && part->callbacks.charCollision) part->callbacks.charCollision(part);
    if (!Alive(part)) return;
    if (part->callbacks.afterCollision) part->callbacks.afterCollision(part);
    if (part->lifeLeft > 0.0f) {
        part->lifeLeft -= dt;
        if (part->lifeLeft <= 0.0f) End(part);
    }
    if (!Alive(part)) return;
    Followers(part, dt);
    if (part->callbacks.perFrame) part->callbacks.perFrame(part);
}

// The shape as one untextured strip at the part's matrix.
void ShapeDraw(Part* part) {
    ZeVtxTLTC1 strip[7];
    for (int i = 0; i < 7; ++i)
        strip[i] = {part->shape[i].x, part->shape[i].y, part->shape[i].z, 1.0f, 0xFFFFFFFFu, 0, 0};
    ZeRndrTriStrip3d(strip, 7, &part->matrix, nullptr);
}

// Draws the object with the part's light record's lights, the lights before it restored afterwards.
int ObjectDraw(Part* part) {
    const GameObjectLight* record = part->lightRecord;
    if (!record) return ZeObjectDrawMtx(part->object, &part->matrix);
    ZeVec3 savedDirections[3];
    float savedColours[4][4];
    ZeRndrLightsGet(savedDirections, savedColours);
    float colours[4][4];
    for (int i = 0; i < 3; ++i) {
        colours[i][0] = record->colour[i].x;
        colours[i][1] = record->colour[i].y;
        colours[i][2] = record->colour[i].z;
        colours[i][3] = 1.0f;
    }
    colours[3][0] = record->ambient.x;
    colours[3][1] = record->ambient.y;
    colours[3][2] = record->ambient.z;
    colours[3][3] = 1.0f;
    ZeRndrSetLights(record->direction, colours);
    const int visible = ZeObjectDrawMtx(part->object, &part->matrix);
    ZeRndrSetLights(savedDirections, savedColours);
    return visible;
}

}  // namespace

Part* PartPool() {
    s_poolInUse = true;
    return s_pool;
}

Part* PartSpawn(const PartSpawnDesc* desc) {
    if (!desc) return nullptr;
    if (!desc->object && desc->instance != -1 && desc->instance != NULL_INSTANCE) return nullptr;
    if (!desc->matrix && !desc->positionSource) return nullptr;
    const int slot = SlotTake();
    if (slot < 0) {
        ZE_ERROR("PartSpawn: all %d part slots are alive and kept", PART_POOL_SIZE);
        return nullptr;
    }
    Part* part = &s_pool[slot];
    {
        const Busy busy(part);
        if (Alive(part) && part->callbacks.replaced) part->callbacks.replaced(part);
        if (part->state != 0) PartKill(part, 0);
    }
    // A callback above may have spawned or killed elsewhere; this slot stayed ours.
    memset(static_cast<void*>(part), 0, sizeof *part);

    if (desc->matrix)
        part->matrix = *desc->matrix;
    else
        PartMatrixFromSource(&part->matrix, desc->positionSource, nullptr);
    AnglesOf(part);
    const ZeVec3 position = PartPosition(part);
    if (desc->velocity) part->velocity = *desc->velocity;
    part->owner = desc->owner;
    part->userValue = desc->userValue;
    part->radius = desc->radius;
    part->impactSetting = desc->impactSetting;
    part->gravity = desc->gravity;
    part->bounce = desc->bounce;
    part->object = desc->object;
    part->instance = int16_t(desc->instance);
    part->flags = desc->flags;
    part->callbacks = desc->callbacks;
    part->trailType[0] = desc->trailType[0];
    part->trailType[1] = desc->trailType[1];
    part->trailRate[0] = desc->trailRate[0];
    part->trailRate[1] = desc->trailRate[1];
    part->impactDebris = desc->impactDebris;
    part->dieDebris = desc->dieDebris;
    part->floorHeight = desc->floorHeight;
    part->growTimer = desc->growTimer;
    part->userByte = desc->userByte;
    part->lifeLeft = desc->life;
    for (int i = 0; i < 3; ++i) part->spin[i] = desc->spin[i];
    part->lightRecord = desc->lightRecord;
    part->startPosition = position;
    part->currentRadius = part->growTimer / GROW_SECONDS * part->radius;
    part->state = PARTS_ALIVE | PARTS_GROWING;
    s_poolInUse = true;
    if (desc->shape) {
        memcpy(part->shape, desc->shape, sizeof part->shape);
        part->state |= PARTS_HAS_SHAPE;
    }
    BoxUpdate(part);
    if (part->flags & PARTF_ROTATE_RANDOMLY) PartRandomSpin(part);
    if (part->flags & PARTF_ORDERED_ROTATE) PartOrderedSpin(part);

    part->emitter = -1;
    if (desc->emitterDebris != -1) {
        PartCalls.emitterCreate(&part->emitter, desc->emitterDebris, position.x, position.y, position.z);
        if (part->emitter != -1) PartCalls.emitterPrewarm(part->emitter, 0.0f);
    } else {
        part->emitter = desc->emitter;
    }
    part->previousMatrix = part->matrix;
    part->counter = 1;
    part->spawnByte = 255;
    part->state |= PARTS_SPAWNED;
    part->light = (part->flags & PARTF_REAL_TIME_LIGHTING) && desc->light != -1 ? LightAdd(desc->light, position) : -1;

    // The game block starts empty.
    part->objectType = -1;
    part->rumbleMask = 255;

    s_fresh[slot] = s_inPass;
    s_cursor = Wrap(s_cursor + 1);
    return part;
}

void PartKill(Part* part, int how) {
    if (!part || part->state == 0) return;
    part->state &= ~PARTS_ALIVE;
    if (part->state & PARTS_ENDED) return;
    part->state |= PARTS_ENDED;
    const Busy busy(part);
    if (part->emitter != -1) PartCalls.emitterRelease(&part->emitter);
    part->emitter = -1;
    LightRemove(part);
    EmitOnce(part->dieDebris, PartPosition(part), nullptr);
    if (part->callbacks.kill) part->callbacks.kill(part, how);
}

void PartUpdate(float frameTime) {
    PartClockAdvance(frameTime);
    s_landedCount = 0;
    PartEmittersUpdate(frameTime);
    if (!s_poolInUse) return;  // an empty pool: nothing to update (and no fresh slot to clear)
    s_inPass = true;
    for (int slot = 0; slot < PART_POOL_SIZE; ++slot) {
        Part* part = &s_pool[slot];
        if (part->state == 0 || s_fresh[slot] || s_busy[slot]) continue;
        {
            const Busy busy(part);
            if (Alive(part)) UpdateOne(part, frameTime);
            if (!Alive(part)) PartKill(part, 0);
        }
        if (!Alive(part) && !s_busy[slot]) memset(static_cast<void*>(part), 0, sizeof *part);
    }
    s_inPass = false;
    memset(s_fresh, 0, sizeof s_fresh);
    bool inUse = false;
    for (const Part& part : s_pool) inUse |= part.state != 0;
    s_poolInUse = inUse;
}

void PartDraw(int keep) {
    if (!s_poolInUse) return;
    for (Part& part : s_pool) {
        if (!Alive(&part) || (part.flags & PARTF_DISABLE_DRAW)) continue;
        if (part.callbacks.draw) {
            const Busy busy(&part);
            if (part.callbacks.draw(&part) == 0) continue;
        }
        if (part.state & PARTS_HAS_SHAPE) ShapeDraw(&part);
        part.state &= ~PARTS_DRAWN;
        bool drawn;
        if (part.object) {
            drawn = ObjectDraw(&part) != 0;
            if (drawn) part.state |= PARTS_DRAWN | PARTS_DRAWN_ALSO;
        } else {
            const ZeVec3 centre = PartPosition(&part);
            drawn = ZeCameraSphereVisible(&centre, part.radius, nullptr) != 0;
        }
        if (drawn || keep) continue;
        if (!(part.flags & PARTF_KEEP_OFF_SCREEN) || (part.state & PARTS_BELOW_FLOOR)) PartKill(&part, 0);
    }
}

void PartsReset() {
    for (Part& part : s_pool) PartKill(&part, 0);
    memset(static_cast<void*>(s_pool), 0, sizeof s_pool);
    memset(s_fresh, 0, sizeof s_fresh);
    s_poolInUse = false;
    s_cursor = 0;
    s_landedCount = 0;
    EffectParticleKindsForget();
}

Part* PartFindNear(uintptr_t owner, const ZeVec3* points, int count, float radius, const ZeVec3* boxMin,
                   const ZeVec3* boxMax, uint32_t mask) {
    for (Part& part : s_pool) {
        if (!Alive(&part) || part.owner == owner || (part.flags & mask) != mask) continue;
        if (part.boxMax.x < boxMin->x || part.boxMin.x > boxMax->x || part.boxMax.y < boxMin->y ||
            part.boxMin.y > boxMax->y || part.boxMax.z < boxMin->z || part.boxMin.z > boxMax->z)
            continue;
        const ZeVec3 p = PartPosition(&part);
        const float reach = radius + part.radius;
        for (int i = count - 1; i >= 0; --i)
            if (ZeVec3DistSqr(&p, &points[i], nullptr) <= reach * reach) return &part;
    }
    return nullptr;
}

void PartMatrixFromSource(ZeMtx* out, const ZeVec3* position, const ZeVec3* offset) {
    ZeMtxIdentity(out);
    ZeVec3 at = *position;
    if (offset) ZeVec3Add(&at, &at, offset);
    ZeMtxTranslate(out, &at);
}

int PartCountOfType(int objectType) {
    int count = 0;
    for (const Part& part : s_pool)
        if (Alive(&part) && part.objectType == objectType) ++count;
    return count;
}

int PartLandedCollectIds(int16_t out[PART_LANDED_IDS]) {
    for (int i = 0; i < s_landedCount; ++i) out[i] = s_landed[i];
    return s_landedCount;
}

ZeGobj* PartModelOfSpecial(const ZeSpecial* special) {
    const ZeGScnInst* instance = special ? ZeSpecialGetInstance(special) : nullptr;
    const ZeGScn* scene = instance ? special->scene.get() : nullptr;
    if (!scene || !scene->objects || instance->object >= scene->objectCount) return nullptr;
    return scene->objects.get()[instance->object].get();
}

int PartDebrisTypeFind(const char* name) { return name ? PartCalls.typeFind(name) : -1; }

void PartDebrisSpawn(int type, const ZeVec3* position, int count) {
    if (type == -1 || !position || count <= 0) return;
    int32_t handle = -1;
    PartCalls.emitOnce(&handle, type, position, count);
}

void PartLightHook(RtlLightSet* lights) { s_lights = lights; }
