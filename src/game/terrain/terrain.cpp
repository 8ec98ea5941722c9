// The current collision block and its per-frame life: resets, the tick (timers, cache ages, deferred
// calls, view box, platform bob and near list), deferred calls, dynamic instances and the reads of the
// scene and the camera.
#include "game/terrain/terrain.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/core/zearena.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/render/zecamera.h"
#include "engine/scene/zegscn.h"
#include "game/terrain/terrainmodule.h"

// State shared by the whole module. Functions without a block parameter work on g_terrain.current,
// which may be null, so each either tests it or hands it to a helper that does.
TerrainModuleState g_terrain;

namespace {

// Platforms bind to the scene's instances: the override matrix when one is set, else the instance's own.
int SceneInstanceCount(const ZeGScn* scene) { return scene && scene->instances ? scene->instanceCount : 0; }
// A null scene, or one without instances, counts as 0, so every index returns null before the
// array is touched.
ZeGScnInst* SceneInstance(ZeGScn* scene, int index) {
    if (index < 0 || index >= SceneInstanceCount(scene)) return nullptr;
    return &scene->instances.get()[index];
}
ZeMtx* SceneInstanceMatrix(ZeGScn* scene, int index) {
    ZeGScnInst* instance = SceneInstance(scene, index);
    if (!instance) return nullptr;
    return instance->overrideMatrix ? instance->overrideMatrix.get() : &instance->matrix;
}
uint32_t* SceneInstanceFlags(ZeGScn* scene, int index) {
    ZeGScnInst* instance = SceneInstance(scene, index);
    return instance ? &instance->flags : nullptr;
}
// The camera module always has a current camera (its default record until one is set).
int CurrentCameraMatrix(ZeMtx* out) {
    // Always answers 1, so the 0 branch of ViewBoxBuild is reached only with reads put in by
    // TerrainEngineReadsInstall.
    ZeCameraGetMtx(out);
    return 1;
}

// Filled by position, so the order must follow the fields of TerrainEngineReads.
constexpr TerrainEngineReads BUILT_IN_READS = {SceneInstanceCount, SceneInstanceMatrix, SceneInstanceFlags,
                                                CurrentCameraMatrix};

// The module starts with the built-in reads and its own mover current.
struct ModuleStart {
    // s_moduleStart is defined after g_terrain, so within this file it is initialised later and
    // its values are not overwritten. Static initialisers in other files cannot rely on them being
    // there yet.
    ModuleStart() {
        g_terrain.reads = BUILT_IN_READS;
        g_terrain.mover = &g_terrain.ownMover;
        g_terrain.lastPlatform = -1;
        g_terrain.lastPlatformInstance = -1;
        g_terrain.lastSurfaceKind = -1;
        g_terrain.secondHeight = TERRAIN_NO_GROUND;
        TerrainMoverInit(&g_terrain.ownMover, nullptr, 1.0f, 1.0f);
    }
} s_moduleStart;

// Lasts for the whole process and is not touched by the level resets, so the scratch buffers are
// allocated once, not once per level.
std::once_flag s_buffersOnce;

// The view box of a tick: the x and z of four points ahead of and beside the camera, widened by 1.0.
void ViewBoxBuild(TerrainData* block) {
    ZeMtx camera;
    if (!g_terrain.reads.cameraMatrix(&camera)) {
        block->viewBox[0] = block->viewBox[2] = 1.0f;
        block->viewBox[3] = block->viewBox[5] = -1.0f;
        return;
    }
    // Row 0 of the camera matrix is used as the right axis, row 2 as forward and row 3 as the
    // position. Only x and z are read, so viewBox[1] and viewBox[4] stay unset.
    const float* r = camera.m[0];
    const float* f = camera.m[2];
    const float weights[4][2] = {{-2.5f, -2.5f}, {-3.5f, 8.0f}, {3.5f, 8.0f}, {2.5f, -2.5f}};  // {right, forward}
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    for (int i = 0; i < 4; ++i) {
        const float x = weights[i][0] * r[0] + weights[i][1] * f[0];
        const float z = weights[i][0] * r[2] + weights[i][1] * f[2];
        if (i == 0 || x < minX) minX = x;
        if (i == 0 || x > maxX) maxX = x;
        if (i == 0 || z < minZ) minZ = z;
        if (i == 0 || z > maxZ) maxZ = z;
    }
    // The extents so far are relative to the camera. Unturned at the origin, the four points span
    // x -3.5 to 3.5 and z -2.5 to 8, which gives a box of -4.5 to 4.5 by -3.5 to 9.
    block->viewBox[0] = minX + camera.m[3][0] - 1.0f;
    block->viewBox[2] = minZ + camera.m[3][2] - 1.0f;
    block->viewBox[3] = maxX + camera.m[3][0] + 1.0f;
    block->viewBox[5] = maxZ + camera.m[3][2] + 1.0f;
}

// One frame of a platform's bob: a push for the first 4 of its 128 frames, then the spring alone.
void PlatformBob(TerrainPlatform& platform, ZeMtx& matrix) {
    if (platform.bobCountdown != 0) {
        platform.speed *= 1.0f - platform.damping;
        // With 128 frames the push applies while the countdown is 128, 127, 126 and 125. It comes
        // after the damping, so the new push is not damped until the next frame.
        if (platform.bobCountdown > TERRAIN_BOB_FRAMES - 4) platform.speed += platform.push;
        // The pull back grows faster than the offset: at offset 1 it is 1.5 times the stiffness,
        // at offset 2 it is 4 times. fabsf keeps the second term's sign, so it pulls back from
        // either side.
        platform.speed -= platform.stiffness * platform.offset +
                          0.5f * platform.stiffness * platform.offset * fabsf(platform.offset);
        platform.offset += platform.speed;
        --platform.bobCountdown;
        matrix.m[3][1] += platform.offset;
    }
}

// A platform with no flags word counts as shown.
bool PlatformShown(const TerrainPlatform& platform) {
    return !platform.sceneFlags || (*platform.sceneFlags & 1);
}

// Every platform: the file's, then the followed dynamic instances.
TerrainPlatformSet AllPlatforms(const TerrainData* block) {
    // This record is a run of instanceList, not a grid cell. dynamicList holds all dynamic
    // instances in use, also those that follow no matrix, so callers must expect a null from
    // TerrainInstancePlatform.
    const TerrainCell& part = block->cells[TERRAIN_PLATFORM_CELL];
    return TerrainPlatformSet{block->instanceList + part.first, part.count, block->dynamicList, block->dynamicCount};
}

// Needs the view box of the same tick, so TerrainUpdate calls ViewBoxBuild first. The near list is
// rebuilt from empty each time.
void PlatformsTick(TerrainData* block) {
    const TerrainPlatformSet all = AllPlatforms(block);
    const float* view = block->viewBox;
    block->nearCount = 0;
    block->nearComplete = 1;
    for (int e = 0; e < all.Total(); ++e) {
        const int index = all.At(e);
        TerrainInstance& instance = block->instances[index];
        TerrainPlatform* found = TerrainInstancePlatform(block, index);
        if (!found) continue;
        TerrainPlatform& platform = *found;
        // A hidden platform is left out entirely: no bob, no new position, no place in the near
        // list, and its landed flag waits until it is shown again.
        if (!PlatformShown(platform)) continue;
        if (ZeMtx* matrix = platform.matrix.get()) {
            // The bob changes the matrix before the position is read from it, so the collision
            // position includes this frame's offset.
            PlatformBob(platform, *matrix);
            instance.position = ZeVec3{matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]};
        }
        // Set after PlatformBob has run, so a landing starts to move the platform on the next
        // tick. Landing during a bob restarts the countdown but keeps the present speed and
        // offset.
        if (platform.flags & TERRAIN_PLATFORM_LANDED) platform.bobCountdown = TERRAIN_BOB_FRAMES;
        platform.flags &= ~TERRAIN_PLATFORM_LANDED;
        platform.lastHit = 0.0f;
        float minX, maxX, minZ, maxZ;
        // The relative box fits only the unturned platform. The radius reaches the farthest
        // corner, so a square of that half-width covers every turn about the position.
        if (platform.flags & TERRAIN_PLATFORM_ROTATES) {
            minX = instance.position.x - instance.radius;
            maxX = instance.position.x + instance.radius;
            minZ = instance.position.z - instance.radius;
            maxZ = instance.position.z + instance.radius;
        } else {
            minX = instance.boxMin.x + instance.position.x;
            maxX = instance.boxMax.x + instance.position.x;
            minZ = instance.boxMin.z + instance.position.z;
            maxZ = instance.boxMax.z + instance.position.z;
        }
        // Overlap in x and z only, with touching edges counted; height plays no part.
        if (minX <= view[3] && maxX >= view[0] && minZ <= view[5] && maxZ >= view[2]) {
            if (block->nearCount < TERRAIN_NEAR_PLATFORMS)
                block->nearPlatforms[block->nearCount++] = int16_t(index);
            else
                block->nearComplete = 0;  // queries walk every platform rather than miss one
        }
    }
}

