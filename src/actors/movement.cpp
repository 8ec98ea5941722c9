// Character movement: the facing and the wanted horizontal velocity from the pad and the action, and the
// seek of the velocity toward it.
#include "actors/movement.h"

#include "actors/ai/aisteer.h"
#include "actors/animslot.h"
#include "actors/chartypes.h"
#include "actors/control.h"
#include "actors/craft.h"
#include "actors/creatureupdate.h"
#include "actors/debris/debris.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "engine/scene/apiobject.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zespecial.h"
#include "game/camera/gamecamera.h"
#include "game/camera/socksys.h"
#include "game/levels/conveyor.h"
#include "game/world/flowservices.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

namespace {

constexpr int TURN_PAUSE_ANGLE = 27307;  // about 150 degrees
constexpr float TURN_PAUSE_TIME = 0.2f;
constexpr float TURN_RATE = 8.0f;
constexpr float GRIP_RATE = 5.0f;  // per second
constexpr float HATCH_RAIL_SPEED = 2.0f;  // the lift of a character whose rail has no speed
constexpr float SINK_RUMBLE = 0.5f;       // the most a sinking character's pad rumbles
constexpr float SPLASH_RATE = 30.0f;      // splash debris a second
constexpr int BELT_LEVEL = 66;
constexpr int BELT_SLOT = 51;              // the special whose animation clock says the belt runs
constexpr float BELT_RUNNING_TIME = 32.0f;
constexpr float BELT_SPEED = 0.575f;       // along -x

// Types 1 to 77: class 0 for 1, 1 for 15, 2 for 29 and 30, 3 for 67, 4 for 77; 5 for the rest.
constexpr int MovementClassOf(int type) {
    switch (type) {
        case 1: return 0;
        case 15: return 1;
        case 29:
        case 30: return 2;
        case 67: return 3;
        case 77: return 4;
        default: return 5;
    }
}

// The actions whose facing stays as it is.
bool FacingKept(const CharacterControl& control) {
    switch (control.action) {
        case 25:
        case 18:
        case 22:
        case 36:
        case 27:
        case 12:
        case 20: return true;
        case 0: return control.subState == 6;
        default: return false;
    }
}

ZeVec3 Along(int angle, float speed) { return {ZeSin(angle) * speed, 0.0f, ZeCos(angle) * speed}; }

float AnimSpeedOf(const GameObject* object, int slot) {
    return APICharacterSlotSpeed(static_cast<const APICharacterModel*>(object->model), slot);
}

// The plain-movement speed of a stick deflection, by the type's movement class.
float PlainSpeed(const GameObject* object, const CharacterParams& params, float stick) {
    const int type = object->typeNumber;
    float speed = stick;
    // The slope factor of a special surface the character stands in (water and the like).
    if (type != 15 && object->surfaceY != GAME_OBJECT_NO_HEIGHT)
        speed *= MovementSlopeFactor(object->surfaceY, object->lowPoint, object->radiusOuter);
    const CharacterTypeExtra* extra = CharacterTypeExtraOf(type);
    switch (MovementClass(type)) {
        case 0:
            if (object->anim.playSlot == ANIMSLOT_FALL) speed *= 0.5f;
            break;
        case 3:
            if (object->controlPtr->actionPhase != 1) speed = extra->specialSpeed;
            break;
        case 4:
            if (object->controlPtr->fallState) speed = 6.0f * params.runSpeed;
            break;
        default: break;  // the weapon and refusal rules of classes 1 and 2 come with their types' steps
    }
    if (object->flagsB & (1u << 18)) speed *= extra->speedFactor;
    return speed;
}

// The speed of the character's rail: the world's rail speed table at its rail byte, else 2.0.
float HatchRailSpeed(const CharacterControl& control) {
    const float speed = WorldInfo ? SockRailSpeed(WorldInfo->rails, control.railByte) : 0.0f;
    return speed > 0.0f ? speed : HATCH_RAIL_SPEED;
}

// Whether level 66's belt special has run its animation to the running point.
bool BeltRunning() {
    const ZeGScnInstAnim* anim = ZeSpecialAnimation(GameSpecialSlot(BELT_SLOT));
    return anim && anim->time >= BELT_RUNNING_TIME;
}

}  // namespace

