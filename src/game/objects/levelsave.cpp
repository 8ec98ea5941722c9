// The game-wide table of level progress records and the save of a world's state into its record.
#include "game/objects/levelsave.h"

#include <cstring>

#include "game/objects/force.h"
#include "game/objects/obstacle.h"
#include "game/objects/pickups.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

LevelSaveRecord LevelSaveTable[LEVEL_COUNT];

LevelSaveRecord* LevelSaveRecordOf(int level) {
    return level >= 0 && level < LEVEL_COUNT ? &LevelSaveTable[level] : nullptr;
}

void LevelSaveTableReset() {
    memset(LevelSaveTable, 0, sizeof LevelSaveTable);
    AreaFlagWord = 0;
}

void LevelSaveWorld(struct WorldInfo* world) {
    if (!world) return;
    SavePickupStates(world);
    SaveLevelObjectStates(world);
    SaveForceObjectStates(world);
}

void LevelLeavePrepare() { LevelSaveWorld(WorldInfo); }
