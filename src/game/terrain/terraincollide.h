// Terrain collision: the queries that narrow the current block's faces down to a short list (the point
// gather behind the ground probe, the sweep of one mover step), the contact test of a swept sphere, and
// the response that turns a contact into motion (slide, push-outs, platforms, contacts, wall records).
//
// Movers that are upright ellipsoids are handled in squashed space: y is multiplied by the vertex y
// factor (1 / y scale), so the mover becomes a sphere of its radius. A mover's position is the sphere's
// centre in that space. All of this runs on the main thread.
#pragma once

#include <cstdint>

#include "game/terrain/terrain.h"

// Hit kinds: 1 a triangle's inside, 2 an edge, 3 a corner, 4 a path segment; the same plus 16 when the
// sphere already overlapped at the step's start. 0 no contact.
enum {
    TERRAIN_HIT_NONE = 0,
    TERRAIN_HIT_FACE = 1,
    TERRAIN_HIT_EDGE = 2,
    TERRAIN_HIT_CORNER = 3,
    TERRAIN_HIT_SEGMENT = 4,
    TERRAIN_HIT_OVERLAP = 16,
};

// TerrainResultFlags bits.
enum {
    TERRAIN_RESULT_WALL = 0x1,
    TERRAIN_RESULT_FLOOR = 0x2,
    TERRAIN_RESULT_SEGMENT = 0x4,
    TERRAIN_RESULT_NOT_PLATFORM = 0x10,
};

enum { TERRAIN_MOVER_LIST_ENTRIES = TERRAIN_FACE_LIST_ROOM + 1 };

// The mover under test. One is current at a time; the module's own is current when the caller set none.
struct TerrainMover {
    ZeVec3 position;          // sphere centre, squashed space
    ZeVec3 step;              // the movement to test, squashed space
    uint8_t mode;             // 1: the sweep's reach is taken per axis
    uint8_t wallFlag;         // non-platform hits: set, every surface is a wall; clear, every one a floor
    int16_t word16;
    int32_t index;            // the owner's index, handed on with the owner
    void* owner;              // handed to the platform rider and the wall record (the collision record)
    float radius;
    float extra;
    float responseScale;
    float yScale;             // 1.0 for a sphere
    float yScaleSq;
    float vertexYFactor;      // 1 / yScale: world y to squashed y
    float yWeight;            // the y weight of normal lengths (1 / yScale)
    int16_t hitInstance;      // -1 none
    uint8_t hitKind;
    int16_t marker;           // -1 from each sweep on
    TerrainFaceListEntry* listEnd;
    TerrainFace* hitFace;
    float hitFraction;
    float skim;               // the signed gap at the step's start, negative when overlapping
    float backOff;            // fraction of the step kept back from a contact
    float extra2;
    ZeVec3 hitNormal;         // unit, squashed space, from the surface to the centre
    ZeVec3 worldNormal;
    TerrainFaceListEntry faces[TERRAIN_MOVER_LIST_ENTRIES];
};

// Fills a mover for a sphere or an upright ellipsoid of y scale yScale at the squashed centre; hit fields
// cleared, response scale 1, back-off 0.
void TerrainMoverInit(TerrainMover* mover, const ZeVec3* centre, float radius, float yScale);
// Makes mover current (null: the module's own).
void TerrainMoverSetCurrent(TerrainMover* mover);
TerrainMover* TerrainMoverCurrent();

// --- Queries ---

// Gathers the faces near (x, z) of position into the current mover's list through the face caches, then
// the dynamic instances and the platforms. -> the list's end marker.
TerrainFaceListEntry* TerrainGatherFaces(const float* position, uint8_t mask);
// Gathers the faces within reach of the current mover's step (and, with platforms non-zero, the
// platforms') and the path segments near it. Faces with (flags & exclude) == 0x40 are left out.
void TerrainSweep(int platforms, uint8_t mask, uint8_t exclude);
// Surface kind (face byte 96) of the face last recorded by the collision code, -1 none.
int TerrainLastSurfaceKind();

// The ground height under point: the highest face height under its x and z that is not above it and not
// more than range below it, TERRAIN_NO_GROUND when there is none. skip's faces are left out (null none);
// mask -1 takes every face. The face found is recorded for TerrainLastSurfaceKind, and the next face
// below it within the range is kept for TerrainSecondHeight.
float GroundProbe(const ZeVec3* point, const TerrainInstance* skip, float range, int mask);
float TerrainHeightProbe(const ZeVec3* point, const TerrainInstance* skip, float range, int mask);
// The second height of the last ground probe, TERRAIN_NO_GROUND none.
float TerrainSecondHeight();
// The normal of the triangle the last ground probe found, straight up when it found none.
ZeVec3 TerrainLastGroundNormal();

// 1 when a face of a fixed piece or a shown platform crosses the segment from `from` to from + offset,
// clipped to range from `from`; skip's faces are left out (null none); mask takes faces as the ground
// probe does (-1 every face, 0 the faces that stop every mover). 0 when nothing lies between, or there is
// no terrain.
int TerrainSightLineTest(const ZeVec3* from, const ZeVec3* offset, const TerrainInstance* skip, int mask, float range);

