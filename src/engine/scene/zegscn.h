// Scenes: the scene buffer, the ".gsc" scene file and its parser, the scene-load entries (the file or
// the pre-built ".zep" image), the release of a scene, the live-scene list and the per-frame instance
// pass.
//
// A ".gsc" file is a tagged-block tree: root "ZE20" {version 1, ignored int, child blocks}. All
// integers are 32-bit little-endian; records marked "in place" are used where they lie in the loaded
// image, at 4-byte aligned positions within their block. A block may start anywhere: one whose payload is
// not 4-byte aligned is read from an aligned copy in the scene buffer. Besides the blocks whose layout is fixed
// (MS00/MS02, OBJ0, TAS0/TAS2, SST0, VBIB, PORT, BNDS, PLGT), the file carries blocks in formats of our own:
//   NTBL  {n, n bytes}: the name table. Name fields are byte offsets into it and point at zero-ended
//         strings inside it. It is read first wherever it lies.
//   TST0, TST2  the scene's textures, the texture block of scene images: {offset of the texture data
//         counted from the block's own start, total data size, n, n 20-byte entries whose last int is
//         the entry's offset in the data}; entry j's bytes run to entry j+1's offset (the last to the
//         total size); each is a ".dds" image.
//   INST  {n, ignored int, n in-place 80-byte ZeGScnInst (zerndrrec.h)}; the override-matrix word must be 0 and the
//         object index below the object count.
//   INID  {n = the instance count, n name offsets}: the instances' names.
//   SPEC  {n, ignored int, n in-place 80-byte ZeSpecialObj}: its instance word is an instance index,
//         its name word a name offset.
//   ALIB  {n, n offsets, data}: the animation library as scene images lay it out (ZeAnim records,
//         zeanim.h), every offset counted from the payload start; a zero offset is an empty entry.
//   IABL  {n, n x {instance index, library index, flags, speed, start delay}} (ints but the two floats):
//         one ZeGScnInstAnim per animated instance; the instance is then drawn at the animated matrix.
//   BIN0, BINH, MS03, MS04, DISP and unknown tags are skipped.
// Blocks may come in any order: the parser reads them by kind (names, materials, textures, buffers,
// objects, instances, names of instances, specials, splines, texture-animation sets, the animation
// library, instance animations, portals, bounds, prelighting), each kind in file order.
//
// Every count, offset, size and index is checked against the bytes the block has before anything is
// taken or written; a bad file is reported and gives no scene, with the caller's cursor restored and
// everything the partial scene registered released.
//
// Threads: the parse state (buffer, current scene, texture-animation flag) belongs to the calling
// thread, so a level may load on the background worker while the main thread loads another scene;
// registrations go through the owning modules' locks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/core/zeptr32.h"
#include "engine/render/zeportalroom.h"
#include "engine/render/zerndrrec.h"
#include "engine/scene/zegscnport.h"

struct ZeAnim;
struct ZeGobj;
struct ZeMtl;
struct ZeTexAnimSet;

// An older-form special object (80 bytes, in place): its matrix, its instance and its name.
struct ZeSpecialObj {
    ZeMtx matrix;
    ZePtr32<ZeGScnInst> instance;
    ZePtr32<char> name;
    uint8_t unused72[8];
};
static_assert(sizeof(ZeSpecialObj) == 80, "a special object is 80 bytes");
static_assert(offsetof(ZeSpecialObj, instance) == 64 && offsetof(ZeSpecialObj, name) == 68, "special fields");

// A spline (12 bytes): point count, stride in bytes, name, points (x, y, z at the start of each slot).
struct ZeSpline {
    uint16_t count;
    uint16_t stride;
    ZePtr32<char> name;
    ZePtr32<uint8_t> points;
};
static_assert(sizeof(ZeSpline) == 12, "a spline is 12 bytes");
static_assert(offsetof(ZeSpline, name) == 4 && offsetof(ZeSpline, points) == 8, "spline fields");

