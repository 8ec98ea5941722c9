// Bodies of the AI system's services that are not built yet.
#include "actors/ai/aiactions.h"
#include "actors/ai/aiconditions.h"
#include "actors/ai/aigroup.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aiscriptargs.h"
#include "actors/ai/aiscriptvars.h"
#include "actors/ai/aisys.h"
#include "actors/ai/gameai.h"
#include "actors/ai/gameaiscript.h"
#include "actors/chartypes.h"
#include "actors/creature.h"
#include "actors/gameobject.h"

// pending: the script language; no table is registered, no script is loaded, found or run
int AIScriptRegisterConditions(const AIConditionDef*) { return 0; }
int AIScriptRegisterActions(const AIActionDef*) { return 0; }
void AIScriptRegistryReset() {}
const AIConditionDef* AIScriptConditionFind(const char*) { return nullptr; }
const AIActionDef* AIScriptActionFind(const char*) { return nullptr; }
void* AIScriptBufferAlloc(uint8_t**, uint8_t**, int) { return nullptr; }
char* AIScriptStrDup(uint8_t**, uint8_t**, const char*) { return nullptr; }
void AIScriptsLoadLevel(AISysLevel*, const char*, uint8_t**, uint8_t**) {}
int AIScriptsLoadGlobal(uint8_t**, uint8_t*) { return 0; }
void AIScriptsGlobalReset() {}
ZeList* AIScriptsGlobal() { return nullptr; }
int AIScriptsLoadList(ZeList*, const char*, const char*, const char*, int, const AIScriptSource*, uint8_t**,
                      uint8_t**) {
    return 0;
}
AIScript* AIScriptParse(ZeList*, const char*, const char*, const char*, int, uint8_t**, uint8_t**) { return nullptr; }
void AIScriptsResolveParams(AISysLevel*) {}
AIScript* AIScriptFind(AISysLevel*, const char*) { return nullptr; }
AIScriptState* AIScriptStateFind(const AIScript*, const char*) { return nullptr; }
void AIScriptEnterState(AIScriptInstance*, AIScriptState*) {}
AIScriptState* AIScriptSetStateByName(AIScriptInstance*, const char*) { return nullptr; }
void AIScriptStateRestore(AIScriptInstance*, AIScriptState*) {}
void AIScriptAssign(AISysLevel*, AICharacter*, AIScriptInstance*, AILevelCharacter*, AIScript*, const char*) {}
void AIScriptRestart(AIScriptInstance*) {}
int AIScriptStateIs(const AIScriptInstance*, const char*) { return 0; }
AIScriptCondition* AIScriptTestConditions(AISysLevel*, AICharacter*, AIScriptInstance*, const ZeList*) {
    return nullptr;
}
void AIScriptStep(AISysLevel*, GameObject*, AICharacter*, AIScriptInstance*, float) {}
float AIScriptParamValue(AIScriptInstance*, const char*) { return 0.0f; }
int AIScriptSetInterrupt(AIScriptInstance*, int, int, const char*, float) { return 0; }
void AIScriptClearInterrupt(AIScriptInstance*, const char*) {}
void AISysLevelStart(AISysLevel*) {}
AIScriptInstance* AISysLevelInstance(AISysLevel* level) {
    return level ? &level->frameState.levelScript.instance : nullptr;
}

// pending: the script arguments; no keyword is recognised, no locator name built
const char* AIScriptArgValue(const char*, const char* const*, int* which) {
    if (which) *which = -1;
    return nullptr;
}
int AIScriptArgIs(const char*, const char*) { return 0; }
int AIScriptLocatorName(char* out, int size, const char*, uint32_t, int, const char*, int, uint32_t) {
    if (out && size > 0) out[0] = 0;
    return 0;
}

// pending: the engine's conditions and actions; empty tables
const AIConditionDef AISysConditionTable[] = {{nullptr, nullptr, nullptr}};
const AIActionDef AISysActionTable[] = {{nullptr, nullptr}};
intptr_t AIConditionLocatorParse(AISysLevel*, const char*) { return 0; }
intptr_t AIConditionAreaParse(AISysLevel*, const char*) { return 0; }
intptr_t AIConditionNodeParse(AISysLevel*, const char*) { return 0; }
void AICharacterActionReset(AICharacter*) {}

// pending: the AI buffer; no store is carved, so no variables exist
ScriptMessageTable* AIBufferCreate(uint8_t**, uint8_t*, int) { return nullptr; }
void AIBufferReset(ScriptMessageTable*) {}
void AIHandleRelease(int) {}
ScriptMessage* ScriptVarFind(ScriptMessageTable*, const char*, int) { return nullptr; }
ScriptMessage* ScriptVarSet(ScriptMessageTable*, const char*, float, ScriptMessage*) { return nullptr; }

// pending: the game's AI hooks, frame step and path-connection controllers; the registration installs only
// the character-type hook
void GameAIScriptRegister(AISysLevel*) {
    static int registered;
    if (registered) return;
    registered = 1;
    AISysGameHooks hooks = *AISysGameHooksGet();
    hooks.characterType = CharacterIdFromName;
    AISysGameHooksSet(&hooks);
}
void GameAILoadingWorldSet(struct WorldInfo*) {}
void GameAIFrameUpdate(AISysLevel*) {}
int CharacterSlotFromName(const char*) { return 255; }
const char* CharacterNameFromSlot(int) { return nullptr; }
int CharacterTypeFromSlot(int) { return 255; }
void* CharacterModelFromId(int) { return nullptr; }
int MoveModeParse(const char*, uint8_t*) { return 0; }
float MoveModeSpeed(GameObject*) { return 0.0f; }
float CharacterViewDistance(int) { return 1.0f; }
float CharacterHearingDistance(int) { return 1.0f; }
float CharacterMaxViewHeight(int) { return 1.0f; }
float CharacterMinViewHeight(int) { return 1.0f; }
void CharacterPreviewDraw(int, int, const float*, int) {}
int GameAIStuckRecover(GameObject*) { return 0; }
int GameAISpecialNode(ZeSpecial*) { return 0; }
AIPathCnxControllerSet* AIPathCnxControllerSetCreate(uint8_t**, uint8_t*, int) { return nullptr; }
void AIPathCnxControllerSetReset(AIPathCnxControllerSet*) {}
AIPathCnxController* AIPathCnxControllerCreate(AIPathCnxControllerSet*, struct WorldInfo*, AISysLevel*, AIPath*,
                                               const char*, const char*, const char*, int, int) {
    return nullptr;
}
int AIPathCnxControllerAddFrames(AIPathCnxController*, float, float) { return 0; }
void AIPathCnxControllersUpdate(AIPathCnxControllerSet*) {}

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

// pending: the second game vocabulary's creature creation; no creature is made
GameObject* GameCreatureCreate(int, const float*, int, const char*, void*, void*, int) { return nullptr; }
