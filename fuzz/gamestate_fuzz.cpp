// A game-state block from the fuzzer's bytes, as a save might hold it, mended by GameStateValidate; then
// what the hub, the shop and the pages read of it: every answer stays within its tables.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "actors/creature.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "frontend/hub/hubpages.h"
#include "frontend/hub/shoptables.h"
#include "game/levels/hub.h"
#include "game/world/gamestate.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    GameStateNew(&GameState);
    std::memcpy(&GameState, data, size < sizeof GameState ? size : sizeof GameState);
    GameStateValidate(&GameState);
    if (GameStateValidate(&GameState) != 0) abort();  // a mended block passes
    CharacterListChanged();
    if (UnlockedCharacterCount < 0 || UnlockedCharacterCount > UNLOCKED_CHARACTERS_MAX) abort();
    for (int i = 0; i < UnlockedCharacterCount; ++i)
        if (UnlockedCharacters[i] >= GAMESTATE_CHARACTERS || !UnlockedCharacterHas(UnlockedCharacters[i])) abort();
    int16_t list[GAMESTATE_CHARACTERS];
    const int available = HubAvailableTypes(list);
    if (available < 0 || available > GAMESTATE_CHARACTERS) abort();
    for (int t = 0; t < GAMESTATE_CHARACTERS; ++t)
        if (list[t] != -1 && list[t] != t) abort();
    for (int e = -1; e <= EPISODE_COUNT; ++e) {
        const int complete = EpisodeChaptersComplete(e);
        const int open = HubGateOpen(e);
        if (complete < 0 || complete > 1 || open < 0 || open > EPISODE_AREAS_MAX) abort();
    }
    for (int area = 0; area < AREA_COUNT; ++area)
        if (AreaPiecesCollected(area) > AreaTable[area].pieceGoal) abort();
    for (int h = 0; h < SHOP_HINT_COUNT; ++h)
        if (ShopHintOwned(h) > 1) abort();
    for (int i = 0; i < ShopCharacterCount(); ++i)
        if (ShopCharacterBought(i) > 1) abort();
    // The grid's moves from every cell stay inside it.
    const int cells = 1 + (size ? data[0] % 65 : 0);
    for (int cell = 0; cell < cells; ++cell)
        for (int d = 0; d < 4; ++d) {
            const int to = HubGridMove(cell, d, cells, 14);
            if (to < 0 || to >= cells) abort();
        }
    return 0;
}
