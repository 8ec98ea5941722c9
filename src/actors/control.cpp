// Character controls: the pad pool, the control record's reset, rumble, the control routines by family
// and the steps they share.
#include "actors/control.h"

#include <cstring>

#include "actors/animselect.h"
#include "actors/animslot.h"
#include "actors/charcontent.h"
#include "actors/combat/forcefx.h"
#include "actors/combat/melee.h"
#include "actors/contacts.h"
#include "actors/craft.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "actors/partyswap.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "engine/core/zeshared.h"
#include "engine/pc/d3dinput.h"
#include "engine/scene/apiobject.h"
#include "frontend/audio/audio.h"
#include "frontend/audio/gamesounds.h"
#include "frontend/hud/hud.h"
#include "game/camera/gamecamera.h"
#include "game/objects/force.h"
#include "game/objects/forcesteps.h"
#include "game/objects/objectsounds.h"
#include "game/objects/obstacle.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/movies.h"

namespace {

CharacterPad s_pads[CHARACTER_PAD_COUNT];

constexpr float STICK_DEAD_ZONE = 0.2f;
constexpr float STICK_FULL = 127.0f;

// The pad's deflection (0 to 1) from its stick magnitude, which is in units of the run speed.
float Deflection(const GameObject* object, const CharacterPad* pad) {
    const float run = object->type ? object->type->params->runSpeed : 0.0f;
    if (!pad || run <= 0.0f) return 0.0f;
    const float d = pad->stick / run;
    return d > 1.0f ? 1.0f : d;
}

// The control record's stick pair: the deflection along the pad's stick angle.
void StickPairWrite(GameObject* object) {
    CharacterControl& control = *object->controlPtr;
    const CharacterPad* pad = control.pad;
    const float d = Deflection(object, pad);
    const int angle = pad ? pad->stickAngle : 0;
    control.stickX = ZeSin(angle) * d;
    control.stickY = ZeCos(angle) * d;
}

bool Pressed(const CharacterPad* pad, uint32_t button) { return pad && (pad->pressed & button); }

// The unlocked type after (step 1) or before (step -1) the given one whose model is loaded, wrapping; a
// type outside the list starts from the list's end it steps away from. -1 when no other is loaded.
int UnlockedNeighbour(int type, int step) {
    int count = UnlockedCharacterCount;
    if (count > UNLOCKED_CHARACTERS_MAX + 1) count = UNLOCKED_CHARACTERS_MAX + 1;
    if (count <= 0) return -1;
    int at = step > 0 ? -1 : count;
    for (int i = 0; i < count; ++i)
        if (UnlockedCharacters[i] == type) {
            at = i;
            break;
        }
    for (int n = 1; n <= count; ++n) {
        const int candidate = UnlockedCharacters[((at + step * n) % count + count) % count];
        if (candidate != type && candidate < CHARACTER_TYPE_COUNT && APICharacterSlotOf(candidate)) return candidate;
    }
    return -1;
}

// The free-play character change: the object becomes the next or previous loaded unlocked type where it
// stands, with that type's row, model, sizes and flags.
void CharacterChange(GameObject* object, int step) {
    const int type = UnlockedNeighbour(object->typeNumber, step);
    if (type < 0) return;
    CreatureTypeAdopt(object, type);
}

// The force step's arguments of a family: the plain families only choose the candidate.
struct ForceStepArgs {
    bool call;
    int take, hold, enable;
};

// The routine of the plain characters, which most families share: begin, steer, the timed reaction's
// timer, jump, the special move (the zip-up types'), the force step (a player's), end.
void ControlPlainSteps(GameObject* object, const ForceStepArgs& force) {
    CharacterControl& control = *object->controlPtr;
    const CharacterPad* pad = control.pad;
    const uint32_t pressed = pad ? pad->pressed : 0, held = pad ? pad->held : 0;
    ControlFrameBegin(object);
    CharacterSteer(object, 0, 0, 8.0f, 0);
    if (control.action == 25) {
        control.actionTime -= FrameTime;
        if (control.actionTime <= 0.0f) control.action = -1;
    }
    CharacterJumpStep(object, (pressed & PAD_JUMP) != 0, (held & PAD_JUMP) != 0, 0, (pressed & PAD_ACTION) != 0,
                      (held & PAD_ACTION) != 0, -1);
    if (object->type->flags & CHARF_ZIPUP) CharacterSpecialMoveStep(object, (pressed & PAD_SPECIAL) != 0);
    if (force.call && (object->stateFlags & GOS_PLAYER))
        CharacterForceUse(object, force.take, force.hold, -1, force.enable);
    // A player not at a panel tags the next party character (a panel takes TAG for itself).
    if (!control.panel) CharacterTagStep(object, (pressed & PAD_TAG) != 0);
    ControlFrameEnd(object);
    object->attackCounter = 0;
    CharacterWeaponStep(object, (pressed & PAD_ACTION) != 0);
}

// The throw step as the plain families and the throwers call it.
void SaberThrowStep(GameObject* object) {
    const CharacterPad* pad = object->controlPtr->pad;
    SaberThrowUpdate(object, 1, Pressed(pad, PAD_ACTION), Pressed(pad, PAD_SPECIAL), 1, 0);
}

// Plain: the steps above, the blaster step and the throw step.
void ControlPlain(GameObject* object) {
    ControlPlainSteps(object, {true, 0, 0, 0});
    CharacterBlasterStep(object, Pressed(object->controlPtr->pad, PAD_ACTION));
    SaberThrowStep(object);
}

// Begin and steer only.
void ControlSteerOnly(GameObject* object) {
    ControlFrameBegin(object);
    CharacterSteer(object, 0, 0, 8.0f, 0);
    ControlFrameEnd(object);
}

// The panel families: plain, then the panel step (A: the trigger mask 0x10 against TAG pressed; B:
// 0x410 against ACTION and TAG pressed).
void ControlPanelA(GameObject* object) {
    ControlPlain(object);
    const CharacterPad* pad = object->controlPtr->pad;
    CharacterPanelStep(object, object->controlPtr, 0x10, Pressed(pad, PAD_TAG));
}
void ControlPanelB(GameObject* object) {
    ControlSteerOnly(object);
    const CharacterPad* pad = object->controlPtr->pad;
    CharacterPanelStep(object, object->controlPtr, 0x410, Pressed(pad, PAD_ACTION | PAD_TAG));
}

// The robots and types 1 and 31: begin, steer, end and the throw step.
void ControlThrower(GameObject* object) {
    ControlSteerOnly(object);
    SaberThrowStep(object);
}

// The blades of a type: four for type 74, two for type 8, one for the others.
int BladeCount(int type) { return type == 74 ? 4 : type == 8 ? 2 : 1; }

// The bladed families: plain with the force step on the pad's SPECIAL (enabled but for types 74 and
// 113; type 117 has none), the grab step, the blades, deflection and the melee combo.
void ControlBladed(GameObject* object) {
    const int type = object->typeNumber;
    if (type == 113) {
        object->controlPtr->weaponOut = 1;
        object->flagsA |= 1u << 3;
    }
    const CharacterPad* pad = object->controlPtr->pad;
    const int take = pad && (pad->pressed & PAD_SPECIAL) ? 1 : 0, hold = pad && (pad->held & PAD_SPECIAL) ? 1 : 0;
    ControlPlainSteps(object, {type != 117, take, hold, type != 74 && type != 113 ? 1 : 0});
    CharacterGrabStep(object, 0);
    for (int blade = 0; blade < BladeCount(type); ++blade) SaberBladeUpdate(object, blade);
    MeleeBlockUpdate(object, 1, 1);
    UpdateMeleeAttack(object, Pressed(object->controlPtr->pad, PAD_ACTION), 1, 1, 0, 1);
}

}  // namespace

