// The Object Editor: its descriptor, state, options window and own pages, and its drawing.
#include "editors/objects/objecteditor.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "editors/objects/editcursor.h"
#include "editors/objects/objectedit.h"
#include "editors/objects/objectfile.h"
#include "editors/objects/scenerypages.h"
#include "editors/particles/particleoverlay.h"
#include "editors/toolkit/edmode.h"
#include "editors/toolkit/edui.h"
#include "engine/core/zemath.h"
#include "engine/pc/zepad.h"
#include "engine/render/zefont.h"
#include "engine/render/zegeom.h"
#include "engine/render/zerndrhelp.h"
#include "engine/render/zerndritem.h"
#include "engine/scene/zegscn.h"

// Holds the Object Editor's state and runs its frame: Update gives the pad to an open menu, or
// else to ObjectEditInput and the current mode's function, and Draw shows the objects, the cursor,
// the mode's markers and the menu. The options window opens property pages whose callbacks write
// straight into the selected object's settings and then call ObjectEditSetup. The particle, sound,
// bounce and switch pages are shared ones, bound to this editor by the hooks that Enter installs.
// The menu pointer decides who gets the input, so whatever closes or deletes a window has to clear
// it.
ObjectEditorState ObjectEditor = {-1, 0, 0, 0, 0, -1, -1, -1, -1, -1, -1, 0, 0, {0, 0, 0}, nullptr, nullptr};

