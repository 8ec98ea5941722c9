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
