// Cut-scene files (".cut") and their playing copies.
//
// A ".cut" file is loaded into level memory and used in place (ZeGCutLoad): its 4-byte reference slots
// are relocated into ZePtr32 references, every reference, count and index checked against the image
// first. Its names are then bound to the level's scene specials, characters, locators and triggers
// (ZeGCutFixUp), and each playing copy is a ZeGCutInstance (instZeGCutCreate) whose sub-system states
// live in the level buffer. ZeGCutUpdateAll advances every instance once a frame and drives the camera,
// rigid, character, locator and trigger systems (gcutsys.cpp).
//
// Long cut scenes are streamed: the file holds the first part and each further part is a ".cut" of the
// same shape named after the file with the part number ("intro.cut", "intro1.cut", ... "intro99.cut"),
// loaded one ahead into two alternating buffers by the background worker (ZeGCutStreamNext).
//
// Our layout of what the stored records leave open (tests/support/cut_file.h writes it):
// - Every reference of the file holds (target's offset in the file + the saved base of word 4). The
//   streamed data (below) is referenced with the second saved base of word 40 in a version-2 file.
// - The streamed data is one animation data buffer (format 2) that runs from its header to the end of
//   the file. The camera system's animation-set word references its header; a camera's animation index
//   names one of its packed records; rigid (offset 76), character (76) and locator (80) entries
//   reference their packed record, null when they stand still.
// - Record channels of joint 0: 9 for a matrix (translation, rotation in radians, scale); a character
//   adds clip number, clip start, blend time and speed (9-12); a locator adds emission rate and an
//   active flag (9, 10). A record with fewer channels is refused at load.
// - Bytes 0-63 of an entry: its stored matrix (used while it has no packed record).
// - Camera: flags at 64 (bit 0 animated), animation index (int16) at 66.
// - The camera system's sixth word: the blend table {int32 n, n events {int32 source camera, float
//   start, float duration term, uint8 camera, 3 pad}}, cameras by index.
// - Locator entry: 64 a reference to its offset matrix (or null), 80 its packed record.
// - Trigger record: {int16 bound index, pad, name, further word}.
//
// Threads: ZeGCutStreamNext runs on the background worker, everything else on the main thread. They
// share the pending request, the instance's target buffer, its in-flight and loaded words and its
// buffer selector (each its own atomic, release and acquire), the part number (handed over by those),
// and the definition's flag word (through std::atomic_ref). No word both threads write is changed by a
// plain read-modify-write.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/core/zeptr32.h"

struct ZeGScn;
struct ZeAnimDataHeader;
struct ZeAnimPacked;

enum {
    ZE_GCUT_VERSION_STREAMED = 2,  // the newest version; above it is out of date
    ZE_GCUT_PARTS_MAX = 99,
    ZE_GCUT_NONE = 255,           // no locator, no camera
    ZE_GCUT_NAME_SIZE = 16,       // instance names: 15 characters and the end mark
    ZE_GCUT_STREAM_SLACK = 1024,  // each stream buffer is chunk + this many bytes
    ZE_GCUT_TRIGGER_SOURCE_RECORD = 52,
    // Record channels of joint 0.
    ZE_GCUT_CHANNELS_MATRIX = 9,
    ZE_GCUT_CHANNEL_CLIP = 9,
    ZE_GCUT_CHANNEL_CLIP_START = 10,
    ZE_GCUT_CHANNEL_BLEND_TIME = 11,
    ZE_GCUT_CHANNEL_SPEED = 12,
    ZE_GCUT_CHANNELS_CHARACTER = 13,
    ZE_GCUT_CHANNEL_RATE = 9,
    ZE_GCUT_CHANNEL_ACTIVE = 10,
    ZE_GCUT_CHANNELS_LOCATOR = 11,
};

// The definition's flag word (offset 56).
enum : uint32_t {
    ZE_GCUTDEF_STREAMED = 0x1,
    ZE_GCUTDEF_GAME_LOOKUP = 0x4,   // a locator was bound through the game's lookup: the trigger box works
    ZE_GCUTDEF_LINK_PENDING = 0x8,  // the first streamed part is still to be linked
};

// ---------------------------------------------------------------------------------------------------
// Stored records (the file's layout; offsets asserted in gcutscn.cpp).

