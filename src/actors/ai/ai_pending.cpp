// Bodies of the AI system's services that are not built yet: no level data, no scripts, no variables.
#include "actors/ai/aigroup.h"
#include "actors/ai/aisys.h"
#include "actors/ai/gameai.h"
#include "actors/creature.h"
#include "actors/gameobject.h"

// pending: the level scripts (the script language); no script is loaded
void AIScriptsLoadLevel(AISysLevel*, const char*, uint8_t**, uint8_t**) {}
void AIScriptsResolveParams(AISysLevel*) {}
// pending: the AI buffer; no block is carved, so no variables exist
void* AIBufferCreate(uint8_t**, uint8_t*, int) { return nullptr; }
void AIBufferReset(void*) {}
void AIHandleRelease(int) {}
ScriptMessage* ScriptVarFind(void*, const char*, int) { return nullptr; }
ScriptMessage* ScriptVarSet(void*, const char*, float, ScriptMessage*) { return nullptr; }

// pending: the game's AI hooks and the path-connection controllers
void GameAIFrameUpdate(AISysLevel*) {}
AIPathCnxControllerSet* AIPathCnxControllerSetCreate(uint8_t**, uint8_t*, int) { return nullptr; }
void AIPathCnxControllersUpdate(AIPathCnxControllerSet*) {}

// pending: scripts and steering (the AI issue); no script is found, nothing steers
AIScript* AIScriptFind(AISysLevel*, const char*) { return nullptr; }
void AIScriptAssign(AISysLevel*, AICharacter*, AICharacter*, void*, AIScript*, const char*) {}
int AIScriptStateIs(const AICharacter*, const char*) { return 0; }
float AIScriptParamValue(AICharacter*, const char*) { return 0.0f; }
void AICharacterSetPath(AICharacter*, void*) {}
void AICharacterSteer(AICharacter*, const float*, float, AIPathPos*, int, float) {}
void AIPathCnxControllerSetReset(AIPathCnxControllerSet*) {}

// pending: the per-character AI update, the separation and the route choice (the AI path issue); nothing
// steers or separates
void AISysUpdateCharacter(AISysLevel*, GameObject*, AICharacter*, int, float, AISysUpdateHook, int) {}
void AICharactersSeparate(AISysLevel*, int, GameObject* const*, const uint8_t*, float) {}
void AICharactersSeparateFlat(AISysLevel*, int, GameObject* const*, const uint8_t*, float) {}
void AICharacterRouteChoose(AICharacter*) {}

// pending: the script steps, the AI update's restart and the groups' release; nothing runs, no group is
// made
void AIScriptStep(AISysLevel*, GameObject*, AICharacter*, AICharacter*, float) {}
void AICharacterRestart(AISysLevel*, GameObject*, AICharacter*, int, int) {}
void AIGroupRelease(AISysLevel*, AIGroup*) {}
void GameAIScriptRegister(AISysLevel*) {}

// pending: the game vocabularies' character look-up and creature creation; no character is found or made
GameObject* GameCharacterFind(AISysLevel*, const char*, int) { return nullptr; }
GameObject* GameCreatureCreate(int, const float*, int, const char*, void*, void*, int) { return nullptr; }
