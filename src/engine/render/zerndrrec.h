// The records the render queue reads: the model record with its joints, locators and layers, the
// scene-object hierarchy node, and the scene instance record. They are stored layouts (used in place in
// model and scene images) that the scene loaders fill; the render tier only reads them, so they are
// declared here, below the scene tier.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/core/zeptr32.h"

struct ZeGobj;
struct ZeMtl;
struct ZeTexAnimSet;

// A joint (96 bytes): its matrix in its parent's space, an offset at 76 (fixed up when non-zero) and
// the parent index at 80 (255 = the root, placed by the object matrix) and the pose flags at 81 (the
// pose builders read them). Parents precede their children.
struct ZeJoint {
    ZeMtx local;
    uint8_t unused64[12];
    ZePtr32<uint8_t> word76;
    uint8_t parent;
    uint8_t flags;
    uint8_t unused82[14];
};
static_assert(sizeof(ZeJoint) == 96, "a joint is 96 bytes");
static_assert(offsetof(ZeJoint, word76) == 76 && offsetof(ZeJoint, parent) == 80 && offsetof(ZeJoint, flags) == 81,
              "joint fields");

// A locator (80 bytes): a matrix in the space of its joint, an offset at 64 (fixed up when non-zero)
// and the joint index at 68 (255 = not attached).
struct ZeLocator {
    ZeMtx matrix;
    ZePtr32<uint8_t> word64;
    uint8_t joint;
    uint8_t unused69[11];
};
static_assert(sizeof(ZeLocator) == 80, "a locator is 80 bytes");
static_assert(offsetof(ZeLocator, word64) == 64 && offsetof(ZeLocator, joint) == 68, "locator fields");

// A layer (20 bytes): a name, then two pairs of {per-joint array of rigid objects, skinned object}.
struct ZeHGobjLayer {
    ZePtr32<char> name;
    ZePtr32<ZePtr32<ZeGobj>> rigid1;  // one object (or null) per joint
    ZePtr32<ZeGobj> skinned1;
    ZePtr32<ZePtr32<ZeGobj>> rigid2;
    ZePtr32<ZeGobj> skinned2;
};
static_assert(sizeof(ZeHGobjLayer) == 20, "a model layer is 20 bytes");

// A record of the model's 16-byte record list (the joint locator records of the renderer): three words,
// flags telling which to fix (byte 12: the word at 0, byte 13: the word at 4, byte 14 = n: the word at 8
// locates n 8-byte entries of two offsets) and the joint that places it. Byte 15 of the list's last
// record is 255.
struct ZeHGobjLocator {
    uint32_t words[3];
    uint8_t counts[3];
    uint8_t joint;
};
static_assert(sizeof(ZeHGobjLocator) == 16, "a model locator is 16 bytes");

// Release bookkeeping of a model record (offset 144).
enum : uint32_t {
    ZE_HGOBJ_IMAGE = 0x1,             // an image model: the record and its image block are engine memory
    ZE_HGOBJ_MATERIALS_LINKED = 0x2,  // the materials sit in render plane 0
    ZE_HGOBJ_TEXANIM_REGISTERED = 0x4,
};

