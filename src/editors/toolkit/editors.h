// What the game flow calls of the in-game editors: the edited objects' per-frame hooks and the emitter
// sets. The editors' issues build them.
#pragma once

#include <cstdint>


// 1.0 every frame that is not paused; 0.0 at a level start places the objects once.
void ObjectEditorObjectsUpdate(float step);
void AnimObjectsAttachmentsUpdate(float step);
void EmitterSetRelease(int set);
void EmitterSetLoad(int set);

// An in-game editor mode: a list node of callbacks that the engine's overlay draws through.
struct EditorDef {
    EditorDef* next;
    EditorDef* previous;
    const char* name;
    void (*open)();
    void (*closeWindow)();
    void (*enter)();
    void (*leave)();
    void (*further)();
    uint32_t tag;  // four characters, the first in the low byte
    int (*update)(float frameTime, void* pad);
    void (*draw)();
};

struct EdUiWindow;
// Draws the open editor windows from the toolkit's root window.
void EdUiDraw(EdUiWindow* window);
