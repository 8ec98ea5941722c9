// Character animation choice: the wanted slot of each frame by action, stick, weapon and fall, per family
// of types, and the draw routines that emit thruster effects.
#include "actors/animselect.h"

#include "actors/charcontent.h"
#include "actors/combat/melee.h"
#include "actors/creature.h"
#include "actors/creatureupdate.h"
#include "actors/debris/debris.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "engine/scene/apiobject.h"
#include "game/objects/objectsounds.h"
#include "game/world/gameflow.h"

namespace {

// The debris types of the thrusters and the hover (numbers of the global particle list).
constexpr int THRUST_DEBRIS_TYPE7 = 25;
constexpr int THRUST_DEBRIS_TYPE10 = 10;
constexpr int THRUST_DEBRIS_CRAFT = 5;  // types 84 and 85
constexpr int HOVER_DEBRIS = 51;        // type 15
constexpr float THRUST_RATE_TYPE10 = 1.0f;
constexpr float THRUST_RATE_TYPE10_LOW = 0.25f;  // in phase 3 with the pad's bit 0x4000
constexpr float THRUST_RATE_CRAFT = 1.0f;
constexpr float HOVER_DEBRIS_RATE = 96.0f;
constexpr float HOVER_DEBRIS_DEPTH = 0.75f;  // of the way from pos down to the feet
constexpr uint32_t PAD_THRUST_LOW = 0x4000;  // bit 6 of the pad's second byte

// The cast does not test the pointer, so an object without a model gives null and callers check
// for it.
const APICharacterModel* ModelOf(const GameObject* object) {
    return static_cast<const APICharacterModel*>(object->model);
}

// Whether the object's model has an animation in the slot.
bool HasSlot(const GameObject* object, int slot) {
    // A length of 0 counts as no animation. The model and slot range are tested first, so the
    // length is asked only for a real model and a valid slot.
    return object->model && AnimSlotValid(slot) && APICharacterSlotLength(ModelOf(object), slot) > 0.0f;
}

// Sets the wanted slot; a slot outside 0 to 95 leaves the wanted slot as it was.
void Want(GameObject* object, int slot) {
    if (AnimSlotValid(slot)) object->anim.curSlot = static_cast<int16_t>(slot);
}

// An object without a control block or pad reads as a stick at rest, so the routines can test for
// a value above 0 without checking the pad.
float StickOf(const GameObject* object) {
    const CharacterPad* pad = object->controlPtr ? object->controlPtr->pad : nullptr;
    return pad ? pad->stick : 0.0f;
}

bool PadBit1(const GameObject* object) {
    const CharacterPad* pad = object->controlPtr ? object->controlPtr->pad : nullptr;
    return pad && (pad->padFlags & 0x2);
}

void SetPadAnimSpeed(GameObject* object, float speed) {
    if (object->controlPtr && object->controlPtr->pad) object->controlPtr->pad->animSpeed = speed;
}

// Emits the debris type for this frame at the rate (a second) from each of the type's two thruster
// (rocket) locators that the model has.
void ThrustersEmit(const GameObject* object, int debrisType, float rate) {
    // The caller must make sure that type, its params and controlPtr are set, since they are read
    // here untested. A missing model gives a count of 0, so each locator is skipped and nothing is
    // emitted.
    const APICharacterModel* model = ModelOf(object);
    const int locators = model && model->model ? model->model->locatorCount80 : 0;
    for (const uint8_t locator : object->type->params->rocketLocators) {
        // A locator number has to pass three limits: the type's marker for none, the number of
        // locators in this model, and the size of the control block's matrix array read below.
        if (locator == CHARACTER_LOCATOR_NONE || locator >= locators || locator >= CONTROL_LOCATORS) continue;
        const ZeMtx& m = object->controlPtr->locators[locator];
        // Row 3 of the locator matrix holds its translation, which is the emission point.
        const ZeVec3 point = {m.m[3][0], m.m[3][1], m.m[3][2]};
        DebrisEmitPerSecond(debrisType, &point, rate, FrameTime);
    }
}

// No action: none or plain movement.
bool NoAction(const CharacterControl& control) { return control.action <= ACTION_MOVE; }

// Leaves out vel.y, so a purely vertical rise or fall counts as standing still.
float HorizontalSpeed(const GameObject* object) {
    return ZeFSqrt(object->vel.x * object->vel.x + object->vel.z * object->vel.z);
}

// The tail every routine ends with: idle timing, then the slot hold timing.
void SelectionEnd(GameObject* object) {
    IdleTimerUpdate(object);
    AnimSlotHoldTimer(object);
}

// The common choice after the reactions: the actions, the fall, the jump and the stick.
void CommonBody(GameObject* object) {
    // The order of the tests sets the priority. Actions 0 and 23 are settled before the fall test
    // and so never show the fall here, while the switch is reached only when the object is neither
    // falling nor in an active jump animation.
    const CharacterControl& control = *object->controlPtr;
    AnimSelectPrepare(object);
    if (control.action == 0) {
        LocomotionAnimSelect(object);
    } else if (control.action == 23) {
        Want(object, ANIMSLOT_HOVERIN);
    } else if (CharacterFallTest(object)) {
        Want(object, ANIMSLOT_FALL);
    } else if (!JumpAnimActive(object)) {
        switch (control.action) {
            case 7: Want(object, ANIMSLOT_GUNIN); break;
            case 8: Want(object, ANIMSLOT_GUNOUT); break;
            case 11:
            case 24: Want(object, control.actionSlot); break;
            case 20: Want(object, ANIMSLOT_ZIPUP); break;
            default:
                if (control.action == -1 && control.actionPhase == 1) {
                    // This inner choice is the one part of the default case that can replace a
                    // wanted fall slot; the branch below leaves ANIMSLOT_FALL standing.
                    Want(object, StickOf(object) > 0.0f ? ANIMSLOT_HOVERMOVE : ANIMSLOT_IDLE2);
                } else if (object->anim.curSlot != ANIMSLOT_FALL) {
                    // With pad bit 1 set or the stick at rest, the gun idle is taken only if the
                    // weapon is out and the model has that slot. Otherwise the wanted slot keeps
                    // its earlier value.
                    if (!PadBit1(object) && StickOf(object) > 0.0f)
                        MovingAnimSelect(object);
                    else if (control.weaponOut && HasSlot(object, ANIMSLOT_GUNIDLE))
                        Want(object, ANIMSLOT_GUNIDLE);
                }
                break;
        }
    }
}

// The common choice's first test: the timed reaction and being thrown. -> true when it chose.
bool CommonReactions(GameObject* object) {
    // A false answer leaves the wanted slot untouched, so the caller can go on with its own
    // choice.
    const CharacterControl& control = *object->controlPtr;
    if (control.action == 25) {
        Want(object, control.actionAnim);
        return true;
    }
    if (control.action == 32) {
        Want(object, ANIMSLOT_FORCEHIT);
        return true;
    }
    return false;
}

void AnimCommon(GameObject* object) {
    if (!CommonReactions(object)) CommonBody(object);
    SelectionEnd(object);
}

void AnimBladed(GameObject* object) {
    const CharacterControl& control = *object->controlPtr;
    const bool unarmed74 = object->typeNumber == 74 && !control.weaponOut;
    // The empty body is deliberate: the reaction has already set the slot, and the chain must end
    // so that no later branch overwrites it.
    if (CommonReactions(object)) {
    } else if (CharacterFallTest(object)) {
        // Here the fall is tested before action 0, the reverse of CommonBody, so a bladed
        // character that is falling shows it even in plain movement.
        Want(object, unarmed74 && HasSlot(object, ANIMSLOT_FALL_TWOARMS) ? ANIMSLOT_FALL_TWOARMS : ANIMSLOT_FALL);
    } else if (control.action == 0) {
        LocomotionAnimSelect(object);
        // Reads back the slot LocomotionAnimSelect has just wanted, so this test must follow that
        // call. Only the idle is swapped; tiptoe, walk and run stay the same without the weapon.
        if (unarmed74 && object->anim.curSlot == ANIMSLOT_IDLE && HasSlot(object, ANIMSLOT_IDLE_TWOARMS))
            Want(object, ANIMSLOT_IDLE_TWOARMS);
    } else {
        // The one-handed slot needs both the drawn weapon and a model that has it; in all other
        // cases the plain slot is wanted without a check of the model.
        const int forceSlot = control.weaponOut && HasSlot(object, ANIMSLOT_USETHEFORCE_ONEHAND)
                                  ? ANIMSLOT_USETHEFORCE_ONEHAND
                                  : ANIMSLOT_USETHEFORCE;
        switch (control.action) {
            case 36:
            case 37:
            case 19: Want(object, control.actionAnim); break;
            case 9:
            case 22:
            case 33:
            case 34:
            case 31:
            case 39: Want(object, forceSlot); break;
            case 10: Want(object, ANIMSLOT_GUNIDLE); break;
            case 5: Want(object, control.attackSlot); break;
            case 13:
            case 28: Want(object, control.forcedMoveSlot); break;
            // Actions not listed here, such as the gun actions 7 and 8, get their slots from
            // CommonBody.
            default: CommonBody(object); break;
        }
    }
    SelectionEnd(object);
}

// The slots in which type 15 hovers.
bool Hovering(int slot) {
    return slot == ANIMSLOT_IDLE2 || slot == ANIMSLOT_HOVERMOVE || slot == ANIMSLOT_HOVERIN ||
           slot == ANIMSLOT_HOVERUSEFORCE;
}

// Type 15: the bladed choice; while it hovers, alive and not falling, its hover debris below it and its
// hover loop.
void Anim15(GameObject* object) {
    // Runs first so that curSlot below is this frame's choice. Testing playSlot as well keeps the
    // effects going when only one of the two is a hover slot.
    AnimBladed(object);
    if (object->lifeState != 0 || CharacterFallTest(object) ||
        !(Hovering(object->anim.playSlot) || Hovering(object->anim.curSlot)))
        return;
    // bottomNow is a height relative to pos, scaled with the object. With scale 2 and bottomNow
    // -1, the point lies 0.75 * 2 * 1 = 1.5 units below pos.
    const ZeVec3 below = {object->pos.x, object->pos.y + HOVER_DEBRIS_DEPTH * object->scale * object->bottomNow,
                          object->pos.z};
    DebrisEmitPerSecond(HOVER_DEBRIS, &below, HOVER_DEBRIS_RATE, FrameTime);
    ObjectSounds.playLoop(CharacterContentNames.hover, &object->at.x, 1.0f);
}

void AnimSimple(GameObject* object) {
    const CharacterControl& control = *object->controlPtr;
    if (CommonReactions(object)) {
    } else if (control.action == 0) {
        // Action 0 comes before the fall test, so plain movement shows a locomotion slot even
        // while the fall test holds.
        LocomotionAnimSelect(object);
    } else if (CharacterFallTest(object)) {
        // Once wanted, the fall slot stays through other actions after the fall test ends, because
        // the branch below refuses to replace it. Action 0 or a reaction is what clears it.
        Want(object, ANIMSLOT_FALL);
    } else if (object->anim.curSlot != ANIMSLOT_FALL) {
        MovingAnimSelect(object);
    }
    SelectionEnd(object);
}

void AnimPanel(GameObject* object) {
    const CharacterControl& control = *object->controlPtr;
    switch (control.action) {
        case 25:
        case 27:
        // For action 12, actionAnim can come from PanelAnimSelect, which fills it from the stance.
        case 12: Want(object, control.actionAnim); break;
        case 32: Want(object, ANIMSLOT_FORCEHIT); break;
        case 26: Want(object, ANIMSLOT_IDLEFIRE); break;
        case 0: Want(object, StickOf(object) > 0.0f ? ANIMSLOT_HOVERMOVE : ANIMSLOT_HOVER); break;
        default:
            // A locked object is shown falling only if its model has that slot. Without it the
            // ordinary fall test decides, and the last choice is the walk, whatever the stick
            // says.
            if (object->moveLock && HasSlot(object, ANIMSLOT_FALL))
                Want(object, ANIMSLOT_FALL);
            else if (CharacterFallTest(object))
                Want(object, ANIMSLOT_FALL);
            else
                Want(object, ANIMSLOT_WALK);
            break;
    }
    SelectionEnd(object);
}

void AnimRobots(GameObject* object) {
    const CharacterControl& control = *object->controlPtr;
    // Leaves before SelectionEnd, so for as long as the lock holds neither the wanted slot nor the
    // idle and hold timing is touched by this routine.
    if (object->moveLock && HasSlot(object, ANIMSLOT_FORCEHIT)) return;
    switch (control.action) {
        case 25:
        case 27: Want(object, control.actionAnim); break;
        case 30: Want(object, ANIMSLOT_WALKIETALKIE); break;
        case 11: Want(object, control.actionSlot); break;
        case 8: Want(object, ANIMSLOT_GUNOUT); break;
        case 7: Want(object, ANIMSLOT_GUNIN); break;
        case 0: LocomotionAnimSelect(object); break;
        default:
            if (CharacterFallTest(object))
                Want(object, ANIMSLOT_FALL);
            else
                MovingAnimSelect(object);
            break;
    }
    SelectionEnd(object);
}

void Anim43(GameObject* object) {
    // The order is the priority: the reactions beat the fall, the fall beats the lock, and the
    // lock beats movement. A locked object whose model lacks ANIMSLOT_FORCEHIT goes on to the
    // movement choice.
    const CharacterControl& control = *object->controlPtr;
    if (control.action == 25 || control.action == 27)
        Want(object, control.actionAnim);
    else if (control.action == 32)
        Want(object, ANIMSLOT_FORCEHIT);
    else if (CharacterFallTest(object))
        Want(object, ANIMSLOT_FALL);
    else if (object->moveLock && HasSlot(object, ANIMSLOT_FORCEHIT))
        Want(object, ANIMSLOT_FORCEHIT);
    else if (control.action == 0)
        LocomotionAnimSelect(object);
    else
        MovingAnimSelect(object);
    SelectionEnd(object);
}

void Anim1(GameObject* object) {
    const CharacterControl& control = *object->controlPtr;
    const CharacterParams& params = *object->type->params;
    // The stick value at which tiptoe gives way to walk, halfway between two speeds. With
    // walkSpeed 1 and specialSpeed 2 it is 1.5: a stick of 1.5 still tiptoes and 1.6 walks.
    const float half = 0.5f * (params.walkSpeed + CharacterTypeExtraOf(object->typeNumber)->specialSpeed);
    // The chain has no final else: with the stick at rest, an action not named here keeps the slot
    // wanted earlier. The stick is tested before action 0, so LocomotionAnimSelect is reached only
    // with the stick at rest and judges the remaining speed.
    if (control.action == 11)
        Want(object, control.actionSlot);
    else if (CharacterFallTest(object))
        Want(object, ANIMSLOT_FALL);
    else if (control.action == 17)
        Want(object, ANIMSLOT_UNFOLD);
    else if (control.action == 16)
        Want(object, ANIMSLOT_RUN);
    else if (StickOf(object) > 0.0f)
        Want(object, StickOf(object) <= half ? ANIMSLOT_TIPTOE : ANIMSLOT_WALK);
    else if (control.action == 0)
        LocomotionAnimSelect(object);
    SelectionEnd(object);
}

// The craft of types 84 and 85: always idle; while drawn, their thrusters' debris.
void Anim84(GameObject* object) {
    Want(object, ANIMSLOT_IDLE);
    SelectionEnd(object);
    // Emission reads the type's params and the control block's locators, so a craft that is on
    // screen must have both.
    if (object->onScreen) ThrustersEmit(object, THRUST_DEBRIS_CRAFT, THRUST_RATE_CRAFT);
}

void Anim20(GameObject* object) {
    const CharacterControl& control = *object->controlPtr;
    if (control.action == 18) {
        Want(object, control.subState == 1 ? ANIMSLOT_DROPIN : ANIMSLOT_DROPOUT);
        SelectionEnd(object);
        // Returning here keeps AnimCommon from replacing the drop slot, which is why SelectionEnd
        // is called separately above.
        return;
    }
    AnimCommon(object);
    // Applied after AnimCommon so that it wins over the slot chosen there: type 53 runs whenever
    // the stick is pushed, whatever its actual speed. Any action above 0 keeps the common choice.
    if (object->typeNumber == 53 && StickOf(object) > 0.0f && control.action <= 0) Want(object, ANIMSLOT_RUN);
}

// Shares its stance numbers with StanceMoving; a stance added to one needs a case in the other, or
// it falls back to the plain idle or walk there.
int StanceIdle(int stance) {
    switch (stance) {
        case 1: return ANIMSLOT_HOPIDLENOARMS;
        case 2: return ANIMSLOT_CAPTIVE;
        case 3: return ANIMSLOT_IDLE2;
        default: return ANIMSLOT_IDLE;
    }
}

int StanceMoving(int stance) {
    switch (stance) {
        case 1: return ANIMSLOT_RUNUNDERGUARD;
        case 2: return ANIMSLOT_RUNGUNOUT;
        case 3: return ANIMSLOT_RUN;
        default: return ANIMSLOT_WALK;
    }
}

void Anim29(GameObject* object) {
    const CharacterControl& control = *object->controlPtr;
    // Only action 12 interrupts the stance. There is no fall or reaction test, so these types keep
    // their stance slots in all other actions.
    if (control.action == 12)
        Want(object, control.actionAnim);
    else if (StickOf(object) > 0.0f)
        Want(object, StanceMoving(control.stanceByte));
    else
        Want(object, StanceIdle(control.stanceByte));
    SelectionEnd(object);
}

void Anim31(GameObject* object) {
    const CharacterControl& control = *object->controlPtr;
    // The cast gives both arms of the conditional the type int, as actionSlot and the enumerator
    // differ in type.
    Want(object, control.action == 11 ? control.actionSlot : static_cast<int>(ANIMSLOT_IDLE));
    SelectionEnd(object);
}

void AnimIdleFamily(GameObject* object) {
    const CharacterControl& control = *object->controlPtr;
    if (control.action == 25 || control.action == 11)
        Want(object, control.actionAnim);
    else if (control.action == 27 || control.action == 32 || control.action == 35)
        Want(object, HasSlot(object, ANIMSLOT_FORCEHIT) ? ANIMSLOT_FORCEHIT : ANIMSLOT_FALL);
    else
        Want(object, ANIMSLOT_IDLE);
    SelectionEnd(object);
}

}  // namespace

