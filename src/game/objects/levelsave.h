// Level progress kept across visits. The level-objects issue builds it.
#pragma once

// Saves the playing level's pickups, level objects and force objects before it is left.
void LevelLeavePrepare();
