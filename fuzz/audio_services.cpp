// The game-flow words the game audio reads, stood in for the fuzz build (which has no game tier): sound
// and music on, the level's music word played as it is, and the frame time the scheduled sounds count down.
#include <cstdint>

int32_t SoundDisabled;
int32_t MusicDisabled;
float FrameTime = 1.0f / 60.0f;
void GameSoundsReset() {}
int DynamicMusicLevelPiece(int word) { return word; }
