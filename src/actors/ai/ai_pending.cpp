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

// pending: the path network's look-ups and run-time changes (the AI path issue); no path, node or
// connection is found, nothing changes
AIPath* AIPathFind(AISysLevel*, const char*) { return nullptr; }
AIPathNode* AIPathNodeFind(AIPath*, const char*) { return nullptr; }
AIPathCnx* AIPathCnxFind(AIPathSet*, AIPath*, const char*, const char*, int* direction) {
    if (direction) *direction = 0;
    return nullptr;
}
int AIPathBlock(AIPathSet*, AIPath*, const char*, const char*, int) { return 0; }
void AIPathCnxTooLongUpdate(AIPath*, AIPathCnx*) {}
void AIPathsFrameStart(AISysLevel*) {}

// pending: the route choice (the AI path issue); the route stays
void AICharacterRouteChoose(AICharacter*) {}

// pending: putting a character on a path (the AI path issue); no path is set
void AICharacterSetPath(AICharacter*, void*) {}
// pending: placing a character on a connection, the moving nodes' refresh, going to a point on a path
// and entering a connection (the AI path issue); the character keeps its place, a node stays where it is,
// command 1 goes straight to its point, and the connection entered becomes the current one as it is
int AICharacterPathPlace(AISysLevel*, GameObject*, AICharacter*, int, int) { return 0; }
void AIPathNodeRefresh(AISysLevel*, AIPath*, int) {}
void AICharacterGoToPointStep(AISysLevel*, AICharacter* character, GameObject*, float) {
    character->moveTarget = character->targetPoint;
    character->moveTargetSlack = character->targetSlack;
}
void AICharacterRouteEnter(AICharacter* character, const ZeVec3*, AIPathCnx* cnx, int direction) {
    character->pathRecord.cnx = cnx;
    character->pathRecord.direction = uint8_t(direction);
}

// pending: the second game vocabulary's creature creation; no creature is made
GameObject* GameCreatureCreate(int, const float*, int, const char*, void*, void*, int) { return nullptr; }