const CharacterRoutine CharacterControlRoutines[CONTROL_ROUTINE_COUNT] = {
    ControlPlain,      // CONTROL_PLAIN
    ControlBladed,     // CONTROL_BLADED
    ControlBladed,     // CONTROL_BLADED15
    ControlPlain,      // CONTROL_SIMPLE
    ControlPanelA,     // CONTROL_PANEL_A
    ControlThrower,    // CONTROL_ROBOTS
    ControlThrower,    // CONTROL_TYPE1
    ControlPlain,      // CONTROL_20_53
    ControlPanelB,     // CONTROL_PANEL_B
    ControlThrower,         // CONTROL_31
    ControlForceCandidate,  // CONTROL_46
    ControlForceCandidate,  // CONTROL_WALKERS
    ControlForceCandidate,  // CONTROL_57_121
    ControlForceCandidate,  // CONTROL_52_58_115_116
    ControlPlain,           // CONTROL_SINGLE
    ControlSteerOnly,       // CONTROL_106_127
    ControlFighterCraft,    // CONTROL_84_85
    ControlRaceCraft,       // CONTROL_RACE_CRAFT
};

CharacterRoutine CharacterControlRoutineOf(const CharacterType* type) {
    if (!type || type->controlCallback < 1 || type->controlCallback > CONTROL_ROUTINE_COUNT) return nullptr;
    return CharacterControlRoutines[type->controlCallback - 1];
}

