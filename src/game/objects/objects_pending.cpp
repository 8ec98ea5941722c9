// Bodies of the level objects', turrets' and pickups' services that are not built yet:
// nothing is made or found, nothing moves.
#include "game/objects/obstacle.h"
#include "game/objects/pickups.h"
#include "game/objects/turret.h"

// pending: level objects and object controllers (the level-objects issue)
void LevelObjectsPair(struct WorldInfo*) {}
ObjectControllerPool* ObjectControllerPoolCreate(uint8_t**, uint8_t*, ZeGScn*, int) { return nullptr; }
// pending: turrets (the level-objects issue)
TurretSys* TurretSysCreate(uint8_t**, uint8_t*, ZeGScn*) { return nullptr; }
void TurretsLevelReset(struct WorldInfo*) {}
// pending: pickups (the level-objects issue)
void InitPickups(struct WorldInfo*) {}
void PickupsReset(struct WorldInfo*) {}
void PickupGroupRelease(int) {}
// pending: the level objects' state changes (the level-objects issue); nothing opens, closes or resets
void SetLevelObjectChainPhase(struct WorldInfo*, int, int, int) {}
void OpenLevelObject(const char*, LevelObject*, int, int, int) {}
void CloseLevelObject(const char*, LevelObject*) {}
void LevelObjectResetState(LevelObject*, const char*) {}
void LevelObjectsReset(struct WorldInfo*) {}
void TurretsStart(struct WorldInfo*) {}
