// The game-flow words the game audio reads, stood in for the fuzz build (which has no game tier): sound
// and music on, the level's music word played as it is.
#include <cstdint>

int32_t SoundDisabled;
int32_t MusicDisabled;
void GameSoundsReset() {}
int DynamicMusicLevelPiece(int word) { return word; }
