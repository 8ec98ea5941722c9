// Thrown pieces: the hit test of parts thrown at characters, the deflection by a blocker, the landing of
// thrown force objects and the release of the characters that hold a piece.
#include "actors/combat/thrown.h"

#include "actors/combat/combat.h"
#include "actors/combat/forcefx.h"
#include "actors/combat/shockwave.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "actors/parts/effects.h"
#include "actors/parts/parts.h"
#include "engine/core/zemath.h"
#include "game/camera/gamecamera.h"
#include "game/objects/force.h"
#include "game/objects/pickups.h"
#include "game/terrain/terrainhit.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

// Filled by the init of the level of breakable models, cleared at each level start.
const ZeGobj* ForceLandingModels[FORCE_LANDING_MODELS];

namespace {

constexpr int HEART_PICKUP = 232, COIN_PICKUP = 220, GEM_PICKUP = 224;
constexpr float HEART_AGE = 0.5f;
constexpr float PICKUP_AGE = 0.75f, PICKUP_AGE_STEP = 0.05f;
constexpr float HIT_JUDDER = 0.2f;
constexpr float DEFLECT_JUDDER = 0.1f;
constexpr float LANDING_JUDDER = 0.15f;
constexpr float DEFLECT_SPEED = 2.0f;
constexpr int DEFLECT_SPREAD = 5461;  // 30 degrees
constexpr float LANDING_RING_RADIUS = 1.5f, LANDING_RING_TIME = 0.4f;
constexpr int LANDING_RING_EFFECT = 0;
constexpr int TYPE_COLOURED = 117, TYPE_FOUR_BLADES = 74;

// The landings of levels with their own effect and debris kind.
struct LandingRow {
    int level;
    int effect;  // -1 none
    int debrisKind;
};
constexpr LandingRow LANDINGS[] = {{45, 46, 1}, {81, 53, 2}, {LEVEL_BREAKABLES, -1, 3}};

// The debris kind of a landing: in the level of breakable models, kind 3, 4 or 5 by the model the part
// carries, else the row's.
int LandingDebrisKind(const LandingRow& row, const Part* part) {
    if (row.level != LEVEL_BREAKABLES || !part->object) return row.debrisKind;
    for (int m = 0; m < FORCE_LANDING_MODELS; ++m)
        if (ForceLandingModels[m] == part->object) return row.debrisKind + m;
    return row.debrisKind;
}

bool Player(const GameObject* object) { return object->stateFlags & GOS_PLAYER; }

// A random angle within spread steps either side.
int RandomTurn(int spread) { return GameRand() % (2 * spread + 1) - spread; }

int DeflectStrength(GameObject* object) {
    if (object->typeNumber == TYPE_COLOURED) {
        int colourClass = -1, effect = -1;
        CharacterColourClass(object->typeNumber, &colourClass, &effect, 0);
        return colourClass;
    }
    if (object->typeNumber == TYPE_FOUR_BLADES) return object->control.stanceByte == 2 ? 2 : 1;
    return CharacterTypeExtraOf(object->typeNumber)->deflectStrength;
}

// A pickup part: collectable once old enough (a heart only when the object lacks health, unless the
// rule collects it anyway). -> true when it was collected (the part is gone).
bool PickupTouch(Part* part, GameObject* object) {
    if (!(part->flags2 & PARTF2_COLLECTABLE_NOW)) {
        bool ready;
        if (part->objectType == HEART_PICKUP) {
            ready = part->age >= HEART_AGE &&
                    (GameCombatTuning.healthPickupRule || (object->health > 0 && object->health < object->maxHealth));
        } else {
            const int index = static_cast<int>(part - PartPool());
            ready = part->age >= PICKUP_AGE + PICKUP_AGE_STEP * static_cast<float>(index % 11);
        }
        if (!ready) return false;
        part->flags2 |= PARTF2_COLLECTABLE_NOW;
    }
    if (part->objectType == HEART_PICKUP) {
        PickupHeartCollect(part);
    } else {
        const ZeVec3 position = PartPosition(part);
        PickupSpawnCollected(part->objectType == COIN_PICKUP ? 0 : part->objectType == GEM_PICKUP ? 1 : 2, &position,
                             static_cast<int>(part->userValue));
    }
    PartKill(part, 2);
    return true;
}

// The blow on a character the piece touched: a shield, a carry or damage, then the knock-back.
void PieceStrikes(Part* part, GameObject* object, GameObject* thrower) {
    GameCameraJudder(GameCamera, HIT_JUDDER, 0, 0);
    CharacterActionCancel(object, 0);
    if (object->carryState) {
        CharacterCarriedHit(thrower, object, object->control.stanceByte);
    } else if (CharacterShieldBlock(object)) {
        PadRumble(CombatDevice(thrower), 0.5f);
        PadRumble(CombatDevice(object), 0.5f);
    } else {
        GameObject* hitter = (part->flags & PARTF_CAN_DAMAGE_OWNER) ? nullptr : thrower;
        if (CharacterDamage(hitter, object, part->damage) == DAMAGE_KILLED)
            CharacterKilledBy(thrower);
        else
            PadRumble(CombatDevice(thrower), 0.5f);
    }
    if (object->lifeState != LIFE_ALIVE || (object->stateFlags & GOS_DONT_PUSH) || !object->type) return;
    ZeVec3 direction = {part->velocity.x, 0.0f, part->velocity.z};
    if (ZeVec3Normalise(&direction, &direction) <= 0.0f) return;
    const float run = object->type->params->runSpeed;
    const float speed = object->control.stanceByte == 2 ? run * 0.25f : run;
    object->vel.x += direction.x * speed;
    object->vel.z += direction.z * speed;
}

}  // namespace

