// The Realtime Light Editor: an editor mode that edits the played world's light set in place: its lights
// (the run before the first of kind 0, as the engine reads them) in light mode and its fog volumes in fog
// mode, with markers, copy and paste, group copies, undo and redo of the lights, and the level's ".rtl"
// file saved and reloaded. The editor camera orbits the cursor. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/scene/rtl.h"

struct ZePad;
struct ZeCamera;

enum {
    RTL_UNDO_SLOTS = 32,  // a power of two
    RTL_EDIT_LIGHT_MODE = 0,
    RTL_EDIT_FOG_MODE = 1,
    RTL_SCHEME_BROSK = 0,
    RTL_SCHEME_GUNDO = 1,
};

struct RtlUndoSlot {
    RtlLight lights[RTL_LIGHTS];
    ZeVec3 cursor;
    int32_t selected;
    int32_t fog;
};

struct RtlEditState {
    RtlLightSet* set;   // the played world's, or null
    int32_t selected;   // a light of the run, -1 none
    int32_t fog;        // a fog volume, -1 none
    int32_t mode;       // RTL_EDIT_*_MODE
    ZeVec3 cursor;
    RtlLight clipboard;         // holds a light while its kind is not 0
    RtlFogVolume fogClipboard;  // holds a volume while its kind is not 0
    RtlLight before;            // the selected light when its properties window opened
    uint8_t hidden[9];          // per light kind: its markers hidden
    int32_t noZBuffer;
    int32_t nearClip;
    int32_t scheme;  // RTL_SCHEME_*
    int32_t menuOpen;
    int32_t deleteOpen;
    float blink;
    float yaw, pitch, distance;  // the editor camera's orbit of the cursor (radians, units)
    float repeat;                // the d-pad's repeat timer
    int32_t following;           // cross held with a selection
    // Undo.
    RtlUndoSlot* undo;  // RTL_UNDO_SLOTS, from the engine heap at the first open
    int32_t undoSlot;
    int32_t undoSteps;
    int32_t redoLimit;
    RtlLightSet* scratch;  // the reload's set
    ZeCamera* camera;      // the editor camera, made once
    ZeCamera* kept;        // the record selected when the mode opened
};
extern RtlEditState RtlEdit;

// The lights in use: the run before the first of kind 0.
int RtlLightsInUse(const RtlLightSet* set);
// The selected light of the run and the selected fog volume in use, or null.
RtlLight* RtlEditSelectedLight();
RtlFogVolume* RtlEditSelectedFog();
// A new light at the run's end (point, white, radius 2, fall-off 6, multiplier 1, pointing down, a fresh
// number) at the cursor, selected. -> its index, -1 when the set is full ("Light set full").
int RtlLightNew();
// Deletes a light of the run: the later ones move down one, the last is cleared; the selection follows.
void RtlLightDelete(int index);
// 1 when two lights differ in more than their animation (current colour, timer, blend duration, ramp)
// and their number.
int RtlLightChanged(const RtlLight* a, const RtlLight* b);
// Records an undo step: the lights, cursor and selections into the current slot, then on to the next;
// at most RTL_UNDO_SLOTS - 1 steps are kept and redo is cut to them.
void RtlUndoRecord();
void RtlUndo();
void RtlRedo();
// Saves the set to "<level path>.rtl" and shows the result.
void RtlEditSave();
// Reloads "<level path>.rtl" into a scratch set and copies it over the edited set only when it loaded.
void RtlEditLoad();
// A new fog sphere of radius 5 at the cursor in the first free record. -> its index, -1 when none is free.
int RtlFogNew();
// After a change of the lights' run: a world with a light group fetches its group again.
void RtlEditGroupRefresh();
// The light and fog modes' steps of the update.
void RtlEditLightStep(float frameTime, const ZePad* pad);
void RtlEditFogStep(float frameTime, const ZePad* pad);
// The near plane the draw gives the editor camera: the cursor's distance less 1 while "Near Clip At
// Cursor" is on, never below 0.15.
float RtlEditNearPlane();
// The light and fog markers (tests count their lines).
int RtlLightMarkersDraw();
int RtlFogMarkersDraw();
