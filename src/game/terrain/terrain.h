// Terrain: the collision world of a level. TerrainSetup loads the level's ".ter" file into a block of
// level memory (TerrainData), uses its faces in place, measures every piece and sorts the fixed pieces
// into a packed 7 x 7 grid of cells; platform pieces are bound to the scene instances that move them.
// One block is current at a time; TerrainUpdate ticks it once a frame. The queries (gather, sweep,
// ground probe) and the response (slide, platforms, collide-and-slide) are in terraincollide.h.
//
// The file's records lie at any even offset (its sizes count 16-bit units), so they are declared with
// 2-byte alignment and the file is read only through them; code copies their floats out rather than
// taking their addresses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/core/zeptr32.h"

struct ZeGScn;

// The limits the level loader passes to TerrainSetup.
enum {
    TERRAIN_MAXTER = 2048,        // pieces of the file (fixed and platform)
    TERRAIN_MAXTERLIST = 2048,    // entries of the instance list (fixed pieces cell by cell, then platforms)
    TERRAIN_MAXPLATFORMS = 64,
};

// Fixed sizes of the block and the module.
enum {
    TERRAIN_DYNAMIC_SLOTS = 128,  // dynamic instances behind the file's pieces
    TERRAIN_NEAR_PLATFORMS = 72,
    TERRAIN_TIMER_SLOTS = 64,
    TERRAIN_CELL_RECORDS = 257,   // up to 49 grid cells, record 256 the platform part of the instance list
    TERRAIN_PLATFORM_CELL = 256,
    TERRAIN_GRID = 7,
    TERRAIN_FACE_CACHES = 17,     // the first 16 serve the point gather
    TERRAIN_FACE_CACHES_USED = 16,
    TERRAIN_FACE_LIST_ROOM = 508,  // entries (group headers and faces) a gather fills at most
    TERRAIN_CACHE_LIST_ENTRIES = 512,
    TERRAIN_SCRATCH_FACES = 512,
    TERRAIN_SEGMENT_ENTRIES = 64,  // two entries a segment: 32 segments per sweep
    TERRAIN_DEFERRED_CALLS = 64,
    TERRAIN_WALL_RECORDS = 8,
    TERRAIN_PATH_MARKER = 0x12345678,
    TERRAIN_PATH_RUN = 16,        // segments per boxed run of a path
    TERRAIN_BOB_FRAMES = 128,
    TERRAIN_FOLLOWED_SLOTS = 64,  // dynamic instances that follow a matrix as moving platforms
};

// Piece types of the file's entries and of instances.
enum {
    TERRAIN_FIXED = 0,
    TERRAIN_PLATFORM = 1,
    TERRAIN_PATH = 2,
    TERRAIN_EXTRA = 3,
    TERRAIN_UNUSED = -1,          // an instance not in use, rejected or not yet enabled
};

// Face bytes 98 and 99.
enum : uint8_t {
    TERRAIN_FACE_KIND_MOVED = 0x80,   // byte 96 was 255: the kind came from byte 97
    TERRAIN_FACE_KIND_HIGH = 0x40,    // byte 96 had bit 7 set
    TERRAIN_FACE_STEEP_0 = 0x01,      // first triangle steep (normal y 0.707 or less)
    TERRAIN_FACE_STEEP_1 = 0x02,
    TERRAIN_FACE_SPECIAL_SHIFT = 2,   // bits 2-6: a special value 1-16
    TERRAIN_FACE_SPECIAL_MASK = 0x7C,
};

// A second normal y of this or more marks a single-triangle face (corner 3 unused).
constexpr float TERRAIN_SINGLE_TRIANGLE_Y = 65535.0f;
constexpr float TERRAIN_SINGLE_TRIANGLE_MARK = 65536.0f;
// Point 0 y of a path run that has no box.
constexpr float TERRAIN_RUN_UNBOXED = 2147483648.0f;
// What the ground probe returns when there is no ground.
constexpr float TERRAIN_NO_GROUND = 2000000.0f;

#pragma pack(push, 2)
// One entry of the file's table.
struct TerrainFileEntry {
    int32_t size;            // the data block's size in 16-bit units
    float position[3];
    int16_t type;            // TERRAIN_FIXED .. TERRAIN_EXTRA; others are skipped
    int16_t code;            // a platform's scene instance; 458 is traced
    uint8_t unread0[20];
    int32_t pieceFlags;      // bit 0: the platform rotates with its instance
    uint8_t unread1[2];
    int16_t keptValue;
    uint8_t unread2[4];
};

