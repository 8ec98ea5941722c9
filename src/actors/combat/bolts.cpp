// Bolts: firing (the slot, the sound, the size and colour, the first step's impact test), the flight of
// the frame, the hits on characters, force objects and parts, and the draw.
#include "actors/combat/bolts.h"

#include <cfloat>
#include <cmath>

#include "actors/chartypes.h"
#include "actors/combat/boltsound.h"
#include "actors/combat/combat.h"
#include "actors/combat/thrown.h"
#include "actors/control.h"
#include "actors/gameobject.h"
#include "actors/parts/effects.h"
#include "actors/parts/parts.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "game/levels/boulder.h"
#include "game/levels/dogfight.h"
#include "game/objects/force.h"
#include "game/objects/obstacle.h"
#include "game/objects/objectsounds.h"
#include "game/terrain/terrain.h"
#include "game/terrain/terrainhit.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levelinfo.h"
#include "game/world/worldinfo.h"

namespace {

constexpr float STEP_TIME = 0.2f;        // the first step looks this far ahead
constexpr float MIN_HIT_RADIUS = 0.01f;  // the flight's swept sphere
constexpr float GROW_TIME = 0.1f;        // seconds a bolt grows along its axis
constexpr float DEFLECT_LIFE = 2.0f;     // seconds a deflected bolt flies
constexpr int DEFLECT_SPREAD = 5461;     // 30 degrees
constexpr int QUARTER_TURN = 16384;
constexpr int AREA_FIGHTER = 13;       // the fighter craft's levels: their own bolt models and impacts
constexpr int LEVEL_SLOW_MOTION = 77;  // the shooter's motion counts a quarter there, else a half
constexpr int FIGHTER_FORWARD = 2;     // type-1 bolts of the fighter levels start this far ahead
constexpr const char* IMPACT_SOUND = "BlastHit";

Bolt s_bolts[BOLT_POOL_SIZE];
// Some bolt may be active: set by every fire and every hand-out of the pool, worked out again by each
// update. While clear, the frame's update and draw skip the pool.
bool s_boltsInUse;
int s_next;
uint8_t s_mute;
int16_t s_modelOverride = -1;
uint8_t s_fullReported;  // the pool was full of protected bolts this level (reported once)

// What a bolt's step hit: where along it, and the character or force object there.
struct BoltHit {
    float fraction;
    ZeVec3 point;
    GameObject* character;
    int forceObject;  // -1 none
};

struct TypeRow {
    float length;
    int8_t impact;
    int16_t pair;  // the bolt's special slot; its glow is the next
    uint8_t fullWidth;
};
// Types 1 to 9, then the row of any other type. Type 6 keeps no impact effect of its own: it takes 0.
constexpr TypeRow TYPE_ROWS[10] = {
    {1.0f, 0, 20, 0}, {0.125f, 1, 14, 0}, {0.125f, 0, 10, 0}, {0.125f, 0, 18, 0}, {0.125f, 0, 12, 0},
    {1.0f, 0, 20, 0}, {1.0f, 0, 20, 0},   {0.125f, 0, 10, 0}, {0.1f, 1, 35, 1},   {0.125f, 1, 10, 0},
};
const TypeRow& RowOf(int type) { return TYPE_ROWS[type >= 1 && type <= 9 ? type - 1 : 9]; }

bool FighterLevel() { return WorldInfo && WorldInfo->areaNumber == AREA_FIGHTER; }
bool LevelFlat() { return WorldInfo && WorldInfo->levelInfo && (WorldInfo->levelInfo->flags & LEVELF_FLAT); }

ZeVec3 Along(const ZeVec3& from, const ZeVec3& direction, float distance) {
    return {from.x + direction.x * distance, from.y + direction.y * distance, from.z + direction.z * distance};
}

// Where a segment from start by step, widened by radius, enters the box: 1 with the fraction.
bool SegmentEntersBox(const ZeVec3& start, const ZeVec3& step, const ZeVec3& min, const ZeVec3& max, float radius,
                      float* fraction) {
    float enter = 0.0f, leave = 1.0f;
    const float s[3] = {start.x, start.y, start.z}, d[3] = {step.x, step.y, step.z};
    const float lo[3] = {min.x - radius, min.y - radius, min.z - radius};
    const float hi[3] = {max.x + radius, max.y + radius, max.z + radius};
    for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] == 0.0f) {
            if (s[axis] < lo[axis] || s[axis] > hi[axis]) return false;
            continue;
        }
        float t0 = (lo[axis] - s[axis]) / d[axis], t1 = (hi[axis] - s[axis]) / d[axis];
        if (t0 > t1) {
            const float t = t0;
            t0 = t1;
            t1 = t;
        }
        if (t0 > enter) enter = t0;
        if (t1 < leave) leave = t1;
        if (enter > leave) return false;
    }
    *fraction = enter;
    return true;
}

