// What the game flow calls of the in-game editors: the edited objects' per-frame hooks and the particle
// lists. The editors' issues build them.
#pragma once

#include <cstdint>

struct ZeGScn;

// 1.0 every frame that is not paused; 0.0 at a level start places the objects once.
void ObjectEditorObjectsUpdate(float step);
void AnimObjectsAttachmentsUpdate(float step);
// Empties the placement table and the list slots (start-up).
void ParticleListsReset();
// Loads one particle list file into a slot: -1 when it could not be loaded.
int ParticleListLoad(const char* path, int kind, ZeGScn* scene);
void ParticleListStart(int slot);
// The mode end's release of a slot's placements (the slot's types stay loaded).
void ParticlePlacementsRelease(int slot);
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