// The box and radius of a dynamic instance: its model's corners turned by its matrix, the box in the
// world (a followed instance keeps it relative to its position, as platforms do, and is measured unturned).
void DynamicMeasure(TerrainInstance* instance, const ZeMtx& matrix, bool world) {
    ZeVec3 boxMin{TERRAIN_NO_GROUND, TERRAIN_NO_GROUND, TERRAIN_NO_GROUND};
    ZeVec3 boxMax{-TERRAIN_NO_GROUND, -TERRAIN_NO_GROUND, -TERRAIN_NO_GROUND};
    float radiusSq = 0.0f;
    // A group with a negative tag ends the run. A model with no faces leaves the minimum above the
    // maximum and a radius of 0.
    for (const TerrainFaceGroup* g = instance->data.get(); g->tag >= 0; g = TerrainNextGroup(g, g->faceCount)) {
        const TerrainFace* face = TerrainGroupFaces(g);
        for (int f = 0; f < g->faceCount; ++f, ++face) {
            // Corner 3 of a single triangle is unused and must not widen the box.
            const int corners = TerrainFaceSingle(face) ? 3 : 4;
            for (int c = 0; c < corners; ++c) {
                const ZeVec3 local = TerrainCorner(face, c);
                ZeVec3 turned;
                ZeVec3MtxRotate(&turned, &local, &matrix);
                // Squares are compared and one root is taken at the end: a farthest corner at (3,
                // 0, 4) gives 25, then a radius of 5.
                radiusSq = fmaxf(radiusSq, ZeVec3Dot(&turned, &turned));
                boxMin = ZeVec3{fminf(boxMin.x, turned.x), fminf(boxMin.y, turned.y), fminf(boxMin.z, turned.z)};
                boxMax = ZeVec3{fmaxf(boxMax.x, turned.x), fmaxf(boxMax.y, turned.y), fmaxf(boxMax.z, turned.z)};
            }
        }
    }
    instance->boxMin = boxMin;
    instance->boxMax = boxMax;
    if (world) {
        ZeVec3Add(&instance->boxMin, &boxMin, &instance->position);
        ZeVec3Add(&instance->boxMax, &boxMax, &instance->position);
    }
    instance->radius = sqrtf(radiusSq);
}