// --- The pad pool ---

CharacterPad* CharacterPadPool() { return s_pads; }

CharacterPad* CharacterPadTake() {
    for (CharacterPad& pad : s_pads) {
        if (pad.padFlags & PADF_TAKEN) continue;
        pad = CharacterPad{};
        pad.padFlags = PADF_TAKEN;
        pad.active = 1;
        pad.animSpeed = 1.0f;
        return &pad;
    }
    return nullptr;
}

void CharacterPadsReset() {
    for (CharacterPad& pad : s_pads) pad = CharacterPad{};
}

// --- The control record ---

int CreatureControlReset(CharacterControl* control) {
    if (!control) return -1;
    control->action = -1;
    control->drawState = 0;
    control->actionPhase = 0;
    control->knock = 0.0f;
    control->forceObject = nullptr;
    control->timer1 = 0.0f;
    control->partyTimer = 0.0f;
    control->panelRefusal = 0.0f;
    control->forceGlow = 0.0f;
    control->actionTime = 0.0f;
    control->releaseDelay = 0.0f;
    control->grabTime = 0.0f;
    control->subState = 0;
    control->fallTime = 0.0f;
    control->turnPause = 0.0f;
    control->weaponScale = control->weaponOut ? 1.0f : 0.0f;
    if (control->pad) control->pad->padFlags &= static_cast<uint8_t>(~PADF_SPECIAL_HELD);
    control->randomBit = static_cast<uint8_t>(GameRand() / 32768);
    control->animRequest = -1;
    control->actionSlot = -1;
    control->actionAnim = -1;
    control->forceSound = -1;
    control->jumpState = 0;
    control->railByteOverride = 0xff;
    control->grip = 1.0f;
    control->heldMatrix.m[0][0] = 1000.0f;
    return -1;
}

void CharacterActionReset(GameObject* object) {
    if (!object || !object->controlPtr) return;
    CharacterControl& control = *object->controlPtr;
    // The held force object stops where it is (its update then takes it back to rest) and is let go.
    if (control.forceObject) ForceObjectMotionStop(control.forceObject);
    control.forceObject = nullptr;
    if (GameObject* grabbed = control.grabbed) {
        if (grabbed->controlPtr && grabbed->controlPtr->action == 35) grabbed->controlPtr->action = -1;
        control.grabbed = nullptr;
    }
    control.heldObject = nullptr;
    control.panel = nullptr;
    control.forceLock = 0;
    control.action = -1;
}

void CharacterControlInit(GameObject* object) {
    if (!object || !object->controlPtr) return;
    CreatureControlReset(object->controlPtr);
    if (object->controlPtr->pad) object->controlPtr->pad->animSpeed = 1.0f;
}

// --- Rumble ---

void PadRumble(int device, float strength) {
    if (device) NoOpCallback(device, 0.0f, static_cast<int>(strength * 255.0f), 0.0f, strength);
}

void PadRumbleAllPlayers(float strength, float duration) {
    for (GameObject* character : PlayerSlots) {
        if (!character || !(character->stateFlags & GOS_PLAYER) || !character->controlPtr) continue;
        const CharacterPad* pad = character->controlPtr->pad;
        if (pad && pad->device)
            NoOpCallback(pad->device, duration, static_cast<int>(strength * 255.0f), 0.0f, strength);
    }
}

void PadShake(int, float) {}

// --- Pads of players ---

