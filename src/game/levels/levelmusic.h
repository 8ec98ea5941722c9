// The level logic's answers to the level music's questions (DynamicMusicTest): whether a race event is
// on, how many opponents are left, how far a level has come, whether the hub's player is outside.
#pragma once

// The one DynamicMusicQuery of the game (installed at start-up): each level family answers the tests
// that concern its levels; every other test is 0.
int LevelMusicQuery(int test);
