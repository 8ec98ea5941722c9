// Melee combat: the combo, deflection and counters, the raised arm, the lunge, the weapon's draw and the
// blaster step.
#include "actors/combat/melee.h"

#include "actors/animslot.h"
#include "actors/combat/animevents.h"
#include "actors/combat/bolts.h"
#include "actors/combat/combat.h"
#include "actors/control.h"
#include "actors/gameobject.h"
#include "actors/parts/parts.h"
#include "actors/targets.h"
#include "engine/core/zemath.h"
#include "frontend/audio/gamesounds.h"
#include "game/objects/objectsounds.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

namespace {

// Runs one character's melee as a state machine kept in its CharacterControl, where action picks
// the step that runs in a frame. UpdateMeleeAttack starts attacks and carries the combo and the
// lunge, while MeleeBlockUpdate looks for threats and times the deflection and the recovery. The
// two meet in the threat pointers: MeleeBlockUpdate fills them, and a press or an open combo
// window reads them to choose a counter over a blow. Drawing and putting away only begin in the
// melee code; CharacterWeaponStep has to run each frame to finish them. The ranged step at the end
// shares the control block but not the combo state.
constexpr const char* SWING_SOUND = "SaberMove01";
constexpr const char* COMBO_SOUND = "ComboSaber2";
constexpr const char* COMBO_FINISH_SOUND = "ComboSaber3";  // the strong third hit's further sound
// Seconds after a first or second swing's clip has ended in which a press still chains the next
// hit; at 60 frames a second that is about 12 frames.
constexpr float COMBO_WINDOW = 0.2f;
constexpr float LATE_MARK = 0.1f;  // seconds before the attack's end that a press is kept for
constexpr float RECOVERY_TIME = 0.3f;
constexpr float FACE_RANGE = 2.0f;  // the attack start turns to an opponent this near
constexpr float HIT_REACH = 0.8f;   // beyond both radii
constexpr float HIT_HEIGHT = 1.0f;
constexpr float HIT_CONE = 0.5f;        // cos 60 degrees
constexpr float THREAT_TIME = 0.3f;     // bolts and parts arriving within it are threats
constexpr float THREAT_REACH = 0.5f;    // beyond the radius
// Wider than HIT_REACH, so an attacker counts as a threat slightly before its blow can land.
constexpr float ATTACKER_REACH = 1.0f;  // beyond both radii
constexpr float DEFLECT_TIME = 0.3f;
constexpr float COUNTER_TIME = 0.1f;
constexpr float DEFLECT_REPEAT = 0.2f;
constexpr float DRAW_TIME = 0.3f;  // the weapon's draw without an animation
constexpr int HUB_LEVEL = 123;
constexpr int LUNGE_TYPE = 8, LUNGE_SLOT = 60;
constexpr int COUNTER_SLOT = ANIMSLOT_SWIPEBEHIND;
// The two swing sets. A slot is the base plus a variant of 1 to 7, so the left set spans 51 to 57
// and the right set 59 to 65 without overlap.
constexpr int BASE_LEFT = 50, BASE_RIGHT = 58;

CharacterControl& Control(GameObject* object) { return *object->controlPtr; }

void Swing(GameObject* object) { ObjectSounds.playByName(SWING_SOUND, &object->at.x); }

void Rumble(GameObject* object, float strength) { PadRumble(CombatDevice(object), strength); }

// Yaw 0 looks along +z. FaceToward passes x before z to the arctangent to match this convention,
// and both must change together.
ZeVec3 Facing(const GameObject* object) { return {ZeSin(object->yaw), 0.0f, ZeCos(object->yaw)}; }

float HorizontalDistance(const GameObject* a, const GameObject* b) {
    const float dx = b->pos.x - a->pos.x, dz = b->pos.z - a->pos.z;
    return ZeFSqrt(dx * dx + dz * dz);
}

// Sets the wanted facing only; the yaw that Facing and the hit cone read is not changed here.
void FaceToward(GameObject* object, const GameObject* other) {
    object->facingWanted =
        static_cast<uint16_t>(ZeAtan2Angle(other->pos.x - object->pos.x, other->pos.z - object->pos.z));
}

// The closest approach within THREAT_TIME of something at position moving at velocity to point. -> its
// squared distance.
float ApproachSq(const ZeVec3& position, const ZeVec3& velocity, const ZeVec3& point) {
    ZeVec3 end;
    ZeVec3Scale(&end, &velocity, THREAT_TIME);
    ZeVec3Add(&end, &end, &position);
    return ZeSegmentDistSqr(&position, &end, &point);
}

bool HasBlockSlots(const GameObject* object) {
    return MeleeSlotHas(object, ANIMSLOT_BLOCK1) || MeleeSlotHas(object, ANIMSLOT_BLOCK2) ||
           MeleeSlotHas(object, ANIMSLOT_BLOCK3);
}

// Recovery counts as blocking too, so a character coming out of a combo or a deflection still
// turns frontal blows aside in MeleeHit.
bool Blocking(const GameObject* object) {
    const int action = object->controlPtr ? object->controlPtr->action : -1;
    return action == ACTION_DEFLECT || action == ACTION_RECOVERY;
}

// Threats: a bolt of another side, a melee attacker facing the character, a thrown part that hurts.
Bolt* IncomingBolt(const GameObject* object) {
    if (!HasBlockSlots(object)) return nullptr;
    const float reach = object->radius + THREAT_REACH;
    for (int b = 0; b < BOLT_POOL_SIZE; ++b) {
        Bolt* bolt = &BoltPool()[b];
        if (!bolt->active || bolt->shooter == object) continue;
        if (bolt->shooter && !CombatOpponents(bolt->shooter, object)) continue;
        if (ApproachSq(bolt->position, bolt->velocity, object->at) < reach * reach) return bolt;
    }
    return nullptr;
}

GameObject* MeleeAttacker(const GameObject* object) {
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* other = &GameObjectTable[i];
        if (!CombatLive(other) || !other->controlPtr || other->controlPtr->action != ACTION_MELEE) continue;
        if (!CombatOpponents(other, object)) continue;
        if (HorizontalDistance(other, object) >= other->radius + object->radius + ATTACKER_REACH) continue;
        const ZeVec3 facing = Facing(other);
        // The dot product is positive only when the character lies in the attacker's front half;
        // one exactly to the side or behind is not threatened.
        if (facing.x * (object->pos.x - other->pos.x) + facing.z * (object->pos.z - other->pos.z) <= 0.0f) continue;
        return other;
    }
    return nullptr;
}