// The animation state of an animated instance (in the scene buffer only): the editors' animated-object
// layout (animated matrix, speed, delay timer, pause, time from 1.0, flags bits 0 running, 1 backwards,
// 2 delaying, 3 continuous, 4 oscillate, slot byte) plus the clip and the speed the file gave. The
// instance's override matrix points at the matrix, so the instance pass draws it. The pose offset is
// added to the posed translation: game code that moves an animated instance (a block sliding onto a
// stack) moves its pose there.
struct ZeGScnInstAnim {
    ZeMtx matrix;
    float speed;
    float delayTimer;
    float pause;
    float time;
    uint32_t flags;
    uint8_t slot;
    ZeAnim* clip;
    float baseSpeed;
    int32_t instance;
    ZeVec3 poseOffset;
};

// The prelighting set (120 bytes at 264).
struct ZeGScnPrelight {
    int32_t indexCount;
    uint8_t unused4[8];
    int32_t lightCount;
    uint8_t unused16[16];
    ZePtr32<uint32_t> indices;
    ZePtr32<uint8_t> lights;  // 32-byte records
    uint8_t unused40[16];
    int32_t groupCounts[4];
    ZePtr32<uint8_t> groups[4];  // 48-byte records
    int32_t recordCount;
    ZePtr32<uint8_t> records;  // 112-byte records
    int32_t groupCount;
    float values[3];
    uint8_t unused112[8];
};
static_assert(sizeof(ZeGScnPrelight) == 120, "the prelighting set is 120 bytes");

// The bounds set (16 bytes at 384): per-instance spheres (16 bytes) and boxes (32 bytes).
struct ZeGScnBounds {
    int32_t count;
    int32_t count2;
    ZePtr32<uint8_t> spheres;
    ZePtr32<uint8_t> boxes;
};

// Release bookkeeping (offset 56).
enum : uint32_t {
    ZE_GSCN_IMAGE = 0x1,             // an image scene: the record and its image block are engine memory
    ZE_GSCN_MATERIALS_LINKED = 0x2,  // the materials sit in render plane 0
    ZE_GSCN_TEXANIM_REGISTERED = 0x4,
};

// The scene record (480 bytes; the same layout is embedded in scene images).
struct ZeGScn {
    ZePtr32<ZePtr32<char>> instanceNames;  // INID: one name per instance
    int32_t instanceAnimCount;             // IABL
    ZePtr32<ZePtr32<ZeMtl>> materials;
    int32_t materialCount;
    int32_t objectCount;
    ZePtr32<ZePtr32<ZeGobj>> objects;
    int32_t instanceCount;
    ZePtr32<ZeGScnInst> instances;
    int32_t specialCount;
    ZePtr32<ZeSpecialObj> specials;
    int32_t splineCount;
    ZePtr32<ZeSpline> splines;
    ZePtr32<char> names;  // the name table
    ZePtr32<ZeGScnInstAnim> instanceAnims;
    uint32_t release;  // ZE_GSCN_IMAGE ...
    ZePtr32<uint8_t> imageBlock;
    int32_t namesSize;
    int32_t liveSlot;  // 1-based slot in the live-scene list, 0 none
    ZePtr32<ZePtr32<ZeAnim>> animLibrary;
    int32_t animCount;
    int32_t count80;  // images: the entries of array84, each a byte at least (count80 bytes lie in the image)
    ZePtr32<uint8_t> array84;
    uint8_t unused88[32];
    int32_t texAnimCount;
    ZePtr32<ZeTexAnimSet> texAnims;
    ZePtr32<int16_t> texAnimIds;
    uint8_t unused132[4];
    ZeGScnPortalSet portals;
    ZeGScnPrelight prelight;
    ZeGScnBounds bounds;
    uint8_t unused400[12];
    ZePtr32<uint8_t> record412;
    ZePtr32<uint8_t> newSpecials;  // the newer-form set: no file form, stays null
    uint8_t unused420[12];
    ZePtr32<int32_t> textures;  // texture ids of the texture table, indexed by an id with bit 15 set
    uint32_t vertexBuffer;      // geometry device-object handles
    uint32_t indexBuffer;
    int32_t textureCount;
    uint8_t unused448[32];
};
static_assert(sizeof(ZeGScn) == 480, "a scene record is 480 bytes");
static_assert(offsetof(ZeGScn, materials) == 8 && offsetof(ZeGScn, objectCount) == 16 &&
                  offsetof(ZeGScn, objects) == 20 && offsetof(ZeGScn, instanceCount) == 24 &&
                  offsetof(ZeGScn, instances) == 28 && offsetof(ZeGScn, specialCount) == 32 &&
                  offsetof(ZeGScn, specials) == 36 && offsetof(ZeGScn, splineCount) == 40 &&
                  offsetof(ZeGScn, splines) == 44 && offsetof(ZeGScn, names) == 48,
              "scene fields 8-48");
