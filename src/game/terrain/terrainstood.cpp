// What the players stand on: the terrain instances of the platforms their characters last stood on.
#include "actors/gameobject_record.h"
#include "game/terrain/terrainmodule.h"
#include "game/world/gameflow.h"

namespace {

// The terrain instance of the platform the character stands on, -1 when it stands on none (or is not on
// the ground).
int StoodOnInstance(const GameObject* character) {
    if (!character || !character->groundContact || character->platformId == -1) return -1;
    const TerrainPlatform* platform = TerrainPlatformByNumber(g_terrain.current, character->platformId);
    return platform ? platform->instance : -1;
}

}  // namespace

int TerrainStoodOn(int* first, int* second, int* count) {
    const int stood[2] = {StoodOnInstance(PlayerSlots[0]), StoodOnInstance(PlayerSlots[1])};
    if (first) *first = stood[0];
    if (second) *second = stood[1];
    if (count) *count = (stood[0] != -1) + (stood[1] != -1);
    return stood[0] != -1 ? stood[0] : stood[1];
}