// Limited to players and characters flagged for it. A part with no thrower threatens anyone in its
// path, while one thrown by the character or by a non-opponent is passed over.
Part* ThirdThreat(const GameObject* object) {
    if (!(object->stateFlags & GOS_PLAYER) && !(object->flagsB & GOB_DEFLECTS_PARTS)) return nullptr;
    const float reach = object->radius + THREAT_REACH;
    Part* pool = PartPool();
    for (int p = 0; p < PART_POOL_SIZE; ++p) {
        Part* part = &pool[p];
        if (!(part->state & PARTS_ALIVE) || !(part->flags & PARTF_DAMAGE_CHARACTERS)) continue;
        if (part->thrower == object || (part->thrower && !CombatOpponents(part->thrower, object))) continue;
        if (ApproachSq(PartPosition(part), part->velocity, object->at) < reach * reach) return part;
    }
    return nullptr;
}

bool HasThreat(const CharacterControl& control) {
    return control.incomingBolt || control.meleeAttacker || control.thirdThreat;
}

// Drops the handled threats that are gone: bolts no longer active, characters out of play, parts dead.
void ThreatsValidate(CharacterControl& control) {
    if (control.deflectedBolt && !control.deflectedBolt->active) control.deflectedBolt = nullptr;
    if (control.counteredAttacker && !CombatLive(control.counteredAttacker)) control.counteredAttacker = nullptr;
    if (control.thirdTarget && !(control.thirdTarget->state & PARTS_ALIVE)) control.thirdTarget = nullptr;
}

