// Shock waves: four slots of growing spheres or rings that hurt and push the characters they reach. The
// frame update advances them; a thrown force object's landing starts one.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct GameObject;
struct ShockWave;

enum { SHOCK_WAVE_SLOTS = 4 };

typedef void (*ShockWaveCallback)(ShockWave* wave);

struct ShockWave {
    uint64_t hitMask;   // bit n: the object of index n was hit by this wave
    GameObject* owner;  // null none
    ShockWaveCallback callback;
    ZeVec3 centre;
    float radius;    // at full size
    float time;      // seconds since the start
    float duration;  // seconds to full size
    uint16_t ringAngle;
    uint8_t ringEffect;  // index in the world's effect list
    uint8_t knockback;   // non-zero: pushes characters away
};

// The slots (SHOCK_WAVE_SLOTS).
ShockWave* ShockWaveSlots();
// Starts a wave in a finished or unused slot. -> the slot, or -1 (reported) when all four are busy.
int ShockWaveStart(GameObject* owner, ShockWaveCallback callback, const ZeVec3* centre, float radius, float duration,
                   int ringAngle, int ringEffect, int knockback);
// The per-frame update of the four slots.
void TimedRampSlotsUpdate();
// The two wave tests: a growing ring that hits the owner's opponents, and a growing sphere.
void ShockWaveRingHit(ShockWave* wave);
void ShockWaveHit(ShockWave* wave);
// The wave's current radius: radius x time / duration.
float ShockWaveRadius(const ShockWave* wave);
// Empties the four slots (each level start).
void ShockWavesReset();
