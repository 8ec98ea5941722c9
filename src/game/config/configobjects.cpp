// The level text's object blocks. Until they are read no block is read and every list stays null.
#include "game/config/configobjects.h"

// pending: the level-object configuration (obstacle blocks)
void ConfigureObstacles(struct WorldInfo*, ConfigRange) {}
// pending: the level-object configuration (equivalent-object blocks)
void ConfigureEquivalentObjects(struct WorldInfo*, ConfigRange) {}
// pending: the level-object configuration (teleport blocks)
void ConfigureTeleports(struct WorldInfo*, ConfigRange) {}
// pending: the level-object configuration (turret blocks)
void ConfigureTurrets(struct WorldInfo*, ConfigRange) {}
// pending: the level-object configuration (door blocks)
void ConfigureDoors(struct WorldInfo*, ConfigRange) {}
