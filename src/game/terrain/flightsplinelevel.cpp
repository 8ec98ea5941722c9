// The level's ".FSP" file: the flight splines of the world being loaded.
#include <cstdio>

#include "game/terrain/flightspline.h"
#include "game/world/worldinfo.h"

void FspLoadSplines(FlightSpline* table, int tableSize) {
    if (!WorldInfoNext) return;
    char name[WORLD_PATH_SIZE + 8];
    snprintf(name, sizeof name, "%s%s", WorldInfoNext->levelPath, ".FSP");
    FspLoadSplinesFile(name, table, tableSize);
}
