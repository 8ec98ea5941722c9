// Force objects: the per-world arena and its restart. The force-objects issue builds them.
#pragma once

#include <cstdint>

struct WorldInfo;
struct ForceObject;

// Carves the world's force arena (level load).
void ForceArenaInit(struct WorldInfo* world);
// Builds the world's force objects from its special-object records (level load).
void ForceObjectsReset(struct WorldInfo* world);
// Puts the world's force objects back to their saved states (deferred level events).
void ForceObjectsRestart(struct WorldInfo* world);
// The force object's flags word (0 for null).
uint32_t ForceObjectFlags(const ForceObject* object);
