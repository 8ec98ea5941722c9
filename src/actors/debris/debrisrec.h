// The debris system's records and the tables they live in. They are kept in memory only (the particle
// list files are read field by field), so they are natural structs; only the particle keeps a fixed
// size, which the block stride and the trash budget rest on.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"
#include "platform/threads.h"

struct ZeMtl;

enum {
    DEBRIS_BLOCK_SLOTS = 32,        // particles of an ordinary block
    DEBRIS_GLASS_BLOCK_SLOTS = 12,  // particles of a Glass block
    DEBRIS_GLASS_BLOCKS = 32,       // B: the Glass pool
    DEBRIS_DEFAULT_BLOCKS = 256,    // A when the caller gives none
    DEBRIS_EMITTER_BLOCKS = 32,     // blocks one emitter holds at most
    DEBRIS_TYPE_EMITTERS = 8,       // attached emitters of a type
    DEBRIS_KEYS = 8,
    DEBRIS_SOUNDS = 4,
    DEBRIS_SPHERES = 8,
    DEBRIS_STEPS = 64,       // age steps of a particle's life
    DEBRIS_DRAW_LISTS = 5,
    DEBRIS_WHEEL_SLOTS = 32,
    DEBRIS_SWITCHES = 256,
    DEBRIS_MAX_TICKS = 99,          // ticks of one update or request
    DEBRIS_MAX_PREWARM_TICKS = 999,
    DEBRIS_FRAME_STEP_FRAMES = 60,  // the clocks' fixed step is 1/60 s
    DEBRIS_PLACEMENTS = 512,
    PARTICLE_LIST_SLOTS = 8,
};

// The emitter counts in 16 bits and the handle keeps its index in the low 16 bits.
inline constexpr int DEBRIS_MAX_EMITTERS = 32767;
inline constexpr float DEBRIS_FRAME_STEP = 1.0f / 60.0f;
inline constexpr float DEBRIS_REBASE_AT = 900.0f;
inline constexpr float DEBRIS_REBASE_BY = 800.0f;
// Birth times and age rates of slots that hold no particle: a block just taken, one returned to its pool.
// A taken slot is born long ago rather than at 0, which a clock near 0 would find alive.
inline constexpr float DEBRIS_TAKEN_BIRTH = -1.0e10f, DEBRIS_TAKEN_RATE = 32768.0f;
inline constexpr float DEBRIS_FREE_BIRTH = 1.0e10f, DEBRIS_FREE_RATE = 128.0f;
// The in-memory offset of each texture rectangle value.
inline constexpr float DEBRIS_TEXTURE_OFFSET = 524288.0f;

enum DebrisRenderKind { DEBRIS_ADDITIVE = 0, DEBRIS_ALPHA = 2, DEBRIS_SUBTRACTIVE = 3, DEBRIS_GLASS = 7 };
enum DebrisDrawFlag {
    DEBRIS_AFTER_FOG = 0,
    DEBRIS_BEFORE_FOG = 1,
    DEBRIS_GLASS_LIST = 2,
    DEBRIS_SUPER_EARLY = 3,
    DEBRIS_PANEL_MODE = 4,
};
enum DebrisEmitShape {
    DEBRIS_SHAPE_NORMAL = 0,
    DEBRIS_SHAPE_RADIAL = 6,
    DEBRIS_SHAPE_RADIAL_ROTOR = 7,
    DEBRIS_SHAPE_SPHEROID = 8,
    DEBRIS_SHAPE_BOUNCE_Y = 9,
    DEBRIS_SHAPE_BOUNCE_XZ = 10,
    DEBRIS_SHAPE_IMPROVED_RADIAL = 11,
    DEBRIS_SHAPE_STAR_RADIAL = 12,
    DEBRIS_SHAPES = 13,
};
enum { DEBRIS_MOTIONS = 7 };  // entry 0 is no motion
enum DebrisSoundControl {
    DEBRIS_SOUND_ON_EDGE = 1,
    DEBRIS_SOUND_OFF_EDGE = 2,
    DEBRIS_SOUND_PER_PARTICLE = 3,
    DEBRIS_SOUND_CONTINUOUS = 4,
};
enum DebrisEventKind {
    DEBRIS_EVENT_EXPIRY = 0,         // an orphaned block's particles have died: it leaves the draw
    DEBRIS_EVENT_REMOVAL = 1,        // a one-off emitter's block has served: it leaves the emitter
    DEBRIS_EVENT_RELEASE = 2,        // the draw side lets the block go
    DEBRIS_EVENT_RETURN = 3,         // the block goes back to its pool
    DEBRIS_EVENT_BOUNCE_Y = 5,
    DEBRIS_EVENT_BOUNCE_XZ = 6,
    DEBRIS_EVENT_GLASS_EXPIRY = 7,
    DEBRIS_EVENT_GLASS_RETURN = 8,
    DEBRIS_EVENT_GLASS_RELEASE = 9,
};
enum DebrisClock { DEBRIS_GAME_CLOCK = 0, DEBRIS_FREE_CLOCK = 1 };
// The particle materials, by the render kinds that use them (other kinds draw additive).
enum DebrisMaterial {
    DEBRIS_MATERIAL_ADDITIVE,
    DEBRIS_MATERIAL_ALPHA,
    DEBRIS_MATERIAL_SUBTRACTIVE,
    DEBRIS_MATERIAL_GLASS,
    DEBRIS_MATERIALS,
};