void CharacterPadRead(GameObject* object) {
    if (!object || !object->controlPtr || !object->controlPtr->pad) return;
    CharacterPad& pad = *object->controlPtr->pad;
    const ZePad* source = pad.device >= 1 && pad.device <= 2 ? ZePadRecord(pad.device - 1) : nullptr;
    if (!source) {
        CharacterPadClearUndriven(&pad);
        return;
    }
    // TAG, SPECIAL, JUMP and ACTION are the pad's 0x10 to 0x80 as they are; L1 and R1 are the character
    // change buttons.
    auto translate = [](uint32_t bits) {
        return (bits & 0xF0u) | ((bits & 0x04u) ? PAD_CHANGE_NEXT : 0u) | ((bits & 0x08u) ? PAD_CHANGE_PREV : 0u);
    };
    pad.held = translate(static_cast<uint32_t>(source->buttons));
    pad.pressed = translate(static_cast<uint32_t>(source->pressed));
    const float x = static_cast<float>(source->analog[2]) - 128.0f;
    const float y = static_cast<float>(source->analog[3]) - 128.0f;
    pad.axes[0] = static_cast<int32_t>(x);
    pad.axes[1] = static_cast<int32_t>(y);
    float deflection = ZeFSqrt(x * x + y * y) / STICK_FULL;
    if (deflection > 1.0f) deflection = 1.0f;
    if (deflection < STICK_DEAD_ZONE) deflection = 0.0f;
    pad.stick = deflection * (object->type ? object->type->params->runSpeed : 0.0f);
    pad.stickAngle = static_cast<int16_t>(deflection > 0.0f ? ZeAtan2Angle(x, -y) : 0);
}

void CharacterPadApply(GameObject* object, int step, int) {
    if (!object || !object->controlPtr) return;
    if (step != 0) {
        CharacterChange(object, step > 0 ? 1 : -1);
        return;
    }
    StickPairWrite(object);
    // Free play: the change buttons (both together, as the script action presses them, go forward).
    const CharacterPad* pad = object->controlPtr->pad;
    if (!FreePlay || !pad) return;
    if (pad->pressed & PAD_CHANGE_NEXT)
        CharacterChange(object, 1);
    else if (pad->pressed & PAD_CHANGE_PREV)
        CharacterChange(object, -1);
}

void CharacterTagStep(GameObject* object, int tagPressed) {
    if (!tagPressed || !object || !(object->stateFlags & GOS_PLAYER)) return;
    // Slots 2 to 7, and slot 1 when no player steers it (one-player play): a party of two tags too.
    for (int slot = 1; slot < 8; ++slot) {
        GameObject* other = PlayerSlots[slot];
        const uint32_t live = GOS_USED | GOS_ACTIVE;
        if (!other || other == object || (other->stateFlags & live) != live || other->lifeState != LIFE_ALIVE) continue;
        if (slot == 1 && (other->stateFlags & GOS_PLAYER)) continue;
        CharacterSwapRequest(object, other);
        return;
    }
}

void CharacterPadClearUndriven(CharacterPad* pad) {
    if (!pad) return;
    pad->held = pad->pressed = 0;
    for (int32_t& axis : pad->axes) axis = 0;
    pad->stick = 0.0f;
    pad->stickAngle = 0;
}

// --- The shared steps ---

void ControlFrameBegin(GameObject* object) {
    CharacterControl& control = *object->controlPtr;
    if (control.action != ACTION_NONE && control.action != ACTION_MOVE) return;
    // Plain movement while the character moves on the ground (or has not yet settled into an idle);
    // no action when it stands still or is in the air. Standing with the weapon out settles into the
    // weapon idle, which the animation choice gives outside plain movement: were it taken for
    // unsettled, the action would flip between none and plain movement every frame, and the attack,
    // which a standing character starts only outside plain movement, would miss every other press.
    const CharacterPad* pad = control.pad;
    const float speed = ZeFSqrt(object->vel.x * object->vel.x + object->vel.z * object->vel.z);
    const float rest = object->type ? object->type->params->stopSpeed * object->scale : 0.0f;
    const int slot = object->anim.curSlot;
    const bool settled = slot == ANIMSLOT_IDLE || slot == ANIMSLOT_GUNIDLE;
    const bool moving = (pad && pad->stick > 0.0f) || speed > rest || !settled;
    control.action = object->groundContact && !control.jumpState && moving ? ACTION_MOVE : ACTION_NONE;
}

void ControlFrameEnd(GameObject* object) {
    ForceLightningCast(object);
    ForceFreezeUpdate(object);
    if (object->stateFlags & GOS_PLAYER)
        ForceTargetMarkerUpdate(object, object->partySlot <= 1 ? object->partySlot : -1);
}

void CharacterSteer(GameObject* object, int, int, float, int) { StickPairWrite(object); }

