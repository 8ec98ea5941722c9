// The character type records: one CharacterType row per type in the 133-row CharacterTypeTable, the
// per-type parameter block CharacterParams (a type's own, or the one shared default block), the
// animation list rows CharacterAnimEntry and the animation effect records CharacterAnimEffect. The
// character texts fill them (configchar.h); the character model interface and the characters code read
// them.
//
// The records keep their stored layouts on the 64-bit build: reference slots are ZePtr32 (so the texts,
// lists and blocks they name lie in the engine arena) and the routine slots are 32-bit handles into the
// characters code's routine tables.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/zeptr32.h"
#include "engine/scene/apiobject.h"

struct GameObject;

enum {
    CHARACTER_TYPE_COUNT = 133,
    CHARACTER_EFFECTS_MAX = 32,     // effect records per type, besides the terminating record
    CHARACTER_EFFECT_END = 0xFFFF,  // the first word of the record that ends an effect list
};

// CharacterType flags. Multi-bit values are masks a type matches only with all their bits.
enum : uint32_t {
    CHARF_CONFIGURED = 0x1,
    CHARF_PERMANENT = 0x2,  // the model stays loaded across levels (set by the permanent load)
    CHARF_BADDIE = 0x4,
    CHARF_VANTOR = 0x8,
    CHARF_COGWEN = 0x10,
    CHARF_PROTOCOL = 0x30,
    CHARF_GEARLING = 0x50,
    CHARF_BLASTER = 0x80,
    CHARF_HEAVY_ROBOT = 0x80010,
    CHARF_ORIENTATE = 0x100,
    CHARF_NEUTRAL = 0x200,
    CHARF_CAN_OPEN_DOORS = 0x400,
    CHARF_NON_STICK = 0x800,
    CHARF_SPHERE = 0x1000,
    CHARF_CAN_SHOOT_OFFSCREEN = 0x2000,
    CHARF_BIG_VEHICLE = 0x4000,
    CHARF_DONTPUSH = 0x8000,
    CHARF_JETPACK = 0x10000,
    CHARF_POD = 0x20000,
    CHARF_COMPLEX_SHADOW = 0x40000,
    CHARF_HEADMOVEMENT2 = 0x100000,
    CHARF_HIGH_JUMP = 0x200000,
    CHARF_TELEPORT = 0x400000,
    CHARF_UNTARGETABLE = 0x800000,
    CHARF_ZIPUP = 0x1000000,
    CHARF_BOLVISH = 0x2000000,
    CHARF_CANNOTBIGJUMP = 0x4000000,
    CHARF_NO_OFFPATH_RESPAWN = 0x8000000,
};

// CharacterAnimEntry flags (the character model interface defines the bits not listed).
enum : uint16_t {
    ANIMF_CYCLE = 0x2,
    ANIMF_LOAD_CLIP = 0x4,
    ANIMF_LOAD_BLEND_SHAPES = 0x8,
    ANIMF_IDLE = 0x10,
    ANIMF_TRANSLATE = 0x20,
    ANIMF_NO_HEAD_TURN = 0x40,
    ANIMF_CAN_PLAY_BACKWARDS = 0x80,
    ANIMF_FOOTSTEPS = 0x100,
    ANIMF_STATIC_DEFAULT = 0x6,  // the value rows start with
};