struct ZeGCutCamSys;
struct ZeGCutRigidSys;
struct ZeGCutCharSys;
struct ZeGCutLocSys;
struct ZeGCutTrigSys;
struct ZeGCutLocEntry;

// The header (80 bytes).
struct ZeGCutDef {
    int32_t version;  // 1 or 2
    uint32_t base;    // the saved base; after the load the relocation delta (arena-offset space)
    float length;     // L frames: time runs from 1.0 to L - 1
    uint32_t unused12;
    ZePtr32<ZeGCutCamSys> cameras;
    ZePtr32<ZeGCutRigidSys> rigid;
    ZePtr32<ZeGCutCharSys> characters;
    ZePtr32<ZeGCutLocSys> locators;
    ZePtr32<float> box;  // min x, y, z, max x, y, z
    ZePtr32<ZeGCutTrigSys> triggers;
    uint32_t base2;      // version 2: the streamed data's saved base, then its delta
    ZePtr32<char> name;  // version 2: the copy of the file name
    ZePtr32<uint8_t> bufferA;
    ZePtr32<uint8_t> bufferB;
    uint32_t flags;     // ZE_GCUTDEF_*; shared with the worker (std::atomic_ref)
    int32_t chunkSize;  // the largest streamed part, in bytes
    uint8_t partCount;
    uint8_t unused65[3];
    ZePtr32<ZeGScn> scene;  // version 2: the scene given to fix-up
    ZePtr32<uint8_t> triggerSource;
    int32_t bufferOffset;  // version 2: non-zero places the stream buffers this far after the load position
};

// A keyed byte value (camera cuts, visibility): count key times (ascending) and values.
struct ZeGCutKeyedByte {
    int32_t count;
    ZePtr32<float> times;
    ZePtr32<uint8_t> values;
};

enum : uint8_t { ZE_GCUTCAM_ANIMATED = 0x1 };

struct ZeGCutCamera {
    ZeMtx matrix;
    uint8_t flags;  // ZE_GCUTCAM_*
    uint8_t byte65;
    int16_t anim;  // the packed record of the animation set, -1 none
    uint8_t unused68[12];
};

struct ZeGCutBlendEvent {
    int32_t source;  // the camera blended from
    float start;     // frame
    float duration;  // frames; negative: a reversed blend
    uint8_t camera;  // the camera blended to
    uint8_t unused13[3];
};
struct ZeGCutBlendTable {
    int32_t count;  // count ZeGCutBlendEvent records follow
};
inline const ZeGCutBlendEvent* ZeGCutBlendEvents(const ZeGCutBlendTable* table) {
    return reinterpret_cast<const ZeGCutBlendEvent*>(table + 1);
}

struct ZeGCutCamSys {
    uint32_t count;
    ZePtr32<ZeGCutCamera> cameras;
    ZePtr32<ZeAnimDataHeader> anims;
    ZePtr32<ZeGCutKeyedByte> cuts;
    int32_t start;  // the start camera, -1 none
    ZePtr32<ZeGCutBlendTable> blends;
};

// Rigid entry flags (offset 88).
enum : uint8_t {
    ZE_GCUTRIGID_VISIBLE = 0x1,  // visible at the start
    ZE_GCUTRIGID_DRAWN = 0x2,    // drawn by the cut scene itself
    ZE_GCUTRIGID_BOUND = 0x4,
    ZE_GCUTRIGID_HOOK = 0x18,  // call the game's rigid hook
};

struct ZeGCutRigidEntry {
    ZeMtx matrix;
    ZePtr32<char> name;
    ZePtr32<ZeGScn> scene;       // fix-up
    ZePtr32<uint8_t> special;    // fix-up: the special's record (the newer form's when the scene has one)
    ZePtr32<ZeAnimPacked> anim;  // null: still
    ZePtr32<ZeGCutKeyedByte> visibility;
    ZePtr32<ZeGCutLocEntry> locator;  // in the file the carried locator's index (255 none); fix-up: the entry
    uint8_t flags;                    // ZE_GCUTRIGID_*
    uint8_t locatorCount;             // attached locators
    uint8_t firstLocator;             // 255 none
    uint8_t unused91;
};

struct ZeGCutRigidSys {
    ZePtr32<ZeGCutRigidEntry> entries;
    uint16_t count;
    uint16_t unused6;
};

