// Animated scenery: the parameter records, the scene slots and the per-frame drive of the scene objects.
#include "editors/objects/animparams.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

#include "actors/gameobject_record.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zerndrrec.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "game/terrain/terrain.h"
#include "game/world/gameflow.h"

// Drives the animated objects of up to eight scene slots from a shared table of parameter records.
// A record names its object by scene slot and list index, and each use looks the object up again,
// so no pointer into a scene is stored. The level code puts a scene in a slot, records come from a
// file or the editor, and a slot must have its applied flag set before the frame update touches
// its records. That update runs the switch first, then the particles and sounds, then remembers
// the time for the next frame's sound triggers. AnimParamsCount must match the records in use,
// because a count of zero makes the update return early.
AnimObjectParams AnimParamsTable[ANIM_PARAMS_RECORDS];
AnimSceneSlot AnimSceneSlots[ANIM_SCENE_SLOTS];
int32_t AnimParamsCount;
float AnimParamsFrameCounter;
int32_t AnimParamsHeldRecord = -1;

namespace {

// Zero is a valid object index, switch id and terrain instance, so these fields need -1 after the
// memset. AnimParamsCount is not touched here; a caller that frees a used record lowers it itself.
void RecordFree(AnimObjectParams& r) {
    memset(&r, 0, sizeof r);
    r.object = -1;
    r.switchId = -1;
    r.terrainInstance = -1;
    for (int i = 0; i < SCENERY_ATTACHMENTS; ++i) r.attachments.particleTypes[i] = r.attachments.soundTypes[i] = -1;
}

// Static storage starts as zeros, which would read as 64 records in use for object 0. The
// constructor marks them free during static initialisation.
struct TableStart {
    TableStart() {
        for (AnimObjectParams& r : AnimParamsTable) RecordFree(r);
    }
} s_tableStart;

bool RecordValid(int record) {
    return record >= 0 && record < ANIM_PARAMS_RECORDS && AnimParamsTable[record].object != -1;
}

// Each step is checked because a record can outlive its scene or hold an index past the end of a
// shorter list. The result points into the scene's own array, so it must not be kept after the
// scene goes.
ZeGScnInstAnim* Entry(ZeGScn* scene, int object) {
    if (!scene || !scene->instanceAnims || object < 0 || object >= scene->instanceAnimCount) return nullptr;
    return &scene->instanceAnims.get()[object];
}

ZeGScnInst* EntryInstance(ZeGScn* scene, const ZeGScnInstAnim& entry) {
    if (!scene->instances || entry.instance < 0 || entry.instance >= scene->instanceCount) return nullptr;
    return &scene->instances.get()[entry.instance];
}

const ZeMtx& Identity() {
    static const ZeMtx identity = [] {
        ZeMtx m;
        ZeMtxIdentity(&m);
        return m;
    }();
    return identity;
}

// The switch table for one frame (types 7 to 9 stand on terrain and do nothing to scenery).
void SwitchStep(int record, ZeGScnInstAnim& entry) {
    const AnimObjectParams& r = AnimParamsTable[record];
    const int type = r.switchType;
    const bool on = ScenerySwitchOn(r.switchId);
    // The distance is measured for the proximity types alone. With no player or no object it is
    // FLT_MAX, which keeps the test false for ordinary radii; the comparison is strict, so a
    // radius of 0 is never near.
    const bool near = type >= SCENERY_PROXIMITY && type <= SCENERY_PROXIMITY_CONTINUOUS &&
                      AnimObjectPlayerDistance(record) < r.switchVar;
    if (ScenerySwitchStep(entry, type, on, near)) return;
    switch (type) {
        case SCENERY_OVERRIDE_NOANIM:
            entry.time = 1.0f;
            entry.flags &= ~SCENERY_RUNNING;
            break;
        case SCENERY_OVERRIDE_PLAY:
            entry.flags |= SCENERY_RUNNING;
            break;
        case SCENERY_OVERRIDE_PLAYCONT:
            entry.flags |= SCENERY_RUNNING | SCENERY_CONTINUOUS;
            break;
        default:
            break;
    }
}

void ParticlesStep(AnimObjectParams& r, const ZeGScnInstAnim& entry, float seconds) {
    SceneryAttachments& set = r.attachments;
    // Without a clip the length is 0, so an object at time 1.0 does not count as moving and its
    // only-on-moving emitters stay quiet.
    const float duration = entry.clip ? entry.clip->length : 0.0f;
    const bool moving = (entry.flags & SCENERY_RUNNING) && entry.time < duration;
    // particleCount is read again on each pass because resolving can remove an attachment. With
    // three attachments and the one at index 1 removed, index 1 is visited again and the loop ends
    // at the new count of 2.
    for (int i = 0; i < set.particleCount; ++i) {
        const int type = SceneryParticleResolve(&set, i);
        if (type == -2) {
            --i;  // the next attachment moved into this index
            continue;
        }
        if (type < 0 || (set.particleOnlyOnMoving[i] && !moving)) continue;
        ZeVec3 point;
        ZeVec3MtxTransform(&point, &set.particleOffsets[i], &entry.matrix);
        ZeMtx emission;
        SceneryEmissionMatrix(&set, i, &entry.matrix, &emission);
        SceneryEmit.rate(type, &point, set.particleRates[i], seconds, &emission, &Identity());
    }
}

}  // namespace

