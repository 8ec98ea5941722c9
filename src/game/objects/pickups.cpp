// Pickups (see pickups.h).
#include "game/objects/pickups.h"

#include "game/world/worldinfo.h"

int PickupBufferBytes(const struct WorldInfo* world) {
    if (!world || world->noPickups) return 0;
    return static_cast<int>(sizeof(PickupLists));
}

// pending: the pickups; none are placed yet, so nothing is collected or saved
void SavePickupStates(struct WorldInfo*) {}
int PickupCollectNear(GameObject*) { return 0; }