// The header of a group of faces; a negative tag ends a piece's run of groups.
struct TerrainFaceGroup {
    int16_t tag;
    int16_t faceCount;
    float minX, maxX, minZ, maxZ;  // relative to the piece's position
};

// A face: one quad (triangles 0-1-2 and 0-2-3) or one triangle, relative to its piece's position.
struct TerrainFace {
    float box[6];            // min x, max x, min y, max y, min z, max z
    float corners[4][3];
    float normal0[3];        // of triangle 0-1-2
    float normal1[3];        // of triangle 0-2-3; y >= TERRAIN_SINGLE_TRIANGLE_Y: a single triangle
    uint8_t surface;         // byte 96: surface kind
    uint8_t mask;            // byte 97: 0 collides with every mover
    uint8_t flags;           // byte 98
    uint8_t derived;         // byte 99: steep bits and the special value
};

// The head of a path block; the points (3 floats each) follow.
struct TerrainPathHeader {
    uint32_t link;           // TERRAIN_PATH_MARKER in the file; once linked, the arena offset of the
                             // previously linked path's header (0 ends the list)
    uint16_t count;          // points in the file; segments once linked
    uint8_t kind;
    uint8_t mask;
};
#pragma pack(pop)

static_assert(sizeof(TerrainFileEntry) == 52, "file entry is 52 bytes");
static_assert(offsetof(TerrainFileEntry, type) == 16 && offsetof(TerrainFileEntry, code) == 18);
static_assert(offsetof(TerrainFileEntry, pieceFlags) == 40 && offsetof(TerrainFileEntry, keptValue) == 46);
static_assert(sizeof(TerrainFaceGroup) == 20, "face group header is 20 bytes");
static_assert(sizeof(TerrainFace) == 100, "face is 100 bytes");
static_assert(offsetof(TerrainFace, corners) == 24 && offsetof(TerrainFace, normal0) == 72);
static_assert(offsetof(TerrainFace, normal1) == 84 && offsetof(TerrainFace, surface) == 96);
static_assert(sizeof(TerrainPathHeader) == 8, "path header is 8 bytes");
static_assert(alignof(TerrainFace) == 2 && alignof(TerrainFaceGroup) == 2 && alignof(TerrainFileEntry) == 2);

// A piece of the level, or a dynamic instance behind them.
struct TerrainInstance {
    ZeVec3 position;                  // platforms: refreshed each tick from their matrix
    ZePtr32<TerrainFaceGroup> data;   // the piece's run of face groups
    ZeVec3 boxMin;                    // world for fixed and dynamic pieces, relative for platforms
    ZeVec3 boxMax;
    int32_t pieceFlags;
    int32_t type;                     // TERRAIN_FIXED, TERRAIN_PLATFORM or TERRAIN_UNUSED
    int16_t code;                     // platforms: their platform number; negative: prepare before use
    int16_t keptValue;
    float radius;                     // largest distance of a corner from the position
};
static_assert(sizeof(TerrainInstance) == 56, "instance is 56 bytes");
static_assert(offsetof(TerrainInstance, data) == 12 && offsetof(TerrainInstance, pieceFlags) == 40);
static_assert(offsetof(TerrainInstance, code) == 48 && offsetof(TerrainInstance, radius) == 52);

// Platform flags.
enum { TERRAIN_PLATFORM_ROTATES = 0x1, TERRAIN_PLATFORM_LANDED = 0x2 };

// A platform piece bound to the scene instance that moves it.
struct TerrainPlatform {
    ZeMtx lastMatrix;                 // the current matrix as it was at the last reset
    ZePtr32<ZeMtx> matrix;            // the scene instance's override matrix, else its own; null none
    float lastHit;
    int16_t instance;                 // terrain instance index
    int16_t sceneInstance;
    int32_t flags;                    // TERRAIN_PLATFORM_ROTATES, TERRAIN_PLATFORM_LANDED
    int16_t bobCountdown;
    int16_t unused;
    float push, offset, speed, stiffness, damping;  // the bob
    ZePtr32<uint32_t> sceneFlags;     // the scene instance's flags word (bit 0 shown); null none
};
static_assert(sizeof(TerrainPlatform) == 108, "platform is 108 bytes");
static_assert(offsetof(TerrainPlatform, matrix) == 64 && offsetof(TerrainPlatform, flags) == 76);
static_assert(offsetof(TerrainPlatform, bobCountdown) == 80 && offsetof(TerrainPlatform, push) == 84);
static_assert(offsetof(TerrainPlatform, sceneFlags) == 104);

