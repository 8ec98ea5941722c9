// What the game flow calls of the in-game editors: the edited objects' per-frame hooks, the emitter sets,
// and the records of the editor modes.
#pragma once

#include <cstdint>

// 1.0 every frame that is not paused; 0.0 at a level start places the objects once.
void ObjectEditorObjectsUpdate(float step);
void AnimObjectsAttachmentsUpdate(float step);
void EmitterSetRelease(int set);
void EmitterSetLoad(int set);

struct ZePad;

// A mode's tag word from four characters ("objt"): the first character in the low byte.
constexpr uint32_t EditorTag(const char* text) {
    return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
           uint32_t(uint8_t(text[3])) << 24;
}

// An in-game editor mode: a list node of routines that the mode manager (edmode.h) calls and the engine's
// overlay draws through.
struct EditorDef {
    EditorDef* next;  // links, filled by the mode manager
    EditorDef* previous;
    const char* name;
    void (*open)();         // builds the mode's options window
    void (*closeWindow)();  // deletes it
    void (*enter)();        // resets the mode's state
    void (*leave)();        // or null
    void (*further)();      // or null; called after each update while the mode stays active
    uint32_t tag;           // four characters, the first in the low byte (EditorTag)
    // Returns 1 when start was pressed while the mode had no menu open (the mode is left), else 0.
    int (*update)(float frameTime, const ZePad* pad);
    void (*draw)();  // the mode's markers and open windows
};

// The five modes of the game, linked by EditorModesInit in this order.
extern EditorDef ObjectEditorDef;
extern EditorDef ParticlePositionerDef;
extern EditorDef AnimEditorDef;
extern EditorDef PartEditorDef;
extern EditorDef RtlEditorDef;