struct DebrisKey {
    float t, value;
};
struct DebrisColourKey {
    float t;
    uint8_t red, green, blue, spare;
};
struct DebrisSound {
    int32_t index;    // into the game's sound table, -1 none
    int32_t control;  // DebrisSoundControl
    int32_t stored;
};

struct DebrisRenderBlock;

// One effect type (the recipe); type 0 is the "null" template.
struct DebrisType {
    char name[16];
    uint8_t list;      // 0 General, 1 Level, 4 the editor's clipboard, 5 Char
    uint8_t listSlot;  // the list slot it was loaded into
    uint16_t budget;   // particle slots a placed emitter asks for
    int16_t rate;      // particles per second
    int32_t storedWord;
    float onTime, randomOnTime, offTime, randomOffTime;
    uint8_t emitShape;  // as stored; read through DebrisTypeEmitShape
    uint8_t motion;     // as stored; read through DebrisTypeMotion
    uint8_t renderKind;
    uint8_t storedByte;
    float storedFloat;
    float cutOn, cutOff, drawCutOff, soundCutOff, cameraCutOff;
    float emitterVelocity;
    ZeVec3 emitVariation;
    ZeVec3 startVector;
    ZeVec3 emitPointVelocity;
    int32_t storedWords[12];
    float gravity;
    float life;
    int16_t animFrames;
    int8_t animStart, animDivisor;
    float animRate;
    float jitterXFreq, jitterXAmp, jitterYFreq, jitterYAmp;
    DebrisColourKey colour[DEBRIS_KEYS];
    DebrisKey alpha[DEBRIS_KEYS];
    float distortionX, distortionY;
    float minSize, maxSize;
    DebrisKey width[DEBRIS_KEYS];
    DebrisKey height[DEBRIS_KEYS];
    float minRotation, maxRotation;
    DebrisKey rotation[DEBRIS_KEYS];
    DebrisKey storedEnvelope[DEBRIS_KEYS];
    uint8_t storedBlock[64];
    float textureRect[4];
    DebrisRenderBlock* renderBlock;  // null until first drawn
    DebrisKey collision[DEBRIS_KEYS];
    uint8_t spheres;   // as stored; read through DebrisTypeSpheres
    uint8_t drawFlag;  // as stored; read through DebrisTypeDrawList
    uint8_t damageFlags;
    uint8_t repeat;
    float repeatBox[3];
    float torusMajor, torusMinor, torusLife;
    DebrisKey majorRadius[DEBRIS_KEYS];
    DebrisKey minorRadius1[DEBRIS_KEYS];
    DebrisKey minorRadius2[DEBRIS_KEYS];
    int16_t attached[DEBRIS_TYPE_EMITTERS];  // emitter indices of its one-off emitters, -1 free
    DebrisSound sounds[DEBRIS_SOUNDS];
    int16_t ghosts;
    int16_t starPoints;
    float ghostSeparation;
    float rampTime;
    float radiusRatio;
};