struct TerrainTimerSlot {
    int32_t inUse;
    int16_t countdown[2];             // lowered by one a tick down to 0
    uint8_t other[16];
};
static_assert(sizeof(TerrainTimerSlot) == 24, "timer slot is 24 bytes");

// A grid cell: a run of the instance list and the box of its pieces (record 256: the platforms' run).
struct TerrainCell {
    int16_t first;
    int16_t count;
    float minX, minZ, maxX, maxZ;
};
static_assert(sizeof(TerrainCell) == 20, "cell is 20 bytes");

// One entry of a face list: a group header {face count, terrain instance} or a face. A header whose
// count is 0 ends the list.
union TerrainFaceListEntry {
    struct {
        int16_t count;
        int16_t instance;
    } header;
    ZePtr32<TerrainFace> face;
};
static_assert(sizeof(TerrainFaceListEntry) == 4, "face list entry is 4 bytes");

struct TerrainFaceCache {
    float centreX;
    float unused0;
    float centreZ;
    uint8_t unused1[12];
    int16_t age;                      // 8 when filled or used, lowered by one a tick
    int16_t unused2;
    TerrainFaceListEntry list[TERRAIN_CACHE_LIST_ENTRIES];
};
static_assert(sizeof(TerrainFaceCache) == 2076, "face cache is 2076 bytes");
static_assert(offsetof(TerrainFaceCache, age) == 24 && offsetof(TerrainFaceCache, list) == 28);

// The collision block of one level, carved from the front of the level buffer by TerrainSetup. It lives
// only in level memory, so it is a natural record; the instance array, the instance list, the
// platforms and the loaded file follow it.
struct TerrainData {
    TerrainInstance* instances;       // maxTer + TERRAIN_DYNAMIC_SLOTS
    int16_t* instanceList;            // maxTerList entries
    TerrainPlatform* platforms;       // maxPlatforms
    int32_t maxTerList, maxTer, maxPlatforms;

    // The file's extra block (type 3): a table of collision models for dynamic instances.
    uint8_t* extraBlock;
    int32_t modelCount;
    const uint8_t* modelTable;        // modelCount int32 offsets from the extra block's start

    int32_t pieceCount;               // instances made from the file
    int32_t fileFlags;                // 0: the steep bits come from the normals
    int32_t listFill;                 // entries used in the instance list
    TerrainPathHeader* pathHead;      // the last linked path
    int32_t lowestFloor;              // lowest corner y of all faces, truncated toward zero
    int32_t cellCount;
    TerrainCell cells[TERRAIN_CELL_RECORDS];

    // The platforms near the camera, refreshed by each tick, and the view box they were picked with.
    int16_t nearPlatforms[TERRAIN_NEAR_PLATFORMS];
    int32_t nearCount;
    int32_t nearComplete;             // 0 when the view box held more platforms than the list
    float viewBox[6];                 // min x, min y, min z, max x, max y, max z (x and z set)

    // Dynamic instances: the slots in use, their matrices.
    int32_t dynamicCount;
    int16_t dynamicList[TERRAIN_DYNAMIC_SLOTS];
    uint8_t dynamicUsed[TERRAIN_DYNAMIC_SLOTS];
    ZeMtx dynamicMatrix[TERRAIN_DYNAMIC_SLOTS];

    // Dynamic instances that follow a matrix (TerrainInstanceSetMatrix) are platforms numbered
    // maxPlatforms + k after the file's, their records here; followedUsed[k] is set while one is in use.
    TerrainPlatform followed[TERRAIN_FOLLOWED_SLOTS];
    uint8_t followedUsed[TERRAIN_FOLLOWED_SLOTS];

    TerrainTimerSlot timers[TERRAIN_TIMER_SLOTS];
    TerrainFaceCache caches[TERRAIN_FACE_CACHES];

    uint8_t* loadLimit;               // set-up: the lowest work array, the end of the room for the file
};

// --- Set-up (may run on the background worker: it touches only the level buffer it is given and the
// block it makes) ---

// Makes the level's collision block at *fill from "<baseName>.ter". The ignored arguments are kept as the
// loader passes them. -> the block, with *fill moved past everything it uses; null with *fill put back
// when the file is missing, empty, corrupt or does not fit, or the limits are bad (reported, except a
// missing or empty file).
TerrainData* TerrainSetup(int ignored0, uint8_t** fill, uint8_t* end, int ignored1, const char* baseName,
                          ZeGScn* scene, int ignored2, int maxTerList, int maxTer, int maxPlatforms);
