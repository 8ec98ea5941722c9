// The PART emitter tables: 16 types (recipes of parts to throw) and 32 emitters (a type placed at a
// position with a rotation), spread over 8 file slots (slot 0 the General file, 1 to 7 further files such
// as a level's). A level's file is read on the loader's worker while the frame runs the emitters, so one
// recursive lock guards the tables: the reader commits under it in one step, and the update, the look-ups,
// the resets and the slot calls take it.
#pragma once

#include <cstdint>
#include <mutex>

#include "engine/core/VuMath.h"

struct ZeGScn;

enum {
    PART_TYPES = 16,
    PART_EMITTERS = 32,
    PART_FILE_SLOTS = 8,
    PART_TYPE_INSTANCES = 8,
    PART_TYPE_SOUNDS = 4,
    PART_NAME_SIZE = 16,  // stored names; the tables keep a terminating zero after them
    PART_INSTANCE_NONE = -1,
    PART_INSTANCE_NULL = 9999,  // no model
};

// Instance scene kinds.
enum : uint8_t {
    PART_SCENE_SLOT = 0,    // the file slot's scene
    PART_SCENE_THINGS = 1,  // the current world's things scene
    PART_SCENE_EMPTY = 255,
};

// Sound controls.
enum : uint8_t {
    PART_SOUND_ON_EDGE = 1,
    PART_SOUND_OFF_EDGE = 2,
    PART_SOUND_PER_PART = 3,
    PART_SOUND_CONTINUOUS = 4,
};

enum : uint8_t {
    PART_DISTRIBUTION_RANDOM = 0,
    PART_DISTRIBUTION_SEQUENTIAL = 1,
};

struct PartEmitterType {
    char name[PART_NAME_SIZE + 1];
    int16_t instances[PART_TYPE_INSTANCES];       // scene instances; PART_INSTANCE_NULL no model, -1 empty
    uint8_t instanceScenes[PART_TYPE_INSTANCES];  // PART_SCENE_*
    uint8_t instanceCount;
    uint8_t distribution;  // PART_DISTRIBUTION_*
    uint8_t fileSlot;
    uint8_t list;           // 0 General, 1 Level
    uint8_t inUse;          // the record holds a type (the reader's, or one the editor added)
    float life;             // of each part, seconds; 0 unlimited
    float emitterVelocity;  // upward speed of a part
    float gravity;
    float emitsPerSecond;
    float bounce;
    float randomStart[3];  // position half-ranges
    float randomEmit[3];   // velocity half-ranges
    float onTime, randomOnTime, offTime, randomOffTime;
    int16_t baseRotation[3];       // X, Y, Z of a part
    int16_t rotationVariation[3];  // half-ranges
    uint32_t flags;                // PARTF_*
    int32_t trailDebris[2];        // debris types, -1 none
    float trailRate[2];
    int32_t emitterDebris;
    int32_t impactDebris;
    int32_t dieDebris;
    int32_t sounds[PART_TYPE_SOUNDS];         // -1 none
    uint8_t soundControls[PART_TYPE_SOUNDS];  // PART_SOUND_*, 0 none
    float cutOffRadius;                       // 0 no limit
};

struct PartEmitter {
    ZeVec3 position;
    int32_t type;  // -1 a free record
    char typeName[PART_NAME_SIZE + 1];
    float lastEmission;  // parts-clock times
    float cycleStart;
    float cycleEnd;
    int16_t rotation[3];  // X, Y, Z; the velocity turns about Z, then Y, then X
    uint8_t fileSlot;
    uint8_t sequence;    // the last sequential pick
    int32_t cyclesLeft;  // 0 unlimited
    uint8_t hasSounds;
    float cameraDistance;
};

struct PartFileSlot {
    uint8_t inUse;
    uint8_t enabled;  // only enabled slots run
    ZeGScn* scene;    // whose instances the slot's types name; slot 0: the current world's
    int32_t dropped;  // records of the slot's file that its load could not take (a save would lose them)
};

struct PartTables {
    PartEmitterType types[PART_TYPES];
    PartEmitter emitters[PART_EMITTERS];
    PartFileSlot slots[PART_FILE_SLOTS];
    int32_t typesInUse;
    int32_t emittersInUse;
};

// The tables, and the lock that guards them.
PartTables* PartTablesGet();
std::recursive_mutex& PartTablesLock();

// Empties every type, emitter and slot.
void PartTypesReset();
// The first type in use of the slot whose name matches, case ignored, within PART_NAME_SIZE characters;
// -1 when none or the slot is outside 0 to 7.
int PartTypeFind(const char* name, int slot);
// Starts an emitter after loading: its first tick opens a period.
void PartEmitterStart(int emitter, int unused);
// A type record is in use while its in-use byte is set: the reader sets it for each record whose first
// instance is not -1, the editor for each type it adds. A type in use without an instance throws nothing.
inline bool PartTypeInUse(const PartEmitterType& type) { return type.inUse != 0; }
inline bool PartTypeHasInstance(const PartEmitterType& type) { return type.instances[0] != PART_INSTANCE_NONE; }
// A type record emptied.
void PartTypeClear(PartEmitterType* type);
// 1 when a type has a sound with a control.
int PartTypeHasSounds(const PartEmitterType& type);

// Slots: enables one and starts its emitters (a level start); stops one (its emitters stand still, the
// mode end); frees one with its types and emitters (a released world). A slot outside 0 to 7: nothing.
void PartFileSlotEnable(int slot);
void PartFileSlotStop(int slot);
void PartFileSlotRelease(int slot);

// The parts clock, seconds: advanced by each PartUpdate and moved back, with every emitter's times, by
// the rebase (above 900 s, by 800 s).
float PartClock();
// The clock back to 0: at start-up, with no emitter yet, so that every start times its emitters alike.
void PartClockReset();
void PartClockAdvance(float seconds);
