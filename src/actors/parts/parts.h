// Physical parts and the world effects: the pool of parts, their spawn descriptions and callbacks, and
// what the game flow calls each frame.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

#include "actors/parts/effects.h"

struct GameObject;
struct GameObjectLight;
struct Part;
struct ZeGobj;
struct ZeSpecial;

// The pool of parts.
enum { PART_POOL_SIZE = 32 };
// The floor height of a part that has none.
constexpr float PART_NO_FLOOR = 2000000.0f;

// The callbacks a part runs; each may be null. impact is the landing callback (crates, thrown force
// objects), charCollision the hit callback (thrown pieces).
typedef void (*PartCallback)(Part* part);
typedef void (*PartMoveCallback)(Part* part, float step);
typedef void (*PartKillCallback)(Part* part, int how);
typedef int (*PartDrawCallback)(Part* part);  // 0 skips the part's draw
struct PartCallbacks {
    PartCallback perFrame;
    PartMoveCallback move;  // replaces the ballistic step when set
    PartCallback impact;
    PartCallback charCollision;
    PartKillCallback kill;
    PartCallback afterCollision;
    PartCallback stop;
    PartCallback replaced;  // the slot is taken by a new spawn
    PartDrawCallback draw;
};

// One part slot: a model instance flying under gravity, bouncing, spinning, trailing debris and dying on
// a timer, when it stops or when it leaves the screen.
struct Part {
    ZeMtx matrix;           // orientation; the translation row is the position
    ZeMtx previousMatrix;   // the matrix at the start of the latest update
    ZeVec3 velocity;        // units per second
    ZeVec3 boxMin, boxMax;  // position -/+ radius
    ZeVec3 impactPoint;     // where the next predicted impact happens
    ZeVec3 impactNormal;
    ZeVec3 startPosition;
    uintptr_t owner;  // owner key (PartFindNear skips the caller's); a game object may be the key
    uintptr_t userValue;
    float radius;
    float currentRadius;  // while growing in or shrinking out
    float impactSetting;  // kept for the impact operations
    float gravity;        // vertical acceleration
    float bounce;         // velocity factor kept at an impact
    float floorHeight;    // below it the part counts as fallen; PART_NO_FLOOR none
    float timeToImpact;
    float growTimer;             // seconds of growing in, or left of shrinking out
    float age;                   // seconds since spawn
    float lifeLeft;              // seconds; 0 unlimited
    uint32_t flags;              // PARTF_*
    int16_t spin[3];             // rotation variations from the descriptor
    int16_t orderedSpin[3];      // turn rates of the ordered random rotation, angle steps a second
    int32_t randomSpinSpeed[2];  // turn rates of the random rotation, angle steps a second
    int16_t pitch, yaw;
    int16_t instance;           // the scene instance shown
    uint8_t randomSpinAxis[2];  // 1 X, 2 Y, 3 Z; the two differ
    uint32_t state;             // PARTS_*
    ZeGobj* object;             // the model drawn for the part, null none
    ZeVec3 shape[7];            // collision shape points (PARTS_HAS_SHAPE)
    PartCallbacks callbacks;
    int32_t emitter;       // the debris emitter the part owns and releases, -1 none
    int32_t light;         // the dynamic light the part owns and frees, -1 none
    int32_t trailType[2];  // debris types of the two trails, -1 none
    float trailRate[2];    // particles a second
    int32_t impactDebris;  // emitted once at each impact, -1 none
    int32_t dieDebris;     // emitted once when the part dies, -1 none
    int16_t collectId;     // reported when a collectible part lands
    int16_t counter;       // 1 at spawn
    uint8_t spawnByte;     // 255 at spawn
    uint8_t userByte;
    const GameObjectLight* lightRecord;  // lights set before the object is drawn, null none

