// Bodies of the AI system's services that are not built yet.
#include "actors/ai/aigroup.h"
#include "actors/ai/aipath.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisteer.h"
#include "actors/ai/aisys.h"
#include "actors/ai/gameai.h"
#include "actors/ai/gameaiscript.h"
#include "actors/creature.h"
#include "actors/gameobject.h"

// pending: the path network's look-ups and run-time changes, the mode speed and the groups' step (the AI
// path issue); no path, node or connection is found, nothing changes or moves
AIPath* AIPathFind(AISysLevel*, const char*) { return nullptr; }
AIPathNode* AIPathNodeFind(AIPath*, const char*) { return nullptr; }
AIPathCnx* AIPathCnxFind(AIPathSet*, AIPath*, const char*, const char*, int* direction) {
    if (direction) *direction = 0;
    return nullptr;
}
int AIPathBlock(AIPathSet*, AIPath*, const char*, const char*, int) { return 0; }
void AIPathCnxTooLongUpdate(AIPath*, AIPathCnx*) {}
void AIPathsFrameStart(AISysLevel*) {}
float AICharacterModeSpeed(GameObject*) { return 0.0f; }
void AIGroupsUpdate(AISysLevel*) {}
// pending: the traversal of flagged connections and the jump steering (the AI path issue); neither steers
int GameAIConnectionTraverse(AICharacter*, GameObject*, float) { return 0; }
int GameAIJumpSteer(AISysLevel*, AICharacter*, GameObject*) { return 0; }

// pending: the game's script words (the first game vocabulary); empty tables
const AIConditionDef GameAIConditionTable[] = {{nullptr, nullptr, nullptr}};
const AIActionDef GameAIActionTable[] = {{nullptr, nullptr}};

// pending: the per-character AI update, the separation and the route choice (the AI path issue); nothing
// steers or separates
void AISysUpdateCharacter(AISysLevel*, GameObject*, AICharacter*, int, float, AISysUpdateHook, int) {}
void AICharactersSeparate(AISysLevel*, int, GameObject* const*, const uint8_t*, float) {}
void AICharactersSeparateFlat(AISysLevel*, int, GameObject* const*, const uint8_t*, float) {}
void AICharacterRouteChoose(AICharacter*) {}

// pending: steering, the AI update's restart and the groups' release (the AI path issue); nothing steers,
// nothing restarts, no group is made
void AICharacterSetPath(AICharacter*, void*) {}
void AICharacterSteer(AICharacter*, const float*, float, AIPathPos*, int, float) {}
void AICharacterRestart(AISysLevel*, GameObject*, AICharacter*, int, int) {}
void AIGroupRelease(AISysLevel*, AIGroup*) {}

// pending: the game vocabularies' character look-up and creature creation; no character is found or made
GameObject* GameCharacterFind(AISysLevel*, const char*, int) { return nullptr; }
GameObject* GameCreatureCreate(int, const float*, int, const char*, void*, void*, int) { return nullptr; }
