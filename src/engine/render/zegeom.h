// Geometry records: the scene object (ZeGobj), its geometry parts (ZeGeom) with their primitive blocks,
// per-vertex and blend-shape records, and face-on parts. Scene and model images hold these records and
// are used in place, so every layout is kept to the byte: references are ZePtr32 slots into the engine
// arena and device objects (vertex and index buffers, further objects) are 32-bit handles of this
// module's device-object table.
//
// Also here: the vertex types with their strides, making and copying geometry, locking a geometry's
// vertex buffer, and the global list of scene-object nodes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/core/zeptr32.h"
#include "platform/d3d9.h"

struct ZeMtl;

// Vertex type codes.
enum {
    ZEVT_NONE = 0,
    ZEVT_OFFSET = 1,
    ZEVT_BLENDOFFSETS = 3,
    ZEVT_PS = 17,
    ZEVT_DEBRIS = 75,
    ZEVT_LC1 = 81,
    ZEVT_TLTC1 = 83,
    ZEVT_TC1 = 89,
    ZEVT_SK3TC1 = 93,
    ZEVT_TC2 = 217,
    ZEVT_SK3TC2 = 221,
};

// The stride in bytes of a vertex type; 0 after "ZeVtxStride: Unknown vertex type!" for any other code.
int ZeVtxStride(int type);

// ZEVT_TC1: position, normal, colour word, u, v.
struct ZeVtxTC1 {
    ZeVec3 position;
    ZeVec3 normal;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(ZeVtxTC1) == 36, "ZEVT_TC1 is 36 bytes");
// ZEVT_LC1: position, colour word, u, v.
struct ZeVtxLC1 {
    ZeVec3 position;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(ZeVtxLC1) == 24, "ZEVT_LC1 is 24 bytes");
// ZEVT_TLTC1: pre-transformed x, y, z, rhw, colour word, u, v.
struct ZeVtxTLTC1 {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(ZeVtxTLTC1) == 28, "ZEVT_TLTC1 is 28 bytes");

// Primitive kinds of a block.
enum { ZEPRIM_LIST = 2, ZEPRIM_STRIP = 3 };
// The index-array word of blocks read from files: the block is drawn indexed from the index buffer.
enum { ZE_PRIM_INDEX_MARKER = 1 };

// A primitive block (80 bytes).
struct ZePrim {
    ZePtr32<ZePrim> next;
    int32_t kind;  // ZEPRIM_LIST or ZEPRIM_STRIP
    uint16_t indexCount;
    uint16_t indexCapacity;
    ZePtr32<uint16_t> indices;  // kinds above 2; in blocks read from files a non-null marker
    uint8_t unused16[4];
    int32_t made;  // 255 when made
    uint8_t unused24[32];
    int32_t d3dType;      // D3DPT_TRIANGLELIST (4) or D3DPT_TRIANGLESTRIP (5)
    int32_t firstVertex;  // the stream offset is stride x this
    int32_t minIndex;
    int32_t vertexCount;
    int32_t startIndex;
    int32_t primitiveCount;
};
static_assert(sizeof(ZePrim) == 80, "a primitive block is 80 bytes");
static_assert(offsetof(ZePrim, indices) == 12 && offsetof(ZePrim, made) == 20, "block index fields");
static_assert(offsetof(ZePrim, d3dType) == 56 && offsetof(ZePrim, primitiveCount) == 76, "draw parameters at 56-76");

// A per-vertex record (24 bytes); the records of a geometry form a chain in array order.
struct ZeGeomVertexRecord {
    ZePtr32<ZeGeomVertexRecord> next;
    uint32_t word1;
    int32_t countA;
    int32_t countB;
    ZePtr32<uint32_t> wordsB;  // countB words
    ZePtr32<uint32_t> wordsA;  // countA words
};
static_assert(sizeof(ZeGeomVertexRecord) == 24, "a per-vertex record is 24 bytes");

// The bones of a skinned geometry: their count, then that many 16-bit indices into the item's matrices
// (ZeGeomSkinBones).
struct ZeGeomSkin {
    uint8_t boneCount;
    uint8_t unused1;
};
inline const uint16_t* ZeGeomSkinBones(const ZeGeomSkin* skin) {
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(skin) + 2);
}

// A blend-shape record (20 bytes).
struct ZeGeomBlendShapes {
    int32_t shapeCount;
    ZePtr32<ZePtr32<ZeVec3>> shapes;  // entry i = deltas + i x vertex count
    ZePtr32<uint32_t> shapeWords;     // shapeCount words
    ZePtr32<ZeVec3> deltas;           // shapeCount x vertex count
    uint32_t deviceObject;            // released with the geometry
};
static_assert(sizeof(ZeGeomBlendShapes) == 20, "a blend-shape record is 20 bytes");

