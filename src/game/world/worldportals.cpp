#include "game/world/worldportals.h"

#include "engine/core/zecarve.h"
#include "engine/render/zeportal.h"
#include "engine/render/zeportalroom.h"

ZePortalScene* WorldPortalsMake(ZePortalScene* kept, ZeGScn* scene, uint8_t** cursor, uint8_t* end) {
    ZePortalScene* portals = kept;
    if (!portals && cursor)
        portals = static_cast<ZePortalScene*>(ZeCarve(cursor, end, int(sizeof(ZePortalScene)), alignof(ZePortalScene)));
    if (portals) ZePortalSceneOfScene(portals, scene);
    return portals;
}

// With the switch off the update still runs: it marks every instance seen, so that a walk of an earlier
// frame hides nothing.
void WorldPortalsWalk(ZePortalScene* portals) {
    if (!portals) return;
    ZePortalFrustumsReset();
    ZePortalUpdateVisibility(portals);
}

int WorldPortalRoomSeen(const ZePortalScene* portals, int room) { return ZePortalRoomSeen(portals, room); }