// The side a bolt's shooter fights on: party or not.
bool SameSide(const GameObject* a, const GameObject* b) { return (a->partySlot != 0xff) == (b->partySlot != 0xff); }

// The force object whose platform the terrain instance is, -1 none.
int ForceObjectOfInstance(int instance) {
    const TerrainData* block = TerrainCurrent();
    if (!block || instance < 0 || !WorldInfo) return -1;
    const TerrainInstance& hit = block->instances[instance];
    if (hit.type != TERRAIN_PLATFORM) return -1;
    int count = 0;
    ForceObject* list = ForceObjectList(WorldInfo, &count);
    for (int i = 0; i < count; ++i)
        if (list[i].terrainLink == hit.code) return i;
    return -1;
}

// The step from start by step, a sphere of radius swept through the terrain and past the live characters
// outside the shooter's side (all of them without a shooter). -> 1 with the nearest hit.
int BoltRayTest(const Bolt* bolt, const ZeVec3* start, const ZeVec3* step, float radius, BoltHit* hit) {
    if (radius < MIN_HIT_RADIUS) radius = MIN_HIT_RADIUS;
    hit->fraction = FLT_MAX;
    hit->character = nullptr;
    hit->forceObject = -1;
    float fraction = 0.0f;
    int instance = -1;
    if (TerrainSphereSweep(start, step, radius, &fraction, &instance)) {
        hit->fraction = fraction;
        hit->forceObject = ForceObjectOfInstance(instance);
    }
    for (int i = 0; i < GameObjectsUsed; ++i) {
        GameObject* object = &GameObjectTable[i];
        if (object == bolt->shooter || !CombatLive(object) || !object->controlPtr) continue;
        if (bolt->shooter && SameSide(object, bolt->shooter)) continue;
        ZeVec3 min, max;
        CombatObjectBox(object, &min, &max);
        if (!SegmentEntersBox(*start, *step, min, max, radius, &fraction) || fraction >= hit->fraction) continue;
        hit->fraction = fraction;
        hit->character = object;
        hit->forceObject = -1;
    }
    if (hit->fraction > 1.0f) return 0;
    hit->point = Along(*start, *step, hit->fraction);
    return 1;
}

void BoltImpactEffect(const Bolt* bolt) {
    if (WorldInfo) EffectSpawn(WorldInfo->effects, bolt->impactEffect, &bolt->position);
}

