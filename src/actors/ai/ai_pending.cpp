// Bodies of the AI system's services that are not built yet.
#include "actors/ai/aigroup.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisteer.h"
#include "actors/ai/aisys.h"
#include "actors/ai/gameai.h"
#include "actors/ai/gameaiscript.h"
#include "actors/creature.h"
#include "actors/gameobject.h"

// pending: the mode speed and the groups' step (the AI path issue); nothing moves
float AICharacterModeSpeed(GameObject*) { return 0.0f; }
void AIGroupsUpdate(AISysLevel*) {}
// pending: the traversal of flagged connections and the jump steering (the AI path issue); neither steers
int GameAIConnectionTraverse(AICharacter*, GameObject*, float) { return 0; }
int GameAIJumpSteer(AISysLevel*, AICharacter*, GameObject*) { return 0; }

// pending: the per-character AI update and the separation (the AI path issue); nothing steers or
// separates
void AISysUpdateCharacter(AISysLevel*, GameObject*, AICharacter*, int, float, AISysUpdateHook, int) {}
void AICharactersSeparate(AISysLevel*, int, GameObject* const*, const uint8_t*, float) {}
void AICharactersSeparateFlat(AISysLevel*, int, GameObject* const*, const uint8_t*, float) {}

// pending: steering, the AI update's restart and the groups' release (the AI path issue); nothing steers,
// nothing restarts, no group is made
void AICharacterSteer(AICharacter*, const float*, float, AIPathPos*, int, float) {}
void AICharacterRestart(AISysLevel*, GameObject*, AICharacter*, int, int) {}
void AIGroupRelease(AISysLevel*, AIGroup*) {}

// pending: the second game vocabulary's creature creation; no creature is made
GameObject* GameCreatureCreate(int, const float*, int, const char*, void*, void*, int) { return nullptr; }