    // The game's block: what the combat, crate and script code keep on a part. The spawn sets each to
    // none; callers set them on the part it returns.
    GameObject* thrower;
    GameObject* source;
    GameObject* target;   // the character a collected pickup or an aimed piece flies to
    GameObject* carried;  // the creature a crate brings
    int16_t damage;
    int16_t objectType;  // the global special slot of a pickup's model (220, 224, 232), -1 none
    uint8_t charType;    // characters of this type are not hit (PARTF_IGNORE_CREATURE)
    uint8_t flags2;      // PARTF2_*
    uint8_t rumbleMask;  // players whose pads shake at a landing (bit 0 player 1, bit 1 player 2), 255 none
    uint8_t targetPoints;
    PartCallback rethrow;  // called with the new part when this one is deflected back
    // The thrown saber's flight.
    int16_t roll;
    ZeVec3 returnPoint;
    uint8_t returning;
    float flightTime;
};

// Instance flags. A bit that two users read differently keeps one name, with both readings.
enum : uint32_t {
    PARTF_DIE_WHEN_STOPPED = 0x1,
    PARTF_COLLIDE_CHARACTERS = 0x2,
    PARTF_ACTIVE_CHARS_ONLY = 0x4,  // interact only with active characters; thrown pieces: only
                                    // player-controlled characters are hit
    PARTF_DAMAGE_CHARACTERS = 0x8,
    PARTF_KEEP_OFF_SCREEN = 0x10,  // does not die when off-screen
    PARTF_COLLECTIBLE = 0x40,
    PARTF_ROTATE_RANDOMLY = 0x80,  // also set by the thrown saber's release
    PARTF_NO_BOUNCE = 0x100,
    PARTF_SLOT_KEPT = 0x200,  // the slot cannot be stolen
    PARTF_IGNORE_TERRAIN = 0x400,
    PARTF_FACE_MOVEMENT = 0x800,
    PARTF_DISABLE_DRAW = 0x1000,
    PARTF_REAL_TIME_LIGHTING = 0x2000,
    PARTF_IGNORE_CREATURE = 0x4000,    // thrown pieces: characters of the part's charType are not hit
    PARTF_THROWN = 0x8000,             // thrown pieces: the thrower can be hit (a cast has left its caster)
    PARTF_CAN_DAMAGE_OWNER = 0x10000,  // thrown pieces: the damage is dealt without a hitter
    PARTF_HAS_EMITTER = 0x20000,
    PARTF_HAS_TRAILS = 0x40000,
    PARTF_REPORT_COLLECT = 0x80000,  // reports its collect id when it lands
    PARTF_ORDERED_ROTATE = 0x100000,
    PARTF_TRAILS_STOP = 0x200000,            // trails stop when the part stops
    PARTF_TRIGGER_INSIDE_CUTOFF = 0x400000,  // a PART emitter setting
    PARTF_PLAYERS_ONLY_HURT = 0x800000,      // thrown pieces: only player characters are hurt
};

// The game block's second flag byte.
enum : uint8_t {
    PARTF2_COLLECTABLE_NOW = 0x2,  // a pickup part may be collected now
};

// State bits.
enum : uint32_t {
    PARTS_ALIVE = 0x1,
    PARTS_STOPPED = 0x2,
    PARTS_IMPACT_PREDICTED = 0x4,
    PARTS_HAS_SHAPE = 0x8,
    PARTS_END_WITH_STOP = 0x10,
    PARTS_GROWING = 0x20,
    PARTS_SHRINKING = 0x40,
    PARTS_ENDED = 0x80,  // the part's end ran (emitter and light released, kill callback called)
    PARTS_BELOW_FLOOR = 0x100,
    PARTS_DRAWN = 0x200,  // drawn this frame (a pickup drawn on screen is attracted)
    PARTS_DRAWN_ALSO = 0x400,
    PARTS_SPAWNED = 0x800 | 0x1000,  // set at spawn
};