// The deflect animation: the counter against a melee attacker, else one of the model's block slots.
void DeflectAnimate(GameObject* object) {
    CharacterControl& control = Control(object);
    if (control.counteredAttacker && MeleeSlotHas(object, COUNTER_SLOT)) {
        control.forcedMoveSlot = COUNTER_SLOT;
    } else {
        int slots[3], count = 0;
        for (int slot = ANIMSLOT_BLOCK1; slot <= ANIMSLOT_BLOCK3; ++slot)
            if (MeleeSlotHas(object, slot)) slots[count++] = slot;
        // Picks evenly among the block slots the model really has; with none the forced slot
        // becomes -1.
        control.forcedMoveSlot = count ? static_cast<int16_t>(slots[GameRand() % count]) : -1;
    }
    // The chosen slot can be the one already playing, for example on a second deflection in a row.
    // Playing -1 first keeps the repeat from being a request for the slot that is already in
    // place.
    if (object->anim.playSlot == control.forcedMoveSlot) CharacterAnimPlay(&object->anim, -1);
}

// Sets the action to none before the optional recovery, since MeleeRecoveryStrike puts its own
// action in place. A caller that wants another follow-up state, such as the lunge, must likewise
// set it after this call.
void AttackEnd(GameObject* object, int recovery) {
    CharacterControl& control = Control(object);
    control.action = ACTION_NONE;
    control.attackEnded = 1;
    control.bladeLit &= static_cast<uint8_t>(~(BLADE_SHOWS | BLADE_TRAILS));
    if (recovery) MeleeRecoveryStrike(object);
}

// Lands a swing's blow at most once. The latch in hitEvents lasts until HitBytesClear at the next
// swing, while hitFired is cleared at the start of each UpdateMeleeAttack and so marks just the
// frame of the hit.
void HitOnce(GameObject* object, int kind) {
    CharacterControl& control = Control(object);
    if (control.hitEvents[COMBAT_EVENT_FIRST_HIT]) return;
    control.hitEvents[COMBAT_EVENT_FIRST_HIT] = 1;
    control.hitFired = 1;
    MeleeHit(object, kind);
}

// The attack's events against its animation time, and a press: a late one is kept for the window, an
// early one costs the strong variant.
void EventsTest(GameObject* object, int pressed) {
    CharacterControl& control = Control(object);
    const MeleeClip clip = MeleeClipOf(object, control.attackSlot);
    const float first = MeleeEventTime(object, control.attackSlot, 1);
    // Variant 3, the strong second hit, deals damage kind 2; the other variants deal kind 1 here.
    if (first > 0.0f && clip.time >= first) HitOnce(object, control.variant == 3 ? 2 : 1);
    const float second = MeleeEventTime(object, control.attackSlot, 2);
    if (second > 0.0f && clip.time >= second) control.hitEvents[COMBAT_EVENT_SECOND] = 1;
    const float end = MeleeEventTime(object, control.attackSlot, 3);
    if (end > 0.0f && clip.time >= end) control.hitEvents[COMBAT_EVENT_END] = 1;
    if (clip.shown && clip.left < LATE_MARK) control.hitEvents[COMBAT_EVENT_LATE] = 1;
    // The late mark is set just above, so a press in the very frame that crosses it is already
    // kept. With 0.3 s left a press clears the stance bit and makes the next hit a plain one; with
    // 0.05 s left it is stored and chains as soon as the window opens. Once one is stored, further
    // presses change nothing.
    if (pressed && !control.pendingPress) {
        if (control.hitEvents[COMBAT_EVENT_LATE])
            control.pendingPress = 1;
        else
            control.frameFlags &= static_cast<uint8_t>(~CTLF_STANCE);
    }
}

void HitBytesClear(CharacterControl& control) {
    control.queued = 0;
    control.pendingPress = 0;
    for (uint8_t& event : control.hitEvents) event = 0;
    control.attackEnded = 0;
}

