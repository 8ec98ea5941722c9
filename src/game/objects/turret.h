// The turrets of a level. The level-objects issue builds them.
#pragma once

#include <cstdint>

struct WorldInfo;
struct ZeGScn;
struct TurretSys;

// Carves the world's turret system; null (reported) when it does not fit.
TurretSys* TurretSysCreate(uint8_t** cursor, uint8_t* end, ZeGScn* scene);
// The level start's reset: saved hit points and flags back, then the start.
void TurretsLevelReset(struct WorldInfo* world);
