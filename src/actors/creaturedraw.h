// Placing and drawing the characters: each object's world, ground and reflection matrices and its portal
// visibility, the model draw with its weapons and vehicle models, the blob-shadow probes, and the level's
// vehicle models.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct GameObject;
struct WorldInfo;

// The world matrix of an object: a uniform scale by scale, the rotations of its rotation order (orders
// above 5 as 2), the control record's extra angles, moved to point (orders 0 to 4).
void CreatureMatrixBuild(const GameObject* object, const ZeVec3* point, ZeMtx* out);
// The reflection of matrix about the plane y = reflectY: -> 1 when built.
int CreatureReflectionBuild(const ZeMtx* matrix, int kind, float reflectY, ZeMtx* out);
// Draws the object's weapons (the reflected copy too with the reflection flag).
void CharacterWeaponsDraw(GameObject* object, int reflection);
// The weapon pieces of a type in a weapon slot: the handle and its glow, then for a blade its four pieces (the
// last two only while the blade is lit; none for a dead character). -> count.
int CharacterWeaponPieces(const GameObject* object, int weaponSlot, int pieces[6]);
void LevelVehicleModelsRelease(struct WorldInfo* world);
// A level's vehicle model: the model loaded into the world's memory, drawn for the vehicle types.
struct ZeHGobj;
struct VehicleModel {
    ZeHGobj* model;
    int32_t flag;  // the level flag bit it was loaded for
};
// The level loader's vehicle model step: loads the model into the world's memory and stores its record
// in *record (null when the load fails). Touches only the record and the memory, so it may run on the
// loading thread. -> 1 when loaded.
int LevelVehicleModelLoad(uint8_t** cursor, uint8_t* end, VehicleModel** record, const char* modelName, int flag);
// The world's vehicle slot of a type (27, 36, 56, 57 and 121, 90), -1 for other types.
int LevelVehicleSlotOf(int type);
