// Cut scenes: the cut-scene camera's output that the game camera takes while a cut scene runs.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

// The cut-scene camera's matrix, and the word set when it holds a new one (the game camera clears it).
extern ZeMtx ZeGCutCameraMatrix;
extern int32_t ZeGCutCameraValid;
