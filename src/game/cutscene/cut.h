// The game side of cut scenes: the world's cut-scene slots. The cut-scenes issue builds them.
#pragma once

struct WorldInfo;

// Loads and binds the level's cut scenes into the world's slots (level load).
void CutSceneLevelSetup(struct WorldInfo* world);
// Destroys the world's cut-scene instances (world release).
void CutScenesRelease(struct WorldInfo* world);
