// The Anim Editor's pad input without a menu: selections, attachments at the cursor and the edited angles.
#include <cstring>

#include "actors/debris/debrisrec.h"
#include "editors/objects/animeditor.h"
#include "editors/objects/animparams.h"
#include "editors/objects/editcursor.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/pc/zepad.h"
#include "engine/scene/zegscn.h"

namespace {

// Turns one pad state per call into edits of the shared AnimEditor state and of the records in
// AnimParamsTable. With select held, the buttons change modes and move the highlight; otherwise
// they move the cursor and then add, move or remove things at it. Attachments are stored in the
// object's own space, so cursor points go through the inverse of its matrix on the way in and
// through the matrix on the way back. The Step functions repair selected indices, and must run
// after anything that can shrink a list or replace a record.
constexpr int PARTICLES_A_SECOND = 30;

bool Pressed(const ZePad* pad, int button) { return pad && (pad->pressed & button); }
bool Held(const ZePad* pad, int button) { return pad && (pad->buttons & button); }

void Refuse(const char* what) { ZE_TRACE("Anim Editor: %s", what); }

int ObjectCount() {
    const ZeGScn* scene = AnimParamsCurrentScene();
    return scene && scene->instanceAnims ? scene->instanceAnimCount : 0;
}

SceneryAttachments* Attachments() {
    // Null when no record is selected or its object can't be found, so callers test this one
    // pointer instead of checking the index themselves.
    return AnimEditor.record >= 0 && AnimParamsObject(AnimEditor.record) ? &AnimParamsTable[AnimEditor.record].attachments
                                                                         : nullptr;
}

// The object's matrix as the attachments are placed by (its time held at 1.0 while a mode is on).
const ZeMtx* ObjectMatrix() {
    const ZeGScnInstAnim* entry = AnimParamsObject(AnimEditor.record);
    return entry ? &entry->matrix : nullptr;
}

// A world point in the object's space.
bool ToObject(const ZeVec3* point, ZeVec3* out) {
    const ZeMtx* m = ObjectMatrix();
    ZeMtx inverse;
    // A matrix that can't be inverted gives false and leaves the output untouched, so a caller can
    // pass a stored offset directly.
    if (!m || !point || !ZeMtxInvert(&inverse, m)) return false;
    ZeVec3MtxTransform(out, point, &inverse);
    return true;
}

// The reverse of ToObject: an offset in the object's space becomes a world position for the
// cursor.
void CursorToOffset(const ZeVec3& offset) {
    const ZeMtx* m = ObjectMatrix();
    if (!m) return;
    ZeVec3 at;
    ZeVec3MtxTransform(&at, &offset, m);
    EditorCursorSet(&at);
}

// Must follow each change of mode, because the held record is derived from both flags: it is the
// selected record while either is on, else -1.
void HeldRecordUpdate() {
    AnimParamsHeldRecord = AnimEditor.particleMode || AnimEditor.soundMode ? AnimEditor.record : -1;
}

// The highlighted particle's cursor, angles and type become the editor's.
void ParticleTaken() {
    const SceneryAttachments* set = Attachments();
    const int i = AnimEditor.particle;
    // An index of -1 or one past the list leaves the cursor, angles and chosen type as they were,
    // so an empty list is harmless here.
    if (!set || i < 0 || i >= set->particleCount) return;
    CursorToOffset(set->particleOffsets[i]);
    AnimEditor.angleA = set->particleAnglesA[i];
    AnimEditor.angleB = set->particleAnglesB[i];
    AnimEditor.chosenParticle = set->particleTypes[i];
}

void SoundTaken() {
    const SceneryAttachments* set = Attachments();
    const int i = AnimEditor.sound;
    if (!set || i < 0 || i >= set->soundCount) return;
    CursorToOffset(set->soundOffsets[i]);
    AnimEditor.chosenSound = set->soundTypes[i];
}

// Wraps at both ends; adding count keeps the sum from going negative. With 3 entries, index 0 and
// direction -1 give (0 - 1 + 3) % 3 = 2. An index outside the list enters at the first entry going
// forward or the last going back, and an empty list gives -1.
int Step(int index, int count, int direction) {
    if (count <= 0) return -1;
    if (index < 0 || index >= count) return direction > 0 ? 0 : count - 1;
    return (index + direction + count) % count;
}

// The two modes exclude each other: each toggle is ignored while the other mode is on. Entering a
// mode needs an object with a record, while leaving it has no condition.
void Selection(const ZePad* pad) {
    if (Pressed(pad, ZE_PAD_SQUARE) && !AnimEditor.soundMode) {
        if (AnimEditor.particleMode) {
            AnimEditor.particleMode = 0;
        } else if (AnimEditor.object >= 0 && AnimEditor.record >= 0) {
            AnimEditor.particleMode = 1;
            // The reset to -1 matters because the step below picks entry 0 only when nothing is
            // highlighted. With no attachments the index stays -1 and ParticleTaken does nothing.
            AnimEditor.particle = -1;
            AnimEditParticleStep(-1.0f);
            ParticleTaken();
        }
        HeldRecordUpdate();
    }
    if (Pressed(pad, ZE_PAD_TRIANGLE) && !AnimEditor.particleMode) {
        if (AnimEditor.soundMode) {
            AnimEditor.soundMode = 0;
        } else if (AnimEditor.object >= 0 && AnimEditor.record >= 0) {
            AnimEditor.soundMode = 1;
            AnimEditor.sound = -1;
            AnimEditSoundStep(-1.0f);
            SoundTaken();
        }
        HeldRecordUpdate();
    }
    // R1 goes forward and R2 back. If both are pressed in one call, both moves run, forward first.
    for (int direction : {1, -1}) {
        if (!Pressed(pad, direction > 0 ? ZE_PAD_R1 : ZE_PAD_R2)) continue;
        const SceneryAttachments* set = Attachments();
        if (AnimEditor.particleMode && set) {
            // With nothing highlighted, either button takes the first entry; only from a valid
            // highlight does the direction count.
            AnimEditor.particle = AnimEditor.particle < 0 ? (AnimEditParticleStep(-1.0f), AnimEditor.particle)
                                                          : Step(AnimEditor.particle, set->particleCount, direction);
            ParticleTaken();
        } else if (AnimEditor.soundMode && set) {
            AnimEditor.sound = AnimEditor.sound < 0 ? (AnimEditSoundStep(-1.0f), AnimEditor.sound)
                                                    : Step(AnimEditor.sound, set->soundCount, direction);
            SoundTaken();
        } else if (!AnimEditor.particleMode && !AnimEditor.soundMode) {
            AnimEditor.object = Step(AnimEditor.object, ObjectCount(), direction);
            // The negative step looks up the record of the newly chosen object and brings the
            // cursor to it.
            AnimEditObjectStep(-1.0f);
        }
    }
}

// The pressure bytes turn the edited angles: the second freely (kept to 16 bits), the first between
// -32768 and 0.
void AnglesTurn(const ZePad* pad) {
    const uint8_t* p = pad->pressure;
    // The sum wraps through 16 bits instead of stopping: 32700 + 255 = 32955 becomes -32581. No
    // frame time is applied, so the speed of turning follows the rate of calls.
    AnimEditor.angleB = int16_t(uint16_t(AnimEditor.angleB + p[ZE_PAD_PRESSURE_RIGHT] - p[ZE_PAD_PRESSURE_LEFT]));
    AnimEditor.angleA += p[ZE_PAD_PRESSURE_UP];
    // Clamped before the down pressure is taken off, so at 0 with up 50 and down 20 the result is
    // -20, not 0.
    if (AnimEditor.angleA > 0) AnimEditor.angleA = 0;
    AnimEditor.angleA -= p[ZE_PAD_PRESSURE_DOWN];
    if (AnimEditor.angleA < -32768) AnimEditor.angleA = -32768;
}

}  // namespace

