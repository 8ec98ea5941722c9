// The Object Editor's pad input without a menu: the cursor, the select chords and the page modes' inputs.
#include <cstring>

#include "actors/debris/debrisrec.h"
#include "editors/objects/editcursor.h"
#include "editors/objects/objectedit.h"
#include "editors/objects/objecteditor.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/pc/zepad.h"

namespace {

// Turns one frame of pad state into edits of the selected object. ObjectEditInput comes first:
// without Select it moves and snaps the cursor, with Select it runs the chords that switch modes
// or step the selection. One of the four mode functions then acts on the cursor's position, with
// cross adding, circle held moving and triangle removing. They share the ObjectEditor state, where
// -1 stands for no selection or highlight. A change to an object's path has to be followed by
// ObjectEditSetup, which rebuilds its animation from the settings.
constexpr float PICK_RADIUS = 2.0f;
constexpr float NEW_OBJECT_SPEED = 0.05f;

// A null pad counts as nothing pressed or held, so the mode functions below need no null test of
// their own.
bool Pressed(const ZePad* pad, int button) { return pad && (pad->pressed & button); }
bool Held(const ZePad* pad, int button) { return pad && (pad->buttons & button); }

ObjectEditSettings* Selected() {
    return ObjectEditInUse(ObjectEditor.selected) ? ObjectEditSettingsAt(ObjectEditor.selected) : nullptr;
}

ZeVec3 Cursor() {
    ZeVec3 at;
    EditorCursorGet(&at);
    return at;
}

void Refuse(const char* what) { ZE_TRACE("Object Editor: %s", what); }

// The attachments are placed by waypoint 0 while their mode is on for the selected object.
void HeldSlotUpdate() {
    // Set again at each mode change, so that the slot is held only while particle or sound mode is
    // on.
    ObjectEditHeldSlot =
        (ObjectEditor.particleMode || ObjectEditor.soundMode) && Selected() ? ObjectEditor.selected : -1;
}

// Select + square, triangle, circle, cross: the page mode on (the others off), or off when it was on.
void ModeChord(int32_t& mode) {
    if (!Selected()) {
        Refuse("no object is selected");
        return;
    }
    // Worked out before the next line, because mode refers to one of the four fields cleared
    // there.
    const bool on = !mode;
    ObjectEditor.waypointMode = ObjectEditor.particleMode = ObjectEditor.soundMode = ObjectEditor.holdMode = 0;
    mode = on ? 1 : 0;
    HeldSlotUpdate();
}

// The next (or previous) of count entries after index, wrapping; -1 when there are none.
int Step(int index, int count, int direction) {
    if (count <= 0) return -1;
    // With nothing highlighted (-1), or an index past the end, forward starts at the first entry
    // and back at the last.
    if (index < 0 || index >= count) return direction > 0 ? 0 : count - 1;
    // Adding count keeps the remainder from going negative: from 0 back among 3 entries, (0 - 1 +
    // 3) % 3 = 2.
    return (index + direction + count) % count;
}

void CursorTo(const ZeVec3& at) { EditorCursorSet(&at); }

ZeVec3 Beside(const ObjectEditSettings& s, const ZeVec3& offset) {
    ZeVec3 at;
    ZeVec3Add(&at, &s.waypointPositions[0], &offset);
    return at;
}

// Select + R1 / R2: the mode's highlighted entry, else the object in use, forward or back.
void StepChord(int direction) {
    ObjectEditSettings* s = Selected();
    if (s && ObjectEditor.waypointMode) {
        ObjectEditor.waypoint = Step(ObjectEditor.waypoint, s->waypointCount, direction);
        if (ObjectEditor.waypoint >= 0) CursorTo(s->waypointPositions[ObjectEditor.waypoint]);
        return;
    }
    if (s && ObjectEditor.particleMode) {
        ObjectEditor.particle = Step(ObjectEditor.particle, s->attachments.particleCount, direction);
        if (ObjectEditor.particle >= 0) CursorTo(Beside(*s, s->attachments.particleOffsets[ObjectEditor.particle]));
        return;
    }
    if (s && ObjectEditor.soundMode) {
        ObjectEditor.sound = Step(ObjectEditor.sound, s->attachments.soundCount, direction);
        if (ObjectEditor.sound >= 0) CursorTo(Beside(*s, s->attachments.soundOffsets[ObjectEditor.sound]));
        return;
    }
    int slot = ObjectEditor.selected;
    // The 64th try is the starting slot itself, so a lone selected object is found again and the
    // cursor returns to it. With no object in use the selection stays as it was.
    for (int tries = 0; tries < OBJECT_EDIT_SLOTS; ++tries) {
        slot = slot < 0 ? (direction > 0 ? 0 : OBJECT_EDIT_SLOTS - 1)
                        : (slot + direction + OBJECT_EDIT_SLOTS) % OBJECT_EDIT_SLOTS;
        if (ObjectEditInUse(slot)) {
            ObjectEditor.selected = slot;
            ObjectEditor.waypoint = ObjectEditor.particle = ObjectEditor.sound = -1;
            CursorTo(ObjectEditPosition(slot));
            return;
        }
    }
}

// Returns the slot in use nearest to the point, or -1 when none lies within 2.0. The limit itself
// counts, and of two objects equally near the higher slot wins.
int NearestObject(const ZeVec3& at) {
    int nearest = -1;
    float best = PICK_RADIUS;
    for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot) {
        if (!ObjectEditInUse(slot)) continue;
        const ZeVec3 position = ObjectEditPosition(slot);
        const float distance = ZeVec3Dist(&position, &at, nullptr);
        if (distance <= best) {
            best = distance;
            nearest = slot;
        }
    }
    return nearest;
}