// CharacterAnimEffect flags.
enum : uint32_t {
    EFFECTF_PARTICLES = 0x1,
    EFFECTF_TIMING_CONSTANT = 0x4,
    EFFECTF_TIMING_BETWEEN = 0x8,
    EFFECTF_ON_GROUND = 0x10,
    EFFECTF_UNDER_WATER = 0x20,
    EFFECTF_ABOVE_WATER = 0x40,
    EFFECTF_INTERSECT_WATER = 0x80,
    EFFECTF_IN_ONLY = 0x100,
    EFFECTF_NOT_IN = 0x200,
    EFFECTF_PLAYER_ONLY = 0x400,
    EFFECTF_AT_LOCATOR_AVERAGE = 0x800,
    EFFECTF_AT_OBJECT_BOTTOM = 0x1000,
    EFFECTF_AT_TERRAIN_SURFACE = 0x2000,
    EFFECTF_AT_TERRAIN_LAYER = 0x4000,
    EFFECTF_SOUND_3D = 0x8000,
    EFFECTF_VOLUME = 0x10000,
    EFFECTF_MIN_XZ_SPEED = 0x40000,
    EFFECTF_MAX_XZ_SPEED = 0x80000,
    EFFECTF_MIN_XYZ_SPEED = 0x100000,
    EFFECTF_MAX_XYZ_SPEED = 0x200000,
    EFFECTF_AT_OBJECT_SPEED = 0x400000,
    EFFECTF_RATE_PER_SECOND = 0x800000,
    EFFECTF_LEFT_FOOTPRINT = 0x1000000,
    EFFECTF_RIGHT_FOOTPRINT = 0x2000000,
    EFFECTF_USE_LOCATOR_MATRIX = 0x4000000,
};

enum { CHARACTER_LOCATOR_NONE = 255 };

// The parameter block (208 bytes). Angles are radians; locators and joints 255 for none.
struct CharacterParams {
    float stopSpeed;
    float value04;  // 0.375
    float minSpeed, maxSpeed;
    float tiptoeSpeed, walkSpeed, runSpeed;
    float backwardsFactor;
    float airGravity, waterGravity, lungeGravity, slamGravity;
    float value48;                          // -1.0
    float jumpSpeed, jumpTime, jumpHeight;  // time and height derived from the speed
    float jump2Speed, jump2Time, jump2Height;
    float acceleration;
    float value80;  // 0
    float lungeSpeed, lungeJumpSpeed, slamJumpSpeed;
    float doubleJumpSpeed;
    float hoverTime;
    float streakTime;
    float value108;  // 0.3375
    float maxHeadTurn, maxHeadTilt, headTurnRate;
    float cloakUpAngle, cloakDownAngle;
    float viewRange, hearingDistance, maxViewHeight, minViewHeight;
    float blobShadowSize;
    float turnRate;
    uint16_t coinValue;
    uint16_t shadowLocators;      // bit n: locator n casts a shadow
    int16_t dieSound, hurtSound;  // -1 none
    uint8_t bytes164[2];          // 255
    uint8_t hitPoints;
    uint8_t shieldHitPoints;
    uint8_t blobShadowAlpha;
    uint8_t streakColour[4];  // r, g, b, a
    uint8_t headJoint, cloakJoint, cloakJoint2;
    uint8_t weaponLocators[4];
    uint8_t weaponShootLocators[2];
    uint8_t streakLocators[4][2];  // four pairs
    uint8_t rocketLocators[2];
    uint8_t shieldLocator, plasmaBoltLocator, headLocator, tagLocator, collisionLocator, thingyLocator;
    uint8_t podEngineDamage[2];
    uint8_t byte200;  // 255
    uint8_t variant;  // 0 to 9, 255 none
    uint8_t closing[6];
};
static_assert(sizeof(CharacterParams) == 208, "a parameter block is 208 bytes");
static_assert(offsetof(CharacterParams, jumpSpeed) == 52 && offsetof(CharacterParams, turnRate) == 152,
              "the float fields come first");
static_assert(offsetof(CharacterParams, coinValue) == 156 && offsetof(CharacterParams, hitPoints) == 166,
              "the word and byte fields follow them");
static_assert(offsetof(CharacterParams, weaponLocators) == 176 && offsetof(CharacterParams, variant) == 201,
              "the locator bytes end with the variant");

// CharacterAnimEntry and CharacterAnimEffect, the rows the character model interface reads, are
// declared with it (engine/scene/apiobject.h).

