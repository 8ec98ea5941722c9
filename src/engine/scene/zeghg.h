// GHG models: the model record (ZeHGobj, 180 bytes, stored in model images and used in place) and the
// records inside a model image that the renderer reads: joints, layers and the 16-byte locator records.
// Also the scene-object hierarchy node the render queue walks.
//
// pending: the model reader and the animation module fill these records; only the fields the render
// queue reads are named so far, the rest of the record is kept as bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/core/zeptr32.h"

struct ZeGobj;
struct ZeMtl;

// A joint (96 bytes): its matrix in its parent's space, an offset at 76 and the parent index at 80
// (255 = the root, placed by the object matrix).
struct ZeJoint {
    ZeMtx local;
    uint8_t unused64[12];
    uint32_t word76;
    uint8_t parent;
    uint8_t unused81[15];
};
static_assert(sizeof(ZeJoint) == 96, "a joint is 96 bytes");
static_assert(offsetof(ZeJoint, parent) == 80, "parent index at 80");

// A layer (20 bytes): a name, then two pairs of {per-joint array of rigid objects, skinned object}.
struct ZeHGobjLayer {
    ZePtr32<char> name;
    ZePtr32<ZePtr32<ZeGobj>> rigid1;  // one object (or null) per joint
    ZePtr32<ZeGobj> skinned1;
    ZePtr32<ZePtr32<ZeGobj>> rigid2;
    ZePtr32<ZeGobj> skinned2;
};
static_assert(sizeof(ZeHGobjLayer) == 20, "a model layer is 20 bytes");

// A model locator (16 bytes, the model's 16-byte record list): three words, the counts of the lists
// behind them and the joint that places it. Byte 15 of the list's last record is 255.
struct ZeHGobjLocator {
    uint32_t words[3];
    uint8_t counts[3];
    uint8_t joint;
};
static_assert(sizeof(ZeHGobjLocator) == 16, "a model locator is 16 bytes");

// The model record (180 bytes).
struct ZeHGobj {
    ZePtr32<ZePtr32<ZeMtl>> materials;
    int32_t materialCount;
    int32_t one;
    ZePtr32<ZeJoint> joints;
    ZePtr32<ZeMtx> bindMatrices;  // per joint: model space to the joint's space
    ZePtr32<ZeMtx> jointTable2;
    ZePtr32<uint8_t> furtherTable;
    ZePtr32<ZeHGobjLayer> layers;
    ZePtr32<uint8_t> locators80;  // the 80-byte locators of the file
    ZePtr32<uint8_t> table56;
    uint32_t offset48;
    uint32_t value52;
    uint32_t value132;
    ZePtr32<ZeHGobjLocator> locators;  // the 16-byte record list
    uint8_t copiedValues[44];          // two ints, the box minimum and maximum, three ints
    ZePtr32<uint8_t> entryTable;
    int32_t texAnimCount;
    ZePtr32<uint8_t> texAnimRecords;
    uint8_t jointCount;
    uint8_t count40;
    uint8_t layerCount;
    uint8_t locatorCount80;
    uint8_t count56;
    uint8_t locatorsOff;  // nonzero: the model writes no joint locator records
    uint8_t unused118[2];
    ZePtr32<uint32_t> vertexBuffers;
    uint32_t indexBuffer;
    int32_t locatorCount;     // the 16-byte records before the terminator
    uint8_t imageFields[48];  // texture array, vertex-buffer and texture counts of model images
};
static_assert(sizeof(ZeHGobj) == 180, "a model record is 180 bytes");
static_assert(offsetof(ZeHGobj, locators) == 52 && offsetof(ZeHGobj, jointCount) == 112 &&
                  offsetof(ZeHGobj, layerCount) == 114 && offsetof(ZeHGobj, locatorsOff) == 117 &&
                  offsetof(ZeHGobj, locatorCount) == 128,
              "model record fields the renderer reads");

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
