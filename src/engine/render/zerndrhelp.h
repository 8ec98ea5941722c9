// Small render helpers for debugging views, editors and particle code: wire boxes and marker boxes drawn
// from 3D lines, the bounds of the camera marker shape, a box outcode test and the close of a DMA packet.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct ZeMtl;

// The box's 12 edges as lines at the matrix (or the world) in the colour (0xAABBGGRR), without a
// material, in one line list. Returns 1.
int ZeDrawWireBox(const ZeVec3* min, const ZeVec3* max, const ZeMtx* matrix, uint32_t colour);
// The box centre +- size / 2 with the material; the five values after the size are not used.
int ZeDrawMarker3d(float x, float y, float z, float sizeX, float sizeY, float sizeZ, float, float, float, float, float,
                   uint32_t colour, ZeMtl* material);

// The camera marker: the eight points of a small square behind the origin and a larger one ahead of it,
// scaled by size and placed by the marker matrix (the camera's, unless frozen); the marker size becomes
// size and the offset the bounds' centre less size / 2.
void ZeCameraMarkerBounds(const ZeVec3* size);
void ZeCameraMarkerSet(const ZeVec3* size, const ZeVec3* offset);
void ZeCameraMarkerFreeze(int frozen);
void ZeCameraMarkerSetMatrix(const ZeMtx* matrix);
void ZeCameraMarkerGet(ZeVec3* size, ZeVec3* offset);

// Outcode of p against the box: bit 0 x >= high, else bit 3 x <= low; bits 1 and 4 for y; 2 and 5 for z.
// A null argument is reported and gives 0.
int ZeBoxOutcode(const ZeVec3* p, const ZeVec3* high, const ZeVec3* low);

// Opens a DMA packet at start; its first 16 bits receive the packet's length in 16-byte units minus one
// when DmaTag_End closes it.
void DmaTag_Begin(void* start);
// Closes the open packet at end and returns end; without an open packet it reports and writes nothing.
void* DmaTag_End(void* end);
