// The AI services the AI reader and the script modules call, stood in for the fuzz build (which has no
// game tier): nothing steers, and entering a connection changes nothing.
#include <cstdint>

#include "actors/ai/aisys.h"

void AICharacterSteer(AICharacter*, const ZeVec3*, float, const AIPathPos*, int, float) {}
void AICharacterRouteEnter(AICharacter*, const ZeVec3*, AIPathCnx*, int) {}
