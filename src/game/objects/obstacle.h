// Level objects and doors, and the object controllers. The level-objects issue builds them.
#pragma once

#include <cstdint>

struct WorldInfo;
struct ZeGScn;
struct ObjectControllerPool;

// Marks the paired panels of the world's level objects (level load).
void LevelObjectsPair(struct WorldInfo* world);
// Carves the world's pool of count object controllers.
ObjectControllerPool* ObjectControllerPoolCreate(uint8_t** cursor, uint8_t* end, ZeGScn* scene, int count);
