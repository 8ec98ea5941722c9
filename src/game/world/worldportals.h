// The played world's portal walk. A world keeps one walk record of its level scene (made at the level's
// start); the game camera walks it after each ZeCameraSet of a frame while the portal switch is on, and
// creatures and pickups ask whether the room they stand in was seen.
//
// The walk record's type (engine/render/zeportal.h) cannot share a file with the scene records, which
// name their portal records alike; these entries take it as an opaque pointer.
#pragma once

#include <cstdint>

struct ZeGScn;
struct ZePortalScene;

// The walk record of a scene, carved from {cursor, end} unless kept is given (a world started again
// keeps its record); filled from the scene (a scene without portal data walks nothing). Null when the
// carve fails (reported): every room then counts as seen.
ZePortalScene* WorldPortalsMake(ZePortalScene* kept, ZeGScn* scene, uint8_t** cursor, uint8_t* end);
// After a ZeCameraSet: the frame's frusta are emptied and, while the portal switch is on, the record is
// walked from the camera (off: every instance and room counts as seen). Null walks nothing.
void WorldPortalsWalk(ZePortalScene* portals);
// Whether a room was seen this frame (zeportal.h's ZePortalRoomSeen; null: every room).
int WorldPortalRoomSeen(const ZePortalScene* portals, int room);
