// GHG models (".ghg"): the loader and the model operations. The model record (ZeHGobj, 180 bytes,
// stored in model images and used in place) and the records inside a model image (joints, locators,
// layers, the 16-byte record list) are declared with the render queue that reads them (zerndrrec.h).
//
// A ".ghg" file is one image whose references are byte offsets from its start; the loader reads it
// whole into the caller's buffer, builds the record behind it and turns every offset into a reference.
// Every count, offset and index is checked against the loaded bytes first: a bad file is reported and
// gives no model, with the caller's cursor left where it was and nothing registered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/core/zeptr32.h"
#include "engine/render/zerndrrec.h"

struct ZeGobj;
struct ZeMtl;
struct ZeTexAnimSet;

// ---------------------------------------------------------------------------------------------------
// Loading and the model operations.

// The file at the cursor (up to end), the record behind it; null (cursor unchanged) when nothing loaded
// or the file is bad.
ZeHGobj* ZeGHGLoad(const char* name, uint8_t** cursor, uint8_t* end);
// Builds the record for the image at image (its bytes up to imageEnd) at the 16-aligned *cursor.
ZeHGobj* ZeGHGReadEx(uint8_t* image, uint8_t* imageEnd, uint8_t** cursor, uint8_t* end);
// 1 when the file opens, is at least 8 bytes long and its second int is "ZE20".
int ZeGHGFileTest(const char* name);
// The model-load entry of the character interface: the ".hgp" image beside the ".ghg" name when it
// exists, else ZeGHGLoad.
ZeHGobj* ZeHGobjLoad(const char* name, uint8_t** cursor, uint8_t* end);
// The locator's matrix: its own when unattached, else times its joint's matrix.
void ZeHGobjLocatorMatrix(const ZeHGobj* model, int locator, const ZeMtx* joints, ZeMtx* out);
// Attached: locator x joint x B; unattached: locator x A.
void ZeHGobjLocatorWorldMatrix(const ZeHGobj* model, int locator, const ZeMtx* a, const ZeMtx* joints, ZeMtx* out,
                               const ZeMtx* b);
// A copy in engine memory whose tables, objects and texture-animation sets can change apart from the
// source (the materials are shared; the source gives up its material table). Free it with
// ZeHGobjFreeDuplicate.
ZeHGobj* ZeHGobjDuplicate(ZeHGobj* model);
void ZeHGobjFreeDuplicate(ZeHGobj* copy);
// Unlinks the model's materials, stops and unregisters its texture-animation sets, releases its
// buffers, tangent streams and textures and, for an image model, frees its record and block.
void ZeHGobjRelease(ZeHGobj* model);
