// The character type tables and an empty object table, set up as the game's, for the fixtures and
// benchmarks that make characters outside a level run. Header-only: it stands on the actors and game
// tiers, which the support library does not link.
#pragma once

#include <cstring>

#include "actors/chartypes.h"
#include "actors/control.h"
#include "actors/gameobject.h"
#include "engine/core/zehooks.h"
#include "game/config/chartype.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"

// Installs the character type hooks as the only hooks and fills the type table with the types' content;
// false when either table could not be filled.
inline bool CharacterTypesStart() {
    ZeHookIndex hooks{};
    CharacterTypeHooksFill(&hooks.character);
    ZeHooksInstall(hooks);
    return CharacterTypeTableInit() == 1 && CharacterTypesContentInit() == 1;
}

// A fresh game flow, worlds and pads, and table, emptied, as the game's object table.
inline void CharacterObjectsStart(GameObject (&table)[GAME_OBJECT_COUNT]) {
    GameFlowReset();
    WorldsReset();
    CharacterPadsReset();
    std::memset(static_cast<void*>(table), 0, sizeof table);
    GameObjectTable = table;
    GameObjectsUsed = 0;
}
