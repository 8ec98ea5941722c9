// The frame's update of the game objects, in its least form until the full pass (AI, contacts,
// leash and swap) lands: the creatures' timers and moves, the party's pads and moves, the creature
// update of creatures then party, their places on the camera rails, the pickups and the derived sizes.
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/creatureupdate.h"
#include "actors/gameobject.h"
#include "actors/movement.h"
#include "game/camera/socksys.h"
#include "game/objects/pickups.h"
#include "game/world/flowservices.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"

int32_t GameObjectsLiveCreatures = 0;
uint8_t GameObjectsLiveSetMask = 0;
float GameObjectsLeashStrength = 0.0f;

namespace {

bool UsedActive(const GameObject* object) {
    return object && (object->stateFlags & (GOS_USED | GOS_ACTIVE)) == (GOS_USED | GOS_ACTIVE);
}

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

// Keeps an object's place on the camera rails up to date from its position (the camera and the rail
// followers read it); without rails, or when the object is not tracked, it is on no rail.
void RailTrack(GameObject* object, bool tracked) {
    const SockSys* rails = WorldInfo ? WorldInfo->rails : nullptr;
    if (rails && tracked) {
        const SockPos old = object->railPos;
        SockPosUpdate(rails, &object->pos, old.sock, old.segment, &object->railPos);
    } else {
        object->railPos.sock = -1;
        object->railPos.segment = -1;
    }
}

void FrameCount(GameObject* object) {
    if (object->frameCounter < 255) ++object->frameCounter;
}

}  // namespace

void GameObjectsUpdate() {
    if (!GameObjectTable) return;
    // The pads no device drives start every frame cleared (the AI presses them after this).
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (UsedActive(object) && object->controlPtr && object->controlPtr->pad && !object->controlPtr->pad->device)
            CharacterPadClearUndriven(object->controlPtr->pad);
    }
    // Creature timers and moves.
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (!UsedActive(object) || !(object->kindFlags & GOK_CREATURE) || !object->controlPtr) continue;
        CharacterControl& control = *object->controlPtr;
        control.frameFlags &= static_cast<uint8_t>(~CTLF_NOT_CONTROLLED);
        CountDown(&object->respawnGlow);
        ActionBitRefresh(object);
        CountDown(&object->hitTimer);
        CountDown(&control.timer1);
        CharacterMoveStep(object);
    }
    // The party's timers, pads and moves.
    for (GameObject* object : PlayerSlots) {
        if (!UsedActive(object) || !object->controlPtr) continue;
        CharacterControl& control = *object->controlPtr;
        const bool player = object->stateFlags & GOS_PLAYER;
        if (VehicleLevel && !player && object->partySlot < 2)
            control.frameFlags |= CTLF_NOT_CONTROLLED;
        else
            control.frameFlags &= static_cast<uint8_t>(~CTLF_NOT_CONTROLLED);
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
    // Creatures, then the party.
    GameObjectsLiveCreatures = 0;
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (!UsedActive(object) || !(object->kindFlags & GOK_CREATURE)) continue;
        CreatureUpdate(object);
        RailTrack(object, (object->flagsA & GOA_UPDATE_SOCK_POS) != 0);
        DerivedSizes(object);
        FrameCount(object);
        if (object->lifeState == 0) ++GameObjectsLiveCreatures;
    }
    for (GameObject* object : PlayerSlots) {
        if (!UsedActive(object)) continue;
        CreatureUpdate(object);
        RailTrack(object, (object->stateFlags & GOS_PLAYER) || VehicleLevel);
        CharacterControl* control = object->controlPtr;
        const bool collects = (object->stateFlags & GOS_PLAYER) && object->lifeState == 0 && control &&
                              !control->fallState && !(control->action == 18 && control->drawState == 2);
        if (collects)
            SpawnPickup(object);
        else if (control)
            control->pickupScale = 1.0f;
        DerivedSizes(object);
        FrameCount(object);
    }
}
