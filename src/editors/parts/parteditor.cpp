// The PART Editor's mode: its descriptor, state, pad control, refresh and markers.
#include "editors/parts/parteditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "actors/parts/parts.h"
#include "actors/parts/parttypes.h"
#include "editors/objects/editcursor.h"
#include "editors/parts/editlines.h"
#include "editors/parts/partfilewrite.h"
#include "editors/parts/partpages.h"
#include "editors/particles/particleoverlay.h"
#include "editors/toolkit/edmode.h"
#include "editors/toolkit/edui.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/pc/zepad.h"
#include "engine/render/zecamera.h"
#include "engine/render/zefont.h"
#include "game/camera/gamecamera.h"
#include "game/world/worldinfo.h"

// No type or emitter is current, the repeat timer is idle and the markers are white. Open resets
// most of this but leaves superScale and markerColour, which therefore last from one opening to
// the next.
PartEditorState PartEditor = {-1, -1, -1, {0, 0, 0}, 0, 0, 0, 0, 0, 0, 0, 1, 0.0f, -1.0f, 0xffffffff, nullptr};

namespace {

constexpr float STICK_RANGE = 128.0f;
constexpr float CLIMB_SPEED = 2.0f;
constexpr float FAST = 4.0f;
constexpr float PICK_RADIUS = 2.0f;
constexpr float REPEAT_FIRST = 1.0f / 3.0f, REPEAT_NEXT = 1.0f / 6.0f;
constexpr uint32_t GREEN = 0xff00ff00, YELLOW = 0xff00ffff;

EditLines s_lines[2];  // depth-tested, through walls

// A null pad counts as having no button down, so Update can test Start without a check of its own.
bool Pressed(const ZePad* pad, int button) { return pad && (pad->pressed & button); }
bool Held(const ZePad* pad, int button) { return pad && (pad->buttons & button); }

// Readings from -31 to 31 give 0. The rest is not rescaled past the dead zone, so 32 starts at
// 0.25 and 64 gives 0.5; the clamp limits larger readings to full deflection.
float Deflection(int value) {
    if (value > -PART_EDITOR_DEAD_ZONE && value < PART_EDITOR_DEAD_ZONE) return 0.0f;
    const float d = float(value) / STICK_RANGE;
    return d < -1.0f ? -1.0f : d > 1.0f ? 1.0f : d;
}

// Drops the height and restores unit length, so a tilted camera does not slow the movement. An
// axis pointing straight up or down has no ground direction and gives zero, which also avoids
// dividing by zero.
ZeVec3 Flat(const float* axis) {
    ZeVec3 flat{axis[0], 0.0f, axis[2]};
    const float length = sqrtf(flat.x * flat.x + flat.z * flat.z);
    if (length < 1e-6f) return ZeVec3{0, 0, 0};
    return ZeVec3{flat.x / length, 0.0f, flat.z / length};
}

bool EmitterUsed(const PartTables& t, int index) {
    return index >= 0 && index < PART_EMITTERS && t.emitters[index].type != -1;
}

// Only the General list and the played world's own list can be edited; a type in use from another
// file slot is refused.
bool TypeEditable(const PartTables& t, int index) {
    if (index < 0 || index >= PART_TYPES || !PartTypeInUse(t.types[index])) return false;
    const int slot = t.types[index].fileSlot;
    return slot == 0 || slot == PartPlayedSlot();
}

int NearestEmitter(const PartTables& t, const ZeVec3& at) {
    int nearest = -1;
    float best = PICK_RADIUS;
    for (int i = 0; i < PART_EMITTERS; ++i) {
        if (t.emitters[i].type == -1) continue;
        const float distance = ZeVec3Dist(&t.emitters[i].position, &at, nullptr);
        // Starting from the pick radius makes it the limit: an emitter exactly 2 units away still
        // counts. On equal distances the later index wins.
        if (distance <= best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

// A new emitter of the type at the position, started. -> its index, -1 (logged) when the table is full.
int EmitterPlace(PartTables& t, int type, const ZeVec3& at, const int16_t* rotation) {
    int index = 0;
    while (index < PART_EMITTERS && t.emitters[index].type != -1) ++index;
    if (index == PART_EMITTERS) {
        ZE_TRACE("PART Editor: no emitter placed: the table holds %d", PART_EMITTERS);
        return -1;
    }
    PartEmitter& e = t.emitters[index];
    // Clearing leaves type 0, which is a valid index and not the free mark, so the real type must
    // be written afterwards.
    memset(static_cast<void*>(&e), 0, sizeof e);
    e.position = at;
    e.type = type;
    memcpy(e.typeName, t.types[type].name, sizeof e.typeName);
    for (int axis = 0; axis < 3; ++axis) e.rotation[axis] = rotation ? rotation[axis] : 0;
    e.fileSlot = t.types[type].fileSlot;
    // The count goes up here and down in EmitterFree, keeping it in step with the records whose
    // type is not -1.
    ++t.emittersInUse;
    // Started last, once position, type, rotation and file slot are all in the record.
    PartEmitterStart(index, 0);
    return index;
}

void EmitterFree(PartTables& t, int index) {
    // The check keeps a record that is already free from lowering the count a second time.
    if (!EmitterUsed(t, index)) return;
    t.emitters[index].type = -1;
    --t.emittersInUse;
}

void Turn(PartTables& t, int directions) {
    if (!EmitterUsed(t, PartEditor.selected)) return;
    int16_t* r = t.emitters[PartEditor.selected].rotation;
    // Left and right change the second angle, up and down the first; opposite directions cancel.
    // The 16-bit cast lets an angle wrap: 31744 + 1024 becomes -32768, and 64 steps come back to
    // the start.
    if (directions & ZE_PAD_LEFT) r[1] = int16_t(r[1] - PART_EDITOR_TURN);
    if (directions & ZE_PAD_RIGHT) r[1] = int16_t(r[1] + PART_EDITOR_TURN);
    if (directions & ZE_PAD_DOWN) r[0] = int16_t(r[0] - PART_EDITOR_TURN);
    if (directions & ZE_PAD_UP) r[0] = int16_t(r[0] + PART_EDITOR_TURN);
}

// The spawn direction of an emitter: up, turned about Z, then Y, then X as its parts are.
ZeVec3 SpawnDirection(const int16_t* rotation) {
    ZeMtx turn;
    ZeMtxIdentity(&turn);
    ZeMtxRotateC(&turn, rotation[2]);
    ZeMtxRotateB(&turn, rotation[1]);
    ZeMtxRotateA(&turn, rotation[0]);
    ZeVec3 up{0, 1, 0};
    ZeVec3MtxRotate(&up, &up, &turn);
    return up;
}

// --- Descriptor slots ---

void Open() {
    // Makes the next Enter set the shared view point; later entries leave it alone until the mode
    // is opened again.
    PartEditor.firstEntry = 1;
    EditorMarkerMaterial(0);
    EditorMarkerMaterial(1);
    PartEditor.type = PartEditor.selected = PartEditor.second = -1;
    PartEditor.instanceScene = PartEditor.debrisSlot = PartEditor.debrisList = 0;
    PartEditor.trail = PartEditor.sound = 0;
    PartEditor.repeat = -1.0f;
}

void CloseWindow() { PartPagesClose(); }

void Enter() {
    // The edit position starts at the focus, or at the camera's own position (row 3 of its matrix)
    // when there is none. The shared view point below falls back to the origin instead.
    const ZeVec3* focus = EditorFocusPosition();
    if (focus) {
        PartEditor.position = *focus;
    } else {
        ZeMtx camera;
        ZeCameraGetMtx(&camera);
        PartEditor.position = ZeVec3{camera.m[3][0], camera.m[3][1], camera.m[3][2]};
    }
    if (PartEditor.firstEntry) {  // the editors' shared view point starts at the focus, once a session
        const ZeVec3 zero{0, 0, 0};
        DebrisViewPointSet(&EditorViewPoint, focus ? focus : &zero, 0, 0);
    }
    PartEditor.firstEntry = 0;
    PartEditor.selected = -1;
}

int Update(float frameTime, const ZePad* pad) {
    PartEditor.blink += 5;
    // Stored before the control runs, because PartEditorControl takes its time step from the state
    // and not as a parameter.
    PartEditor.frameTime = frameTime;
    // An open options window takes the pad alone: the cursor stays put, the selections are not
    // refreshed and Start does not make this return 1.
    if (PartEditor.options) {
        EdUiUpdate(PartEditor.options, frameTime, pad);
        return 0;
    }
    PartEditorControl(pad);
    // Runs after the control, so the nearest emitter is found from this frame's edit position and
    // a selection just freed is already gone.
    PartEditorRefresh(1.0f);
    return Pressed(pad, ZE_PAD_START) ? 1 : 0;
}

void Draw() {
    ParticlePositionerOverlayDraw();
    PartEditorMarkersDraw();
    PartEditorCursorDraw();
    // Drawn last so that the window lies over the markers and the information line.
    if (PartEditor.options) {
        ZeFontSetSize(12, 12);
        EdUiDraw(PartEditor.options);
    }
}

}  // namespace

EditorDef PartEditorDef = {nullptr, nullptr, "PART Editor", Open,   CloseWindow, Enter,
                           nullptr, nullptr, EditorTag("part"), Update, Draw};

void EditorGroundMove(ZeVec3* point, const ZePad* pad, float frameTime, float speed) {
    if (!point || !pad) return;
    ZeMtx camera;
    ZeCameraGetMtx(&camera);
    const ZeVec3 right = Flat(camera.m[0]);
    const ZeVec3 forward = Flat(camera.m[2]);
    // Stick at 64, speed 3 and a frame of 0.1 s move the point 0.5 x 3 x 0.1 = 0.15 units, or 0.6
    // with R2 held.
    const float step = (Held(pad, ZE_PAD_R2) ? FAST * speed : speed) * frameTime;
    const float across = Deflection(pad->stick[ZE_PAD_STICK1_X]) * step;
    const float ahead = -Deflection(pad->stick[ZE_PAD_STICK1_Y]) * step;  // stick up reads negative
    point->x += right.x * across + forward.x * ahead;
    point->z += right.z * across + forward.z * ahead;
    // Climbing has its own fixed speed, which neither the speed argument nor R2 changes; L1 and R1
    // together cancel out.
    if (Held(pad, ZE_PAD_L1)) point->y -= CLIMB_SPEED * frameTime;
    if (Held(pad, ZE_PAD_R1)) point->y += CLIMB_SPEED * frameTime;
}

// Call it once a frame with the same timer, also when nothing is held, since a release is what
// sets the timer back to idle.
int EditorPadRepeat(float* timer, const ZePad* pad, float frameTime) {
    if (!pad || !timer) return 0;
    const int held = pad->buttons & ZE_PAD_DIRECTIONS;
    const int pressed = pad->pressed & ZE_PAD_DIRECTIONS;
    if (!held) {
        *timer = -1.0f;
        return 0;
    }
    // A new press acts at once and returns only the newly pressed directions, while a repeat
    // returns all that are held. It also restarts the longer first delay.
    if (pressed) {
        *timer = REPEAT_FIRST;
        return pressed;
    }
    // A direction already down while the timer is idle, with no press seen, waits the full first
    // delay before it acts.
    if (*timer < 0.0f) *timer = REPEAT_FIRST;
    *timer -= frameTime;
    if (*timer > 0.0f) return 0;
    *timer += REPEAT_NEXT;
    return held;
}

// The index is checked at each call, so one whose record has since been freed gives null. The
// pointer leads into the shared table, so edits through it change the type itself.
PartEmitterType* PartEditorType() {
    PartTables& t = *PartTablesGet();
    return TypeEditable(t, PartEditor.type) ? &t.types[PartEditor.type] : nullptr;
}

int PartEditorLevelSlot(int make) {
    const int played = PartPlayedSlot();
    // Without make, or with no world to own a new slot, the answer is the played slot as it
    // stands, which may be negative.
    if (played >= 0 || !make || !WorldInfo) return played;
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    PartTables& t = *PartTablesGet();
    // Starts at 1 because slot 0 is the General list.
    for (int slot = 1; slot < PART_FILE_SLOTS; ++slot) {
        if (t.slots[slot].inUse) continue;
        t.slots[slot] = PartFileSlot{};
        t.slots[slot].inUse = 1;
        t.slots[slot].enabled = 1;
        t.slots[slot].scene = WorldInfo->scene;
        WorldInfo->emitterSet = slot;  // released with the world, as a loaded slot is
        return slot;
    }
    ZE_ERROR("PART Editor: no Level list: file slots 1 to %d are all in use", PART_FILE_SLOTS - 1);
    return -1;
}

void PartTypeInit(int index) {
    if (index < 0 || index >= PART_TYPES) return;
    PartEmitterType& type = PartTablesGet()->types[index];
    // The name is saved around the clear, so a caller may name the record before or after this
    // call.
    char name[sizeof type.name];
    memcpy(name, type.name, sizeof name);
    PartTypeClear(&type);
    memcpy(type.name, name, sizeof name);
    for (int i = 0; i < PART_TYPE_INSTANCES; ++i) type.instanceScenes[i] = 1;
    type.instances[0] = PART_INSTANCE_NULL;
    type.instanceCount = 0;
    type.flags = PARTF_KEEP_OFF_SCREEN;
    type.life = 3.0f;
    type.emitterVelocity = 2.0f;
    type.gravity = -10.0f;
    type.emitsPerSecond = 2.0f;
    type.bounce = 0.75f;
    type.onTime = type.offTime = 1.0f;
    type.inUse = 1;
}

void PartEditorControl(const ZePad* pad) {
    if (!pad) return;
    const float dt = PartEditor.frameTime;
    // The point moves first, so anything placed, copied, moved or picked below uses this frame's
    // position.
    EditorGroundMove(&PartEditor.position, pad, dt, 3.0f);
    // Held to the end of the function: the helpers below change the table without locking it
    // themselves.
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    PartTables& t = *PartTablesGet();
    const bool select = Held(pad, ZE_PAD_SELECT);
    // Select changes what the buttons do. With it, cross copies and square frees; without it,
    // cross picks, circle moves the selection to the edit position and square places the current
    // type.
    if (select) {
        if (Pressed(pad, ZE_PAD_CROSS) && EmitterUsed(t, PartEditor.selected)) {
            // The source can be read by reference while the copy is written, since the copy goes
            // into a free record and the source is in use. Only the type and rotation carry over;
            // the position is the edit position.
            const PartEmitter& from = t.emitters[PartEditor.selected];
            const int copy = EmitterPlace(t, from.type, PartEditor.position, from.rotation);
            if (copy >= 0) PartEditor.selected = copy;
        }
        if (Pressed(pad, ZE_PAD_SQUARE) && EmitterUsed(t, PartEditor.selected)) {
            EmitterFree(t, PartEditor.selected);
            PartEditor.selected = -1;
        }
    } else {
        // With no emitter in reach this gives -1, so cross over empty ground clears the selection.
        if (Pressed(pad, ZE_PAD_CROSS)) PartEditor.selected = NearestEmitter(t, PartEditor.position);
        if (Pressed(pad, ZE_PAD_CIRCLE) && EmitterUsed(t, PartEditor.selected))
            t.emitters[PartEditor.selected].position = PartEditor.position;
        if (Pressed(pad, ZE_PAD_SQUARE)) {
            if (!TypeEditable(t, PartEditor.type)) {
                ZE_TRACE("PART Editor: no emitter placed: no type is current");
            } else {
                const int placed = EmitterPlace(t, PartEditor.type, PartEditor.position, nullptr);
                if (placed >= 0) PartEditor.selected = placed;
            }
        }
    }
    // Comes after the buttons, so a copy made this frame is what the d-pad turns. The repeat runs
    // even with nothing selected, which keeps its timer right.
    Turn(t, EditorPadRepeat(&PartEditor.repeat, pad, dt));
    if (Pressed(pad, ZE_PAD_TRIANGLE)) PartPagesOptionsOpen();
}

void PartEditorRefresh(float) {
    const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
    const PartTables& t = *PartTablesGet();
    // Records can be freed or change slot between updates; an index that no longer passes is
    // dropped here before the drawing uses it.
    if (!TypeEditable(t, PartEditor.type)) PartEditor.type = -1;
    if (!EmitterUsed(t, PartEditor.selected)) PartEditor.selected = -1;
    // This may be the selected emitter itself; the markers test the selection first, so it still
    // shows green.
    PartEditor.second = NearestEmitter(t, PartEditor.position);
}

void PartEditorLoaded() {
    PartPagesClose(0);
    // After a load the old indices could name different records, so none is kept.
    PartEditor.type = PartEditor.selected = PartEditor.second = -1;
}

void PartEditorColourSet(const float* rgb) {
    if (!rgb) return;
    uint32_t packed = 0xff000000u;
    for (int c = 0; c < 3; ++c) {
        const float v = rgb[c];
        // Written as "not above 0" so that NaN, which fails every comparison, also gives 0. The
        // first component goes into the lowest byte: 1, 0.5, 0 packs to 0xff007fff.
        const uint32_t byte = !(v > 0.0f) ? 0u : v > 1.0f ? 255u : uint32_t(v * 255.0f);
        packed |= byte << (8 * c);
    }
    PartEditor.markerColour = packed;
}

void PartEditorMarkersDraw() {
    EditLinesBegin(&s_lines[0], EditorMarkerMaterial(0));
    EditLinesBegin(&s_lines[1], EditorMarkerMaterial(1));
    {
        const std::lock_guard<std::recursive_mutex> hold(PartTablesLock());
        const PartTables& t = *PartTablesGet();
        for (int i = 0; i < PART_EMITTERS; ++i) {
            const PartEmitter& e = t.emitters[i];
            if (e.type == -1) continue;
            const bool selected = i == PartEditor.selected;
            const uint32_t colour = selected ? GREEN : i == PartEditor.second ? YELLOW : PartEditor.markerColour;
            // The selected emitter goes into the batch drawn through walls, so it can be found
            // behind geometry; the others are hidden by it as usual.
            EditLines* batch = &s_lines[selected ? 1 : 0];
            EditLinesBox(batch, e.position, 0.5f, colour);
            // The marker's line is one unit long and shows where the emitter points after its
            // rotation.
            const ZeVec3 d = SpawnDirection(e.rotation);
            EditLinesAdd(batch, e.position, ZeVec3{e.position.x + d.x, e.position.y + d.y, e.position.z + d.z}, colour);
        }
    }
    // The batches hold copies of the positions, so this last drawing does not need the table lock.
    EditLinesFlush(&s_lines[0]);
    EditLinesFlush(&s_lines[1]);
}

void PartEditorCursorDraw() {
    // The counter gains 5 an update, so this bit flips about every 26 updates: the cursor shows
    // for 0 to 125 and is hidden for 130 to 255.
    if ((PartEditor.blink & 0x80) == 0) {
        // Reuses the through-walls batch, which is possible because the markers have already
        // flushed it; beginning it earlier would drop their lines.
        EditLinesBegin(&s_lines[1], EditorMarkerMaterial(1));
        EditLinesBox(&s_lines[1], PartEditor.position, 0.25f, PartEditor.markerColour);
        EditLinesFlush(&s_lines[1]);
    }
    const PartTables& t = *PartTablesGet();
    const PartEmitterType* type = PartEditorType();
    char line[160];
    // A type that is not editable shows as "none"; text beyond the buffer is cut off.
    snprintf(line, sizeof line, "Type: %s (%s)  Sel: %d  Types: %d  Emitters: %d/%d  SS: %d",
             type ? type->name : "none", type ? (type->list ? "Level" : "General") : "-", PartEditor.selected,
             int(t.typesInUse), int(t.emittersInUse), PART_EMITTERS, int(PartEditor.superScale));
    ZeFont* font = EdUiEditorFont();
    // Without a font only the information line is left out; the cursor box is already drawn.
    if (!font) return;
    ZeFontSet(font);
    ZeFontSetSize(12, 12);
    ZeFontSetColour(0xffffffff);
    ZeFontSetPos(16, 16);
    ZeFontPrint(line);
}