// One row of CharacterTypeTable (96 bytes).
struct CharacterType {
    int32_t number;                 // -1: the row holds no type
    uint32_t flags;                 // CHARF_*
    ZePtr32<const char> directory;  // the folder under "chars\"
    ZePtr32<const char> name;
    ZePtr32<CharacterAnimEntry> animations;
    uint32_t controlCallback;  // routine handles of the characters code; 0 none
    uint32_t animationCallback;
    uint32_t drawCallback;
    ZePtr32<CharacterParams> params;       // the type's own block or CharacterParamsShared
    ZePtr32<CharacterAnimEffect> effects;  // ended by a CHARACTER_EFFECT_END record; null none
    uint32_t layers[5];                    // special, high, medium, low, dead
    float mediumSwapDistance, lowSwapDistance;
    float mass, radius, minY, maxY, scale;
    uint32_t typeWord;  // the per-type word handed to the model draw
    uint32_t word2;
};
static_assert(sizeof(CharacterType) == 96, "a type row is 96 bytes");
static_assert(offsetof(CharacterType, params) == 32 && offsetof(CharacterType, layers) == 40,
              "the reference slots lead");
static_assert(offsetof(CharacterType, mediumSwapDistance) == 60 && offsetof(CharacterType, typeWord) == 88,
              "the distances and sizes follow the layers");

enum {
    CHARACTER_LAYER_SPECIAL,
    CHARACTER_LAYER_HIGH,
    CHARACTER_LAYER_MEDIUM,
    CHARACTER_LAYER_LOW,
    CHARACTER_LAYER_DEAD
};

extern CharacterType CharacterTypeTable[CHARACTER_TYPE_COUNT];
// The shared default parameter block (in the arena); null until CharacterTypeTableInit.
extern CharacterParams* CharacterParamsShared;
// The values of the shared default block.
extern const CharacterParams CHARACTER_PARAMS_DEFAULT;
// The surfaces counted as solid (bit k: surface kind k); an effect for non-solid surfaces takes its
// complement. The start-up (CharacterTypeTableInit) sets every kind 0 to 15 but the deadly ones.
inline constexpr uint16_t SOLID_SURFACE_MASK_START = 0xF7FD;
extern uint16_t SolidSurfaceMask;

struct ZeCharacterHooks;
// Fills the character hooks that read the table's rows for the character model interface (the folder,
// the model name, the animation list and the permanent mark of a row, by type number).
void CharacterTypeHooksFill(ZeCharacterHooks* hooks);

// Start-up (and tests): every row back to its static defaults, sharing the default block, which is
// made in the arena at the first call. 0 (reported) when the arena has no room for it.
int CharacterTypeTableInit();
// 1 when the type has its own parameter block.
int CharacterHasOwnParams(const CharacterType* type);
// Gives the type a parameter block of its own, holding the default values: its block in a table of one
// per type, made in the arena with the shared block. Returns the type's block (the one it has when it
// has one already); null for a number outside the table or before CharacterTypeTableInit.
CharacterParams* CharacterOwnParamsGive(int typeNumber);
// 1 when the type's animation rows are its own rather than a list other types share.
int CharacterHasOwnAnimations(int typeNumber);
// Gives the type animation rows of its own: a copy of its current list with the ending row, in the arena
// for the run (later table inits reuse it when it has room). Returns the type's rows (the ones it has
// when they are its own already); null when it has no list, or (reported) when the arena has no room.
CharacterAnimEntry* CharacterOwnAnimationsGive(int typeNumber);
// The level memory [begin, end) is being dropped: every type whose effect list lies in it loses it.
void CharacterEffectsDrop(const uint8_t* begin, const uint8_t* end);

// The categories the other game code asks about: 0 vantor, 1 vantor baddie, 2 blaster, 3 zip-up,
// 4 high jump, 5 teleport, 6 gearling, 7 protocol.
enum { CHARACTER_CATEGORY_COUNT = 8 };
// 1 when the character's type flags hold every bit of the category's mask; 0 for a character without a
// type or a category outside 0 to 7.
int CharacterInCategory(const GameObject* character, int category);
