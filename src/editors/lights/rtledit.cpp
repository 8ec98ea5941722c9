// The Realtime Light Editor's mode: state, steps, undo, load and save, and the markers.
#include "editors/lights/rtledit.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "editors/lights/rtlmenus.h"
#include "editors/objects/editcursor.h"
#include "editors/parts/editlines.h"
#include "editors/parts/parteditor.h"
#include "editors/particles/particleoverlay.h"
#include "editors/toolkit/edmode.h"
#include "editors/toolkit/edui.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/pc/zepad.h"
#include "engine/render/zecamera.h"
#include "engine/render/zefont.h"
#include "game/camera/gamecamera.h"
#include "game/world/worldinfo.h"

// The one state that the steps, the undo, the menus and the markers share. The set in it is the
// world's own, borrowed and not freed here, so an edit changes the played lights in place. The
// selections are indexes, with -1 for none.
RtlEditState RtlEdit;

namespace {

constexpr float PICK_RADIUS = 2.0f;
constexpr float CURSOR_SPEED = 4.0f;
constexpr float ZOOM = 10.0f;
constexpr float TURN_RATE = 2.0f;  // radians a second at full stick
// Minus 80 to minus 5 degrees: the camera looks down at the cursor at all times, and short of
// straight down the forward vector keeps a horizontal part for CameraAim to take its right axis
// from.
constexpr float PITCH_LOW = -80.0f * 0.0174533f, PITCH_HIGH = -5.0f * 0.0174533f;
constexpr float DISTANCE_LOW = 2.0f, DISTANCE_HIGH = 100.0f;
constexpr float NEAR_LEAST = 0.15f;
constexpr float BLINK = 0.7f;
constexpr uint32_t HIGHLIGHT = 0xffffffff;

EditLines s_lines;

bool Pressed(const ZePad* pad, int button) { return pad && (pad->pressed & button); }
bool Held(const ZePad* pad, int button) { return pad && (pad->buttons & button); }

float Clamp(float v, float low, float high) { return v < low ? low : v > high ? high : v; }

RtlLight* Selected() { return RtlEditSelectedLight(); }
RtlFogVolume* SelectedFog() { return RtlEditSelectedFog(); }

void Message(int success, const char* text) { EditorMessageShow(success, text); }

// -128 gives -1 and 127 gives about 0.99. The dead zone is cut out, not subtracted, so the value
// jumps from 0 to its real size at the zone's edge.
float StickValue(int value) {
    if (value > -PART_EDITOR_DEAD_ZONE && value < PART_EDITOR_DEAD_ZONE) return 0.0f;
    return Clamp(float(value) / 128.0f, -1.0f, 1.0f);
}

// The editor camera looking at the cursor from its orbit.
void CameraAim() {
    if (!RtlEdit.camera) return;
    // For example yaw 0, pitch -30 degrees and distance 10: forward is (0, -0.5, 0.87), right (1,
    // 0, 0) and up (0, 0.87, 0.5), which puts the camera 5 above the cursor and 8.7 behind it.
    const float cp = cosf(RtlEdit.pitch), sp = sinf(RtlEdit.pitch);
    const ZeVec3 forward{sinf(RtlEdit.yaw) * cp, sp, cosf(RtlEdit.yaw) * cp};
    // Right is taken from the horizontal part of forward alone, so the camera never rolls.
    ZeVec3 right{forward.z, 0.0f, -forward.x};
    const float length = sqrtf(right.x * right.x + right.z * right.z);
    if (length > 1e-6f) right = ZeVec3{right.x / length, 0.0f, right.z / length};
    const ZeVec3 up{forward.y * right.z - forward.z * right.y, forward.z * right.x - forward.x * right.z,
                    forward.x * right.y - forward.y * right.x};
    const ZeVec3& c = RtlEdit.cursor;
    const float m[16] = {right.x,   right.y,   right.z,   0, up.x, up.y, up.z, 0, forward.x, forward.y, forward.z, 0,
                         c.x - forward.x * RtlEdit.distance, c.y - forward.y * RtlEdit.distance,
                         c.z - forward.z * RtlEdit.distance, 1};
    ZeCameraSetMatrixOf(RtlEdit.camera, m);
}

// The stick that moves the cursor under the scheme, and the one that turns the camera.
void Sticks(const ZePad* pad, int* moveX, int* moveY, int* turnX, int* turnY) {
    const bool gundo = RtlEdit.scheme == RTL_SCHEME_GUNDO;
    *moveX = pad->stick[gundo ? ZE_PAD_STICK1_X : ZE_PAD_STICK2_X];
    *moveY = pad->stick[gundo ? ZE_PAD_STICK1_Y : ZE_PAD_STICK2_Y];
    *turnX = pad->stick[gundo ? ZE_PAD_STICK2_X : ZE_PAD_STICK1_X];
    *turnY = pad->stick[gundo ? ZE_PAD_STICK2_Y : ZE_PAD_STICK1_Y];
}

// The cursor and the camera: shared by both modes.
void MoveStep(float dt, const ZePad* pad) {
    int moveX, moveY, turnX, turnY;
    Sticks(pad, &moveX, &moveY, &turnX, &turnY);
    // EditorGroundMove gets a pad filled in here, so that the moving stick arrives as stick 1
    // under either scheme and no other button or stick reaches it.
    ZePad move{};
    move.stick[ZE_PAD_STICK1_X] = moveX;
    move.stick[ZE_PAD_STICK1_Y] = moveY;
    move.buttons = pad->buttons & (ZE_PAD_L1 | ZE_PAD_R1);  // R2 zooms here: no fast cursor
    EditorGroundMove(&RtlEdit.cursor, &move, dt, CURSOR_SPEED);
    RtlEdit.yaw += StickValue(turnX) * TURN_RATE * dt;
    RtlEdit.pitch = Clamp(RtlEdit.pitch - StickValue(turnY) * TURN_RATE * dt, PITCH_LOW, PITCH_HIGH);
    // L2 and R2 held together cancel out. The clamp comes after both.
    if (Held(pad, ZE_PAD_L2)) RtlEdit.distance -= ZOOM * dt;
    if (Held(pad, ZE_PAD_R2)) RtlEdit.distance += ZOOM * dt;
    RtlEdit.distance = Clamp(RtlEdit.distance, DISTANCE_LOW, DISTANCE_HIGH);
    // Last, so that the camera aims at this frame's cursor, angles and distance.
    CameraAim();
}

// The range test guards the index into the hidden table; a kind outside 0 to 8 counts as shown.
bool KindHidden(int kind) { return kind >= 0 && kind < 9 && RtlEdit.hidden[kind]; }

int NearestLight() {
    const int count = RtlLightsInUse(RtlEdit.set);
    int nearest = -1;
    // The best distance starts at the pick radius, so one comparison serves as both the limit and
    // the search. A light at exactly 2.0 still counts, and of two equally near the later wins.
    float best = PICK_RADIUS;
    for (int i = 0; i < count; ++i) {
        const RtlLight& light = RtlEdit.set->lights[i];
        if (KindHidden(light.kind)) continue;
        const float d = ZeVec3Dist(&light.position, &RtlEdit.cursor, nullptr);
        if (d <= best) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

int FogHoldingCursor() {
    int nearest = -1;
    float best = 0.0f;
    for (int i = 0; i < RTL_FOG_VOLUMES; ++i) {
        const RtlFogVolume& v = RtlEdit.set->fog[i];
        if (v.kind != 1) continue;
        const float d = ZeVec3Dist(&v.position, &RtlEdit.cursor, nullptr);
        // The cursor must lie inside the volume: with centres 3 away (radius 5) and 2 away (radius
        // 1), the first is taken although the second is nearer. Of two equally near the earlier
        // stays.
        if (d <= v.radius && (nearest < 0 || d < best)) {
            best = d;
            nearest = i;
        }
    }
    return nearest;
}

// Only the lights, the cursor and the two selections come back. The fog volumes themselves are not
// in a slot, so the fog index restored may name one cleared since; RtlEditSelectedFog then gives
// null.
void Restore(const RtlUndoSlot& slot) {
    memcpy(RtlEdit.set->lights, slot.lights, sizeof slot.lights);
    RtlEdit.cursor = slot.cursor;
    RtlEdit.selected = slot.selected;
    RtlEdit.fog = slot.fog;
}

void Store(RtlUndoSlot* slot) {
    memcpy(slot->lights, RtlEdit.set->lights, sizeof slot->lights);
    slot->cursor = RtlEdit.cursor;
    slot->selected = RtlEdit.selected;
    slot->fog = RtlEdit.fog;
}

void UndoReset() {
    // The slots keep their old contents, but with no steps and no redo limit neither RtlUndo nor
    // RtlRedo can reach them.
    RtlEdit.undoSlot = RtlEdit.undoSteps = RtlEdit.redoLimit = 0;
    RtlEditUndoItemsSet(0, 0);
}

// --- Descriptor slots ---

void Open() {
    // Taken at every open, before Enter makes the editor camera current; Leave puts it back.
    RtlEdit.kept = ZeCameraSelected();
    // The missing camera marks the first open, so a scheme chosen later lasts through further
    // opens.
    if (!RtlEdit.camera) {
        RtlEdit.scheme = RTL_SCHEME_GUNDO;  // the first open of the run
        // Made once, with the game camera's lens.
        RtlEdit.camera = ZeCameraNew();
        // The lens is copied this once. Draw then sets the near plane anew each time.
        if (RtlEdit.camera && RtlEdit.kept) {
            RtlEdit.camera->fov = RtlEdit.kept->fov;
            RtlEdit.camera->aspect = RtlEdit.kept->aspect;
            RtlEdit.camera->nearPlane = RtlEdit.kept->nearPlane;
            RtlEdit.camera->farPlane = RtlEdit.kept->farPlane;
        }
    }
    if (!RtlEdit.undo) {
        RtlEdit.undo = static_cast<RtlUndoSlot*>(ZE_ALLOC(int(sizeof(RtlUndoSlot)) * RTL_UNDO_SLOTS));
        RtlEdit.scratch = static_cast<RtlLightSet*>(ZE_ALLOC(int(sizeof(RtlLightSet)) + 16));
        if (!RtlEdit.undo || !RtlEdit.scratch) ZE_ERROR("Realtime Light Editor: no memory for the undo steps");
    }
    EditorMarkerMaterial(0);
    EditorMarkerMaterial(1);
    RtlEditMenusBuild();
}

void CloseWindow() {}

void Enter() {
    // Without a set the mode still runs: the cursor and the camera move, and the steps return
    // before any editing.
    RtlEdit.set = WorldInfo ? WorldInfo->lights : nullptr;
    if (!RtlEdit.set) Message(0, "No light set");
    RtlEdit.selected = RtlEdit.fog = -1;
    RtlEdit.menuOpen = RtlEdit.deleteOpen = 0;
    RtlEdit.following = 0;
    RtlEdit.repeat = -1.0f;
    // Steps kept from an earlier visit could hold the lights of another set.
    UndoReset();
    // The orbit starts where the game camera looks from.
    ZeMtx camera;
    // Must come before ZeCameraSetCurrent below, while the view is still the game's. Row 3 of the
    // matrix is the position and row 2 the forward axis.
    ZeCameraGetMtx(&camera);
    const ZeVec3 eye{camera.m[3][0], camera.m[3][1], camera.m[3][2]};
    const ZeVec3 forward{camera.m[2][0], camera.m[2][1], camera.m[2][2]};
    if (const ZeVec3* focus = EditorFocusPosition())
        RtlEdit.cursor = *focus;
    else
        RtlEdit.cursor = ZeVec3{eye.x + forward.x * 5.0f, eye.y + forward.y * 5.0f, eye.z + forward.z * 5.0f};
    // The reverse of the forward vector in CameraAim: forward (1, 0, 0) gives a yaw of a quarter
    // turn and a pitch of 0, which the clamp lowers to -5 degrees.
    RtlEdit.yaw = atan2f(forward.x, forward.z);
    // The inner clamp keeps a component that rounding pushed just past 1 from making asinf return
    // a NaN.
    RtlEdit.pitch = Clamp(asinf(Clamp(forward.y, -1.0f, 1.0f)), PITCH_LOW, PITCH_HIGH);
    RtlEdit.distance = Clamp(ZeVec3Dist(&eye, &RtlEdit.cursor, nullptr), DISTANCE_LOW, DISTANCE_HIGH);
    if (RtlEdit.camera) ZeCameraSetCurrent(RtlEdit.camera);
    CameraAim();
    RtlEditMenusRefresh();
}

// The edits stay in the world's set, because they were made there; only RtlEditSave writes them to
// a file.
void Leave() { ZeCameraSetCurrent(RtlEdit.kept); }

// The set edited follows the played world: a level that changed under the mode hands over its own set
// (the old one went with its world), with the selections and the undo steps cleared.
void SetFollow() {
    // Compared by address on every update, so the selections and undo steps are dropped only when
    // the world's pointer differs from the one held.
    RtlLightSet* played = WorldInfo ? WorldInfo->lights : nullptr;
    if (played == RtlEdit.set) return;
    RtlEdit.set = played;
    RtlEdit.selected = RtlEdit.fog = -1;
    UndoReset();
    RtlEditMenusRefresh();
}

int Update(float frameTime, const ZePad* pad) {
    // First, before anything below reads the set through a pointer whose world may be gone.
    SetFollow();
    RtlEdit.blink -= frameTime;
    // Adding the period keeps the remainder, so the blink holds its rate: -0.006 becomes 0.694.
    if (RtlEdit.blink <= 0.0f) RtlEdit.blink += BLINK;
    // While a menu is up, Start is not taken here and goes on with the pad to the menu's own
    // update.
    if (!RtlEdit.menuOpen && !RtlEdit.deleteOpen && Pressed(pad, ZE_PAD_START)) return 1;
    if (RtlEdit.mode == RTL_EDIT_FOG_MODE)
        RtlEditFogStep(frameTime, pad);
    else
        RtlEditLightStep(frameTime, pad);
    return 0;
}

void InfoDraw() {
    ZeFont* font = EdUiEditorFont();
    if (!font) return;
    char text[256];
    if (RtlEdit.mode == RTL_EDIT_FOG_MODE) {
        const RtlFogVolume* v = SelectedFog();
        snprintf(text, sizeof text, "FOG  %.1f %.1f %.1f  Volume: %d  Radius: %.1f\nSQR=ADD, O=SELECT", RtlEdit.cursor.x,
                 RtlEdit.cursor.y, RtlEdit.cursor.z, int(RtlEdit.fog), v ? double(v->radius) : 0.0);
    } else if (const RtlLight* l = Selected()) {
        // The last two numbers are the steps that can be undone and the limit that redo can reach:
        // three records and one undo show 2/3.
        snprintf(text, sizeof text,
                 "%.1f %.1f %.1f  Type: %d  Radius: %.1f  Falloff: %.1f  Mult: %.0f\nShadow: %d  Specular: %d  User "
                 "ID: %d  Assoc: %04x  Excl: %04x  Group: %d  Undo: %d/%d",
                 double(l->position.x), double(l->position.y), double(l->position.z), int(l->kind), double(l->inner),
                 double(l->outer), double(l->multiplier), (l->flags & 2) ? 1 : 0, (l->flags & 4) ? 1 : 0,
                 int(l->userId), unsigned(l->associate), unsigned(l->exclude), int(l->group), int(RtlEdit.undoSteps),
                 int(RtlEdit.redoLimit));
    } else {
        snprintf(text, sizeof text, "%.1f %.1f %.1f  Lights: %d  Undo: %d/%d\nSQR=ADD, O=SELECT", RtlEdit.cursor.x,
                 RtlEdit.cursor.y, RtlEdit.cursor.z, RtlLightsInUse(RtlEdit.set), int(RtlEdit.undoSteps),
                 int(RtlEdit.redoLimit));
    }
    ZeFontSet(font);
    ZeFontSetSize(24, 24);
    ZeFontSetColour(0xffffffff);
    ZeFontSetPos(16, 16);
    ZeFontPrint(text);
}

void Draw() {
    ZeFontSetSize(24, 24);
    // Follows the cursor and the menu's near clip setting, so it is worked out anew at each draw.
    if (RtlEdit.camera) RtlEdit.camera->nearPlane = RtlEditNearPlane();
    ParticlePositionerOverlayDraw();
    if (RtlEdit.mode == RTL_EDIT_FOG_MODE)
        RtlFogMarkersDraw();
    else
        RtlLightMarkersDraw();
    // The box shows for the first half of each period, while the timer runs from 0.7 down to 0.35.
    if (RtlEdit.blink > BLINK * 0.5f) {
        // The markers use the same line batch, and each of their draws has flushed it by now.
        // Material 1 is the one the markers take under noZBuffer.
        EditLinesBegin(&s_lines, EditorMarkerMaterial(1));
        EditLinesBox(&s_lines, RtlEdit.cursor, 0.25f, 0xffffffff);
        EditLinesFlush(&s_lines);
    }
    InfoDraw();
    // Menus are looked up by title, and the two step functions use the same strings; a title must
    // change in all these places together.
    EdUiWindow* menu = RtlMenuWindow(RtlEdit.mode == RTL_EDIT_FOG_MODE ? "Fog Editor Options" : "Light Editor Options");
    if (RtlEdit.menuOpen && menu) {
        ZeFontSetSize(32, 32);
        EdUiDraw(menu);
    }
    if (RtlEdit.deleteOpen) EdUiDraw(RtlMenuWindow("Delete Light?"));
}

}  // namespace

// Filled by position in the order of EditorDef's fields. The links start null and there is no
// further callback.
EditorDef RtlEditorDef = {nullptr, nullptr, "Realtime Light Editor", Open,   CloseWindow, Enter,
                          Leave,   nullptr, EditorTag("rtl."),       Update, Draw};

// The index is checked against the lights in use at each call, so a stale one gives null. The
// pointer leads into the set: a deletion, undo or load puts another light under it, so fetch it
// again afterwards.
RtlLight* RtlEditSelectedLight() {
    RtlLightSet* set = RtlEdit.set;
    return set && RtlEdit.selected >= 0 && RtlEdit.selected < RtlLightsInUse(set) ? &set->lights[RtlEdit.selected]
                                                                                  : nullptr;
}

RtlFogVolume* RtlEditSelectedFog() {
    RtlLightSet* set = RtlEdit.set;
    return set && RtlEdit.fog >= 0 && RtlEdit.fog < RTL_FOG_VOLUMES && set->fog[RtlEdit.fog].kind != 0
               ? &set->fog[RtlEdit.fog]
               : nullptr;
}

// Lights are packed from index 0 and the first RTL_NONE ends them; a gap would hide every light
// behind it. RtlLightNew and RtlLightDelete keep this rule.
int RtlLightsInUse(const RtlLightSet* set) {
    if (!set) return 0;
    int count = 0;
    while (count < RTL_LIGHTS && set->lights[count].kind != RTL_NONE) ++count;
    return count;
}

// Appends a light at the cursor and selects it, or returns -1. It records no undo step; the caller
// does that first.
int RtlLightNew() {
    RtlLightSet* set = RtlEdit.set;
    if (!set) return -1;
    const int index = RtlLightsInUse(set);
    if (index >= RTL_LIGHTS) {
        Message(0, "Light set full");
        return -1;
    }
    RtlLight& light = set->lights[index];
    // Fields not set below must start at zero, whatever the slot held before.
    memset(static_cast<void*>(&light), 0, sizeof light);
    light.kind = RTL_POINT;
    light.colour = light.colourA = ZeVec3{1, 1, 1};
    light.inner = 2.0f;
    light.outer = 6.0f;
    light.multiplier = 1.0f;
    light.direction = ZeVec3{0, -1, 0};
    light.number = RtlLightNumberNext();
    light.position = RtlEdit.cursor;
    RtlEdit.selected = index;
    return index;
}

void RtlLightDelete(int index) {
    RtlLightSet* set = RtlEdit.set;
    const int count = RtlLightsInUse(set);
    if (index < 0 || index >= count) return;
    // Closes the gap. With five lights, deleting index 1 moves three down and wipes slot 4, and a
    // selection of 3 becomes 2, still the same light. Deleting the last one moves nothing.
    memmove(&set->lights[index], &set->lights[index + 1], sizeof(RtlLight) * size_t(count - index - 1));
    memset(static_cast<void*>(&set->lights[count - 1]), 0, sizeof(RtlLight));
    if (RtlEdit.selected == index)
        RtlEdit.selected = -1;
    else if (RtlEdit.selected > index)
        --RtlEdit.selected;
    RtlEditGroupRefresh();
}

// Works on copies, so neither light is touched. A difference in the fields cleared here does not
// count, while one in colourA does. The rest is compared byte for byte, so 0.0 against -0.0 is a
// change.
int RtlLightChanged(const RtlLight* a, const RtlLight* b) {
    RtlLight x = *a, y = *b;
    for (RtlLight* l : {&x, &y}) {
        l->colour = ZeVec3{0, 0, 0};
        l->timer = 0;
        l->blendDuration = 0;
        l->rampSpeed = l->rampPosition = 0;
        l->number = 0;
    }
    return memcmp(&x, &y, sizeof x) != 0;
}

// Call this before the change: it stores the state that RtlUndo returns to.
void RtlUndoRecord() {
    if (!RtlEdit.undo || !RtlEdit.set) return;
    Store(&RtlEdit.undo[RtlEdit.undoSlot]);
    // The mask wraps the ring, which needs RTL_UNDO_SLOTS to be a power of two.
    RtlEdit.undoSlot = (RtlEdit.undoSlot + 1) & (RTL_UNDO_SLOTS - 1);
    // One slot fewer than the ring has, because RtlUndo needs a free one for the present state.
    // When full, the oldest step is overwritten.
    if (RtlEdit.undoSteps < RTL_UNDO_SLOTS - 1) ++RtlEdit.undoSteps;
    // A new change drops whatever could still be redone.
    RtlEdit.redoLimit = RtlEdit.undoSteps;
    RtlEditUndoItemsSet(1, 0);
}

void RtlUndo() {
    if (!RtlEdit.undo || !RtlEdit.set || RtlEdit.undoSteps <= 0) return;
    // The present state is kept for redo. State A recorded in slot 0 and changed to B: undo stores
    // B in slot 1, steps back to slot 0 and restores A; redo moves to slot 1 and finds B.
    Store(&RtlEdit.undo[RtlEdit.undoSlot]);
    RtlEdit.undoSlot = (RtlEdit.undoSlot - 1) & (RTL_UNDO_SLOTS - 1);
    --RtlEdit.undoSteps;
    Restore(RtlEdit.undo[RtlEdit.undoSlot]);
    RtlEditUndoItemsSet(RtlEdit.undoSteps > 0, 1);
    RtlEditGroupRefresh();
    RtlEditMenusRefresh();
}

void RtlRedo() {
    if (!RtlEdit.undo || !RtlEdit.set || RtlEdit.undoSteps >= RtlEdit.redoLimit) return;
    RtlEdit.undoSlot = (RtlEdit.undoSlot + 1) & (RTL_UNDO_SLOTS - 1);
    ++RtlEdit.undoSteps;
    // Nothing is stored first: the slot ahead was filled by the undo that left it.
    Restore(RtlEdit.undo[RtlEdit.undoSlot]);
    RtlEditUndoItemsSet(1, RtlEdit.undoSteps < RtlEdit.redoLimit);
    RtlEditGroupRefresh();
    RtlEditMenusRefresh();
}

namespace {
bool LightFileName(char* name, int size) {
    if (!WorldInfo || !WorldInfo->levelPath[0]) return false;
    snprintf(name, size_t(size), "%s.rtl", WorldInfo->levelPath);
    return true;
}
}  // namespace

void RtlEditSave() {
    char name[WORLD_PATH_SIZE + 8];
    // The order matters: the name is filled only when LightFileName succeeds, and the save is not
    // tried otherwise.
    const bool saved = RtlEdit.set && LightFileName(name, int(sizeof name)) && RtlSaveLightSet(RtlEdit.set, name);
    Message(saved ? 1 : 0, saved ? "Saved OK" : "File Save Error");
}

void RtlEditLoad() {
    char name[WORLD_PATH_SIZE + 8];
    bool loaded = false;
    if (!RtlEdit.scratch) RtlEdit.scratch = static_cast<RtlLightSet*>(ZE_ALLOC(int(sizeof(RtlLightSet)) + 16));
    if (RtlEdit.set && RtlEdit.scratch && LightFileName(name, int(sizeof name))) {
        uint8_t* cursor = reinterpret_cast<uint8_t*>(RtlEdit.scratch);
        uint8_t* end = cursor + sizeof(RtlLightSet) + 16;
        // Read into the scratch block, so a failed load leaves the edited lights as they were. The
        // end passed here must match the size allocated, set plus 16 bytes.
        const RtlLightSet* read = RtlLoadLightSet(name, &cursor, end);
        if (read) {
            // Copied into the world's set rather than swapped for it, so pointers to the set stay
            // good.
            memcpy(RtlEdit.set, read, sizeof *read);
            loaded = true;
        }
    }
    if (loaded) {
        // The indexes and undo steps belong to the lights just replaced, so a load cannot be
        // undone.
        RtlEdit.selected = RtlEdit.fog = -1;
        UndoReset();
        RtlEditGroupRefresh();
        RtlEditMenusRefresh();
    }
    Message(loaded ? 1 : 0, loaded ? "Loaded OK" : "File Load Error");
}

// Takes the first free slot. Unlike the lights, fog volumes are not packed: kind 0 marks a free
// slot anywhere, and the others keep their indexes.
int RtlFogNew() {
    RtlLightSet* set = RtlEdit.set;
    if (!set) return -1;
    for (int i = 0; i < RTL_FOG_VOLUMES; ++i) {
        RtlFogVolume& v = set->fog[i];
        if (v.kind != 0) continue;
        v.kind = 1;
        v.radius = 5.0f;
        v.position = RtlEdit.cursor;
        RtlEdit.fog = i;
        return i;
    }
    Message(0, "Fog volumes full");
    return -1;
}

void RtlEditGroupRefresh() {
    // The word struct is needed because the variable WorldInfo hides the type of the same name.
    struct WorldInfo* world = WorldInfo;
    // Only when the edited set is the one played and a group is chosen; a negative group means
    // none.
    if (world && world->lights == RtlEdit.set && world->lightGroup >= 0 && world->lightGroupData)
        RtlLightGroupGet(world->lights, world->lightGroup, world->lightGroupData);
}

void RtlEditLightStep(float dt, const ZePad* pad) {
    if (!pad) return;
    // An open menu takes the whole pad, so the cursor and the camera stand still. The delete
    // question goes before the options.
    if (RtlEdit.menuOpen || RtlEdit.deleteOpen) {
        EdUiWindow* menu = RtlEdit.deleteOpen ? RtlMenuWindow("Delete Light?") : RtlMenuWindow("Light Editor Options");
        EdUiUpdate(menu, dt, pad);
        return;
    }
    MoveStep(dt, pad);
    if (!RtlEdit.set) return;
    const bool select = Held(pad, ZE_PAD_SELECT);
    if (select && Pressed(pad, ZE_PAD_SQUARE)) {
        if (Selected()) RtlEditDeleteAsk();
        return;
    }
    if (select && Pressed(pad, ZE_PAD_CIRCLE)) {
        RtlEdit.mode = RTL_EDIT_FOG_MODE;
        RtlEditMenusRefresh();
        return;
    }
    if (!select && Pressed(pad, ZE_PAD_SQUARE)) {
        // Recorded before the light is made, and only if there is room, or undo would gain a step
        // that changes nothing. RtlLightNew is called even when full, for its message.
        if (RtlLightsInUse(RtlEdit.set) < RTL_LIGHTS) RtlUndoRecord();
        RtlLightNew();
        RtlEditMenusRefresh();
    }
    if (!select && Pressed(pad, ZE_PAD_CIRCLE)) {
        // With no light in reach this gives -1 and so clears the selection.
        RtlEdit.selected = NearestLight();
        RtlEditMenusRefresh();
    }
    // Fetched only now, because Square and Circle above may have changed the selection.
    RtlLight* light = Selected();
    if (Held(pad, ZE_PAD_CROSS) && light) {
        // One undo step covers the whole hold, however far the light is carried. The light jumps
        // to the cursor as the hold starts.
        if (!RtlEdit.following) RtlUndoRecord();  // the hold's start
        RtlEdit.following = 1;
        light->position = RtlEdit.cursor;
    } else {
        RtlEdit.following = 0;
    }
    // True only when no direction was down the frame before, so the repeats of one hold, or a
    // slide to another direction, share a single undo step.
    const int burst = (pad->pressed & ZE_PAD_DIRECTIONS) && !(pad->previous & ZE_PAD_DIRECTIONS);
    const int directions = EditorPadRepeat(&RtlEdit.repeat, pad, dt);
    if (directions && light) {
        if (burst) RtlUndoRecord();
        if (select) {
            ZeMtx turn;
            ZeMtxIdentity(&turn);
            if (directions & ZE_PAD_LEFT) ZeMtxRotateB(&turn, -PART_EDITOR_TURN);
            if (directions & ZE_PAD_RIGHT) ZeMtxRotateB(&turn, PART_EDITOR_TURN);
            if (directions & ZE_PAD_UP) ZeMtxRotateA(&turn, -PART_EDITOR_TURN);
            if (directions & ZE_PAD_DOWN) ZeMtxRotateA(&turn, PART_EDITOR_TURN);
            // Select turns the light instead of resizing it. The turns of all directions held are
            // gathered in one matrix and applied once.
            ZeVec3MtxRotate(&light->direction, &light->direction, &turn);
        } else {
            if (directions & ZE_PAD_LEFT) light->inner -= 0.1f;
            if (directions & ZE_PAD_RIGHT) light->inner += 0.1f;
            if (directions & ZE_PAD_UP) light->outer += 0.1f;
            if (directions & ZE_PAD_DOWN) light->outer -= 0.1f;
            // Each radius stops at 0 by itself; inner may pass outer.
            if (light->inner < 0.0f) light->inner = 0.0f;
            if (light->outer < 0.0f) light->outer = 0.0f;
        }
    }
    if (Pressed(pad, ZE_PAD_TRIANGLE)) RtlEditMenuOpen();
}

void RtlEditFogStep(float dt, const ZePad* pad) {
    if (!pad) return;
    if (RtlEdit.menuOpen) {
        EdUiUpdate(RtlMenuWindow("Fog Editor Options"), dt, pad);
        return;
    }
    MoveStep(dt, pad);
    if (!RtlEdit.set) return;
    const bool select = Held(pad, ZE_PAD_SELECT);
    if (select && Pressed(pad, ZE_PAD_SQUARE)) {
        // Cleared at once, with no question and no undo step. Kind 0 frees the slot for RtlFogNew.
        if (RtlFogVolume* v = SelectedFog()) memset(static_cast<void*>(v), 0, sizeof *v);
        RtlEdit.fog = -1;
        RtlEditMenusRefresh();
        return;
    }
    if (select && Pressed(pad, ZE_PAD_CIRCLE)) {
        RtlEdit.mode = RTL_EDIT_LIGHT_MODE;
        RtlEditMenusRefresh();
        return;
    }
    if (!select && Pressed(pad, ZE_PAD_SQUARE)) {
        RtlFogNew();
        RtlEditMenusRefresh();
    }
    if (!select && Pressed(pad, ZE_PAD_CIRCLE)) {
        RtlEdit.fog = FogHoldingCursor();
        RtlEditMenusRefresh();
    }
    RtlFogVolume* v = SelectedFog();
    if (Held(pad, ZE_PAD_CROSS) && v) v->position = RtlEdit.cursor;
    const int directions = EditorPadRepeat(&RtlEdit.repeat, pad, dt);
    if (directions && v) {
        if (directions & ZE_PAD_LEFT) v->radius -= 0.5f;
        if (directions & ZE_PAD_RIGHT) v->radius += 0.5f;
        // At least 0.5, so the volume can still hold the cursor and be picked again.
        if (v->radius < 0.5f) v->radius = 0.5f;
    }
    if (Pressed(pad, ZE_PAD_TRIANGLE)) RtlEditMenuOpen();
}

float RtlEditNearPlane() {
    if (!RtlEdit.nearClip || !RtlEdit.camera) return NEAR_LEAST;
    const ZeVec3 eye{RtlEdit.camera->matrix.m[3][0], RtlEdit.camera->matrix.m[3][1], RtlEdit.camera->matrix.m[3][2]};
    // Cuts away what stands between the camera and the cursor, up to 1 unit before it: at a
    // distance of 10 the plane lies at 9.
    const float plane = ZeVec3Dist(&eye, &RtlEdit.cursor, nullptr) - 1.0f;
    return plane > NEAR_LEAST ? plane : NEAR_LEAST;
}

namespace {
uint32_t Packed(const ZeVec3& c) {
    // Clamped to 0 to 255, with x in the lowest byte: (1, 0.5, 0) packs to 0x80007fff, as 127.5 is
    // cut to 127.
    auto byte = [](float v) { return uint32_t(v > 1.0f ? 255.0f : v > 0.0f ? v * 255.0f : 0.0f); };
    return 0x80000000u | byte(c.z) << 16 | byte(c.y) << 8 | byte(c.x);
}
}  // namespace

int RtlLightMarkersDraw() {
    if (!RtlEdit.set) return 0;
    EditLinesBegin(&s_lines, EditorMarkerMaterial(RtlEdit.noZBuffer ? 1 : 0));
    ZeMtx camera;
    ZeCameraGetMtx(&camera);
    const int count = RtlLightsInUse(RtlEdit.set);
    for (int i = 0; i < count; ++i) {
        const RtlLight& l = RtlEdit.set->lights[i];
        if (KindHidden(l.kind)) continue;
        const uint32_t colour = i == RtlEdit.selected ? HIGHLIGHT : Packed(l.colourA);
        if (l.kind == RTL_DIRECTIONAL || l.kind == RTL_CAMERA_DIRECTIONAL) {
            ZeVec3 d = l.direction;
            // This kind holds its direction relative to the camera, so its marker turns as the
            // view does.
            if (l.kind == RTL_CAMERA_DIRECTIONAL) ZeVec3MtxRotate(&d, &d, &camera);
            const ZeVec3 end = {l.position.x + d.x * 2.0f, l.position.y + d.y * 2.0f, l.position.z + d.z * 2.0f};
            EditLinesAdd(&s_lines, l.position, end, colour);
            // The box turns with the light: one pair of its faces looks along the direction.
            ZeMtx frame;
            ZeCameraLookAt(&frame, &l.position, &end);
            EditLinesBoxTurned(&s_lines, frame, 2.0f, colour);
            continue;
        }
        const ZeVec3& d = l.direction;
        EditLinesAdd(&s_lines, l.position,
                     ZeVec3{l.position.x + d.x * l.outer, l.position.y + d.y * l.outer, l.position.z + d.z * l.outer},
                     colour);
        EditLinesSphere(&s_lines, l.position, l.inner, colour);
        // An outer radius that is not larger would add nothing outside the inner sphere.
        if (l.outer > l.inner) EditLinesSphere(&s_lines, l.position, l.outer, colour);
    }
    const int lines = s_lines.lines;
    EditLinesFlush(&s_lines);
    return lines;
}

int RtlFogMarkersDraw() {
    if (!RtlEdit.set) return 0;
    EditLinesBegin(&s_lines, EditorMarkerMaterial(RtlEdit.noZBuffer ? 1 : 0));
    for (int i = 0; i < RTL_FOG_VOLUMES; ++i) {
        const RtlFogVolume& v = RtlEdit.set->fog[i];
        if (v.kind != 1) continue;
        // The volume's own top byte is replaced by 0x80, the same one Packed gives the lights.
        const uint32_t colour = i == RtlEdit.fog ? HIGHLIGHT : 0x80000000u | (v.fogColour & 0x00ffffffu);
        EditLinesSphere(&s_lines, v.position, v.radius, colour);
    }
    const int lines = s_lines.lines;
    EditLinesFlush(&s_lines);
    return lines;
}