// The position is the meaning: a type's handle n selects entry n - 1, so reordering or inserting
// entries would give existing types another routine.
const CharacterRoutine CharacterAnimRoutines[ANIM_ROUTINE_COUNT] = {
    AnimCommon,      // ANIMSEL_COMMON
    AnimBladed,      // ANIMSEL_BLADED
    Anim15,          // ANIMSEL_15
    AnimSimple,      // ANIMSEL_SIMPLE
    AnimPanel,       // ANIMSEL_PANEL
    AnimRobots,      // ANIMSEL_ROBOTS
    Anim43,          // ANIMSEL_43
    Anim1,           // ANIMSEL_1
    Anim84,          // ANIMSEL_84_85
    Anim20,          // ANIMSEL_20_53
    Anim29,          // ANIMSEL_29_30
    Anim31,          // ANIMSEL_31
    AnimIdleFamily,  // ANIMSEL_IDLE
    AnimCommon,      // ANIMSEL_OWN_PREP
};

// Handle 1 selects ThrustEffectsType7 and handle 2 ThrustEffectsType10.
const CharacterRoutine CharacterDrawRoutines[DRAW_ROUTINE_COUNT] = {ThrustEffectsType7, ThrustEffectsType10};

namespace {
CharacterRoutine RoutineOf(uint32_t handle, const CharacterRoutine* table, uint32_t count) {
    // Handle 0 means no routine. It must be refused before the subtraction, which would wrap on an
    // unsigned value; a handle above count also gives null.
    return handle >= 1 && handle <= count ? table[handle - 1] : nullptr;
}
}  // namespace

