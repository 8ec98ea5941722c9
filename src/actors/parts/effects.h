// The world's effects: named lists of debris types that game code starts by index at a point (the
// effect lists, the explosion list, the explosion and level debris lists of a world), and single effect
// particles of a kind.
#pragma once

#include <cstdint>

struct ZeMtx;
struct ZeVec3;

enum {
    EFFECT_LIST_SIZE = 64,  // the game starts effects up to index 57
    EFFECT_NAME_SIZE = 32,  // with the terminating zero
    EXPLOSION_KINDS = 32,   // the explosion list's kinds
    EXPLOSION_KIND_DEFAULT = 31,
};

struct EffectEntry {
    char name[EFFECT_NAME_SIZE];
    int32_t debrisType;  // -1 none
};

// One list: entries 0 to count - 1.
struct EffectList {
    int32_t count;
    EffectEntry entries[EFFECT_LIST_SIZE];
};

// Fills the list from a null-ended table of names, each resolved to a debris type (-1 when none has the
// name). Names past EFFECT_LIST_SIZE are reported and left out. -> the entries filled.
int EffectListBuild(EffectList* list, const char* const* names);
// Emits the debris type of an entry once at the point; a null list, an index outside it or type -1:
// nothing.
void EffectSpawn(EffectList* list, int index, const ZeVec3* point);
inline void WorldEffectSpawn(EffectList* list, int index, const ZeVec3* point) { EffectSpawn(list, index, point); }
// Fills the list with the EXPLOSION_KINDS explosion kinds, each resolved to the debris type of its name.
// -> the entries filled.
int ExplosionListBuild(EffectList* list);
// An explosion kind of the world's explosion list by name (case ignored), -1 when there is none.
int ExplosionKindFind(const EffectList* list, const char* name);
// The same for a debris list's kind.
void LevelDebrisEmit(EffectList* list, int kind, const ZeVec3* point);
// One particle of the debris type "particle_<kind>" at the position, its emission turned by rotation
// (null none). Size and lifetime are the type's.
void EffectParticleSpawn(int kind, const ZeVec3* position, const ZeMtx* rotation, float size, float lifetime);

// Fills the world's effect lists (effects, effects2, explosions, explosion debris, level debris) in its
// memory, each from its table of placeholder names; a list without room stays null. Called once the
// level's particle list has loaded, whose debris types the names find.
void WorldEffectListsBuild(struct WorldInfo* world);

// Forgets the particle kinds looked up (the mode end: the next mode looks them up again).
void EffectParticleKindsForget();

struct RippleEffect;
// Spawns one ripple effect of the record at the ground-aligned matrix, as effect kind `kind`.
void RippleEffectSpawn(const ZeMtx* ground, const RippleEffect* ripple, int kind);
