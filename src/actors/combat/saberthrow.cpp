// The saber throw: the throw step, the launch of the saber as a part, and its homing flight past its
// target to the point where the thrower catches it again.
#include "actors/animslot.h"
#include "actors/combat/animevents.h"
#include "actors/combat/combat.h"
#include "actors/combat/melee.h"
#include "actors/combat/thrown.h"
#include "actors/control.h"
#include "actors/creaturedraw.h"
#include "actors/gameobject.h"
#include "actors/parts/effects.h"
#include "actors/parts/parts.h"
#include "engine/core/zemath.h"
#include "engine/core/zerand.h"
#include "engine/scene/apiobject.h"
#include "engine/scene/rtl.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"

namespace {

// Turns a throw press into a saber that flies as a part. SaberThrowUpdate runs once a frame: it
// either launches at once or starts a timed action and waits for the throw animation's event frame
// before calling SaberLaunch. SaberLaunch picks a target and spawns the part with the callbacks
// below, which from then on work on the part alone. ThrownSaberMotion steers it to the target,
// then hands over to StartReturn, which sets a point beyond the target and a matching lifetime.
// The throw's own timers and its launched mark live in the character's control data, so one
// character has one throw under way at a time.
constexpr int THROW_SLOT = ANIMSLOT_IDLEFIRE, THROW_SLOT_SECOND = ANIMSLOT_THRUSTERFIREBLASTER;
constexpr float AHEAD = 10.0f;     // the saber flies this far ahead without a target
constexpr float AIM_ABOVE = 0.5f;  // above the target's contact position
constexpr float HOMING_PITCH = 1.0f, HOMING_YAW = 4.0f, RETURN_TURN = 8.0f;
constexpr float SPIN_RATE = 60000.0f;  // roll, angle steps a second
constexpr float SCALE_IN = 0.2f;       // seconds the saber grows in
constexpr float RETURN_REACH = 5.0f;   // the return point lies this many offsets beyond the target
constexpr float TRAIL_RATE = 1.0f;     // light particles a second while returning
constexpr int TRAIL_KIND = 10;
constexpr int QUARTER_TURN = 16384;
const ZeVec3 CATCH_LIGHT_COLOUR = {0.6f, 0.8f, 1.0f};
constexpr float CATCH_LIGHT_INNER = 0.5f, CATCH_LIGHT_OUTER = 2.0f;

// The angles that look from a point along an offset.
void AnglesOf(const ZeVec3& offset, int* pitch, int* yaw) {
    // The pitch is taken against the horizontal distance and negated: a point above gives a
    // negative pitch, which the velocity step in ThrownSaberMotion turns back into upward speed.
    const float horizontal = ZeFSqrt(offset.x * offset.x + offset.z * offset.z);
    *pitch = -static_cast<int>(ZeAtan2Angle(offset.y, horizontal));
    *yaw = ZeAtan2Angle(offset.x, offset.z);
}

// Draws the thrower's weapon pieces at the part (the part has no model of its own).
int ThrownSaberDraw(Part* part) {
    // Without a thrower there are no weapon pieces to borrow, so nothing is drawn. The pieces
    // array holds six entries and its size is not passed on, so a character may not have more
    // weapon pieces than that.
    if (!part->thrower) return 0;
    int pieces[6];
    const int count = CharacterWeaponPieces(part->thrower, 0, pieces);
    for (int p = 0; p < count; ++p) GameSpecialSlotDraw(pieces[p], &part->matrix);
    return 0;
}

// Ends the homing: the offset from saber to target is carried on five times from the current
// position, so the saber passes through the target. With an offset of (0.2, 0, 0.4) the point lies
// (1, 0, 2) away, about 2.24 units, which at a speed of 10 takes 0.22 s.
void StartReturn(Part* part, const ZeVec3& offset) {
    const ZeVec3 position = PartPosition(part);
    part->returning = 1;
    part->target = nullptr;
    part->returnPoint = {position.x + offset.x * RETURN_REACH, position.y + offset.y * RETURN_REACH,
                         position.z + offset.z * RETURN_REACH};
    part->flightTime = ZeVec3Dist(&part->returnPoint, &position, nullptr) / GameCombatTuning.saberSpeed;
    // The life is cut to the flight time, so the part ends about when it arrives. A zero offset
    // gives no flight time and gets one frame instead.
    part->lifeLeft = part->flightTime > 0.0f ? part->flightTime : FrameTime;
}

}  // namespace

