// The character model interface: the models and clips of the game's character types, kept loaded in a
// fixed set of model slots, and what a drawn character needs from them (the pose from its animation
// state, root motion, the animation event windows, the animation player).
//
// The engine reads only the records declared here: the game embeds CharacterAnimState and
// APICharacterDrawState in its objects, and its type rows hold CharacterAnimEntry lists; the type table
// itself is read through the hook index's character hooks (engine/core/zehooks.h), which also carry the
// lighting of each character drawn, the root-motion step of single clips, the effect emitters and the
// event sounds.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/core/zeptr32.h"

struct ZeHGobj;
struct ZeAnim;
struct ZeAnimPacked;
struct ZePoseOverride;

// ---------------------------------------------------------------------------------------------------
// Records.

// The character's animation state, read and written by the character model interface and the
// character code.
struct CharacterAnimState {
    float fallbackTime, previousTime;
    float blendNumerator, blendDenominator;  // the blend weight is their quotient
    float time1, time2;
    uint8_t blendFlag;
    uint8_t animFlags;                   // bit 1 looping, bit 3 wrapped, bit 6 event position to take over
    int16_t slot1, slot2, fallbackSlot;  // -1 or out of range: none
    int16_t pairA, pairB;                // the explicit pair; B -1 none
    float pairWeight;
    float animTime, idleTime, idleLimit;
    int16_t playSlot, prevSlot, curSlot, reqSlot, reqSlot2;
    int16_t pad;
};

enum : uint8_t {
    CHARANIM_LOOPING = 0x02,
    CHARANIM_WRAPPED = 0x08,
};

// The drawn character's event and root-motion fields. The three pointers are set when the object is
// made and point into the object.
struct APICharacterDrawState {
    int8_t target;      // -1: no target
    uint8_t stateBits;  // bit 1 read by the event conditions
    uint8_t onGround;   // the ground flag
    uint8_t secondFlag;
    uint8_t canPlaySounds;
    uint8_t eventBits;      // set and cleared by the event rows
    uint16_t jointEnables;  // bit i: joint i of the model is enabled
    float heights[2];       // 2,000,000.0: none
    float height3;
    float speeds[2];     // compared with the event thresholds
    ZeVec3 lastRoot[2];  // per blended clip: the last root position
    const struct CharacterAnimEntry* lastEntry[2];
    float lastTime[2];
    ZeVec3 motion;  // blended root motion, in the world
    const ZeVec3* position;
    const ZeVec3* previousPosition;
    const ZeMtx* frame;  // the character's frame (turns root motion into the world)
    // Joint rotations the game adds to the pose of the game objects' draw (the head turn); none when 0.
    const ZePoseOverride* overrides;
    int overrideCount;
};

// The state of a character being made: no target, no stored heights, the three pointers into its object.
void APICharacterDrawStateInit(APICharacterDrawState* draw, const ZeVec3* position, const ZeVec3* previousPosition,
                               const ZeMtx* frame);

// One row of a type's animation list (64 bytes); a row with a null name ends the list.
struct CharacterAnimEntry {
    ZePtr32<const char> name;
    uint16_t slot;   // the animation slot
    uint16_t flags;  // CHARANIMENTRY_* and the game's own bits
    uint8_t minRepeats, maxRepeats, priority, byte11;
    float blendIn, blendOut;  // 0.2 each
    float framesPerSecond;    // 30.0
    float speedMulSpeed, speedMulMaxFps;
    float speed;
    float frames[4];
    float rootOffset[3];  // the offset values blended in root motion
};
static_assert(sizeof(CharacterAnimEntry) == 64, "an animation row is 64 bytes");
static_assert(offsetof(CharacterAnimEntry, slot) == 4 && offsetof(CharacterAnimEntry, blendIn) == 12,
              "slot, flags and the bytes lead");
static_assert(offsetof(CharacterAnimEntry, frames) == 36 && offsetof(CharacterAnimEntry, rootOffset) == 52,
              "the frames and the root offsets close the row");