// The bolt's flight turned back at the shooter's contact position (30 degrees off at random when the
// shooter's bolts are not to come straight back); the deflector becomes its shooter.
void BoltDeflect(Bolt* bolt, GameObject* deflector, const ZeVec3& from) {
    GameObject* shooter = bolt->shooter;
    ZeVec3 direction = {-bolt->direction.x, -bolt->direction.y, -bolt->direction.z};
    if (CombatLive(shooter)) {
        ZeVec3 offset;
        ZeVec3Sub(&offset, &shooter->at, &from);
        if (ZeVec3Normalise(&offset, &offset) > 0.0f) direction = offset;
        if (shooter->flagsB & GOB_BOLTS_NOT_DEFLECTED) {
            const int turn = GameRand() % (2 * DEFLECT_SPREAD + 1) - DEFLECT_SPREAD;
            ZeVec3RotateY(&direction, &direction, turn);
        }
    }
    bolt->active = 1;
    s_boltsInUse = true;
    bolt->position = bolt->previousPosition = from;
    bolt->direction = direction;
    ZeVec3Scale(&bolt->velocity, &direction, bolt->speed);
    // The drawn transform follows the new direction: a quarter turn about x, then the look along it.
    const ZeVec3 ahead = Along(from, direction, 1.0f);
    CombatLookMatrix(&bolt->orientation, &from, &ahead);
    ZeMtxIdentity(&bolt->transform);
    ZeMtxRotateA(&bolt->transform, QUARTER_TURN);
    ZeMtxMul(&bolt->transform, &bolt->transform, &bolt->orientation);
    bolt->shooter = deflector;
    bolt->timeLeft = DEFLECT_LIFE;
    bolt->age = GROW_TIME;
    if (deflector->controlPtr) deflector->controlPtr->deflectedBolt = bolt;
}

// A character hit: one blocking toward the bolt sends it back, any other takes a point. -> 1 when a
// character took the hit.
int BoltHitCharacter(Bolt* bolt, const BoltHit* hit) {
    GameObject* object = hit->character;
    if (!object) return 0;
    const int action = object->controlPtr ? object->controlPtr->action : -1;
    const bool blocking = action == ACTION_DEFLECT || action == ACTION_RECOVERY;
    const float facing = ZeSin(object->yaw) * bolt->direction.x + ZeCos(object->yaw) * bolt->direction.z;
    if (blocking && facing < 0.0f) {
        BoltDeflect(bolt, object, hit->point);
        return 1;
    }
    CharacterDamage(bolt->shooter, object, 1);
    return 1;
}

int BoltHitForceObject(Bolt* bolt, const BoltHit*) {
    int count = 0;
    ForceObject* list = ForceObjectList(WorldInfo, &count);
    if (bolt->forceObject < 0 || bolt->forceObject >= count) return 0;
    const ForceAttack attack = {bolt->shooter, 0};
    ForceObjectHit(bolt->shooter, &list[bolt->forceObject], 0, &attack, 0);
    return 1;
}

// An obstacle the bolt's point (grown by its width) meets is triggered by the shooter and takes the hit.
int BoltHitObstruction(Bolt* bolt, const BoltHit* hit) {
    LevelObject* obstacle = ObstacleHitAt(WorldInfo, &hit->point, bolt->width);
    if (!obstacle) return 0;
    LevelObjectTrigger(obstacle, bolt->shooter);
    return 1;
}

void ShooterImpactNotify(GameObject*, const ZeVec3*) {}

// The bolt hits at its step's hit: the impact effect, the end of the bolt and the hit on what it met.
void BoltImpact(Bolt* bolt, const BoltHit* hit) {
    if (WorldInfo) {
        EffectSpawn(WorldInfo->effects, bolt->impactEffect, &hit->point);
        EffectSpawn(WorldInfo->effects, bolt->impactEffect, &bolt->position);
    }
    bolt->active = 0;
    bolt->forceObject = static_cast<int16_t>(hit->forceObject);
    if (!BoltHitCharacter(bolt, hit)) {
        const bool obstructions = (bolt->flags & (BOLTF_HITS_OBSTRUCTIONS | BOLTF_HITS_OBSTRUCTIONS_2)) ||
                                  (bolt->shooter && (bolt->shooter->flagsA & GOA_SHOOTS_OBSTRUCTIONS));
        if (!obstructions) {
            ObjectSounds.playByName(IMPACT_SOUND, &hit->point.x);
        } else if (bolt->forceObject >= 0) {
            BoltHitForceObject(bolt, hit);
        } else {
            const ZeVec3 points[3] = {hit->point, hit->point, hit->point};
            const ZeVec3 min = Along(hit->point, {1, 1, 1}, -bolt->length),
                         max = Along(hit->point, {1, 1, 1}, bolt->length);
            if (!BoltHitObstruction(bolt, hit) && !BoltHitParts(bolt, points, &min, &max, bolt->width))
                ObjectSounds.playByName(IMPACT_SOUND, &hit->point.x);
        }
    }
    if (bolt->shooter && (bolt->shooter->stateFlags & GOS_PLAYER)) ShooterImpactNotify(bolt->shooter, &hit->point);
}

