/*
 * Draws wire boxes as line lists, works out an axis-aligned placement for a fixed eight-point
 * shape carried by the camera matrix, classifies points against a box and stamps a packet with its
 * length. The marker functions share a stored size, offset, matrix and freeze flag, so a getter
 * sees whichever of the bounds calculation or the direct setter ran last. The packet pair shares
 * one start pointer, so packets cannot nest.
 */
#include "engine/render/zerndrhelp.h"

#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/render/zecamera.h"
#include "engine/render/zegeom.h"
#include "engine/render/zerndritem.h"

namespace {

const ZeVec3 kMarkerShape[8] = {{-0.2f, -0.2f, -0.05f}, {0.2f, -0.2f, -0.05f}, {-0.2f, 0.2f, -0.05f},
                                {0.2f, 0.2f, -0.05f},   {-0.5f, -0.5f, 0.8f},  {0.5f, -0.5f, 0.8f},
                                {-0.5f, 0.5f, 0.8f},    {0.5f, 0.5f, 0.8f}};
ZeVec3 s_markerSize;
ZeVec3 s_markerOffset;
ZeMtx s_markerMatrix;
int s_markerFrozen;

uint8_t* s_packetStart;

int DrawBox(const ZeVec3& lo, const ZeVec3& hi, const ZeMtx* matrix, uint32_t colour, const ZeMtl* material) {
    // Corners 0-3 the bottom face (y = min), 4-7 the top face, in the same order around.
    ZeVec3 corners[8];
    for (int top = 0; top < 2; ++top) {
        const float y = top ? hi.y : lo.y;
        corners[4 * top + 0] = {lo.x, y, lo.z};
        corners[4 * top + 1] = {hi.x, y, lo.z};
        corners[4 * top + 2] = {hi.x, y, hi.z};
        corners[4 * top + 3] = {lo.x, y, hi.z};
    }
    // All eight corners are transformed, not just the two extremes, so a rotated box keeps its
    // orientation.
    if (matrix)
        for (ZeVec3& corner : corners) ZeVec3MtxTransform(&corner, &corner, matrix);
    // Four bottom edges, four top edges, then the uprights joining corner i to i + 4.
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    // The twelve edges in one line list: the states are set once a box, not once an edge.
    ZeVtxTC1 lines[24];
    for (int e = 0; e < 12; ++e)
        for (int end = 0; end < 2; ++end)
            lines[2 * e + end] = ZeVtxTC1{corners[kEdges[e][end]], {0.0f, 0.0f, 1.0f}, colour, 1.0f, 0.0f};
    ZeRndrLines3d(lines, 24, material);
    return 1;
}

}  // namespace

int ZeDrawWireBox(const ZeVec3* min, const ZeVec3* max, const ZeMtx* matrix, uint32_t colour) {
    if (!min || !max) return 0;
    return DrawBox(*min, *max, matrix, colour, nullptr);
}

// The position is the box's centre and the sizes are full extents: x 10 with sizeX 4 spans 8 to
// 12. The five unnamed floats are ignored.
int ZeDrawMarker3d(float x, float y, float z, float sizeX, float sizeY, float sizeZ, float, float, float, float, float,
                   uint32_t colour, ZeMtl* material) {
    const ZeVec3 lo{x - sizeX * 0.5f, y - sizeY * 0.5f, z - sizeZ * 0.5f};
    const ZeVec3 hi{x + sizeX * 0.5f, y + sizeY * 0.5f, z + sizeZ * 0.5f};
    return DrawBox(lo, hi, nullptr, colour, material);
}

void ZeCameraMarkerBounds(const ZeVec3* size) {
    if (!size) return;
    // While frozen, the stored matrix is kept; otherwise the camera's replaces it, including one
    // given to ZeCameraMarkerSetMatrix.
    if (!s_markerFrozen) ZeCameraGetMtx(&s_markerMatrix);
    ZeVec3 lo{}, hi{};
    for (int i = 0; i < 8; ++i) {
        const ZeVec3 scaled{kMarkerShape[i].x * size->x, kMarkerShape[i].y * size->y, kMarkerShape[i].z * size->z};
        ZeVec3 placed;
        ZeVec3MtxTransform(&placed, &scaled, &s_markerMatrix);
        // Seeding from the first point keeps the zero-initialised origin out of the bounds.
        if (i == 0) lo = hi = placed;
        lo = {placed.x < lo.x ? placed.x : lo.x, placed.y < lo.y ? placed.y : lo.y, placed.z < lo.z ? placed.z : lo.z};
        hi = {placed.x > hi.x ? placed.x : hi.x, placed.y > hi.y ? placed.y : hi.y, placed.z > hi.z ? placed.z : hi.z};
    }
    s_markerSize = *size;
    // The offset is the low corner of a box of the given size centred on the bounds. With size 2
    // and an identity matrix, z spans -0.1 to 1.6, so the centre is 0.75 and the offset -0.25.
    s_markerOffset = {(hi.x + lo.x) * 0.5f - size->x * 0.5f, (hi.y + lo.y) * 0.5f - size->y * 0.5f,
                      (hi.z + lo.z) * 0.5f - size->z * 0.5f};
}

void ZeCameraMarkerSet(const ZeVec3* size, const ZeVec3* offset) {
    if (size) s_markerSize = *size;
    if (offset) s_markerOffset = *offset;
}

void ZeCameraMarkerFreeze(int frozen) { s_markerFrozen = frozen; }
void ZeCameraMarkerSetMatrix(const ZeMtx* matrix) {
    if (matrix) s_markerMatrix = *matrix;
}
void ZeCameraMarkerGet(ZeVec3* size, ZeVec3* offset) {
    if (size) *size = s_markerSize;
    if (offset) *offset = s_markerOffset;
}

// Limits are inclusive, so a point on a face counts as outside. With limits of 1 and -1, the point
// (1, 0, -3) gives 0x01 | 0x20 = 0x21.
int ZeBoxOutcode(const ZeVec3* p, const ZeVec3* high, const ZeVec3* low) {
    if (!p || !high || !low) {
        ZE_ERROR("ZeBoxOutcode - null argument");
        return 0;
    }
    int code = 0;
    if (p->x >= high->x)
        code |= 0x01;
    else if (p->x <= low->x)
        code |= 0x08;
    if (p->y >= high->y)
        code |= 0x02;
    else if (p->y <= low->y)
        code |= 0x10;
    if (p->z >= high->z)
        code |= 0x04;
    else if (p->z <= low->z)
        code |= 0x20;
    return code;
}

void DmaTag_Begin(void* start) { s_packetStart = static_cast<uint8_t*>(start); }

void* DmaTag_End(void* end) {
    if (!s_packetStart) {
        ZE_ERROR("Attempted to DmaTag_End without Begin or Add");
        return end;
    }
    const intptr_t size = static_cast<uint8_t*>(end) - s_packetStart;
    if (size > 0x10000F) ZE_TRACE("Warning - dma packet exceeds 1MB");
    // Counts 16-byte units less one: 64 bytes store 3. A size of 0x10000F still yields 65535, the
    // most 16 bits hold; beyond that the count wraps.
    const uint16_t tag = static_cast<uint16_t>(size / 16 - 1);
    // Overwrites the packet's first two bytes, which the caller must leave for it.
    std::memcpy(s_packetStart, &tag, sizeof tag);
    s_packetStart = nullptr;
    return end;
}
