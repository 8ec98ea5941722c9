// The creature update: the per-frame step of every living character and creature (moves it through the
// world with collision and ground probing, applies its surfaces, runs its type's control and animation
// routines and advances its animation), and the ground step and placement it shares.
#pragma once

#include <cstdint>

struct GameObject;

// The surface table: rows 0 to 29 the ground kinds, 30 to 36 the special surface kinds 0 to 6.
struct SurfaceType {
    float speed;
    int16_t effect;  // -1 none
    uint16_t flags;  // SURFACEF_*
};
enum : uint16_t {
    SURFACEF_DEADLY = 0x1,
    SURFACEF_CONVEYOR = 0x2,  // level 66's belt carries what stands on it
    SURFACEF_DEADLY_BELOW = 0x40,
    SURFACEF_REFLECTIVE = 0x80,  // the ground mirrors what stands on it
    SURFACEF_HURTING = 0x100,
};
enum { SURFACE_GROUND_KINDS = 30, SURFACE_SPECIAL_KINDS = 7, SURFACE_TYPE_ROWS = 37 };
extern const SurfaceType SurfaceTypeTable[SURFACE_TYPE_ROWS];
// A ground kind's row (a kind outside 0 to 29 reads row 0).
const SurfaceType& SurfaceGroundKind(int kind);
// A special surface kind's row, null outside 0 to 6.
const SurfaceType* SurfaceSpecialKind(int kind);

// Level values no record holds: set by the level logic; CreatureLevelReset gives their start values.
struct CreatureLevelValues {
    int32_t stayOnGround;    // an object over no ground is put back to its last x and z
    float danger;            // in level kind 3 from 1.0 every contact is deadly
    float reflectionHeight;  // reflections only under it
    int32_t animSwitch;      // at rest, the type's animation speed instead of the pad's
    int32_t specialSpeed;    // a player moves above its type's special speed rather than its walk speed
    float thrustRate;        // the debris a second of type 7's thrusters
    int32_t splashType;      // the debris type of a character sinking in a special surface, -1 none
};
extern CreatureLevelValues CreatureLevel;
// At each level start: the switches 0, no reflection height (the largest float), the thrust rate 30 a
// second, and the splash type the particle list's type of the content's splash name.
void CreatureLevelReset();

void CreatureUpdate(GameObject* object);
// The terrain faces that stop the object's moves, as a collision mask: 0x20, or 0 (only the faces that stop
// every mover) for types with flag bit 4.
uint8_t CreatureTerrainMask(const GameObject* object);
// Stores the ground under the object: groundY, the normal and kind of the last probe, groundPlatform;
// the level's collision surface holding it (surfaceKind, surfaceY; none: 2,000,000.0), and, on a ground
// kind with the reflective bit, the reflecting plane at the ground's height (reflectKind 1, reflectY).
void GameObjectGroundSet(GameObject* object, int found, float height);
// The landing step (nothing beyond the landing sound yet).
void CharacterLand(GameObject* object, const float* at);
