// The level music's progress tests (DynamicMusicTest), answered by the per-level logic.
#pragma once

// The answer to one of the music's tests for the level being played; 0 for a test no level answers.
int LevelMusicQuery(int test);
