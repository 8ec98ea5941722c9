/*
 * Flattens rooms and portals into one PORT payload. A first pass joins the per-room and per-portal
 * lists into shared pools and notes where each owner's run begins; a second writes the header, the
 * pools and then fixed-size records that point into them by first index and count.
 */
#include "support/portal_block.h"

#include <cstring>

namespace {

// Appends the value's bytes as they lie in memory, in the host's byte order, so T must be plain
// data and its exact type sets the width. Arrays work too, as the pads below show.
template <class T>
void Put(std::vector<uint8_t>& out, const T& value) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

}  // namespace

// Each distance makes its plane zero on the face and positive inside: for x from 0 to 10, a point
// at x = 4 gives 4 and 6, one at x = 12 gives 12 and -2.
std::vector<ZeVec4> PortalBoxPlanes(ZeVec3 min, ZeVec3 max) {
    return {{1, 0, 0, -min.x}, {-1, 0, 0, max.x}, {0, 1, 0, -min.y},
            {0, -1, 0, max.y}, {0, 0, 1, -min.z}, {0, 0, -1, max.z}};
}

PortalBlockPortal PortalSquareZ(float z, float x0, float y0, float x1, float y1, int16_t firstRoom,
                                int16_t secondRoom) {
    PortalBlockPortal portal;
    portal.normal = {0, 0, 1};
    // Makes normal . p + distance zero on the portal: for z = 5 the distance is -5, and a point at
    // z = 7 gives 2, the first room's side.
    portal.distance = -z;
    portal.vertices = {{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}};
    portal.rooms[0] = firstRoom;
    portal.rooms[1] = secondRoom;
    return portal;
}

std::vector<uint8_t> PortalBlockWrite(const std::vector<PortalBlockRoom>& rooms,
                                      const std::vector<PortalBlockPortal>& portals, int32_t version) {
    std::vector<int16_t> instanceWords, portalWords;
    std::vector<ZeVec4> planes;
    std::vector<ZeVec3> vertices;
    // Indices count elements, not bytes: if room 0 has 3 instances, room 1's first instance is 3.
    std::vector<int32_t> firsts;  // per room: instances, planes, portals
    for (const PortalBlockRoom& room : rooms) {
        firsts.push_back(int32_t(instanceWords.size()));
        firsts.push_back(int32_t(planes.size()));
        firsts.push_back(int32_t(portalWords.size()));
        instanceWords.insert(instanceWords.end(), room.instances.begin(), room.instances.end());
        planes.insert(planes.end(), room.planes.begin(), room.planes.end());
        portalWords.insert(portalWords.end(), room.portals.begin(), room.portals.end());
    }
    // Padding comes after the firsts are taken and before the counts, so 3 words become 4 in the
    // header while the room records still add up to 3.
    if (instanceWords.size() & 1) instanceWords.push_back(0);
    if (portalWords.size() & 1) portalWords.push_back(0);
    std::vector<int32_t> firstVertex;
    for (const PortalBlockPortal& portal : portals) {
        firstVertex.push_back(int32_t(vertices.size()));
        vertices.insert(vertices.end(), portal.vertices.begin(), portal.vertices.end());
    }
    std::vector<uint8_t> out;
    Put(out, version);
    // The order of the counts is not that of the pools: vertices are counted before portal words
    // but written after them.
    const int16_t counts[6] = {int16_t(portals.size()),       int16_t(rooms.size()),  int16_t(instanceWords.size()),
                               int16_t(planes.size()),        int16_t(vertices.size()), int16_t(portalWords.size())};
    for (int16_t count : counts) Put(out, count);
    for (int16_t word : instanceWords) Put(out, word);
    for (const ZeVec4& plane : planes) Put(out, plane);
    for (int16_t word : portalWords) Put(out, word);
    for (const ZeVec3& vertex : vertices) Put(out, vertex);
    for (size_t i = 0; i < rooms.size(); ++i) {
        Put(out, firsts[3 * i]);
        Put(out, firsts[3 * i + 1]);
        Put(out, firsts[3 * i + 2]);
        Put(out, int16_t(rooms[i].instances.size()));
        Put(out, uint8_t(rooms[i].planes.size()));
        Put(out, uint8_t(rooms[i].portals.size()));
        Put(out, rooms[i].flags);
        Put(out, rooms[i].priority);
        // Priority and these 3 bytes fill one 4-byte word, making the room record 24 bytes.
        const uint8_t pad[3] = {};
        Put(out, pad);
    }
    for (size_t i = 0; i < portals.size(); ++i) {
        const PortalBlockPortal& portal = portals[i];
        Put(out, portal.normal);
        Put(out, portal.distance);
        Put(out, firstVertex[i]);
        Put(out, int16_t(portal.vertices.size()));
        Put(out, portal.rooms[0]);
        Put(out, portal.rooms[1]);
        // The three shorts before it take 6 bytes, so 6 more bring the record to a multiple of 4.
        const uint8_t pad[6] = {};
        Put(out, pad);
    }
    return out;
}
