// The effects' descriptors: one per (GPU level, effect id) that a level creates. Levels 1 to 4 share one
// descriptor per id; level 0 has twelve of its own (fixed-function passes and simple vertex programs).
// They are built from a few GLSL family sources (zeeffectglsl.cpp) with switches, and each declares the
// parameter semantics and techniques of its family.
#pragma once

#include "platform/d3dx9.h"

// The descriptor of the id at the level, or null when the level does not create the id.
const PlatEffectDesc* ZeEffectDescriptor(int level, int id);

// The family sources (zeeffectglsl.cpp).
extern const char* const ZeFxFamilyVertex;
extern const char* const ZeFxFamilyPixel;
extern const char* const ZeFxLevel0Vertex;
extern const char* const ZeFxGlassVertex;
extern const char* const ZeFxGlassPixel;
extern const char* const ZeFxQuadVertex;
extern const char* const ZeFxBloomPixel;
extern const char* const ZeFxToneMapPixel;