void CharacterJumpStep(GameObject* object, int jumpPressed, int, int, int, int, int) {
    CharacterControl& control = *object->controlPtr;
    const CharacterParams& params = *object->type->params;
    const bool onGround = object->groundContact != 0;
    if (control.jumpState && onGround && object->vel.y <= 0.0f) control.jumpState = 0;
    if (jumpPressed && onGround && !control.jumpState && control.action <= 0) {
        object->vel.y = params.jumpSpeed;
        control.jumpState = 1;
        control.action = -1;
        object->anim.curSlot = ANIMSLOT_JUMP;
        PlayJumpSound(object, 0);
    }
    if (!(object->flagsB & (1u << 2))) object->vel.y += params.airGravity * FrameTime;
}

int JumpAnimActive(const GameObject* object) {
    return object && object->controlPtr && object->controlPtr->jumpState ? 1 : 0;
}

int CharacterFallTest(const GameObject* object) {
    return object && !object->groundContact && object->vel.y < 0.0f &&
                   !(object->controlPtr && object->controlPtr->jumpState)
               ? 1
               : 0;
}

namespace {

constexpr int GRAB_HINT = 619;              // the hint that tells how to grab
constexpr float FORCE_TAKE_HOLD = 0.5f;     // seconds a force hold lasts at least from its start
constexpr float FORCE_RELEASE_HOLD = 0.2f;  // and after the special button is let go
constexpr float FORCE_STICK_BREAK = 0.85f;  // a sideways push that breaks a player's hold
constexpr uint8_t FORCE_KIND_NEEDS_BIT3 = 0x1;  // record flag bits that ask the type for a flag bit
constexpr uint8_t FORCE_KIND_NEEDS_BIT9 = 0x8;
constexpr int PARTY_ATTENTION_SLOTS = 8;
constexpr int CHARACTER_FORCE_ATTENTION = CONTROL_TRIED_FORCE_WORDS * 64;  // a level's whole force list
static_assert(CHARACTER_FORCE_ATTENTION == FORCE_OBJECTS_MAX, "one attention value and tried mark per force object");

// The party characters' attention lists, one per party slot (a level start hands them out again).
float s_attention[PARTY_ATTENTION_SLOTS][CHARACTER_FORCE_ATTENTION];

// Actions in which a character may take any force object (as in the grab step): none, plain movement,
// the weapon put away or out.
bool ActionLeavesHandsFree(int action) { return action <= ACTION_MOVE || action == 7 || action == 8; }

bool SpecialHeld(const CharacterPad* pad) {
    return pad && ((pad->held & PAD_SPECIAL) || (pad->padFlags & PADF_SPECIAL_HELD));
}

// Runs fn on every member of the object's cluster, or on the object alone.
template <typename Fn>
void ForEachMember(ForceObject* object, Fn fn) {
    if (!object->cluster) {
        fn(object);
        return;
    }
    for (int m = 0; m < object->cluster->count; ++m) fn(object->cluster->members[m]);
}

// The held object's members get the character as their holder and the flags (at the take: held, in use
// and worked, so that the force update moves it; later frames only keep the holder, since the update
// clears what it has finished with).
void ForceHoldMark(ForceObject* held, GameObject* character, uint16_t flags) {
    ForEachMember(held, [&](ForceObject* member) {
        member->holder = character;
        member->flags |= flags;
    });
}

// The held object's members lose their use and work marks and, when the action is no longer the force
// power (a reaction took its place), their holder and hold too, and the object stops. The force power's
// own end goes through the force module's cancel, which lets go, blends the camera back and ends the action.
void ForceLetGo(GameObject* character) {
    CharacterControl& control = *character->controlPtr;
    ForceObject* held = control.forceObject;
    if (!held) return;
    const bool actionGone = control.action != ACTION_FORCE;
    ForEachMember(held, [&](ForceObject* member) {
        member->flags &= static_cast<uint16_t>(~(FOF_IN_USE | FOF_WORK | (actionGone ? FOF_HELD : 0)));
        if (actionGone && member->holder == character) member->holder = nullptr;
    });
    if (!actionGone) {
        CharacterActionCancel(character, 0);
        return;
    }
    ForceObjectMotionStop(held);
    control.forceObject = nullptr;
    control.forceLock = 0;
}

// The force objects a character has tried, one bit per object of the level's list.
bool Tried(const CharacterControl& control, int index) { return (control.triedForce[index / 64] >> (index % 64)) & 1; }
void MarkTried(CharacterControl& control, int index) { control.triedForce[index / 64] |= uint64_t{1} << (index % 64); }

// The force object a player's character may take now: not breakable (kind 25), only kind 26 while
// airborne outside a vehicle level or busy with an action, movers only while they still have their way
// to go, of a kind the character's type may move, passing the force test, within reach of the character,
// and in front of it; the nearest of them. With an attention list (outside vehicle levels) the nearest
// not yet tried is chosen (once all have been tried the marks clear) and gains the frame's time of
// attention; a take marks the one looked at longest as tried and starts its attention again, so that
// the next take goes to another.
ForceObject* ForceCandidateFind(GameObject* character, bool taking) {
    CharacterControl& control = *character->controlPtr;
    int count = 0;
    ForceObject* list = ForceObjectList(WorldInfo, &count);
    if (count > CHARACTER_FORCE_ATTENTION) count = CHARACTER_FORCE_ATTENTION;
    float* attention = VehicleLevel ? nullptr : control.attention;
    const bool onlyHeldBreakables =
        (!character->groundContact && !VehicleLevel) || !ActionLeavesHandsFree(control.action);
    const ZeVec3 facing = {ZeSin(character->yaw), 0.0f, ZeCos(character->yaw)};
    int16_t candidates[CHARACTER_FORCE_ATTENTION];
    float distances[CHARACTER_FORCE_ATTENTION];
    int found = 0;
    for (int i = 0; i < count; ++i) {
        ForceObject& candidate = list[i];
        if (candidate.type == FORCE_BREAKABLE) continue;
        if (onlyHeldBreakables && candidate.type != FORCE_BREAKABLE_HELD) continue;
        if (ForceIsMover(candidate.type) && (candidate.flags & FOF_COMPLETED)) continue;
        if (!CharacterForceKindAllowed(character, &candidate)) continue;
        if (!ForceObjectTest(character, &candidate)) continue;
        ZeVec3 offset;
        ZeVec3Sub(&offset, &character->at, &candidate.centre);
        const float distance = offset.x * offset.x + offset.y * offset.y + offset.z * offset.z;
        if (distance > candidate.reachSquared) continue;
        if (offset.x * facing.x + offset.z * facing.z >= 0.0f) continue;  // behind the character
        candidates[found] = static_cast<int16_t>(i);
        distances[found++] = distance;
    }
    // The nearest of the candidates, of those not yet tried when asked.
    auto nearestOf = [&](bool untriedOnly) {
        int best = -1;
        for (int k = 0; k < found; ++k)
            if ((!untriedOnly || !Tried(control, candidates[k])) && (best < 0 || distances[k] < distances[best]))
                best = k;
        return best;
    };
    if (found == 0) return nullptr;
    if (!attention) return &list[candidates[nearestOf(false)]];
    int chosen = nearestOf(true);
    if (chosen < 0) {
        // Every candidate has had its turn: a new round.
        for (uint64_t& word : control.triedForce) word = 0;
        chosen = nearestOf(false);
    }
    attention[candidates[chosen]] += FrameTime;
    if (taking) {
        int longest = 0;
        for (int k = 1; k < found; ++k)
            if (attention[candidates[k]] > attention[candidates[longest]]) longest = k;
        MarkTried(control, candidates[longest]);
        attention[candidates[longest]] = 0.0f;
    }
    return &list[candidates[chosen]];
}

}  // namespace

