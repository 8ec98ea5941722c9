// Damage, the reactions around it and the helpers the combat modules share.
#include "actors/combat/combat.h"

#include "actors/chartypes.h"
#include "actors/combat/bolts.h"
#include "actors/combat/shockwave.h"
#include "actors/combat/thrown.h"
#include "actors/control.h"
#include "actors/gameobject.h"
#include "actors/hits.h"
#include "engine/core/zemath.h"
#include "engine/scene/apiobject.h"

CombatTuning GameCombatTuning;

namespace {

constexpr float HIT_TIME = 1.0f;         // seconds a hit character cannot be hit again
constexpr float AIM_MIN_TIME = 0.1f;     // the least flight time of an aimed lob
constexpr float BOLT_AIM_SPEED = 20.0f;  // the characters' bolts
constexpr float KILL_RUMBLE = 0.5f;      // a killer player's pad, as after any hit

}  // namespace

void CombatObjectBox(const GameObject* object, ZeVec3* min, ZeVec3* max) {
    const bool contact = object->contactRadius > 0.0f;
    const float r = contact ? object->contactRadius : object->radius;
    const float h = contact ? object->contactHeight : object->height * 0.5f;
    *min = {object->pos.x - r, object->pos.y - h, object->pos.z - r};
    *max = {object->pos.x + r, object->pos.y + h, object->pos.z + r};
}

int CombatDevice(const GameObject* object) {
    return object && object->controlPtr && object->controlPtr->pad ? object->controlPtr->pad->device : 0;
}

bool CombatOpponents(const GameObject* a, const GameObject* b) {
    if (!a || !b || a == b || (a->kindFlags & GOK_NEUTRAL) || (b->kindFlags & GOK_NEUTRAL)) return false;
    return (a->partySlot != 0xff) != (b->partySlot != 0xff);
}

int CombatWeaponClass(const GameObject* object) {
    if (!object) return 0;
    const int weaponClass = CharacterTypeExtraOf(object->typeNumber)->weaponClass;
    if (weaponClass) return weaponClass;
    return object->type && (object->type->flags & CHARF_BLASTER) == CHARF_BLASTER ? 1 : 0;
}

int CharacterDamage(GameObject* hitter, GameObject* target, int amount) {
    (void)hitter;  // the kill credit goes through CharacterKilledBy at the callers
    if (!CombatLive(target) || (target->flagsB & GOB_INVULNERABLE) || target->hitTimer > 0.0f ||
        target->respawnGlow > 0.0f || amount == 0)
        return DAMAGE_NONE;
    int health = amount < 0 ? 0 : target->health - amount;
    if (health < 1 && (target->flagsB & GOB_CANT_DIE)) health = 1;
    if (health < 0) health = 0;
    target->health = static_cast<int8_t>(health);
    target->hitTimer = HIT_TIME;
    target->flagsA |= GOA_JUST_HIT;
    if (health == 0) {
        GameObjectKill(target, 2);
        return DAMAGE_KILLED;
    }
    CreatureTakeHit(target);
    return DAMAGE_HURT;
}

int CharacterShieldBlock(GameObject* object) {
    if (!object || !object->type || !object->controlPtr) return 0;
    CharacterControl& control = *object->controlPtr;
    if (control.shieldUsed >= object->type->params->shieldHitPoints) return 0;
    ++control.shieldUsed;
    return 1;
}

void CharacterCarriedHit(GameObject* hitter, GameObject* object, int) {
    if (!object) return;
    object->carryState = 0;
    CharacterDamage(hitter, object, 1);
}

// The HUD keeps no kill count: the credit is the thrower's feedback, a player's pad rumbling as after a
// hit that did not kill.
void CharacterKilledBy(GameObject* killer) { PlayerHitFeedback(killer, KILL_RUMBLE); }

void CharacterBlockReaction(GameObject* object) {
    if (!object || !object->controlPtr) return;
    object->anim.curSlot = object->controlPtr->forcedMoveSlot;
    if (object->anim.playSlot == object->controlPtr->forcedMoveSlot) CharacterAnimPlay(&object->anim, -1);
}

void PlayerHitFeedback(GameObject* object, float strength) {
    if (object && (object->stateFlags & GOS_PLAYER)) PadRumble(CombatDevice(object), strength);
}

void PartAimAt(ZeVec3* out, const ZeVec3* source, const GameObject* target, float speed, float gravity) {
    if (!out) return;
    *out = {0.0f, 0.0f, 0.0f};
    if (!source || !target || speed <= 0.0f) return;
    const float dx = target->at.x - source->x, dy = target->at.y - source->y, dz = target->at.z - source->z;
    const float distance = ZeFSqrt(dx * dx + dz * dz);
    float time = distance / speed;
    if (time < AIM_MIN_TIME) time = AIM_MIN_TIME;
    // Over the flight time the horizontal speed covers the distance and the vertical speed, under the
    // gravity, the height difference.
    out->x = dx / time;
    out->z = dz / time;
    out->y = dy / time - 0.5f * gravity * time;
}

ZeVec3 CombatLocatorPoint(const GameObject* object, int locator) {
    if (!object->controlPtr || locator < 0 || locator >= CONTROL_LOCATORS) return object->at;
    const ZeMtx& m = object->controlPtr->locators[locator];
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

void CombatLookMatrix(ZeMtx* out, const ZeVec3* from, const ZeVec3* to) {
    ZeVec3 d;
    ZeVec3Sub(&d, to, from);
    ZeVec3Normalise(&d, &d);
    const int angles[3] = {-static_cast<int>(ZeAsinAngle(d.y)), ZeAtan2Angle(d.x, d.z), 0};
    ZeMtxFromAngles(out, angles);
}

void CombatAimMatrix(const GameObject* object, const ZeVec3* muzzle, ZeMtx* aim) {
    const GameObject* target = object->shotTarget;
    ZeVec3 point;
    if (target && CombatLive(target)) {
        point = target->at;
        if (object->flagsA & GOA_PREDICTIVE_AIM) {
            // Led by where the target will be when a bolt of BOLT_AIM_SPEED gets there.
            const float time = ZeVec3Dist(&point, muzzle, nullptr) / BOLT_AIM_SPEED;
            point = {point.x + target->vel.x * time, point.y + target->vel.y * time, point.z + target->vel.z * time};
        }
    } else if (object->flagsA & GOA_AIMING_AT_POINT) {
        point = object->aimPoint;
    } else {
        const int angles[3] = {0, object->yaw, 0};
        ZeMtxFromAngles(aim, angles);
        return;
    }
    CombatLookMatrix(aim, muzzle, &point);
}

void CombatLevelReset(struct WorldInfo*) {
    BoltsReset();
    ShockWavesReset();
    for (const ZeGobj*& model : ForceLandingModels) model = nullptr;
    GameCombatTuning = CombatTuning{};
}
