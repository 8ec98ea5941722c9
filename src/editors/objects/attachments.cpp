// Particle and sound attachments of moving objects and animated scenery.
#include "editors/objects/attachments.h"

#include <cmath>
#include <cstring>

#include "actors/debris/debris.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/debristime.h"
#include "editors/objects/storedbytes.h"
#include "engine/core/zemath.h"
#include "engine/core/zeshared.h"

// Keeps the particle and sound attachments of one object in parallel arrays, stores and reads
// them, and works out each frame what they emit or play. Attachments are saved by name; their type
// ids are a cache, set to -1 on reading and filled when a step first resolves them. Resolving may
// remove an attachment whose name is unknown, which shifts the later ones down, so a loop that
// resolves must visit the same index again. Emission and sound playing go through replaceable
// function pointers.
void (*ScenerySoundPlay)(const ZeVec3* position, int sound) = NoOpCallback;
SceneryEmitters SceneryEmit = {DebrisEmitCount, DebrisEmitRate};

// The table is copied, so the caller's need not live on; null puts the debris emitters back.
void SceneryEmittersInstall(const SceneryEmitters* emitters) {
    SceneryEmit = emitters ? *emitters : SceneryEmitters{DebrisEmitCount, DebrisEmitRate};
}

namespace {

// The sound-name lookup: no sound here has a name, so every name answers -1.
int (*const SoundNameFind)(const char* name) = ZeReturnMinusOne;

// Closes the gap at from by moving each later element down one place. With from 1 and count 4,
// elements 2 and 3 move to 1 and 2, and element 3 keeps its old value until the caller clears it.
template <typename T>
void ShiftDown(T* array, int from, int count) {
    for (int k = from; k + 1 < count; ++k) array[k] = array[k + 1];
}

void NameShiftDown(char (*names)[SCENERY_NAME], int from, int count) {
    for (int k = from; k + 1 < count; ++k) memcpy(names[k], names[k + 1], SCENERY_NAME);
}

bool NameEmpty(const char (&name)[SCENERY_NAME]) { return name[0] == '\0'; }

}  // namespace

// A name that fills all SCENERY_NAME characters is stored without a terminator, so a field must be
// compared or copied with that length as the limit. The memset clears old characters that would
// otherwise reach the saved file.
void SceneryNameCopy(char (&field)[SCENERY_NAME], const char* name) {
    memset(field, 0, SCENERY_NAME);
    if (name) strncpy(field, name, SCENERY_NAME);
}

// Writes every array at full length whatever the count, which keeps the file's records one size.
// Type ids are left out because they are found again from the names.
void SceneryParticlesWrite(StoredWriter& out, const SceneryAttachments& set) {
    for (const auto& name : set.particleNames) out.Bytes(name, SCENERY_NAME);
    for (int32_t rate : set.particleRates) out.S32(rate);
    for (int32_t flag : set.particleOnlyOnMoving) out.S32(flag);
    for (const ZeVec3& offset : set.particleOffsets) out.Vec(offset);
    for (int16_t angle : set.particleAnglesA) out.S16(angle);
    for (int16_t angle : set.particleAnglesB) out.S16(angle);
}

void ScenerySoundsWrite(StoredWriter& out, const SceneryAttachments& set) {
    for (const auto& name : set.soundNames) out.Bytes(name, SCENERY_NAME);
    for (int32_t mode : set.soundModes) out.S32(mode);
    for (float value : set.soundValues) out.F32(value);
    for (const ZeVec3& offset : set.soundOffsets) out.Vec(offset);
}

void SceneryParticlesRead(StoredReader& in, SceneryAttachments& set) {
    for (auto& name : set.particleNames) in.Bytes(name, SCENERY_NAME);
    // Forces the first resolve to look the name up, since an id is only good for the type list it
    // came from.
    for (int32_t& type : set.particleTypes) type = -1;
    for (int32_t& rate : set.particleRates) rate = in.S32();
    for (int32_t& flag : set.particleOnlyOnMoving) flag = in.S32();
    for (ZeVec3& offset : set.particleOffsets) offset = in.Vec();
    for (int16_t& angle : set.particleAnglesA) angle = in.S16();
    for (int16_t& angle : set.particleAnglesB) angle = in.S16();
}

void ScenerySoundsRead(StoredReader& in, SceneryAttachments& set) {
    for (auto& name : set.soundNames) in.Bytes(name, SCENERY_NAME);
    for (int32_t& type : set.soundTypes) type = -1;
    for (int32_t& mode : set.soundModes) mode = in.S32();
    for (float& value : set.soundValues) value = in.F32();
    for (ZeVec3& offset : set.soundOffsets) offset = in.Vec();
}

