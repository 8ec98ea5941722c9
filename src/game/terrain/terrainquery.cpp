// The terrain queries: the point gather through the 16 face caches, the sweep of one mover step, the
// path segments near it, and the ground probe built on the point gather.
//
// Box tests keep their original asymmetry: a fine test takes an instance when min x <= x + 0.1,
// min z <= z + 0.1, max x >= x - 0.1 and max z > z - 0.1, and a face when min <= high and max > low.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/zemath.h"
#include "game/terrain/terrainmodule.h"

namespace {

// Half the side of the square around a queried point in which a point gather looks for faces.
constexpr float FINE_REACH = 0.1f;
// Serves twice: half the side of the square a cache is filled for, and the distance in x and in z
// from its centre within which a query reuses it.
constexpr float CACHE_REACH = 1.0f;
constexpr float PLATFORM_WIDEN = 0.05f;
// The age given to a cache each time it is filled or reused.
constexpr int16_t CACHE_AGE = 8;
// A cache of this age or more is not overwritten. When even the lowest age reaches it, the query
// bypasses the caches.
constexpr int16_t CACHE_REFILL_AGE = 6;

struct Box2 {
    float minX, maxX, minZ, maxZ;
};
struct Box3 {
    float minX, maxX, minY, maxY, minZ, maxZ;
};

// Writes a face list: group headers are committed only when their instance gave a face.
struct ListWriter {
    // Points at the caller's array, which needs one entry beyond TERRAIN_FACE_LIST_ROOM: used can
    // reach that limit and Finish still writes a terminator there.
    TerrainFaceListEntry* entries;
    // Entries taken so far, headers included, and so also the index of the next free one.
    int used = 0;
    // Index of the open group's header, or -1 when no group is open or there was no room for one.
    int header = -1;
    // Faces added since Begin. The gather functions read it as their result.
    int faces = 0;