// Shifts from the end down so that no entry is overwritten before it is copied. The count is the
// one before the insertion, and the array needs room for one more. The value must not refer into
// the array, since the shift would change it before it is stored.
template <typename T>
void Insert(T* array, int at, int count, const T& value) {
    for (int k = count; k > at; --k) array[k] = array[k - 1];
    array[at] = value;
}
// Closes the gap from the front. The old last entry stays behind as a stale copy at count - 1,
// which the caller clears where it matters.
template <typename T>
void Erase(T* array, int at, int count) {
    for (int k = at; k + 1 < count; ++k) array[k] = array[k + 1];
}

}  // namespace

void ObjectEditInput(const ZePad* pad, float frameTime) {
    if (!pad) return;
    // Select splits the buttons in two: while it is held the cursor stands still and the mode
    // functions return at once, so a chord's cross or triangle doesn't also add or remove
    // something.
    if (!Held(pad, ZE_PAD_SELECT)) {
        EditorCursorInput(pad, frameTime);
        ZeVec3 at = Cursor();
        // Snapping overrides the cursor after it has moved, so a snapped axis stays at the
        // recorded point whatever the pad does.
        if (ObjectEditor.snapY) at.y = ObjectEditor.snapPoint.y;
        if (ObjectEditor.snapXZ) {
            at.x = ObjectEditor.snapPoint.x;
            at.z = ObjectEditor.snapPoint.z;
        }
        EditorCursorSet(&at);
        if (Pressed(pad, ZE_PAD_SQUARE)) ObjectEditor.menu = ObjectEditor.options;
        return;
    }
    if (Pressed(pad, ZE_PAD_SQUARE)) ModeChord(ObjectEditor.waypointMode);
    if (Pressed(pad, ZE_PAD_TRIANGLE)) ModeChord(ObjectEditor.particleMode);
    if (Pressed(pad, ZE_PAD_CIRCLE)) ModeChord(ObjectEditor.soundMode);
    if (Pressed(pad, ZE_PAD_CROSS)) ModeChord(ObjectEditor.holdMode);
    if (Pressed(pad, ZE_PAD_R1)) StepChord(1);
    if (Pressed(pad, ZE_PAD_R2)) StepChord(-1);
}