// The entry flags the interface reads.
enum : uint16_t {
    CHARANIMENTRY_PERMANENT = 0x1,    // loaded only by permanent loads
    CHARANIMENTRY_LOAD_CLIP = 0x4,    // a ".ani" clip
    CHARANIMENTRY_LOAD_SHAPES = 0x8,  // a ".bsa" blend-shape clip
    CHARANIMENTRY_PACKED = 0x20,      // the clip is a packed animation
    CHARANIMENTRY_ROOT_MOTION_B = 0x200,
};

// One animation effect (52 bytes): the event record the event windows walk.
struct CharacterAnimEffect {
    uint16_t type;            // the character type; 0xFFFF ends a list
    int16_t debrisType;       // the effect id, -1 none
    uint16_t slot;            // the animation slot
    uint8_t bitsOn, bitsOff;  // state bits set and cleared on the character
    float frame, frame2;      // start and end frame
    float particleRate;
    uint32_t flags;
    uint16_t locators;  // bit n: locator n
    uint8_t random;     // probability x 255
    uint8_t particleCount;
    float rumble, buzz, judder;
    int16_t sound;      // -1 none
    uint16_t surfaces;  // surface mask
    float minValue;     // also the volume
    float maxValue;
};
static_assert(sizeof(CharacterAnimEffect) == 52, "an effect record is 52 bytes");
static_assert(offsetof(CharacterAnimEffect, frame) == 8 && offsetof(CharacterAnimEffect, flags) == 20,
              "frames and flags");
static_assert(offsetof(CharacterAnimEffect, sound) == 40 && offsetof(CharacterAnimEffect, maxValue) == 48,
              "sound, surfaces and the values close the record");

// A model slot. Memory only: carved at start-up with its three arrays of animationsPerModel entries.
struct APICharacterModel {
    int16_t id;  // the character id, -1 none
    ZeHGobj* model;
    const CharacterAnimEntry** entries;  // the row each animation slot's clip came from
    void** clips;                        // ZeAnimPacked* (entry bit 5) or ZeAnim*
    void** shapeClips;                   // ".bsa" clips (ZeAnim*)
    uint32_t values[16];                 // from the model when loaded: [i] non-zero when it has joint i
};

// The system record. Memory only.
struct APICharacterSys {
    int mapSize;
    int slotCount;
    int animationsPerModel;
    int permanentCount;
    int loadedCount;
    int eventCount;
    APICharacterModel* slots;
    int16_t* idMap;  // per character id: its slot, -1 not loaded
    void* typeTable;
    CharacterAnimEffect* events;
    uint8_t keep;         // the next load keeps what is loaded (cleared after every load)
    uint8_t keepPair;     // draws leave the explicit pair in place
    uint8_t suppress[3];  // per draw: 0 blend-shape weights, 1 pose, 2 events
};

// ---------------------------------------------------------------------------------------------------
// The system.

// Carves the system record, the slots with their arrays, the id map and the event records from *cursor
// (up to end), in that order, all zeroed, ids unmapped, event rows ended (type 0xFFFF). A second call reports
// "APICharacterSysInit: already been intialised." and carves again. A failed carve is reported, leaves the cursor where
// it was and the system uninitialised.
void APICharacterSysInit(uint8_t** cursor, uint8_t* end, int mapSize, int slotCount, int animationsPerModel,
                         int eventCount, void* typeTable);
// The system, or null before APICharacterSysInit.
APICharacterSys* APICharacterSysGet();
// Releases every model and clip and forgets the system (shut-down and tests; its memory is the caller's).
void APICharacterSysReset();
// Releases every non-permanent slot (its model released) and animation (keyed clips freed), as the first
// step of a load.
void APICharacterStoreRewind();
// Loads the listed characters: (id, flag) byte pairs ended by 255. -> 1 when every listed pair loaded.
int APICharacterLoadModels(const uint8_t* list, int permanent, uint8_t** cursor, uint8_t* end, int loadAnimations);
// 1 and the pair index when the id is listed, else 0 and -1.
int APICharacterListFind(const uint8_t* list, int id, int* index);
// The slot of a loaded id, or null.
APICharacterModel* APICharacterSlotOf(int id);