// The next hit of the combo: the stage and the variant by the stance bit.
void ComboNext(GameObject* object) {
    CharacterControl& control = Control(object);
    MeleeAttackStart(object, 1.0f, 1, 0);
    Swing(object);
    const bool strong = control.frameFlags & CTLF_STANCE;
    const bool type113 = object->typeNumber == 113;
    if (control.comboStage == 0) {
        control.comboStage = 1;
        if (type113) {
            control.variant = 2;
        } else if (strong) {
            control.variant = 3;
            Rumble(object, 0.5f);
            ObjectSounds.playByName(COMBO_SOUND, &object->at.x);
        } else {
            control.variant = 2;
            Rumble(object, 0.35f);
        }
    } else {
        control.comboStage = 2;
        Rumble(object, 0.35f);
        // Read before the variant is overwritten below, because the third hit depends on which
        // second hit came before it.
        const bool afterThree = control.variant == 3;
        if (type113) {
            control.variant = 4;
        } else if (strong) {
            control.variant = afterThree ? 7 : 5;
            if (afterThree) {
                Rumble(object, 0.6f);
                ObjectSounds.playByName(COMBO_FINISH_SOUND, &object->at.x);
            }
        } else {
            control.variant = afterThree ? 6 : 4;
        }
    }
    control.attackSlot = static_cast<int16_t>(control.baseSlot + control.variant);
    // Each swing starts out strong again, and an early press during it takes that away. The bit
    // was read into strong above, so setting it here affects only the following hit.
    control.frameFlags |= CTLF_STANCE;
    HitBytesClear(control);
    control.comboWindow = 0.0f;
}

// On the ground, actions from -1 to 4 other than 0 permit an attack. In the air only the free case
// does: the air attack enabled, the move action, and neither a bolt nor a melee attacker incoming.
bool AttackAllowed(GameObject* object) {
    CharacterControl& control = Control(object);
    if (!control.weaponOut || control.drawState == 2 || CombatWeaponClass(object) != 6 ||
        (control.frameFlags & CTLF_NO_ATTACK))
        return false;
    const bool free =
        control.airAttack && control.action == ACTION_MOVE && !control.incomingBolt && !control.meleeAttacker;
    if (!object->groundContact) return free;
    return free || (control.action >= -1 && control.action <= 4 && control.action != 0);
}

void AttackStart(GameObject* object) {
    CharacterControl& control = Control(object);
    // With the weapon put away the press is spent on drawing it, and a further press is needed to
    // strike.
    if (!control.weaponOut && control.drawState != 2) {
        MeleeWeaponDraw(object);
        return;
    }
    if (!AttackAllowed(object)) return;
    // A threat turns the press into a deflection or counter. This stands before the mayAttack
    // test, so a character that may not attack can still defend itself.
    if (HasThreat(control)) {
        MeleeCounterStart(object);
        return;
    }
    const bool mayAttack = (object->stateFlags & GOS_PLAYER) ||
                           (object->type && (object->type->flags & CHARF_BADDIE)) || (object->flagsA & GOA_ATTACKS) ||
                           (WorldInfo && WorldInfo->levelNumber == HUB_LEVEL);
    if (!mayAttack) return;
    MeleeAttackStart(object, 1.0f, 1, 0);
    control.action = ACTION_MELEE;
    control.comboWindow = 0.0f;
    control.comboStage = 0;
    // Forcing the toggle to 1 makes the next line flip it to 0, so these two types start from the
    // left set every time. Others alternate: 0 becomes 1 and gives slot 59, the next attack gives
    // slot 51.
    if (object->typeNumber == 113 || object->typeNumber == 6) control.stanceToggle = 1;
    control.stanceToggle = control.stanceToggle ? 0 : 1;
    control.baseSlot = control.stanceToggle ? BASE_RIGHT : BASE_LEFT;
    control.variant = 1;
    control.attackSlot = static_cast<int16_t>(control.baseSlot + 1);
    control.weaponOut = 1;
    control.weaponScale = 1.0f;
    HitBytesClear(control);
    control.frameFlags |= CTLF_STANCE;
    // Drops any vertical speed, so an attack begun in the air starts without the rise or fall of
    // the jump.
    object->vel.y = 0.0f;
    Swing(object);
    // A model without this swing leaves the melee action at once, without recovery.
    if (!MeleeSlotHas(object, control.attackSlot)) AttackEnd(object, 0);
}