// Dynamic instances sit right behind the file's pieces: with 500 pieces, index 503 is slot 3. A
// file piece, an index past the slots and a free slot all give -1.
int DynamicSlot(const TerrainData* block, int index) {
    const int slot = index - block->pieceCount;
    return slot >= 0 && slot < TERRAIN_DYNAMIC_SLOTS && block->dynamicUsed[slot] ? slot : -1;
}

}  // namespace

void TerrainBuffersEnsure() {
    std::call_once(s_buffersOnce, [] {
        for (TerrainFace*& scratch : g_terrain.scratch)
            scratch = static_cast<TerrainFace*>(
                ZeArenaAllocPermanent(TERRAIN_SCRATCH_FACES * int(sizeof(TerrainFace)), 16, "terrain face scratch"));
        g_terrain.scratchCurrent = g_terrain.scratch[0];
    });
}

TerrainFaceGroup* TerrainModelData(const TerrainData* block, int model) {
    if (!block || !block->modelTable || model < 0 || model >= block->modelCount) return nullptr;
    int32_t offset;
    // The offset is copied out because the table may not be aligned for an int32. It counts from
    // the start of the extra block, not from the table.
    memcpy(&offset, block->modelTable + 4 * model, 4);
    return reinterpret_cast<TerrainFaceGroup*>(block->extraBlock + offset);
}

// File platforms and followed instances share one number range. With maxPlatforms 64, number 5 is
// platforms[5] and number 66 is followed[2], or null while that record is free.
TerrainPlatform* TerrainPlatformByNumber(TerrainData* block, int number) {
    if (!block || number < 0) return nullptr;
    if (number < block->maxPlatforms) return &block->platforms[number];
    const int k = number - block->maxPlatforms;
    return k < TERRAIN_FOLLOWED_SLOTS && block->followedUsed[k] ? &block->followed[k] : nullptr;
}

