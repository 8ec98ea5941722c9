// The game's progress as a whole: a new game, the start of play after a load, and what the save layer does
// with the game-state block (frontend/saves/savelayer.h saves and loads it by pointer and length).
#pragma once

// A new game: GameState from GameStateNew and both of its copies from it, every level's record cleared, the
// unlocked characters rebuilt.
void GameProgressReset();
// Play after a load: both copies from the loaded block, the unlocked characters rebuilt, free play off, and
// a forced area change, so the hub's area change rebuilds the level records from the block's level words.
// (The title menu then asks for the hub.)
void LoadedGameStart();
// The save layer's hooks for GameState: before a save the saved options go into the block; a loaded block
// that passed its checksum is mended (GameStateValidate, each fix reported) and gives its options back.
void GameStateSaving(void* block);
void GameStateLoaded(void* staged);