void SaberLaunch(GameObject* object, int mode) {
    if (!object || !object->controlPtr || !object->type) return;
    const ZeVec3 start = CombatLocatorPoint(object, object->type->params->weaponLocators[0]);
    GameObject* target = CombatLive(object->shotTarget) ? object->shotTarget : nullptr;
    // Only characters that are not players fall back on their AI opponent. A player without a live
    // shot target throws straight ahead along the yaw, level with the weapon.
    if (!target && !(object->stateFlags & GOS_PLAYER) && CombatLive(object->ai.opponent)) target = object->ai.opponent;
    const ZeVec3 aimed =
        target ? ZeVec3{target->at.x, target->at.y + AIM_ABOVE, target->at.z}
               : ZeVec3{start.x + ZeSin(object->yaw) * AHEAD, start.y, start.z + ZeCos(object->yaw) * AHEAD};
    ZeVec3 offset;
    ZeVec3Sub(&offset, &aimed, &start);
    int pitch = 0, yaw = 0;
    AnglesOf(offset, &pitch, &yaw);
    ZeMtx matrix;
    ZeMtxIdentity(&matrix);
    ZeMtxTranslate(&matrix, &start);
    const ZeVec3 still = {0.0f, 0.0f, 0.0f};
    PartSpawnDesc desc = PartSpawnTemplate;
    desc.matrix = &matrix;
    // The part starts without speed because ThrownSaberMotion sets both its velocity and its
    // matrix on each call.
    desc.velocity = &still;
    desc.gravity = 0.0f;
    desc.flags = PARTF_COLLIDE_CHARACTERS | PARTF_DAMAGE_CHARACTERS | PARTF_NO_BOUNCE | PARTF_SLOT_KEPT;
    desc.callbacks.move = ThrownSaberMotion;
    desc.callbacks.charCollision = ThrownPieceHitTest;
    desc.callbacks.impact = ThrownSaberRelease;
    desc.callbacks.kill = ThrownSaberEnd;
    desc.callbacks.draw = ThrownSaberDraw;
    Part* part = PartSpawn(&desc);
    if (!part) return;  // no slot: no saber flies
    part->thrower = object;
    part->damage = 1;
    part->target = target;
    // This field serves twice: on the way out it holds the point aimed at, used when there is no
    // target or the target dies, and StartReturn later overwrites it with the point beyond.
    part->returnPoint = aimed;
    part->returning = 0;
    // Angles wrap at 65536 steps, so cutting them to 16 bits keeps the direction: 40000 is stored
    // as -25536, the same angle.
    part->pitch = static_cast<int16_t>(pitch);
    part->yaw = static_cast<int16_t>(yaw);
    part->roll = 0;
    (void)mode;  // the launch modes differ only in when the throw step calls this
}