enum : uint8_t {
    ZE_GCUTCHAR_GAME_BOUND = 0x2,  // bound by the game's hook
    ZE_GCUTCHAR_SHADOW = 0x4,      // blob shadows
    ZE_GCUTCHAR_REFLECT = 0x8,     // a reflection
};

struct ZeGCutCharEntry {
    ZeMtx matrix;
    ZePtr32<char> name;
    uint8_t unused68[8];
    ZePtr32<ZeAnimPacked> anim;
    ZePtr32<uint8_t> character;       // the game's cast model record
    ZePtr32<ZeGCutLocEntry> locator;  // as the rigid entry's
    uint32_t unused88;
    uint8_t flags;  // ZE_GCUTCHAR_*
    uint8_t unused93;
    uint8_t locatorCount;
    uint8_t unused95;
    uint8_t firstLocator;  // 255 none
    uint8_t unused97[3];
};

struct ZeGCutCharSys {
    ZePtr32<ZeGCutCharEntry> entries;
    uint16_t count;
    uint16_t unused6;
};

enum : uint8_t {
    ZE_GCUTLOC_OFFSET = 0x4,  // apply the offset matrix
    ZE_GCUTLOC_ONE_SHOT = 0x10,
};
enum : uint8_t {
    ZE_GCUTLOCTYPE_DEBRIS = 0x1,  // a debris effect, bound by name
    ZE_GCUTLOCTYPE_GAME = 0x2,    // a row of the game's locator-type table
    ZE_GCUTLOCTYPE_LOOKUP = 0x4,  // bound through the game's lookup hook
};

struct ZeGCutLocEntry {
    ZeMtx matrix;
    ZePtr32<ZeMtx> offset;
    uint8_t unused68[12];
    ZePtr32<ZeAnimPacked> anim;
    int32_t direction;  // 0-8
    uint8_t flags;      // ZE_GCUTLOC_*
    uint8_t type;       // index of the type records
    uint8_t unused90[10];
};

struct ZeGCutLocType {
    ZePtr32<char> name;
    uint8_t flags;  // ZE_GCUTLOCTYPE_*
    uint8_t unused5[5];
    int16_t bound;  // fix-up: the effect, row or lookup answer; -1 none
};

struct ZeGCutLocSys {
    ZePtr32<ZeGCutLocEntry> entries;
    ZePtr32<ZeGCutLocType> types;
    uint8_t count;
    uint8_t typeCount;
    uint16_t unused10;
};

struct ZeGCutTrigRecord {
    int16_t bound;  // fix-up: the index of the source record, -1 none
    uint16_t unused2;
    ZePtr32<char> name;
    uint32_t word;
};

struct ZeGCutTrigSys {
    int32_t count;
    ZePtr32<ZeGCutTrigRecord> records;
};

// ---------------------------------------------------------------------------------------------------
// Playing copies (in-memory records; their states are carved from the level buffer).

// Flags A.
enum : uint32_t {
    ZE_GCUTA_HAS_RUN = 1u << 0,
    ZE_GCUTA_RUNNING = 1u << 1,
    ZE_GCUTA_HOLD = 1u << 2,
    ZE_GCUTA_LOOP = 1u << 3,
    ZE_GCUTA_PING_PONG = 1u << 4,
    ZE_GCUTA_CLAMP = 1u << 5,
    ZE_GCUTA_START_REQUESTED = 1u << 6,
    ZE_GCUTA_PLACED = 1u << 7,
    ZE_GCUTA_PLAYING = 1u << 10,
    ZE_GCUTA_DISABLED = 1u << 11,
    ZE_GCUTA_FINISHED = 1u << 12,
    ZE_GCUTA_LOOP_COUNT_SHIFT = 13,
    ZE_GCUTA_LOOP_COUNT = 0x1Fu << 13,
    ZE_GCUTA_MIRRORED = 1u << 18,
    ZE_GCUTA_FRAME_TAG_SHIFT = 19,
    ZE_GCUTA_FRAME_TAG = 0xFFu << 19,
    ZE_GCUTA_MUSIC_WAIT = 1u << 30,
};
// Flags B.
enum : uint32_t {
    ZE_GCUTB_START_DELAY = 0xF,
    ZE_GCUTB_SKIPPABLE = 1u << 4,
    ZE_GCUTB_TRIGGER_ARMED = 1u << 5,
    ZE_GCUTB_HOLD_AT_END = 1u << 6,
    ZE_GCUTB_SPECIAL_FRAME = 1u << 9,
    ZE_GCUTB_SKIP_REQUESTED = 1u << 10,
    ZE_GCUTB_RESTORE_STEREO = 1u << 11,
    ZE_GCUTB_CAMERA_CUT = 1u << 12,
};

