// The frame's update of the game objects in its fixed order. Other passes rely on it: the AI presses pad
// buttons before the control routines read them, movement steps run before the objects move, and contacts
// are found after every object has moved. Each of the ten steps announces itself once (zeflow.h).
#include "actors/objectupdate.h"

#include <cmath>

#include "actors/combat/forceback.h"
#include "actors/contacts.h"
#include "actors/control.h"
#include "actors/craft.h"
#include "actors/craftcourse.h"
#include "actors/creature.h"
#include "actors/creatureupdate.h"
#include "actors/gameobject.h"
#include "actors/interact.h"
#include "actors/movement.h"
#include "actors/partyswap.h"
#include "engine/core/zeflow.h"
#include "frontend/menus/menu.h"
#include "game/camera/socksys.h"
#include "game/levels/levelsteps.h"
#include "game/objects/pickups.h"
#include "game/world/areainfo.h"
#include "game/world/flowservices.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"

int32_t GameObjectsLiveCreatures = 0;
uint8_t GameObjectsLiveSetMask = 0;
float GameObjectsLeashStrength = 0.0f;
uint8_t GameObjectsRailByte = 0;
int32_t GameObjectsRailValue = -1;
float GameObjectsRailOverride = RAIL_OVERRIDE_NONE;

namespace {

constexpr int LEVEL_KIND_3 = 3;

bool UsedActive(const GameObject* object) {
    return object && (object->stateFlags & (GOS_USED | GOS_ACTIVE)) == (GOS_USED | GOS_ACTIVE);
}
bool Creature(const GameObject* object) { return (object->kindFlags & GOK_CREATURE) != 0; }
bool PlayerControlled(const GameObject* object) { return (object->stateFlags & GOS_PLAYER) != 0; }

void CountDown(float* timer) {
    if (*timer > 0.0f) *timer -= FrameTime;
}

void ActionBitRefresh(GameObject* object) {
    if (object->controlPtr && object->controlPtr->action == 0)
        object->stateFlags |= GOS_ACTION_ZERO;
    else
        object->stateFlags &= ~GOS_ACTION_ZERO;
}

// The derived sizes: the life scale, the scale, then the sizes that follow from them.
void DerivedSizes(GameObject* object) {
    object->lifeScale = 1.0f;
    if (object->lifeState == 1 && object->downDuration > 0.0f)
        object->lifeScale = 1.0f - object->downTime / object->downDuration;
    if (object->type) object->scale = object->type->scale * object->lifeScale;
    GameObjectSizesRecompute(object);
}

const SockSys* Rails() { return WorldInfo && !WorldInfo->noRails ? WorldInfo->rails : nullptr; }

// Keeps an object's place on the camera rails up to date from its position; without rails, or when the
// object is not tracked, it is on no rail.
void RailTrack(GameObject* object, bool tracked) {
    const SockSys* rails = Rails();
    if (rails && tracked) {
        const SockPos old = object->railPos;
        SockPosUpdate(rails, &object->pos, old.sock, old.segment, &object->railPos);
        SockFollowReset(object->controlPtr);
    } else {
        object->railPos.sock = -1;
        object->railPos.segment = -1;
    }
}

void FrameCount(GameObject* object) {
    if (object->frameCounter < 255) ++object->frameCounter;
}

bool LevelOfKind3() { return WorldLevelKind(WorldInfo) == LEVEL_KIND_3; }

float Speed(const GameObject* object) {
    return std::sqrt(object->vel.x * object->vel.x + object->vel.y * object->vel.y + object->vel.z * object->vel.z);
}

// Every creature's timers and movement step.
void CreatureTimers() {
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (!UsedActive(object) || !Creature(object) || !object->controlPtr) continue;
        CharacterControl& control = *object->controlPtr;
        control.frameFlags &= uint8_t(~CTLF_NOT_CONTROLLED);
        CountDown(&object->respawnGlow);
        ActionBitRefresh(object);
        control.railByte = control.railByteOverride != 0xff ? control.railByteOverride : GameObjectsRailByte;
        CountDown(&object->hitTimer);
        CountDown(&control.timer1);
        CharacterMoveStep(object);
    }
}

// The party's timers, pads and movement steps.
void PartyTimers() {
    for (GameObject* object : PlayerSlots) {
        if (!UsedActive(object) || !object->controlPtr) continue;
        CharacterControl& control = *object->controlPtr;
        const bool player = PlayerControlled(object);
        if (CraftParked(object)) {
            // It stands where its player left it (perhaps mid-flight) rather than glide on unseen.
            control.frameFlags |= CTLF_NOT_CONTROLLED;
            object->vel = ZeVec3{0.0f, 0.0f, 0.0f};
        } else {
            control.frameFlags &= uint8_t(~CTLF_NOT_CONTROLLED);
        }
        CountDown(&control.swapTimer);
        CountDown(&control.partyTimer);
        CountDown(&object->respawnGlow);
        CountDown(&object->hitTimer);
        CountDown(&control.timer1);
        ActionBitRefresh(object);
        if (control.pad && control.pad->device) {
            if (player) CharacterPadRead(object);
            CharacterPadApply(object, 0, player ? 1 : 0);
        }
        CharacterMoveStep(object);
    }
}

