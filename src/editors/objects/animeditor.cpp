// The Anim Editor: its descriptor, state, options window, drawing and the cube-map dump.
#include "editors/objects/animeditor.h"

#include <cstring>

#include "editors/objects/animparams.h"
#include "editors/objects/animparamsfile.h"
#include "editors/objects/editcursor.h"
#include "editors/objects/scenerypages.h"
#include "editors/particles/particleoverlay.h"
#include "editors/toolkit/card.h"
#include "editors/toolkit/edui.h"
#include "engine/core/zemath.h"
#include "engine/pc/zepad.h"
#include "engine/render/zecamera.h"
#include "engine/render/zefont.h"
#include "engine/render/zegeom.h"
#include "engine/render/zerndrhelp.h"
#include "engine/render/zerndritem.h"
#include "engine/scene/zegscn.h"
#include "game/terrain/terrain.h"
#include "game/world/gameflow.h"

// Runs the editor as a small state machine over one shared AnimEditor struct, whose values here
// are positional. Each update serves the first that applies: a running cube-map dump, the open
// window, then the pad input followed by a repair of the selection. The window's pages edit the
// selected record through pointers handed out by Fields, and Changed passes bounce values on to
// the live terrain. Drawing reads the same state without altering the selection, and the dump
// counts down one step per update, turning its own camera and requesting faces.
AnimEditorState AnimEditor = {-1, -1, 0, 0, -1, -1, -1, -1, 0, 0, nullptr, nullptr, 0, nullptr, nullptr,
                              &ScreenshotRequest};

