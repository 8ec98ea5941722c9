// The PART Editor: an editor mode over the running level that places, selects, copies, turns and frees
// PART emitters with the pad, and edits the current emitter type through its pages (partpages.h). The
// General list is file slot 0; the Level list is the played world's slot. Main thread.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct ZePad;
struct EdUiWindow;

struct PartEditorState {
    int32_t type;      // the current type, -1 none
    int32_t selected;  // the selected emitter, -1 none
    int32_t second;    // the emitter nearest the edit position within 2.0, -1 none
    ZeVec3 position;   // the edit position
    int32_t firstEntry;
    int32_t blink;          // advanced by 5 an update
    int32_t instanceScene;  // the scene the instance pages list: 0 World, 1 Things
    int32_t debrisSlot;     // 0 trail 1, 1 trail 2, 2 emitter, 3 impact, 4 die
    int32_t debrisList;     // 0 General, 1 Level
    int32_t trail;          // 0 or 1
    int32_t sound;          // 0 to 3
    int32_t superScale;     // SS: multiplies the sliders' ranges, 1 to 100
    float frameTime;        // of the update running
    float repeat;           // the d-pad's repeat timer: <0 idle
    uint32_t markerColour;  // 0xAABBGGRR
    EdUiWindow* options;    // the options window while it is open
};
extern PartEditorState PartEditor;

enum {
    PART_EDITOR_DEAD_ZONE = 32,
    PART_EDITOR_TURN = 1024,
};

// The current type's record, or null.
struct PartEmitterType* PartEditorType();
// The Level list's slot: the played world's, else (make = 1) the lowest free slot of 1 to 7 made in use,
// enabled and the world's, kept in the world's emitterSet. -> the slot, -1 (none free: reported).
int PartEditorLevelSlot(int make);
// Prepares a type record just taken: cleared, the null instance, life 3, emitter velocity 2, gravity -10,
// 2 emits a second, bounce 0.75, on and off times 1, in use.
void PartTypeInit(int index);
// The pad while no window is open: the edit position, selecting, placing, copying, freeing and turning.
void PartEditorControl(const ZePad* pad);
// The current type and the selections kept to records in use; the second selection found again.
void PartEditorRefresh(float unused);
// After a load: the pages closed, the type and both selections -1.
void PartEditorLoaded();
// Emitter markers and the cursor with its information line.
void PartEditorMarkersDraw();
void PartEditorCursorDraw();
// The markers' colour from three components (below 0 -> 0, above 1 -> 255, NaN -> 0).
void PartEditorColourSet(const float* rgb);

// Moves a point over the ground with the left stick along the camera's facing and right (dead zone 32),
// at speed units a second (4 x speed with R2), and down / up with L1 / R1 at 2 units a second.
void EditorGroundMove(ZeVec3* point, const ZePad* pad, float frameTime, float speed);
// The d-pad's repeat: the directions to act on this frame (first press, then after 1/3 s every 1/6 s).
int EditorPadRepeat(float* timer, const ZePad* pad, float frameTime);