// Works in two phases. While queued is 0 the clip plays and its events are tested; when a first or
// second swing ends, queued becomes 1 and the window runs until a press chains the next hit or the
// time is up. The third swing opens no window and ends the attack directly.
void ComboStep(GameObject* object, int pressed, int recoveryAfterWindow, int counterInWindow, int recoveryAfterLast) {
    CharacterControl& control = Control(object);
    object->flagsA |= GOA_MOVING;
    const MeleeClip clip = MeleeClipOf(object, control.attackSlot);
    if (!control.queued) {
        if (!clip.shown) {
            EventsTest(object, pressed);
            control.bladeLit |= BLADE_SHOWS | BLADE_TRAILS;
        } else if (control.comboStage < 2 && clip.atEnd) {
            control.queued = 1;
            control.comboWindow = COMBO_WINDOW;
            control.bladeLit |= BLADE_TRAILS;
            // Fallback for a clip whose hit event never came: the blow lands at the end of the
            // clip. HitOnce does nothing if it has landed already.
            HitOnce(object, 1);
        } else {
            EventsTest(object, pressed);
            const float end = MeleeEventTime(object, control.attackSlot, 3);
            const bool ends = clip.atEnd || (end > 0.0f && clip.left < end);
            if (ends) control.attackEnded = 1;
            if ((control.hitEvents[COMBAT_EVENT_END] && clip.time <= 0.0f) || ends) HitOnce(object, 1);
            if (control.hitFired) Rumble(object, control.variant == 7 ? 0.7f : 0.35f);
            if (ends) AttackEnd(object, recoveryAfterLast);
        }
        return;
    }
    if (control.comboStage >= 2 || (!pressed && !control.pendingPress)) {
        control.comboWindow -= FrameTime;
        if (control.comboWindow <= 0.0f) {
            const float lunge = MeleeEventTime(object, LUNGE_SLOT, 4);
            // Slot 60 is the right base 58 plus variant 2, the plain second hit. For type 8 an
            // unanswered window after that hit becomes a lunge, provided the slot gives a duration
            // above zero.
            if (object->typeNumber == LUNGE_TYPE && control.attackSlot == LUNGE_SLOT && lunge > 0.0f) {
                AttackEnd(object, 0);
                control.action = ACTION_LUNGE;
                // The direction is fixed here, so turning during the lunge does not bend its path.
                control.lungeYaw = object->yaw;
                control.lungeTime = 0.0f;
                control.lungeDuration = lunge;
                control.lungeFlag = 1;
            } else {
                AttackEnd(object, recoveryAfterWindow);
            }
        } else if (control.comboStage < 2 && counterInWindow && MeleeSlotHas(object, COUNTER_SLOT) &&
                   HasThreat(control)) {
            MeleeAttackStart(object, 1.0f, 0, 1);
            MeleeCounterStart(object);
        }
        return;
    }
    ComboNext(object);
}

void LungeStep(GameObject* object) {
    CharacterControl& control = Control(object);
    control.lungeTime += FrameTime;
    if (control.lungeTime >= control.lungeDuration) {
        control.action = ACTION_NONE;
        control.lungeFlag = 0;
        return;
    }
    const float speed = object->type ? object->type->params->lungeSpeed : 0.0f;
    object->vel.x = ZeSin(control.lungeYaw) * speed;
    object->vel.z = ZeCos(control.lungeYaw) * speed;
}

}  // namespace

// Turns the character to its target and stores level as the weapon's scale. With face set it takes
// the nearest opponent under 2.0 units, height ignored; with counter set a living countered
// attacker takes precedence. For a player the forced target is overwritten even when nobody was
// found, so an old one does not linger.
void MeleeAttackStart(GameObject* object, float level, int face, int counter) {
    if (!object || !object->controlPtr) return;
    CharacterControl& control = Control(object);
    control.weaponScale = level;
    GameObject* faced = nullptr;
    if (face) {
        float nearest = FACE_RANGE;
        for (int i = 0; i < GameObjectsUsed; ++i) {
            GameObject* other = &GameObjectTable[i];
            if (!CombatLive(other) || !CombatOpponents(object, other)) continue;
            const float distance = HorizontalDistance(object, other);
            if (distance < nearest) {
                nearest = distance;
                faced = other;
            }
        }
    }
    if (counter && CombatLive(control.counteredAttacker)) faced = control.counteredAttacker;
    if (faced) FaceToward(object, faced);
    if (object->stateFlags & GOS_PLAYER) {
        GameObjectsAttackAlertSet(object, &object->at);
        control.forcedTarget = faced;
    }
}