namespace {

// Alpha is the highest byte and red the lowest, which is why YELLOW ends in ffff and BLUE has its
// ff just below the alpha.
constexpr uint32_t WHITE = 0xffffffff, GREY = 0xff808080, YELLOW = 0xff00ffff, GREEN = 0xff00ff00,
                   BLUE = 0xffff0000;
// Six faces of ten updates each.
constexpr int CUBE_FRAMES = 60;
// A quarter turn in radians with a square picture, so six views along the axes meet at their edges
// and cover every direction.
constexpr float DUMP_FOV = 1.5708f, DUMP_ASPECT = 1.0f;

// --- The shared pages' binding: the selected record's fields ---

int Fields(SceneryFields* out) {
    if (AnimEditor.record < 0 || !AnimParamsObject(AnimEditor.record)) return 0;
    AnimObjectParams& r = AnimParamsTable[AnimEditor.record];
    // The last field is 1.0 more than a positive duration, so 4.0 gives 5.0, while no duration
    // gives 0.0 and not 1.0.
    const float duration = AnimParamsDuration(AnimEditor.record);
    *out = SceneryFields{&r.attachments, &r.switchType, &r.switchId, &r.switchVar, &r.switchDelay,
                         &r.playerGravity, &r.tension, &r.damping, duration > 0.0f ? 1.0f + duration : 0.0f};
    return 1;
}

// The terrain instance is given its own bounce values, so an edit to the record must be sent on to
// show. An instance of -1 means there is none to update.
void Changed() {
    if (AnimEditor.record < 0) return;
    const AnimObjectParams& r = AnimParamsTable[AnimEditor.record];
    if (r.terrainInstance != -1) TerrainInstanceSetBounce(r.terrainInstance, r.playerGravity, r.tension, r.damping);
}

const SceneryPageStyle STYLE = {SCENERY_SWITCH_TYPES, "Highlighted Ptl Settings...", "Particles Per Sec", 0, 300,
                                "Highlighted Snd Settings...", "Highlighted Sound Settings", 250, 250, 250, 200};
// The pages get the addresses of the editor's own indices, so a highlight or type chosen in a
// window is the one the pad input uses, and the other way round.
const SceneryPageHooks HOOKS = {&STYLE,
                                Fields,
                                Changed,
                                &AnimEditor.particle,
                                &AnimEditor.sound,
                                &AnimEditor.chosenParticle,
                                &AnimEditor.chosenSound};

// --- Options window ---

void SaveParams(EdUiWindow* window, EdUiItem* item, int held) { AnimParamsSave(window, item, held); }
void LoadParams(EdUiWindow* window, EdUiItem* item, int held) { AnimParamsLoad(window, item, held); }

void DumpCubeMap(EdUiWindow*, EdUiItem*, int) {
    // With the window dropped, the editor is back at plain pad input when the countdown ends.
    AnimEditor.menu = nullptr;
    AnimEditor.cubeCounter = CUBE_FRAMES;
}

// Closing only clears the open mark. The window itself stays in AnimEditor.options for the next
// time.
void OptionsClose(EdUiWindow*, EdUiWindow*) { AnimEditor.menu = nullptr; }

void OptionsBuild() {
    EdUiWindow* w = EdUiWindowNew(EDUI_PAGE_X, EDUI_PAGE_Y, 220, 300, EdUiEditorFont(), OptionsClose, "Options");
    AnimEditor.options = w;
    // If the window can't be made, options stays null: square then opens nothing, and the next
    // Open tries again.
    if (!w) return;
    const struct {
        const char* label;
        EdUiCallback callback;
    } buttons[] = {{"Attached Particles...", SceneryOpenParticles},
                   {"Attached Sounds...", SceneryOpenSounds},
                   {"Bounciness...", SceneryOpenBounce},
                   {"Switch Properties...", SceneryOpenSwitchMenu},
                   {"Save Params", SaveParams},
                   {"Load Params", LoadParams},
                   {"Dump Cube Map", DumpCubeMap},
                   {"Memory Card Test Bed...", MemoryCardTestBedOpen}};
    for (const auto& b : buttons) EdUiAddItem(w, EdUiItemNew(0, EdUiStandardColours, 0, 0, b.callback, b.label));
}

// --- Descriptor slots ---

// The records and the edits stay: the level start clears them, not the opening of the editors.
void Open() {
    EditorMarkerMaterial(0);
    EditorMarkerMaterial(1);
    // Built only when missing, so a repeated Open doesn't make a second window.
    if (!AnimEditor.options) OptionsBuild();
}

void CloseWindow() {
    if (AnimEditor.options) EdUiDelete(AnimEditor.options);
    AnimEditor.options = nullptr;
    // The menu can point at the window just deleted, so it must be cleared along with options or
    // the next update would use freed memory.
    AnimEditor.menu = nullptr;
}

// Each entry starts with nothing selected, both modes off and no held record. The records
// themselves are untouched.
void Enter() {
    AnimEditor.object = AnimEditor.record = -1;
    AnimEditor.particle = AnimEditor.sound = -1;
    AnimEditor.chosenParticle = AnimEditor.chosenSound = -1;
    AnimEditor.particleMode = AnimEditor.soundMode = 0;
    AnimEditor.menu = nullptr;
    AnimParamsHeldRecord = -1;
    EditorCursorStart();
    // The pages are shared, so they must be pointed at this editor's fields before any of its
    // windows opens.
    SceneryPagesUse(&HOOKS);
}

// Releases the held record, so an object kept still for editing isn't left that way outside the
// editor.
void Leave() { AnimParamsHeldRecord = -1; }

// Returns 1 only when start is pressed during plain editing; with the dump running or a window
// open, start is not looked at here.
int Update(float frameTime, const ZePad* pad) {
    if (AnimEditor.cubeCounter > 0) {
        AnimEditCubeMapStep();
        return 0;
    }
    if (AnimEditor.menu) {
        EdUiUpdate(AnimEditor.menu, frameTime, pad);
        return 0;
    }
    AnimEditInput(pad, frameTime);
    // The input may just have opened the window, in which case the selection checks and start wait
    // for a later update.
    if (AnimEditor.menu || AnimEditor.cubeCounter > 0) return 0;
    // The positive step only repairs the index of the current mode, for example after a removal by
    // triangle or in a window.
    if (AnimEditor.particleMode)
        AnimEditParticleStep(1.0f);
    else if (AnimEditor.soundMode)
        AnimEditSoundStep(1.0f);
    else
        AnimEditObjectStep(1.0f);
    if (pad && (pad->pressed & ZE_PAD_START)) {
        AnimEditor.particleMode = 0;
        AnimParamsHeldRecord = -1;
        return 1;
    }
    return 0;
}

void Marker(const ZeVec3& at, float size, uint32_t colour, int material) {
    ZeDrawMarker3d(at.x, at.y, at.z, size, size, size, 0, 0, 0, 0, 0, colour, EditorMarkerMaterial(material));
}

// The matrix keeps its translation in the fourth row.
ZeVec3 Translation(const ZeMtx& m) { return ZeVec3{m.m[3][0], m.m[3][1], m.m[3][2]}; }

// Draws each attachment at its place in the world, with a line from the object's origin showing
// what it belongs to. A highlighted index of -1 matches none, so all are white.
void DrawAttachments(const ZeVec3* offsets, int count, int highlighted) {
    const ZeGScnInstAnim* entry = AnimParamsObject(AnimEditor.record);
    if (!entry) return;
    const ZeVec3 origin = Translation(entry->matrix);
    for (int i = 0; i < count; ++i) {
        ZeVec3 at;
        ZeVec3MtxTransform(&at, &offsets[i], &entry->matrix);
        const uint32_t colour = i == highlighted ? YELLOW : WHITE;
        Marker(at, 0.2f, colour, 0);
        // Zeroed first, since only the position and colour of each end are set below.
        ZeVtxTC1 line[2] = {};
        line[0].position = origin;
        line[1].position = at;
        line[0].colour = line[1].colour = colour;
        ZeRndrLine3d(line, EditorMarkerMaterial(0), nullptr);
    }
}

void Draw() {
    if (AnimEditor.cubeCounter > 0) return;  // the faces show the world alone
    ParticlePositionerOverlayDraw();
    AnimEditDrawObjects();
    ZeGScn* scene = AnimParamsCurrentScene();
    // Checked against the count again because drawing also happens while a window is open, when
    // the update skips the selection checks.
    if (AnimEditor.object >= 0 && scene && AnimEditor.object < scene->instanceAnimCount) {
        const ZeGScnInstAnim& entry = scene->instanceAnims.get()[AnimEditor.object];
        // A mode outranks the record: green for particles, blue for sounds, then white with a
        // record and grey without.
        const uint32_t colour = AnimEditor.particleMode ? GREEN
                                : AnimEditor.soundMode  ? BLUE
                                : AnimEditor.record >= 0 ? WHITE
                                                         : GREY;
        Marker(Translation(entry.matrix), 0.5f, colour, 1);
    }
    EditorCursorDraw(EditorMarkerMaterial(1), WHITE);
    if (AnimEditor.particleMode) AnimEditDrawParticles();
    if (AnimEditor.soundMode) AnimEditDrawSounds();
    // Drawn last, after the markers and the cursor.
    if (AnimEditor.menu) {
        ZeFontSetSize(12, 12);
        EdUiDraw(AnimEditor.menu);
    }
}

}  // namespace

