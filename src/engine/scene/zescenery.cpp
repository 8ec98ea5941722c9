/*
 * Switches collision instances for scenery sub-objects on and off by distance, and draws scenery
 * copies as render bursts. The two slot arrays belong to the caller, and installing them stores
 * only the pointers. The update tests collision slots against the camera first, then their
 * sub-objects against the tracked positions, and keeps each terrain instance's handle in the slot.
 * The reset gives those handles up, while the draw pass works on its own array and shares only the
 * camera position.
 */
#include "engine/scene/zescenery.h"

#include "engine/core/zehooks.h"
#include "engine/render/zecamera.h"
#include "engine/render/zerndrstore.h"

namespace {

ZeSceneryInst* s_collision = nullptr;
ZeSceneryDrawSlot* s_draw = nullptr;
// Keeps pointing at the last used and enabled slot after a draw ends; installing arrays clears it.
const ZeSceneryDrawSlot* s_current = nullptr;
uint32_t s_counters[3] = {};

// A sub-object is near a tracked position closer than 2 units.
constexpr float TRACK_RANGE_SQR = 4.0f;
// The render queue's level-of-detail mark in a burst matrix (row 2, column 3): 0 near, this far.
constexpr float FAR_MARK = 1e-11f;

// Stays squared so that limits are compared without a root: offsets (1, 1, 1) give 3, inside
// TRACK_RANGE_SQR, while (2, 0, 0) gives 4 and fails the strict test.
float DistanceSqr(const ZeVec3& a, float x, float y, float z) {
    const float dx = a.x - x, dy = a.y - y, dz = a.z - z;
    return dx * dx + dy * dy + dz * dz;
}

ZeVec3 CameraPosition() {
    const ZeVec3* camera = ZeCameraPosPtr();
    return camera ? *camera : ZeVec3{0.0f, 0.0f, 0.0f};
}

// The five hooks count as one set: if one is missing, terrain calls are skipped but near flags are
// still updated.
bool TerrainHooked() {
    const ZeTerrainHooks& t = ZeHooks.terrain;
    return t.current && t.setCurrent && t.instanceCreate && t.instanceEnable && t.instanceRelease;
}

// The first tracked position within range of the sub-object, in order.
bool Tracked(const ZeMtx& matrix, const ZeVec3* const positions[ZE_SCENERY_POSITIONS]) {
    for (int p = 0; p < ZE_SCENERY_POSITIONS; ++p)
        if (positions[p] &&
            DistanceSqr(*positions[p], matrix.m[3][0], matrix.m[3][1], matrix.m[3][2]) < TRACK_RANGE_SQR)
            return true;
    return false;
}

// A handle of -1 means no instance, so create and release happen only on a change. The caller
// checks the hooks and both arrays beforehand and restores the current terrain afterwards.
void Collide(ZeSceneryInst& slot, const ZeVec3* const positions[ZE_SCENERY_POSITIONS]) {
    const ZeTerrainHooks& terrain = ZeHooks.terrain;
    terrain.setCurrent(slot.terrain);
    for (int i = 0; i < slot.count; ++i) {
        int16_t& handle = slot.handles[i];
        const bool near = Tracked(slot.matrices[i], positions);
        if (near && handle == -1) {
            const int index = terrain.instanceCreate(&slot.matrices[i], slot.kind);
            if (index < 0 || index > INT16_MAX) continue;
            handle = static_cast<int16_t>(index);
            terrain.instanceEnable(index);
        } else if (!near && handle != -1) {
            terrain.instanceRelease(handle);
            handle = -1;
        }
    }
}

}  // namespace

// Each non-null array needs ZE_SCENERY_SLOTS entries. Handles in a replaced array are not released
// here, and the reset reaches only the installed one, so reset before swapping.
void ZeSceneryInstInstall(ZeSceneryInst* collision, ZeSceneryDrawSlot* draw) {
    s_collision = collision;
    s_draw = draw;
    s_current = nullptr;
}