// Strikes every opponent in reach, not just the one faced, so one swing can hit several. Each must
// be within both radii plus 0.8, at most 1.0 above or below, and inside the cone.
void MeleeHit(GameObject* object, int kind) {
    if (!object) return;
    const ZeVec3 facing = Facing(object);
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* other = &GameObjectTable[i];
        if (!CombatLive(other) || !CombatOpponents(object, other)) continue;
        const float dx = other->pos.x - object->pos.x, dz = other->pos.z - object->pos.z;
        const float distance = ZeFSqrt(dx * dx + dz * dz);
        if (distance >= object->radius + other->radius + HIT_REACH) continue;
        const float dy = other->pos.y - object->pos.y;
        if (dy > HIT_HEIGHT || dy < -HIT_HEIGHT) continue;
        // Scaling the cosine by the distance avoids a division. Facing +z, an opponent at dx 1 and
        // dz 0.5 is 1.118 away; its dot product 0.5 is below 0.559, so it is missed at about 63
        // degrees. At distance 0 there is no direction, and the cone is not applied.
        if (distance > 0.0f && (facing.x * dx + facing.z * dz) < HIT_CONE * distance) continue;
        // A blocker facing the attacker turns the blow aside.
        const ZeVec3 blockerFacing = Facing(other);
        // dx and dz point from attacker to blocker, so a negative product means the blocker looks
        // back at the attacker. A blow from behind gets through.
        if (Blocking(other) && blockerFacing.x * dx + blockerFacing.z * dz < 0.0f) {
            CharacterBlockReaction(other);
            continue;
        }
        CharacterDamage(object, other, kind);
    }
}

// Call once per frame, as attackEnded and hitFired describe a single frame and are cleared here. A
// running lunge or combo takes the whole call, and the special press comes before the attack press
// when both arrive together.
void UpdateMeleeAttack(GameObject* object, int attackPressed, int recoveryAfterWindow, int counterInWindow,
                       int specialPressed, int recoveryAfterLast) {
    if (!object || !object->controlPtr) return;
    CharacterControl& control = Control(object);
    control.attackEnded = 0;
    control.hitFired = 0;
    if (control.action == ACTION_LUNGE) {
        LungeStep(object);
        return;
    }
    if (control.action == ACTION_MELEE) {
        ComboStep(object, attackPressed, recoveryAfterWindow, counterInWindow, recoveryAfterLast);
        return;
    }
    if (specialPressed && control.weaponOut && control.action <= ACTION_MOVE) {
        MeleeArmRaise(object);
        return;
    }
    const int action = control.action;
    if (attackPressed && action != 7 && action != 8 && action != 9 && action != 23 && action != 25) AttackStart(object);
}

