// What the level-object runs share: the level text of one "stay_open" door over the start, and a
// player-controlled object put at a place (the party is not made by the game yet).
#pragma once

#include <string>

#include "actors/gameobject.h"
#include "game/world/gameflow.h"
#include "support/level_text.h"

// The text of a level whose door "door" (part "door_part") opens for a player within 6 of it and stays
// open.
inline std::string DoorwayLevelText() {
    LevelTextDesc text;
    text.head = "start_x=0 start_y=0 start_z=0\n";
    text.blocks = {{"obstacle",
                    {{"obj=", Quoted("door_part")},
                     {"type=door", ""},
                     {"name=", Quoted("door")},
                     {"range=", "6"},
                     {"stay_open", ""}}}};
    return WriteLevelText(text).text;
}

// A player-controlled object of the current table at the position, in the first player slot; null when
// the table is full.
inline GameObject* PlacePlayer(ZeVec3 position) {
    GameObject* player = GameObjectAlloc();
    if (!player) return nullptr;
    player->stateFlags |= GOS_ACTIVE | GOS_PLAYER;
    player->pos = position;
    player->keyId = -1;
    player->control.pickupScale = 1.0f;
    PlayerSlots[0] = LeadCharacter = player;
    return player;
}
