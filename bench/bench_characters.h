// The character table of the game-script benchmarks: 64 active characters of types 1 to 8 in an 8 by 8
// grid 3 units apart on the floor, the odd ones baddies, all but the first two creatures, and the first two
// players 1 and 2 (the first also the lead), over the character type tables.
#pragma once

#include <cstdint>
#include <vector>

#include "actors/chartypes.h"
#include "actors/gameobject.h"
#include "game/config/chartype.h"
#include "game/world/gameflow.h"

// Carves the table from memory (sized here) and makes it the current one; the owner sets the current
// table back to none before memory goes.
inline void BenchCharacterGrid(std::vector<uint8_t>* memory) {
    CharacterTypeTableInit();
    CharacterTypesContentInit();
    memory->assign(sizeof(GameObject) * GAME_OBJECT_COUNT + 4096, 0);
    uint8_t* cursor = memory->data();
    GameObjectTableSetCurrent(GameObjectTableCreate(int(sizeof(GameObject)), &cursor, memory->data() + memory->size()));
    for (int i = 0; i < GAME_OBJECT_COUNT; ++i) {
        GameObject* o = GameObjectAlloc();
        o->stateFlags |= GOS_ACTIVE;
        o->ai.gameObject = o;
        o->ai.levelCharacterIndex = 0xff;
        o->typeNumber = int16_t(1 + i % 8);
        o->kindFlags = (i & 1 ? uint32_t(GOK_BADDIE) : 0u) | (i >= 2 ? uint32_t(GOK_CREATURE) : 0u);
        o->pos = o->at = ZeVec3{float(i % 8) * 3.0f, 0.0f, float(i / 8) * 3.0f};
    }
    PlayerSlots[0] = LeadCharacter = &GameObjectTable[0];
    PlayerSlots[1] = &GameObjectTable[1];
}