void AnimEditCursorInput(const ZePad* pad, float frameTime) { EditorCursorInput(pad, frameTime); }

// A negative step means the selection has just changed: the record is looked up and the cursor
// jumps to the object. Any other step only checks that the kept record still belongs to the
// object, and leaves the cursor where the user put it.
void AnimEditObjectStep(float step) {
    const int count = ObjectCount();
    if (AnimEditor.object >= count) AnimEditor.object = -1;
    if (step < 0.0f) {
        AnimEditor.record = AnimEditor.object >= 0 ? AnimParamsFind(AnimEditor.object) : -1;
        const ZeGScn* scene = AnimParamsCurrentScene();
        // An object index that passed the clamp above implies a count over 0, so the scene and its
        // array exist here.
        if (AnimEditor.object >= 0) {
            const ZeMtx& m = scene->instanceAnims.get()[AnimEditor.object].matrix;
            const ZeVec3 at{m.m[3][0], m.m[3][1], m.m[3][2]};
            EditorCursorSet(&at);
        }
        return;
    }
    // Record slots can be deleted or reused while the index is kept, so both the slot and its
    // object number are compared before it is trusted.
    if (AnimEditor.record >= 0 &&
        (!AnimParamsObject(AnimEditor.record) || AnimParamsTable[AnimEditor.record].object != AnimEditor.object))
        AnimEditor.record = AnimEditor.object >= 0 ? AnimParamsFind(AnimEditor.object) : -1;
}

