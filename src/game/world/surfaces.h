// The level's collision surfaces: the scene's special objects named "surface<k>..." (k a special surface
// kind, 0 to 6: water and the like) stand for flat areas over the ground, each its box in x and z with
// the box's top as its height. The ground step gives a character standing within one that surface's
// kind and height.
#pragma once

#include <cstdint>

struct ZeGScn;

enum { COLLISION_SURFACES_MAX = 32, COLLISION_SURFACE_KINDS = 7 };

struct CollisionSurface {
    float minX, minZ, maxX, maxZ;  // the box in the horizontal plane, in the world
    float top;                     // its height
    int32_t kind;                  // 0 to 6
};

struct CollisionSurfaceSet {
    int32_t count;
    CollisionSurface surfaces[COLLISION_SURFACES_MAX];
};

// Fills the set from the scene's specials (their boxes at their matrices), in the scene's order; a null
// scene gives none. More than COLLISION_SURFACES_MAX are reported and the rest left out. -> the count.
int CollisionSurfacesBuild(ZeGScn* scene, CollisionSurfaceSet* set);
// The first surface of the set whose box holds the point in x and z (edges included), null none.
const CollisionSurface* CollisionSurfaceAt(const CollisionSurfaceSet* set, float x, float z);