// Refreshes the threats first, then runs whichever of recovery or deflection is active. Both share
// deflectTimer, which works because a character is in only one of these actions at a time.
void MeleeBlockUpdate(GameObject* object, int threatTest, int recoveryAllowed) {
    if (!object || !object->controlPtr) return;
    CharacterControl& control = Control(object);
    ThreatsValidate(control);
    if (control.weaponOut && control.drawState != 2) {
        control.incomingBolt = IncomingBolt(object);
        control.meleeAttacker = MeleeAttacker(object);
        // Thrown parts come last and are searched for only when neither a bolt nor an attacker was
        // found.
        control.thirdThreat = control.incomingBolt || control.meleeAttacker ? nullptr : ThirdThreat(object);
        if (HasThreat(control) && control.action == ACTION_NONE) control.deflectDone = 1;
    } else {
        control.incomingBolt = nullptr;
        control.meleeAttacker = nullptr;
        control.thirdThreat = nullptr;
    }
    if (control.action == ACTION_RECOVERY) {
        control.deflectTimer -= FrameTime;
        if (control.deflectTimer <= 0.0f) control.action = ACTION_NONE;
        return;
    }
    if (control.action != ACTION_DEFLECT) return;
    if (control.counteredAttacker && threatTest && MeleeSlotHas(object, COUNTER_SLOT)) {
        MeleeAttackStart(object, 1.0f, 0, 1);
        DeflectAnimate(object);
    }
    // First phase. Deflecting a bolt or part waits out its 0.3 s, then allows 0.2 s for a repeat.
    // A counter instead holds while the attacker's combo stays at the stage that was answered.
    if (!control.deflectDone) {
        GameObject* attacker = control.counteredAttacker;
        if (!attacker || !control.counterCount) {
            control.deflectTimer -= FrameTime;
            if (control.deflectTimer <= 0.0f) {
                control.deflectDone = 1;
                control.deflectTimer = DEFLECT_REPEAT;
            }
        } else if (!(CombatLive(attacker) && attacker->controlPtr && attacker->controlPtr->action == ACTION_MELEE &&
                     attacker->controlPtr->comboStage + 1 <= control.counterCount)) {
            control.counterCount = 0;
        }
        return;
    }
    if (HasThreat(control) && threatTest) {
        MeleeCounterStart(object);
    } else if (recoveryAllowed && control.deflectedBolt) {
        control.deflectTimer = DEFLECT_REPEAT;
    } else {
        control.deflectTimer -= FrameTime;
        if (control.deflectTimer <= 0.0f) {
            if (recoveryAllowed)
                MeleeRecoveryStrike(object);
            else
                control.action = ACTION_NONE;
        }
    }
}

// Moves one incoming threat into its handled field and clears the others, so a single threat is
// answered at a time. The order is bolt, thrown part, attacker. It relies on the threats found by
// the latest MeleeBlockUpdate.
void MeleeCounterStart(GameObject* object) {
    if (!object || !object->controlPtr) return;
    CharacterControl& control = Control(object);
    if (!HasThreat(control)) return;  // nothing to deflect or counter
    control.action = ACTION_DEFLECT;
    control.deflectDone = 0;
    control.deflectedBolt = nullptr;
    control.thirdTarget = nullptr;
    control.counteredAttacker = nullptr;
    control.counterCount = 0;
    if (control.incomingBolt) {
        control.deflectedBolt = control.incomingBolt;
        control.deflectTimer = DEFLECT_TIME;
    } else if (control.thirdThreat) {
        control.thirdTarget = control.thirdThreat;
        control.deflectTimer = DEFLECT_TIME;
    } else {
        GameObject* attacker = control.meleeAttacker;
        control.counteredAttacker = attacker;
        control.deflectTimer = COUNTER_TIME;
        // No null test is needed on the way here: HasThreat passed and the other two were empty,
        // and MeleeAttacker returns only characters that have a control block.
        control.counterCount = static_cast<uint8_t>(attacker->controlPtr->comboStage + 1);
    }
    DeflectAnimate(object);
    Swing(object);
}

// Plays the first swing of the current set again for 0.3 s as a recovery; it deals no damage,
// since nothing here calls MeleeHit. Before any attack the base is still 0, and the left set
// stands in, giving slot 51.
void MeleeRecoveryStrike(GameObject* object) {
    if (!object || !object->controlPtr) return;
    CharacterControl& control = Control(object);
    control.action = ACTION_RECOVERY;
    control.deflectTimer = RECOVERY_TIME;
    control.forcedMoveSlot = static_cast<int16_t>((control.baseSlot ? control.baseSlot : BASE_LEFT) + 1);
    if (object->anim.playSlot == control.forcedMoveSlot) CharacterAnimPlay(&object->anim, -1);
    Swing(object);
}

