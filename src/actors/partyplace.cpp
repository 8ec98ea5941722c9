#include "actors/partyplace.h"

#include "actors/creature.h"
#include "actors/creatureupdate.h"
#include "actors/gameobject.h"
#include "game/terrain/terrain.h"
#include "game/terrain/terraincollide.h"

namespace {

// The spots tried beside the other character, as directions of one beside distance: either side along x
// (the way a party stands side by side), then behind and in front along z.
constexpr ZeVec3 BESIDE_WAYS[] = {{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 0.0f, 1.0f}};

float FeetOffset(const GameObject* object) { return object->scale * object->bottomNow; }

// The ground under a point within a step above or below `level`, TERRAIN_NO_GROUND without.
float GroundNear(float x, float level, float z) {
    const ZeVec3 from = {x, level + GROUND_PROBE_ABOVE, z};
    return GroundProbe(&from, nullptr, 2.0f * GROUND_PROBE_ABOVE, -1);
}

// The ground the last probe found is neither deadly nor hurting.
bool GroundSafe() {
    const uint16_t flags = SurfaceGroundKind(TerrainLastSurfaceKind()).flags;
    return !(flags & (SURFACEF_DEADLY | SURFACEF_HURTING));
}

}  // namespace

ZeVec3 PartyPlaceBeside(const GameObject* character, const GameObject* other) {
    const float otherFeet = other->pos.y + FeetOffset(other);
    const ZeVec3 probe = {other->pos.x, otherFeet + GROUND_PROBE_ABOVE, other->pos.z};
    const float ground = GroundProbe(&probe, nullptr, GROUND_PROBE_ABOVE + GROUND_PROBE_BELOW, -1);
    const bool grounded = ground != TERRAIN_NO_GROUND;
    // The character comes in as high over its ground as the other is over its own: standing on it, or at a
    // craft's flying height.
    const float lift = grounded ? otherFeet - ground : 0.0f;
    const float beside = PartyBesideDistance(character->contactRadius, other->contactRadius);
    // The line between the two bodies' middles reaches on by the character's radius, so that its body fits.
    const float reach = beside + character->radius;
    const uint8_t mask = CreatureTerrainMask(character);
    const ZeVec3 middle = {other->pos.x, otherFeet + other->height * 0.5f, other->pos.z};
    for (const ZeVec3& way : BESIDE_WAYS) {
        const float x = other->pos.x + way.x * beside, z = other->pos.z + way.z * beside;
        const float standing = grounded ? GroundNear(x, ground, z) : otherFeet;
        if (grounded && (standing == TERRAIN_NO_GROUND || !GroundSafe())) continue;
        const float feet = standing + lift;
        const ZeVec3 line = {way.x * reach, feet + character->height * 0.5f - middle.y, way.z * reach};
        if (TerrainSightLineTest(&middle, &line, nullptr, mask, -1.0f)) continue;
        return {x, feet - FeetOffset(character), z};
    }
    return {other->pos.x, otherFeet - FeetOffset(character), other->pos.z};
}
