/*
 * Steps the placed emitters once a frame and turns their type records into parts.
 * PartEmittersUpdate holds the tables lock, passes over entries that cannot run and hands the rest
 * to EmitterUpdate, which keeps the period state in the emitter itself (cycleStart, cycleEnd,
 * lastEmission) and calls SpawnOne for a tick. SpawnOne fills a spawn descriptor from the type and
 * gives it to PartSpawn. PartTypeSpawnAt goes straight to SpawnOne, so periods, cut-off radius and
 * sounds play no part there.
 */
#include "actors/parts/partemit.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "actors/parts/parts.h"
#include "actors/parts/partservices.h"
#include "actors/parts/parttypes.h"
#include "editors/toolkit/editors.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "engine/scene/zegscn.h"
#include "game/world/worldinfo.h"

namespace {

// Bounds one emitter's work in a frame. Ticks left over are not lost: lastEmission stays at the
// last one done and the next frame goes on from there.
constexpr int TICKS_A_FRAME = 100;
constexpr int EDGES_A_TICK = 64;        // period changes one tick may pass over
constexpr float LEAST_ON_TIME = 0.01f;  // the editor's least on time: a period always ends after it starts
// Puts a tick just after a period's start, because the edge test asks for t strictly greater than
// cycleStart.
constexpr float EDGE_STEP = 0.001f;

// Maps a random number of 0 to 1 onto -halfRange to halfRange: 0.75 with a halfRange of 4 gives 2.
float Spread(float halfRange) { return (2.0f * ZeRandFloat() - 1.0f) * halfRange; }

// Guards the division 1 / emitsPerSecond: a zero, negative or non-finite rate means that the type
// never ticks.
bool Ticks(const PartEmitterType& type) { return std::isfinite(type.emitsPerSecond) && type.emitsPerSecond > 0.0f; }

void PlaySounds(const PartEmitterType& type, const ZeVec3& position, int control) {
    for (int i = 0; i < PART_TYPE_SOUNDS; ++i)
        if (type.sounds[i] != -1 && type.soundControls[i] == control) PartCalls.sfxPlayAt(type.sounds[i], &position.x);
}

// What one spawn of a type does. -> 0 when the instance's scene kind is unknown (the emitter rests this
// frame), 1 otherwise (the part may still have been refused).
int SpawnOne(const PartEmitterType& type, const ZeVec3& at, const int16_t* rotation, uint8_t* sequence,
             Part** spawned) {
    PartSpawnDesc desc = PartSpawnTemplate;
    const ZeVec3 position{at.x + Spread(type.randomStart[0]), at.y + Spread(type.randomStart[1]),
                          at.z + Spread(type.randomStart[2])};
    ZeVec3 velocity{Spread(type.randomEmit[0]), type.emitterVelocity + Spread(type.randomEmit[1]),
                    Spread(type.randomEmit[2])};
    // The rotation turns the velocity alone; the random start offset and the part's own angles
    // stay unturned.
    if (rotation) {
        ZeMtx turn;
        ZeMtxIdentity(&turn);
        ZeMtxRotateC(&turn, rotation[2]);
        ZeMtxRotateB(&turn, rotation[1]);
        ZeMtxRotateA(&turn, rotation[0]);
        ZeVec3MtxRotate(&velocity, &velocity, &turn);
    }
    desc.gravity = type.gravity;
    desc.bounce = type.bounce;
    desc.life = type.life;

    int pick = 0;
    if (type.instanceCount > 0) {
        if (type.distribution == PART_DISTRIBUTION_SEQUENTIAL) {
            // Steps before use, so a stored 0 picks instance 1. The sum is an int, so a stored 255
            // gives 256, which wraps to instance 0.
            pick = *sequence + 1;
            if (pick >= type.instanceCount) pick = 0;
            *sequence = uint8_t(pick);
        } else {
            pick = int(ZeRandFloat() * 65535.0f) % type.instanceCount;
        }
    }
    const int instance = type.instances[pick];
    if (instance == PART_INSTANCE_NULL) {
        desc.instance = PART_INSTANCE_NULL;
    } else if (instance != PART_INSTANCE_NONE) {
        const uint8_t kind = type.instanceScenes[pick];
        // Leaves before any part is made, but a sequential type has already moved on, so the next
        // try takes the next instance.
        if (kind != PART_SCENE_SLOT && kind != PART_SCENE_THINGS) return 0;
        ZeGScn* scene = kind == PART_SCENE_SLOT ? PartFileSlotScene(type.fileSlot) : PartThingsScene();
        desc.object = PartSceneModel(scene, instance);
        desc.instance = instance;
    }

    int angles[3];
    for (int axis = 0; axis < 3; ++axis) {
        angles[axis] = int(float(type.baseRotation[axis]) + Spread(float(type.rotationVariation[axis])));
        desc.spin[axis] = type.rotationVariation[axis];
    }
    ZeMtx matrix;
    ZeMtxFromAngles(&matrix, angles);
    ZeMtxTranslate(&matrix, &position);
    desc.matrix = &matrix;
    desc.velocity = &velocity;

    // These two flags follow from the debris indices below, not from the type's own flags: without
    // a debris type they stay clear.
    desc.flags = type.flags & ~(PARTF_HAS_EMITTER | PARTF_HAS_TRAILS);
    for (int t = 0; t < 2; ++t) {
        if (type.trailDebris[t] != -1) {
            desc.flags |= PARTF_HAS_TRAILS;
            desc.trailType[t] = type.trailDebris[t];
        }
        desc.trailRate[t] = type.trailRate[t];
    }
    if (type.emitterDebris != -1) {
        desc.flags |= PARTF_HAS_EMITTER;
        desc.emitterDebris = type.emitterDebris;
    }
    desc.impactDebris = type.impactDebris;
    desc.dieDebris = type.dieDebris;
    Part* part = PartSpawn(&desc);
    if (spawned) *spawned = part;
    return 1;
}

// Type -1 marks the entry as free for the file reader and the update loop; the count must fall
// with it. The caller must not use the emitter's type afterwards.
void EmitterFree(PartTables& tables, PartEmitter& emitter) {
    emitter.type = -1;
    --tables.emittersInUse;
}

// The order of the two times is the state: cycleStart < cycleEnd is an open period, otherwise the
// emitter waits for cycleStart to come.
void EmitterUpdate(PartTables& tables, PartEmitter& emitter, float dt) {
    const PartEmitterType& type = tables.types[emitter.type];
    const float now = PartClock();
    const float d = PartCalls.cameraDistance(&emitter.position);
    const float previous = emitter.cameraDistance;
    emitter.cameraDistance = d;
    // Stands before the rate test, so an emitter that never ticks still marks its sounds and keeps
    // the continuous ones playing.
    if (emitter.hasSounds)
        for (int i = 0; i < PART_TYPE_SOUNDS; ++i) {
            if (type.sounds[i] == -1) continue;
            PartCalls.sfxMark(type.sounds[i]);
            if (type.soundControls[i] == PART_SOUND_CONTINUOUS)
                PartCalls.sfxPlayAt(type.sounds[i], &emitter.position.x);
        }
    if (!Ticks(type)) return;  // never ticks: no interval to step by
    const float interval = 1.0f / type.emitsPerSecond;
    const float cutOff = type.cutOffRadius;

    if (type.flags & PARTF_TRIGGER_INSIDE_CUTOFF) {
        // Coming in from outside the radius arms a period: cycleEnd before cycleStart means
        // waiting, and the next tick falls at now + 0.001, just late enough to open it.
        if (d < cutOff && !(previous < cutOff)) {
            emitter.cycleStart = now;
            emitter.lastEmission = now - interval + EDGE_STEP;
            emitter.cycleEnd = emitter.cycleStart - 1.0f;
        } else if (emitter.cycleStart > emitter.cycleEnd) {
            // A waiting period slides along with the clock and so does not come due until the
            // camera enters the radius anew.
            emitter.cycleStart += dt;
            emitter.cycleEnd += dt;
            emitter.lastEmission += dt;
        }
    }

    // With an interval of 0.25, a last emission at 9.9, now 10 and dt 0.5, the ticks inside an
    // open period fall at 10.15 and 10.4; 10.65 is left to the next frame.
    float t = emitter.lastEmission + interval;
    const float until = now + dt;
    for (int tick = 0; tick < TICKS_A_FRAME && until > t; ++tick) {
        // One tick may cross several edges when periods are shorter than the interval, so edges
        // are worked off until t lies inside a period or past the frame.
        for (int edge = 0; edge < EDGES_A_TICK && t >= emitter.cycleEnd && t > emitter.cycleStart && t < until;
             ++edge) {
            if (!(emitter.cycleStart < emitter.cycleEnd)) {
                // A new period.
                const float on = std::max(type.onTime + ZeRandFloat() * type.randomOnTime, LEAST_ON_TIME);
                emitter.cycleEnd = emitter.cycleStart + on;
                PlaySounds(type, emitter.position, PART_SOUND_ON_EDGE);
                // Zero means no limit. The count drops as a period opens, and the opening that
                // brings it to 0 frees the emitter before a part is thrown: a stored 3 gives two
                // periods with parts.
                if (emitter.cyclesLeft != 0 && --emitter.cyclesLeft == 0) {
                    EmitterFree(tables, emitter);
                    return;
                }
            } else {
                // The period ended: a pause, then the next period.
                const float off = std::max(type.offTime + ZeRandFloat() * type.randomOffTime, 0.0f);
                const float start = emitter.cycleEnd + off;
                emitter.cycleStart = start;
                t = std::max(t, start + EDGE_STEP);
                // With an interval of 0.5, an end at 7 and a pause of 2, start is 9, t 9.001 and
                // lastEmission 8.502, so a later frame resumes at 9.002.
                emitter.lastEmission = t - interval + EDGE_STEP;
                PlaySounds(type, emitter.position, PART_SOUND_OFF_EDGE);
            }
        }
        // A period's end moved the next tick past this frame: the next frame resumes from the last emission
        // the end set, so that the new period's first tick is not lost.
        if (t >= until) break;
        // A radius of 0 means no limit. Ticks out of range still move lastEmission, so no backlog
        // bursts out when the camera returns.
        if (cutOff == 0.0f || d < cutOff) {
            // Returns with lastEmission unchanged, so the same tick is tried again next frame.
            if (!SpawnOne(type, emitter.position, emitter.rotation, &emitter.sequence, nullptr)) return;
            PlaySounds(type, emitter.position, PART_SOUND_PER_PART);
        }
        emitter.lastEmission = t;
        t += interval;
    }
}

}  // namespace