// Starts putting the weapon away. It stays out and at full scale until CharacterWeaponStep has run
// actionTime down; meanwhile drawState 2 blocks new attacks and the threat search.
void MeleeArmRaise(GameObject* object) {
    if (!object || !object->controlPtr) return;
    CharacterControl& control = Control(object);
    control.action = ACTION_WEAPON_AWAY;
    control.drawState = 2;
    control.armRaiseTime = MeleeSlotSeconds(object, ANIMSLOT_GUNIN);
    control.actionTime = control.armRaiseTime;
    control.weaponScale = 1.0f;
    if (object->typeNumber == 62) ObjectSounds.playByName("ArmRaise62", &object->at.x);
}

void CharacterJumpStart(GameObject* object, float verticalSpeed, int keepAnimation) {
    if (!object || !object->controlPtr) return;
    CharacterControl& control = Control(object);
    control.action = ACTION_MOVE;
    if (!keepAnimation) CharacterAnimPlay(&object->anim, -1);
    control.jumpState = 1;
    control.jumpsLeft = 2;
    object->vel.y = verticalSpeed;
    PlayJumpSound(object, 1);
}

// Expects a control block; both callers are reached after that test. weaponOut stays 0 until the
// timer ends in CharacterWeaponStep, and a model without a draw animation takes 0.3 s.
void MeleeWeaponDraw(GameObject* object) {
    CharacterControl& control = Control(object);
    control.action = ACTION_WEAPON_OUT;
    control.drawState = 1;
    const float length = MeleeSlotSeconds(object, ANIMSLOT_GUNOUT);
    control.actionTime = length > 0.0f ? length : DRAW_TIME;
}

void CharacterWeaponStep(GameObject* object, int actionPressed) {
    if (!object || !object->controlPtr || !CombatWeaponClass(object)) return;
    CharacterControl& control = Control(object);
    if (control.action == ACTION_WEAPON_OUT || (control.action == ACTION_WEAPON_AWAY && control.drawState == 2)) {
        control.actionTime -= FrameTime;
        if (control.actionTime > 0.0f) return;
        // Must be read before the action is reset below, as it alone tells a finished draw from a
        // finished put-away.
        const bool out = control.action == ACTION_WEAPON_OUT;
        control.weaponOut = out ? 1 : 0;
        control.weaponScale = out ? 1.0f : 0.0f;
        control.drawState = 0;
        control.action = ACTION_NONE;
        return;
    }
    if (actionPressed && !control.weaponOut && control.drawState == 0 && control.action <= ACTION_MOVE)
        MeleeWeaponDraw(object);
}

// Counts the seconds spent without a break in the listed slots. Passing from one listed slot to
// another keeps the time, and any other slot sets it back to 0.
void AnimSlotHoldTimer(GameObject* object) {
    if (!object || !object->controlPtr) return;
    CharacterControl& control = Control(object);
    const int slot = object->anim.curSlot;
    const bool flagged = object->type && (object->type->flags & 0x20);
    const bool holding = slot == ANIMSLOT_FALL || (flagged && (slot == 44 || slot == 90 || slot == 91)) ||
                         (object->typeNumber == 74 && !control.weaponOut && slot == 84);
    control.holdTimer = holding ? control.holdTimer + FrameTime : 0.0f;
}

void CharacterBlasterStep(GameObject* object, int actionPressed) {
    if (!object || !object->controlPtr) return;
    const int weaponClass = CombatWeaponClass(object);
    if (weaponClass != 1 && weaponClass != 4) return;
    CharacterControl& control = Control(object);
    // Runs down whether or not the button is pressed, so the 0.3 s between shots also passes while
    // idle. A press during the wait is dropped, not stored.
    if (control.fireTimer > 0.0f) control.fireTimer -= FrameTime;
    if (!actionPressed || control.fireTimer > 0.0f) return;
    const ZeVec3 muzzle = CombatLocatorPoint(object, object->type->params->weaponShootLocators[0]);
    ZeMtx aim;
    CombatAimMatrix(object, &muzzle, &aim);
    BoltFire(object, &muzzle, &aim, 20.0f, 1.0f, 0, 0, weaponClass == 1 ? 5 : 3, 0);
    control.fireTimer = 0.3f;
}
