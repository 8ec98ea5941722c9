// The game's progress as a whole is not built yet: a new game and a loaded game change nothing.
#include "game/world/gameprogress.h"

// pending: the new game's reset and the start after a load (the saves, text and start-up issue)
void GameProgressReset() {}
void LoadedGameStart() {}
void GameStateSaving(void*) {}
void GameStateLoaded(void*) {}
