// Scene files and scene loading.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/core/zeptr32.h"

void ZeGScnModuleReset(int value);
void ZeGScnAnimate(float frames);

// A scene instance (80 bytes, used in place): its matrix, the index of its scene object, its flags
// (bit 0 shown, bit 1 visible this frame, bits 2 and 3 visibility enables, bits 10 and 11 the reflection
// brackets), an override matrix and the transform mode (0: the instance matrix).
// pending: the scene reader fills it; the render queue's instance walk reads it.
struct ZeGScnInst {
    ZeMtx matrix;
    uint16_t object;
    uint16_t unused66;
    uint32_t flags;
    ZePtr32<ZeMtx> overrideMatrix;
    uint16_t transformMode;
    uint8_t unused78[2];
};
static_assert(sizeof(ZeGScnInst) == 80, "a scene instance is 80 bytes");
static_assert(offsetof(ZeGScnInst, object) == 64 && offsetof(ZeGScnInst, flags) == 68 &&
                  offsetof(ZeGScnInst, overrideMatrix) == 72 && offsetof(ZeGScnInst, transformMode) == 76,
              "scene instance fields");