// Stored bytes used as indices, each read within its table (a bad value was reported at load).
inline int DebrisTypeEmitShape(const DebrisType* t) { return t->emitShape < DEBRIS_SHAPES ? t->emitShape : 0; }
inline int DebrisTypeMotion(const DebrisType* t) { return t->motion < DEBRIS_MOTIONS ? t->motion : 0; }
inline int DebrisTypeDrawList(const DebrisType* t) { return t->drawFlag < DEBRIS_DRAW_LISTS ? t->drawFlag : 0; }
inline int DebrisTypeSpheres(const DebrisType* t) { return t->spheres < DEBRIS_SPHERES ? t->spheres : int(DEBRIS_SPHERES); }
inline bool DebrisTypeIsGlass(const DebrisType* t) { return t->renderKind == DEBRIS_GLASS; }
inline int DebrisTypeClock(const DebrisType* t) {
    return DebrisTypeDrawList(t) == DEBRIS_PANEL_MODE ? DEBRIS_FREE_CLOCK : DEBRIS_GAME_CLOCK;
}
inline int DebrisTypeGhosts(const DebrisType* t) { return t->ghosts > 0 ? t->ghosts : 0; }
// Particle slots of one block of the type.
inline int DebrisTypeBlockSlots(const DebrisType* t) {
    return DebrisTypeIsGlass(t) ? DEBRIS_GLASS_BLOCK_SLOTS : DEBRIS_BLOCK_SLOTS;
}

// One particle: alive while (now - birth) x ageRate lies in [0, 64).
struct DebrisParticle {
    ZeVec3 position;  // world position at birth
    float birth;      // clock time of birth
    ZeVec3 velocity;  // world velocity at birth
    float ageRate;    // 64 / life
};
static_assert(sizeof(DebrisParticle) == 32, "a particle is 8 words: the block stride rests on it");

struct DebrisEvent;
struct DebrisEmitter;
struct DebrisDrawNode;

// A block of particles: its header, then 32 (Glass: 12) particle slots.
struct alignas(16) DebrisBlock {
    DebrisBlock* next;     // the next block of the chain a draw node walks
    DebrisEvent* event;    // its life-cycle event while taken from the pool, else null
    DebrisDrawNode* node;  // the draw node whose chain holds it, else null
    int16_t slotCount;     // 32 or 12
    uint8_t glass;         // from the Glass pool
    uint8_t taken;         // 1 while out of its pool
    uint32_t epoch;        // counts the block's returns: a bounce event of an earlier use finds it changed
    DebrisParticle* Slots() { return reinterpret_cast<DebrisParticle*>(this + 1); }
    const DebrisParticle* Slots() const { return reinterpret_cast<const DebrisParticle*>(this + 1); }
};
static_assert(sizeof(DebrisBlock) == 32, "the block header takes one particle's room");
inline constexpr int DEBRIS_BLOCK_BYTES = int(sizeof(DebrisBlock) + DEBRIS_BLOCK_SLOTS * sizeof(DebrisParticle));
inline constexpr int DEBRIS_GLASS_BLOCK_BYTES =
    int(sizeof(DebrisBlock) + DEBRIS_GLASS_BLOCK_SLOTS * sizeof(DebrisParticle));

struct DebrisSphere {
    ZeVec3 position;
    ZeVec3 velocity;
    float birth;
};

typedef DebrisParticle* (*DebrisEmitFunc)(DebrisEmitter* emitter, DebrisType* type, float birth);
typedef void (*DebrisMotionFunc)(DebrisEmitter* emitter, DebrisType* type, DebrisParticle* particle);

