// The portal room of a point, for code that holds a scene record rather than the portal module's own
// records. The scene tier describes the same 128 bytes of the portal set with records of its own, which
// cannot share a file with zeportal.h; this header declares only the look-ups, so both sides reach them.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct ZeGScn;

// Where a scene record keeps its portal set (the scene tier asserts its record against it).
enum { ZE_GSCN_PORTAL_SET_OFFSET = 136 };
// ... and its instance count and array (80-byte instances) and its bounds set (count, second count,
// spheres, boxes).
enum { ZE_GSCN_INSTANCE_COUNT_OFFSET = 24, ZE_GSCN_INSTANCES_OFFSET = 28, ZE_GSCN_BOUNDS_OFFSET = 384 };

// The room of a point in a portal set given by its 128 bytes: its index, -1 when the set has no rooms or
// none holds the point.
int16_t ZePortalSetFindRoom(const void* portalSet, const ZeVec3* point);
// The portal room of a point of a scene, -1 without a scene, without rooms or when none holds the point
// (pickups and force objects keep it to be drawn only when their room is seen).
int8_t ScenePortalRoom(const ZeGScn* scene, const ZeVec3& point);

struct ZePortalScene;
// Fills the walk's record of a scene (zeportal.h): its portal set when a portal block was read, its
// instances and their bounds; a null scene leaves the record empty (nothing to walk).
void ZePortalSceneOfScene(ZePortalScene* out, ZeGScn* scene);
