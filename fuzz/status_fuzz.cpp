// The status screen over outside values: the input is a game-state block as a save holds it (taken as it
// lies, unmended), then the two players' coins (two 32-bit words), the area played, this visit's pieces,
// the coin-target flag and the free-play flag (a byte each), then pairs of 16-bit pad words, one pair a
// frame, used in turn. StatusScreenReset runs over them, then 3,000 frames of the screen's update, its
// drawing and the HUD's panel slots; after each frame the record is walked: the item list ended within
// its capacity, the current item inside it, the new characters ended, the choice 0 or 1. A walk that fails
// aborts. No file is read.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "actors/gameobject.h"
#include "engine/pc/zepad.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "frontend/status/status.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"

namespace {

constexpr int kFrames = 3000;
constexpr size_t kHead = sizeof(GameStateBlock) + 8 + 4;

void Check(bool good) {
    if (!good) abort();
}

void Walk(const StatusScreen& s) {
    Check(s.itemCount <= STATUS_ITEMS_MAX);
    Check(s.items[s.itemCount] == STATUS_END);
    for (int i = 0; i < s.itemCount; ++i) Check(s.items[i] != STATUS_END && s.items[i] < STATUS_ITEM_CODES);
    Check(s.currentItem <= s.itemCount);
    bool ended = false;
    for (uint8_t type : s.newCharacters) ended |= type == STATUS_END;
    Check(ended);
    Check(s.choice <= 1);
    Check(s.active == 0 || s.active == 2);
    Check(s.zindleTarget <= s.zindleTotal);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHead) return 0;
    static bool once = (LevelTableAreasFill(), true);
    (void)once;
    GameFlowReset();
    std::memcpy(&GameState, data, sizeof(GameStateBlock));
    CharacterListChanged();
    const uint8_t* p = data + sizeof(GameStateBlock);
    uint32_t coins[2];
    std::memcpy(coins, p, sizeof coins);
    const int area = static_cast<int8_t>(p[8]);
    HudCounters = HudCounterState{};
    HudCounters.piecesFound = p[9];
    HudCounters.targetReached = p[10] & 1;
    FreePlay = p[11] & 1;
    const uint8_t* pads = data + kHead;
    const size_t padPairs = (size - kHead) / 4;

    static GameObject players[2];
    static ZePad padRecords[2];
    for (int i = 0; i < 2; ++i) {
        players[i] = GameObject{};
        players[i].typeNumber = static_cast<int16_t>(i);
        players[i].stateFlags = GOS_PLAYER;
        players[i].controlPtr = &players[i].control;
        players[i].control.collected = coins[i];
        PlayerSlots[i] = &players[i];
        padRecords[i] = ZePad{};
        PlayerPads[i] = &padRecords[i];
    }
    CurrentLevel = LEVEL_STATUS;
    CurrentLevelInfo = LevelInfoGet(LEVEL_STATUS);
    CurrentArea = -1;
    ScreenFade = -0.1f;
    FrameTime = 1.0f / 60.0f;

    StatusScreenReset(area, 0);
    Walk(StatusScreenRecord);
    for (int frame = 0; frame < kFrames; ++frame) {
        if (padPairs > 0) {
            const uint8_t* pair = pads + (static_cast<size_t>(frame) % padPairs) * 4;
            padRecords[0].pressed = pair[0] | pair[1] << 8;
            padRecords[1].pressed = pair[2] | pair[3] << 8;
        }
        StatusScreenUpdate();
        HudPanelSlotsUpdate();
        StatusScreenDraw();
        Walk(StatusScreenRecord);
        if (NextLevel != -1) break;
    }
    HudModeStart();
    PlayerSlots[0] = PlayerSlots[1] = nullptr;
    PlayerPads[0] = PlayerPads[1] = nullptr;
    return 0;
}