void ThrownSaberMotion(Part* part, float dt) {
    // Checked before any use of the target, so a saber whose target dies in flight heads on to the
    // point aimed at when it was launched.
    if (part->target && !CombatLive(part->target)) part->target = nullptr;
    const ZeVec3 position = PartPosition(part);
    int pitch = part->pitch, yaw = part->yaw;
    if (!part->returning) {
        const ZeVec3 aimed = part->target
                                 ? ZeVec3{part->target->at.x, part->target->at.y + AIM_ABOVE, part->target->at.z}
                                 : part->returnPoint;
        ZeVec3 offset;
        ZeVec3Sub(&offset, &aimed, &position);
        int wantPitch = 0, wantYaw = 0;
        AnglesOf(offset, &wantPitch, &wantYaw);
        pitch = AngleSeek(pitch, wantPitch, HOMING_PITCH);
        yaw = AngleSeek(yaw, wantYaw, HOMING_YAW);
        // Only the horizontal distance counts, so a target well above or below still starts the
        // return. This frame keeps the angles just worked out; steering to the new point begins
        // with the next call.
        if (ZeFSqrt(offset.x * offset.x + offset.z * offset.z) < GameCombatTuning.catchDistance)
            StartReturn(part, offset);
    } else {
        ZeVec3 offset;
        ZeVec3Sub(&offset, &part->returnPoint, &position);
        int wantPitch = 0, wantYaw = 0;
        AnglesOf(offset, &wantPitch, &wantYaw);
        pitch = AngleSeek(pitch, wantPitch, RETURN_TURN);
        yaw = AngleSeek(yaw, wantYaw, RETURN_TURN);
    }
    part->pitch = static_cast<int16_t>(pitch);
    part->yaw = static_cast<int16_t>(yaw);
    // At 60 frames a second this adds 1000 steps a frame, a little under one full turn a second;
    // the 16-bit cast wraps the roll.
    part->roll = static_cast<int16_t>(part->roll + static_cast<int>(SPIN_RATE * dt));

    // The velocity: the saber speed along the pitch, then the yaw.
    const float speed = GameCombatTuning.saberSpeed;
    const ZeVec3 forward = {0.0f, 0.0f, speed};
    ZeVec3 pitched, velocity;
    ZeVec3 turned = forward;
    const float cp = ZeCos(pitch), sp = ZeSin(pitch);
    // The pitch has to be applied before the yaw. A pitch of -8192, an eighth of a turn, gives
    // 0.71 of the speed upward and 0.71 forward, and the yaw then swings the forward share round.
    pitched = {turned.x, -turned.z * sp, turned.z * cp};
    ZeVec3RotateY(&velocity, &pitched, yaw);
    part->velocity = velocity;
    const ZeVec3 moved = {position.x + velocity.x * dt, position.y + velocity.y * dt, position.z + velocity.z * dt};

    // The matrix: pitch (and a quarter turn), yaw and roll at the position, grown in over its first moments.
    ZeMtx matrix;
    const int angles[3] = {pitch + QUARTER_TURN, yaw, part->roll};
    ZeMtxFromAngles(&matrix, angles);
    if (part->age < SCALE_IN) {
        // The scale rises from 0 at launch to full size at 0.2 s; at an age of 0.05 s the saber is
        // drawn at a quarter of its size.
        const float s = part->age / SCALE_IN;
        const ZeVec3 scale = {s, s, s};
        ZeMtxPreScale(&matrix, &scale);
    }
    ZeMtxTranslate(&matrix, &moved);
    part->matrix = matrix;

    if (part->returning) {
        const int count = APICharacterEventCount(TRAIL_RATE, 0x800000, dt, ZeRandFloat());
        ZeMtx behind;
        // Negating the pitch and adding half a turn to the yaw gives the exact reverse of the
        // flight direction, so the particles are oriented backwards.
        const int back[3] = {-pitch, yaw + 32768, 0};
        ZeMtxFromAngles(&behind, back);
        for (int i = 0; i < count; ++i) EffectParticleSpawn(TRAIL_KIND, &moved, &behind, 0.0f, 0.0f);
    }
}

void ThrownSaberRelease(Part* part) {
    part->flags |= PARTF_ROTATE_RANDOMLY;
    part->flags &= ~PARTF_IGNORE_CREATURE;
    PartKill(part, 0);
}

