// Least bodies of the game's script words that are not built yet: each action does nothing and is done
// (returns 1), each condition gives its row's default, each parser finds nothing. Grouped by the module
// that will build them.
#include "actors/ai/aicharacter.h"
#include "actors/ai/aipath.h"
#include "actors/ai/gameai.h"
#include "actors/ai/gameaiactions.h"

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