ZeGScn* PartFileSlotScene(int slot) {
    if (slot == 0) return WorldInfo ? WorldInfo->scene : nullptr;
    if (slot < 0 || slot >= PART_FILE_SLOTS) return nullptr;
    // SpawnOne gets here with the lock already held by its callers, so the mutex has to be
    // recursive.
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    return PartTablesGet()->slots[slot].scene;
}

ZeGScn* PartThingsScene() { return WorldInfo ? WorldInfo->vehicleScene : nullptr; }

ZeGobj* PartSceneModel(ZeGScn* scene, int instance) {
    if (!scene || instance < 0 || instance >= scene->instanceCount || !scene->instances) return nullptr;
    const int object = scene->instances.get()[instance].object;
    if (object >= scene->objectCount || !scene->objects) return nullptr;
    return scene->objects.get()[object].get();
}

void PartEmittersUpdate(float frameTime) {
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    PartTables& tables = *PartTablesGet();
    if (tables.emittersInUse <= 0) return;  // no file placed an emitter
    for (PartEmitter& emitter : tables.emitters) {
        // Free entries have type -1 and must be dropped before the type is used as an index.
        if (emitter.type < 0 || emitter.type >= PART_TYPES || emitter.fileSlot >= PART_FILE_SLOTS) continue;
        const PartEmitterType& type = tables.types[emitter.type];
        if (!tables.slots[emitter.fileSlot].enabled || !PartTypeInUse(type) || !PartTypeHasInstance(type)) continue;
        EmitterUpdate(tables, emitter, frameTime);
    }
}

Part* PartTypeSpawnAt(int type, const ZeVec3* position) {
    if (type < 0 || type >= PART_TYPES || !position) return nullptr;
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    const PartEmitterType& record = PartTablesGet()->types[type];
    if (!PartTypeInUse(record) || !PartTypeHasInstance(record)) return nullptr;
    // Makes a sequential type start at its first instance, as 255 + 1 is past any instance count.
    uint8_t sequence = 255;
    Part* part = nullptr;
    SpawnOne(record, *position, nullptr, &sequence, &part);
    return part;
}

void EmitterSetLoad(int set) { PartFileSlotEnable(set); }
void EmitterSetRelease(int set) { PartFileSlotStop(set); }
