// Builds PORT block payloads (a scene's portal set) for the portal tests, benchmarks and fuzz seeds: the
// version, six 16-bit counts, then the instance-index words, room planes, portal-index words, portal
// vertices, rooms and portals. The instance-index and portal-index runs are padded to even counts so the
// records after them stay 4-byte aligned.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/VuMath.h"

struct PortalBlockRoom {
    std::vector<int16_t> instances;
    std::vector<ZeVec4> planes;  // normal, distance; inside when normal . p + distance >= 0
    std::vector<int16_t> portals;
    uint32_t flags = 0;
    uint8_t priority = 0;
};

struct PortalBlockPortal {
    ZeVec3 normal;
    float distance;
    std::vector<ZeVec3> vertices;
    int16_t rooms[2];
};

// The six inward planes of the box.
std::vector<ZeVec4> PortalBoxPlanes(ZeVec3 min, ZeVec3 max);
// A square portal in the plane z = z, corners (x0, y0) to (x1, y1), normal +z (its first room on the
// +z side).
PortalBlockPortal PortalSquareZ(float z, float x0, float y0, float x1, float y1, int16_t firstRoom,
                                int16_t secondRoom);

std::vector<uint8_t> PortalBlockWrite(const std::vector<PortalBlockRoom>& rooms,
                                      const std::vector<PortalBlockPortal>& portals, int32_t version = 1);
