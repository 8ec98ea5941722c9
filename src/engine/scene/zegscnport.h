// The portal set of a scene (the PORT block of scene files, the same 128 bytes in scene images) and its
// records: rooms joined by portals, convex polygons in planes. The scene loader reads and checks them;
// the portal module walks them every frame and keeps its per-frame state in the set's run-time bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/core/zeptr32.h"

// A portal (32 bytes): its plane, its polygon and the two rooms it joins.
struct ZePortal {
    ZeVec3 normal;
    float distance;
    ZePtr32<ZeVec3> vertices;  // in the file: the index of the first vertex in the E array
    int16_t vertexCount;
    int16_t firstRoom;
    int16_t secondRoom;
    uint8_t unused26[6];
};
static_assert(sizeof(ZePortal) == 32, "a portal is 32 bytes");
static_assert(offsetof(ZePortal, vertices) == 16 && offsetof(ZePortal, vertexCount) == 20 &&
                  offsetof(ZePortal, firstRoom) == 22 && offsetof(ZePortal, secondRoom) == 24,
              "portal fields");

// A room (24 bytes): its instances (indices into the scene's instance array), its run of 16-byte plane
// records of the D array, its portals (indices into the portal array), flags (bit 0 may overlap others, bit 2 reached
// this frame) and its priority.
struct ZePortalRoom {
    ZePtr32<int16_t> instances;  // in the file: index into the C array
    ZePtr32<uint8_t> record;     // in the file: index into the D array
    ZePtr32<int16_t> portals;    // in the file: index into the F array
    int16_t instanceCount;
    uint8_t planeCount;  // the room's bounding planes: this many 16-byte records of the D array from `record`
    uint8_t portalCount;
    uint32_t flags;
    uint8_t priority;
    uint8_t unused21[3];
};
static_assert(sizeof(ZePortalRoom) == 24, "a room is 24 bytes");
static_assert(offsetof(ZePortalRoom, instanceCount) == 12 && offsetof(ZePortalRoom, portalCount) == 15 &&
                  offsetof(ZePortalRoom, flags) == 16 && offsetof(ZePortalRoom, priority) == 20,
              "room fields");

// The set (128 bytes at offset 136 of the scene record). Counts are those of the file (read as signed
// 16-bit values); an array is null when its count is not positive.
struct ZeGScnPortalSet {
    int32_t portalCount;  // A
    ZePtr32<ZePortal> portals;
    int32_t roomCount;  // B
    ZePtr32<ZePortalRoom> rooms;
    int32_t instanceIndexCount;  // C
    ZePtr32<int16_t> instanceIndices;
    int32_t recordCount;  // D: 16-byte records
    ZePtr32<uint8_t> records;
    int32_t vertexCount;  // E
    ZePtr32<ZeVec3> vertices;
    int32_t portalIndexCount;  // F
    ZePtr32<int16_t> portalIndices;
    uint8_t runTime[72];  // the portal module's per-frame state
    int32_t constant256;  // 256 once a PORT block was read
    int32_t version;
};
static_assert(sizeof(ZeGScnPortalSet) == 128, "the portal set is 128 bytes");
static_assert(offsetof(ZeGScnPortalSet, vertexCount) == 32 && offsetof(ZeGScnPortalSet, portalIndices) == 44 &&
                  offsetof(ZeGScnPortalSet, constant256) == 120 && offsetof(ZeGScnPortalSet, version) == 124,
              "portal set fields");

enum { ZE_PORTAL_DATA_VERSION = 1 };