// The slots are positional. Open and CloseWindow own the window's lifetime, while Enter and Leave
// only set and release the editing state.
EditorDef AnimEditorDef = {nullptr, nullptr, "Anim Editor", Open,   CloseWindow, Enter,
                           Leave,   nullptr, EditorTag("anim"), Update, Draw};

// White marks objects that have a record and grey those without, so the ones still to be set up
// stand out. The loop's test also covers a null scene.
void AnimEditDrawObjects() {
    ZeGScn* scene = AnimParamsCurrentScene();
    for (int i = 0; scene && scene->instanceAnims && i < scene->instanceAnimCount; ++i)
        Marker(Translation(scene->instanceAnims.get()[i].matrix), 0.3f, AnimParamsFind(i) >= 0 ? WHITE : GREY, 0);
}

void AnimEditDrawParticles() {
    if (AnimEditor.record < 0) return;
    const SceneryAttachments& set = AnimParamsTable[AnimEditor.record].attachments;
    DrawAttachments(set.particleOffsets, set.particleCount, AnimEditor.particle);
}

void AnimEditDrawSounds() {
    if (AnimEditor.record < 0) return;
    const SceneryAttachments& set = AnimParamsTable[AnimEditor.record].attachments;
    DrawAttachments(set.soundOffsets, set.soundCount, AnimEditor.sound);
}

