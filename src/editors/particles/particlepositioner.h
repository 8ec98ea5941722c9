// The "Particle Positioner" mode (tag "ptlp"): edits the particle effect types and their placements in a
// running level. The pad moves a cursor and places, picks, moves, copies, turns and deletes placements
// (particleinput.cpp); triangle opens the Options window, whose pages change the lists (this module) and the
// selected placement's type and settings (particleemitpages.cpp, particlelookpages.cpp). Main thread.
#pragma once

#include <cstdint>

#include "editors/particles/particleoverlay.h"
#include "editors/toolkit/editors.h"
#include "engine/core/VuMath.h"

struct EdUiWindow;
struct EdUiItem;
struct ZePad;
struct ZeMtl;

enum ParticleDpadMode {
    PARTICLE_DPAD_EMITTER_ROTATE = 0,
    PARTICLE_DPAD_GRAVITY_ROTATE = 1,
    PARTICLE_DPAD_OFFSET = 2,
    PARTICLE_DPAD_REFLECTIONS = 3,
};

struct ParticlePositionerState {
    int32_t selected;     // placement index, -1 none; otherwise always a used record
    int32_t currentType;  // type index the list operations act on, -1 none
    uint8_t listKind;     // the Effect List: 0 General, 1 Level, 5 Char
    int32_t clipboard;    // the type cut from its list, -1 none
    ZeVec3 cursor;
    int32_t dpadMode;     // ParticleDpadMode
    int32_t infoStyle;    // 0 "Normal", 1 "Co-ordinates"
    int32_t snap;
    int32_t viewPointPending;
    int32_t frameCounter;
    int32_t superScale;   // 1 to 100
    float scaleFactor;
    int32_t xzLock;
    float dpadTimer;      // the held d-pad's repeat
    EdUiWindow* current;  // the window chain taking the pad, null while the mode has it
    EdUiWindow* options;
    EdUiWindow* genCode;
};
extern ParticlePositionerState ParticlePositioner;
extern EditorDef ParticlePositionerDef;

// The descriptor's routines.
void ParticlePositionerOpen();
void ParticlePositionerCloseWindow();
void ParticlePositionerEnter();
int ParticlePositionerUpdate(float frameTime, const ZePad* pad);
void ParticlePositionerDraw();
// The pad while no window is open (particleinput.cpp).
void ParticlePositionerInput(const ZePad* pad, float frameTime);

// The two marker materials (0 depth-tested, 1 drawn through walls), made once for the run.
ZeMtl* ParticleMarkerMaterial(int which);

// --- List operations on the tables ---

// The Level list's slot: the played world's, or, when it has none, the lowest free Level slot, which
// the world then names as its own. -1 when every Level slot is taken (reported).
int ParticleLevelSlot();
// The slot the types of a list kind go into (General, Char, or the Level list's); -1 for none.
int ParticleListKindSlot(int kind);
// Add Effect: a copy of the template named "New<i>" in the lowest free entry, in the current list. The
// new type index, or -1 when the table is full.
int ParticleTypeNew();
// Copy Effect: a copy of the current type, its name cut to 12 characters and followed by its entry's
// number in 3 columns; no attached emitters. -1 without a current type or with the table full.
int ParticleTypeCopy();
// Deletes a type (ParticleTypeFree); the current type and the clipboard forget it.
void ParticleTypeDelete(int type);
// Names the type and the placements bound to it (at most 15 characters, zero-padded).
void ParticleTypeNameSet(int type, const char* name);
// 1 when another type in use has the name.
int ParticleTypeNameTaken(int type, const char* name);
// The clipboard: the current type cut (its list 4), pasted into the current list, or deleted.
void ParticleTypeCut();
void ParticleTypePaste();
void ParticleClipboardEmpty();
// Frees every used placement whose type is missing.
void ParticleOrphansDelete();
// Releases the live placement emitters and restarts every placement.
void ParticlePlacementsReset();
// The Effect List choice: a new kind makes the lowest type of that list current.
void ParticleEffectListSet(int kind);
// The Data Menu's save item of the current list, and "Load all from file"; both clear the current type
// where the reload restarts the placements.
void ParticleEditorSave();
void ParticleEditorLoadAll();
// A placement of the current type at the point (snapped when snap is on), selected. The index, or -1 (no
// current type, no Level slot or a full table; one log line).
int ParticlePlacementAdd(const ZeVec3* point);
// A copy of a used placement at the point (snapped when snap is on). The index, or -1.
int ParticlePlacementCopy(int from, const ZeVec3* point);
// Moves a used placement and its emitter to the point (snapped when snap is on).
void ParticlePlacementMove(int index, const ZeVec3* point);
// The used placement nearest the point within 2 units, or -1.
int ParticlePlacementNearest(const ZeVec3* point);
// The d-pad's step on a placement by dpad mode (direction: ZE_PAD_LEFT, RIGHT, UP or DOWN).
void ParticlePlacementNudge(int index, int direction);
// The live placement emitters and the particles they hold (the info box).
void ParticleLiveCounts(int* emitters, int* particles);

// --- Shared by the setting pages ---

// Releases the live emitters of the type's placements and makes them again as a restart does (the slot's
// active flag untouched): the Glass and draw-flag changes, which move the type to another draw list.
void ParticleTypeEmittersRemake(int type);
// The window pointer of a page item's window, cleared so the pad returns to the mode.
void ParticleCurrentWindowClear();