void ObjectEditObjectInput(const ZePad* pad) {
    if (Held(pad, ZE_PAD_SELECT)) return;
    const ZeVec3 at = Cursor();
    if (Pressed(pad, ZE_PAD_CROSS)) {
        const int nearest = NearestObject(at);
        // An object within reach is picked in preference to making a new one, so a second object
        // can't be placed by cross within 2.0 of another.
        if (nearest >= 0) {
            ObjectEditor.selected = nearest;
        } else if (ObjectEditor.instance < 0) {
            Refuse("no instance is selected for a new object");
        } else {
            const int slot = ObjectEditNew(ObjectEditor.instance, &at, NEW_OBJECT_SPEED);
            if (slot >= 0) ObjectEditor.selected = slot;
        }
        ObjectEditor.waypoint = ObjectEditor.particle = ObjectEditor.sound = -1;
    }
    ObjectEditSettings* s = Selected();
    if (!s) return;
    if (Held(pad, ZE_PAD_CIRCLE)) {
        ZeVec3 moved;
        ZeVec3Sub(&moved, &at, &s->waypointPositions[0]);
        // All the waypoints shift by the same amount, so the path keeps its shape: with waypoint 0
        // at x 1 and the cursor at x 4, a waypoint at x 6 goes to 9. Attachments follow because
        // their offsets are from waypoint 0.
        for (ZeVec3& p : s->waypointPositions) ZeVec3Add(&p, &p, &moved);
        ObjectEditSetup(ObjectEditor.selected);
    }
    if (Pressed(pad, ZE_PAD_TRIANGLE)) {
        ObjectEditRemove(ObjectEditor.selected);
        ObjectEditor.selected = -1;
    }
}

void ObjectEditWaypointInput(const ZePad* pad) {
    ObjectEditSettings* s = Selected();
    if (!s || Held(pad, ZE_PAD_SELECT)) return;
    const int slot = ObjectEditor.selected;
    const ZeVec3 at = Cursor();
    int& k = ObjectEditor.waypoint;
    // The highlight is a reference into the editor's state and may lie past this object's count.
    if (k >= s->waypointCount) k = -1;
    if (Pressed(pad, ZE_PAD_CROSS)) {
        if (s->waypointCount >= OBJECT_EDIT_WAYPOINTS) {
            Refuse("the object has 8 waypoints");
        } else if (s->totalTime >= OBJECT_EDIT_TOTAL_TIME) {
            Refuse("the waypoints' times total 31");
        } else {
            // The new waypoint goes after the highlighted one, or at the end when none is
            // highlighted.
            const int after = k >= 0 ? k : s->waypointCount - 1;
            const int at_ = after + 1;
            // Five time units, or what is left of the 31: with a total of 29 the new stretch gets
            // 2. The test above leaves at least 1.
            const int time = OBJECT_EDIT_TOTAL_TIME - s->totalTime < 5 ? OBJECT_EDIT_TOTAL_TIME - s->totalTime : 5;
            // A copy and not a reference, because Insert shifts the array it comes from.
            const ZeVec3 rotation = after >= 0 ? s->waypointRotations[after] : ZeVec3{0, 0, 0};
            const int count = s->waypointCount;
            Insert(s->waypointPositions, at_, count, at);
            Insert(s->waypointSpeeds, at_, count, 0.5f);
            Insert(s->waypointRotations, at_, count, rotation);
            if (at_ == count && after >= 0) {
                // Appended: the old last waypoint now leads to it.
                s->waypointTimes[after] = time;
                s->waypointTimes[at_] = 0;
            } else {
                // The waypoint before keeps its time, which now leads to the new one, and the new
                // one's time leads to the old next. Inserting after waypoint 0 in times 4, 6, 0
                // gives 4, 5, 6, 0, and the total goes from 10 to 15.
                Insert(s->waypointTimes, at_, count, time);
            }
            ++s->waypointCount;
            s->totalTime += time;
            k = at_;
            ObjectEditSetup(slot);
        }
    }
    // Only this waypoint moves, even when it is waypoint 0; object mode moves the whole path.
    if (k >= 0 && Held(pad, ZE_PAD_CIRCLE)) {
        s->waypointPositions[k] = at;
        ObjectEditSetup(slot);
    }
    // Waypoint 0 can't be removed, as it is the object's position and the origin of its
    // attachments.
    if (k > 0 && Pressed(pad, ZE_PAD_TRIANGLE)) {
        const int count = s->waypointCount;
        const bool last = k == count - 1;
        // Removing the last waypoint drops the stretch that led to it; removing a middle one drops
        // the stretch that left it. From times 4, 5, 6, 0 (total 15), removing waypoint 3 leaves 9
        // and removing waypoint 1 leaves 10.
        s->totalTime -= last ? s->waypointTimes[k - 1] : s->waypointTimes[k];
        if (last) s->waypointTimes[k - 1] = 0;
        Erase(s->waypointPositions, k, count);
        Erase(s->waypointSpeeds, k, count);
        Erase(s->waypointRotations, k, count);
        Erase(s->waypointTimes, k, count);
        --s->waypointCount;
        // Clears the stale time that Erase leaves just past the new count.
        s->waypointTimes[s->waypointCount] = 0;
        k = k - 1;
        ObjectEditSetup(slot);
    }
}