void AnimEditCubeMapBegin(int) {
    // The camera is made once and kept for later dumps. If it can't be made, the view changes do
    // nothing but the countdown still runs.
    if (!AnimEditor.dumpCamera) {
        AnimEditor.dumpCamera = ZeCameraNew();
        if (AnimEditor.dumpCamera) {
            AnimEditor.dumpCamera->fov = DUMP_FOV;
            AnimEditor.dumpCamera->aspect = DUMP_ASPECT;
        }
    }
    // Must be read before the dump camera is made current, or the last step would put back the
    // dump camera instead of the user's.
    AnimEditor.keptCamera = ZeCameraSelected();
    ScreenshotSavedPause = GamePaused;
    AnimEditSetViewAngles(0, 0);
}

void AnimEditSetViewAngles(int a, int b) {
    ZeCamera* camera = AnimEditor.dumpCamera;
    if (!camera) return;
    // Built from identity each time, so the angles are absolute and turns don't add up. The
    // translation comes after the rotations, so the camera turns on the spot at the cursor.
    ZeMtxIdentity(&camera->matrix);
    ZeMtxRotateA(&camera->matrix, ZeAngle(a));
    ZeMtxRotateB(&camera->matrix, ZeAngle(b));
    ZeVec3 at;
    EditorCursorGet(&at);
    ZeMtxTranslate(&camera->matrix, &at);
    // Setting the selected camera again makes the new matrix take effect; a camera not yet in use
    // needs only the matrix.
    if (ZeCameraSelected() == camera) ZeCameraSet(camera);
}

void AnimEditCubeMapStep() {
    const int c = AnimEditor.cubeCounter;
    if (c <= 0) return;
    // The six faces: each view is turned five frames before its face is taken.
    struct Turn {
        int counter, a, b;
    };
    // Together with the view set at 60, these are four quarter turns of one angle and two of the
    // other, so each axis direction is seen once.
    static const Turn turns[] = {{50, 0, 0xc000}, {40, 0xc000, 0}, {30, 0x4000, 0}, {20, 0, 0}, {10, 0, 0x8000}};
    if (c == CUBE_FRAMES) {
        AnimEditCubeMapBegin(0);
        if (AnimEditor.dumpCamera) ZeCameraSetCurrent(AnimEditor.dumpCamera);
        AnimEditSetViewAngles(0, 0x4000);
    }
    for (const Turn& t : turns)
        if (c == t.counter) AnimEditSetViewAngles(t.a, t.b);
    // Requests a face at 55, 45, 35, 25, 15 and 5, numbered 11 to 16: at 45 the value is 11 + 10 /
    // 10 = 12.
    if (c % 10 == 5 && c <= 55 && AnimEditor.facePointer) *AnimEditor.facePointer = 11 + (55 - c) / 10;
    // The last face is requested at 5, so the dump camera stays in use for four more updates
    // before the switch back.
    if (c == 1) {
        // The record found at the start, not the engine's default one.
        ZeCameraSetCurrent(AnimEditor.keptCamera);
        AnimEditor.keptCamera = nullptr;
    }
    // Lowered last, so every test above sees the same count. At 0 the next update goes back to
    // normal editing.
    --AnimEditor.cubeCounter;
}