// Goes from an instance index to its platform record, whereas TerrainPlatformByNumber takes a
// platform number; the two must not be mixed up.
TerrainPlatform* TerrainInstancePlatform(TerrainData* block, int instance) {
    if (!block || instance < 0) return nullptr;
    if (instance < block->pieceCount) {
        const TerrainInstance& piece = block->instances[instance];
        if (piece.type != TERRAIN_PLATFORM || piece.code < 0 || piece.code >= block->maxPlatforms) return nullptr;
        return &block->platforms[piece.code];
    }
    if (DynamicSlot(block, instance) < 0) return nullptr;
    const TerrainInstance& dynamic = block->instances[instance];
    if (dynamic.type != TERRAIN_PLATFORM) return nullptr;
    TerrainPlatform* platform = TerrainPlatformByNumber(block, dynamic.code);
    // The record must name this instance in return, so a code left over from earlier cannot reach
    // a record that now belongs to another instance.
    return platform && platform->instance == instance ? platform : nullptr;
}

void TerrainSetCurrent(TerrainData* block) { g_terrain.current = block; }
TerrainData* TerrainCurrent() { return g_terrain.current; }

// The table is copied, so the caller's may go away afterwards. Its functions are called without a
// null test, so all of them must be set.
void TerrainEngineReadsInstall(const TerrainEngineReads* reads) {
    g_terrain.reads = reads ? *reads : BUILT_IN_READS;
}

void TerrainLevelReset() {
    // Ends because each release takes its entry off dynamicList and lowers dynamicCount. Working
    // from the back means no other entry has to move.
    if (TerrainData* block = g_terrain.current)
        while (block->dynamicCount > 0) TerrainInstanceRelease(block->dynamicList[block->dynamicCount - 1]);
    g_terrain.hitCounter = 0;
    g_terrain.dynamicHit = 0;
    g_terrain.lastSurfaceKind = -1;
    g_terrain.hitOwner = nullptr;
    g_terrain.defaultSurfaceOn = 0;
    g_terrain.lastPlatform = -1;
    g_terrain.lastPlatformInstance = -1;
    g_terrain.slopeOverride = 0.0f;
    g_terrain.secondHeight = TERRAIN_NO_GROUND;
    // Calls still waiting are dropped without being run.
    g_terrain.deferredCount = 0;
    TerrainResultFlags = 0;
}

void TerrainReset() {
    g_terrain.hitCounter = 0;
    g_terrain.dynamicHit = 0;
    TerrainData* block = g_terrain.current;
    if (!block) return;
    const TerrainPlatformSet all = AllPlatforms(block);
    for (int e = 0; e < all.Total(); ++e) {
        TerrainPlatform* platform = TerrainInstancePlatform(block, all.At(e));
        // TerrainPlatformMotion measures from this copy, so the reset must come before the frame
        // moves the platforms. Hidden platforms are copied too.
        if (platform && platform->matrix) platform->lastMatrix = *platform->matrix;
    }
}

void TerrainUpdate() {
    TerrainData* block = g_terrain.current;
    if (block) {
        for (TerrainTimerSlot& slot : block->timers) {
            if (!slot.inUse) continue;
            for (int16_t& countdown : slot.countdown)
                if (countdown > 0) --countdown;
        }
        // The last cache is outside the aged range, so its age is left alone here.
        for (int c = 0; c < TERRAIN_FACE_CACHES_USED; ++c)
            if (block->caches[c].age > 0) --block->caches[c].age;
    }
    // Deferred calls run even without a current block, and ahead of the platforms, so instances
    // they move or release are already up to date when PlatformsTick walks the list.
    const int calls = g_terrain.deferredCount;
    for (int i = 0; i < calls; ++i) g_terrain.deferred[i].function(g_terrain.deferred[i].argument);
    g_terrain.deferredCount = 0;
    if (!block) return;
    ViewBoxBuild(block);
    PlatformsTick(block);
}

// Searches the file's platforms only, not followed instances, and returns an instance index rather
// than a platform number.
int TerrainPlatformFind(const TerrainData* block, int sceneInstance) {
    if (!block || !block->platforms) return -1;
    const TerrainCell& part = block->cells[TERRAIN_PLATFORM_CELL];
    for (int e = 0; e < part.count; ++e) {
        const int index = block->instanceList[part.first + e];
        const TerrainInstance& instance = block->instances[index];
        if (instance.type != TERRAIN_PLATFORM || instance.code < 0 || instance.code >= block->maxPlatforms) continue;
        if (block->platforms[instance.code].sceneInstance == sceneInstance) return index;
    }
    return -1;
}

