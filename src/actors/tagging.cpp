// Tagging: a party character hands its player's control to another party character. The two exchange
// their party slots, their PlayerSlots entries, the player bit, their pads' devices and the players'
// lead pointers, so the party keeps its shape: slot 0 is player 1's character, slot 1 player 2's in
// two-player play.
#include <initializer_list>

#include "actors/creature.h"
#include "actors/gameobject.h"
#include "game/world/gameflow.h"

namespace {

constexpr int PARTY_SLOTS = 8;

bool UsedActiveAlive(const GameObject* object) {
    constexpr uint32_t live = GOS_USED | GOS_ACTIVE;
    return object && (object->stateFlags & live) == live && object->lifeState == LIFE_ALIVE;
}

bool InParty(const GameObject* object) { return object && object->partySlot < PARTY_SLOTS; }

CharacterPad* PadOf(GameObject* object) { return object->controlPtr ? object->controlPtr->pad : nullptr; }

// The other player's character: the player-controlled one of slots 0 and 1 that is not this one.
const GameObject* OtherPlayer(const GameObject* character) {
    for (int slot = 0; slot < 2; ++slot) {
        const GameObject* player = PlayerSlots[slot];
        if (player && player != character && (player->stateFlags & GOS_PLAYER)) return player;
    }
    return nullptr;
}

// The next party character after the character's slot (wrapping) that may take its place.
GameObject* NextTaggable(const GameObject* character) {
    const GameObject* other = OtherPlayer(character);
    for (int step = 1; step < PARTY_SLOTS; ++step) {
        GameObject* candidate = PlayerSlots[(character->partySlot + step) % PARTY_SLOTS];
        if (!UsedActiveAlive(candidate) || candidate == character || candidate == other) continue;
        if (candidate->flagsA & GOA_NOT_TAGGABLE) continue;
        return candidate;
    }
    return nullptr;
}

template <typename T>
void Exchange(T& a, T& b) {
    T kept = a;
    a = b;
    b = kept;
}

}  // namespace

void CharacterSwapPlaces(GameObject* first, GameObject* second) {
    if (!first || !second || first == second) return;
    if (InParty(first) && InParty(second)) Exchange(PlayerSlots[first->partySlot], PlayerSlots[second->partySlot]);
    Exchange(first->partySlot, second->partySlot);
    const uint32_t firstPlayer = first->stateFlags & GOS_PLAYER;
    first->stateFlags = (first->stateFlags & ~GOS_PLAYER) | (second->stateFlags & GOS_PLAYER);
    second->stateFlags = (second->stateFlags & ~GOS_PLAYER) | firstPlayer;
    CharacterPad* firstPad = PadOf(first);
    CharacterPad* secondPad = PadOf(second);
    if (firstPad && secondPad) Exchange(firstPad->device, secondPad->device);
    for (GameObject** lead : {&LeadCharacter, &LeadCharacter2}) {
        if (*lead == first)
            *lead = second;
        else if (*lead == second)
            *lead = first;
    }
}

int CharacterTagTo(GameObject* character, GameObject* tagTo) {
    if (!InParty(character) || PlayerSlots[character->partySlot] != character) return 0;
    if (!tagTo) tagTo = NextTaggable(character);
    if (!tagTo || tagTo == character || !InParty(tagTo) || PlayerSlots[tagTo->partySlot] != tagTo) return 0;
    // Control passes through the pads: without both, the new character could not be steered.
    if (!PadOf(character) || !PadOf(tagTo)) return 0;
    CharacterSwapPlaces(character, tagTo);
    return 1;
}

void PlayerCharactersRefresh() {
    // Each player's lead pointer follows the party character whose pad reads that player's device; with
    // none found (or nothing changed) the pointer stays.
    GameObject** leads[2] = {&LeadCharacter, &LeadCharacter2};
    for (GameObject* member : PlayerSlots) {
        if (!member || !(member->stateFlags & GOS_PLAYER)) continue;
        const CharacterPad* pad = PadOf(member);
        const int device = pad ? pad->device : 0;
        if (device == 1 || device == 2) *leads[device - 1] = member;
    }
}