int MovementClass(int typeNumber) { return typeNumber >= 1 && typeNumber <= 77 ? MovementClassOf(typeNumber) : 5; }

float MovementSlopeFactor(float surfaceHeight, float lowPoint, float outerRadius) {
    if (outerRadius <= 0.0f) return 1.0f;
    const float s = (surfaceHeight - lowPoint) / outerRadius;
    if (s < 0.0f) return 0.0f;
    if (s > 0.5f) return 0.7f;
    return 1.0f - s * 0.3f * 2.0f;
}

void MovementSeek(ZeVec3* velocity, const ZeVec3* wanted, float frameTime, float acceleration) {
    float k = frameTime * acceleration;
    if (k > 1.0f) k = 1.0f;
    if (k < 0.0f) k = 0.0f;
    velocity->x += (wanted->x - velocity->x) * k;
    velocity->z += (wanted->z - velocity->z) * k;
}

float MovementGripTarget(float currentSpeed, float wantedSpeed) {
    if (wantedSpeed <= 0.0f) return 5.0f;
    float r = currentSpeed / wantedSpeed;
    if (r > 1.0f) r = 2.0f - r;
    if (r < 0.7f) return 5.0f;
    if (r < 0.8f) return 4.0f;
    if (r < 0.9f) return 3.0f;
    if (r < 1.0f) return 2.0f - (r - 0.9f) / 0.1f;
    return 1.0f;
}