int FireDone(int result) {
    s_mute = 0;
    s_modelOverride = -1;
    return result;
}

void BoxAbout(Bolt* bolt) {
    bolt->boxMin = Along(bolt->position, {1, 1, 1}, -bolt->length);
    bolt->boxMax = Along(bolt->position, {1, 1, 1}, bolt->length);
}

}  // namespace

Bolt* BoltPool() {
    s_boltsInUse = true;
    return s_bolts;
}
void BoltNextMute() { s_mute = 1; }
void BoltNextModelOverride(int slot) { s_modelOverride = static_cast<int16_t>(slot); }

void BoltsReset() {
    for (Bolt& bolt : s_bolts) bolt = Bolt{};
    s_next = 0;
    s_mute = 0;
    s_modelOverride = -1;
    s_fullReported = 0;
    s_boltsInUse = false;
}

void BoltSizeSet(Bolt* bolt) {
    const TypeRow& row = RowOf(bolt->type);
    bolt->fullWidth = row.fullWidth;
    bolt->length = row.length * bolt->sizeFactor;
    bolt->width = (row.fullWidth ? row.length : row.length * 0.33333334f) * bolt->sizeFactor;
}

void BoltColourSet(Bolt* bolt) {
    const bool green = bolt->type == 2 || bolt->type == 9;
    bolt->colour[0] = green ? 0 : 255;
    bolt->colour[1] = green ? 255 : 0;
    bolt->colour[2] = 0;
    bolt->colour[3] = 8;
}