namespace {

constexpr float DEGREES = 0.0174533f;  // radians a degree
// Alpha is in the top byte and red in the lowest, so yellow, red with green, is 0xff00ffff.
constexpr uint32_t WHITE = 0xffffffff, RED = 0xff0000ff, YELLOW = 0xff00ffff, GREEN = 0xff00ff00;
constexpr uint32_t MODE_WAYPOINT = 0xff0000ff, MODE_HOLD = 0xff00d0ff, MODE_PARTICLE = 0xff00ff00,
                   MODE_SOUND = 0xffff0000;

EdUiWindow* s_instancePage;
EdUiWindow* s_animPage;
EdUiWindow* s_waypointPage;

ObjectEditSettings* Selected() {
    return ObjectEditInUse(ObjectEditor.selected) ? ObjectEditSettingsAt(ObjectEditor.selected) : nullptr;
}

// --- The shared pages' binding ---

int Fields(SceneryFields* out) {
    // Gives the shared pages pointers into the selected object's own settings, so their edits land
    // there directly. The pointers belong to the object selected at the time of the call. With no
    // selection it returns 0 and leaves out untouched. The last value is the time at which the
    // path ends: a cycle starts at 1.0, so times totalling 10 end at 11.0.
    ObjectEditSettings* s = Selected();
    if (!s) return 0;
    *out = SceneryFields{&s->attachments, &s->switchType, &s->switchId, &s->switchVar, &s->switchDelay,
                         &s->playerGravity, &s->tension, &s->damping, 1.0f + float(s->totalTime)};
    return 1;
}

// The shared pages' hook for a changed setting: it rebuilds the object, since they write to the
// settings without calling ObjectEditSetup through this file.
void Changed() {
    if (Selected()) ObjectEditSetup(ObjectEditor.selected);
}

const SceneryPageStyle STYLE = {SCENERY_OBJECT_SWITCH_TYPES, "Highlighted Ptle Settings...", "Particle Rate", -10, 20,
                                "Current Sound Settings...", "Current Sound Settings", 180, 250, 180, 250};
// The highlights and chosen types are passed by address, so the shared pages and the pad input
// work on the same variables.
const SceneryPageHooks HOOKS = {&STYLE,
                                Fields,
                                Changed,
                                &ObjectEditor.particle,
                                &ObjectEditor.sound,
                                &ObjectEditor.chosenParticle,
                                &ObjectEditor.chosenSound};

// An item that isn't a slider gives 0.
float SliderValue(EdUiItem* item) {
    const EdUiSlider* slider = EdUiAsSlider(item);
    return slider ? slider->value : 0.0f;
}

// --- Instance Select ---

void InstancePicked(EdUiWindow* window, EdUiItem* item, int) {
    // The item's id is the instance's index, or -1 for "None". Clearing the menu hands the pad
    // back to the cursor, ready to place the object.
    ObjectEditor.instance = int32_t(item->id);
    ScenePageDismiss(window);
    ObjectEditor.menu = nullptr;
}

void OpenInstanceSelect(EdUiWindow* window, EdUiItem*, int) {
    EdUiWindow* page = ScenePageOpen(window, &s_instancePage, "Instance Select", 180, 250);
    if (!page) return;
    auto choice = [&](intptr_t id, const char* label) {
        const bool current = ObjectEditor.instance == id;
        EdUiItem* item =
            EdUiAddItem(page, EdUiChoiceItemNew(id, EdUiStandardColours, current ? 1 : 0, 1, InstancePicked, label));
        // Makes the present choice the page's current item, so the list opens on it.
        if (item && current) page->current = item;
    };
    choice(-1, "None");
    // Without a level scene the loop is skipped and the page offers only "None".
    const ZeGScn* scene = EditorLevelScene;
    char label[32];
    for (int i = 0; scene && i < scene->instanceCount; ++i) {
        const char* name = ZeGScnInstanceName(scene, i);
        // A nameless instance is listed by its index. Names are cut to 31 characters, which with
        // the terminator fill the label.
        if (name)
            snprintf(label, sizeof label, "%.31s", name);
        else
            snprintf(label, sizeof label, "%d", i);
        choice(i, label);
    }
}

// --- Anim Properties ---

void AnimFieldChanged(EdUiWindow*, EdUiItem* item, int) {
    ObjectEditSettings* s = Selected();
    if (!s) return;
    // The cases match the ids given in OpenAnimProperties. The start offset is only used at a
    // reset, so it returns early, while the other fields go on to the set-up below.
    switch (item->id) {
        case 0: s->animSpeed = SliderValue(item); break;
        case 1: s->animPause = SliderValue(item); break;
        case 2: s->startOffset = EdUiIntItemValue(item); return;  // stored without a set-up
        case 3: s->oscillate = (item->flags & EDUI_ON) ? 1 : 0; break;
        default: return;
    }
    ObjectEditSetup(ObjectEditor.selected);
}

void OpenAnimProperties(EdUiWindow* window, EdUiItem*, int) {
    ObjectEditSettings* s = Selected();
    // The animation exists only once the object has had two waypoints, so the page doesn't open
    // for an object that stands still.
    if (!s || !ObjectEditRuntimeAt(ObjectEditor.selected)->anim) return;
    EdUiWindow* page = ScenePageOpen(window, &s_animPage, "Anim Properties", 180, 250);
    if (!page) return;
    EdUiAddItem(page, EdUiFloatItemNew(0, EdUiStandardColours, 0, AnimFieldChanged, 0, 0.1f, s->animSpeed, "Anim Speed"));
    EdUiAddItem(page, EdUiFloatItemNew(1, EdUiStandardColours, 0, AnimFieldChanged, 0, 10, s->animPause, "Anim Pause"));
    EdUiAddItem(page, EdUiIntItemNew(2, EdUiStandardColours, 0, AnimFieldChanged, 0, 20, s->startOffset, "Start Offset"));
    // This id may repeat Anim Speed's 0, since the item has a callback of its own and never
    // reaches AnimFieldChanged.
    EdUiAddItem(page, EdUiItemNew(0, EdUiStandardColours, 0, 0, SceneryOpenSwitchMenu, "Switch Menu..."));
    EdUiAddItem(page, EdUiToggleItemNew(3, EdUiStandardColours, s->oscillate ? 1 : 0, 2, AnimFieldChanged, "Oscillate"));
}

// --- Waypoint Properties ---

int HighlightedWaypoint() {
    // Returns the highlighted waypoint only in waypoint mode and while it is within the object's
    // count, else -1. The page's opening and its edits both go through this test.
    const ObjectEditSettings* s = Selected();
    const int k = ObjectEditor.waypoint;
    return s && ObjectEditor.waypointMode && k >= 0 && k < s->waypointCount ? k : -1;
}

void WaypointFieldChanged(EdUiWindow*, EdUiItem* item, int) {
    ObjectEditSettings* s = Selected();
    const int k = HighlightedWaypoint();
    if (!s || k < 0) return;
    // Read for every item, though the time item's case takes its whole number from
    // EdUiIntItemValue instead.
    const float value = SliderValue(item);
    switch (item->id) {
        case 0: s->waypointSpeeds[k] = value; break;
        case 1: s->waypointRotations[k].x = value * DEGREES; break;
        case 2: s->waypointRotations[k].y = value * DEGREES; break;
        case 3: s->waypointRotations[k].z = value * DEGREES; break;
        case 4: {
            const int time = EdUiIntItemValue(item);
            // The total is corrected by the difference, so this must come before the old time is
            // overwritten: with a total of 10, changing 4 to 7 gives 13.
            s->totalTime += time - s->waypointTimes[k];
            s->waypointTimes[k] = time;
            break;
        }
        default: return;
    }
    ObjectEditSetup(ObjectEditor.selected);
}

void OpenWaypointProperties(EdUiWindow* window, EdUiItem*, int) {
    ObjectEditSettings* s = Selected();
    const int k = HighlightedWaypoint();
    if (!s || k < 0) return;
    EdUiWindow* page = ScenePageOpen(window, &s_waypointPage, "Waypoint Properties", 180, 300);
    if (!page) return;
    EdUiAddItem(page, EdUiFloatItemNew(0, EdUiStandardColours, 0, WaypointFieldChanged, 0, 1, s->waypointSpeeds[k],
                                       "Speed"));
    const float rotation[3] = {s->waypointRotations[k].x, s->waypointRotations[k].y, s->waypointRotations[k].z};
    const char* const labels[3] = {"X Rot", "Y Rot", "Z Rot"};
    for (int axis = 0; axis < 3; ++axis) {
        // Shown in degrees and stored in radians, with ids 1 to 3 matching the cases in
        // WaypointFieldChanged. The range is a minimum and a span, so it reaches from -1440 to
        // 1440, four full turns either way, which lets a path spin the object more than once.
        EdUiItem* item = EdUiAddItem(page, EdUiFloatItemNew(1 + axis, EdUiStandardColours, 0, WaypointFieldChanged,
                                                            -1440, 2880, rotation[axis] / DEGREES, labels[axis]));
        if (item) {
            EdUiFloatItemSetFormat(item, "(%1.01f)");
            EdUiFloatItemSetStep(item, 0.1f);
        }
    }
    // The last waypoint leads nowhere, so it gets no time field.
    if (k + 1 < s->waypointCount) {
        // From 1 up to the time that brings the total to 31.
        const int largest = OBJECT_EDIT_TOTAL_TIME - (s->totalTime - s->waypointTimes[k]);
        EdUiAddItem(page, EdUiIntItemNew(4, EdUiStandardColours, 0, WaypointFieldChanged, 1,
                                         largest > 1 ? largest - 1 : 0, s->waypointTimes[k], "Time to next WP"));
    }
}

// --- Options window ---

void SnapToggled(EdUiWindow*, EdUiItem* item, int) {
    const bool on = item->flags & EDUI_ON;
    int32_t& snap = item->id == 0 ? ObjectEditor.snapY : ObjectEditor.snapXZ;
    snap = on ? 1 : 0;
    // Both snaps share one point. Recording it again for the second snap keeps the first one's
    // axis, because the cursor is already held there. Turning either off puts the cursor back at
    // the recorded point on all three axes.
    if (on)
        EditorCursorGet(&ObjectEditor.snapPoint);
    else
        EditorCursorSet(&ObjectEditor.snapPoint);
}

void ResetAnims(EdUiWindow*, EdUiItem*, int) { ObjectEditResetAnims(); }

// Only the menu pointer is cleared; the window stays in options, from where square opens it again.
void OptionsClose(EdUiWindow*, EdUiWindow*) { ObjectEditor.menu = nullptr; }

void OptionsBuild() {
    EdUiWindow* w = EdUiWindowNew(EDUI_PAGE_X, EDUI_PAGE_Y, 220, 300, EdUiEditorFont(), OptionsClose, "Options");
    ObjectEditor.options = w;
    // On failure options stays null, so square opens nothing and the next Open tries again.
    if (!w) return;
    const struct {
        const char* label;
        EdUiCallback callback;
    } buttons[] = {{"Instance Select", OpenInstanceSelect},
                   {"Anim Properties...", OpenAnimProperties},
                   {"Waypoint Properties...", OpenWaypointProperties},
                   {"Attached Particles...", SceneryOpenParticles},
                   {"Attached Sounds...", SceneryOpenSounds},
                   {"Bounciness...", SceneryOpenBounce},
                   {"Save Objects", ObjectEditSave},
                   {"Load Objects", ObjectEditLoad},
                   {"Reset Anims", ResetAnims}};
    // These buttons all have id 0 and are told apart by their callbacks. The two snap toggles
    // share one callback, so there the id decides.
    for (const auto& b : buttons) EdUiAddItem(w, EdUiItemNew(0, EdUiStandardColours, 0, 0, b.callback, b.label));
    EdUiAddItem(w, EdUiToggleItemNew(0, EdUiStandardColours, ObjectEditor.snapY, 1, SnapToggled, "Snap Y"));
    EdUiAddItem(w, EdUiToggleItemNew(1, EdUiStandardColours, ObjectEditor.snapXZ, 2, SnapToggled, "Snap XZ"));
}

// --- Descriptor slots ---

// The objects and the edits stay: the level start clears them, not the opening of the editors.
void Open() {
    // The results are dropped here; the calls ask for both marker materials ahead of the drawing
    // that uses them.
    EditorMarkerMaterial(0);
    EditorMarkerMaterial(1);
    ObjectEditor.instance = -1;
    ObjectEditor.waypointMode = 0;
    if (!ObjectEditor.options) OptionsBuild();
}

void CloseWindow() {
    if (ObjectEditor.options) EdUiDelete(ObjectEditor.options);
    ObjectEditor.options = nullptr;
    // The menu may be the window just deleted, and Update and Draw would go on using it.
    ObjectEditor.menu = nullptr;
}

void ModesOff() {
    ObjectEditor.waypointMode = ObjectEditor.holdMode = ObjectEditor.particleMode = ObjectEditor.soundMode = 0;
    // The held slot goes with the modes, or the object's attachments would still be placed by its
    // waypoint-0 matrix.
    ObjectEditHeldSlot = -1;
}

// Starts each session with nothing selected, highlighted or chosen, and no mode, snap or menu on.
// The objects themselves are left alone. The hooks are installed here so that the shared pages
// edit this editor's selection.
void Enter() {
    ObjectEditor.selected = -1;
    ModesOff();
    ObjectEditor.waypoint = ObjectEditor.particle = ObjectEditor.sound = -1;
    ObjectEditor.chosenParticle = ObjectEditor.chosenSound = -1;
    ObjectEditor.snapY = ObjectEditor.snapXZ = 0;
    ObjectEditor.menu = nullptr;
    EditorCursorStart();
    SceneryPagesUse(&HOOKS);
}

void Leave() { ObjectEditHeldSlot = -1; }

int Update(float frameTime, const ZePad* pad) {
    // An open menu takes the whole frame, so the selection and highlights can't be stepped by the
    // pad while a page is editing them.
    if (ObjectEditor.menu) {
        EdUiUpdate(ObjectEditor.menu, frameTime, pad);
        return 0;
    }
    ObjectEditInput(pad, frameTime);
    // The call above may just have opened the menu; the frame ends here so that the same pad state
    // doesn't also edit an object.
    if (ObjectEditor.menu) return 0;
    // ModeChord leaves at most one mode on. Hold mode has no input of its own, which leaves only
    // the cursor and the chords, and with no mode on the pad picks, places and removes objects.
    if (ObjectEditor.waypointMode)
        ObjectEditWaypointInput(pad);
    else if (ObjectEditor.particleMode)
        ObjectEditParticleInput(pad);
    else if (ObjectEditor.soundMode)
        ObjectEditSoundInput(pad);
    else if (!ObjectEditor.holdMode)
        ObjectEditObjectInput(pad);
    // Start turns the modes off and returns 1; the other paths return 0.
    if (pad && (pad->pressed & ZE_PAD_START)) {
        ModesOff();
        return 1;
    }
    return 0;
}

uint32_t ModeColour() {
    if (ObjectEditor.waypointMode) return MODE_WAYPOINT;
    if (ObjectEditor.holdMode) return MODE_HOLD;
    if (ObjectEditor.particleMode) return MODE_PARTICLE;
    if (ObjectEditor.soundMode) return MODE_SOUND;
    return WHITE;
}

void Marker(const ZeVec3& at, float size, uint32_t colour, int material) {
    ZeDrawMarker3d(at.x, at.y, at.z, size, size, size, 0, 0, 0, 0, 0, colour, EditorMarkerMaterial(material));
}

// The vertices are zeroed first, so the fields not set here are 0.
void Line(const ZeVec3& a, const ZeVec3& b, uint32_t colour) {
    ZeVtxTC1 line[2] = {};
    line[0].position = a;
    line[1].position = b;
    line[0].colour = line[1].colour = colour;
    ZeRndrLine3d(line, EditorMarkerMaterial(0), nullptr);
}

// Attachment markers at waypoint 0 plus their offsets, linked to the object.
void DrawAttachments(const ZeVec3* offsets, int count, int highlighted) {
    const ObjectEditSettings* s = Selected();
    if (!s) return;
    // Measured from waypoint 0 and not from where the object has moved to, which agrees with how
    // the held slot's attachments are placed.
    const ZeVec3& origin = s->waypointPositions[0];
    for (int i = 0; i < count; ++i) {
        ZeVec3 at;
        ZeVec3Add(&at, &origin, &offsets[i]);
        const uint32_t colour = i == highlighted ? YELLOW : WHITE;
        Marker(at, 0.2f, colour, 0);
        Line(origin, at, colour);
    }
}

void Draw() {
    ParticlePositionerOverlayDraw();
    ObjectEditDrawObjects();
    // Drawn larger than the 0.3 marker that ObjectEditDrawObjects puts at the same place, and
    // coloured by the mode.
    if (Selected()) Marker(ObjectEditPosition(ObjectEditor.selected), 0.5f, ModeColour(), 1);
    EditorCursorDraw(EditorMarkerMaterial(1), WHITE);
    if (ObjectEditor.particleMode)
        ObjectEditDrawParticles();
    else if (ObjectEditor.soundMode)
        ObjectEditDrawSounds();
    else if (!ObjectEditor.holdMode)
        ObjectEditDrawWaypoints();
    // The menu is drawn last, over the markers.
    if (ObjectEditor.menu) {
        ZeFontSetSize(12, 12);
        EdUiDraw(ObjectEditor.menu);
    }
}

}  // namespace