void ZeSceneryInstUpdate(const ZeVec3* const positions[ZE_SCENERY_POSITIONS]) {
    // Advanced before the null test, so the counters move even with no array installed.
    s_counters[0] += 501;
    s_counters[1] += 133;
    s_counters[2] += 377;
    if (!s_collision) return;
    const bool hooked = TerrainHooked() && positions;
    void* remembered = hooked ? ZeHooks.terrain.current() : nullptr;
    const ZeVec3 camera = CameraPosition();
    for (int s = 0; s < ZE_SCENERY_SLOTS; ++s) {
        ZeSceneryInst& slot = s_collision[s];
        if (!slot.used) continue;
        slot.nearFlag = DistanceSqr(camera, slot.position.x, slot.position.y, slot.position.z) < slot.rangeSqr;
        // A slot out of camera range is not visited, so it keeps the handles it holds.
        if (slot.nearFlag && slot.collide && hooked && slot.matrices && slot.handles) Collide(slot, positions);
    }
    if (hooked) ZeHooks.terrain.setCurrent(remembered);
}

void ZeSceneryInstReset() {
    if (!s_collision) return;
    const bool hooked = TerrainHooked();
    void* remembered = hooked ? ZeHooks.terrain.current() : nullptr;
    // Slots are not filtered by their used mark, so handles left in an unused slot are cleared
    // too.
    for (int s = 0; s < ZE_SCENERY_SLOTS; ++s) {
        ZeSceneryInst& slot = s_collision[s];
        slot.nearFlag = 0;
        if (!slot.handles) continue;
        for (int i = 0; i < slot.count; ++i) {
            if (slot.handles[i] == -1) continue;
            // Without the hooks the handles are just forgotten.
            if (hooked) {
                ZeHooks.terrain.setCurrent(slot.terrain);
                ZeHooks.terrain.instanceRelease(slot.handles[i]);
            }
            slot.handles[i] = -1;
        }
    }
    if (hooked) ZeHooks.terrain.setCurrent(remembered);
}

void ZeSceneryInstDraw() {
    if (!s_draw) return;
    const ZeVec3 camera = CameraPosition();
    for (int s = 0; s < ZE_SCENERY_SLOTS; ++s) {
        ZeSceneryDrawSlot& slot = s_draw[s];
        if (!slot.used || !slot.enable) continue;
        // Set before the checks below, so a slot whose burst does not begin is still current, with
        // drawn at 0.
        s_current = &slot;
        slot.drawn = 0;
        const float nearSqr = slot.nearDistance * slot.nearDistance;
        // With near 10 and far 50, a copy 20 away gives 400, between 100 and 2500, and gets
        // FAR_MARK; one exactly 50 away is skipped.
        const float farSqr = slot.farDistance * slot.farDistance;
        if (!slot.object || !slot.matrices || !ZeRndrBurstObjBegin(slot.object, [] {})) continue;
        for (int c = 0; c < slot.count; ++c) {
            ZeMtx& copy = slot.matrices[c];
            const float distanceSqr = DistanceSqr(camera, copy.m[3][0], copy.m[3][1], copy.m[3][2]);
            if (distanceSqr >= farSqr) continue;
            // The two words the queue reads are set for the call only: the copy's matrix is the caller's.
            const float keep23 = copy.m[2][3], keep33 = copy.m[3][3];
            copy.m[3][3] = 1.0f;
            copy.m[2][3] = distanceSqr < nearSqr ? 0.0f : FAR_MARK;
            if (ZeRndrBurstObjAdd(&copy)) slot.drawn = 1;
            copy.m[2][3] = keep23;
            copy.m[3][3] = keep33;
        }
        ZeRndrBurstObjEndNoClip();
    }
}

const ZeSceneryDrawSlot* ZeSceneryInstCurrentSlot() { return s_current; }

// An index outside 0 to 2 reads as 0.
uint32_t ZeSceneryInstCounter(int which) { return which >= 0 && which < 3 ? s_counters[which] : 0; }