int MoveCharacter(int, int, GameObject* object) {
    if (!object || !object->controlPtr || !object->type) return 0;
    CharacterControl& control = *object->controlPtr;
    CharacterPad* pad = control.pad;
    const CharacterParams& params = *object->type->params;
    const float stick = pad ? pad->stick : 0.0f;

    // The flying test answers no until the craft steps land.

    // The wanted direction: the stick's, turned by the camera.
    const int wanted = ZeAngleAdd(pad ? pad->stickAngle : 0, GameCameraYaw());
    control.wantedDirection = static_cast<uint16_t>(wanted);
    control.moved = 1;

    // The turn pause: a reversal of about 150 degrees holds the turn for 0.2 s. A craft its player steers
    // turns by its own turning step, never toward the stick.
    const bool ownTurn = CraftSteersItself(object);
    bool pausing = false;
    if (!ownTurn && control.turnPause > 0.0f) {
        pausing = true;
        control.turnPause -= FrameTime;
        if (stick > 0.0f) control.pendingDirection = static_cast<uint16_t>(wanted);
        if (control.turnPause <= 0.0f) {
            control.turnPause = 0.0f;
            object->facingWanted = control.pendingDirection;
        }
    } else if (!ownTurn && object->model &&
               APICharacterSlotLength(static_cast<const APICharacterModel*>(object->model), ANIMSLOT_BACKFLIP) > 0.0f &&
               (control.action == -1 || control.action == 1) && stick > 0.0f &&
               ZeFAbs(static_cast<float>(ZeAngleDiff(wanted, object->facingWanted))) >= TURN_PAUSE_ANGLE) {
        control.turnPause = TURN_PAUSE_TIME;
        control.pendingDirection = static_cast<uint16_t>(wanted);
        pausing = true;
    }

    // The facing wanted: the stick's direction in plain movement (the actions' targets come with them).
    if (!ownTurn && !FacingKept(control) && !pausing && stick > 0.0f && control.action != 23 &&
        !(control.action == 0 && control.subState != 0 && control.subState != 5)) {
        if (object->moveLock) {
            ZeVec3 away;
            ZeVec3Sub(&away, &object->pos, &object->moveLock->pos);
            object->facingWanted = static_cast<uint16_t>(ZeAtan2Angle(away.x, away.z));
        } else {
            object->facingWanted = static_cast<uint16_t>(wanted);
        }
    }

    // The facing turns toward the wanted one.
    const float rate = control.action == 32 ? TURN_RATE : TURN_RATE * params.turnRate;
    object->facingNow = static_cast<uint16_t>(AngleSeek(object->facingNow, object->facingWanted, rate));
    object->yaw = static_cast<int16_t>(object->facingNow);

    // The rail speed (the lift of a hatch) and the acceleration.
    object->wantVelocity.y = control.action == ACTION_HATCH ? HatchRailSpeed(control) : 0.0f;
    float acceleration = params.acceleration;
    if (object->typeNumber == 60 && control.action == 27) acceleration = 10.0f;

    // The wanted horizontal velocity.
    ZeVec3 want{0.0f, 0.0f, 0.0f};
    if (object->push.x != 0.0f || object->push.z != 0.0f) {
        want = {object->push.x, 0.0f, object->push.z};
        object->push.x = object->push.z = 0.0f;
    } else if (control.action != 5 && AnimSpeedOf(object, object->anim.playSlot) > 0.0f && control.action > 0) {
        want = Along(object->facingWanted, AnimSpeedOf(object, object->anim.playSlot));
    } else if (control.action == 38 || control.action == 40) {
        want = Along(object->facingWanted, -1.2f);
    } else if (control.action == 16 && (object->stateFlags & GOS_PLAYER)) {
        want = Along(object->facingWanted, params.runSpeed);
    } else if (control.action <= 0 && control.subState == 0 && !(pad && (pad->padFlags & 0x2)) && stick > 0.0f) {
        want = Along(wanted, PlainSpeed(object, params, stick));
    }
    object->wantVelocity.x = want.x;
    object->wantVelocity.z = want.z;

    // The ground's grip.
    if (object->groundContact && object->groundKind < SURFACE_GROUND_KINDS) {
        const float factor = SurfaceGroundKind(object->groundKind).speed;
        if (factor != 1.0f) acceleration *= factor;
    }

    // A fall takes the wanted velocity away over its first second; a character sinking (fall state 2)
    // shakes its pad and splashes where it went in.
    if (control.fallState) {
        float keep = control.fallTime < 1.0f ? 1.0f - control.fallTime : 0.0f;
        if (control.fallState == 2) keep *= 0.5f;
        object->wantVelocity.x *= keep;
        object->wantVelocity.z *= keep;
        if (control.fallState == 2) {
            if (pad) PadRumble(pad->device, ZeRandFloat() * SINK_RUMBLE);
            const ZeVec3 splash = {object->at.x, object->surfaceY, object->at.z};
            DebrisEmitPerSecond(CreatureLevel.splashType, &splash, SPLASH_RATE, FrameTime);
        }
    }

    // Level 66's belt carries what stands on it while it runs and its lift (special slot 51) is up.
    if (CurrentLevel == BELT_LEVEL && (object->groundContact & 1) && object->groundKind < SURFACE_GROUND_KINDS &&
        (SurfaceGroundKind(object->groundKind).flags & SURFACEF_CONVEYOR) && ConveyorWord != CONVEYOR_STANDS &&
        BeltRunning())
        object->wantVelocity.x -= BELT_SPEED;

    // The velocity seeks the wanted one; after a slide the grip follows how far off the speed is.
    if ((control.frameFlags & 0x08) && object->groundContact) {
        const float current = ZeFSqrt(object->vel.x * object->vel.x + object->vel.z * object->vel.z);
        const float wantedSpeed =
            ZeFSqrt(object->wantVelocity.x * object->wantVelocity.x + object->wantVelocity.z * object->wantVelocity.z);
        const float target = MovementGripTarget(current, wantedSpeed);
        if (control.grip < target) {
            control.grip += GRIP_RATE * FrameTime;
            if (control.grip > target) control.grip = target;
        } else if (control.grip > target) {
            control.grip -= GRIP_RATE * FrameTime;
            if (control.grip < target) control.grip = target;
        }
        if (control.grip > 1.0f) acceleration *= control.grip;
    } else {
        control.grip = 1.0f;
    }
    // A hatch lifts the character at its rail speed.
    if (control.action == ACTION_HATCH) object->vel.y = object->wantVelocity.y;
    // The craft's own motion step moves their velocity.
    if (CharacterCraftMotion(object)) {
    } else if (object->ai.flags & AIF_ZERO_ACCELERATION) {
        // A character the scripts set to zero acceleration takes the wanted velocity at once.
        object->vel.x = object->wantVelocity.x;
        object->vel.z = object->wantVelocity.z;
    } else {
        MovementSeek(&object->vel, &object->wantVelocity, FrameTime, acceleration);
    }

    // The force aim comes with the force power.
    return control.forceObject ? control.forceAimAngle : 0;
}