// The answer is null for a missing type as well as for a handle without a routine, so test it
// before calling.
CharacterRoutine CharacterAnimRoutineOf(const CharacterType* type) {
    return type ? RoutineOf(type->animationCallback, CharacterAnimRoutines, ANIM_ROUTINE_COUNT) : nullptr;
}

CharacterRoutine CharacterDrawRoutineOf(const CharacterType* type) {
    return type ? RoutineOf(type->drawCallback, CharacterDrawRoutines, DRAW_ROUTINE_COUNT) : nullptr;
}

void CharacterAnimCommon(GameObject* object) { AnimCommon(object); }

void AnimSelectPrepare(GameObject*) {}

void LocomotionAnimSelect(GameObject* object) {
    const CharacterParams& params = *object->type->params;
    const float s = HorizontalSpeed(object);
    int slot;
    // Idle needs both a low speed and a stick at rest. The other limits lie midway between the
    // type's speeds: with tiptoe 0.4, walk 1 and run 3 they are 0.7 and 2, so a speed of 1.5
    // walks.
    if (s <= params.stopSpeed * object->scale && StickOf(object) <= 0.0f)
        slot = ANIMSLOT_IDLE;
    else if (s < 0.5f * (params.tiptoeSpeed + params.walkSpeed))
        slot = ANIMSLOT_TIPTOE;
    else if (s < 0.5f * (params.walkSpeed + params.runSpeed))
        slot = ANIMSLOT_WALK;
    else
        slot = ANIMSLOT_RUN;
    Want(object, slot);
    // The speed the animation was made for, used to match the steps to the ground. Moving at 1.5
    // with a slot speed of 1 plays it 1.5 times as fast. Idle, and slots with no speed of their
    // own, play at 1, which also avoids a division by zero.
    const float own = object->model ? APICharacterSlotSpeed(ModelOf(object), slot) : 0.0f;
    SetPadAnimSpeed(object, slot != ANIMSLOT_IDLE && own > 0.0f ? s / own : 1.0f);
}