// One live effect.
struct DebrisEmitter {
    DebrisBlock* blocks[DEBRIS_EMITTER_BLOCKS];  // in ring order
    ZeMtx orientation;                           // applied by the draw to the particles' velocities
    ZeMtx emission;                              // turns birth offsets and velocities
    int16_t blockCount;
    int16_t type;  // 0 while free
    int16_t active;
    int16_t slots;  // ring size; the ring index wraps here
    int16_t blocksTimed;
    int16_t ringIndex;
    int16_t buffersMark;  // non-zero while it holds particle buffers
    int16_t slotsCopy;
    ZeVec3 position;     // reference for camera distance and sound
    ZeVec3 birthOffset;  // added to every new particle's position
    ZeVec3 birthVelocity;
    ZeVec3 driftVelocity;
    DebrisEmitFunc emit;
    DebrisMotionFunc motion;  // null for none
    DebrisEmitter* next;      // the emitter wheel's slot list
    DebrisEmitter* previous;
    int16_t rotorY, rotorZ;  // the Radial Rotor shape's accumulated angles
    int32_t cyclesLeft;      // 0: unlimited
    int16_t skip;            // frames until the wheel visits it again
    int16_t wheelSlot;       // -1 while on no wheel
    float previousCycleStart, cycleStart, cycleEnd;
    DebrisSphere spheres[DEBRIS_SPHERES];
    int16_t sphereIndex;
    int16_t sphereSkip;
    float nextSphereTime;
    int32_t switchType;  // 1: follows a global switch
    int32_t switchId;    // -1 none
    float switchVar;
    int16_t bounceWord;
    int16_t wallAngle;   // about Y, of the BounceXZ wall's normal
    float planeOffset;   // BounceY plane below, or BounceXZ wall distance from, the emission point
    float bounceFactor;
    int16_t soundTimers[DEBRIS_SOUNDS];
    int16_t groupId;
    uint8_t onMode;  // 0 forced off, 1 by camera distance, 2 forced on
    uint8_t hasSounds;
    uint8_t flags[2];
    uint8_t userByte;
    uint8_t releaseFlag;
    uint8_t hidden;          // kept out of the draw
    uint16_t generation;     // 1 to 32,767: the handle's upper half
    uint16_t emitRotation[2];
    uint16_t tilt[3];
    const void* scene;
    DebrisDrawNode* node;  // its draw node while it holds blocks
    float cameraDistance;
    float rampStart;
    float lastEmission;
    uint16_t priority;
};

// An entry of the event wheels.
struct DebrisEvent {
    DebrisBlock* block;
    int32_t frames;  // frames left: 32 or more waits another turn
    int32_t kind;    // DebrisEventKind
    DebrisEmitter* emitter;
    DebrisEvent* next;
    DebrisEvent* previous;
    int32_t slot;     // particle slot within the block (bounces)
    float birth;      // bounces: the particle's birth time, which a later particle of the slot changes
    float time;       // bounce time, seconds after birth
    int16_t type;
    int16_t wallAngle;
    float plane;      // bounces: the BounceY plane's height, the BounceXZ wall's distance
    float factor;
    uint32_t epoch;   // bounces: the block's epoch when scheduled
    int16_t clock;
    int16_t wheelSlot;  // -1 while on no wheel
};

// One per run of blocks that is drawn: an emitter's, or an orphan's that lost its emitter.
struct DebrisDrawNode {
    DebrisBlock* first;
    DebrisType* type;
    DebrisEmitter* emitter;  // null for an orphan
    ZeMtx orientation;       // an orphan's: its emitter's when it let the blocks go
    DebrisDrawNode* previous;
    DebrisDrawNode* next;
    uint16_t priority;
    DebrisDrawNode** head;  // the head of the draw list it hangs in, null none
};

// A type placed in a level by the particle list.
struct DebrisPlacement {
    ZeVec3 position;
    int32_t type;     // -1: the named type is missing (an orphan)
    int32_t emitter;  // handle of its emitter; -1 a free record, DEBRIS_PLACEMENT_WAITING loaded
    uint16_t emitRotation[2];
    uint16_t rotation[3];  // Y, Z and the extra value
    float phase;           // seconds
    char typeName[16];
    int32_t switchType;
    int32_t switchId;
    float switchVar;
    uint16_t bounceWords[2];
    float planeOffset;
    float bounceFactor;
    uint16_t groupId;
    uint16_t priority;
    uint8_t dynamicPriority;
    uint8_t listSlot;
};

// The PC render block of a type: 64 age steps of corner offsets and colour.
struct DebrisRenderStep {
    float corner[3][3];
    uint32_t colour;  // A, R, G, B from the high byte down
};
struct DebrisRenderBlock {
    float gravity;
    float time;  // clock time of the type's latest draw
    float ua, va, ub, vb;
    DebrisRenderStep steps[DEBRIS_STEPS];
};