void ThrownPieceHitTest(Part* part) {
    if (!part || !GameObjectTable) return;
    const ZeVec3 position = PartPosition(part);
    const ZeVec3 boxMin = {position.x - part->radius, position.y - part->radius, position.z - part->radius};
    const ZeVec3 boxMax = {position.x + part->radius, position.y + part->radius, position.z + part->radius};
    GameObject* thrower = CombatLive(part->thrower) ? part->thrower : nullptr;
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (!CombatLive(object) || !object->controlPtr) continue;
        if ((part->flags & PARTF_IGNORE_CREATURE) && object->typeNumber == part->charType) continue;
        if (object == part->thrower && !(part->flags & PARTF_THROWN)) continue;
        if ((part->flags & PARTF_ACTIVE_CHARS_ONLY) && !Player(object)) continue;
        ZeVec3 min, max;
        CombatObjectBox(object, &min, &max);
        if (min.x > boxMax.x || max.x < boxMin.x || min.y > boxMax.y || max.y < boxMin.y || min.z > boxMax.z ||
            max.z < boxMin.z)
            continue;
        if (part->flags & PARTF_COLLECTIBLE) {
            if (PickupTouch(part, object)) return;  // the part is gone
            continue;
        }
        const HitShape body = {HIT_SHAPE_BOX, {}, 0.0f, min, max};
        if (!SphereHitTest(&position, part->radius, &body)) continue;
        PartKill(part, 1);
        // The part is dead from here on: only what was read of it before counts, and a deflection may
        // hand its slot to the piece thrown back.
        if ((part->flags & PARTF_DAMAGE_CHARACTERS) && (Player(object) || !(part->flags & PARTF_PLAYERS_ONLY_HURT))) {
            const int action = object->control.action;
            if (action == ACTION_DEFLECT || action == ACTION_RECOVERY) {
                ThrownPieceDeflect(part, object, GameCombatTuning.aimSpeed, GameCombatTuning.aimGravity, 1,
                                   DeflectStrength(object));
                return;
            }
            PieceStrikes(part, object, thrower);
        }
        return;
    }
}

