// The ground of the tests and benchmarks that move things over a floor: the faces written as the level
// terrain "lvl.ter", one fixed piece at the origin, set up at the game's capacities and made the current
// terrain. Header-only: it stands on the terrain tier, which the support library does not link.
#pragma once

#include <cstdint>

#include "game/terrain/terrain.h"
#include "support/capture.h"
#include "support/terrain_file.h"

// Carves the block from *top (up to end); the block, or null (reported) when the set-up refused it.
inline TerrainData* TerrainGroundStart(TempDir& dir, const TerRun& run, uint8_t** top, uint8_t* end) {
    dir.Write("lvl.ter", TerFileBuilder().Piece(TERRAIN_FIXED, {0, 0, 0}, run).Build());
    TerrainData* block =
        TerrainSetup(0, top, end, 0, "lvl", nullptr, 0, TERRAIN_MAXTERLIST, TERRAIN_MAXTER, TERRAIN_MAXPLATFORMS);
    TerrainSetCurrent(block);
    return block;
}