// Loads a clip file: the form by the file's first word (1 or 2: a data buffer loaded at the cursor, its
// first record; else a keyed ".ani" clip). *packed tells which. Null (reported) when it fails.
void* APICharacterClipLoad(const char* name, uint8_t** cursor, uint8_t* end, int* packed);

// ---------------------------------------------------------------------------------------------------
// Poses, root motion and events.

// What a pose callback of this interface gets as its user data.
struct APICharacterPoseUser {
    APICharacterDrawState* draw;
    const CharacterAnimState* anim;
    const CharacterAnimEntry* entries[2];  // the blended entries (the single clip's in both)
    float times[2];                        // their times
};

// numerator / denominator, 0 for a zero denominator.
float APICharacterBlendWeight(const CharacterAnimState* anim);
// Poses the model from the animation state (null: the bind pose) into joints: the explicit pair, the
// blend of slots 1 and 2, or the fallback slot, as found loaded. -> 1 posed from clips, 0 bind pose.
int APICharacterPose(APICharacterModel* slot, CharacterAnimState* anim, APICharacterDrawState* draw, ZeMtx* joints,
                     const ZePoseOverride* overrides, int overrideCount);
// The root-motion callback of blended poses.
void APICharacterRootMotion(ZeMtx* root, void* user, const ZeVec3* a, const ZeVec3* b, ZeVec3* out, float weight);
// The root-motion callbacks of single clips: the root, its translation and the draw state to the
// hook's root-motion step with flag 0 (A) or 1 (B).
void APICharacterRootMotionA(ZeMtx* root, void* user, const ZeVec3* a, const ZeVec3* b, ZeVec3* c, float weight);
void APICharacterRootMotionB(ZeMtx* root, void* user, const ZeVec3* a, const ZeVec3* b, ZeVec3* c, float weight);

// Runs the event windows of the current clip (slot 2, else slot 1, with the blend flag; else the
// fallback slot) over the event list (ended by a row of type 0xFFFF): the rows of the slot's character
// and the current animation slot whose conditions hold and whose window is open set and clear the
// character's event bits, emit their effect (the emitEffect hook) at the locator joints or the
// character, call the callback for footprints (bits 24, 25) and play their sound (the eventSound hook).
// joints: the model's joint matrices, world: the model's matrix (null: joint space); draw may be null.
typedef void (*APICharacterEventCallback)(void* data, const ZeVec3* position, int left);
void APICharacterEvents(APICharacterModel* slot, APICharacterDrawState* draw, const CharacterAnimState* anim,
                        const ZeMtx* joints, const ZeMtx* world, const CharacterAnimEffect* events, int noEvents,
                        APICharacterEventCallback callback, void* callbackData);
// Whether the row's window is open at the time: always (bit 2), a frame range (bit 3, wrapping when its
// end is below its start), or the start crossed since the state's previous time (looping and wrapped
// states included).
bool APICharacterEventWindow(const CharacterAnimEffect& row, const CharacterAnimState* anim, float time);
// An event row's rate as a count for this frame: rate x frame time (x 60 without bit 23, a rate per
// frame) plus a random fraction in [0, 1), rounded down, so small rates keep their average.
int APICharacterEventCount(float rate, uint32_t flags, float frameTime, float random);

// ---------------------------------------------------------------------------------------------------
// The animation player. It keeps the state's fields that the pose and the events read: the played slot
// (playSlot) and its time, and, while a change of slot blends in, the blend from the slot played before
// (slot 1, time 1) to the new one (slot 2, time 2) with the weight rising over the new entry's blend-in
// time; otherwise the fallback slot and time. Times are frames from 1.

