// Bodies of the hub's per-level logic that are not built yet: nobody is called, no door is crossed.
#include "game/levels/hub.h"
#include "game/levels/levelsteps.h"
#include "game/levels/race.h"
#include "game/levels/storylevels.h"

// pending: the hub's door crossing; nothing happens
void DoorCrossCheck(GameObject*) {}

// pending: the hub's per-level logic; no counter or table locator is free and nobody is called
AILocator* HubCounterLocatorPick(int) { return nullptr; }
AILocator* HubTableLocatorPick() { return nullptr; }
void HubCallObrin(GameObject*) {}

// pending: the hub's door entry; no door is entered
void LevelDoorEnter(LevelDoor*, int) {}

// pending: the hub's area reset (the hub issue); the races' stage and the story levels' area state so far
void LevelLogicAreaReset() {
    RaceStageReset();
    StoryLevelsAreaReset();
}
