// The per-level steps the object update calls for its characters.
#pragma once

struct GameObject;

// The step of a living character in a world of level kind 3 (and of the party in a vehicle level).
void LevelKind3Step(GameObject* character);
// How far the character has come along the level's camera rails (the rails' distance of its railPos); 0
// without a character, rails or a rail under it. The dogfight's player progress and the race progress.
float LevelRailProgress(const GameObject* character);
// The door crossing of a player's character, or of one whose script lets it use doors (its
// ABILITY_OPEN_DOORS flag); in the hub with the hub's rules.
void DoorCrossCheck(GameObject* character);
