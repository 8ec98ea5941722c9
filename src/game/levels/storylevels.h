// The story levels' shared entries: the game start-up that installs their hooks, the area reset of what
// they keep across the levels of one area, and the clearing of their per-level state at each level start.
#pragma once

// Game start-up: the cut-scene event hooks and the level-music query.
void StoryLevelsStartup();
// The area changed: the story levels forget what they kept for the area (level 54's coins).
void StoryLevelsAreaReset();
// Each level start (LevelStateClear): every story module's per-level state cleared.
void StoryLevelsStateClear();