struct DebrisSlotList {
    DebrisEvent* first;
    DebrisEvent* last;
};
struct DebrisEventWheel {
    DebrisSlotList slots[DEBRIS_WHEEL_SLOTS];
    int current;
};

// Every table of the system, carved once by DebrisSetupBuffers.
struct DebrisTables {
    int enabled;
    int blockCount;    // A
    int emitterCount;  // E
    int typeCount;     // T
    DebrisEvent* events;
    int eventCount;  // (A + B) x 2
    DebrisEvent* freeEvents;
    int eventsInUse;
    DebrisBlock** blocks;       // A ordinary blocks (null past what the trash area held)
    DebrisBlock** glassBlocks;  // B Glass blocks
    int blocksLaidOut, glassBlocksLaidOut;
    DebrisBlock** freeBlocks;  // stacks of the free blocks of each pool
    DebrisBlock** freeGlassBlocks;
    int freeBlockCount, freeGlassBlockCount;
    DebrisDrawNode* nodes;  // (A + B)
    int nodeCount;
    DebrisDrawNode* freeNodes;
    DebrisEmitter* emitters;
    int16_t* freeList;  // emitter indices; the first emittersInUse are taken
    int emittersInUse;
    DebrisType* types;
    std::atomic<DebrisType*>* typeList;  // non-null while a type is in use (published whole)
    DebrisRenderBlock* renderBlocks;        // T, handed out on a type's first draw
    DebrisRenderBlock** freeRenderBlocks;   // stack of those not held by a type
    int freeRenderBlockCount;
    int renderBlocksReported;               // running out was reported
    uint8_t* emitterMarks;                  // E bytes of scratch for the level reset
    int32_t (*hitTests[2])[2];  // E rows {emitter index, side mask}: the sphere set, the torus set
    int hitTestRows;            // rows of the sphere set (the table DebrisHitTest walks)
    int torusRows;              // rows of the torus set
    DebrisEventWheel eventWheels[2];  // by clock
    DebrisEmitter* emitterWheel[DEBRIS_WHEEL_SLOTS];
    int emitterWheelCurrent;
    DebrisDrawNode* drawLists[DEBRIS_DRAW_LISTS];
    float clocks[2];  // by clock
    // Bit i (word i / 64) set while emitter i has a type: the per-frame walks visit these only.
    uint64_t emittersUsed[(DEBRIS_MAX_EMITTERS + 63) / 64];
    int frameCounter;
    uint32_t randomBirths;  // the births' random word
    uint32_t randomTimes;   // the on, off and skip times' word
    ZeMtl* pageMaterial;
    ZeMtl* materials[DEBRIS_MATERIALS];
    int pageTexture;
    // Guards whole-table scans and the particle list's commit, which may run on the background worker.
    CRITICAL_SECTION lock;
};

extern DebrisTables DebrisSys;

// The debris tables' lock, held for a scope.
struct DebrisLockGuard {
    DebrisLockGuard() { EnterCriticalSection(&DebrisSys.lock); }
    ~DebrisLockGuard() { LeaveCriticalSection(&DebrisSys.lock); }
    DebrisLockGuard(const DebrisLockGuard&) = delete;
    DebrisLockGuard& operator=(const DebrisLockGuard&) = delete;
};

// Calls visit(index) for each emitter in use, lowest index first: the walks that would otherwise step over
// every free slot of the table each frame. visit may release emitters; it must not make new ones.
template <class Visit>
void DebrisForEachEmitterInUse(Visit&& visit) {
    const int words = (DebrisSys.emitterCount + 63) / 64;
    for (int w = 0; w < words; ++w)
        for (uint64_t bits = DebrisSys.emittersUsed[w]; bits; bits &= bits - 1)
            visit(w * 64 + __builtin_ctzll(bits));
}

// The type of an index while in use, else null (0, -1 and indices out of the table are null too).
inline DebrisType* DebrisTypeGet(int type) {
    if (type <= 0 || type >= DebrisSys.typeCount || !DebrisSys.typeList) return nullptr;
    return DebrisSys.typeList[type].load(std::memory_order_acquire);
}