void AnimParamsClear() {
    for (AnimObjectParams& r : AnimParamsTable) RecordFree(r);
    AnimParamsCount = 0;
    for (AnimSceneSlot& slot : AnimSceneSlots) slot.hasParams = slot.applied = 0;
    AnimParamsHeldRecord = -1;
}

void AnimParamsApply() {
    for (AnimSceneSlot& slot : AnimSceneSlots)
        if (slot.hasParams && slot.scene && !slot.applied) slot.applied = 1;
}

void AnimParamsDropScene(int slot) {
    if (slot < 0 || slot >= ANIM_SCENE_SLOTS) return;
    AnimSceneSlots[slot].applied = 0;
    for (int record = 0; record < ANIM_PARAMS_RECORDS; ++record) {
        AnimObjectParams& r = AnimParamsTable[record];
        // A freed record has sceneSlot 0 from the memset, so the object test is needed too:
        // without it, dropping slot 0 would also lower the count for each free record.
        if (r.object == -1 || r.sceneSlot != slot) continue;
        RecordFree(r);
        --AnimParamsCount;
        if (AnimParamsHeldRecord == record) AnimParamsHeldRecord = -1;
    }
    AnimSceneSlots[slot].hasParams = 0;
}

void AnimParamsSceneSet(int slot, ZeGScn* scene) {
    if (slot < 0 || slot >= ANIM_SCENE_SLOTS) return;
    // The records hold indices into the old scene's list, so they are dropped when the scene
    // changes. Setting the same scene again keeps them.
    if (AnimSceneSlots[slot].scene != scene) AnimParamsDropScene(slot);
    AnimSceneSlots[slot].scene = scene;
}

int AnimParamsSceneSlot(const ZeGScn* scene) {
    // Empty slots hold null, so a null scene is refused before the search; otherwise it would
    // match the first empty slot.
    for (int slot = 0; scene && slot < ANIM_SCENE_SLOTS; ++slot)
        if (AnimSceneSlots[slot].scene == scene) return slot;
    return -1;
}

ZeGScn* AnimParamsCurrentScene() { return AnimSceneSlots[0].scene; }

// Free records have object -1 and slot 0, so asking for -1 would find one of them without the
// extra test.
int AnimParamsFind(int object) {
    for (int record = 0; record < ANIM_PARAMS_RECORDS; ++record)
        if (AnimParamsTable[record].object == object && object != -1 && AnimParamsTable[record].sceneSlot == 0)
            return record;
    return -1;
}

int AnimParamsTerrainFind(const ZeGScn* scene, int object) {
    const ZeGScnInstAnim* entry = Entry(const_cast<ZeGScn*>(scene), object);
    return entry ? TerrainPlatformFind(TerrainCurrent(), entry->instance) : -1;
}

// Does not look for a record the object already has; AnimParamsFind answers that. It matters
// because the file decoder refuses two records for one object.
int AnimParamsNew(int object) {
    if (!Entry(AnimParamsCurrentScene(), object)) return -1;
    int record = 0;
    while (record < ANIM_PARAMS_RECORDS && AnimParamsTable[record].object != -1) ++record;
    if (record == ANIM_PARAMS_RECORDS) {
        ZE_TRACE("AnimParamsNew - all %d parameter records are in use", ANIM_PARAMS_RECORDS);
        return -1;
    }
    AnimObjectParams& r = AnimParamsTable[record];
    RecordFree(r);
    r.object = object;
    r.sceneSlot = 0;
    r.terrainInstance = AnimParamsTerrainFind(AnimParamsCurrentScene(), object);
    ++AnimParamsCount;
    return record;
}