int BoltFire(GameObject* shooter, const ZeVec3* muzzle, const ZeMtx* aim, float speed, float timeToLive, int word1,
             int word2, int type, int flags) {
    if (!muzzle || !aim) return FireDone(-1);
    // A slot: the next one, stepping past protected bolts; the slot after it is the next one.
    int slot = s_next, tries = 0;
    while (s_bolts[slot].active && (s_bolts[slot].flags & BOLTF_PROTECTED)) {
        slot = (slot + 1) % BOLT_POOL_SIZE;
        if (++tries >= BOLT_POOL_SIZE) {
            if (!s_fullReported) ZE_WARNING("BoltFire: all %d bolts are protected", BOLT_POOL_SIZE);
            s_fullReported = 1;
            return FireDone(-1);
        }
    }
    s_next = (slot + 1) % BOLT_POOL_SIZE;
    Bolt& bolt = s_bolts[slot];
    bolt = Bolt{};

    // The model override, the caller's words, the sound and the impact effect.
    const TypeRow& row = RowOf(type);
    bolt.modelOverride = s_modelOverride;
    bolt.words[0] = word1;
    bolt.words[1] = word2;
    BoltSoundChoice choice = BoltSoundChoose(type, shooter, FighterLevel());
    bolt.impactEffect = choice.impactEffect >= 0 ? choice.impactEffect : row.impact;
    if (choice.modelOverride >= 0) bolt.modelOverride = choice.modelOverride;
    if (!s_mute && choice.sound) ObjectSounds.playByName(choice.sound, &muzzle->x);

    // The bolt itself.
    bolt.shooter = shooter;
    bolt.position = bolt.previousPosition = *muzzle;
    bolt.timeLeft = timeToLive;
    bolt.speed = speed;
    bolt.type = static_cast<uint8_t>(type);
    bolt.flags = static_cast<uint16_t>(flags);
    bolt.sizeFactor = shooter && shooter->typeNumber == 93 ? 2.0f : 1.0f;
    bolt.stepTime = STEP_TIME;
    BoltColourSet(&bolt);
    bolt.active = 1;
    s_boltsInUse = true;
    BoltSizeSet(&bolt);

    // The transform and the velocity along the aim, with the shooter's own motion.
    ZeMtxIdentity(&bolt.transform);
    ZeMtxRotateA(&bolt.transform, QUARTER_TURN);
    bolt.orientation = *aim;
    const ZeVec3 forward = {0.0f, 0.0f, speed};
    ZeVec3MtxRotate(&bolt.velocity, &forward, aim);
    if (shooter) {
        const float share = WorldInfo && WorldInfo->levelNumber == LEVEL_SLOW_MOTION ? 0.25f : 0.5f;
        ZeVec3 carried;
        ZeVec3Scale(&carried, &shooter->vel, share);
        ZeVec3Add(&bolt.velocity, &bolt.velocity, &carried);
        bolt.speed += ZeFSqrt(ZeVec3Dot(&carried, &carried));
    }
    ZeVec3Normalise(&bolt.direction, &bolt.velocity);
    ZeMtxMul(&bolt.transform, &bolt.transform, aim);
    bolt.forceObject = -1;

    // The box; the fighter levels' type-1 bolts start further along.
    BoxAbout(&bolt);
    if (type == 1 && FighterLevel()) {
        bolt.position = Along(bolt.position, {aim->m[2][0], aim->m[2][1], aim->m[2][2]}, FIGHTER_FORWARD);
        bolt.previousPosition = bolt.position;
    }

    // Type 1 in a flat level flies without a first step.
    if (type == 1 && LevelFlat() && !FighterLevel()) {
        bolt.flags |= BOLTF_LEVEL_RETURN;
        return FireDone(slot);
    }

    // The first step: from a little behind the muzzle, one step time ahead.
    const float back = shooter ? shooter->radius * 3.0f : 0.01f;
    const ZeVec3 start = Along(bolt.position, bolt.direction, -back);
    ZeVec3 step;
    ZeVec3Scale(&step, &bolt.direction, STEP_TIME * bolt.speed);
    bolt.hitRadius = type == 1 && !LevelFlat() ? 0.0f : bolt.width;
    BoltHit hit;
    if (!BoltRayTest(&bolt, &start, &step, bolt.hitRadius, &hit)) return FireDone(slot);

    // A hit later in the step: the bolt flies until it gets there. A bolt with no flight hits at once.
    const float reach = timeToLive * bolt.speed;
    if (reach > 0.0f) {
        const float t = back / reach * timeToLive;
        const float flight = (t + STEP_TIME) * hit.fraction - t;
        if (flight > 0.0f) {
            bolt.timeLeft = flight;
            bolt.flags |= BOLTF_ENDS_AT_HIT;
            return FireDone(slot);
        }
    }
    BoltImpact(&bolt, &hit);
    return FireDone(-1);
}

int BoltHitParts(Bolt* bolt, const ZeVec3 points[3], const ZeVec3* boxMin, const ZeVec3* boxMax, float radius) {
    Part* pool = PartPool();
    for (int p = 0; p < PART_POOL_SIZE; ++p) {
        Part* part = &pool[p];
        if (!(part->state & PARTS_ALIVE)) continue;
        const bool boulder = part->callbacks.perFrame == BoulderObjectCallback;
        if (!boulder && part->callbacks.impact != ForceObjectPartLanded) continue;
        if (part->boxMin.x > boxMax->x || part->boxMax.x < boxMin->x || part->boxMin.y > boxMax->y ||
            part->boxMax.y < boxMin->y || part->boxMin.z > boxMax->z || part->boxMax.z < boxMin->z)
            continue;
        const HitShape sphere = {HIT_SHAPE_SPHERE, PartPosition(part), part->radius, {}, {}};
        bool touched = false;
        for (int i = 2; i >= 0 && !touched; --i) {
            if (bolt->fullWidth && i != 1) continue;
            touched = SphereHitTest(&points[i], radius, &sphere);
        }
        if (!touched) continue;
        BoltImpactEffect(bolt);
        ObjectSounds.playByName(IMPACT_SOUND, &bolt->position.x);
        if (bolt->shooter && (bolt->shooter->stateFlags & GOS_USED)) PadRumble(CombatDevice(bolt->shooter), 0.7f);
        bolt->active = 0;
        if (boulder)
            BoulderHit(part);
        else
            PartKill(part, 1);
        return 1;
    }
    return 0;
}