static_assert(offsetof(ZeGScn, animLibrary) == 72 && offsetof(ZeGScn, animCount) == 76 &&
                  offsetof(ZeGScn, count80) == 80 && offsetof(ZeGScn, array84) == 84 &&
                  offsetof(ZeGScn, texAnimCount) == 120 && offsetof(ZeGScn, texAnims) == 124 &&
                  offsetof(ZeGScn, texAnimIds) == 128,
              "scene fields 72-128");
static_assert(offsetof(ZeGScn, instanceCount) == ZE_GSCN_INSTANCE_COUNT_OFFSET &&
                  offsetof(ZeGScn, instances) == ZE_GSCN_INSTANCES_OFFSET && offsetof(ZeGScn, bounds) == ZE_GSCN_BOUNDS_OFFSET &&
                  offsetof(ZeGScnBounds, spheres) == 8 && offsetof(ZeGScnBounds, boxes) == 12,
              "the fields the portal walk reads (zeportalroom.h)");
static_assert(offsetof(ZeGScn, portals) == ZE_GSCN_PORTAL_SET_OFFSET && offsetof(ZeGScn, prelight) == 264 &&
                  offsetof(ZeGScn, bounds) == 384 && offsetof(ZeGScn, record412) == 412 &&
                  offsetof(ZeGScn, newSpecials) == 416 && offsetof(ZeGScn, textures) == 432 &&
                  offsetof(ZeGScn, vertexBuffer) == 436 && offsetof(ZeGScn, indexBuffer) == 440 &&
                  offsetof(ZeGScn, textureCount) == 444,
              "scene fields 136-444");
static_assert(offsetof(ZeGScn, prelight) + offsetof(ZeGScnPrelight, lightCount) == 276 &&
                  offsetof(ZeGScn, prelight) + offsetof(ZeGScnPrelight, indices) == 296 &&
                  offsetof(ZeGScn, prelight) + offsetof(ZeGScnPrelight, groupCounts) == 320 &&
                  offsetof(ZeGScn, prelight) + offsetof(ZeGScnPrelight, groups) == 336 &&
                  offsetof(ZeGScn, prelight) + offsetof(ZeGScnPrelight, recordCount) == 352 &&
                  offsetof(ZeGScn, prelight) + offsetof(ZeGScnPrelight, groupCount) == 360 &&
                  offsetof(ZeGScn, prelight) + offsetof(ZeGScnPrelight, values) == 364,
              "prelighting fields");

// ---------------------------------------------------------------------------------------------------
// The scene buffer: the caller's {top word, end}, bump allocation upwards and a temporary area that
// grows down from the end (or lives in an external area).

void ZeGScnBufferSet(uint8_t** top, uint8_t* end);
void ZeGScnBufferSetTempArea(uint8_t* start, uint8_t* end);
void ZeGScnBufferResetTemp();
// Null after "ZeGScnBufferAllocAligned failed, scene buffer overrun. ".
void* ZeGScnBufferAllocAligned(int alignment, int size);
uint8_t* ZeGScnBufferPeekAligned(int alignment);
// Null after "Temp buffer underrun".
void* ZeGScnBufferAllocTemp(int alignment, int size);
// Loads the file at the top rounded up to 128, up to the temporary top; the top word moves to the load
// address. Returns the bytes loaded, 0 when nothing was loaded (a load that would start at or past the
// temporary top is the overrun error).
int ZeGScnBufferLoadFile(uint8_t** top, uint8_t* end, const char* name);
uint8_t* ZeGScnBufferTempTop();

// ---------------------------------------------------------------------------------------------------
// Loading.