// One geometry part (72 bytes).
struct ZeGeom {
    ZePtr32<ZeGeom> next;
    ZePtr32<ZeMtl> material;
    int32_t materialIndex;  // in the file
    int32_t vertexType;
    ZePtr32<ZeGeomSkin> skin;  // skinned geometry: its bones, else null
    int32_t vertexCount;
    int32_t vertexCapacity;
    uint32_t vertexBuffer;  // handle, 0 none
    int16_t firstVertex;    // the lock offset is stride x this
    uint8_t unused34[2];
    uint32_t locked;  // nonzero while the vertex buffer is locked (the device's pointer is not arena memory)
    ZePtr32<uint8_t> sysCopy;
    uint8_t unused44[4];
    ZePtr32<ZePrim> prims;
    ZePtr32<ZeGeomVertexRecord> vertexRecords;  // one per vertex
    ZePtr32<uint8_t> vertexRecords16;           // 16 bytes per vertex
    ZePtr32<ZeGeomBlendShapes> blendShapes;
    uint32_t indexBuffer;   // handle, 0 none
    uint32_t deviceObject;  // handle of a further object released with the geometry: the second vertex
                            // stream (12 bytes a vertex: the tangents) when it is a vertex buffer
};
static_assert(sizeof(ZeGeom) == 72, "a geometry part is 72 bytes");
static_assert(offsetof(ZeGeom, skin) == 16 && offsetof(ZeGeom, vertexBuffer) == 28 && offsetof(ZeGeom, firstVertex) == 32 &&
                  offsetof(ZeGeom, locked) == 36 && offsetof(ZeGeom, sysCopy) == 40 && offsetof(ZeGeom, prims) == 48 &&
                  offsetof(ZeGeom, blendShapes) == 60 && offsetof(ZeGeom, indexBuffer) == 64 &&
                  offsetof(ZeGeom, deviceObject) == 68,
              "geometry fields");

// A face-on item (24 bytes): a camera-facing quad at a point of object space.
struct ZeFaceOnItem {
    ZeVec3 position;
    float width;
    float height;
    uint32_t colour;
};
static_assert(sizeof(ZeFaceOnItem) == 24, "a face-on item is 24 bytes");

// A face-on part (28 bytes).
struct ZeFaceOnPart {
    ZePtr32<ZeFaceOnPart> next;
    ZePtr32<ZeMtl> material;
    int32_t materialIndex;
    uint8_t unused12[4];
    ZePtr32<ZeFaceOnItem> items;
    int32_t itemCount;
    uint8_t unused24[4];
};
static_assert(sizeof(ZeFaceOnPart) == 28, "a face-on part is 28 bytes");
static_assert(offsetof(ZeFaceOnPart, items) == 16 && offsetof(ZeFaceOnPart, itemCount) == 20, "face-on fields");

// Scene-object flags and centre flags.
enum { ZEGOBJ_LOD_MEMBER = 0x2 };
enum { ZEGOBJ_CENTRE_AT_ORIGIN = 0x1 };

// The scene object (112 bytes).
struct ZeGobj {
    uint8_t unused0[8];
    int32_t kind;  // 0 mesh, 1 or 2 face-on parts
    ZePtr32<ZeGeom> geoms;
    ZePtr32<ZeFaceOnPart> faceOns;
    float radius;
    float radiusSqr;
    ZeVec3 boxMin;
    ZeVec3 boxMax;
    ZeVec3 centre;
    float centreRadius;
    float centreRadiusSqr;
    uint32_t flags;
    ZePtr32<ZeGobj> nextLod;  // the next, coarser level of detail
    float lodDistance;
    float lodDistanceSqr;
    uint32_t centreFlags;
    uint8_t unused92[20];
};
static_assert(sizeof(ZeGobj) == 112, "a scene object is 112 bytes");
static_assert(offsetof(ZeGobj, geoms) == 12 && offsetof(ZeGobj, faceOns) == 16 && offsetof(ZeGobj, boxMin) == 28 &&
                  offsetof(ZeGobj, boxMax) == 40 && offsetof(ZeGobj, centre) == 52 && offsetof(ZeGobj, flags) == 72 &&
                  offsetof(ZeGobj, nextLod) == 76 && offsetof(ZeGobj, lodDistance) == 80 &&
                  offsetof(ZeGobj, centreFlags) == 88,
              "scene object fields");

