/*
 * Steers, moves, arms and sounds the characters that are craft: three control routines run once a
 * frame, each a fixed chain of small steps between ControlFrameBegin and ControlFrameEnd. The
 * steps pass data through the object itself, chiefly yaw, velocity, position and its control
 * record, so their order matters: the motion step aims along whatever yaw the turn step left.
 * Fighters hold their vertical velocity at zero and shoot, while race craft ride above the ground,
 * bank and take the race boost. The engine pitches are the one state kept here between frames;
 * CraftEnginePitchesFollow must run each frame for ControlRaceCraft to play a current value.
 */
#include "actors/craft.h"

#include <cmath>

#include "actors/charcontent.h"
#include "actors/chartypes.h"
#include "actors/combat/bolts.h"
#include "actors/combat/combat.h"
#include "actors/control.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "engine/render/zecamera.h"
#include "game/config/chartype.h"
#include "game/levels/race.h"
#include "game/objects/objectsounds.h"
#include "game/terrain/terraincollide.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"

namespace {

constexpr float FIGHTER_FIRE_INTERVAL = 0.3f;
// The rate is the share of the speed difference closed per 1/60 s, and K turns stick magnitude
// into target speed. With a steady stick, one second closes about 45% of the gap at 0.01 and about
// 78% at the race craft's 0.025, so fighters drift longer.
constexpr float FIGHTER_MOTION_RATE = 0.01f, FIGHTER_MOTION_K = 2.0f;
constexpr float RACE_MOTION_RATE = 0.025f, RACE_MOTION_K = 3.0f;
constexpr float RACE_TURNING_SCALE = 8.0f;
constexpr float CRAFT_BOLT_SPEED = 40.0f;  // a fighter's bolt, a second
constexpr float CRAFT_BOLT_LIFE = 1.0f;
constexpr int CRAFT_BOLT_TYPE = 1;  // the fighter craft's bolt: its own models and "FighterLaser"
constexpr float HOVER_HEIGHT = 0.5f;
constexpr float HOVER_PROBE_RANGE = 5.0f;
constexpr int FIGHTER_LEVEL_86 = 86;
constexpr uint8_t VEHICLE_MARK_PLAYER_CRAFT = 6;
constexpr float BEHIND_CAMERA_VOLUME = 0.7f;
constexpr float PITCH_RATE = 1.5f;  // a second

float s_pitch[2] = {1.0f, 1.0f};

bool Player(const GameObject* object) { return (object->stateFlags & GOS_PLAYER) != 0; }

// The control routines of the craft (a type row's handle: the routine's number plus 1).
bool CraftRoutine(uint32_t handle) { return handle == CONTROL_84_85 + 1u || handle == CONTROL_RACE_CRAFT + 1u; }

// The timed reaction's timer: the action ends when it runs out.
void TimedReactionStep(CharacterControl& control) {
    // Other actions pass through untouched, so the step can run every frame without ending
    // something it did not time.
    if (control.action != ACTION_TIMED) return;
    control.actionTime -= FrameTime;
    if (control.actionTime <= 0.0f) control.action = ACTION_NONE;
}

void ForceCandidate(GameObject* object) {
    if (Player(object)) CharacterForceUse(object, 0, 0, -1, 0);
}

// The way the craft faces and flies (its motion step's direction). Not the world matrix's z row: the
// matrix update turns a model half a turn before its yaw, so that row points out of the craft's tail.
ZeVec3 Forward(const GameObject* object) { return {ZeSin(object->yaw), 0.0f, ZeCos(object->yaw)}; }

// Whether the point lies behind the camera's plane.
bool BehindCamera(const ZeVec3& point) {
    // The sign of the offset's projection on the view direction decides; a point exactly on the
    // plane gives 0 and counts as in front.
    ZeVec3 eye, forward, offset;
    ZeCameraGetPos(&eye);
    ZeCameraGetForward(&forward);
    ZeVec3Sub(&offset, &point, &eye);
    return ZeVec3Dot(&offset, &forward) < 0.0f;
}

}  // namespace

int CraftParked(const GameObject* object) {
    return object && VehicleLevel && !Player(object) && object->partySlot < 2;
}

int CharacterTypeIsCraft(int type) {
    // The range test comes first because the number indexes the table directly; an out-of-range
    // type gives 0.
    return type >= 0 && type < CHARACTER_TYPE_COUNT && CraftRoutine(CharacterTypeTable[type].controlCallback);
}

int CharacterCraftMotion(const GameObject* object) {
    return object && object->type && CraftRoutine(object->type->controlCallback);
}

int CraftSteersItself(const GameObject* object) {
    // The stored handle is the routine number plus 1, since 0 means no routine. A true result
    // makes ControlRaceCraft turn the yaw itself and makes CraftMotionStep count only the forward
    // part of the stick.
    return object && object->type && Player(object) && object->type->controlCallback == CONTROL_RACE_CRAFT + 1u;
}

