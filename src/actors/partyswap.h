// The two-player leash and the character swap of the per-frame update.
#pragma once

#include <cstdint>

struct GameObject;

constexpr float LEASH_HOLD = 0.01f;  // the leash strength while a player is held
constexpr float LEASH_PULL = 2.0f;   // the strength when a pull starts; also the pull time that starts one
constexpr float SWAP_TIME = 2.0f;    // both swapTimers after a swap

// The swap request {first, second, timer, pending}.
struct CharacterSwapRecord {
    GameObject* first;
    GameObject* second;
    float timer;
    int32_t pending;
};
extern CharacterSwapRecord CharacterSwap;

// Fills the request: timer 0, pending.
void CharacterSwapRequest(GameObject* first, GameObject* second);
// Both in the party, the first player-controlled, both with a pad.
int CharacterSwapAllowed(const GameObject* first, const GameObject* second);
// Puts the candidate in party slot `slot` beside the other player where it may stand (PartyPlaceBeside),
// still, or a craft in a vehicle level beside the other's across the course, flying with it
// (CraftPlaceBeside); both players' pull times start afresh.
void PlayerLeashPull(int slot, int zero);

// The frame update's last two steps: the leash, then the swap.
// The leash steps under the menu open this frame (GameMenuOpenId).
void GameObjectsLeashStep(int menu);
void GameObjectsSwapStep();