// Only the float fields need the test, as rates, modes and angles are integers. The text returned
// ends up in the load error message.
const char* SceneryAttachmentsNonFinite(const SceneryAttachments& set) {
    auto finite = [](const ZeVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    for (const ZeVec3& offset : set.particleOffsets)
        if (!finite(offset)) return "particle offsets";
    for (float value : set.soundValues)
        if (!std::isfinite(value)) return "sound values";
    for (const ZeVec3& offset : set.soundOffsets)
        if (!finite(offset)) return "sound offsets";
    return nullptr;
}

// Index i must name the same attachment in every array, so a new per-particle array has to be
// shifted here and cleared below as well.
int SceneryRemoveParticle(SceneryAttachments* set, int i) {
    if (!set || i < 0 || i >= set->particleCount) return 0;
    const int n = set->particleCount;
    NameShiftDown(set->particleNames, i, n);
    ShiftDown(set->particleTypes, i, n);
    ShiftDown(set->particleRates, i, n);
    ShiftDown(set->particleOnlyOnMoving, i, n);
    ShiftDown(set->particleOffsets, i, n);
    ShiftDown(set->particleAnglesA, i, n);
    ShiftDown(set->particleAnglesB, i, n);
    --set->particleCount;
    const int last = set->particleCount;
    // The shift leaves a copy of the last attachment in the vacated place. Clearing it keeps the
    // stale values out of the file and gives the place the state of an unused one.
    memset(set->particleNames[last], 0, SCENERY_NAME);
    set->particleTypes[last] = -1;
    set->particleRates[last] = set->particleOnlyOnMoving[last] = 0;
    set->particleOffsets[last] = ZeVec3{0, 0, 0};
    set->particleAnglesA[last] = set->particleAnglesB[last] = 0;
    return 1;
}

int SceneryRemoveSound(SceneryAttachments* set, int i) {
    if (!set || i < 0 || i >= set->soundCount) return 0;
    const int n = set->soundCount;
    NameShiftDown(set->soundNames, i, n);
    ShiftDown(set->soundTypes, i, n);
    ShiftDown(set->soundModes, i, n);
    ShiftDown(set->soundValues, i, n);
    ShiftDown(set->soundOffsets, i, n);
    --set->soundCount;
    const int last = set->soundCount;
    memset(set->soundNames[last], 0, SCENERY_NAME);
    set->soundTypes[last] = -1;
    set->soundModes[last] = 0;
    set->soundValues[last] = 0.0f;
    set->soundOffsets[last] = ZeVec3{0, 0, 0};
    return 1;
}

// Gives the type id, -1 for an attachment without a name, which stays in place, or -2 when the
// name is unknown and the attachment has been removed.
int SceneryParticleResolve(SceneryAttachments* set, int i) {
    int& type = set->particleTypes[i];
    const char(&name)[SCENERY_NAME] = set->particleNames[i];
    if (type != -1) {
        const DebrisType* current = DebrisTypeGet(type);
        // The comparison is limited to the field's length because a full-length name has no
        // terminator.
        if (current && strncmp(current->name, name, SCENERY_NAME) == 0) return type;
        type = -1;  // a list reloaded under it: the id names another type, or none
    }
    if (NameEmpty(name)) return -1;
    type = DebrisTypeFind(name);
    if (type != -1) return type;
    // After this call the references type and name refer to whatever moved into index i, so
    // neither may be used again here.
    SceneryRemoveParticle(set, i);
    return -2;
}

int ScenerySoundResolve(SceneryAttachments* set, int i) {
    int& type = set->soundTypes[i];
    if (type != -1) return type;
    if (NameEmpty(set->soundNames[i])) return -1;
    type = SoundNameFind(set->soundNames[i]);
    if (type != -1) return type;
    SceneryRemoveSound(set, i);
    return -2;
}

void SceneryEmissionMatrix(const SceneryAttachments* set, int i, const ZeMtx* object, ZeMtx* out) {
    // The angles are stored signed; the mask gives the same turn as a positive 16-bit value, so
    // -16384 becomes 49152.
    const ZeAngle a = set->particleAnglesA[i] & 0xFFFF, b = set->particleAnglesB[i] & 0xFFFF;
    if (a == 0 && b == 0) {
        // No turn (the usual attachment): the product with the identity is the object's matrix with its
        // last column made (0, 0, 0, 1), without the rotations' table look-ups and the product.
        *out = *object;
        for (int row = 0; row < 3; ++row) out->m[row][3] = 0.0f;
        out->m[3][3] = 1.0f;
        return;
    }
    ZeMtx turn;
    ZeMtxIdentity(&turn);
    // Rotations do not commute, so swapping these two would change the direction of an attachment
    // that has both angles set.
    if (a) ZeMtxRotateC(&turn, a);
    if (b) ZeMtxRotateB(&turn, b);
    ZeMtxMul(out, &turn, object);
}

void ScenerySoundsStep(SceneryAttachments* set, const ZeMtx* object, const ScenerySoundClock& clock) {
    const bool oscillating = clock.oscillating != 0;
    // The sign only marks that the object was oscillating, so it is removed before times are
    // compared.
    const float previous = fabsf(clock.previous);
    for (int i = 0; i < set->soundCount; ++i) {
        const int sound = ScenerySoundResolve(set, i);
        if (sound == -2) {
            --i;  // the next attachment moved into this index
            continue;
        }
        if (sound == -1) continue;
        bool play = false;
        // In mode 1 this is a repeat interval in frames, otherwise a time of the object's
        // animation. Moving forward, a value of 20 plays on the step from 19.5 to 20.5 and not on
        // the next, because the previous time is then already past it.
        const float value = set->soundValues[i];
        if (set->soundModes[i] == 1) {
            // Plays when the step crosses a multiple of the interval. With 30, a counter of 29.5
            // and a step of 1, the quotient's whole part goes from 0 to 1 and the sound plays.
            // Intervals below one frame stay silent, which also keeps zero out of the division.
            if (value >= 1.0f)
                play = floorf((clock.frameCounter + clock.step) / value) > floorf(clock.frameCounter / value);
        } else if (clock.timed) {
            // Forward past the trigger; while oscillating also backward past it.
            play = clock.sampleTime >= value && previous < value;
            if (oscillating && clock.sampleTime <= value && value < truncf(previous)) play = true;
        }
        if (!play) continue;
        ZeVec3 position;
        ZeVec3MtxTransform(&position, &set->soundOffsets[i], object);
        ScenerySoundPlay(&position, sound);
    }
}
