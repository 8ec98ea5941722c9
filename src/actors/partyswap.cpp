// The two-player leash, which pulls a player who has stayed off screen back beside the other, and the
// character swap, which exchanges the places of two party characters on request.
#include "actors/partyswap.h"

#include <cmath>

#include "actors/craft.h"
#include "actors/craftcourse.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "actors/partyplace.h"
#include "frontend/audio/audio.h"
#include "frontend/hud/hud.h"
#include "game/camera/gamecamera.h"
#include "game/cutscene/cut.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"

CharacterSwapRecord CharacterSwap = {};

namespace {

constexpr float LEASH_STICK_REST = 0.85f;  // both stick values strictly inside: the held player lets go
constexpr int MENU_LEASH_FREE_A = 12, MENU_LEASH_FREE_B = 13;  // menus under which the leash holds nobody
constexpr int8_t ACTION_ZIP = 36;
constexpr float SWAP_BLEND = 1.0f;
const char* const SWAP_SOUND = "CharacterSwap";

bool UsedActiveAlive(const GameObject* object) {
    return object && (object->stateFlags & (GOS_USED | GOS_ACTIVE)) == (GOS_USED | GOS_ACTIVE) &&
           object->lifeState == LIFE_ALIVE;
}
bool PlayerControlled(const GameObject* object) { return object && (object->stateFlags & GOS_PLAYER); }

// A player the leash looks at: alive, not falling and not zipping.
bool Leashable(const GameObject* player) {
    return UsedActiveAlive(player) && player->controlPtr && !player->controlPtr->fallState &&
           player->controlPtr->action != ACTION_ZIP;
}

bool Blocked(int menu) {
    return VehicleLevel || CutScenePlaying() || CutSceneInputLock >= 2 || MenuInputLock >= 2 ||
           menu == MENU_LEASH_FREE_A || menu == MENU_LEASH_FREE_B;
}

bool SwapStillValid(const CharacterSwapRecord& swap) {
    GameObject* first = swap.first;
    GameObject* second = swap.second;
    return first && second && first != second && UsedActiveAlive(first) && UsedActiveAlive(second) &&
           !(first->flagsA & GOA_NOT_TAGGABLE) && !(second->flagsA & GOA_NOT_TAGGABLE) &&
           CharacterSwapAllowed(first, second);
}

int SlotType(int slot) { return PlayerSlots[slot] ? PlayerSlots[slot]->typeNumber : -1; }

}  // namespace

void CharacterSwapRequest(GameObject* first, GameObject* second) {
    CharacterSwap = CharacterSwapRecord{first, second, 0.0f, 1};
}

int CharacterSwapAllowed(const GameObject* first, const GameObject* second) {
    if (!first || !second) return 0;
    if (first->partySlot == 0xff || second->partySlot == 0xff) return 0;
    if (!PlayerControlled(first)) return 0;
    const bool pads = first->controlPtr && first->controlPtr->pad && second->controlPtr && second->controlPtr->pad;
    return pads ? 1 : 0;
}

void PlayerLeashPull(int slot, int) {
    if (slot < 0 || slot > 1) return;
    GameObject* candidate = PlayerSlots[slot];
    GameObject* other = PlayerSlots[1 - slot];
    if (!candidate || !other) return;
    if (VehicleLevel && CharacterCraftMotion(candidate)) {
        // A craft comes in across the course from the other's, flying with it.
        CraftPlaceBeside(candidate, other);
    } else {
        candidate->pos = PartyPlaceBeside(candidate, other);
        candidate->lastPos = candidate->pos;
        candidate->vel = ZeVec3{0.0f, 0.0f, 0.0f};
        GameObjectPlace(candidate);
    }
    // Both stand together now, off the screen or not: their time off it counts afresh while the camera comes
    // round to them. (Left counting, the other, out as long, would be pulled back beside this one next frame,
    // and the two would leapfrog away along x.)
    for (GameObject* player : {candidate, other})
        if (player->controlPtr) player->controlPtr->pullTime = 0.0f;
}

void GameObjectsLeashStep(int menu) {
    GameObjectsLeashStrength = std::fmax(0.0f, GameObjectsLeashStrength - FrameTime);
    for (int p = 0; p < 2; ++p) {
        GameObject* player = PlayerSlots[p];
        if (!player || !player->controlPtr) continue;
        CharacterControl& control = *player->controlPtr;
        control.pullTime = player->onScreen ? 0.0f : control.pullTime + FrameTime;
    }
    if (Blocked(menu)) return;
    const bool bothPlayers = PlayerControlled(PlayerSlots[0]) && PlayerControlled(PlayerSlots[1]);
    int candidate = -1;
    for (int p = 0; p < 2; ++p) {
        GameObject* player = PlayerSlots[p];
        if (!Leashable(player)) continue;
        const CharacterControl& control = *player->controlPtr;
        const float sx = std::fabs(control.stickX), sy = std::fabs(control.stickY);
        const bool sticksInside = sx <= 1.0f && sy <= 1.0f;
        if (player->flagsB & GOB_LEASHED) {
            if (sx < LEASH_STICK_REST && sy < LEASH_STICK_REST) {
                for (GameObject* member : PlayerSlots)
                    if (member) member->flagsB &= ~GOB_LEASHED;
            } else if (control.pullTime < LEASH_PULL && (player->onScreen || sticksInside) &&
                       !(player->flagsA & (GOA_NOT_TAGGABLE | GOA_CANNOT_DROP_IN))) {
                GameObjectsLeashStrength = LEASH_HOLD;
            }
        } else if (bothPlayers && (control.pullTime >= LEASH_PULL || (!player->onScreen && !sticksInside))) {
            candidate = p;
        }
    }
    if (candidate < 0) return;
    GameObjectsLeashStrength = LEASH_PULL;
    PlayerLeashPull(candidate, 0);
    PlayerSlots[candidate]->flagsB |= GOB_LEASHED;
}

void GameObjectsSwapStep() {
    CharacterSwapRecord& swap = CharacterSwap;
    if (swap.pending && SwapStillValid(swap)) {
        GameObject* first = swap.first;
        GameObject* second = swap.second;
        PlaySfxByName(SWAP_SOUND, &first->at.x);
        GameCameraBlend(GameCamera, SWAP_BLEND, 0.0f);
        StatusPartyHook(0, SlotType(0), SlotType(1));
        // One tag exchanges the two characters' places (device, pad, player bit and slots).
        CharacterTagTo(first, second);
        first->controlPtr->swapTimer = SWAP_TIME;
        second->controlPtr->swapTimer = SWAP_TIME;
        swap.pending = 0;
        return;
    }
    if (!swap.pending && swap.timer > 0.0f) {
        swap.timer -= FrameTime;
        if (swap.timer >= 0.0f && SwapStillValid(swap)) return;
    }
    swap = CharacterSwapRecord{};
}
