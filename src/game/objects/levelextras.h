// The level extras that the level text's blocks build into the world being loaded (configcut reads
// them): blow-ups, tubes, door triggers, zip-ups and ripple effects. Each list is carved from the
// world's level memory and kept in WorldInfo with its count; the doors, tubes and force objects use
// them at run time. These are in-memory records (native pointers); a variable-size record keeps its
// size in recordSize so that a list is walked record by record.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/scene/zespecial.h"

struct ForceObject;
struct LevelObject;
struct ZeSpline;
struct ZeMtl;

// ---------------------------------------------------------------------------------------------------
// Blow-ups: a force object that, when it breaks, throws debris and switches its targets.

enum : uint8_t {
    BLOWUP_NO_TERRAIN = 0x1,
    BLOWUP_SPHERE = 0x2,
    BLOWUP_ADD_EXPLOSION = 0x4,
    BLOWUP_COLLECTIBLE = 0x8,      // a collectible piece comes out ("zindle")
    BLOWUP_PUSH_EXPLOSION = 0x10,  // always set with BLOWUP_ADD_EXPLOSION
};

// What a target switches when the blow-up goes off.
enum : uint8_t {
    BLOWUP_TARGET_OFF = 0x1,
    BLOWUP_TARGET_ON = 0x2,
    BLOWUP_TARGET_OBSTACLE = 0x4,  // the target is a level object
    BLOWUP_TARGET_FORCE = 0x8,     // the target is a force object
};

enum BlowUpTargetKind : uint8_t {
    BLOWUP_TARGET_SPECIAL = 0,
    BLOWUP_TARGET_LEVEL_OBJECT = 1,
    BLOWUP_TARGET_FORCE_OBJECT = 2,
};

// One target: a scene special, a level object or a force object, by kind.
struct BlowUpTarget {
    BlowUpTargetKind kind;
    uint8_t flags;  // BLOWUP_TARGET_*
    union {
        ZeSpecial special;         // BLOWUP_TARGET_SPECIAL
        LevelObject* levelObject;  // BLOWUP_TARGET_LEVEL_OBJECT
        ForceObject* forceObject;  // BLOWUP_TARGET_FORCE_OBJECT
    };
};

struct BlowUp {
    ForceObject* forceObject;
    int16_t debrisType;   // -1 none
    int16_t partEffect;   // -1 none
    uint16_t recordSize;  // sizeof(BlowUp) + targetCount x sizeof(BlowUpTarget)
    uint8_t targetCount;
    uint8_t flags;          // BLOWUP_*
    int16_t sound;          // -1 none
    float magnitude;        // 1.0
    float playerSpeed;      // 0
    float gravity;          // -5.0
    float addWithinBounds;  // 0
    float explodeRadius;    // 0.75
    // targetCount BlowUpTarget records follow (BlowUpTargets).
};

inline BlowUpTarget* BlowUpTargets(BlowUp* blowUp) { return reinterpret_cast<BlowUpTarget*>(blowUp + 1); }
inline const BlowUpTarget* BlowUpTargets(const BlowUp* blowUp) {
    return reinterpret_cast<const BlowUpTarget*>(blowUp + 1);
}
// The record after this one in its list.
inline BlowUp* BlowUpNext(BlowUp* blowUp) {
    return reinterpret_cast<BlowUp*>(reinterpret_cast<uint8_t*>(blowUp) + blowUp->recordSize);
}
static_assert(sizeof(BlowUp) % alignof(BlowUpTarget) == 0, "targets follow the record aligned");

// ---------------------------------------------------------------------------------------------------
// Tubes: a three-point spline a character travels along while the tube is open.

enum {
    TUBE_NAME_SIZE = 16,
    DOOR_TRIGGER_FORCE_OBJECTS = 2,
};

struct Tube {
    char name[TUBE_NAME_SIZE];        // the spline's name, empty when it has 15 or more characters
    float point2X, point2Z, point2Y;  // the spline's second point
    float point3Y;                    // the height of its third point
    float length;                     // from the first point to the second
    float speed;                      // 1.0 by default
    ForceObject* trigger;             // the switch force object, null none
    uint8_t open;                     // output of TubesUpdate
    int8_t chainGroup;                // -1 none
    int8_t chainPhase;
};

// ---------------------------------------------------------------------------------------------------
// Door triggers: the door opens once all its trigger objects (in free play, freePlayCount of them) are
// triggered and each set switch force object is completed. The trigger objects follow the record.

// Door-trigger flags.
enum : uint8_t {
    DOOR_TRIGGER_NO_FINISH = 0x1,  // the door alone opens; the trigger objects stay as they are
};

struct DoorTrigger {
    LevelObject* door;
    uint16_t recordSize;  // sizeof(DoorTrigger) + sizeof(LevelObject*) x triggerCount
    uint8_t triggerCount;
    uint8_t flags;  // DOOR_TRIGGER_*
    uint8_t freePlayCount;
    ForceObject* forceObjects[DOOR_TRIGGER_FORCE_OBJECTS];
};
inline LevelObject** DoorTriggerObjects(DoorTrigger* trigger) { return reinterpret_cast<LevelObject**>(trigger + 1); }
inline DoorTrigger* DoorTriggerNext(DoorTrigger* trigger) {
    return reinterpret_cast<DoorTrigger*>(reinterpret_cast<uint8_t*>(trigger) + trigger->recordSize);
}
static_assert(sizeof(DoorTrigger) % alignof(LevelObject*) == 0, "trigger objects follow the record aligned");

// ---------------------------------------------------------------------------------------------------
// Zip-ups: a three-point spline a character is pulled along.

struct ZipUp {
    ZeSpline* spline;          // three points
    ForceObject* forceObject;  // null none
    uint8_t state;             // 0
    int8_t chainGroup;         // -1 none
    int8_t chainPhase;
};

// ---------------------------------------------------------------------------------------------------
// Ripple effects: the water rings a level spawns, at most two kinds per level.

enum {
    RIPPLE_EFFECTS_MAX = 2,
    RIPPLE_TYPES = 8,  // ripple types 0-7, each naming one record of the world's list
    RIPPLE_TEXTURE_NAME_SIZE = 16,
};

struct RippleEffect {
    uint8_t startColour[4];  // r, g, b, a: 64, 64, 64, 255
    uint8_t endColour[4];    // 0, 0, 0, 0
    float life;              // 2.0 seconds
    float startRadius;       // 0
    float endRadius;         // 1.0
    char textureName[RIPPLE_TEXTURE_NAME_SIZE];
    ZeMtl* material;  // from RippleTextureLoad; released with the world (RippleEffectsRelease)
};