void MovingAnimSelect(GameObject* object) {
    // Without this case LocomotionAnimSelect would want the tiptoe here, and its speed of 0
    // divided by the slot's own speed would freeze the animation.
    if (HorizontalSpeed(object) <= 0.0f && StickOf(object) > 0.0f) {
        // Pushing against something from a standstill: the walk plays.
        Want(object, ANIMSLOT_WALK);
        SetPadAnimSpeed(object, 1.0f);
        return;
    }
    LocomotionAnimSelect(object);
}

void PanelAnimSelect(GameObject* object) {
    if (!object || !object->controlPtr) return;
    CharacterControl& control = *object->controlPtr;
    // Only stances 1 to 3 have a slot; any other leaves actionAnim as it was. AnimPanel and Anim29
    // show this field during action 12.
    switch (control.stanceByte) {
        case 3: control.actionAnim = ANIMSLOT_OPENDOOR_NRA; break;
        case 2: control.actionAnim = ANIMSLOT_OPENDOOR_NRA_NLL; break;
        case 1: control.actionAnim = ANIMSLOT_OPENDOOR_NRA_NLL_NLA; break;
        default: break;
    }
}

int PartyCharacterInFront(const GameObject* object) {
    int best = -1;
    // A squared distance: 0.49 is 0.7 units. It shrinks to each accepted character's distance, so
    // the nearest one wins.
    float bestDistance = 0.49f;
    for (int slot = 0; slot < 8; ++slot) {
        const GameObject* other = PlayerSlots[slot];
        if (!other || other == object || !(other->stateFlags & GOS_USED) || !(other->stateFlags & GOS_ACTIVE) ||
            other->lifeState != 0 || (other->flagsA & (1u << 28)) || other->typeNumber == 127)
            continue;
        ZeVec3 offset;
        const float distance = ZeVec3DistSqr(&other->pos, &object->pos, &offset);
        // At equal distances the lower slot is kept, and a character at exactly 0.7 units is
        // refused.
        if (distance >= bestDistance) continue;
        ZeVec3 turned;
        // Turning the offset back by the object's yaw puts it in the object's own frame, where
        // only a negative z qualifies. The limit is updated after this test, so a closer character
        // on the other side does not hide a valid one.
        ZeVec3RotateY(&turned, &offset, -object->yaw);
        if (turned.z >= 0.0f) continue;
        best = slot;
        bestDistance = distance;
    }
    return best;
}