// The way the part ended is ignored, so the light shows for each of them. The rumble needs a
// thrower whose object is still in use.
void ThrownSaberEnd(Part* part, int) {
    const ZeVec3 position = PartPosition(part);
    RtlFrameLightAdd(&position, &CATCH_LIGHT_COLOUR, CATCH_LIGHT_INNER, CATCH_LIGHT_OUTER);
    if (part->thrower && (part->thrower->stateFlags & GOS_USED)) PadRumble(CombatDevice(part->thrower), 0.7f);
}

void SaberThrowUpdate(GameObject* object, int throwPressed, int, int, int throwKind, int) {
    if (!object || !object->controlPtr) return;
    CharacterControl& control = *object->controlPtr;
    // Runs down during the throw action as well, in step with throwTimeLeft.
    if (control.throwCooldown > 0.0f) control.throwCooldown -= FrameTime;
    if (control.action == ACTION_SABER_THROW) {
        const float launchFrame = MeleeEventFrame(object, control.throwSlot, 1);
        // Events at frame 1 or earlier were already served when the action began, so only later
        // ones are awaited here. The slot must match because the frame time belongs to whichever
        // animation is playing.
        if (!control.launched && launchFrame > 1.0f && object->anim.playSlot == control.throwSlot &&
            object->anim.fallbackTime >= launchFrame) {
            SaberLaunch(object, 3);
            control.launched = 1;
        }
        control.throwTimeLeft -= FrameTime;
        // The action ends by its timer alone, whether or not the saber has left.
        if (control.throwTimeLeft <= 0.0f) control.action = ACTION_NONE;
        return;
    }
    if (!throwPressed || !control.weaponOut || control.throwCooldown > 0.0f || CombatWeaponClass(object) != 6 ||
        !CombatLive(object))
        return;
    control.throwSlot = static_cast<int16_t>(throwKind == 2 ? THROW_SLOT_SECOND : THROW_SLOT);
    // The cooldown is the whole length of the throw animation and is set before the cases below,
    // so it also runs when none of them throws.
    control.throwCooldown = MeleeSlotSeconds(object, control.throwSlot);
    const int type = object->typeNumber, slot = object->anim.playSlot;
    const bool robotRun = (type == 2 || type == 63 || type == 64 || type == 65) && slot == ANIMSLOT_RUN;
    const bool atOnce =
        robotRun || ((slot == ANIMSLOT_RUNGUNOUT || slot == ANIMSLOT_JUMP) && MeleeSlotHas(object, slot));
    if (type == 62 && slot == ANIMSLOT_RUNGUNOUT) {
        // its run with the gun out throws nothing
    } else if (atOnce) {
        // These animations keep playing instead of giving way to a throw animation: the character
        // stops dead and the saber leaves in the same frame, without an action to wait for.
        object->vel.x = object->vel.z = 0.0f;
        SaberLaunch(object, 1);
    } else if (control.throwCooldown - GameCombatTuning.throwLead > 0.0f) {
        control.action = ACTION_SABER_THROW;
        control.actionSlot = control.throwSlot;
        // With an animation of 1.0 s and a lead of 0.2 s the action lasts 0.8 s, and the next
        // throw has to wait the other 0.2 s. An animation no longer than the lead starts no
        // action.
        control.throwTimeLeft = control.throwCooldown - GameCombatTuning.throwLead;
        CharacterAnimPlay(&object->anim, -1);
        control.launched = 0;
        // The waiting branch above skips events this early, so the saber has to leave now; the
        // launched mark prevents a second one.
        if (MeleeEventFrame(object, control.throwSlot, 1) <= 1.0f) {
            SaberLaunch(object, 1);
            control.launched = 1;
        }
    }
    // Replaces the cooldown with a random 0.7 to 1.0 s. It comes last because the action's length
    // was derived from the animation's own time.
    if (type == 60) control.throwCooldown = 0.7f + 0.3f * static_cast<float>(GameRand()) / 65535.0f;
}