EditorDef ObjectEditorDef = {nullptr, nullptr, "Object Editor", Open,   CloseWindow, Enter,
                             Leave,   nullptr, EditorTag("objt"), Update, Draw};

void ObjectEditDrawObjects() {
    for (int slot = 0; slot < OBJECT_EDIT_SLOTS; ++slot) {
        if (!ObjectEditInUse(slot)) continue;
        // White marks an object with a terrain instance, red one without.
        const bool body = ObjectEditSettingsAt(slot)->terrainInstance != -1;
        Marker(ObjectEditPosition(slot), 0.3f, body ? WHITE : RED, 0);
    }
}

void ObjectEditDrawWaypoints() {
    const ObjectEditSettings* s = Selected();
    if (!s) return;
    // The second bound keeps the loop inside the arrays should the count exceed 8.
    for (int k = 0; k < s->waypointCount && k < OBJECT_EDIT_WAYPOINTS; ++k) {
        Marker(s->waypointPositions[k], 0.2f, k == ObjectEditor.waypoint ? YELLOW : GREEN, 0);
        if (k > 0) Line(s->waypointPositions[k - 1], s->waypointPositions[k], GREEN);
    }
}

void ObjectEditDrawParticles() {
    if (const ObjectEditSettings* s = Selected())
        DrawAttachments(s->attachments.particleOffsets, s->attachments.particleCount, ObjectEditor.particle);
}

void ObjectEditDrawSounds() {
    if (const ObjectEditSettings* s = Selected())
        DrawAttachments(s->attachments.soundOffsets, s->attachments.soundCount, ObjectEditor.sound);
}

void ObjectEditSetSoundOffset(int index, const ZeVec3* point) {
    ObjectEditSettings* s = Selected();
    // An index at or past the sound count is ignored, so a new attachment has to be counted before
    // its offset is set.
    if (!s || !point || index < 0 || index >= s->attachments.soundCount) return;
    ZeVec3Sub(&s->attachments.soundOffsets[index], point, &s->waypointPositions[0]);
}
