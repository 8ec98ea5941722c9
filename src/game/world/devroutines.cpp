// The game flow's routines of the pause and development menus.
#include "game/world/devroutines.h"

#include "actors/ai/aisys.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "actors/playerjoin.h"
#include "frontend/hub/shoptables.h"
#include "frontend/menus/menu.h"
#include "game/objects/obstacle.h"
#include "game/world/areainfo.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/worldinfo.h"

// Carries out the pause and development menus' choices by changing shared state or posting
// requests. Level changes go through RequestLevelChange, and a leaving player's character is
// handed to the level's AI. Area, piece and token routines write straight into GameState, so a
// later GameStateRestore overwrites what they stored.
int32_t RestartFlag;
int32_t RestartMask;

namespace {
int32_t s_debugSetting;

// The player's character leaves the players: its AI steers it from here, and no pad reads into it. Player 2
// leaving takes them out of the game: nothing carries them into the next level, and nothing still waits for
// them to join.
void PlayerLeaves(int slot) {
    // Only slots 0 and 1 are accepted, although PlayerSlots holds eight. An empty slot returns
    // before anything changes, including player 2's carry-over and join state.
    if (slot < 0 || slot > 1) return;
    GameObject* character = PlayerSlots[slot];
    if (!character) return;
    character->stateFlags &= ~GOS_PLAYER;
    if (character->controlPtr && character->controlPtr->pad) character->controlPtr->pad->device = 0;
    AICharacterRestart(WorldInfo ? WorldInfo->ai : nullptr, character, &character->ai, 0xff, 0);
    if (slot != 1) return;
    LeadCharacter2 = nullptr;
    CarriedPlayerFlags[1] &= ~1;
    // Only a value of 1 is cleared; any other value stays.
    if (PlayerStatusArrays.playerControlled[1] == 1) PlayerStatusArrays.playerControlled[1] = 0;
    PlayerJoinCancel();
}
}  // namespace

void WorldRestart() { RequestLevelChange(CurrentLevel); }

void GameStateRestore() {
    // The whole block is replaced, so the character list has to be refreshed afterwards to match
    // it.
    GameState = GameStateAreaStart;
    CharacterListChanged();
}

void PlayerRelease(int slot) { PlayerLeaves(slot); }

void PlayerDrop(int slot) { PlayerLeaves(slot); }

void GoToDoor(const LevelDoor* door, int) {
    if (door && door->targetLevel >= 0) RequestLevelChange(door->targetLevel);
}

void OpenAllLevels() {
    for (AreaProgress& area : GameState.areas) area.unlocked = area.completed = 1;
}

void OpenAllDoors() {
    struct WorldInfo* world = WorldInfo;
    if (!world || world->areaNumber == AREA_HUB || !world->levelObjects) return;
    LevelObject* object = world->levelObjects;
    for (int i = 0; i < world->levelObjectCount; ++i, object = LevelObjectNext(object))
        if (object->kind == LEVEL_OBJECT_DOOR) OpenLevelObject(nullptr, object, 0, 1, 1);
}

void CollectAllPieces() {
    for (int area = 0; area < AREA_COUNT; ++area) GameState.areas[area].piecesCollected = AreaTable[area].pieceCount;
}

void CollectAllKitPieces() { GameState.tokenCount = static_cast<uint8_t>(TokenCountRequired); }

void CharacterUnlockRange(int first, int count) {
    if (!CharacterUnlockTable || first < 0) return;
    // The walk ends at type 0xff or the row limit. With first 5 and count 3, rows 5, 6 and 7 are
    // unlocked; a count of 0 unlocks none.
    for (int row = 0; row < CHARACTER_UNLOCK_ROWS_MAX && CharacterUnlockTable[row].type != 0xff; ++row)
        if (row >= first && (count < 0 || row < first + count))
            GameStateCharacterMakeAvailable(CharacterUnlockTable[row].type);
    CharacterListChanged();
}

int DebugSettingGet() { return s_debugSetting; }

// Out-of-range values fall back to 0, not to the nearest end: 3 is stored as 0.
void DebugSettingSet(int value) { s_debugSetting = value >= 0 && value <= 2 ? value : 0; }
