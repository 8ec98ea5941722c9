// The "Object Editor" mode (tag "objt"): edits the editable animated objects in a running level. The pad
// moves a cursor; objects, waypoints and attachments are made, picked, moved and removed at it; the
// options window (square) holds the pages of settings and the save and load. The objects keep moving in
// the game whether or not the mode is active. Main thread.
#pragma once

#include <cstdint>

#include "editors/toolkit/editors.h"
#include "engine/core/VuMath.h"

struct EdUiWindow;
struct ZePad;

struct ObjectEditorState {
    int32_t selected;  // object slot, -1 none
    int32_t waypointMode, holdMode, particleMode, soundMode;
    int32_t waypoint, particle, sound;  // the highlighted entries, -1 none
    int32_t chosenParticle, chosenSound;  // what new attachments get, -1 none
    int32_t instance;                     // the scene instance new objects take, -1 none
    int32_t snapY, snapXZ;
    ZeVec3 snapPoint;
    EdUiWindow* menu;     // the window chain taking input, null while no menu is open
    EdUiWindow* options;
};
extern ObjectEditorState ObjectEditor;

// The free input of a frame without a menu: the cursor, the select chords (page modes, stepping through
// entries) and square for the menu.
void ObjectEditInput(const ZePad* pad, float frameTime);
// The page modes' inputs: cross adds or picks, circle held moves, triangle removes.
void ObjectEditObjectInput(const ZePad* pad);
void ObjectEditWaypointInput(const ZePad* pad);
void ObjectEditParticleInput(const ZePad* pad);
void ObjectEditSoundInput(const ZePad* pad);
// The selected object's sound attachment index gets the point relative to waypoint 0 as its offset.
void ObjectEditSetSoundOffset(int index, const ZeVec3* point);

// The drawings: every object's marker (red without a terrain body), the waypoints joined by lines, the
// attachments linked to their object; the highlighted entry yellow.
void ObjectEditDrawObjects();
void ObjectEditDrawWaypoints();
void ObjectEditDrawParticles();
void ObjectEditDrawSounds();