void ThrownPieceDeflect(Part* part, GameObject* deflector, float a, float b, int rethrow, int strength) {
    if (!part || !deflector) return;
    // What the new piece keeps of the old one, which then ends.
    const ZeMtx matrix = part->matrix;
    ZeGobj* model = part->object;
    const uint32_t flags = part->flags;
    const int16_t damage = part->damage;
    const PartCallback again = part->rethrow;
    GameObject* owner = part->thrower;
    const ZeVec3 position = PartPosition(part);
    PartKill(part, 1);

    // Back at an enemy owner when a player deflects it, else up and ahead at random.
    ZeVec3 velocity;
    const bool ownerInPlay = owner && (owner->stateFlags & GOS_USED) && CombatLive(owner);
    if (rethrow && ownerInPlay && Player(deflector) && owner->partySlot == 0xff) {
        PartAimAt(&velocity, &position, owner, a, b);
    } else {
        const ZeVec3 ahead = {0.0f, 0.0f, DEFLECT_SPEED};
        ZeVec3 tilted;
        const int up = -(GameRand() % (DEFLECT_SPREAD + 1));
        const float c = ZeCos(up), s = ZeSin(up);
        tilted = {ahead.x, -ahead.z * s, ahead.z * c};
        ZeVec3RotateY(&velocity, &tilted, deflector->yaw + RandomTurn(DEFLECT_SPREAD));
    }

    // The new piece, from the deflector.
    PartSpawnDesc desc = PartSpawnTemplate;
    desc.matrix = &matrix;
    desc.velocity = &velocity;
    desc.object = model;
    desc.flags = flags;
    desc.callbacks.charCollision = ThrownPieceHitTest;
    if (Part* thrown = PartSpawn(&desc)) {
        thrown->thrower = deflector;
        thrown->damage = damage;
        thrown->rethrow = again;
        if (again) again(thrown);
    }

    // The deflector's reaction.
    if (deflector->control.action == ACTION_RECOVERY) CharacterBlockReaction(deflector);
    PadRumble(CombatDevice(deflector), 0.75f);
    GameCameraJudder(GameCamera, DEFLECT_JUDDER, 0, 0);
    if (strength != -1) SaberBladeLights(deflector);
}

void ForceObjectPartLanded(Part* part) {
    if (!part) return;
    const ZeVec3 position = PartPosition(part);
    const int level = WorldInfo ? WorldInfo->levelNumber : -1;
    for (const LandingRow& row : LANDINGS) {
        if (row.level != level) continue;
        if (row.effect >= 0) EffectSpawn(WorldInfo->effects, row.effect, &position);
        LevelDebrisEmit(WorldInfo->levelDebris, LandingDebrisKind(row, part), &position);
    }
    PadRumbleAllPlayers(0.7f, LANDING_JUDDER);
    GameCameraJudder(GameCamera, LANDING_JUDDER, 2, 0);
    GameObject* thrower = CombatLive(part->thrower) ? part->thrower : nullptr;
    if (thrower)
        ShockWaveStart(thrower, ShockWaveRingHit, &position, LANDING_RING_RADIUS, LANDING_RING_TIME, 0,
                       LANDING_RING_EFFECT, 0);
}

void ThrownPieceRelease(Part* part, int impact) {
    if (!part) return;
    for (int i = 0; GameObjectTable && i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (!(object->stateFlags & GOS_USED) || !object->controlPtr || object->controlPtr->heldPiece != part) continue;
        CharacterActionCancel(object, 0);
        object->controlPtr->heldPiece = nullptr;
    }
    if (impact != 1 || part->rumbleMask == 255) return;
    for (int player = 0; player < 2; ++player) {
        if (!(part->rumbleMask & (1u << player))) continue;
        const int device = CombatDevice(PlayerSlots[player]);
        PadShake(device, 0.2f);
        PadRumble(device, 0.8f);
    }
}
