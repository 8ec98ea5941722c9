// Least bodies of the game's script words that are not built yet: each action does nothing and is done
// (returns 1), each condition gives its row's default, each parser finds nothing. Grouped by the module
// that will build them.
#include "actors/ai/gameai.h"
#include "actors/ai/gameaiactions.h"

// pending: the paths, locators and snaps (this vocabulary)
int GameAIActGoToLevelPath(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetPath(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActGoToOriginalPath(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActGoToCollectable(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActDumpCollectables(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSnapToLocator(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetLocator(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetCounterLocator(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActSetTableLocator(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActCallObrin(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSnapToOrigin(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActBigJumpToLocator(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActBigJump(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetDoomedEscapeLocator(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActSnapToPosition(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSnapToSockPosition(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActPlaceAheadOfPlayer(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActGoToDoorTrigger(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActResetDoorTrigger(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActSetLevelPath(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }

// pending: the second game vocabulary: creating creatures, parts and explosions
int GameAIActCreateCreatures(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActCreateSockCreatures(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActCreateSplineCreatures(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActAddPart(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActAddPartDebris(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActMakeExplosion(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }

// pending: the connection-flag names (the AI path issue); no name is known
uint32_t GameAICnxFlagFromName(const char*) { return 0; }

// pending: the collectable search (this vocabulary); no route is ever known
float GameAICondLocatedCollectable(AISysLevel*, AIScriptInstance*, AICharacter*, const char*, intptr_t) { return 0.0f; }