// 1 when the file opens, is at least 4 bytes long and starts with "ZE20".
int ZeGScnFileTest(const char* name);
// Parses the image of the last ZeGScnBufferLoadFile. Null for no image or a bad one.
ZeGScn* ZeGScnParse();
// ZeGScnBufferLoadFile then ZeGScnParse; null (cursor restored) when nothing loaded or the file is bad.
ZeGScn* ZeGScnLoad(uint8_t** top, uint8_t* end, const char* name);
// The pre-built image of a ".zes" or ".zep" name (its ".zep" file) in a record of engine memory; null
// for another name, a name that does not fit 100 bytes, a missing file or a bad image.
ZeGScn* ZeGScnRead(const char* name);
// The scene-load entry of the level loader and the shared scenes: the ".zep" image beside the ".gsc"
// name when it exists, else ZeGScnLoad. The option word is traced.
ZeGScn* ZeGScnLoadScene(uint8_t** top, uint8_t* end, const char* name);
// Per thread: a level may load on the background worker while the main thread loads another scene.
extern thread_local int ZeGScnLoadOption;
// Traces "Pim %d Block Type = %s".
void ZeGScnBlockName(int tag);
// The name of a block tag as the trace gives it ("OBJSET", ..., "unknown").
const char* ZeGScnBlockTypeName(int tag);

struct ZeGScnStrideRow {
    const char* fragment;  // null ends the table
    int stride;
};
void ZeGScnSetSplineStrideTable(const ZeGScnStrideRow* table);
int ZeGScnSplineStride(const char* name);

// ---------------------------------------------------------------------------------------------------
// Release and the live scenes.

enum { ZE_GSCN_LIVE_SCENES = 16 };

// Unlinks the scene's materials, unregisters its texture-animation sets, releases its device buffers,
// tangent streams and textures, leaves the live list and, for an image scene, frees its block and record.
void ZeGScnFree(ZeGScn* scene);
// Frees every live scene (shut-down).
void ZeGScnFreeAll();
int ZeGScnLiveCount();
// The scene in live slot i (0 to 15), null when the slot is empty.
ZeGScn* ZeGScnLiveAt(int slot);
// The live scenes in slot order that are not held, read under one lock; returns how many were written.
int ZeGScnLiveScenes(ZeGScn* out[ZE_GSCN_LIVE_SCENES]);
// While set (per thread), the scenes this thread loads are listed held: ZeGScnAnimate leaves them alone
// until ZeGScnReleaseHeld. A level loaded ahead on the worker is still being written (its objects rewind
// and read the instance animations) while the main thread animates the live scenes every frame.
void ZeGScnHoldNewScenes(int hold);
// Every held scene joins the per-frame animation.
void ZeGScnReleaseHeld();
// Clears the per-load state of the calling thread; the stride table stays.
void ZeGScnModuleReset(int value);
// Advances every running instance animation of the scene by the frames (the render queue's instance clock
// rule: flags bit 1 backwards, bit 2 delaying, bit 3 loop, bit 4 ping-pong; a stop clears bit 0) and poses
// each instance's matrix from its clip at its time, moved by its pose offset (frames 0 only poses: the
// level start).
void ZeGScnAnimateScene(ZeGScn* scene, float frames);
// ZeGScnAnimateScene for every live scene not held.
void ZeGScnAnimate(float frames);
// An instance's matrix from its clip at the time: the first six channels are translation x, y, z and
// rotation x, y, z (radians); missing ones are 0. Also the render queue's instance pose (scene hooks).
void ZeGScnAnimPose(const ZeAnim* clip, float time, ZeMtx* out);

// ---------------------------------------------------------------------------------------------------
// Queries for the other modules.

ZeGScnPortalSet* ZeGScnPortals(ZeGScn* scene);
// The animation state of an instance, null when it has none.
ZeGScnInstAnim* ZeGScnInstanceAnim(ZeGScn* scene, int instance);
// The name of an instance (INID), null when the scene has none.
const char* ZeGScnInstanceName(const ZeGScn* scene, int instance);

// ---------------------------------------------------------------------------------------------------
// Drawing.

// Queues every shown and enabled instance (flags bit 0 and bit 2 or 3), last to first, at its override
// matrix or its own; bit 1 becomes whether it was visible.
void ZeGScnDrawInstances(ZeGScn* scene);
void ZeBrightnessRamp(float exponent, float brightness);
const uint8_t* ZeBrightnessRampTable();