// ---------------------------------------------------------------------------------------------------
// Device objects of geometry records. A handle takes over one reference of the object; releasing the
// handle releases it. A handle of another kind of object resolves to null.

uint32_t ZeGeomDeviceObjectAdd(IDirect3DResource9* object);
// A handle taken before its object is made (a loader gives it to its records while it builds the
// object's contents): it resolves to null until ZeGeomDeviceObjectFill, and releasing it before then
// frees only the handle. 0 (reported) when the table is full.
uint32_t ZeGeomDeviceObjectReserve();
// Puts object behind a reserved handle that holds none yet; the handle takes over its reference. 0 (object
// released, reported) when the handle is not such a handle.
int ZeGeomDeviceObjectFill(uint32_t handle, IDirect3DResource9* object);
void ZeGeomDeviceObjectRelease(uint32_t handle);
IDirect3DVertexBuffer9* ZeGeomVertexBufferOf(uint32_t handle);
IDirect3DIndexBuffer9* ZeGeomIndexBufferOf(uint32_t handle);
int ZeGeomDeviceObjectCount();

// ---------------------------------------------------------------------------------------------------
// Making and copying geometry. Allocations come from the engine allocator (ZeMemAlloc).

// A zeroed geometry part; null when the allocator has no room.
ZeGeom* ZeGeomCreate();
ZeGeom* ZeGeomCreateEx();
// Copies the first 28 bytes of the source except the next link, then reports "Unhandled geom type!".
ZeGeom* ZeGeomCreateFrom(const ZeGeom* source);
// A deep copy: the next parts, primitive blocks, per-vertex records with their word arrays, the 16-byte
// per-vertex array and the blend shapes are copied. The copy takes the material: the source's material
// becomes null with index -1. The source's vertex buffer, first vertex, lock and system copy are cleared.
ZeGeom* ZeGeomDuplicate(ZeGeom* geometry);
// Copies the block and those after it; a block with an index array gets its own copy of it and the
// source's array is cleared.
ZePrim* ZePrimListDuplicate(ZePrim* block);
// A zeroed block of n indices of the kind (255 at offset 20), with an index array for kinds above 2.
ZePrim* ZePrimCreate(int count, int kind);
void ZeGeomAddPrim(ZeGeom* geometry, ZePrim* block);
ZePrim* ZePrimClearIndices(ZePrim* block);

// The vertices: the system copy when preferCopy is set and there is one; null without a vertex
// buffer; else the locked range of the buffer (stride x first vertex, stride x vertex count).
void* ZeGeomLockVB(ZeGeom* geometry, int preferCopy);
// With copyBack and a system copy, the copy is written into the buffer; then the buffer is unlocked.
void ZeGeomUnlockVB(ZeGeom* geometry, int copyBack);
void ZeGeomFreeSysCopy(ZeGeom* geometry);
// Frees the system copy, clears every block's index array and releases the further object and the
// blend shapes' object.
void ZeGeomRelease(ZeGeom* geometry);
// The system copy when asked and present, else the locked buffer.
void* ZeGeomVertices(ZeGeom* geometry, int preferCopy);
// Entries kept for callers of the original interface: the vertex type (warning "weird func"), a report
// ("empty func"), nothing.
int ZeGeomWeirdFunc(const ZeGeom* geometry);
void ZeGeomEmptyFunc(ZeGeom* geometry);
void ZeGeomNop(ZeGeom* geometry);

// ---------------------------------------------------------------------------------------------------
// Scene objects.

// Moves every part's material into the plane.
void ZeGobjSetRenderPlane(ZeGobj* object, int plane);
// Sets bit 5 of every part's material's second attribute word from bit 0 of a and bit 6 from bit 0 of
// b, then refreshes the material.
void ZeGobjSetMtlBits(ZeGobj* object, int a, int b);

// The global list of scene-object nodes (each holds one object); its count is of live nodes.
struct ZeGobjNode {
    ZeGobjNode* next;
    ZeGobjNode* prev;
    ZeGobj* object;
};
// Empties the list (start-up).
void ZeGobjInit();
// Adds a node at the end of the list.
void ZeGobjLink(ZeGobjNode* node);
// Releases the node's geometries, unlinks it and counts it out.
void ZeGobjFree(ZeGobjNode* node);
// Frees every node; a walk that ends before its count or goes past it is reported ("assert").
void ZeGobjFreeAll();
int ZeGobjLiveCount();