void CombatUpdate() {
    if (!s_boltsInUse) return;
    const float dt = FrameTime;
    for (Bolt& bolt : s_bolts) {
        if (!bolt.active) continue;
        bolt.age += dt;
        bolt.timeLeft -= dt;
        if (bolt.shooter && !CombatLive(bolt.shooter)) bolt.shooter = nullptr;
        const ZeVec3 start = bolt.position;
        ZeVec3 step;
        ZeVec3Scale(&step, &bolt.velocity, dt);
        // A bolt whose time runs out ends, unless its first step saw a hit: that hit is looked for over
        // one more step, since the predicted end may fall a little short of the touch.
        const bool expired = bolt.timeLeft <= 0.0f;
        if (expired && !(bolt.flags & BOLTF_ENDS_AT_HIT)) {
            bolt.active = 0;
            continue;
        }
        if (expired) ZeVec3Scale(&step, &step, 2.0f);
        BoltHit hit;
        if (BoltRayTest(&bolt, &start, &step, bolt.hitRadius, &hit)) {
            bolt.previousPosition = start;
            bolt.position = hit.point;
            BoxAbout(&bolt);
            BoltImpact(&bolt, &hit);
            continue;
        }
        if (expired) {
            bolt.active = 0;
            continue;
        }
        bolt.previousPosition = start;
        ZeVec3Add(&bolt.position, &start, &step);
        const ZeVec3 points[3] = {start, Along(start, step, 0.5f), bolt.position};
        // The fighter levels' computer fighters are not characters: the dogfight answers for them.
        if (FighterLevel() && DogfightBoltHit(points, bolt.width)) {
            bolt.active = 0;
            continue;
        }
        ZeVec3 min = {std::fmin(start.x, bolt.position.x), std::fmin(start.y, bolt.position.y),
                      std::fmin(start.z, bolt.position.z)};
        ZeVec3 max = {std::fmax(start.x, bolt.position.x), std::fmax(start.y, bolt.position.y),
                      std::fmax(start.z, bolt.position.z)};
        min = Along(min, {1, 1, 1}, -bolt.width);
        max = Along(max, {1, 1, 1}, bolt.width);
        bolt.boxMin = min;
        bolt.boxMax = max;
        BoltHitParts(&bolt, points, &min, &max, bolt.width);
    }
    bool inUse = false;
    for (const Bolt& bolt : s_bolts) inUse |= bolt.active != 0;
    s_boltsInUse = inUse;
}

void BoltDrawMatrix(const Bolt* bolt, ZeMtx* out) {
    *out = bolt->transform;
    const float f = bolt->sizeFactor;
    if (bolt->age < GROW_TIME && !bolt->fullWidth && !FighterLevel()) {
        const ZeVec3 scale = {f, f * bolt->age / GROW_TIME, f};
        ZeMtxPreScale(out, &scale);
    } else if (f != 1.0f) {
        const ZeVec3 scale = {f, f, f};
        ZeMtxPreScale(out, &scale);
    }
    ZeMtxTranslate(out, &bolt->position);
}

int BoltDrawPair(const Bolt* bolt) {
    if (bolt->modelOverride == 12 || bolt->modelOverride == 16) return bolt->modelOverride;
    if (bolt->type == 1 && FighterLevel()) return 280;
    return RowOf(bolt->type).pair;
}

void BoltsDraw() {
    if (!s_boltsInUse) return;
    for (Bolt& bolt : s_bolts) {
        if (!bolt.active) continue;
        ZeMtx m;
        BoltDrawMatrix(&bolt, &m);
        const int pair = BoltDrawPair(&bolt);
        const int drawn = GameSpecialSlotDraw(pair, &m) | GameSpecialSlotDraw(pair + 1, &m);
        if (drawn) {
            bolt.drawn = 1;
        } else if (!GamePaused && bolt.drawn && !(bolt.flags & BOLTF_KEEP_OFF_VIEW)) {
            bolt.active = 0;  // it has left the view
        }
    }
}
