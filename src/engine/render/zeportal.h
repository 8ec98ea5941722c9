// Portals. A scene with portal data is divided into convex rooms joined by portals, convex polygons in
// planes. Once per frame, after the camera is set, ZePortalUpdateVisibility finds the room that holds the
// view point, walks from it through the portals narrowing the view frustum at each one, and marks every
// scene instance it can see (instance flags bit 2); the scene's instance draw then draws only marked
// instances. ZePortalFindRoom also serves game code that needs the room of a point (zeportalroom.h).
//
// The portal set, its rooms and portals are records of the scene image, used in place (reference slots
// are ZePtr32). A room's second array (offset 4) holds its bounding planes: a point is in the room when
// it is inside every plane, and a room without planes holds no point.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/core/zeptr32.h"

// A room (24 bytes).
struct ZePortalRoom {
    ZePtr32<int16_t> instances;  // indices into the scene's instances
    ZePtr32<ZeVec4> planes;      // normal, distance; inside when normal . p + distance >= 0
    ZePtr32<int16_t> portals;    // indices into the set's portals
    int16_t instanceCount;
    uint8_t planeCount;
    uint8_t portalCount;
    uint32_t flags;  // ZE_PORTAL_ROOM_*
    uint8_t priority;
    uint8_t unused21[3];
};
static_assert(sizeof(ZePortalRoom) == 24, "a portal room is 24 bytes");
static_assert(offsetof(ZePortalRoom, planes) == 4 && offsetof(ZePortalRoom, portals) == 8 &&
                  offsetof(ZePortalRoom, instanceCount) == 12 && offsetof(ZePortalRoom, planeCount) == 14 &&
                  offsetof(ZePortalRoom, portalCount) == 15 && offsetof(ZePortalRoom, flags) == 16 &&
                  offsetof(ZePortalRoom, priority) == 20,
              "portal room fields");

enum {
    ZE_PORTAL_ROOM_MAY_OVERLAP = 0x1,  // the room may overlap others
    ZE_PORTAL_ROOM_REACHED = 0x4,      // reached by this frame's walk
};

// A portal (32 bytes): a convex polygon in its plane between two rooms.
struct ZePortal {
    ZeVec3 normal;
    float distance;
    ZePtr32<ZeVec3> vertices;
    int16_t vertexCount;
    int16_t rooms[2];
    uint8_t id;        // the room switches' id (ZePortalSetRoomFlag)
    uint8_t unused27;
    uint32_t flags;    // ZE_PORTAL_FLAG_*: written by the room switches
};
static_assert(sizeof(ZePortal) == 32, "a portal is 32 bytes");
static_assert(offsetof(ZePortal, distance) == 12 && offsetof(ZePortal, vertices) == 16 &&
                  offsetof(ZePortal, vertexCount) == 20 && offsetof(ZePortal, rooms) == 22 &&
                  offsetof(ZePortal, id) == 26 && offsetof(ZePortal, flags) == 28,
              "portal fields");

enum : uint32_t {
    ZE_PORTAL_FLAG_ON = 0x1,
    ZE_PORTAL_FLAG_ALL = 0x2,
};

// The scene's portal set (128 bytes of the scene record): six counts and arrays, in the order A portals,
// B rooms, C instance indices, D room planes, E portal vertices, F portal indices.
struct ZePortalSet {
    int32_t portalCount;
    ZePtr32<ZePortal> portals;
    int32_t roomCount;
    ZePtr32<ZePortalRoom> rooms;
    int32_t instanceIndexCount;
    ZePtr32<int16_t> instanceIndices;
    int32_t planeCount;
    ZePtr32<ZeVec4> planes;
    int32_t vertexCount;
    ZePtr32<ZeVec3> vertices;
    int32_t portalIndexCount;
    ZePtr32<int16_t> portalIndices;
    int32_t recordValue;  // the value the game's switch stores (ZePortalSetRecordValue)
    uint8_t unused52[68];
    int32_t constant256;  // 256
    int32_t version;      // the portal data version (1)
};
static_assert(sizeof(ZePortalSet) == 128, "the portal set is 128 bytes");
static_assert(offsetof(ZePortalSet, rooms) == 12 && offsetof(ZePortalSet, planes) == 28 &&
                  offsetof(ZePortalSet, portalIndices) == 44 && offsetof(ZePortalSet, recordValue) == 48 &&
                  offsetof(ZePortalSet, constant256) == 120 &&
                  offsetof(ZePortalSet, version) == 124,
              "portal set fields");

// Scene instances are 80-byte records; the walk reads and writes their flags word and reads their
// animated-matrix slot.
inline constexpr int ZE_PORTAL_INSTANCE_SIZE = 80;
inline constexpr int ZE_PORTAL_INSTANCE_FLAGS = 68;
inline constexpr int ZE_PORTAL_INSTANCE_ANIMATED = 72;
enum {
    ZE_PORTAL_INST_VISIBLE = 0x4,  // visible through the portals this frame
    ZE_PORTAL_INST_ALWAYS = 0x20,  // always visible to the walk
};

// Frusta of a frame: at most 15 (the 16th push is refused), planes and records from one 4,096-byte stack.
inline constexpr int ZE_PORTAL_MAX_FRUSTA = 15;
inline constexpr int ZE_PORTAL_FRUSTUM_LIST = 16;
inline constexpr int ZE_PORTAL_STACK_BYTES = 4096;
// The walk never goes deeper than this, whatever the scene asks.
inline constexpr int ZE_PORTAL_MAX_DEPTH = 16;

