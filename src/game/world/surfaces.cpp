/*
 * Turns specials named for a surface kind into flat boxes in the world and looks them up by x and
 * z. The build empties the set, filters the found specials by name, works out each one's world box
 * and keeps its horizontal extent and top. The lookup then scans the set in stored order, so it
 * relies on a build having filled it.
 */
#include "game/world/surfaces.h"

#include <strings.h>
#include <cfloat>

#include "engine/core/zeerror.h"
#include "engine/scene/zespecial.h"

namespace {

constexpr char kPrefix[] = "surface";
constexpr int kPrefixLength = sizeof kPrefix - 1;
constexpr int kScanned = 4 * COLLISION_SURFACES_MAX;  // specials whose name holds the prefix, looked at

// The kind a name gives: "surface" then a digit 0 to 6 at its start (any case); -1 otherwise.
int KindOf(const char* name) {
    if (strncasecmp(name, kPrefix, kPrefixLength) != 0) return -1;
    const char digit = name[kPrefixLength];
    // Only one digit is read: "surface3_a" gives 3, "surface12" gives 1, and "surface7" or a bare
    // "surface" gives -1.
    return digit >= '0' && digit < '0' + COLLISION_SURFACE_KINDS ? digit - '0' : -1;
}

// The special's box at its matrix, as a box in the world.
bool WorldBox(const ZeSpecial& special, float low[3], float high[3]) {
    ZeVec3 minimum{0, 0, 0}, maximum{0, 0, 0};
    ZeSpecialGetBounds(&special, &minimum, &maximum);
    const ZeMtx* m = ZeSpecialMatrix(&special);
    if (!m) return false;
    for (int axis = 0; axis < 3; ++axis) low[axis] = FLT_MAX, high[axis] = -FLT_MAX;
    // The matrix may turn the box, so any corner can become an extreme; the bits of corner pick
    // each one, 5 taking maximum x, minimum y and maximum z.
    for (int corner = 0; corner < 8; ++corner) {
        const float p[3] = {(corner & 1) ? maximum.x : minimum.x, (corner & 2) ? maximum.y : minimum.y,
                            (corner & 4) ? maximum.z : minimum.z};
        for (int axis = 0; axis < 3; ++axis) {
            const float v = p[0] * m->m[0][axis] + p[1] * m->m[1][axis] + p[2] * m->m[2][axis] + m->m[3][axis];
            if (v < low[axis]) low[axis] = v;
            if (v > high[axis]) high[axis] = v;
        }
    }
    return true;
}

}  // namespace

int CollisionSurfacesBuild(ZeGScn* scene, CollisionSurfaceSet* set) {
    if (!set) return 0;
    set->count = 0;
    if (!scene) return 0;
    ZeSpecial found[kScanned];
    const int count = ZeSpecialFindMulti(scene, found, kPrefix, kScanned, 0);
    int leftOut = 0;
    for (int i = 0; i < count; ++i) {
        const int kind = KindOf(ZeSpecialName(&found[i]));
        float low[3], high[3];
        if (kind < 0 || !WorldBox(found[i], low, high)) continue;
        if (set->count == COLLISION_SURFACES_MAX) {
            ++leftOut;
            continue;
        }
        // The box's bottom, low[1], is dropped, so height plays no part in the lookup.
        set->surfaces[set->count++] = {low[0], low[2], high[0], high[2], high[1], kind};
    }
    if (leftOut)
        ZE_WARNING("CollisionSurfacesBuild - the level has more than %d collision surfaces: %d left out",
                   COLLISION_SURFACES_MAX, leftOut);
    return set->count;
}

const CollisionSurface* CollisionSurfaceAt(const CollisionSurfaceSet* set, float x, float z) {
    if (!set) return nullptr;
    for (int i = 0; i < set->count && i < COLLISION_SURFACES_MAX; ++i) {
        const CollisionSurface& s = set->surfaces[i];
        // Where boxes overlap, the earlier one wins, even if a later one is higher.
        if (x >= s.minX && x <= s.maxX && z >= s.minZ && z <= s.maxZ) return &s;
    }
    return nullptr;
}