void AnimEditParticleStep(float step) {
    const SceneryAttachments* set = Attachments();
    const int count = set ? set->particleCount : 0;
    if (step < 0.0f && AnimEditor.particle < 0 && count > 0) AnimEditor.particle = 0;
    // Pulls the highlight back after removals: index 4 with 3 entries becomes 2, and index 0 with
    // none becomes -1.
    if (AnimEditor.particle >= count) AnimEditor.particle = count - 1;
}

void AnimEditSoundStep(float step) {
    const SceneryAttachments* set = Attachments();
    const int count = set ? set->soundCount : 0;
    if (step < 0.0f && AnimEditor.sound < 0 && count > 0) AnimEditor.sound = 0;
    if (AnimEditor.sound >= count) AnimEditor.sound = count - 1;
}

// All the checks come before the count is raised, so a refused particle leaves the record
// unchanged.
void AnimEditAddParticle(const ZeVec3* cursor) {
    SceneryAttachments* set = Attachments();
    const DebrisType* type = DebrisTypeGet(AnimEditor.chosenParticle);
    ZeVec3 offset;
    if (!set || !ToObject(cursor, &offset)) return;
    if (set->particleCount >= SCENERY_ATTACHMENTS) {
        Refuse("the object has 8 particle attachments");
        return;
    }
    if (!type) {
        Refuse("no particle type is chosen");
        return;
    }
    const int n = set->particleCount++;
    // Copies a fixed SCENERY_NAME bytes, so the type's name field must be at least that long.
    memcpy(set->particleNames[n], type->name, SCENERY_NAME);
    set->particleTypes[n] = AnimEditor.chosenParticle;
    set->particleRates[n] = PARTICLES_A_SECOND;
    set->particleOnlyOnMoving[n] = 0;
    set->particleOffsets[n] = offset;
    set->particleAnglesA[n] = int16_t(AnimEditor.angleA);
    set->particleAnglesB[n] = int16_t(AnimEditor.angleB);
    // The new entry becomes the highlighted one, so holding circle moves it straight away.
    AnimEditor.particle = n;
}

void AnimEditAddSound(const ZeVec3* cursor) {
    SceneryAttachments* set = Attachments();
    ZeVec3 offset;
    if (!set || !ToObject(cursor, &offset)) return;
    if (set->soundCount >= SCENERY_ATTACHMENTS) {
        Refuse("the object has 8 sound attachments");
        return;
    }
    // Sound types are checked only for being chosen at all, by a negative index, unlike particles,
    // whose type is looked up first.
    if (AnimEditor.chosenSound < 0) {
        Refuse("no sound type is chosen");
        return;
    }
    const int n = set->soundCount++;
    memset(set->soundNames[n], 0, SCENERY_NAME);
    set->soundTypes[n] = AnimEditor.chosenSound;
    set->soundModes[n] = 0;
    set->soundValues[n] = 1.0f;
    set->soundOffsets[n] = offset;
    AnimEditor.sound = n;
}