// The argument is kept as a bare pointer, so what it points to must live until the next
// TerrainUpdate. A null function returns 0 without a report.
int TerrainDeferCall(TerrainDeferredFunc function, void* argument) {
    if (!function) return 0;
    if (g_terrain.deferredCount >= TERRAIN_DEFERRED_CALLS) {
        ZE_ERROR("TerrainDeferCall - the deferred-call list (%d) is full", TERRAIN_DEFERRED_CALLS);
        return 0;
    }
    g_terrain.deferred[g_terrain.deferredCount++] = TerrainDeferred{function, argument};
    return 1;
}

int TerrainInstanceCreate(const ZeMtx* matrix, int model) {
    TerrainData* block = g_terrain.current;
    if (!block) {
        ZE_ERROR("TerrainInstanceCreate - no current terrain");
        return -1;
    }
    TerrainFaceGroup* data = TerrainModelData(block, model);
    if (!matrix || !data) {
        ZE_ERROR("TerrainInstanceCreate - no terrain model %d", model);
        return -1;
    }
    int slot = 0;
    while (slot < TERRAIN_DYNAMIC_SLOTS && block->dynamicUsed[slot]) ++slot;
    if (slot == TERRAIN_DYNAMIC_SLOTS) {
        ZE_ERROR("TerrainInstanceCreate - all %d dynamic instances are in use", TERRAIN_DYNAMIC_SLOTS);
        return -1;
    }
    const int index = block->pieceCount + slot;
    TerrainInstance& instance = block->instances[index];
    memset(&instance, 0, sizeof instance);
    // Stays unused until TerrainInstanceEnable or TerrainInstanceSetMatrix gives it a type.
    instance.type = TERRAIN_UNUSED;
    // Negative means the box and radius are not measured yet; TerrainInstancePrepare does that and
    // clears the code.
    instance.code = -1;
    instance.position = ZeVec3{matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]};
    // Kept as a 32-bit offset from the arena base, so the model data must lie in the engine arena.
    instance.data = ZePtr32<TerrainFaceGroup>::FromOffset(uint32_t(reinterpret_cast<uint8_t*>(data) - ze_arenaBase));
    // The matrix is copied here, unlike in TerrainInstanceSetMatrix, which keeps the caller's
    // pointer.
    block->dynamicMatrix[slot] = *matrix;
    block->dynamicUsed[slot] = 1;
    block->dynamicList[block->dynamicCount++] = int16_t(index);
    return index;
}

void TerrainInstanceEnable(int index) {
    TerrainData* block = g_terrain.current;
    if (!block || DynamicSlot(block, index) < 0) {
        ZE_ERROR("TerrainInstanceEnable - %d is not a dynamic instance in use", index);
        return;
    }
    // Belongs before TerrainInstanceSetMatrix, not after it: this would replace TERRAIN_PLATFORM,
    // and TerrainInstancePlatform would no longer find the record.
    block->instances[index].type = TERRAIN_FIXED;
}

void TerrainInstanceRelease(int index) {
    TerrainData* block = g_terrain.current;
    const int slot = block ? DynamicSlot(block, index) : -1;
    if (slot < 0) {
        ZE_ERROR("TerrainInstanceRelease - %d is not a dynamic instance in use", index);
        return;
    }
    // Must come before the slot and type are cleared, since TerrainInstancePlatform needs both to
    // find the record. With maxPlatforms 64, code 66 frees followed[2].
    if (TerrainInstancePlatform(block, index)) block->followedUsed[block->instances[index].code - block->maxPlatforms] = 0;
    block->dynamicUsed[slot] = 0;
    block->instances[index].type = TERRAIN_UNUSED;
    for (int i = 0; i < block->dynamicCount; ++i) {
        if (block->dynamicList[i] != index) continue;
        // The last entry fills the gap, so the list's order changes, but the indices of the other
        // instances do not.
        block->dynamicList[i] = block->dynamicList[--block->dynamicCount];
        break;
    }
}

void TerrainInstancePrepare(TerrainInstance* instance) {
    TerrainData* block = g_terrain.current;
    // The index comes from pointer arithmetic, so the instance must be an element of the current
    // block's array, not a copy.
    const int index = block ? int(instance - block->instances) : -1;
    const int slot = block ? DynamicSlot(block, index) : -1;
    if (slot >= 0) DynamicMeasure(instance, block->dynamicMatrix[slot], true);
    instance->code = 0;
}

