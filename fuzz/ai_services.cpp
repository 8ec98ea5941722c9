// The AI services the AI reader and the script modules call, stood in for the fuzz build (which has no
// game tier): nothing steers, no connection is found, changed or blocked; a node is found by its name.
#include <cstdint>

#include "actors/ai/aipath.h"
#include "actors/ai/aisys.h"
#include "engine/core/zestring.h"

void AICharacterSteer(AICharacter*, const ZeVec3*, float, const AIPathPos*, int, float) {}
void AICharacterSetPath(AICharacter*, void*) {}
AIPathNode* AIPathNodeFind(AIPath* path, const char* name) {
    for (int i = 0; path && name && i < path->nodeCount; ++i)
        if (path->nodes[i].name && ZeStrICmp(path->nodes[i].name, name) == 0) return &path->nodes[i];
    return nullptr;
}
AIPathCnx* AIPathCnxFind(AIPathSet*, AIPath*, const char*, const char*, int* direction) {
    if (direction) *direction = 0;
    return nullptr;
}
int AIPathBlock(AIPathSet*, AIPath*, const char*, const char*, int) { return 0; }
void AIPathCnxTooLongUpdate(AIPath*, AIPathCnx*) {}
