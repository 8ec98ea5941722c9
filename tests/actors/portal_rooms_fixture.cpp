// Two rooms joined by one portal, in a scene record's portal set: rooms 0 (z 0 to 10) and 1 (z 10 to
// 20), 10 units wide and high, the portal a 2 x 2 square at z = 10. Kept apart from the tests: the walk's
// records cannot share a file with the scene records.
#include <cstring>

#include "engine/core/zemem.h"
#include "engine/render/zeportal.h"
#include "engine/render/zeportalroom.h"
#include "support/portal_block.h"

uint8_t* PortalRoomsInstall(void* sceneRecord) {
    std::vector<PortalBlockRoom> rooms(2);
    rooms[0].planes = PortalBoxPlanes({-5, -5, 0}, {5, 5, 10});
    rooms[0].portals = {0};
    rooms[1].planes = PortalBoxPlanes({-5, -5, 10}, {5, 5, 20});
    rooms[1].portals = {0};
    const std::vector<uint8_t> block = PortalBlockWrite(rooms, {PortalSquareZ(10, -1, -1, 1, 1, 1, 0)});
    auto* payload = static_cast<uint8_t*>(ZE_ALLOC(int(block.size()) + 16));
    memcpy(payload, block.data(), block.size());
    auto* set = reinterpret_cast<ZePortalSet*>(static_cast<uint8_t*>(sceneRecord) + ZE_GSCN_PORTAL_SET_OFFSET);
    if (!ZePortalSetFromBlock(set, payload, uint32_t(block.size()))) {
        ZE_FREE(payload);
        return nullptr;
    }
    return payload;
}

void PortalRoomsSwitch(int on) { ZePortalSetEnable(on); }