void ThrustEffectsType7(GameObject* object) {
    // ThrustersEmit reads controlPtr and type without testing them, so they are checked here.
    if (!object || !object->controlPtr || !object->type || object->lifeState != 0) return;
    const CharacterControl& control = *object->controlPtr;
    // Hovering on its thrusters: no action, or the thruster hit, missile or blaster reactions.
    const bool thrusting = NoAction(control) ||
                           (control.action == ACTION_TIMED && control.actionAnim == ANIMSLOT_THRUSTERTAKEHIT) ||
                           (control.action == 24 && control.actionSlot == ANIMSLOT_THRUSTERFIREMISSILE) ||
                           (control.action == 11 && control.actionSlot == ANIMSLOT_THRUSTERFIREBLASTER);
    // Phase 1 is required for the reactions as well as for plain movement.
    if (!thrusting || control.actionPhase != 1 || !object->onScreen) return;
    ThrustersEmit(object, THRUST_DEBRIS_TYPE7, CreatureLevel.thrustRate);
    ObjectSounds.playLoop(CharacterContentNames.thrust, &object->at.x, 1.0f);
}

void ThrustEffectsType10(GameObject* object) {
    if (!object || !object->controlPtr || !object->type || object->lifeState != 0 || !object->onScreen) return;
    const CharacterControl& control = *object->controlPtr;
    if (!NoAction(control)) return;
    const CharacterPad* pad = control.pad;
    const bool phase3 = control.actionPhase == 3;
    // The lower rate needs phase 3 and the held bit together; a missing pad gives the full rate.
    ThrustersEmit(object, THRUST_DEBRIS_TYPE10,
                  phase3 && pad && (pad->held & PAD_THRUST_LOW) ? THRUST_RATE_TYPE10_LOW : THRUST_RATE_TYPE10);
    // The volume follows the phase alone: it is halved throughout phase 3, even when the debris
    // keeps its full rate.
    ObjectSounds.playNamedVolume(CharacterContentNames.thrust, &object->at.x, phase3 ? 0.5f : 1.0f);
    // The movement loop is added to the thrust sound only while ground contact bit 0 is set and
    // the stick is pushed.
    if ((object->groundContact & 1) && pad && pad->stick > 0.0f)
        ObjectSounds.playLoop(CharacterContentNames.thrusterMove, &object->at.x, 1.0f);
}
