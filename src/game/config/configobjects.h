// The level text's object blocks, read by ConfigureLevel after the level's keys: obstacles (level
// objects), equivalent-object sets, teleports, turrets and doors to other levels. Each builds its list in
// the world's level memory; a world with no such block keeps a null list.
#pragma once

#include "game/config/config.h"

struct WorldInfo;

void ConfigureObstacles(struct WorldInfo* world, ConfigRange text);
void ConfigureEquivalentObjects(struct WorldInfo* world, ConfigRange text);
void ConfigureTeleports(struct WorldInfo* world, ConfigRange text);
void ConfigureTurrets(struct WorldInfo* world, ConfigRange text);
void ConfigureDoors(struct WorldInfo* world, ConfigRange text);