// A frustum: planes (normal, distance; inside when normal . p + distance >= 0) and the room it belongs to.
struct ZePortalFrustum {
    ZeVec3 eye;  // the point the side planes pass through
    ZeVec4* planes;
    int16_t planeCount;
    int16_t room;
};

// The bounds of a scene instance: a sphere (centre, radius) and a box (min, max; w not used).
struct ZePortalSphere {
    ZeVec3 centre;
    float radius;
};
struct ZePortalBox {
    ZeVec4 min;
    ZeVec4 max;
};
static_assert(sizeof(ZePortalSphere) == 16 && sizeof(ZePortalBox) == 32, "bounds records");

// What the walk reads and writes of a scene: filled by the scene module for each scene with portal data.
struct ZePortalScene {
    ZePortalSet* set;    // null: no portal block
    uint8_t* instances;  // instanceCount records of ZE_PORTAL_INSTANCE_SIZE bytes
    int instanceCount;
    const ZePortalSphere* spheres;  // per instance, boundsCount of each
    const ZePortalBox* boxes;
    int boundsCount;
    int maxDepth;  // the walk's depth limit (capped at ZE_PORTAL_MAX_DEPTH)
    // Written by the walk.
    ZePortalFrustum* frusta[ZE_PORTAL_FRUSTUM_LIST];
    int frustumCount;
    int currentRoom;
    int reportedBadData;  // a bad index of this scene was reported
    int reportedFull;     // a full frustum list or stack of this scene was reported
    int walked;           // the last update walked from a room: the rooms' reached flags are this frame's
};

// ---------------------------------------------------------------------------------------------------
// The set.

// Fixes up a PORT block payload in place (it must lie in the engine arena): the version, six 16-bit
// counts, then C instance indices, D room planes, F portal indices, E vertices, B rooms and A portals.
// Each room's three first-element indices and each portal's first-vertex index become references after
// being checked against the arrays; every array must lie in the payload and be 4-byte aligned. Returns 1,
// or 0 after a report (the set is then left empty).
int ZePortalSetFromBlock(ZePortalSet* set, uint8_t* payload, uint32_t size);

// ---------------------------------------------------------------------------------------------------
// The frame.

// Per-frame visibility; 1 when the walk ran, else 0.
int ZePortalUpdateVisibility(ZePortalScene* scene);
// The room of a point: its index, or -1.
int16_t ZePortalFindRoom(const ZePortalSet* set, const ZeVec3* point);
// Whether a room counts as seen this frame: the walk reached it, or the last update did not walk (portals
// off, no portal data, a view point in no room); room -1 (none) always counts as seen.
int ZePortalRoomSeen(const ZePortalScene* scene, int room);
// Whether a sphere in the room can be seen this frame: the room was reached by the walk and the sphere
// passes that room's frustum.
int ZePortalSphereVisible(const ZePortalScene* scene, const ZeVec3* centre, float radius, int room);

// The walk and its steps (ZePortalUpdateVisibility runs them).
void ZePortalTraverse(ZePortalScene* scene, ZePortalFrustum* frustum, int room, int previous, int depth);
// Empties the frustum stack; once per frame before ZePortalUpdateVisibility.
void ZePortalFrustumsReset();
// A frustum of n planes from the stack, appended to the scene's list; null when the stack or the list is
// full (reported once per scene: a walk that outgrows them would otherwise report on every frame).
ZePortalFrustum* ZePortalPushFrustum(ZePortalScene* scene, int planeCount);
ZePortalFrustum* ZePortalCopyFrustum(ZePortalScene* scene, const ZePortalFrustum* frustum);
// 0 hidden, 1 wholly inside, 2 partly inside.
int ZePortalTestPortal(ZePortalScene* scene, int room, int portal, const ZePortalFrustum* frustum, int farRoom);
// 0 nothing of the portal is in front of the near plane or the clipped polygon is empty, 1 *out is the
// frustum of the clipped portal, 4 the portal crosses the near plane.
int ZePortalClipPortal(ZePortalScene* scene, const ZePortal* portal, int farRoom, const ZePortalFrustum* frustum,
                       ZePortalFrustum** out);
void ZePortalCullRoom(ZePortalScene* scene, const ZePortalRoom* room, const ZePortalFrustum* frustum);
ZePortalFrustum* ZePortalFindFrustum(const ZePortalScene* scene, int room);
// Sphere against frustum: 0 outside, 1 inside, 2 crossing. Box: 1 unless wholly outside one plane.
int ZePortalSphereTest(const ZePortalFrustum* frustum, const ZeVec3* centre, float radius);
int ZePortalBoxTest(const ZePortalFrustum* frustum, const ZeVec3* min, const ZeVec3* max);

// ---------------------------------------------------------------------------------------------------
// Switches.

void ZePortalSetEnable(int on);  // starts on
int ZePortalGetEnable();
// The game's switches: ZePortalEnable sets the switch and returns its previous value. For every portal of
// the set whose id byte is id, ZePortalSetRoomFlag with on sets ZE_PORTAL_FLAG_ON of its flag word and
// with off clears the word; ZePortalSetAllFlags sets both flags of every portal; ZePortalSetRecordValue
// stores the set's record value. A null set does nothing.
int ZePortalEnable(int on);
void ZePortalSetRoomFlag(ZePortalSet* set, int id, int on);
void ZePortalSetAllFlags(ZePortalSet* set);
void ZePortalSetRecordValue(ZePortalSet* set, int32_t value);
void ZePortalSetDebug(int on);
// The instance whose bounding sphere is drawn as a debug wire box (-1 none).
void ZePortalSetDebugInstance(int index);
// The view point override (null: the camera position).
void ZePortalSetViewPoint(const ZeVec3* point);
int ZePortalCurrentRoom();