void TerrainInstanceSetMatrix(int index, const ZeMtx* matrix) {
    TerrainData* block = g_terrain.current;
    if (!block || DynamicSlot(block, index) < 0 || !matrix) {
        ZE_ERROR("TerrainInstanceSetMatrix - %d is not a dynamic instance in use", index);
        return;
    }
    TerrainInstance& instance = block->instances[index];
    TerrainPlatform* platform = TerrainInstancePlatform(block, index);
    if (!platform) {
        // Only the first call for an instance takes a record; later calls find it above and just
        // change the matrix. A full list returns before anything is altered.
        int k = 0;
        while (k < TERRAIN_FOLLOWED_SLOTS && block->followedUsed[k]) ++k;
        if (k == TERRAIN_FOLLOWED_SLOTS) {
            ZE_ERROR("TerrainInstanceSetMatrix - all %d followed instances are in use", TERRAIN_FOLLOWED_SLOTS);
            return;
        }
        block->followedUsed[k] = 1;
        platform = &block->followed[k];
        // Clearing the record also clears the bob and the rotate flag, so those settings must be
        // made after this first call.
        memset(platform, 0, sizeof *platform);
        platform->instance = int16_t(index);
        platform->sceneInstance = -1;
        // Measured with an identity matrix and without the position, because PlatformsTick adds
        // the position itself.
        ZeMtx unturned;
        ZeMtxIdentity(&unturned);
        DynamicMeasure(&instance, unturned, false);
        instance.type = TERRAIN_PLATFORM;
        instance.code = int16_t(block->maxPlatforms + k);
    }
    // The pointer is kept and read again each tick, so the matrix must stay in place while the
    // instance follows it.
    platform->matrix = const_cast<ZeMtx*>(matrix);  // read only, as the scene's matrices are
    // Starting equal to the current matrix means the platform reports no motion until the matrix
    // next changes.
    platform->lastMatrix = *matrix;
    instance.position = ZeVec3{matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]};
}

// motion is zeroed before point is read, so the two must not be the same vector.
int TerrainPlatformMotion(int platform, const ZeVec3* point, ZeVec3* motion) {
    *motion = ZeVec3{0, 0, 0};
    const TerrainPlatform* record = TerrainPlatformByNumber(g_terrain.current, platform);
    const ZeMtx* matrix = record ? record->matrix.get() : nullptr;
    if (!matrix || !point) return 0;
    const ZeMtx& last = record->lastMatrix;
    // The point is taken into the platform's space at the last reset and put back with the present
    // matrix. With the platform unturned and moved from x 10 to 12, a point at x 11 is local 1,
    // lands at 13 and moves by 2.
    if (record->flags & TERRAIN_PLATFORM_ROTATES) {
        ZeMtx inverse;
        // A last matrix that cannot be inverted gives 0 with the motion left at zero.
        if (!ZeMtxInvert(&inverse, &last)) return 0;
        ZeVec3 local, moved;
        ZeVec3MtxTransform(&local, point, &inverse);
        ZeVec3MtxTransform(&moved, &local, matrix);
        ZeVec3Sub(motion, &moved, point);
    } else {
        *motion = ZeVec3{matrix->m[3][0] - last.m[3][0], matrix->m[3][1] - last.m[3][1], matrix->m[3][2] - last.m[3][2]};
    }
    return 1;
}

void TerrainInstanceSetMoving(int index, int on) {
    TerrainPlatform* platform = TerrainInstancePlatform(g_terrain.current, index);
    if (!platform) return;
    if (on)
        platform->flags |= TERRAIN_PLATFORM_ROTATES;
    else
        platform->flags &= ~TERRAIN_PLATFORM_ROTATES;
}

// Damping is the share of speed lost per frame: 0.1 keeps nine tenths. The values only act while a
// bob is running.
void TerrainInstanceSetBounce(int index, float gravity, float tension, float damping) {
    TerrainPlatform* platform = TerrainInstancePlatform(g_terrain.current, index);
    if (!platform) return;
    platform->push = gravity;
    platform->stiffness = tension;
    platform->damping = damping;
}

// block must not be null. For an instance that follows a matrix this is still the one it was
// created with, as TerrainInstanceSetMatrix does not update it.
const ZeMtx* TerrainDynamicMatrix(TerrainData* block, int index) {
    const int slot = DynamicSlot(block, index);
    return slot >= 0 ? &block->dynamicMatrix[slot] : nullptr;
}