// A fresh press fires at once, whatever the timer says; holding fires again only once the timer
// has run out. Each shot restarts the timer and flips craftGun between 0 and 1, so shots alternate
// between two muzzles.
void CraftFireStep(GameObject* object, int pressed, int held, float interval) {
    CharacterControl& control = *object->controlPtr;
    // Counted down before the early return, so the wait also passes on frames without a shot.
    if (control.fireTimer > 0.0f) control.fireTimer -= FrameTime;
    if (!pressed && !(held && control.fireTimer <= 0.0f)) return;
    const CharacterParams& params = *object->type->params;
    int locator = params.weaponShootLocators[control.craftGun & 1];
    // A type with a single muzzle fires every shot from the first locator.
    if (locator == CHARACTER_LOCATOR_NONE) locator = params.weaponShootLocators[0];
    const ZeVec3 muzzle = CombatLocatorPoint(object, locator);
    const ZeVec3 forward = Forward(object);
    // The aim point is one unit along the heading, which has no vertical part, so bolts leave
    // level.
    const ZeVec3 ahead = {muzzle.x + forward.x, muzzle.y + forward.y, muzzle.z + forward.z};
    ZeMtx aim;
    CombatLookMatrix(&aim, &muzzle, &ahead);
    BoltFire(object, &muzzle, &aim, CRAFT_BOLT_SPEED, CRAFT_BOLT_LIFE, 0, 0, CRAFT_BOLT_TYPE, 0);
    control.fireTimer = interval;
    control.craftGun ^= 1;
}

void CraftFlyingStep(GameObject* object) {
    object->stateFlags |= GOS_FLYING_MOVE;
    object->vel.y = 0.0f;
}

void CraftMotionStep(GameObject* object, float rate, float k, float factor) {
    const CharacterPad* pad = object->controlPtr->pad;
    float stick = pad ? pad->stick : 0.0f;
    // Pushed straight ahead the stick keeps its full value, at 60 degrees half of it, and sideways
    // or backwards it gives 0. Such a craft therefore slows down instead of reversing.
    if (pad && CraftSteersItself(object)) stick *= std::fmax(0.0f, ZeCos(pad->stickAngle));
    const float speed = k * stick * factor;
    const ZeVec3 want = {ZeSin(object->yaw) * speed, 0.0f, ZeCos(object->yaw) * speed};
    // rate of the difference every 1/60 s, whatever the frame's length.
    const float share = 1.0f - std::pow(1.0f - rate, FrameTime * 60.0f);
    // Only the horizontal velocity is blended; height belongs to the flying or hover step.
    object->vel.x += (want.x - object->vel.x) * share;
    object->vel.z += (want.z - object->vel.z) * share;
}

float CraftTurningValue(const GameObject* object, float scale) { return object->controlPtr->stickX * scale; }

void CraftTurnStep(GameObject* object, float turning) {
    const float degrees = turning * CRAFT_TURN_RATE * FrameTime;
    // A full turn is 65536 units, so 90 degrees is 16384, and the narrowing cast wraps the yaw
    // past half a turn.
    object->yaw = static_cast<int16_t>(object->yaw + static_cast<int>(degrees * 65536.0f / 360.0f));
    // Both facings follow the yaw, so no leftover wanted facing pulls the craft back.
    object->facingNow = object->facingWanted = static_cast<uint16_t>(object->yaw);
}

void CraftHoverStep(GameObject* object) {
    const float ground = GroundProbe(&object->pos, nullptr, HOVER_PROBE_RANGE, -1);
    if (ground == TERRAIN_NO_GROUND) return;
    const float feet = object->pos.y + object->scale * object->bottomNow;
    object->pos.y += ground + HOVER_HEIGHT - feet;
    // Clears only downward speed, so falling does not build up against the hover height.
    if (object->vel.y < 0.0f) object->vel.y = 0.0f;
}

// Banks against the turn, reading the turning value as degrees: 8 gives a roll of -1456 units.
void CraftRollStep(GameObject* object, float turning) {
    object->roll = static_cast<int16_t>(-turning * 65536.0f / 360.0f);
}

// The sideways share of the stick shifts a base set by the boost. At boost 1.0 the base is 2.0,
// and a stick of 3 held fully sideways adds 0.03125. Without a pad the sine is 0 and the base
// alone remains.
float CraftEnginePitchTarget(const GameObject* craft) {
    const CharacterPad* pad = craft && craft->controlPtr ? craft->controlPtr->pad : nullptr;
    const float stick = pad ? pad->stick : 0.0f;
    const int angle = pad ? pad->stickAngle : 0;
    const float boost = RaceBoostValue();
    return (stick - 6.0f) * ZeFAbs(ZeSin(angle)) / -96.0f + (boost >= 1.1f ? 2.0f : boost + 1.0f);
}