// Every creature's update, rail, sizes and frame counter.
void CreaturesUpdate() {
    GameObjectsLiveCreatures = 0;
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (!UsedActive(object) || !Creature(object)) continue;
        CreatureUpdate(object);
        RailTrack(object, (object->flagsA & GOA_UPDATE_SOCK_POS) != 0);
        if (object->controlPtr && object->railPos.sock >= 0) object->controlPtr->railValue = object->railPos.sock;
        DerivedSizes(object);
        if (object->lifeState == LIFE_ALIVE && LevelOfKind3()) LevelKind3Step(object);
        FrameCount(object);
        if (object->lifeState == LIFE_ALIVE) ++GameObjectsLiveCreatures;
    }
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (!(object->stateFlags & GOS_USED) || !Creature(object)) continue;
        object->flagsA &= ~GOA_JUST_HIT;
        CountDown(&object->thirdTimer);
    }
}

// The frame's rail byte and value from the rail the character in slot 0 stands on.
void FrameRailTake(const GameObject* object) {
    const Sock* sock = Rails() ? SockGet(Rails(), object->railPos.sock) : nullptr;
    const LevelInfo* level = WorldInfo ? WorldInfo->levelInfo : nullptr;
    GameObjectsRailByte = sock ? sock->playType : level ? level->playType : 0;
    GameObjectsRailValue = sock ? object->railPos.sock : -1;
    if (GameObjectsRailOverride != RAIL_OVERRIDE_NONE) GameObjectsRailValue = int32_t(GameObjectsRailOverride);
}

// Every party character's update, rails, follow position, door crossing, pickups and sizes.
void PartyUpdate() {
    for (int slot = 0; slot < 8; ++slot) {
        GameObject* object = PlayerSlots[slot];
        if (!UsedActive(object)) continue;
        CharacterControl* control = object->controlPtr;
        if (VehicleLevel && control) control->speedBefore = Speed(object);
        CreatureUpdate(object);
        if (VehicleLevel && control) control->speedAfter = Speed(object);
        if (control) {
            control->railValue = 0;
            if (control->railCopy) *control->railCopy = object->railPos;
        }
        const bool tracked = PlayerControlled(object) || VehicleLevel;
        CraftHoldOnCourse(object);
        RailTrack(object, tracked);
        if (control && control->railCopy && !(Rails() && tracked)) {
            control->railCopy->sock = -1;
            control->railCopy->segment = -1;
        }
        if (slot == 0) FrameRailTake(object);
        if (control) control->railByte = GameObjectsRailByte;
        const bool onRail = object->railPos.sock >= 0;
        GameFollowPosition = onRail ? object->lastPos : object->pos;
        if (control && control->railCopy && control->railCopy->sock == -1) *control->railCopy = object->railPos;
        DoorCrossCheck(object);
        const bool collects = PlayerControlled(object) && object->lifeState == LIFE_ALIVE && control &&
                              !control->fallState && !(control->action == ACTION_POD && control->drawState == 2);
        if (collects)
            SpawnPickup(object);
        else if (control)
            control->pickupScale = 1.0f;
        DerivedSizes(object);
        if (VehicleLevel && object->lifeState == LIFE_ALIVE && object->onScreen && control &&
            !(control->frameFlags & CTLF_NOT_CONTROLLED))
            LevelKind3Step(object);
        FrameCount(object);
    }
}

}  // namespace

void GameObjectsUpdate() {
    if (!GameObjectTable) return;
    // The force objects' frame step ran just before (the main update); the party's records.
    ZeFlowNote("PlayerCharactersRefresh");
    PlayerCharactersRefresh();
    // The AI pass.
    ZeFlowNote("GameObjectsInteract");
    GameObjectsInteract();
    // Timers and movement steps.
    ZeFlowNote("CreatureTimers");
    CreatureTimers();
    ZeFlowNote("PartyTimers");
    PartyTimers();
    // The rail override is none; the characters' further steps.
    ZeFlowNote("CharacterTypesUpdate");
    GameObjectsRailOverride = RAIL_OVERRIDE_NONE;
    CharacterTypesUpdate();
    ForceBackUpdate();
    // Creatures, then the party.
    ZeFlowNote("CreaturesUpdate");
    CreaturesUpdate();
    ZeFlowNote("PartyUpdate");
    PartyUpdate();
    // Contacts once everything has moved; the menu the leash looks at.
    ZeFlowNote("GameObjectsContactPass");
    GameObjectsContactPass();
    const int menu = GameMenuOpenId();
    // The leash and the swap.
    ZeFlowNote("PlayerLeash");
    GameObjectsLeashStep(menu);
    CraftsTogetherStep();
    ZeFlowNote("CharacterSwap");
    GameObjectsSwapStep();
}

// During a cut scene the players' pads are still read (a cut scene that hands control back finds them
// current); the AI's pads are left.
void CharacterCutScenePadsStep() {
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (!(object->stateFlags & GOS_USED) || !PlayerControlled(object) || !object->controlPtr) continue;
        const CharacterPad* pad = object->controlPtr->pad;
        if (pad && pad->device) CharacterPadRead(object);
    }
}

// The character-type step of each frame: the race craft's two engine pitches (player 1's and the other
// player's) follow their targets.
void CharacterTypesUpdate() { CraftEnginePitchesFollow(); }