    explicit ListWriter(TerrainFaceListEntry* list) : entries(list) {}
    bool Full() const { return used >= TERRAIN_FACE_LIST_ROOM; }
    // Reserves the header's entry ahead of the faces, since their number is known only at End. On
    // a full list no group opens, and Add and End then do nothing.
    void Begin() {
        faces = 0;
        header = Full() ? -1 : used++;
    }
    bool Add(ZePtr32<TerrainFace> face) {
        if (header < 0 || Full()) return false;
        entries[used++].face = face;
        ++faces;
        return true;
    }
    // Must follow Begin before the next group starts. An instance that gave no face hands its
    // header entry back, because a header with count 0 would be read as the end of the list.
    void End(int instance) {
        if (header < 0) return;
        if (faces == 0) {
            used = header;
        } else {
            entries[header].header.count = int16_t(faces);
            entries[header].header.instance = int16_t(instance);
        }
        header = -1;
    }
    // Writes the zero count that list walkers stop at. The returned terminator is what the gathers
    // store in listEnd.
    TerrainFaceListEntry* Finish() {
        entries[used].header.count = 0;
        entries[used].header.instance = 0;
        return &entries[used];
    }
};

// A face whose own mask is 0 is taken whatever the caller's mask is, even for a mask of 0.
bool MaskTakes(const TerrainFace* face, uint8_t mask) { return face->mask == 0 || (face->mask & mask); }

// Expects the instance's box in world space, as with fixed and dynamic pieces. Platform boxes are
// relative to their position and are tested separately by the platform walks.
bool InstanceOverlaps2(const TerrainInstance& instance, const Box2& box) {
    return instance.boxMin.x <= box.maxX && instance.boxMin.z <= box.maxZ && instance.boxMax.x >= box.minX &&
           instance.boxMax.z > box.minZ;
}
bool InstanceOverlaps3(const TerrainInstance& instance, const Box3& box) {
    return instance.boxMin.x <= box.maxX && instance.boxMin.y <= box.maxY && instance.boxMin.z <= box.maxZ &&
           instance.boxMax.x >= box.minX && instance.boxMax.y > box.minY && instance.boxMax.z > box.minZ;
}
// Group and face tests take the box relative to the instance's position.
bool GroupOverlaps(const TerrainFaceGroup* group, const Box2& box) {
    return group->minX <= box.maxX && group->maxX > box.minX && group->minZ <= box.maxZ && group->maxZ > box.minZ;
}
// The face box is laid out as min x, max x, min y, max y, min z, max z. This flat test skips
// entries 2 and 3.
bool FaceOverlaps2(const TerrainFace* face, const Box2& box) {
    return face->box[0] <= box.maxX && face->box[1] > box.minX && face->box[4] <= box.maxZ && face->box[5] > box.minZ;
}
bool FaceOverlaps3(const TerrainFace* face, const Box3& box) {
    return face->box[0] <= box.maxX && face->box[1] > box.minX && face->box[2] <= box.maxY &&
           face->box[3] > box.minY && face->box[4] <= box.maxZ && face->box[5] > box.minZ;
}
Box2 Relative(const Box2& box, const ZeVec3& at) {
    return Box2{box.minX - at.x, box.maxX - at.x, box.minZ - at.z, box.maxZ - at.z};
}
Box3 Relative(const Box3& box, const ZeVec3& at) {
    return Box3{box.minX - at.x, box.maxX - at.x, box.minY - at.y, box.maxY - at.y, box.minZ - at.z, box.maxZ - at.z};
}
Box2 Flat(const Box3& box) { return Box2{box.minX, box.maxX, box.minZ, box.maxZ}; }
// Touching counts on all four sides here, so a cell is not dropped for an instance or face that
// merely meets its border.
bool CellOverlaps(const TerrainCell& cell, const Box2& box) {
    return cell.minX <= box.maxX && cell.minZ <= box.maxZ && cell.maxX >= box.minX && cell.maxZ >= box.minZ;
}
// Entries 0 and 2 of the view box are the low x and z, entries 3 and 5 the high ones. The box must
// lie strictly inside, and nearComplete must be set, before the short platform list may stand in
// for the full one.
bool InsideView(const TerrainData* block, const Box2& box) {
    const float* view = block->viewBox;
    return block->nearComplete && box.minX > view[0] && box.maxX < view[3] && box.minZ > view[2] && box.maxZ < view[5];
}

// The result is built completely before it is stored, so out may be one of the inputs.
void Cross(ZeVec3* out, const ZeVec3& a, const ZeVec3& b) {
    *out = ZeVec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// The order of a and b sets which way the normal points; swapping them flips it.
void UnitNormal(float out[3], const ZeVec3& a, const ZeVec3& b) {
    ZeVec3 n;
    Cross(&n, a, b);
    ZeVec3Normalise(&n, &n);
    out[0] = n.x;
    out[1] = n.y;
    out[2] = n.z;
}

// The next face of the current scratch buffer; the list's room bounds how many one gather takes.
TerrainFace* ScratchNext() { return &g_terrain.scratchCurrent[g_terrain.scratchUsed++]; }

// A face rebuilt from turned corners (relative to the instance's position): its corners, its four flag
// bytes and normals from the corners. The first normal is that of triangle 0-1-2 as cross(c2 - c0,
// c1 - c0); the second that of triangle 0-2-3 the same way round, cross(c3 - c0, c2 - c0).
}  // namespace

// All four corners are read for the box, so a single triangle must come with corner 3 filled too,
// as TurnCorners does. The returned face lives in the scratch buffer until a later gather restarts
// the numbering.
TerrainFace* TerrainScratchFace(const TerrainFace* source, const ZeVec3 corners[4], bool single) {
    TerrainFace* face = ScratchNext();
    for (int c = 0; c < 4; ++c) {
        face->corners[c][0] = corners[c].x;
        face->corners[c][1] = corners[c].y;
        face->corners[c][2] = corners[c].z;
    }
    ZeVec3 e1, e2, e3;
    ZeVec3Sub(&e1, &corners[1], &corners[0]);
    ZeVec3Sub(&e2, &corners[2], &corners[0]);
    ZeVec3Sub(&e3, &corners[3], &corners[0]);
    // With c0 at the origin, c1 = (1, 0, 0) and c2 = (0, 0, 1), cross(e2, e1) gives (0, 1, 0), so
    // a face wound this way points up.
    UnitNormal(face->normal0, e2, e1);
    // TerrainFaceSingle reads the y of the second normal, so a single triangle stores the mark
    // there instead of a direction.
    if (single) {
        face->normal1[0] = face->normal1[2] = 0.0f;
        face->normal1[1] = TERRAIN_SINGLE_TRIANGLE_MARK;
    } else {
        UnitNormal(face->normal1, e3, e2);
    }
    face->surface = source->surface;
    face->mask = source->mask;
    face->flags = source->flags;
    face->derived = source->derived;
    // The box too, so that the contact test can pass over faces out of reach without their corners.
    face->box[0] = face->box[1] = corners[0].x;
    face->box[2] = face->box[3] = corners[0].y;
    face->box[4] = face->box[5] = corners[0].z;
    // The box starts as corner 0 and grows by the other three, so it needs no extreme start
    // values.
    for (int c = 1; c < 4; ++c) {
        face->box[0] = std::min(face->box[0], corners[c].x);
        face->box[1] = std::max(face->box[1], corners[c].x);
        face->box[2] = std::min(face->box[2], corners[c].y);
        face->box[3] = std::max(face->box[3], corners[c].y);
        face->box[4] = std::min(face->box[4], corners[c].z);
        face->box[5] = std::max(face->box[5], corners[c].z);
    }
    return face;
}

namespace {

// A file face copied with its y squashed for a mover of y scale s: corner y (y + instance y) x factor -
// instance y, normals (nx, s ny, nz) over their length with y weighted by s squared.
TerrainFace* ScratchFaceSquashed(const TerrainFace* source, float instanceY, const TerrainMover& mover) {
    // Takes one scratch face per call, so the caller must check that the list has room first.
    TerrainFace* face = ScratchNext();
    // Everything is copied first, so x, z, the flag bytes and a single triangle's mark stay as
    // they are in the source.
    memcpy(face, source, sizeof *face);
    for (int c = 0; c < 4; ++c)
        face->corners[c][1] = (source->corners[c][1] + instanceY) * mover.vertexYFactor - instanceY;
    // The y pair of the box must follow the corners, or tests against it would use the old
    // heights. With factor 0.5, instance y 6 and face y 4, the world height 10 becomes 5, stored
    // as 5 - 6 = -1.
    for (int b = 2; b < 4; ++b) face->box[b] = (source->box[b] + instanceY) * mover.vertexYFactor - instanceY;
    const bool single = TerrainFaceSingle(source);
    float* normals[2] = {face->normal0, face->normal1};
    // A single triangle's second normal holds the mark and must not be rescaled.
    for (int n = 0; n < (single ? 1 : 2); ++n) {
        float* v = normals[n];
        // Squashing y tilts a plane, so its normal's y grows by the scale before being made unit
        // length again. For yScale 2 and (0.6, 0.8, 0) the length is sqrt(4 * 0.64 + 0.36), about
        // 1.709, giving about (0.351, 0.936, 0).
        const float length = sqrtf(mover.yScaleSq * v[1] * v[1] + v[0] * v[0] + v[2] * v[2]);
        // A zero normal stays zero instead of being divided by zero.
        const float scale = length > 0.0f ? 1.0f / length : 0.0f;
        v[0] *= scale;
        v[1] *= mover.yScale * scale;
        v[2] *= scale;
    }
    return face;
}

// The corners of a face turned by a matrix's rotation (the translation is the instance's position); a
// single triangle's corner 3 is its corner 2.
bool TurnCorners(const TerrainFace* face, const ZeMtx& matrix, ZeVec3 out[4]) {
    // The result tells the caller whether the face is a single triangle, so it need not look at
    // the source again.
    const bool single = TerrainFaceSingle(face);
    for (int c = 0; c < (single ? 3 : 4); ++c) {
        const ZeVec3 local = TerrainCorner(face, c);
        ZeVec3MtxRotate(&out[c], &local, &matrix);
    }
    // The overlap test and the scratch box loop over four corners, so the fourth must hold a value
    // that does not widen them.
    if (single) out[3] = out[2];
    return single;
}

// Whether the turned corners reach into the box (relative) in x and in z: some corner above each low side
// and some corner below each high side.
bool CornersOverlap(const ZeVec3 corners[4], const Box2& box) {
    // This compares the extent of the corners, not the face's outline, so a slanted face that only
    // passes near the box can still be taken.
    bool aboveX = false, belowX = false, aboveZ = false, belowZ = false;
    for (int c = 0; c < 4; ++c) {
        aboveX |= corners[c].x > box.minX;
        belowX |= corners[c].x < box.maxX;
        aboveZ |= corners[c].z > box.minZ;
        belowZ |= corners[c].z < box.maxZ;
    }
    return aboveX && belowX && aboveZ && belowZ;
}

// The faces of a turned instance (rotating platform or dynamic instance) that reach into the box, rebuilt
// into the scratch; squashed too when the mover is not a sphere. -> faces taken.
int GatherTurned(ListWriter& writer, const TerrainInstance& instance, int index, const ZeMtx& matrix,
                 const Box2& box, uint8_t mask, uint8_t exclude, const TerrainMover* squash) {
    // The box is moved into the instance's space but not turned. The corners are turned instead,
    // so both end up on the world's axes.
    const Box2 local = Relative(box, instance.position);
    writer.Begin();
    // A run of groups ends at a header with a negative tag. The stored group boxes are not used
    // here, since they describe the faces before turning.
    for (const TerrainFaceGroup* g = instance.data.get(); g->tag >= 0 && !writer.Full();
         g = TerrainNextGroup(g, g->faceCount)) {
        const TerrainFace* face = TerrainGroupFaces(g);
        for (int f = 0; f < g->faceCount && !writer.Full(); ++f, ++face) {
            // A face is left out when its flag bits under exclude come to exactly 0x40. With
            // exclude 0xC0, flags 0x40 are skipped while 0xC0 are kept. An exclude without bit
            // 0x40 leaves nothing out.
            if (!MaskTakes(face, mask) || (exclude && (face->flags & exclude) == 0x40)) continue;
            ZeVec3 corners[4];
            const bool single = TurnCorners(face, matrix, corners);
            // Testing before the squash is sound because squashing changes y alone, and it saves a
            // scratch face for each corner set that misses.
            if (!CornersOverlap(corners, local)) continue;
            // The squash comes before the rebuild, so TerrainScratchFace derives normals and box
            // from the squashed corners and no separate normal correction is needed.
            if (squash)
                for (ZeVec3& c : corners)
                    c.y = (c.y + instance.position.y) * squash->vertexYFactor - instance.position.y;
            // The loop condition has already checked for room, so a scratch face is not used up
            // without a list entry to refer to it.
            writer.Add(TerrainFaceRef(TerrainScratchFace(face, corners, single)));
        }
    }
    const int taken = writer.faces;
    writer.End(index);
    return taken;
}

// The faces of an unturned instance whose boxes reach into a flat box (relative tests).
void GatherFlat(ListWriter& writer, const TerrainInstance& instance, int index, const Box2& box, bool useMask,
                uint8_t mask) {
    // Groups and faces store their boxes relative to the instance, so moving the query box once
    // replaces moving each of theirs.
    const Box2 local = Relative(box, instance.position);
    writer.Begin();
    for (const TerrainFaceGroup* g = instance.data.get(); g->tag >= 0 && !writer.Full();
         g = TerrainNextGroup(g, g->faceCount)) {
        if (!GroupOverlaps(g, local)) continue;
        const TerrainFace* face = TerrainGroupFaces(g);
        for (int f = 0; f < g->faceCount; ++f, ++face) {
            // Cache fills pass useMask false so that the cached list serves any later mask.
            // CopyFromCache applies the mask then.
            if (!FaceOverlaps2(face, local) || (useMask && !MaskTakes(face, mask))) continue;
            // A refused face means the list is full. The break leaves this group, and the outer
            // loop's own check then ends the run.
            if (!writer.Add(TerrainFaceRef(face))) break;
        }
    }
    writer.End(index);
}

// The faces of an unturned instance whose boxes reach into a 3-D box; copies squashed when the mover is
// not a sphere. -> faces taken.
int GatherSolid(ListWriter& writer, const TerrainInstance& instance, int index, const Box3& box, uint8_t mask,
                uint8_t exclude, const TerrainMover& mover) {
    // The box handed in is in world space with real heights, so it is compared with the source
    // faces before any squashing.
    const Box3 local = Relative(box, instance.position);
    const Box2 flat = Flat(local);
    // The exact comparison works because TerrainMoverInit stores the given scale unchanged, so 1
    // stays exactly 1.
    const bool sphere = mover.yScale == 1.0f;
    writer.Begin();
    for (const TerrainFaceGroup* g = instance.data.get(); g->tag >= 0 && !writer.Full();
         g = TerrainNextGroup(g, g->faceCount)) {
        if (!GroupOverlaps(g, flat)) continue;
        const TerrainFace* face = TerrainGroupFaces(g);
        for (int f = 0; f < g->faceCount && !writer.Full(); ++f, ++face) {
            if (!FaceOverlaps3(face, local) || !MaskTakes(face, mask)) continue;
            if (exclude && (face->flags & exclude) == 0x40) continue;
            // For a sphere the list refers to the level's own face and uses no scratch. Otherwise
            // it refers to a squashed copy, which lasts until the scratch numbering restarts.
            writer.Add(TerrainFaceRef(sphere ? face : ScratchFaceSquashed(face, instance.position.y, mover)));
        }
    }
    const int taken = writer.faces;
    writer.End(index);
    return taken;
}

// The fixed pieces of the kept cells that reach into a flat box.
void GatherCells(TerrainData* block, ListWriter& writer, const Box2& box, bool useMask, uint8_t mask) {
    // Narrows in steps, from cell to instance to group to face, so most of the level drops out on
    // cheap box tests.
    for (int c = 0; c < block->cellCount && !writer.Full(); ++c) {
        const TerrainCell& cell = block->cells[c];
        if (!CellOverlaps(cell, box)) continue;
        for (int e = 0; e < cell.count && !writer.Full(); ++e) {
            // The cell holds a first index and a count into the shared instance list, not the
            // instances themselves.
            const int index = block->instanceList[cell.first + e];
            TerrainInstance& instance = block->instances[index];
            if (instance.type == TERRAIN_UNUSED || !InstanceOverlaps2(instance, box)) continue;
            // A negative code marks an instance that still needs preparing, and this has to happen
            // before its faces are walked.
            if (instance.code < 0) TerrainInstancePrepare(&instance);
            GatherFlat(writer, instance, index, box, useMask, mask);
        }
    }
}

// Copies the cached faces that pass the fine test around (x, z) and the mask.
void CopyFromCache(TerrainData* block, ListWriter& writer, const TerrainFaceCache& cache, const Box2& fine,
                   uint8_t mask) {
    const TerrainFaceListEntry* entry = cache.list;
    while (entry->header.count != 0 && !writer.Full()) {
        const int count = entry->header.count;
        const int index = entry->header.instance;
        const TerrainFaceListEntry* faces = entry + 1;
        // Steps to the next header before any test, so that the continue below moves on to the
        // next group instead of repeating this one.
        entry = faces + count;
        const TerrainInstance& instance = block->instances[index];
        // The instance is checked again because it may have gone out of use after the cache was
        // filled.
        if (instance.type == TERRAIN_UNUSED || !InstanceOverlaps2(instance, fine)) continue;
        const Box2 local = Relative(fine, instance.position);
        writer.Begin();
        for (int f = 0; f < count; ++f) {
            const TerrainFace* face = faces[f].face.get();
            if (!FaceOverlaps2(face, local) || !MaskTakes(face, mask)) continue;
            // The reference is copied, not the face. Cached references lead to level faces, as
            // GatherCells makes no scratch copies, so restarting the scratch does not disturb
            // them.
            if (!writer.Add(faces[f].face)) break;
        }
        writer.End(index);
    }
}

// The platforms to test: the near list when the box lies inside the view box, else every platform (the
// file's and the followed dynamic instances).
TerrainPlatformSet Platforms(TerrainData* block, const Box2& box) {
    // The near list is enough here because the box lies wholly within the region it was made for,
    // so the dynamic list need not be added.
    if (InsideView(block, box)) return TerrainPlatformSet{block->nearPlatforms, block->nearCount, nullptr, 0};
    const TerrainCell& part = block->cells[TERRAIN_PLATFORM_CELL];
    return TerrainPlatformSet{block->instanceList + part.first, part.count, block->dynamicList, block->dynamicCount};
}

// Stretches a box by a platform's movement since the last reset, toward where the box stood relative to
// the platform then.
void Stretch(float& low, float& high, float moved) {
    // One side grows and the other stays. For a box from 0 to 1, a move of 0.5 gives 0 to 1.5, and
    // a move of -0.5 gives -0.5 to 1.
    if (moved > 0.0f)
        high += moved;
    else
        low += moved;
}

// Platforms move, so they are gathered afresh for each query and kept out of the face caches.
void GatherPlatformsNear(TerrainData* block, ListWriter& writer, const Box2& fine, uint8_t mask) {
    const Box2 widened{fine.minX - PLATFORM_WIDEN, fine.maxX + PLATFORM_WIDEN, fine.minZ - PLATFORM_WIDEN,
                       fine.maxZ + PLATFORM_WIDEN};
    const TerrainPlatformSet set = Platforms(block, widened);
    for (int e = 0; e < set.Total() && !writer.Full(); ++e) {
        const int index = set.At(e);
        const TerrainInstance& instance = block->instances[index];
        TerrainPlatform* platform = TerrainInstancePlatform(block, index);
        if (!platform || instance.type == TERRAIN_UNUSED) continue;
        Box2 box = widened;
        const ZeMtx* matrix = platform->matrix.get();
        if (matrix) {
            // Row 3 of the matrix is its translation. The movement counts one and a half times
            // here, where TerrainSweep counts it once.
            Stretch(box.minX, box.maxX, 1.5f * (matrix->m[3][0] - platform->lastMatrix.m[3][0]));
            Stretch(box.minZ, box.maxZ, 1.5f * (matrix->m[3][2] - platform->lastMatrix.m[3][2]));
        }
        // Bit 0 of the scene flags must be set for the platform to take part. A platform without
        // scene flags is taken as shown.
        if (platform->sceneFlags && !(*platform->sceneFlags & 1)) continue;
        // A platform that rotates but has no matrix yet is handled below as an unturned one.
        if ((platform->flags & TERRAIN_PLATFORM_ROTATES) && matrix) {
            const float dx = (box.minX + box.maxX) * 0.5f - instance.position.x;
            const float dz = (box.minZ + box.maxZ) * 0.5f - instance.position.z;
            // The small addition keeps the reach above zero, so the strict comparison can still
            // succeed for a radius of 0.
            const float reach = instance.radius + 0.00001f;
            // No squash is passed: point gathers give faces in real heights, which the ground
            // probe relies on.
            if (reach * reach > dx * dx + dz * dz)
                GatherTurned(writer, instance, index, *matrix, box, mask, 0, nullptr);
        } else {
            // Platforms keep their box relative to their position.
            const Box2 local = Relative(box, instance.position);
            const bool overlaps = instance.boxMin.x <= local.maxX && instance.boxMin.z <= local.maxZ &&
                                  instance.boxMax.x >= local.minX && instance.boxMax.z > local.minZ;
            if (overlaps) GatherFlat(writer, instance, index, box, true, mask);
        }
    }
}

void GatherDynamicNear(TerrainData* block, ListWriter& writer, const Box2& fine, uint8_t mask) {
    for (int d = 0; d < block->dynamicCount && !writer.Full(); ++d) {
        const int index = block->dynamicList[d];
        TerrainInstance& instance = block->instances[index];
        // Instances that follow a matrix are left to the platform walk, otherwise their faces
        // could enter the list twice.
        if (!TerrainDynamicGathered(instance)) continue;
        if (instance.code < 0) TerrainInstancePrepare(&instance);
        if (!InstanceOverlaps2(instance, fine)) continue;
        GatherTurned(writer, instance, index, *TerrainDynamicMatrix(block, index), fine, mask, 0, nullptr);
    }
}

}  // namespace

void TerrainMoverInit(TerrainMover* mover, const ZeVec3* centre, float radius, float yScale) {
    // The clearing stops at the face list. The empty header written below is enough to make the
    // list empty, so its old entries may stay.
    memset(mover, 0, offsetof(TerrainMover, faces));
    // The position is copied as it is, yet TerrainSweep multiplies its y by yScale to get the
    // world height. For a scale other than 1 the caller must therefore pass y already divided by
    // it: world height 10 at scale 2 is y 5.
    if (centre) mover->position = *centre;
    // A scale of zero or less falls back to a sphere, which also keeps the divisions below away
    // from zero.
    const float s = yScale > 0.0f ? yScale : 1.0f;
    mover->radius = radius;
    mover->responseScale = 1.0f;
    mover->yScale = s;
    mover->yScaleSq = s * s;
    mover->vertexYFactor = 1.0f / s;
    mover->yWeight = 1.0f / s;
    // Index 0 is a valid instance, so no hit has to be -1.
    mover->hitInstance = -1;
    mover->marker = -1;
    mover->faces[0].header.count = 0;
    mover->faces[0].header.instance = 0;
    mover->listEnd = &mover->faces[0];
}

// Null selects the module's own mover, so after this call the current mover can be used without a
// null test.
void TerrainMoverSetCurrent(TerrainMover* mover) { g_terrain.mover = mover ? mover : &g_terrain.ownMover; }
TerrainMover* TerrainMoverCurrent() { return g_terrain.mover; }

// Fills the current mover's list from the x and z of position; its y is not read, so callers sort
// out heights themselves. Fixed pieces come first, through the caches, then dynamic pieces, then
// platforms. If the list fills up, the later kinds are the ones cut short.
TerrainFaceListEntry* TerrainGatherFaces(const float* position, uint8_t mask) {
    TerrainMover& mover = *g_terrain.mover;
    ListWriter writer(mover.faces);
    TerrainData* block = g_terrain.current;
    // Without a terrain or a position the list is still ended properly, so a walker finds it empty
    // and not stale.
    if (!block || !position) return mover.listEnd = writer.Finish();
    TerrainBuffersEnsure();
    // Restarting the numbers lets this gather overwrite scratch faces that an earlier list in the
    // same buffer refers to. Such a list must be finished with before this call.
    g_terrain.scratchUsed = 0;
    const float x = position[0], z = position[2];
    const Box2 fine{x - FINE_REACH, x + FINE_REACH, z - FINE_REACH, z + FINE_REACH};

    TerrainFaceCache* hit = nullptr;
    TerrainFaceCache* oldest = &block->caches[0];
    for (int c = 0; c < TERRAIN_FACE_CACHES_USED; ++c) {
        TerrainFaceCache& cache = block->caches[c];
        // A cache whose age is not above 0 is not reused, but it remains a candidate for
        // refilling.
        if (cache.age > 0 && fabsf(x - cache.centreX) < CACHE_REACH && fabsf(z - cache.centreZ) < CACHE_REACH) {
            hit = &cache;
            break;
        }
        // The strict comparison keeps the first of several caches with the same lowest age.
        if (cache.age < oldest->age) oldest = &cache;
    }
    // If the lowest age is 7, no cache is given up and the small box is gathered straight from the
    // cells, mask included. If it is 5, that cache is refilled below.
    if (!hit && oldest->age >= CACHE_REFILL_AGE) {
        GatherCells(block, writer, fine, true, mask);
    } else {
        if (!hit) {
            hit = oldest;
            ListWriter fill(hit->list);
            // Fills a square 2 units wide without a mask, so neighbouring queries with other masks
            // can share the result.
            GatherCells(block, fill, Box2{x - CACHE_REACH, x + CACHE_REACH, z - CACHE_REACH, z + CACHE_REACH}, false, 0);
            fill.Finish();
            hit->centreX = x;
            hit->centreZ = z;
        }
        // Reuse renews the age as much as a refill does, so caches in steady use are not the ones
        // replaced.
        hit->age = CACHE_AGE;
        CopyFromCache(block, writer, *hit, fine, mask);
    }
    // Dynamic pieces can move between queries, so they too bypass the caches.
    GatherDynamicNear(block, writer, fine, mask);
    GatherPlatformsNear(block, writer, fine, mask);
    return mover.listEnd = writer.Finish();
}

// Only collects what the step could touch: faces into the current mover's list and path segments
// into the module's array. Finding the contact is left to a later call such as TerrainContactTest.
// Position, step, radius, scale and mode must be set beforehand.
void TerrainSweep(int platforms, uint8_t mask, uint8_t exclude) {
    TerrainMover& mover = *g_terrain.mover;
    TerrainBuffersEnsure();
    // Selects the first scratch buffer explicitly, unlike the point gather, which keeps whichever
    // is current.
    g_terrain.scratchCurrent = g_terrain.scratch[0];
    g_terrain.scratchUsed = 0;
    mover.marker = -1;
    g_terrain.dynamicHit = 0;
    // Cleared before the early return below, so that without a terrain no segments of an earlier
    // sweep remain visible.
    g_terrain.segmentCount = 0;
    ListWriter writer(mover.faces);
    TerrainData* block = g_terrain.current;
    if (!block) {
        mover.listEnd = writer.Finish();
        return;
    }

    // The reach box, in world space: the squashed y of the mover goes back through its y scale.
    const float s = mover.yScale;
    const ZeVec3& p = mover.position;
    const ZeVec3& d = mover.step;
    Box3 box;
    float reach;
    // Mode 1 fits the box around the two ends of the step. Other modes use a box around the start
    // that covers the step's length in any direction.
    if (mover.mode == 1) {
        const float r = mover.radius + 0.02f;
        box = Box3{fminf(p.x, p.x + d.x) - r, fmaxf(p.x, p.x + d.x) + r, (fminf(p.y, p.y + d.y) - r) * s,
                   (fmaxf(p.y, p.y + d.y) + r) * s, fminf(p.z, p.z + d.z) - r, fmaxf(p.z, p.z + d.z) + r};
        const float hx = (box.maxX - box.minX) * 0.5f, hy = (box.maxY - box.minY) * 0.5f;
        const float hz = (box.maxZ - box.minZ) * 0.5f;
        // Half the box's diagonal, the radius of a sphere that encloses it, for the test against
        // turning platforms.
        reach = sqrtf(hx * hx + hy * hy + hz * hz);
    } else {
        // For a step of length 1 and radius 0.5 this is 1.6; at y scale 2 the half height ry
        // becomes 3.2.
        const float r = sqrtf(ZeVec3Dot(&d, &d)) + mover.radius + 0.1f;
        const float ry = r * s;
        box = Box3{p.x - 0.05f - r, p.x + r + 0.05f, p.y * s - 0.05f - ry, p.y * s + ry + 0.05f,
                   p.z - 0.05f - r, p.z + r + 0.05f};
        // A stretched mover gets the extra height of its radius added. In the same example that is
        // 1.6 + (2 - 1) * 0.5 = 2.1.
        reach = s > 1.0f ? r + (s - 1.0f) * mover.radius : r;
    }

    const Box2 flat = Flat(box);
    // Cells are chosen in x and z, as they have no height. The instance test that follows adds y.
    for (int c = 0; c < block->cellCount && !writer.Full(); ++c) {
        const TerrainCell& cell = block->cells[c];
        if (!CellOverlaps(cell, flat)) continue;
        for (int e = 0; e < cell.count && !writer.Full(); ++e) {
            const int index = block->instanceList[cell.first + e];
            TerrainInstance& instance = block->instances[index];
            if (instance.type == TERRAIN_UNUSED || !InstanceOverlaps3(instance, box)) continue;
            if (instance.code < 0) TerrainInstancePrepare(&instance);
            GatherSolid(writer, instance, index, box, mask, exclude, mover);
        }
    }
    // Null tells GatherTurned to keep real heights, which is right for a sphere.
    const TerrainMover* squash = s == 1.0f ? nullptr : &mover;
    for (int e = 0; e < block->dynamicCount && !writer.Full(); ++e) {
        const int index = block->dynamicList[e];
        TerrainInstance& instance = block->instances[index];
        if (!TerrainDynamicGathered(instance)) continue;
        if (instance.code < 0) TerrainInstancePrepare(&instance);
        if (!InstanceOverlaps3(instance, box)) continue;
        // Height was checked for the instance as a whole; its faces are tested in x and z alone.
        // The flag is set when at least one face entered the list, not merely when an instance was
        // near.
        if (GatherTurned(writer, instance, index, *TerrainDynamicMatrix(block, index), flat, mask, exclude, squash))
            g_terrain.dynamicHit = 1;
    }
    if (platforms) {
        const Box3 widened{box.minX - PLATFORM_WIDEN, box.maxX + PLATFORM_WIDEN, box.minY - PLATFORM_WIDEN,
                           box.maxY + PLATFORM_WIDEN, box.minZ - PLATFORM_WIDEN, box.maxZ + PLATFORM_WIDEN};
        // The choice between near list and full list uses the widened box, before any platform's
        // own stretch is known.
        const TerrainPlatformSet set = Platforms(block, Flat(widened));
        for (int e = 0; e < set.Total() && !writer.Full(); ++e) {
            const int index = set.At(e);
            const TerrainInstance& instance = block->instances[index];
            TerrainPlatform* platform = TerrainInstancePlatform(block, index);
            if (!platform || instance.type == TERRAIN_UNUSED) continue;
            if (platform->sceneFlags && !(*platform->sceneFlags & 1)) continue;
            // Each platform starts again from the widened box, so one platform's movement does not
            // enlarge the search for the next.
            Box3 stretched = widened;
            const ZeMtx* matrix = platform->matrix.get();
            if (matrix) {
                Stretch(stretched.minX, stretched.maxX, matrix->m[3][0] - platform->lastMatrix.m[3][0]);
                Stretch(stretched.minY, stretched.maxY, matrix->m[3][1] - platform->lastMatrix.m[3][1]);
                Stretch(stretched.minZ, stretched.maxZ, matrix->m[3][2] - platform->lastMatrix.m[3][2]);
            }
            if ((platform->flags & TERRAIN_PLATFORM_ROTATES) && matrix) {
                const float dx = (stretched.minX + stretched.maxX) * 0.5f - instance.position.x;
                const float dy = (stretched.minY + stretched.maxY) * 0.5f - instance.position.y;
                const float dz = (stretched.minZ + stretched.maxZ) * 0.5f - instance.position.z;
                // Two spheres are compared, one around the mover's reach and one around the
                // instance, because a stored box does not fit a platform that turns.
                const float sphere = reach + instance.radius;
                if (sphere * sphere > dx * dx + dy * dy + dz * dz)
                    GatherTurned(writer, instance, index, *matrix, Flat(stretched), mask, exclude, squash);
            } else {
                // A platform's box is relative to its position, so the query box is moved there
                // first. GatherSolid gets the world box and makes its own conversion.
                const Box3 local = Relative(stretched, instance.position);
                const bool overlaps = instance.boxMin.x <= local.maxX && instance.boxMin.y <= local.maxY &&
                                      instance.boxMin.z <= local.maxZ && instance.boxMax.x >= local.minX &&
                                      instance.boxMax.y > local.minY && instance.boxMax.z > local.minZ;
                if (overlaps) GatherSolid(writer, instance, index, stretched, mask, exclude, mover);
            }
        }
    }
    mover.listEnd = writer.Finish();

    // Path segments: vertical walls in x and z near the step.
    const Box2 grown{flat.minX - 0.02f, flat.maxX + 0.02f, flat.minZ - 0.02f, flat.maxZ + 0.02f};
    // Counts array entries, two for each segment, not segments.
    int used = 0;
    // The link is an offset from the arena's base, and 0 ends the chain.
    for (TerrainPathHeader* path = block->pathHead; path;
         path = path->link ? reinterpret_cast<TerrainPathHeader*>(ze_arenaBase + path->link) : nullptr) {
        // The same rule as for faces: a path with mask 0 is met by any mover.
        if (path->mask != 0 && !(path->mask & mask)) continue;
        const uint8_t* points = reinterpret_cast<const uint8_t*>(path + 1);
        // Points follow the header as packed triples of floats, 12 bytes apart. Copying them out
        // avoids relying on their alignment.
        auto point = [points](int i) {
            float v[3];
            memcpy(v, points + i * 12, sizeof v);
            return ZeVec3{v[0], v[1], v[2]};
        };
        for (int first = 0; first < path->count; first += TERRAIN_PATH_RUN) {
            const ZeVec3 p0 = point(first);
            // In a boxed run the y values of the first four points hold no heights but the run's
            // min x, max x, min z and max z. The count check ensures those four points exist, as a
            // path of count 3 has points 0 to 3.
            if (p0.y != TERRAIN_RUN_UNBOXED && first + 3 <= path->count) {
                const float minX = p0.y, maxX = point(first + 1).y, minZ = point(first + 2).y;
                const float maxZ = point(first + 3).y;
                if (minX > grown.maxX || maxX < grown.minX || minZ > grown.maxZ || maxZ < grown.minZ) continue;
            }
            // The last run may be shorter than TERRAIN_PATH_RUN.
            const int last = first + TERRAIN_PATH_RUN < path->count ? first + TERRAIN_PATH_RUN : path->count;
            // count is the number of segments, so a path has one point more, and the last segment
            // of a run ends on the next run's first point. Segments beyond the array's room are
            // dropped.
            for (int seg = first; seg < last && used + 2 <= TERRAIN_SEGMENT_ENTRIES; ++seg) {
                const ZeVec3 a = point(seg), b = point(seg + 1);
                if (fminf(a.x, b.x) > grown.maxX || fmaxf(a.x, b.x) < grown.minX) continue;
                if (fminf(a.z, b.z) > grown.maxZ || fmaxf(a.z, b.z) < grown.minZ) continue;
                TerrainSegment* entry = &g_terrain.segments[used];
                // The copied y may be one of the run's box values, so a reader should rely on x
                // and z.
                entry[0] = TerrainSegment{{a.x, a.y, a.z}, path->kind, path->mask, {0, 0}};
                entry[1] = TerrainSegment{{b.x, b.y, b.z}, path->kind, path->mask, {0, 0}};
                used += 2;
            }
        }
    }
    g_terrain.segmentCount = used;
}

// Counts entries, so the number of segments is half of it. The value holds until the next sweep.
int TerrainSegmentCount() { return g_terrain.segmentCount; }
// Entries come in pairs, start then end, and are overwritten by the next sweep.
const TerrainSegment* TerrainSegments() { return g_terrain.segments; }

int TerrainLastSurfaceKind() { return g_terrain.lastSurfaceKind; }

// Looks straight down from point for the highest face no more than range below it. Along with the
// height it leaves the surface kind, normal and second height in the module's state, where the
// getters read them until the next probe.
float GroundProbe(const ZeVec3* point, const TerrainInstance* skip, float range, int mask) {
    // The results are reset before any early return, so a failed probe does not leave those of the
    // one before.
    g_terrain.secondHeight = TERRAIN_NO_GROUND;
    g_terrain.lastSurfaceKind = -1;
    g_terrain.lastGroundNormal = {0.0f, 1.0f, 0.0f};
    TerrainData* block = g_terrain.current;
    if (!block || !point) return TERRAIN_NO_GROUND;
    // The probe gathers into its own mover, so the list of the caller's mover survives.
    TerrainMover* saved = g_terrain.mover;
    g_terrain.mover = &g_terrain.probeMover;
    const float at[3] = {point->x, point->y, point->z};
    TerrainGatherFaces(at, mask == -1 ? uint8_t(0xFF) : uint8_t(mask));
    g_terrain.mover = saved;

    const float low = point->y - range;
    // -TERRAIN_NO_GROUND stands for no height yet. It has to lie below any low in use, so that a
    // face the point misses is dropped by the range test.
    float best = -TERRAIN_NO_GROUND, second = -TERRAIN_NO_GROUND;
    const TerrainFace* bestFace = nullptr;
    ZeVec3 bestNormal = {0.0f, 1.0f, 0.0f};
    const TerrainFaceListEntry* entry = g_terrain.probeMover.faces;
    while (entry->header.count != 0) {
        const int count = entry->header.count;
        const TerrainInstance& instance = block->instances[entry->header.instance];
        const TerrainFaceListEntry* faces = entry + 1;
        entry = faces + count;
        if (&instance == skip) continue;
        const ZeVec3& origin = instance.position;
        for (int f = 0; f < count; ++f) {
            const TerrainFace* face = faces[f].face.get();
            const float px = point->x - origin.x, pz = point->z - origin.z;
            float height = -TERRAIN_NO_GROUND;
            int triangle = 0;
            const int triangles = TerrainFaceSingle(face) ? 1 : 2;
            for (int t = 0; t < triangles; ++t) {
                const ZeVec3 a = TerrainCorner(face, 0), b = TerrainCorner(face, t + 1), c = TerrainCorner(face, t + 2);
                // Twice the signed area of the triangle seen from above. It is close to zero for
                // upright or collapsed triangles, which have no single height at a point and would
                // make the divisions fail.
                const float det = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
                if (fabsf(det) < 1e-12f) continue;
                // u and v are the weights of corners b and c. With a (0, 0), b (4, 0), c (0, 4) in
                // x and z and the point at (1, 1), det is 16 and both are 0.25. Corner heights 0,
                // 2 and 4 then give 0.5 + 1 = 1.5.
                const float u = ((px - a.x) * (c.z - a.z) - (c.x - a.x) * (pz - a.z)) / det;
                const float v = ((b.x - a.x) * (pz - a.z) - (px - a.x) * (b.z - a.z)) / det;
                // A slight allowance outside the edges keeps a point on the seam of two triangles
                // from slipping between them through rounding.
                const float tolerance = -1e-6f;
                if (u < tolerance || v < tolerance || u + v > 1.0f - tolerance) continue;
                const float h = a.y + u * (b.y - a.y) + v * (c.y - a.y) + origin.y;
                // If both triangles of a face cover the point, the higher one gives the height and
                // the normal.
                if (h > height) {
                    height = h;
                    triangle = t;
                }
            }
            // From y 10 with range 3, heights 7 to 10 are kept, both ends included. Anything above
            // the point, such as a ceiling, is ignored.
            if (height > point->y || height < low) continue;
            if (height > best) {
                // The old best moves down to second. Heights 8, 9, 8.5 in that order end with best
                // 9 and second 8.5. Two faces at equal height, as on a shared edge, give second
                // the same value as best.
                second = best;
                best = height;
                bestFace = face;
                // Faces may lie at any 2-byte boundary of the file image: copy the normal out.
                std::memcpy(&bestNormal, triangle ? face->normal1 : face->normal0, sizeof bestNormal);
            } else if (height > second) {
                second = height;
            }
        }
    }
    if (!bestFace) return TERRAIN_NO_GROUND;
    g_terrain.lastSurfaceKind = bestFace->surface;
    g_terrain.lastGroundNormal = bestNormal;
    // Until a second face in range is found, second is still its start value, and the stored
    // TERRAIN_NO_GROUND then stands.
    if (second >= low) g_terrain.secondHeight = second;
    return best;
}

float TerrainHeightProbe(const ZeVec3* point, const TerrainInstance* skip, float range, int mask) {
    return GroundProbe(point, skip, range, mask);
}

// Belongs to the latest probe, so it must be read before another one runs.
float TerrainSecondHeight() { return g_terrain.secondHeight; }

namespace {

// A segment from a point along a direction (t from 0 to 1), with its box.
struct SightSegment {
    ZeVec3 from;
    // The full offset to the far end, not a unit direction, which is why t = 1 is the end of the
    // segment.
    ZeVec3 along;
    // In world space; the tests shift it to an instance's position where they need to.
    Box3 box;
};

// Whether the segment crosses the triangle a, b, c (either side), by the barycentric test of the
// segment's line against the triangle's plane.
bool SegmentCrossesTriangle(const SightSegment& segment, const ZeVec3& a, const ZeVec3& b, const ZeVec3& c) {
    const ZeVec3 e1{b.x - a.x, b.y - a.y, b.z - a.z};
    const ZeVec3 e2{c.x - a.x, c.y - a.y, c.z - a.z};
    ZeVec3 p;
    // p serves both the determinant and u, so the plane's own normal is never worked out. The
    // determinant's sign is not tested, and that makes both sides of the triangle count.
    Cross(&p, segment.along, e2);
    const float det = e1.x * p.x + e1.y * p.y + e1.z * p.z;
    if (fabsf(det) < 1e-12f) return false;  // parallel to the plane
    const float inverse = 1.0f / det;
    const ZeVec3 s{segment.from.x - a.x, segment.from.y - a.y, segment.from.z - a.z};
    const float u = (s.x * p.x + s.y * p.y + s.z * p.z) * inverse;
    // A point beyond the edges is rejected as soon as its first weight shows it, before the second
    // cross product.
    if (u < 0.0f || u > 1.0f) return false;
    ZeVec3 q;
    Cross(&q, s, e1);
    const float v = (segment.along.x * q.x + segment.along.y * q.y + segment.along.z * q.z) * inverse;
    if (v < 0.0f || u + v > 1.0f) return false;
    const float t = (e2.x * q.x + e2.y * q.y + e2.z * q.z) * inverse;
    // Crossings at either end count, while those on the line before the start or past the end do
    // not.
    return t >= 0.0f && t <= 1.0f;
}

// Whether the segment crosses a face whose corners are given relative to origin.
bool SegmentCrossesCorners(const SightSegment& segment, const ZeVec3 corners[4], bool single, const ZeVec3& origin) {
    ZeVec3 world[4];
    // A single triangle's fourth corner is moved as well, so it must hold a valid value although
    // the second test is skipped.
    for (int c = 0; c < 4; ++c)
        world[c] = ZeVec3{corners[c].x + origin.x, corners[c].y + origin.y, corners[c].z + origin.z};
    if (SegmentCrossesTriangle(segment, world[0], world[1], world[2])) return true;
    return !single && SegmentCrossesTriangle(segment, world[0], world[2], world[3]);
}

// The faces of an unturned instance (fixed piece or level platform) that the segment crosses.
bool SightCrossesFlat(const TerrainInstance& instance, const SightSegment& segment, uint8_t mask) {
    const Box3 local = Relative(segment.box, instance.position);
    const Box2 flat = Flat(local);
    // An instance without face data simply blocks nothing.
    for (const TerrainFaceGroup* g = instance.data.get(); g && g->tag >= 0; g = TerrainNextGroup(g, g->faceCount)) {
        if (!GroupOverlaps(g, flat)) continue;
        const TerrainFace* face = TerrainGroupFaces(g);
        for (int f = 0; f < g->faceCount; ++f, ++face) {
            // The face box is compared in all three axes first, which spares most faces the
            // triangle test.
            if (!FaceOverlaps3(face, local) || !MaskTakes(face, mask)) continue;
            ZeVec3 corners[4];
            const bool single = TerrainFaceSingle(face);
            // Corner 2 stands in for the missing corner 3 of a single triangle.
            for (int c = 0; c < 4; ++c) corners[c] = TerrainCorner(face, single && c == 3 ? 2 : c);
            if (SegmentCrossesCorners(segment, corners, single, instance.position)) return true;
        }
    }
    return false;
}

// The faces of a turning platform that the segment crosses.
bool SightCrossesTurned(const TerrainInstance& instance, const ZeMtx& matrix, const SightSegment& segment,
                        uint8_t mask) {
    // Corners are compared in x and z alone. Height is left to the triangle test, which is exact.
    const Box2 local = Relative(Flat(segment.box), instance.position);
    for (const TerrainFaceGroup* g = instance.data.get(); g && g->tag >= 0; g = TerrainNextGroup(g, g->faceCount)) {
        const TerrainFace* face = TerrainGroupFaces(g);
        for (int f = 0; f < g->faceCount; ++f, ++face) {
            if (!MaskTakes(face, mask)) continue;
            ZeVec3 corners[4];
            const bool single = TurnCorners(face, matrix, corners);
            if (!CornersOverlap(corners, local)) continue;
            if (SegmentCrossesCorners(segment, corners, single, instance.position)) return true;
        }
    }
    return false;
}

}  // namespace

// Answers whether anything blocks the way from one point along an offset, and stops at the first
// crossing found, which need not be the nearest. The face lists, caches and scratch are not
// touched, so it can run between a gather and the use of its list.
int TerrainSightLineTest(const ZeVec3* from, const ZeVec3* offset, const TerrainInstance* skip, int mask, float range) {
    TerrainData* block = g_terrain.current;
    if (!block || !from || !offset) return 0;
    SightSegment segment{*from, *offset, {}};
    const float length = sqrtf(offset->x * offset->x + offset->y * offset->y + offset->z * offset->z);
    // Written as a negated comparison so that a length that is not a number is refused as well as
    // zero.
    if (!(length > 0.0f)) return 0;
    // A negative range means no limit, and a longer range does not extend the segment. An offset
    // of length 10 with range 4 is scaled by 0.4.
    if (range >= 0.0f && length > range) {
        const float scale = range / length;
        segment.along = ZeVec3{offset->x * scale, offset->y * scale, offset->z * scale};
    }
    const ZeVec3 to{from->x + segment.along.x, from->y + segment.along.y, from->z + segment.along.z};
    // Built from the shortened segment, so faces beyond the range drop out at the box tests.
    segment.box = Box3{fminf(from->x, to.x), fmaxf(from->x, to.x), fminf(from->y, to.y),
                       fmaxf(from->y, to.y), fminf(from->z, to.z), fmaxf(from->z, to.z)};
    const uint8_t faces = mask == -1 ? uint8_t(0xFF) : uint8_t(mask);
    const Box2 flat = Flat(segment.box);
    // The fixed pieces of the cells the segment's box reaches.
    for (int c = 0; c < block->cellCount; ++c) {
        const TerrainCell& cell = block->cells[c];
        if (!CellOverlaps(cell, flat)) continue;
        for (int e = 0; e < cell.count; ++e) {
            const int index = block->instanceList[cell.first + e];
            TerrainInstance& instance = block->instances[index];
            if (instance.type == TERRAIN_UNUSED || &instance == skip) continue;
            if (!InstanceOverlaps3(instance, segment.box)) continue;
            if (instance.code < 0) TerrainInstancePrepare(&instance);
            if (SightCrossesFlat(instance, segment, faces)) return 1;
        }
    }
    // The shown platforms.
    const TerrainPlatformSet set = Platforms(block, flat);
    // Platforms are tested where they stand now; the box is not stretched by their movement as in
    // the gathers.
    for (int e = 0; e < set.Total(); ++e) {
        const int index = set.At(e);
        const TerrainInstance& instance = block->instances[index];
        const TerrainPlatform* platform = TerrainInstancePlatform(block, index);
        if (!platform || instance.type == TERRAIN_UNUSED || &instance == skip) continue;
        if (platform->sceneFlags && !(*platform->sceneFlags & 1)) continue;
        const ZeMtx* matrix = platform->matrix.get();
        // Turning platforms need their corners rotated first. Others, including those without a
        // matrix, use the stored faces directly.
        if ((platform->flags & TERRAIN_PLATFORM_ROTATES) && matrix) {
            if (SightCrossesTurned(instance, *matrix, segment, faces)) return 1;
        } else if (SightCrossesFlat(instance, segment, faces)) {
            return 1;
        }
    }
    return 0;
}

// Points straight up when the last ground probe found nothing.
ZeVec3 TerrainLastGroundNormal() { return g_terrain.lastGroundNormal; }