void AnimEditMoveParticle(const ZeVec3* cursor) {
    SceneryAttachments* set = Attachments();
    const int i = AnimEditor.particle;
    if (!set || i < 0 || i >= set->particleCount) return;
    // The result is not tested: if the conversion fails the old offset stays, yet the angles below
    // are still written.
    ToObject(cursor, &set->particleOffsets[i]);
    set->particleAnglesA[i] = int16_t(AnimEditor.angleA);
    set->particleAnglesB[i] = int16_t(AnimEditor.angleB);
}

void AnimEditMoveSound(const ZeVec3* cursor) {
    SceneryAttachments* set = Attachments();
    const int i = AnimEditor.sound;
    if (set && i >= 0 && i < set->soundCount) ToObject(cursor, &set->soundOffsets[i]);
}

// Returns the new record's index, or -1 without an object or when none could be made. It doesn't
// select the record; the caller stores the result.
int AnimEditNewParams() {
    if (AnimEditor.object < 0) return -1;
    const int record = AnimParamsNew(AnimEditor.object);
    if (record >= 0) {
        // A record made here runs at once, as one read from a file would.
        AnimSceneSlots[0].hasParams = 1;
        AnimParamsApply();
    }
    return record;
}

void AnimEditDeleteParams() {
    AnimParamsDelete(AnimEditor.record);
    // Both indices are dropped, so nothing still refers to the deleted record and the next R1 or
    // R2 starts from an end of the object list.
    AnimEditor.record = AnimEditor.object = -1;
}

void AnimEditInput(const ZePad* pad, float frameTime) {
    if (!pad) return;
    // The cursor, or the selections while select is held.
    if (!Held(pad, ZE_PAD_SELECT))
        AnimEditCursorInput(pad, frameTime);
    else
        Selection(pad);
    // The record's particle types looked up again where they went stale.
    if (SceneryAttachments* set = Attachments())
        for (int i = 0; i < set->particleCount; ++i)
            if (SceneryParticleResolve(set, i) == -2) --i;
    // The cursor's actions.
    ZeVec3 cursor;
    // Read after the cursor input or the selection above, so the actions use this call's position.
    EditorCursorGet(&cursor);
    if (!Held(pad, ZE_PAD_SELECT)) {
        // Only marks the window as open. The rest of this call still runs, and the window gets its
        // first input on the next update.
        if (Pressed(pad, ZE_PAD_SQUARE)) AnimEditor.menu = AnimEditor.options;
        if (Pressed(pad, ZE_PAD_CROSS)) {
            if (AnimEditor.particleMode)
                AnimEditAddParticle(&cursor);
            else if (AnimEditor.soundMode)
                AnimEditAddSound(&cursor);
            else if (AnimEditor.record < 0)
                AnimEditor.record = AnimEditNewParams();
        }
        // Acts on each call while held, so the highlighted attachment follows the cursor.
        // Selecting an entry has already put the cursor on it, so it doesn't jump.
        if (Held(pad, ZE_PAD_CIRCLE)) {
            if (AnimEditor.particleMode) AnimEditMoveParticle(&cursor);
            if (AnimEditor.soundMode) AnimEditMoveSound(&cursor);
        }
        if (Pressed(pad, ZE_PAD_TRIANGLE)) {
            if (AnimEditor.particleMode) {
                AnimParamsRemoveParticle(AnimEditor.record, AnimEditor.particle);
                // Nothing is highlighted after a removal, so a second press can't take out the
                // neighbour that moved into the slot.
                AnimEditor.particle = -1;
            } else if (AnimEditor.soundMode) {
                AnimParamsRemoveSound(AnimEditor.record, AnimEditor.sound);
                AnimEditor.sound = -1;
            } else if (AnimEditor.record >= 0) {
                AnimEditDeleteParams();
            }
        }
    }
    // The edited angles.
    if (AnimEditor.particleMode) AnglesTurn(pad);
}