void CraftEnginePitchesFollow() {
    for (int p = 0; p < 2; ++p) {
        const GameObject* craft = PlayerSlots[p];
        if (!craft || !craft->type || CharacterTypeExtraOf(craft->typeNumber)->vehicleMark != VEHICLE_MARK_PLAYER_CRAFT)
            continue;
        // Halving brings the resting target of 2.0 at boost 1.0 to a pitch of 1.0, the value the
        // reset sets.
        const float target = 0.5f * CraftEnginePitchTarget(craft);
        const float step = PITCH_RATE * FrameTime;
        // The clamp against the target prevents overshoot: at 1.5 a second, going from 1.0 to 1.3
        // takes 0.2 s.
        s_pitch[p] = s_pitch[p] < target ? std::fmin(s_pitch[p] + step, target) : std::fmax(s_pitch[p] - step, target);
    }
}

float CraftEnginePitch(int player) { return s_pitch[player == 0 ? 0 : 1]; }

void CraftEnginePitchesReset() { s_pitch[0] = s_pitch[1] = 1.0f; }

const char* CraftEngineSound(const GameObject* craft) {
    const CharacterContent& names = CharacterContentNames;
    switch (craft->typeNumber) {
        case 84:
        case 85: return CurrentLevel == FIGHTER_LEVEL_86 ? names.fighterEngine86 : names.fighterEngine;
        case 40: return names.craftEngine40;
        case 41:
        case 131: return names.craftEngine41;
        case 132: return names.craftEngine132;
        default: break;
    }
    // Reached only by types without a sound of their own above, so those keep theirs even with a
    // player aboard.
    if (Player(craft) && CharacterTypeExtraOf(craft->typeNumber)->vehicleMark == VEHICLE_MARK_PLAYER_CRAFT)
        return names.playerCraftEngine;
    return names.craftEngine;
}

void ControlFighterCraft(GameObject* object) {
    CharacterControl& control = *object->controlPtr;
    const CharacterPad* pad = control.pad;
    // Without a pad both masks are 0, so the craft never fires but still runs its motion step.
    const uint32_t pressed = pad ? pad->pressed : 0, held = pad ? pad->held : 0;
    ControlFrameBegin(object);
    CharacterSteer(object, 0, 0, 8.0f, 0);
    TimedReactionStep(control);
    CraftFireStep(object, (pressed & PAD_ACTION) != 0, (held & PAD_ACTION) != 0, FIGHTER_FIRE_INTERVAL);
    CraftFlyingStep(object);
    CraftMotionStep(object, FIGHTER_MOTION_RATE, FIGHTER_MOTION_K, 1.0f);
    if (Player(object)) {
        ForceCandidate(object);
        ObjectSounds.playLoop(CraftEngineSound(object), &object->at.x, 1.0f);
    }
    ControlFrameEnd(object);
}

void ControlRaceCraft(GameObject* object) {
    CharacterControl& control = *object->controlPtr;
    ControlFrameBegin(object);
    // Read before CharacterSteer writes the stick pair, so turn, steer and roll all share this one
    // value.
    const float turning = CraftTurningValue(object, RACE_TURNING_SCALE);
    // The cast drops the fraction: a stickX of 0.1 gives 0.8 and passes 0, while the turn and roll
    // steps still use 0.8.
    CharacterSteer(object, 0, static_cast<int>(turning), 8.0f, 0);
    if (CraftSteersItself(object)) CraftTurnStep(object, turning);
    TimedReactionStep(control);
    CraftHoverStep(object);
    CraftRollStep(object, turning);
    CraftMotionStep(object, RACE_MOTION_RATE, RACE_MOTION_K, Player(object) ? RaceBoostValue() : 1.0f);
    ForceCandidate(object);
    // The engine: a player's craft of mark 6 at its player's pitch; the others at full volume, 0.7 behind
    // the camera.
    const char* engine = CraftEngineSound(object);
    if (Player(object) && CharacterTypeExtraOf(object->typeNumber)->vehicleMark == VEHICLE_MARK_PLAYER_CRAFT)
        ObjectSounds.playLoop(engine, &object->at.x, CraftEnginePitch(object == PlayerSlots[0] ? 0 : 1));
    else if (BehindCamera(object->at))
        ObjectSounds.playNamedVolume(engine, &object->at.x, BEHIND_CAMERA_VOLUME);
    else
        ObjectSounds.playLoop(engine, &object->at.x, 1.0f);
    ControlFrameEnd(object);
}

void ControlForceCandidate(GameObject* object) {
    ControlFrameBegin(object);
    CharacterSteer(object, 0, 0, 8.0f, 0);
    ForceCandidate(object);
    if (object->typeNumber == 57 || object->typeNumber == 121) {
        const CharacterControl& control = *object->controlPtr;
        // The stick's length sets the volume, capped because a diagonal can exceed 1: 0.8 on both
        // axes gives about 1.13 and plays at 1.0. A centred stick starts no sound.
        const float level = std::fmin(1.0f, ZeFSqrt(control.stickX * control.stickX + control.stickY * control.stickY));
        if (level > 0.0f) ObjectSounds.playNamedVolume(CharacterContentNames.walkerMove, &object->at.x, level);
    }
    ControlFrameEnd(object);
}