void CharacterForceUse(GameObject* object, int take, int hold, int, int enable) {
    if (!object || !object->controlPtr) return;
    CharacterControl& control = *object->controlPtr;
    control.forceCandidate = nullptr;
    if (WorldInfo->forceLock) return;
    const bool player = object->stateFlags & GOS_PLAYER;
    const CharacterPad* pad = control.pad;
    if (enable) {
        const float target = control.action == ACTION_FORCE ? 1.0f : 0.0f;
        control.forceGlow += control.forceGlow < target ? FrameTime : -FrameTime;
        control.forceGlow = control.forceGlow < 0.0f ? 0.0f : control.forceGlow > 1.0f ? 1.0f : control.forceGlow;
    }

    if (control.action != ACTION_FORCE && control.action != 22) ForceLetGo(object);
    if (control.action == ACTION_FORCE) {
        control.forceHold -= FrameTime;
        const bool letGo = (!SpecialHeld(pad) && (!hold || !player)) || !enable;
        bool ends = false;
        if (letGo)
            ends = control.forceHold <= 0.0f;
        else if (control.forceHold < FORCE_RELEASE_HOLD)
            control.forceHold = FORCE_RELEASE_HOLD;
        const float sideways = pad ? static_cast<float>(pad->axes[0]) / STICK_FULL : 0.0f;
        if (player && object->onScreen && CurrentLevel != 114 && pad && pad->stick > 0.0f &&
            (sideways > FORCE_STICK_BREAK || sideways < -FORCE_STICK_BREAK))
            ends = true;
        if (!ForceObjectTest(object, control.forceObject) || !CharacterForceKindAllowed(object, control.forceObject))
            ends = true;
        if (ends) {
            ForceLetGo(object);
            return;
        }
        ObjectSounds.playLoop(CharacterContentNames.forceUse, &object->at.x, 1.0f);
        ForceHoldMark(control.forceObject, object, 0);
        control.forceLock = 1;
        control.lastForceObject = control.forceObject;
        if (pad) PadRumble(pad->device, ZeRandFloat());
        return;
    }

    // Only a player's character looks for a force object, and not while it holds something else.
    if ((control.frameFlags & CTLF_NOT_CONTROLLED) || !player || control.forceLock) return;
    const bool taking = enable && ((take && player) || SpecialHeld(pad));
    ForceObject* candidate = ForceCandidateFind(object, taking);
    if (!candidate) return;
    control.forceCandidate = candidate;
    if (!taking) return;
    if (control.action != 22) control.action = ACTION_FORCE;
    control.forceObject = candidate;
    ForceHoldMark(candidate, object, FOF_IN_USE | FOF_HELD | FOF_WORKED);
    control.forceHold = FORCE_TAKE_HOLD;
    control.forceLock = 1;
    control.lastForceObject = candidate;
    GameCameraBlend(GameCamera, 1.0f, 0.0f);
    control.forceSound = static_cast<int16_t>(SfxFindByName(CharacterContentNames.forceUse));
    ObjectSounds.playLoop(CharacterContentNames.forceUse, &object->at.x, 1.0f);
}

