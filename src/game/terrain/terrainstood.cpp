// What the players stand on: the terrain instances of the platforms their characters stand on.
#include <cmath>

#include "actors/gameobject_record.h"
#include "game/terrain/terrainmodule.h"
#include "game/world/gameflow.h"

namespace {

constexpr float TOP_REACH = 0.25f;  // how far the feet may be from the platform's top

// The terrain instance of the platform the character stands on, -1 when it stands on none. A character's
// platform number can outlive its standing there (the ground under it keeps the last platform it hit),
// so its feet must also be on the platform: within its reach across and at its top.
int StoodOnInstance(const GameObject* character) {
    if (!g_terrain.current) return -1;
    if (!character || !character->groundContact || character->platformId == -1) return -1;
    const TerrainPlatform* platform = TerrainPlatformByNumber(g_terrain.current, character->platformId);
    if (!platform) return -1;
    const TerrainInstance& instance = g_terrain.current->instances[platform->instance];
    const float dx = character->pos.x - instance.position.x, dz = character->pos.z - instance.position.z;
    const float reach = instance.radius + character->radius;
    if (dx * dx + dz * dz > reach * reach) return -1;
    const float feet = character->pos.y + character->scale * character->bottomNow;
    const float top = (platform->flags & TERRAIN_PLATFORM_ROTATES) ? instance.position.y + instance.radius
                                                                   : instance.position.y + instance.boxMax.y;
    const float bottom = (platform->flags & TERRAIN_PLATFORM_ROTATES) ? instance.position.y - instance.radius
                                                                      : instance.position.y + instance.boxMin.y;
    if (feet > top + TOP_REACH || feet < bottom - TOP_REACH) return -1;
    return platform->instance;
}

}  // namespace

int TerrainStoodOnInstance(const GameObject* character) { return StoodOnInstance(character); }

int TerrainStoodOn(int* first, int* second, int* count) {
    const int stood[2] = {StoodOnInstance(PlayerSlots[0]), StoodOnInstance(PlayerSlots[1])};
    if (first) *first = stood[0];
    if (second) *second = stood[1];
    if (count) *count = (stood[0] != -1) + (stood[1] != -1);
    return stood[0] != -1 ? stood[0] : stood[1];
}
