// What the game flow calls of the in-game editors: the edited objects' per-frame hooks and the particle
// lists. The editors' issues build them.
#pragma once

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