void ObjectEditParticleInput(const ZePad* pad) {
    ObjectEditSettings* s = Selected();
    if (!s || Held(pad, ZE_PAD_SELECT)) return;
    SceneryAttachments& set = s->attachments;
    const ZeVec3 at = Cursor();
    int& i = ObjectEditor.particle;
    if (i >= set.particleCount) i = -1;
    if (Pressed(pad, ZE_PAD_CROSS)) {
        const DebrisType* type = DebrisTypeGet(ObjectEditor.chosenParticle);
        if (set.particleCount >= SCENERY_ATTACHMENTS) {
            Refuse("the object has 8 particle attachments");
        } else if (!type) {
            Refuse("no particle type is chosen");
        } else {
            const int n = set.particleCount++;
            // Copies the full SCENERY_NAME bytes, so the type's name field must be at least that
            // long.
            memcpy(set.particleNames[n], type->name, SCENERY_NAME);
            set.particleTypes[n] = ObjectEditor.chosenParticle;
            set.particleRates[n] = 1;
            set.particleOnlyOnMoving[n] = 0;
            // Stored relative to waypoint 0: with that at (10, 0, 5) and the cursor at (12, 1, 5)
            // the offset is (2, 1, 0).
            ZeVec3Sub(&set.particleOffsets[n], &at, &s->waypointPositions[0]);
            set.particleAnglesA[n] = set.particleAnglesB[n] = 0;
            i = n;
        }
    }
    if (i >= 0 && Held(pad, ZE_PAD_CIRCLE)) ZeVec3Sub(&set.particleOffsets[i], &at, &s->waypointPositions[0]);
    if (i >= 0 && Pressed(pad, ZE_PAD_TRIANGLE)) {
        ObjectEditRemoveParticle(ObjectEditor.selected, i);
        // The index no longer stands for the removed entry, so the highlight is dropped.
        i = -1;
    }
}

void ObjectEditSoundInput(const ZePad* pad) {
    ObjectEditSettings* s = Selected();
    if (!s || Held(pad, ZE_PAD_SELECT)) return;
    SceneryAttachments& set = s->attachments;
    const ZeVec3 at = Cursor();
    int& i = ObjectEditor.sound;
    if (i >= set.soundCount) i = -1;
    if (Pressed(pad, ZE_PAD_CROSS)) {
        if (set.soundCount >= SCENERY_ATTACHMENTS) {
            Refuse("the object has 8 sound attachments");
        } else if (ObjectEditor.chosenSound < 0) {
            Refuse("no sound type is chosen");
        } else {
            // The count goes up first because ObjectEditSetSoundOffset, called below, ignores an
            // index at or past it.
            const int n = set.soundCount++;
            memset(set.soundNames[n], 0, SCENERY_NAME);
            set.soundTypes[n] = ObjectEditor.chosenSound;
            set.soundModes[n] = 0;
            set.soundValues[n] = 1.0f;
            ObjectEditSetSoundOffset(n, &at);
            i = n;
        }
    }
    if (i >= 0 && Held(pad, ZE_PAD_CIRCLE)) ObjectEditSetSoundOffset(i, &at);
    if (i >= 0 && Pressed(pad, ZE_PAD_TRIANGLE)) {
        ObjectEditRemoveSound(ObjectEditor.selected, i);
        i = -1;
    }
}
