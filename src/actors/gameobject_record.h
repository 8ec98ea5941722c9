// The record of one character or creature in play. Every field the game flow and the characters code
// name, in the characters code's order; a vector is three 32-bit floats, a mask 64 bits with bit n for
// the object of index n. The embedded records (animation state, AI record, control record, light
// record) carry the fields named so far; their owners complete them, and every size follows from the
// fields (the world's table carves sizeof(GameObject) per record).
#pragma once

#include <cstddef>
#include <cstdint>

#include "actors/ai/aicharacter.h"
#include "engine/core/VuMath.h"
#include "engine/scene/apiobject.h"
#include "game/camera/sockpos.h"
#include "game/camera/splinefollow.h"

struct CharacterType;
struct CharacterPad;
struct ForceObject;
struct RtlLightSet;

// The control record.
struct CharacterControl {
    CharacterPad* pad;
    int8_t action;          // -1 none, 0 plain movement, 9 to 40 special actions
    uint8_t carry;
    uint8_t weaponOut;
    uint8_t fallState;
    uint8_t stance;
    uint8_t pad2[3];
    ForceObject* forceObject;
    float* attention;       // one force time per force object
    float forceHold;
    float objectHoldTimer;
    GameObject* heldObject;
    GameObject* grabbed;
};

// The object's light record: three lights, the ambient, and the light set frozen for a disabled
// character.
struct GameObjectLight {
    ZeVec3 direction[3];
    ZeVec3 colour[3];
    ZeVec3 ambient;
    RtlLightSet* storedSet;
    ZeVec3 storedAmbient;
};

struct GameObjectGround {
    ZeVec3 position;
    ZeVec3 normal;
    int32_t kind;
};
static_assert(sizeof(GameObjectGround) == 28, "the ground contact is seven words");

struct GameObject {
    GameObject* owner;
    AICharacter* aiPtr;
    CharacterAnimState anim;
    APICharacterDrawState draw;  // the event and root-motion fields the model interface reads
    void* model;
    CharacterType* type;
    ZeVec3 pos;
    ZeVec3 vel;
    float pairVel[2];
    ZeVec3 at;
    ZeVec3 lastPos;
    ZeVec3 viewPos;
    float size;
    float scale;
    float radius;
    float radiusOuter;
    float height;
    ZeMtx matrix;
    ZeMtx matrix2;
    ZeMtx reflectMatrix;
    float lowPoint;
    ZeVec3 spawnPos;
    ZeVec3 lastSafePos;
    float stuckTime;
    float contactRadius;
    float contactHeight;
    uint64_t contactBits;
    uint64_t contactSet;
    uint32_t kindFlags;
    uint32_t stateFlags;
    ZeVec3 push;
    float groundY;          // 2,000,000.0 none
    float surfaceY;         // 2,000,000.0 none
    float reach;
    float alertRadius;
    float heightTop, heightBottom;
    float reachBonus;
    ZeVec3 dir;
    int16_t pitch, yaw, roll;
    int16_t platformId;     // -1 none
    uint8_t partySlot;      // 0xff outside the party
    uint8_t groundContact;  // bit 0 on the ground, bit 1 on an object
    uint8_t onObject;
    int8_t surfaceKind;
    uint8_t groundKind;
    uint8_t surfaceBytes[2];
    uint8_t onScreen;
    uint8_t lifeState;      // 0 alive, 1 dying, 3 dead
    uint8_t drawnFlag;
    uint8_t index;
    uint8_t pad0;
    uint16_t pairFlags;
    uint16_t pushedPriority;
    GameObject* linkedTo;
    AICharacter ai;
    uint32_t respawnCount;
    float respawnDelay;
    GameObjectLight lightRec;
    SockPos railPos;
    GameObjectGround groundRec;
    uint64_t seenMask;
    uint32_t collectSearch[8];
    ZeVec3 aimPoint;
    ZeVec3 aimPointSaved;
    SplineFollower splineFollower;
    CharacterControl control;
    CharacterControl* controlPtr;
    GameObject* shotTarget;
    void (*deadCallback)(GameObject* object);
    GameObject* moveLock;
    GameObject* alerted;
    float alertTime;
    float pushFactor;
    float thirdTimer;
    float runSpeedOverride, walkSpeedOverride;
    float sockOffset[2];
    uint32_t flagsA;
    uint32_t flagsB;
    int32_t cycleRoute;
    GameObject* groundObject;
    ZeVec3 groundNormal;
    ZeVec3 facing;
    uint32_t lifeBlock[26];
    ZeVec3 wantVelocity;
    float bottom, top;
    float bottomNow, topNow;
    float lifeScale;
    float typeRadius;
    float respawnGlow;      // the protection timer
    float radiusFactor;
    float downTime;
    float downDuration;
    float respawnTimer;
    float reflectY;
    float hitTimer;         // the hit-flash timer
    float gravityHeight;
    uint32_t abilityFlags;
    int32_t perTypeWord;
    uint8_t collisionRec[2];
    uint16_t facingNow, facingWanted;
    uint16_t groundPitch, groundRoll;
    int16_t typeNumber;     // 0 to 132
    int16_t cycleStartType;
    int16_t roomId;
    int16_t groundPlatform;
    uint8_t contactFlag;
    uint8_t frameCounter;
    uint8_t rotationOrder;
    uint8_t reflectKind;
    uint8_t reflectFlag;
    uint8_t markByte;       // 0xff clear
    uint8_t setMask;
    uint8_t attackCounter;
    uint8_t maxHealth;
    int8_t health;
    uint8_t weaponSet;
    uint8_t cycleRouteByte;
    int16_t ownPlatform;    // -1 none
    // Fields the game flow reads that the record above has no place for.
    uint8_t disabled;
    uint8_t carryState;
    int16_t keyId;
    int16_t keyState;
    uint8_t removed;
    uint8_t pad1;
    void (*removalHook)(GameObject* object);  // called once when the object is removed
};

// kindFlags
enum : uint32_t {
    GOK_BADDIE = 1u << 0,
    GOK_CREATED = 1u << 1,
    GOK_NEUTRAL = 1u << 2,
    GOK_GROUND_MATRIX = 1u << 6,
    GOK_SOLID = 1u << 7,
    GOK_AT_FEET = 1u << 8,
    GOK_CREATURE = 1u << 10,
    GOK_NOT_PLACED = 1u << 11,
    GOK_RESPAWNABLE = 1u << 12,
    GOK_NO_VIEW_TEST = 1u << 13,  // drawn without the view test
};

// stateFlags
enum : uint32_t {
    GOS_USED = 1u << 0,
    GOS_DONT_PUSH = 1u << 1,
    GOS_AT_REST = 1u << 2,
    GOS_PLAYER = 1u << 7,
    GOS_REACHES_ALL = 1u << 9,
    GOS_ACTIVE = 1u << 12,
};

static_assert(offsetof(GameObject, owner) == 0, "owner leads the record");
static_assert(sizeof(GameObject) % 4 == 0, "records pack into a table");