// What a caller fills to spawn a part: copy PartSpawnTemplate, set what differs. The defaults are the
// template's values.
struct PartSpawnDesc {
    const ZeMtx* matrix = nullptr;
    const ZeVec3* positionSource = nullptr;  // the position, used when there is no matrix
    const ZeVec3* velocity = nullptr;
    uintptr_t owner = 0;
    uintptr_t userValue = 0;
    float radius = 0.1f;
    float impactSetting = 0.1f;
    float gravity = -5.0f;
    float bounce = 0.75f;
    ZeGobj* object = nullptr;
    int32_t instance = -1;  // -1 or 9999 without an object
    uint32_t flags = 0;
    PartCallbacks callbacks = {};
    int32_t emitterDebris = -1;  // a new debris emitter of this type for the part
    int32_t emitter = -1;        // else an existing debris emitter handed to the part, which releases it
    int32_t trailType[2] = {-1, -1};
    float trailRate[2] = {60.0f, 60.0f};
    int32_t impactDebris = -1;
    int32_t dieDebris = -1;
    int32_t light = -1;  // a light of the level's set copied as the part's own (PARTF_REAL_TIME_LIGHTING)
    float floorHeight = PART_NO_FLOOR;
    float growTimer = 1.0f / 60.0f;
    uint8_t userByte = 255;
    const ZeVec3* shape = nullptr;  // 7 collision shape points, null none
    float life = 0.0f;
    int16_t spin[3] = {0, 0, 0};
    const GameObjectLight* lightRecord = nullptr;  // a model's lights for the part's draw (shatter pieces)
};
inline const PartSpawnDesc PartSpawnTemplate{};

// The pool of PART_POOL_SIZE parts.
Part* PartPool();

inline ZeVec3 PartPosition(const Part* part) {
    return {part->matrix.m[3][0], part->matrix.m[3][1], part->matrix.m[3][2]};
}
inline void PartSetPosition(Part* part, const ZeVec3& position) {
    part->matrix.m[3][0] = position.x;
    part->matrix.m[3][1] = position.y;
    part->matrix.m[3][2] = position.z;
}

// A new part from the descriptor, or null (no matrix and no position source; an instance other than -1
// and 9999 without an object; every slot alive and kept). A live slot taken is told (replaced callback)
// and ended first.
Part* PartSpawn(const PartSpawnDesc* desc);
// Ends a part: releases its emitter and light, emits its die debris and calls its kill callback with
// how, once per life; a later kill only clears its alive bit.
void PartKill(Part* part, int how);
// Moves the parts and the PART emitters by the frame time.
void PartUpdate(float frameTime);
// keep: non-zero keeps off-screen parts (the game passes GamePaused).
void PartDraw(int keep);
// Ends every live part and clears the pool (the mode end).
void PartsReset();
// The first live part whose owner is not owner, whose flags hold every bit of mask, whose box overlaps
// [boxMin, boxMax] and whose position lies within radius + its radius of one of the points (the last
// point first); null when none.
Part* PartFindNear(uintptr_t owner, const ZeVec3* points, int count, float radius, const ZeVec3* boxMin,
                   const ZeVec3* boxMax, uint32_t mask);
// Two different random spin axes and a turn rate for each.
void PartRandomSpin(Part* part);
// The matrix of a part spawned at a point: identity at position + offset (offset null: none).
void PartMatrixFromSource(ZeMtx* out, const ZeVec3* position, const ZeVec3* offset);
// The scene object a special object shows (its scene instance's object), the model a part of it takes;
// null for none or a special without an instance.
ZeGobj* PartModelOfSpecial(const ZeSpecial* special);
// The live parts of an object type (the heart drops count theirs).
int PartCountOfType(int objectType);
// The collect ids of the collectibles that landed this frame (at most PART_LANDED_IDS). -> their count.
enum { PART_LANDED_IDS = 4 };
int PartLandedCollectIds(int16_t out[PART_LANDED_IDS]);

// A debris type by name (the debris types' look-up), -1 when none.
int PartDebrisTypeFind(const char* name);
// Emits the debris type count times at the point (-1: nothing).
void PartDebrisSpawn(int type, const ZeVec3* position, int count);

// Gives the part system the level's lights at a level start (null: none); a part with real-time lighting
// copies one of them as its own dynamic light.
struct RtlLightSet;
void PartLightHook(RtlLightSet* lights);

// A PART emitter type by name in a file slot, -1 when there is none.
int PartTypeFind(const char* name, int slot);
// Spawns one part of a PART type at the position, as the type's emitter would, without an emitter; -1
// or a free type: nothing. -> the part, or null.
Part* PartTypeSpawnAt(int type, const ZeVec3* position);
