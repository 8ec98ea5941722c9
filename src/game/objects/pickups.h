// The pickups of a level. The level-objects issue builds them.
#pragma once

struct WorldInfo;

// Carves the world's pickup lists and places the level's pickups (level load).
void InitPickups(struct WorldInfo* world);
// The level start's pickups step.
void PickupsReset(struct WorldInfo* world);
// Makes the pickups of a hidden group appear.
void PickupGroupRelease(int group);
