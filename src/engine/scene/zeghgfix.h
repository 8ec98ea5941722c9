// The model record's fix-up, shared by the ".ghg" loader and the ".hgp" image reader (not for other
// modules).
#pragma once

#include <cstdint>

struct ZeGobj;
struct ZeHGobj;
struct ZeImageSpan;

// How a model's primitive blocks are laid out: GHG files put them back to back behind their geometry
// (the word at 48 a flag); images give offsets for the list, each block's next and its index array.
enum ZeModelLayout { ZE_MODEL_GHG, ZE_MODEL_IMAGE };

// Fixes the record's offset fields (they hold offsets of the image on entry), every layer and every
// object reached, and checks joints, locators and chains. 0 (reported) for a bad image.
int ZeModelFixRecord(ZeImageSpan* image, ZeHGobj* model, ZeModelLayout layout);
// Calls visit for every object of the model's layers (first per-joint array, second, first single
// object, second single object, layer by layer) and the objects of their level-of-detail chains,
// each once.
void ZeModelVisitObjects(ZeHGobj* model, void (*visit)(ZeGobj* object, void* context), void* context);
// The model's texture-animation sets: ids, names (offsets from base), materials and script
// instances (at the cursor, or engine memory without one); chained and registered.
int ZeModelSetupTexAnims(ZeImageSpan* image, ZeHGobj* model, uint8_t** cursor, uint8_t* end);
// Releases what the model holds outside its memory (materials, sets, tangent streams, buffers, textures).
void ZeModelReleaseHeld(ZeHGobj* model);