// The segment list the last sweep filled.
struct TerrainSegment {
    float point[3];
    uint8_t kind;
    uint8_t mask;
    uint8_t zero[2];
};
static_assert(sizeof(TerrainSegment) == 16, "segment entry is 16 bytes");
int TerrainSegmentCount();  // entries: two a segment
const TerrainSegment* TerrainSegments();

// --- Contact and response ---

// The contact test: the first contact of the current mover's sphere along its step with the gathered
// faces (groups with a negated count are skipped) and the segments. Sets the hit kind, fraction, skim,
// instance, face and squashed normal. -> the hit kind.
int TerrainContactTest();

// The module's result flags of the last move (TERRAIN_RESULT_*).
extern int32_t TerrainResultFlags;

// Calls the hit notification for a hit on an instance and points the hit owner at the module's record.
void TerrainHitHook();
// Works out the world normal of the current mover's hit (see the kinds in the source).
void TerrainHitNormalToWorld();
// The slope limit of the current mover's hit before TerrainRespond's per-kind rules: a world normal y
// below it makes the hit a wall.
float TerrainSlopeLimit();
// The response of one step: moves the current mover up to its contact, slides the rest of the step and
// the velocity, pushes out, marks a landed platform, records a contact. position receives the mover's
// foot point in world space; groundFlags[0] and [1] are the ground flags.
void TerrainRespond(ZeVec3* position, ZeVec3* velocity, uint8_t* groundFlags);
// The light response of probes. -> 0 handled, 1 for kinds 5 and above.
int TerrainAdvance(uint8_t* groundFlags);
// A test move of the current mover to target with platform's faces switched off (-1 none). With act set
// and a hit the mover advances, normal (when given) receives the world normal and target the position
// reached. -> the test's hit kind.
int TerrainMoveExcluding(ZeVec3* target, ZeVec3* normal, int platform, int act, int keepDisabled);
// Carries the current mover when it stands on a moving platform. -> 1 when nothing was done, 0 when it
// moved.
struct TerrainCarry {
    ZeVec3 position;
    ZeVec3 carried;
    float speedX, speedZ;
};
int TerrainPlatformCarry(TerrainCarry* carry, ZeVec3* velocity);
// Remembers the last platform the current mover hit.
void TerrainRecordPlatformHit();
// The last platform hit (platform number, -1 none) and the terrain instance it belongs to.
int TerrainLastPlatform();

// Contacts are recorded into the caller's array while one is set (null: none).
struct TerrainContact {
    float point[3];            // world contact point
    float normal[3];           // squashed hit normal
    uint8_t face[4];           // the hit face's bytes 96-99, or the default surface
};
static_assert(sizeof(TerrainContact) == 28, "contact is 28 bytes");
void TerrainContactsSet(TerrainContact* array, int limit);
int TerrainContactCount();
// A surface recorded for contacts without a face while on is set.
void TerrainDefaultSurfaceSet(int on, uint8_t kind, uint8_t mask);

// Wall records: one is taken from a pool of 8 at a mover's first wall hit and held until the game takes
// it; the game gives it back when done.
struct TerrainWallRecord {
    ZePtr32<void> owner;
    int16_t words[3];          // byte 6 bit 0 is cleared when a carry leaves the wall
    int16_t kind;              // 4
    float normal[3];           // world hit normal
};
static_assert(sizeof(TerrainWallRecord) == 24, "wall record is 24 bytes");
TerrainWallRecord* TerrainWallRecordTake();
void TerrainWallRecordRelease(TerrainWallRecord* record);
// The last wall normal.
ZeVec3 TerrainLastWallNormal();

// What the game hangs on to terrain contacts. Unset members are skipped.
struct TerrainHooks {
    void (*hitNotify)(int instance);                                            // a hit on an instance
    void (*platformRider)(void* owner, ZeVec3* step, ZeVec3* velocity, int platform);  // a mover on a platform
};
void TerrainHooksInstall(const TerrainHooks* hooks);  // null: none

// --- Collide-and-slide of a foot point ---

struct TerrainSlideContact {
    ZeVec3 position;
    ZeVec3 normal;             // world
    int32_t kind;              // surface kind, 0 without a face
};
enum { TERRAIN_SLIDE_CONTACTS = 8 };
struct TerrainSlideResult {
    int32_t platform;          // the platform touched, -1 none
    int32_t contactCount;
    TerrainSlideContact contacts[TERRAIN_SLIDE_CONTACTS];
};
// Moves the upright ellipsoid of the given radius and y scale radiusFactor whose lowest point is *foot by
// *step, in at most 4 passes of sweep, contact test, world normal and response, with mask and with the
// terrain instance ownPlatform (-1 none) switched off. *foot receives the moved point; collisionRec[1] is
// set when it ends standing. radiusScale keeps a skin of radius x radiusScale back from contacts. index
// goes to the mover's index word; stepHeight is not used.
void TerrainCollideAndSlide(ZeVec3* foot, const ZeVec3* step, uint8_t* collisionRec, int index, float stepHeight,
                            float radius, float radiusFactor, float radiusScale, int mask, int ownPlatform,
                            TerrainSlideResult* result);
