// The terrain module's own state, shared by its source files (terrain*.cpp) and by nothing else.
#pragma once

#include <cstdint>

#include "game/terrain/terrain.h"
#include "game/terrain/terraincollide.h"

struct TerrainDeferred {
    TerrainDeferredFunc function;
    void* argument;
};

struct TerrainModuleState {
    TerrainData* current;
    TerrainMover* mover;          // the current mover
    TerrainMover ownMover;        // current when the caller set none
    TerrainMover probeMover;      // the ground probe's
    TerrainMover carryMover;      // the platform carry's temporary mover
    TerrainMover slideMover;      // the collide-and-slide's

    // Face scratch: rotated or rescaled faces of one gather, numbered from 0 for each gather. Two buffers
    // in the engine arena, made once; the carry uses the second.
    TerrainFace* scratch[2];
    TerrainFace* scratchCurrent;
    int scratchUsed;

    TerrainSegment segments[TERRAIN_SEGMENT_ENTRIES];
    int segmentCount;

    TerrainDeferred deferred[TERRAIN_DEFERRED_CALLS];
    int deferredCount;

    // Words of the collision code.
    int hitCounter;
    int dynamicHit;               // a face of a dynamic instance was taken by the last sweep
    int lastSurfaceKind;          // of the face the last ground probe found, -1 none
    ZeVec3 lastGroundNormal;      // of the triangle the last ground probe found (up when none)
    int32_t hitRecord;            // the instance of the last notified hit
    int32_t* hitOwner;            // points at hitRecord after a hit
    int defaultSurfaceOn;
    uint8_t defaultSurface[2];
    int lastPlatform;             // platform number, -1 none
    int lastPlatformInstance;
    ZeVec3 lastPlatformNormal;
    TerrainFace lastPlatformFace;
    float slopeOverride;          // non-zero replaces the slope limit
    float secondHeight;

    TerrainWallRecord wallPool[TERRAIN_WALL_RECORDS];
    uint8_t wallUsed[TERRAIN_WALL_RECORDS];
    TerrainWallRecord* wallHeld;
    int wallEmptyReported;
    ZeVec3 wallNormal;

    TerrainContact* contacts;
    int contactCount;
    int contactLimit;

    TerrainHooks hooks;
    TerrainEngineReads reads;
};

extern TerrainModuleState g_terrain;

// Makes the scratch buffers once (any thread).
void TerrainBuffersEnsure();
// The 4-byte reference of a face in the arena (level memory or scratch).
inline ZePtr32<TerrainFace> TerrainFaceRef(const TerrainFace* face) {
    return ZePtr32<TerrainFace>::FromOffset(
        static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(face) - ze_arenaBase));
}
inline bool TerrainFaceSingle(const TerrainFace* face) { return face->normal1[1] >= TERRAIN_SINGLE_TRIANGLE_Y; }
inline int TerrainFaceSpecial(const TerrainFace* face) {
    return (face->derived & TERRAIN_FACE_SPECIAL_MASK) >> TERRAIN_FACE_SPECIAL_SHIFT;
}
inline ZeVec3 TerrainCorner(const TerrainFace* face, int i) {
    return ZeVec3{face->corners[i][0], face->corners[i][1], face->corners[i][2]};
}
inline ZeVec3 TerrainNormal0(const TerrainFace* face) {
    return ZeVec3{face->normal0[0], face->normal0[1], face->normal0[2]};
}
// The platform whose instance this is (a file platform or a followed dynamic instance), or null.
TerrainPlatform* TerrainInstancePlatform(TerrainData* block, int instance);
// The platform of a platform number (the file's, then the followed instances'), or null.
TerrainPlatform* TerrainPlatformByNumber(TerrainData* block, int number);
// Whether a dynamic instance is gathered as a dynamic piece: in use and not following a matrix (those are
// gathered with the platforms).
inline bool TerrainDynamicGathered(const TerrainInstance& instance) {
    return instance.type != TERRAIN_UNUSED && instance.type != TERRAIN_PLATFORM;
}
// The candidates of a platform walk: a run of instance indices (the near list, or the file's platforms)
// and, for a walk of every platform, the dynamic list, whose followed instances are platforms too.
// Entries that are not platforms are skipped by the walkers (TerrainInstancePlatform gives null).
struct TerrainPlatformSet {
    const int16_t* indices;
    int count;
    const int16_t* more;
    int moreCount;
    int Total() const { return count + moreCount; }
    int At(int e) const { return e < count ? indices[e] : more[e - count]; }
};
// Walks a run of face groups: the next group after g (which has count faces).
inline const TerrainFaceGroup* TerrainNextGroup(const TerrainFaceGroup* group, int count) {
    return reinterpret_cast<const TerrainFaceGroup*>(reinterpret_cast<const uint8_t*>(group + 1) +
                                                     static_cast<size_t>(count) * sizeof(TerrainFace));
}
inline const TerrainFace* TerrainGroupFaces(const TerrainFaceGroup* group) {
    return reinterpret_cast<const TerrainFace*>(group + 1);
}
// Checks a run of face groups that starts at offset in [0, size) of the bytes at base. -> 1 when every
// header and face lies inside and the run ends inside.
int TerrainGroupRunValid(const uint8_t* base, int64_t size, int64_t offset);
// Patches the flag bytes of every face of a (checked) run, as set-up does.
void TerrainPatchRun(TerrainFaceGroup* run, int fileFlags);
// The model data of the current block's extra block, or null.
TerrainFaceGroup* TerrainModelData(const TerrainData* block, int model);
// A face of the current scratch buffer rebuilt from corners (relative to its instance): corners, the
// source's four flag bytes and normals from the corners.
TerrainFace* TerrainScratchFace(const TerrainFace* source, const ZeVec3 corners[4], bool single);
// The matrix a dynamic instance's faces are turned by, or null for any other instance.
const ZeMtx* TerrainDynamicMatrix(TerrainData* block, int index);
