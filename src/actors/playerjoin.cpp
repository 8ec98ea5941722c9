#include "actors/playerjoin.h"

#include "actors/creature.h"
#include "actors/gameobject.h"
#include "actors/partyswap.h"
#include "engine/core/zeflow.h"
#include "engine/pc/d3dinput.h"
#include "engine/scene/apiobject.h"
#include "frontend/menus/menu.h"
#include "game/cutscene/cut.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levelinfo.h"

namespace {

constexpr int PARTY_SLOTS = 8;
constexpr int NO_LEVEL = -2;

int32_t s_pending;
int32_t s_wordText = -1;
float s_wordTimer;
int32_t s_toldLevel = NO_LEVEL;  // the level in which the wait for a place was last told

bool Playing(const GameObject* character) { return character && (character->stateFlags & GOS_PLAYER); }

bool UsedActiveAlive(const GameObject* object) {
    constexpr uint32_t live = GOS_USED | GOS_ACTIVE;
    return object && (object->stateFlags & live) == live && object->lifeState == LIFE_ALIVE;
}

void Say(int text) {
    s_wordText = text;
    s_wordTimer = PLAYER_JOIN_WORD_TIME;
}

// Play goes on with a party that a player can step into: not a cut scene, not a screen without a party
// (titles, status, a cut-scene level) and not a level change under way.
bool PlayOpen() {
    if (!UsedActiveAlive(PlayerSlots[0]) && !UsedActiveAlive(PlayerSlots[1])) return false;
    if (CurrentLevelInfo && (CurrentLevelInfo->flags & LEVELF_CUT_SCENE)) return false;
    return !CutScenePlaying() && NextLevel == -1;
}

// The party member player 2 takes: the first after player 1's that is alive, has a pad, and that the AI
// lets a player step into.
GameObject* Takeable() {
    for (int slot = 1; slot < PARTY_SLOTS; ++slot) {
        GameObject* member = PlayerSlots[slot];
        if (!UsedActiveAlive(member) || Playing(member) || !member->controlPtr || !member->controlPtr->pad) continue;
        if (member->flagsA & GOA_CANNOT_DROP_IN) continue;
        return member;
    }
    return nullptr;
}

bool InParty(int type) {
    for (const GameObject* member : PlayerSlots)
        if (member && member->typeNumber == type) return true;
    return false;
}

// The type of a member made for player 2: the first character the player has that the party lacks and
// whose model the level holds, else player 1's own.
int NewMemberType(const GameObject* first) {
    for (int i = 0; i < UnlockedCharacterCount; ++i) {
        const int type = UnlockedCharacters[i];
        if (!InParty(type) && APICharacterSlotOf(type)) return type;
    }
    return first && APICharacterSlotOf(first->typeNumber) ? first->typeNumber : -1;
}

// An on-foot party without a member to give gets one beside player 1. Craft levels give no craft of their
// own. -> the new member, or null.
GameObject* MemberMake() {
    const GameObject* first = PlayerSlots[0];
    if (VehicleLevel || !first || !WorldInfo) return nullptr;
    int slot = 1;
    while (slot < PARTY_SLOTS && PlayerSlots[slot]) ++slot;
    const int type = NewMemberType(first);
    if (slot == PARTY_SLOTS || type < 0) return nullptr;
    GameObject* member = PartyMemberMake(WorldInfo, type, slot, first->pos, false);
    if (!member) return nullptr;
    member->yaw = first->yaw;
    PlayerLightAttach(member);
    return member;
}

// The member becomes player 2's character: in party slot 1, read from player 2's pad. One that is off the
// screen, or new, drops in beside player 1 as the two-player leash puts a player back.
void Take(GameObject* member, bool made) {
    if (member->partySlot != 1) {
        if (PlayerSlots[1]) {
            CharacterSwapPlaces(PlayerSlots[1], member);
        } else {
            PlayerSlots[member->partySlot] = nullptr;
            member->partySlot = 1;
            PlayerSlots[1] = member;
        }
    }
    member->stateFlags |= GOS_PLAYER;
    if (CharacterPad* pad = member->controlPtr ? member->controlPtr->pad : nullptr) pad->device = 2;
    LeadCharacter2 = member;
    CarriedPlayerFlags[1] |= 1;
    if (made || !member->onScreen) PlayerLeashPull(1, 0);
    s_pending = 0;
    s_wordText = -1;
    ZeFlowNote("PlayerJoin", member->typeNumber);
}

}  // namespace

void PlayerJoinRequest(int announce) {
    if (Playing(PlayerSlots[1])) return;
    s_pending = 1;
    if (announce) Say(PLAYER_JOIN_TEXT_WAITS);
}

int PlayerJoinPending() { return s_pending; }

void PlayerJoinCancel() {
    s_pending = 0;
    s_wordText = -1;
    s_toldLevel = NO_LEVEL;
}

void PlayerJoinStep() {
    if (s_wordTimer > 0.0f) {
        s_wordTimer -= FrameTime;
        if (s_wordTimer <= 0.0f) s_wordText = -1;
    }
    if (Playing(PlayerSlots[1])) {
        s_pending = 0;
        return;
    }
    // Start asks outside the menus: over a menu (the titles, the status screen, the controls screen) it is
    // the menu's.
    const ZePad* pad = ZePadRecord(1);
    const bool asks = pad && (pad->pressed & ZE_PAD_START) && GameMenuOpenId() == -1;
    if (asks) s_pending = 1;
    // Player 2 carried in from the last level, whom the party made here has no member for, asks again.
    const bool open = PlayOpen();
    if (open && TwoPlayerPlay()) s_pending = 1;
    if (!s_pending) return;
    if (!open) {
        if (asks) Say(PLAYER_JOIN_TEXT_WAITS);
        return;
    }
    if (GameObject* member = Takeable()) {
        Take(member, false);
        return;
    }
    if (GameObject* member = MemberMake()) {
        Take(member, true);
        return;
    }
    // No place here: player 2 comes in at the next level that has one, as the word says, once a level.
    if (asks || s_toldLevel != CurrentLevel) Say(PLAYER_JOIN_TEXT_NEXT_LEVEL);
    s_toldLevel = CurrentLevel;
}

int PlayerJoinWordText() { return s_wordText; }

float PlayerJoinWordAlpha() {
    if (s_wordText < 0 || s_wordTimer <= 0.0f) return 0.0f;
    constexpr float FADE = 0.5f;
    return s_wordTimer < FADE ? s_wordTimer / FADE : 1.0f;
}