// The model record (180 bytes; the same layout is stored in model images).
struct ZeHGobj {
    ZePtr32<ZePtr32<ZeMtl>> materials;
    int32_t materialCount;
    int32_t one;
    ZePtr32<ZeJoint> joints;
    ZePtr32<ZeMtx> bindMatrices;    // per joint: model space to the joint's space
    ZePtr32<ZeMtx> jointTable2;     // per joint: its orientation (the pose builders' flags bit 5)
    ZePtr32<uint8_t> furtherTable;  // the joint-id table: joint index per id below count40 (255 none)
    ZePtr32<ZeHGobjLayer> layers;
    ZePtr32<ZeLocator> locators80;  // the 80-byte locators of the file
    ZePtr32<uint8_t> table56;
    ZePtr32<uint8_t> block48;  // value52 bytes
    uint32_t value52;
    uint32_t value132;
    ZePtr32<ZeHGobjLocator> locators;  // the 16-byte record list
    uint8_t copiedValues[44];          // two ints, the box minimum and maximum, three ints
    ZePtr32<uint8_t> entryTable;       // {count, entries}
    int32_t texAnimCount;
    ZePtr32<ZeTexAnimSet> texAnimRecords;
    uint8_t jointCount;
    uint8_t count40;
    uint8_t layerCount;
    uint8_t locatorCount80;
    uint8_t count56;
    uint8_t locatorsOff;  // nonzero: the model writes no joint locator records
    uint8_t unused118[2];
    ZePtr32<uint32_t> vertexBuffers;  // geometry device-object handles, one per vertex entry
    uint32_t indexBuffer;
    int32_t locatorCount;       // the 16-byte records before the terminator
    ZePtr32<int32_t> textures;  // image models: texture ids indexed by an id with bit 15 set
    int32_t vertexBufferCount;
    int32_t textureCount;
    uint32_t release;  // ZE_HGOBJ_IMAGE ...
    ZePtr32<uint8_t> imageBlock;
    uint8_t unused152[28];
};
static_assert(sizeof(ZeHGobj) == 180, "a model record is 180 bytes");
static_assert(offsetof(ZeHGobj, locators) == 52 && offsetof(ZeHGobj, jointCount) == 112 &&
                  offsetof(ZeHGobj, layerCount) == 114 && offsetof(ZeHGobj, locatorsOff) == 117 &&
                  offsetof(ZeHGobj, locatorCount) == 128,
              "model record fields the renderer reads");
static_assert(offsetof(ZeHGobj, copiedValues) == 56 && offsetof(ZeHGobj, entryTable) == 100 &&
                  offsetof(ZeHGobj, texAnimCount) == 104 && offsetof(ZeHGobj, vertexBuffers) == 120 &&
                  offsetof(ZeHGobj, indexBuffer) == 124 && offsetof(ZeHGobj, textures) == 132,
              "model record fields");

// A node of a scene-object hierarchy, walked by ZeRndrGobjTree. In memory only.
struct ZeHNode {
    int kind;  // 1 local matrix, 2 world matrix, 3 skinned object, 4 object at the parent matrix
    ZeMtx local;
    ZeMtx world;
    ZeGobj* object;
    int jointCount;                    // kind 3
    const ZeHNode* const* jointNodes;  // kind 3: the node of each joint
    const ZeMtx* bindMatrices;         // kind 3: one per joint
    const ZeHNode* firstChild;
    const ZeHNode* nextSibling;
};

// Instance flags.
enum : uint32_t {
    ZE_GSCN_INST_SHOWN = 0x1,
    ZE_GSCN_INST_VISIBLE = 0x2,  // written by the instance pass
    ZE_GSCN_INST_ENABLE_A = 0x4,
    ZE_GSCN_INST_ENABLE_B = 0x8,
    ZE_GSCN_INST_REFLECTION = 0x400,
    ZE_GSCN_INST_BRACKET2 = 0x800,
};

// A scene instance (80 bytes, in place): its matrix, the index of its scene object, its flags, an
// override matrix (drawn instead of the matrix when set) and the transform mode (0: the instance matrix).
struct ZeGScnInst {
    ZeMtx matrix;
    uint16_t object;
    uint16_t unused66;
    uint32_t flags;
    ZePtr32<ZeMtx> overrideMatrix;
    uint16_t transformMode;
    uint8_t unused78[2];
};
static_assert(sizeof(ZeGScnInst) == 80, "a scene instance is 80 bytes");
static_assert(offsetof(ZeGScnInst, object) == 64 && offsetof(ZeGScnInst, flags) == 68 &&
                  offsetof(ZeGScnInst, overrideMatrix) == 72 && offsetof(ZeGScnInst, transformMode) == 76,
              "scene instance fields");
