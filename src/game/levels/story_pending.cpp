// Bodies of the story levels' boulders that are not built yet: no level rolls one.
#include "actors/gameai/gameaiactions.h"
#include "game/levels/boulder.h"
#include "game/world/levels.h"

// pending: the boulders (the per-level logic); no level rolls one, and a hit changes nothing
void BoulderObjectCallback(Part*) {}
void BoulderHit(Part*) {}

// pending: the chapter row of the scripts (the per-level logic). It runs every frame with a character.
int GameAIActBoulderSection(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const*, int, int, float) {
    return character ? 0 : 1;
}

// pending: the level's 2D draw (the story issue); no level draws over the HUD
void LevelDrawCall() {}