struct ZeGCutBlendState {
    const ZeMtx* source;  // the source camera's stored matrix
    float start;
    float duration;
    uint8_t camera;
};

enum : uint32_t { ZE_GCUTCAMSTATE_BLENDING = 0x2 };

struct ZeGCutCamState {
    ZeGCutBlendState* events;
    uint32_t* cameras;  // one per camera: bit 1 blending, byte 1 the event index
    int32_t keyIndex;
    int8_t current;  // negative: none
    int32_t eventIndex;
    int32_t eventCount;
};

struct ZeGCutRigidState {
    ZeGScn* scene;
    uint8_t* special;     // the older form's record (ZeSpecialObj)
    uint8_t* specialNew;  // the newer form's record (ZeSpecialObjNew)
    int32_t keyIndex;
    uint8_t visible;
};

struct ZeGCutCharState {
    void* object;       // the bound cast model or character
    float blend;        // 0 to 1 while a new clip fades in
    float clipTime[2];  // current and previous clip's own time
    float blendTime;
    int32_t visibilityKey;
    uint8_t flags;
    uint8_t clip;      // 255 none
    uint8_t previous;  // 255 none
};

struct ZeGCutLocState {
    float accumulator;
    int32_t fired;
    int32_t emitter;   // the one-shot emitter, -1 none
    uint8_t attached;  // updated through the rigid or character entry that carries it
};

struct ZeGCutTrigState {
    int32_t keyIndex;
    int32_t active;
};

struct ZeGCutInstance {
    ZeGCutInstance* next;
    ZeGCutInstance* prev;
    char name[ZE_GCUT_NAME_SIZE];
    ZeMtx placement;  // with ZE_GCUTA_PLACED
    ZeGCutDef* def;
    ZeVec3 centre;  // of the definition's box
    ZeVec3 triggerMin;
    ZeVec3 triggerMax;
    uint32_t flagsA;  // ZE_GCUTA_*
    uint32_t flagsB;  // ZE_GCUTB_*
    float time;
    float previousTime;
    float rate;  // 1.0 at creation
    ZeGCutCamState* camera;
    ZeGCutRigidState* rigid;
    ZeGCutCharState* characters;
    ZeGCutLocState* locators;
    ZeGCutTrigState* triggers;
    ZeGCutInstance* chained;  // started when this one ends
    void (*endCallback)(ZeGCutInstance* instance);
    uint8_t* streamA;
    uint8_t* streamB;
    int16_t musicA;  // -1 none
    int16_t musicB;
    int8_t musicSlot;
    uint8_t partNumber;  // 0 for the part in the file
    float partTimeOffset;
    ZeGCutInstance* queued;  // a chained instance that wants to stream next
    uint8_t linked;          // in the module's list (main thread)
    // Shared with the worker.
    std::atomic<uint8_t*> streamTarget;  // the buffer the next part loads into, null when none is wanted
    std::atomic<int32_t> partLoaded;     // the next part is loaded
    std::atomic<int32_t> loadInFlight;
    std::atomic<int32_t> bufferSelect;  // 0: buffer A holds the playing part's data
    std::atomic<int32_t> partFailed;    // a part did not load: the stream ends after the parts played
};

// The cut-scene camera: the camera system writes it, the game camera takes it while it is valid and
// clears the valid word.
extern ZeMtx ZeGCutCameraMatrix;
extern int32_t ZeGCutCameraValid;

// Per-frame result words (cleared by ZeGCutUpdateAll).
struct ZeGCutFrameWords {
    int32_t skipRefused;
    int32_t skipTaken;
    int32_t cameraCut;
    int32_t specialFrame;
};
extern ZeGCutFrameWords ZeGCutFrame;

// ---------------------------------------------------------------------------------------------------
// The game's hooks. Unset hooks are skipped (a query answers 0 or none).

