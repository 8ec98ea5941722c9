#include "actors/ai/gameaiactions.h"
#include "game/levels/boulder.h"
#include "game/levels/hub.h"
#include "game/levels/levelsteps.h"
#include "game/levels/race.h"

// pending: the race levels (the per-level logic); no race runs
int RaceStage() { return 0; }

// pending: the boulders (the per-level logic); no level rolls one, and a hit changes nothing
void BoulderObjectCallback(Part*) {}
void BoulderHit(Part*) {}

// pending: the per-level logic of level kind 3 and the hub's door crossing; nothing happens
void LevelKind3Step(GameObject*) {}
void DoorCrossCheck(GameObject*) {}

// pending: the hub's per-level logic; no counter or table locator is free and nobody is called
AILocator* HubCounterLocatorPick(int) { return nullptr; }
AILocator* HubTableLocatorPick() { return nullptr; }
void HubCallObrin(GameObject*) {}

// pending: the race and chapter rows of the scripts (the per-level logic). The rows that run every frame
// with a character (Zorvak, BoulderSection) stay running; the set-up rows are done at once.
int GameAIActZorvak(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const*, int, int, float) {
    return character ? 0 : 1;
}
int GameAIActSetLapTime(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActCreatePod(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) { return 1; }
int GameAIActMushroomCollapse(AISysLevel*, AIScriptInstance*, AICharacter*, char* const*, int, int, float) {
    return 1;
}
int GameAIActBoulderSection(AISysLevel*, AIScriptInstance*, AICharacter* character, char* const*, int, int, float) {
    return character ? 0 : 1;
}