void AnimParamsDelete(int record) {
    if (!RecordValid(record)) return;
    RecordFree(AnimParamsTable[record]);
    --AnimParamsCount;
    // Records are reused lowest first, so a held index left behind would pin the next object given
    // this record.
    if (AnimParamsHeldRecord == record) AnimParamsHeldRecord = -1;
}

int AnimParamsRemoveParticle(int record, int i) {
    return RecordValid(record) ? SceneryRemoveParticle(&AnimParamsTable[record].attachments, i) : 0;
}
int AnimParamsRemoveSound(int record, int i) {
    return RecordValid(record) ? SceneryRemoveSound(&AnimParamsTable[record].attachments, i) : 0;
}

ZeGScnInstAnim* AnimParamsObject(int record) {
    if (!RecordValid(record)) return nullptr;
    const AnimObjectParams& r = AnimParamsTable[record];
    if (r.sceneSlot < 0 || r.sceneSlot >= ANIM_SCENE_SLOTS) return nullptr;
    return Entry(AnimSceneSlots[r.sceneSlot].scene, r.object);
}

float AnimParamsDuration(int record) {
    const ZeGScnInstAnim* entry = AnimParamsObject(record);
    return entry && entry->clip ? entry->clip->length : 0.0f;
}

float AnimObjectPlayerDistance(int record) {
    const ZeGScnInstAnim* entry = AnimParamsObject(record);
    if (!entry) return FLT_MAX;
    const ZeVec3 at{entry->matrix.m[3][0], entry->matrix.m[3][1], entry->matrix.m[3][2]};
    float nearest = FLT_MAX;
    for (int p = 0; p < 2; ++p)
        if (const GameObject* player = PlayerSlots[p]) nearest = std::min(nearest, ZeVec3Dist(&player->pos, &at, nullptr));
    return nearest;
}

void AnimObjectsAttachmentsUpdate(float step) {
    if (AnimParamsCount == 0) {  // nothing attached: the common case of a level without parameters
        AnimParamsFrameCounter += step;
        return;
    }
    // The step counts display frames: a step of 1 is 0.02 seconds at 50 Hz and about 0.0167 at 60
    // Hz.
    const float seconds = step / (ZeDisplayIs60Hz() ? 60.0f : 50.0f);
    for (int record = 0; record < ANIM_PARAMS_RECORDS; ++record) {
        AnimObjectParams& r = AnimParamsTable[record];
        if (r.object == -1 || r.sceneSlot < 0 || r.sceneSlot >= ANIM_SCENE_SLOTS) continue;
        const AnimSceneSlot& slot = AnimSceneSlots[r.sceneSlot];
        if (!slot.applied || !slot.scene) continue;
        ZeGScnInstAnim* entry = Entry(slot.scene, r.object);
        if (!entry) continue;
        SwitchStep(record, *entry);
        // Comes after the switch so that whatever the switch did to the time this frame is
        // overridden.
        if (record == AnimParamsHeldRecord) entry->time = 1.0f;
        const ZeGScnInst* instance = EntryInstance(slot.scene, *entry);
        if (instance && (instance->flags & 1)) {
            ParticlesStep(r, *entry, seconds);
            const bool oscillating = entry->flags & SCENERY_OSCILLATE;
            const ScenerySoundClock clock = {AnimParamsFrameCounter, step, 1, oscillating, entry->time,
                                             r.previousSampleTime};
            ScenerySoundsStep(&r.attachments, &entry->matrix, clock);
        }
        // The sign carries whether the object was oscillating: 12.5 is stored as -12.5, and the
        // sound step takes the absolute value. It is stored even when the instance's flag bit held
        // the attachments back, so triggers passed meanwhile do not sound late.
        r.previousSampleTime = (entry->flags & SCENERY_OSCILLATE) ? -entry->time : entry->time;
    }
    // Advanced after the records, so that the sounds of one frame all test the same interval, from
    // the counter to the counter plus the step.
    AnimParamsFrameCounter += step;
}