typedef void (*ZeGCutLocatorCallback)(ZeGCutInstance* instance, ZeGCutLocSys* system, ZeGCutLocState* state,
                                      ZeGCutLocEntry* locator, float time, const ZeMtx* matrix);

struct ZeGCutLocTypeRow {
    const char* name;  // null ends the table
    ZeGCutLocatorCallback callback;
};

struct ZeGCutHooks {
    void (*triggerBox)(ZeGCutInstance* instance);
    int (*playerPosition)(ZeVec3* out);      // 1 with the position, 0 none
    int (*locatorLookup)(const char* name);  // -1 none
    void (*characterBind)(ZeGCutDef* def);
    void (*characterStateBind)(ZeGCutCharEntry* entry, ZeGCutCharState* state);
    void (*characterReset)(ZeGCutInstance* instance);
    void (*characterPose)(ZeGCutInstance* instance, ZeGCutDef* def, ZeGCutCharState* state, ZeGCutCharEntry* entry,
                          float time);
    void (*characterDraw)(ZeGCutInstance* instance, ZeGCutCharState* state, ZeGCutCharEntry* entry, float time);
    void (*characterRelease)(ZeGCutInstance* instance, ZeGCutCharState* state, ZeGCutCharEntry* entry);
    int (*characterQuery)(ZeGCutDef* def);
    void (*rigidHook)(ZeGCutRigidEntry* entry, ZeGCutRigidState* state, const ZeMtx* matrix);
    void (*rigidDraw)(ZeGCutInstance* instance, ZeGCutRigidEntry* entry, const ZeMtx* matrix);
    ZeGCutLocatorCallback locatorGeneric;
    const ZeGCutLocTypeRow* locatorTypes;
    // Music: the status of a slot (2 or more while a stream is being prepared), the music routine
    // (channel, a, b) and the release of an id.
    int (*musicStatus)(int slot);
    void (*musicChannel)(int channel, int a, int b);
    void (*musicRelease)(int id);
};
extern ZeGCutHooks ZeGCutGameHooks;

// ---------------------------------------------------------------------------------------------------
// Loading and set-up.

// Loads the file at *fill aligned to 16 (room up to end), checks and relocates it, places the stream
// buffers (a version-2 streamed file, unless noStream) and copies the name (version 2). A missing file,
// no room, a version other than 1 or 2 or a bad image is reported and gives null with *fill restored.
ZeGCutDef* ZeGCutLoad(const char* name, uint8_t** fill, uint8_t* end, int noStream);
// The same over bytes already at *fill (for tests and the fuzz target): size bytes lie there.
ZeGCutDef* ZeGCutLoadInPlace(const char* name, int size, uint8_t** fill, uint8_t* end, int noStream);
// Binds the entries' names: rigid entries to the scene's specials (then to scene2 for those not
// found), characters through the game's hook, locator types, triggers against the source's 52-byte
// records (count of them).
void ZeGCutFixUp(ZeGCutDef* def, ZeGScn* scene, ZeGScn* scene2, const uint8_t* triggerSource, int triggerCount);
// Builds the instance's states at *fill. 0 (reported, *fill restored) when they do not fit before end.
int instZeGCutCreate(ZeGCutDef* def, ZeGCutInstance* instance, const char* name, ZeGScn* rigidOverride,
                     const uint8_t* triggerSource, uint8_t** fill, uint8_t* end);

// ---------------------------------------------------------------------------------------------------
// Playing.

void ZeGCutUpdateAll(int paused, int skipPermitted, float step);
void instZeGCutUpdate(ZeGCutInstance* instance, int paused, int skipPermitted, float step);
// Requests a start (the next update starts it); links the instance into the list.
void instZeGCutStart(ZeGCutInstance* instance);
void instZeGCutReset(ZeGCutInstance* instance);
void instZeGCutFinish(ZeGCutInstance* instance);
void instZeGCutRewind(ZeGCutInstance* instance);
// Finishes a running instance, releases its characters, unlinks it and releases its music ids.
void ZeGCutInstDestroy(ZeGCutInstance* instance);
// The instance list's head (null when empty).
ZeGCutInstance* ZeGCutInstances();
// 1 when value changed (see the algorithm in gcutscn.cpp).
int StateAnimEvaluate(uint8_t* value, int32_t* keyIndex, const ZeGCutKeyedByte* keys, float time);

// ---------------------------------------------------------------------------------------------------
// Streaming.

