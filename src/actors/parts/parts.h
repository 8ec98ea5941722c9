// Physical parts and the world effects: what the game flow calls each frame. The characters code
// builds them.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct PartSpawnDesc;
struct GameObject;

// One part slot: a model instance flying under gravity. The fields the game flow reads and writes, in
// the characters code's order; the characters code completes the record.
struct Part {
    ZeMtx matrix;  // orientation; the translation row is the position
    ZeMtx previousMatrix;
    ZeVec3 velocity;  // units per second
    ZeVec3 startPosition;
    float radius;
    float age;       // seconds since spawn
    float lifeLeft;  // seconds; 0 unlimited
    uint32_t flags;  // PARTF_*
    int16_t pitch, yaw;
    uint32_t state;      // PARTS_*
    void* object;        // the model drawn for the part, null none
    int16_t objectType;  // the global special slot of a pickup's model (220, 224, 232), -1 none
    GameObject* target;  // the character a collected pickup flies to
};

// Instance flags.
enum : uint32_t {
    PARTF_DIE_WHEN_STOPPED = 0x1,
    PARTF_SLOT_KEPT = 0x200,  // the slot cannot be stolen
};

// State bits.
enum : uint32_t {
    PARTS_ALIVE = 0x1,
    PARTS_DRAWN = 0x200,  // drawn this frame (a pickup drawn on screen is attracted)
    PARTS_DRAWN_ALSO = 0x400,
};

inline ZeVec3 PartPosition(const Part* part) {
    return {part->matrix.m[3][0], part->matrix.m[3][1], part->matrix.m[3][2]};
}
inline void PartSetPosition(Part* part, const ZeVec3& position) {
    part->matrix.m[3][0] = position.x;
    part->matrix.m[3][1] = position.y;
    part->matrix.m[3][2] = position.z;
}
// The live parts of an object type (the heart drops count theirs).
int PartCountOfType(int objectType);

void PartUpdate(float frameTime);
// keep: non-zero keeps off-screen parts (the game passes GamePaused).
void PartDraw(int keep);
Part* PartSpawn(const PartSpawnDesc* desc);
void PartKill(Part* part, int how);

struct RtlLightSet;
struct EffectList;
struct ZeVec3;
struct ZeMtx;

// A PART emitter type by name in a list slot, -1 when there is none.
int PartTypeFind(const char* name, int slot);
void PartDebrisSpawn(int type, const ZeVec3* position, int count);
// Spawns an effect of one of the world's effect lists.
void EffectSpawn(EffectList* list, int index, const ZeVec3* point);
struct RippleEffect;
// Spawns one ripple effect of the record at the ground-aligned matrix, as effect kind `kind`.
void RippleEffectSpawn(const ZeMtx* ground, const RippleEffect* ripple, int kind);
inline void WorldEffectSpawn(EffectList* list, int index, const ZeVec3* point) { EffectSpawn(list, index, point); }
// One effect particle of a kind at a position, turned by rotation, of a size, living lifetime seconds.
void EffectParticleSpawn(int kind, const ZeVec3* position, const ZeMtx* rotation, float size, float lifetime);
// Gives the part system the level's lights at a level start.
void PartLightHook(RtlLightSet* lights);