int CharacterForceKindAllowed(const GameObject* character, const ForceObject* object) {
    if (!character || !object) return 0;
    if (character->typeNumber == 43 || character->typeNumber == 100) return 1;
    const uint8_t kinds = object->record ? object->record->flagsA : 0;
    const uint32_t typeFlags = character->type ? character->type->flags : 0;
    if ((kinds & FORCE_KIND_NEEDS_BIT3) && !(typeFlags & (1u << 3))) return 0;
    if ((kinds & FORCE_KIND_NEEDS_BIT9) && !(typeFlags & (1u << 9))) return 0;
    return 1;
}

void CharacterForceAttentionReset() {
    for (int slot = 0; slot < PARTY_ATTENTION_SLOTS; ++slot) {
        GameObject* character = PlayerSlots[slot];
        if (!character || !character->controlPtr) continue;
        CharacterControl& control = *character->controlPtr;
        for (float& a : s_attention[slot]) a = 0.0f;
        control.attention = s_attention[slot];
        for (uint64_t& word : control.triedForce) word = 0;
    }
}

void CharacterGrabStep(GameObject* object, int shortGrab) {
    CharacterControl& control = *object->controlPtr;
    const float firstLimit = shortGrab ? 0.2f : 3.0f, secondLimit = 2.0f;
    GameObject* grabbed = control.grabbed;
    if (grabbed && grabbed->lifeState != 0 && grabbed->controlPtr) CreatureControlReset(grabbed->controlPtr);
    if (control.action == 34) {
        control.forceLock = 1;
        if (grabbed && grabbed->controlPtr && grabbed->controlPtr->pad)
            PadRumble(grabbed->controlPtr->pad->device, ZeRandFloat() * 0.6f);
        if (control.releaseDelay > 0.0f) {
            control.releaseDelay -= FrameTime;
            if (control.releaseDelay <= 0.0f) {
                // Both actions end first, so that a throw's flight (its own action) is kept.
                if (grabbed && grabbed->controlPtr) grabbed->controlPtr->action = -1;
                control.action = -1;
                control.grabTime = 0.0f;
                control.grabbed = nullptr;
                control.releaseDelay = 0.0f;
                if (grabbed) CharacterKnockBack(grabbed, &object->pos, 1);
            }
        } else {
            control.actionTime += FrameTime;
            if (!grabbed || control.actionTime >= secondLimit || grabbed->lifeState != 0 || !grabbed->controlPtr ||
                grabbed->controlPtr->action != 35)
                control.releaseDelay = 0.2f;
        }
        return;
    }
    if (!grabbed) {
        control.grabTime = 0.0f;
        return;
    }
    if (grabbed->controlPtr && grabbed->controlPtr->pad)
        PadRumble(grabbed->controlPtr->pad->device, ZeRandFloat() * 0.4f);
    control.forceLock = 1;
    control.grabTime += FrameTime;
    const bool free = control.action <= 0 || control.action == 7 || control.action == 8;
    const bool grabbedStands = grabbed->groundContact || (grabbed->controlPtr && grabbed->controlPtr->actionPhase == 1);
    if (control.grabTime >= firstLimit && object->groundContact && free && grabbedStands && grabbed->controlPtr) {
        control.action = 34;
        control.actionTime = control.releaseDelay = 0.0f;
        grabbed->controlPtr->action = 35;
        grabbed->controlPtr->actionPhase = 0;
        // The hint about this grab has done its work.
        if (HintCurrentId() == GRAB_HINT) HideMessageText();
    }
}