// Loads "<baseName>.ter" at *fill (below block->loadLimit) and fills instances from firstInstance on.
// -> instances made, or -1 when the file is missing, empty, does not fit or is corrupt (reported but for
// missing or empty); *fill is then left where it was.
int TerrainLoad(const char* baseName, int firstInstance, uint8_t** fill, TerrainData* block);

// --- The current block (main thread) ---
void TerrainSetCurrent(TerrainData* block);
TerrainData* TerrainCurrent();

// The level start's reset: releases the current block's dynamic instances and clears the module's
// collision words (hit counter and word, last face, hit owner, default surface, last platform, result
// flags, slope override, deferred calls).
void TerrainLevelReset();
// The frame's reset: copies each platform's current matrix into its last-reset matrix and clears the hit
// counter and the dynamic-hit word. Dynamic instances are kept.
void TerrainReset();
// The per-frame tick: timers and cache ages, the deferred calls, the view box, the platforms' bob and
// position, and the near list.
void TerrainUpdate();

// A call the collision code defers to the next tick. -> 1, or 0 when the list of 64 is full (reported).
typedef void (*TerrainDeferredFunc)(void* argument);
int TerrainDeferCall(TerrainDeferredFunc function, void* argument);

// The terrain entry (instance index) of the platform that the scene instance moves, -1 when the block
// has none (or there is no block).
int TerrainPlatformFind(const TerrainData* block, int sceneInstance);

// --- Dynamic instances of the current block (main thread) ---

// Makes an instance of collision model `model` (the extra block's table) placed by matrix, in one of the
// slots behind the file's pieces; it collides once enabled. -> its index, or -1 (reported) when there is
// no block, no such model or no free slot.
int TerrainInstanceCreate(const ZeMtx* matrix, int model);
void TerrainInstanceEnable(int index);
// Frees a dynamic instance; an index that is not a dynamic instance in use is reported and ignored.
void TerrainInstanceRelease(int index);
// Makes a dynamic instance follow the matrix (in the engine arena) as a moving platform: it is gathered
// where the matrix puts it, carries the movers that stand on it and gives them its platform number. It
// only translates until TerrainInstanceSetMoving turns it on. A dynamic instance that follows already
// takes the new matrix. When all TERRAIN_FOLLOWED_SLOTS are in use it is reported and stays where it is.
void TerrainInstanceSetMatrix(int index, const ZeMtx* matrix);
// The platform's turning flag: 1 it turns with its matrix, 0 it only translates. Platforms only (a file
// platform or a followed instance); any other instance is left alone.
void TerrainInstanceSetMoving(int index, int on);
// The platform's bob when landed on: push (player gravity), stiffness (tension) and damping. File
// platforms and followed instances; any other instance is left alone.
void TerrainInstanceSetBounce(int index, float gravity, float tension, float damping);
// How a point riding platform number (file platform or followed instance) moves this frame, since the
// frame's TerrainReset: the platform's translation, and its turn about itself when it turns. -> 1, or 0
// (motion zero) when there is no such platform or it follows no matrix.
int TerrainPlatformMotion(int platform, const ZeVec3* point, ZeVec3* motion);
// What the two players (player slots 0 and 1) stand on: the terrain instances of their platforms (-1
// none) into first and second (either may be null), how many stand on one into count. -> the first
// found, -1 none.
int TerrainStoodOn(int* first, int* second, int* count);
struct GameObject;
// The terrain instance of the platform the character stands on (feet on its top, within its reach), -1
// none: the answer to compare with TerrainPlatformFind's.
int TerrainStoodOnInstance(const GameObject* character);

// Readies an instance whose code is negative: a dynamic one gets its world box and radius from its model
// turned by its matrix; a file piece only has its code cleared.
void TerrainInstancePrepare(TerrainInstance* instance);

// --- What the terrain reads of the scene and the camera ---
// Set-up binds platforms to scene instances and the tick reads the camera for its view box. The built-in
// reads are the scene records and the camera module's current camera; tests install their own.
struct TerrainEngineReads {
    int (*sceneInstanceCount)(const ZeGScn* scene);
    ZeMtx* (*sceneInstanceMatrix)(ZeGScn* scene, int index);   // its override matrix when set, else its own
    uint32_t* (*sceneInstanceFlags)(ZeGScn* scene, int index);  // its flags word (bit 0 shown)
    int (*cameraMatrix)(ZeMtx* out);                            // 0 while there is no current camera
};
// Null puts the built-in reads back.
void TerrainEngineReadsInstall(const TerrainEngineReads* reads);
