// Hit reactions, shattering and crates: the short take-hit reaction, the stun, the pieces a model breaks
// into (each a physical part drawing a copy of one of its geometries), and the crate a creature arrives in.
#include "actors/hits.h"

#include <cstring>

#include "actors/animslot.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "actors/parts/effects.h"
#include "actors/parts/parts.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/zegeom.h"
#include "engine/scene/apiobject.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zespecial.h"
#include "frontend/audio/audio.h"
#include "game/objects/pickups.h"
#include "game/world/areainfo.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"

namespace {

constexpr float CLIP_FRAMES_PER_SECOND = 30.0f;
constexpr float STUN_SHAKE = 0.1f;
constexpr int TYPE_NO_SHATTER = 94;
constexpr int LEVEL_KIND_3 = 3;
constexpr float PIECE_SPIN = 0.1f;  // the piece's radius and impact setting
constexpr uint32_t PIECE_FLAGS_SHORT = 144, PIECE_FLAGS_LONG = 1152;
constexpr uint32_t CRATE_FLAGS = PARTF_KEEP_OFF_SCREEN | PARTF_SLOT_KEPT | PARTF_NO_BOUNCE;

// The module's content: the names the data gives its crate, its burst and its sound.
struct CrateContent {
    const char* special;    // the level scene's special drawn as the crate
    const char* explosion;  // the explosion kind of the burst
    const char* debris;     // the debris type emitted once at the burst
    const char* sound;      // the landing sound
};
constexpr CrateContent CRATE = {"crate", "CRATE_POP", "CRATE_PART", "crate_land"};

float Random() { return float(GameRand()) / 65536.0f; }

// --- Shatter pieces: one scene object and one geometry copy per part slot, carved once ---

struct PieceObject {
    ZeGobj object;
    ZeGeom geometry;
    uint8_t used;
};
PieceObject* s_pieces = nullptr;

PieceObject* PieceTake() {
    if (!s_pieces) {
        s_pieces = static_cast<PieceObject*>(ZE_ALLOC(int(sizeof(PieceObject)) * PART_POOL_SIZE));
        if (!s_pieces) return nullptr;
        std::memset(static_cast<void*>(s_pieces), 0, sizeof(PieceObject) * PART_POOL_SIZE);
    }
    for (int i = 0; i < PART_POOL_SIZE; ++i)
        if (!s_pieces[i].used) {
            s_pieces[i].used = 1;
            return &s_pieces[i];
        }
    return nullptr;
}

// The piece's kill callback: its object goes back to the pool (the device handles stay the model's).
void PieceRelease(Part* part, int) {
    if (!s_pieces || !part->object) return;
    for (int i = 0; i < PART_POOL_SIZE; ++i)
        if (&s_pieces[i].object == part->object) s_pieces[i].used = 0;
    part->object = nullptr;
}

ZeVec3 RotateX(const ZeVec3& v, int angle) {
    const float c = ZeCos(ZeAngle(angle)), s = ZeSin(ZeAngle(angle));
    return {v.x, v.y * c - v.z * s, v.y * s + v.z * c};
}
ZeVec3 RotateY(const ZeVec3& v, int angle) {
    const float c = ZeCos(ZeAngle(angle)), s = ZeSin(ZeAngle(angle));
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}
ZeVec3 RotateZ(const ZeVec3& v, int angle) {
    const float c = ZeCos(ZeAngle(angle)), s = ZeSin(ZeAngle(angle));
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// A piece's velocity: straight up, tilted and turned at random.
ZeVec3 PieceVelocity(bool keepGiven) {
    if (WorldLevelKind(WorldInfo) == LEVEL_KIND_3) {
        ZeVec3 v{0.0f, 4.0f + 4.0f * Random(), 0.0f};
        v = RotateX(v, int(Random() * 16384.0f) - 8192);
        return RotateY(v, GameRand());
    }
    const bool flat = WorldInfo && WorldInfo->levelInfo && (WorldInfo->levelInfo->flags & LEVELF_FLAT);
    ZeVec3 v{0.0f, flat ? 5.0f * Random() : 1.0f, 0.0f};
    v = RotateZ(v, GameRand());
    v = RotateX(v, GameRand());
    if (keepGiven) v.y += 1.0f;
    return v;
}

struct ShatterWalk {
    GameObject* object;
    int keep, skip, shortLived;
    int number;  // the running sub-mesh number
    bool reported;
};

void ShatterMesh(void* data, ZeGobj* mesh, const ZeMtx* world, int) {
    ShatterWalk& walk = *static_cast<ShatterWalk*>(data);
    for (ZeGeom* geometry = mesh ? mesh->geoms.get() : nullptr; geometry; geometry = geometry->next.get()) {
        const int n = walk.number++;
        if ((walk.keep != -1 && n != walk.keep) || (walk.skip != -1 && n == walk.skip)) continue;
        PieceObject* piece = PieceTake();
        if (!piece) {
            if (!walk.reported)
                ZE_ERROR("GameObjectShatter: all %d pieces are flying; piece %d and those after it are left out",
                         PART_POOL_SIZE, n);
            walk.reported = true;
            continue;
        }
        piece->object = *mesh;
        piece->geometry = *geometry;
        piece->geometry.next = nullptr;
        piece->object.geoms = &piece->geometry;
        piece->object.nextLod = nullptr;
        piece->object.faceOns = nullptr;
        const ZeVec3 velocity = PieceVelocity(walk.keep != -1);
        PartSpawnDesc desc = PartSpawnTemplate;
        desc.matrix = world;
        desc.velocity = &velocity;
        desc.radius = PIECE_SPIN;
        desc.impactSetting = PIECE_SPIN;
        desc.object = &piece->object;
        desc.lightRecord = &walk.object->lightRec;
        desc.flags = walk.shortLived ? PIECE_FLAGS_SHORT : PIECE_FLAGS_LONG;
        desc.growTimer = FrameTime;
        desc.callbacks.stop = PickupSetLifeTime;
        desc.callbacks.draw = PickupBlinkVisible;
        desc.callbacks.impact = PickupImpactSound;
        desc.callbacks.kill = PieceRelease;
        if (!PartSpawn(&desc)) piece->used = 0;
    }
}

// --- Crates ---

ZeGobj* CrateModel() {
    ZeGScn* scene = WorldInfo ? WorldInfo->scene : nullptr;
    ZeSpecial handle{};
    if (!scene || !ZeSpecialFind(scene, &handle, CRATE.special, 0)) return nullptr;
    return PartModelOfSpecial(&handle);
}

// The crate's creature comes into play where it is.
void CreatureArrives(GameObject* creature, const ZeVec3& at) {
    creature->stateFlags |= GOS_ACTIVE;
    creature->ai.spawnState = AISPAWN_IN_PLAY;
    creature->pos = creature->lastPos = at;
    GameObjectPlace(creature);
}

// The move callback of a crate held until its age reaches the delay; then it shows and falls.
void CrateHold(Part* crate, float) {
    if (crate->age < float(crate->userValue) / 1000.0f) return;
    crate->callbacks.move = nullptr;
    crate->flags &= ~(PARTF_DISABLE_DRAW | PARTF_IGNORE_TERRAIN);
}

// A crate that ends without landing (killed, or its slot taken) still sets its creature free.
void CrateKill(Part* crate, int) {
    GameObject* creature = crate->carried;
    crate->carried = nullptr;
    if (creature) CreatureArrives(creature, creature->pos);
}

}  // namespace

void CreatureTakeHit(GameObject* object) {
    if (!object || object->partySlot != 0xff || !object->controlPtr) return;
    CharacterControl& control = *object->controlPtr;
    const APICharacterModel* model = static_cast<const APICharacterModel*>(object->model);
    if (model && APICharacterSlotLength(model, ANIMSLOT_TAKEHIT) > 0.0f) {
        const int8_t phase = control.actionPhase;
        const int16_t slot = phase == 1 ? ANIMSLOT_THRUSTERTAKEHIT : ANIMSLOT_TAKEHIT;
        CharacterAnimPlay(&object->anim, -1);
        CharacterActionReset(object);
        CreatureControlReset(&control);
        // The reset clears the requested slot: it is set after it.
        control.actionAnim = slot;
        control.action = ACTION_TIMED;
        const float length = APICharacterSlotLength(model, slot) / CLIP_FRAMES_PER_SECOND;
        control.actionTime = length > 0.0f ? length : 1.0f;
        control.actionPhase = phase;
    } else if (object->flagsA & GOA_BOSS) {
        CharacterAnimPlay(&object->anim, -1);
        CharacterActionReset(object);
        CreatureControlReset(&control);
    }
}

void CreatureStun(GameObject* object, float duration) {
    if (!object || !object->controlPtr) return;
    CharacterControl& control = *object->controlPtr;
    if (control.action == ACTION_STUNNED) return;
    const float knock = control.knock;
    CharacterActionReset(object);
    CreatureControlReset(&control);
    control.knock = knock;
    control.action = ACTION_STUNNED;
    control.actionTime = duration;
    control.actionAnim = ANIMSLOT_STUNNED;  // types 29 and 30 keep it too
    PadShake(control.pad ? control.pad->device : 0, STUN_SHAKE);
}

void GameObjectShatter(GameObject* object, int keepPiece, int skipPiece, int shortLived) {
    if (!object || object->typeNumber == TYPE_NO_SHATTER) return;
    APICharacterModel* model = static_cast<APICharacterModel*>(object->model);
    if (!model) return;
    ShatterWalk walk{object, keepPiece, skipPiece, shortLived, 0, false};
    APICharacterMeshList(model, &object->anim, &object->matrix, 0, ShatterMesh, &walk);
}

void CrateDrop(GameObject* creature, float height, float delay) {
    if (!creature) return;
    creature->stateFlags &= ~GOS_ACTIVE;
    creature->ai.spawnState = AISPAWN_NEVER;  // nothing of the respawn rules until the crate lands
    ZeMtx matrix;
    ZeMtxIdentity(&matrix);
    matrix.m[3][0] = creature->pos.x;
    matrix.m[3][1] = creature->pos.y + height;
    matrix.m[3][2] = creature->pos.z;
    const ZeVec3 still{0.0f, 0.0f, 0.0f};
    PartSpawnDesc desc = PartSpawnTemplate;
    desc.matrix = &matrix;
    desc.velocity = &still;
    desc.object = CrateModel();
    desc.flags = CRATE_FLAGS;
    desc.callbacks.impact = CrateLandCallback;
    desc.callbacks.kill = CrateKill;
    if (delay > 0.0f) {
        desc.flags |= PARTF_DISABLE_DRAW | PARTF_IGNORE_TERRAIN;
        desc.callbacks.move = CrateHold;
        desc.userValue = uintptr_t(delay * 1000.0f);  // the hold in milliseconds
    }
    Part* crate = PartSpawn(&desc);
    if (!crate) {
        CreatureArrives(creature, creature->pos);  // no crate: the creature is there at once
        return;
    }
    crate->carried = creature;
}

void CrateLandCallback(Part* crate) {
    GameObject* creature = crate ? crate->carried : nullptr;
    if (!creature) return;
    const ZeVec3 at = PartPosition(crate);
    EffectList* explosions = WorldInfo ? WorldInfo->explosions : nullptr;
    const int kind = ExplosionKindFind(explosions, CRATE.explosion);
    if (kind >= 0) EffectSpawn(explosions, kind, &at);
    const int debris = PartDebrisTypeFind(CRATE.debris);
    if (debris >= 0) PartDebrisSpawn(debris, &at, 1);
    const int sample = SfxFindByName(CRATE.sound);
    if (sample >= 0) PlaySfxEx(sample, &at.x, 1.0f, 1.0f);
    crate->carried = nullptr;
    CreatureArrives(creature, at);
    PartKill(crate, 0);
}

int CratesFallingWithBaddies() {
    int count = 0;
    Part* pool = PartPool();
    for (int i = 0; i < PART_POOL_SIZE; ++i) {
        const Part& part = pool[i];
        if ((part.state & PARTS_ALIVE) && part.callbacks.impact == CrateLandCallback && part.carried &&
            (part.carried->kindFlags & GOK_BADDIE))
            ++count;
    }
    return count;
}

void TimedStep(TimedRecord* record, float step) {
    record->timer -= step;
    if (record->timer <= 0.0f) record->motion[0] = record->motion[1] = 0;
}

int TimedExpired(const TimedRecord* record) { return record->timer > 0.0f ? 0 : 1; }