namespace {

// The pad of a character the AI drives: the stick toward the move point (the move target while the
// traversal or the jump steering steers), at the movement mode's speed, never overshooting in a frame.
void AIPadWrite(GameObject* object) {
    CharacterPad* pad = object->controlPtr ? object->controlPtr->pad : nullptr;
    const AICharacter& ai = object->ai;
    if (!pad || !(ai.flags & AIF_INITIALISED)) return;
    if ((object->stateFlags & GOS_PLAYER) && !(object->stateFlags & GOS_SCRIPT_OVERRIDE)) return;
    const ZeVec3& aim = object->aiSteered ? ai.moveTarget : ai.movePoint;
    const float dx = aim.x - object->pos.x, dz = aim.z - object->pos.z;
    const float distance = ZeFSqrt(dx * dx + dz * dz);
    pad->stickAngle = static_cast<int16_t>(ZeAngleDiff(ZeAtan2Angle(dx, dz), GameCameraYaw()));
    if (distance < AI_AIM_STILL || object->moveLock) {
        pad->stick = 0.0f;
        return;
    }
    float speed = AICharacterModeSpeed(object);
    if (FrameTime > 0.0f && speed > distance / FrameTime) speed = distance / FrameTime;
    pad->stick = speed;
}

// Action 36 with a time (the zip-up ride, the AI's move to a point): straight to the zip-up point in the
// time left, without gravity, and still once there. Entered without a time (the big jump) the character
// flies from its launch velocity under the jump step's gravity; either way the landing ends the action.
void MoveToStep(GameObject* object) {
    CharacterControl& control = *object->controlPtr;
    if (control.action != ACTION_BIG_JUMP) return;
    if (control.jumpTimer <= 0.0f) {
        // A timed move has arrived: the character drops from the point (the landing ends the action).
        if (control.actionPhase == CHARACTER_MOVE_TO_PHASE) {
            object->vel = {0.0f, 0.0f, 0.0f};
            control.actionPhase = 0;
        }
        return;
    }
    const float left = control.jumpTimer > FrameTime ? control.jumpTimer : FrameTime;
    ZeVec3 way;
    ZeVec3Sub(&way, &control.zipUpPoint, &object->pos);
    if (left > 0.0f) ZeVec3Scale(&object->vel, &way, 1.0f / left);
    control.jumpTimer -= FrameTime;
    if (control.jumpTimer < 0.0f) control.jumpTimer = 0.0f;
}

}  // namespace

void CharacterMoveStep(GameObject* object) {
    if (!object || !object->controlPtr) return;
    AIPadWrite(object);
    MoveCharacter(0, 0, object);
    if (const ZeVec3* at = object->ai.lookAt)
        object->facingWanted = static_cast<uint16_t>(ZeAtan2Angle(at->x - object->pos.x, at->z - object->pos.z));
    MoveToStep(object);
}