// The slot in the type's animation list whose name matches (any case), or -1.
int CharacterAnimSlotFind(int id, const char* name);
// The length in frames of an animation slot's clip (0 when it has none).
float APICharacterSlotLength(const APICharacterModel* slot, int animSlot);
// The entry's own speed of an animation slot (0 when it has none).
float APICharacterSlotSpeed(const APICharacterModel* slot, int animSlot);
// Asks for an animation slot (-1: restart the one played); the next advance starts it.
void CharacterAnimPlay(CharacterAnimState* anim, int animSlot);
// Advances the player by frames (frame time x 30) at the speed factor, starting a slot asked for and
// blending to it over blendTime seconds (0: the new entry's blend-in), frameTime seconds at a time. A slot
// whose entry has the cycle bit (0x2) loops and sets the wrapped bit when it passes its end; any other
// stops at its end.
void CharacterAnimAdvance(const APICharacterModel* slot, CharacterAnimState* anim, float frames, float speed,
                          float frameTime, float blendTime = 0.0f);
// Puts the played animation at a random time: 1 + ZeRandFloat() x (length - 1) frames.
void CharacterAnimTimeRandom(const APICharacterModel* slot, CharacterAnimState* anim);

// ---------------------------------------------------------------------------------------------------
// Drawing.

// What one character's draw takes besides its slot and state.
struct APICharacterDrawArgs {
    const ZeMtx* matrix;      // the model's world matrix (null: nothing is queued)
    const ZeMtx* reflection;  // the reflection pass's matrix, or null
    int noViewTest;           // drawn without the box test (the object's no-view-test kind bit)
    const int16_t* layers;    // the layers to draw (null: layer 0)
    int layerCount;
    const ZePoseOverride* overrides;
    int overrideCount;
    int noEvents;
    const CharacterAnimEffect* events;  // null: no event windows
    APICharacterEventCallback eventCallback;
    void* eventData;
    void* character;  // handed to the lighting hook
};

// Poses and queues one character: the box test at the matrix (unless noViewTest), the pose (unless
// suppressed for this draw), the event windows, the lighting hook, the model at the matrix and, with a
// reflection matrix while no shadow-map pass draws, again at that matrix. The joint matrices are left in
// joints (jointCount of the model). The per-draw suppress flags are cleared, and the explicit pair ends
// unless the keep-pair flag is set. -> non-zero when anything was queued.
int APICharacterDraw(APICharacterModel* slot, APICharacterDrawState* draw, CharacterAnimState* anim,
                     const APICharacterDrawArgs& args, ZeMtx* joints);

// The game objects' draw: the loaded slot of character id (none: nothing drawn) posed from the state and
// queued at matrix (the reflection too when given); once posed, the first 16 locators of the model are
// placed in the world from the joints (locators the model lacks take the matrix). The ground matrix is the
// ground shadow's and is not read here; noViewTest skips the box test. -> non-zero when the model was queued.
enum { APICHARACTER_OBJECT_LOCATORS = 16 };
int APICharacterDrawObject(int id, CharacterAnimState* anim, APICharacterDrawState* draw, const ZeMtx* matrix,
                           const ZeMtx* groundMatrix, const ZeMtx* reflection, ZeMtx* locators, void* character,
                           int perTypeWord, int noViewTest);

// Lists the meshes a draw of the layer would queue, posed from the animation state: each rigid object
// at its joint's world matrix (joint x matrix), each skinned object at the matrix. -> the number listed.
// The shattering effects take a character's meshes from here.
struct ZeGobj;
typedef void (*APICharacterMeshFunc)(void* data, ZeGobj* object, const ZeMtx* world, int joint);
int APICharacterMeshList(APICharacterModel* slot, CharacterAnimState* anim, const ZeMtx* matrix, int layer,
                         APICharacterMeshFunc func, void* data);