// The background job: loads the next part of the pending request's instance.
void ZeGCutStreamNext();
// The instance whose next part is wanted, or null.
ZeGCutInstance* ZeGCutStreamPending();
// Makes the abort word stop jobs before they start (1), or lets them run (0).
void ZeGCutStreamAbort(int abort);
// The name of part n of a definition loaded from name: the extension replaced by n and ".cut".
// Returns 0 when it does not fit size bytes.
int ZeGCutPartName(const char* name, int n, char* out, int size);

// ---------------------------------------------------------------------------------------------------
// Sub-systems (gcutsys.cpp), driven by the instance update with the play time t (L - t when mirrored).

void instZeGCutCamSysUpdate(ZeGCutInstance* instance, float time);
// Camera state back to the start camera, no blends.
void ZeGCutCamStateReset(ZeGCutInstance* instance);
// Shows, hides and moves the scene's own specials.
void instZeGCutRigidUpdate(ZeGCutInstance* instance, float time);
// The entries the cut scene draws itself: their visibility, and with draw set their draws and hooks.
void instZeGCutRigidDrawPass(ZeGCutInstance* instance, float time, int draw);
// The characters: the game's pose hook for live characters (update), the draw hook (draw only).
void instZeGCutCharPose(ZeGCutInstance* instance, float time);
void instZeGCutCharDrawOnly(ZeGCutInstance* instance, float time);
void instZeGCutCharRelease(ZeGCutInstance* instance);
int instZeGCutCharQuery(ZeGCutDef* def);
// One locator by its type: debris emission (not when drawing only), the game's type row and generic
// hook (drawing only).
void instZeGCutLocatorUpdate(ZeGCutInstance* instance, ZeGCutLocState* state, ZeGCutLocEntry* locator, float time,
                             const ZeMtx* matrix, int drawOnly);
// Every locator of the instance: attached ones at their carrier's matrix, the others at the placement.
void instZeGCutLocatorsPass(ZeGCutInstance* instance, float time, int drawOnly);
void instZeGCutDebrisLocatorUpdate(ZeGCutInstance* instance, float time, ZeGCutLocEntry* locator, ZeGCutLocState* state,
                                   const ZeMtx* matrix);
// A debris locator's particles this frame at the emission rate (per frame): the accumulator gains the
// rate and gives up the whole particles it reaches, the fraction carried (2.5 gives 3, 2, 3, 2, ...).
int ZeGCutEmitCount(float* accumulator, float rate);
// The unit direction of a debris locator by its code (0-1 up, 2 down, 3-8 the matrix's axes).
void ZeGCutDebrisDirection(int code, const ZeMtx* matrix, ZeVec3* out);
// An entry's matrix at the time: its packed record's channels, or its stored matrix when still; times
// the placement when the instance uses one. values (when given) receive the record's channels.
void ZeGCutEntryMatrix(const ZeGCutInstance* instance, const ZeAnimPacked* anim, const ZeMtx* stored, float time,
                       ZeMtx* out, float* values, int channels);
// Resets every sub-system (camera, rigid, characters, locators, triggers) to the start.
void ZeGCutSystemsReset(ZeGCutInstance* instance);
// 1 when a loaded part has the definition's shape (the same systems with the same counts and length).
int ZeGCutPartShapeMatches(const ZeGCutDef* def, const ZeGCutDef* part);
// Points the definition's animations (camera set and cuts, entries' records and visibility) at a loaded
// part's. 0 when the part's shape differs.
int ZeGCutPartLink(ZeGCutDef* def, ZeGCutDef* part);
// The part loaded into a stream buffer (loads start at the buffer rounded up to 16).
inline ZeGCutDef* ZeGCutPartImage(uint8_t* buffer) {
    return reinterpret_cast<ZeGCutDef*>((reinterpret_cast<uintptr_t>(buffer) + 15) & ~uintptr_t(15));
}
// The debris effect of a name (-1 none) and whether a bound one still exists.
int ZeGCutDebrisFind(const char* name);

// The instance list (gcutplay.cpp), main thread only: an instance joins it at its first start (its
// creation may run on the background worker with a level load), and leaves it when destroyed.
void ZeGCutInstanceLink(ZeGCutInstance* instance);
void ZeGCutInstanceUnlink(ZeGCutInstance* instance);