void CharacterPanelStep(GameObject* object, CharacterControl* control, int trigger, int pressed) {
    if (!object || !control) return;
    control->panelRefusal -= FrameTime;
    const APICharacterModel* model = static_cast<const APICharacterModel*>(object->model);
    if (control->action == ACTION_PANEL) {
        // The panel works when its animation is over (or at once without one).
        const bool playing = model && APICharacterSlotLength(model, control->actionAnim) > 0.0f &&
                             object->anim.playSlot == control->actionAnim;
        if (playing || !model || APICharacterSlotLength(model, control->actionAnim) <= 0.0f) {
            control->actionTime -= FrameTime;
            if (control->actionTime > 0.0f) return;
        } else {
            return;
        }
        const int device = control->pad ? control->pad->device : 0;
        if (LevelObject* panel = control->panel) {
            panel->flags ^= LOF_LOCKED;
            if (!(panel->flags & (1u << 26))) {
                LevelObjectActivate(panel, 0);
                panel->flags |= LOF_FINISHED;
            }
            PadShake(device, 0.1f);
        } else {
            PadRumble(device, 0.5f);
        }
        control->panel = nullptr;
        control->action = ACTION_NONE;
        return;
    }
    if (control->action > ACTION_MOVE || !trigger || !pressed) return;
    LevelObject* panel = LevelObjectPanelFind(WorldInfo, object);
    const bool stanceTypes = object->typeNumber == 29 || object->typeNumber == 30;
    if (!panel) {
        if (stanceTypes && (object->stateFlags & GOS_PLAYER) && control->panelRefusal <= 0.0f) {
            PlaySfxByName("PanelRefused", &object->at.x);
            control->panelRefusal = 0.5f;
        }
        return;
    }
    ZeVec3 offset;
    ZeVec3Sub(&offset, &panel->centre, &object->pos);
    object->facingWanted = static_cast<uint16_t>(ZeAtan2Angle(offset.x, offset.z));
    control->panel = panel;
    control->action = ACTION_PANEL;
    control->actionAnim = ANIMSLOT_WALKIETALKIE;
    if (stanceTypes) PanelAnimSelect(object);
    control->actionTime = model ? APICharacterSlotLength(model, ANIMSLOT_WALKIETALKIE) / 30.0f : 0.0f;
}

// --- What the script conditions ask of a character ---

int CharacterCanSwordFight(const GameObject* character) {
    if (!character || !character->type) return 0;
    const CharacterRoutine routine = CharacterControlRoutineOf(character->type);
    return routine && (routine == CharacterControlRoutines[CONTROL_BLADED] ||
                       routine == CharacterControlRoutines[CONTROL_BLADED15]);
}

int CharacterUsingForceOn(const GameObject* character, const ForceObject* object) {
    return character && object && character->controlPtr && character->controlPtr->action == ACTION_FORCE &&
           character->controlPtr->forceObject == object;
}

int ForceFreezeState(const GameObject* character) {
    return character && character->controlPtr && character->controlPtr->frozenTarget ? 1 : 0;
}

void CharacterTurnTo(GameObject* object, const ZeVec3* target, float rate, float weight, int, int) {
    if (!object || !target) return;
    const int bearing = ZeAtan2Angle(target->x - object->pos.x, target->z - object->pos.z);
    object->facingWanted = static_cast<uint16_t>(bearing);
    object->facingNow = static_cast<uint16_t>(AngleSeek(object->facingNow, bearing, rate * weight));
    object->yaw = static_cast<int16_t>(AngleSeek(object->yaw, bearing, rate * weight));
}
