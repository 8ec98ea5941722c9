/*
 * Keeps GameState, its two whole-block copies and the unlocked-character list in step at a new
 * game or after a load. GameStateLoaded mends the staged block before taking its options, and
 * LoadedGameStart expects GameState to be filled already.
 */
#include "game/world/gameprogress.h"

#include "frontend/menus/options.h"
#include "game/objects/levelsave.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"

void GameProgressReset() {
    GameStateNew(&GameState);
    GameStateUndo = GameStateAreaStart = GameState;
    LevelSaveTableReset();
    CharacterListChanged();
}

void LoadedGameStart() {
    GameStateUndo = GameStateAreaStart = GameState;
    CharacterListChanged();
    FreePlay = FreePlayNext = 0;
    ForcedAreaChange = 1;
}

void GameStateSaving(void* block) { static_cast<GameStateBlock*>(block)->options = OptionsSaved; }

void GameStateLoaded(void* staged) {
    GameStateBlock* loaded = static_cast<GameStateBlock*>(staged);
    GameStateValidate(loaded);
    OptionsSaved = loaded->options;
}
