// The portal room of a force object's start: the render tier's portal records and the scene's are two
// descriptions of the same 128 bytes of the scene record, and their headers cannot meet in one file, so
// the look-up that turns one into the other lives here alone.
#include "engine/render/zeportal.h"

// Declared in forcesteps.h, which brings in the scene's portal records.
int ForcePortalRoom(const void* scenePortalSet, const ZeVec3* point);

static_assert(sizeof(ZePortalSet) == 128 && offsetof(ZePortalSet, rooms) == 12 &&
                  offsetof(ZePortalSet, constant256) == 120,
              "the portal set as the scene record holds it");

int ForcePortalRoom(const void* scenePortalSet, const ZeVec3* point) {
    const auto* set = static_cast<const ZePortalSet*>(scenePortalSet);
    if (!set || !point || set->roomCount <= 0) return -1;
    return ZePortalFindRoom(set, point);
}
