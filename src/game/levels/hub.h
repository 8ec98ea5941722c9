// The hub's character services that its scripts call: the locators of the hub's counter and tables, and
// the hub's call for its guide character. The hub's per-level logic builds them.
#pragma once

struct AILocator;
struct GameObject;
struct LevelDoor;

// The counter locator a hub character walks to (guideNamed: the guide's own counter), null none.
AILocator* HubCounterLocatorPick(int guideNamed);
// A free table locator of the hub, null none.
AILocator* HubTableLocatorPick();
// The guide comes to the character.
void HubCallObrin(GameObject* character);
// Enters a level door: its level becomes the next (flag 1: at once).
void LevelDoorEnter(LevelDoor* door, int flag);
// The per-level logic's part of the area reset: each level family resets what it keeps across levels.
void LevelLogicAreaReset();
