// Force objects: the marked scene objects characters work on with the force power or strike with a
// weapon (lifts, blocks that slide onto a stack, levers, breakable props, objects that vanish and come
// back, and clusters that act as one). The level's special-object list names them; at level load they
// become ForceObject records in the world; each frame ForceObjectsUpdate runs their animations, returns,
// stacks and sounds, while the characters code selects, holds and releases them.
//
// Per world: a level may load on the background worker into one world while the other plays, so every
// table the force system keeps for a level lives in that world's arena (ForceArena, carved from its level
// memory). Module state outside the worlds is only what level logic sets on the main thread (the marked
// object, the shake switch, the completion callback), cleared at each level start.
//
// These records live only in memory (the save keeps masks and special indices, levelsave.h): natural
// structs carved by sizeof.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/scene/zespecial.h"

struct WorldInfo;
struct GameObject;
struct CharacterControl;
struct SpecialObjectRecord;
struct ZeGobj;
struct ZeGScnInst;
struct ZeGScnInstAnim;

enum {
    FORCE_OBJECTS_MAX = 384,
    FORCE_GROUPS = 8,
    FORCE_GROUP_MEMBERS = 8,  // a group's order table and save slots
    FORCE_CLUSTERS = 192,
    FORCE_CLUSTER_MEMBERS = 128,
    FORCE_PARTNERS_MAX = FORCE_OBJECTS_MAX,
    FORCE_MASK_WORDS = FORCE_OBJECTS_MAX / 32,
    FORCE_WORD_TABLES = 2,    // the arena's two word tables
    FORCE_MODULE_TABLES = 3,  // the three word tables ForceObjectsReset clears
    // The type whose cluster members share their sounds (the level text's force sounds).
    FORCE_GROUP_SHARED_SOUNDS = 8,
};

// ForceObject flags.
enum : uint16_t {
    FOF_COMPLETED = 0x1,               // reached the end of its movement
    FOF_HELD = 0x2,                    // held by a character (or by a hit until its delay runs out)
    FOF_PARTNER = 0x4,                 // has a partner special
    FOF_WORKED = 0x8,                  // worked on: a heavy hit, a hit of mode 2, the characters' work
    FOF_WORKED_LIGHT = 0x10,           // worked on by a light hit
    FOF_WORKED_OTHER = 0x20,           // worked on by the characters code
    FOF_RESTS_AT_END = 0x80,           // rests at the end of its animation (its movement runs backward)
    FOF_USED_UP = 0x100,               // used up
    FOF_DECAL_GROWN = 0x200,           // its decal is fully grown
    FOF_FINISH_ON_STRIKE = 0x800,      // finishes when struck
    FOF_IN_USE = 0x1000,               // held with the force by a character; lost on release
    FOF_DISABLED = 0x2000,             // skipped by the update
    FOF_RETURN_SOUND_PLAYED = 0x4000,  // back at rest, its return sound played
    FOF_REST_SOUND_PLAYED = 0x8000,    // objects with 0x80: come to rest at the end, the sound played
    FOF_WORK = FOF_WORKED | FOF_WORKED_LIGHT | FOF_WORKED_OTHER,
    FOF_DONE = FOF_COMPLETED | FOF_USED_UP,
};

// The list record's type.
enum : int32_t {
    FORCE_PLAIN = 0,     // held, it counts the holder's timer down and is used up
    FORCE_ANIMATED = 5,  // worked by the characters code
    FORCE_COUNTED = 6,   // counted in the world's type-6 count
    FORCE_CLUSTER_MEMBER = 8,
    FORCE_RETURNING = 9,  // as 5, and goes back after its return time
    FORCE_MOVER_UP = 10,
    FORCE_PARTNERED = 11,  // vanishes when used (its partner shows) and comes back after its return time
    FORCE_NO_STEP = 16,    // excluded from the per-object step
    FORCE_MOVER_X = 20,
    FORCE_MOVER_MINUS_X = 21,
    FORCE_MOVER_DOWN = 22,
    FORCE_MOVER_Z = 23,
    FORCE_MOVER_MINUS_Z = 24,
    FORCE_BREAKABLE = 25,       // a decal grows in its place
    FORCE_BREAKABLE_HELD = 26,  // as 25, with its own held step
};

// Bits of the list record's flag bytes B and C that the force system reads.
enum : uint8_t {
    FORCE_B_NO_EFFECTS = 0x08,        // no completion effects
    FORCE_B_FINISH_ON_STRIKE = 0x20,  // finishes when struck
    FORCE_B_NO_TERRAIN_LINK = 0x80,
    FORCE_C_CLUSTER_IDLE = 0x01,  // the cluster acts on its members' idle state, stepped once a frame
    FORCE_C_LIGHT_HIT = 0x02,
    FORCE_C_HEAVY_HIT = 0x04,
    FORCE_C_CLUSTER_ONCE = 0x08,  // as 0x01
};

// The three sounds of a force object (set by the level text's force sounds).
enum { FORCE_SFX_PROCESS, FORCE_SFX_COMPLETE, FORCE_SFX_RETURN, FORCE_SFX_COUNT };

struct ForceCluster;

struct ForceObject {
    const char* name;      // the special's name
    ZeSpecial special;     // its special (older form: an instance of the level scene)
    ZeVec3 startPosition;  // the special's translation
    float speedScale;      // 0 after a build, eased toward +1.0 or -1.0 while the animation runs
    uint16_t flags;        // FOF_*
    int16_t terrainLink;   // the terrain platform of its instance, -1 none
    ZeGobj* sceneObject;   // its instance's scene object: box, centre offset and radius
    ZeSpecial partner;     // a type-11 object's partner ("<name up to its first _>b"), scene null: none
    ZeSpecial shadow;      // "<name>_shadow", scene null: none
    ZeVec3 shadowStart;
    const SpecialObjectRecord* record;  // its list record
    ZeVec3 offset;                      // movement offset; only its axis component is used
    ZeVec3 extents;                     // the bounding-box size
    float returnCountdown;
    ForceCluster* cluster;  // type 8: its cluster, null none
    float delay;            // after a hit
    float reachSquared;
    ZeVec3 boxPoint, boxMin, boxMax;
    GameObject* holder;       // the character that holds it, null none
    int16_t listIndex;        // its record's index in the world's list
    ForceObject* nextMember;  // the member below it in its group's stack
    float stackOffset;        // the stack height below it when it joined its group
    int8_t stackPosition;     // -1 none
    uint8_t active;           // 1 while a mover of a group moves
    int8_t portalRoom;        // -1 none
    int8_t group;             // a mover's group 0 to 7, -1 none
    ZeSpecial decal;          // "<name>_decal", scene null: none
    float decalFade;          // seconds of growth left
    ZeVec3 centre;
    int32_t sounds[FORCE_SFX_COUNT];  // sound ids, -1 none; kept when the record is rebuilt
    // Resolved at the build, for the per-frame paths.
    struct WorldInfo* world;     // the world whose arena holds it
    int32_t type;                // the list record's type
    int8_t axis;                 // a mover's axis: 0 x, 1 y, 2 z
    ZeGScnInst* instance;        // the special's instance
    ZeGScnInstAnim* anim;        // its animation, null none
    ZeGScnInst* shadowInstance;  // null none
    ZeGScnInstAnim* shadowAnim;  // null none
};

enum : uint8_t {
    FORCE_GROUP_IDLE = 0,
    FORCE_GROUP_JOINED = 1,  // after ForceGroupAdd
    FORCE_GROUP_LEFT = 2,    // after ForceGroupRemove
    FORCE_GROUP_MOVING = 3,
};

// A stack of movers: the list records that name the group (the limit, at most 8) slide onto it one by one.
struct ForceGroup {
    uint8_t state;  // FORCE_GROUP_*; only "moving" is tested
    uint8_t memberCount;
    uint8_t limit;  // the movers that name the group
    uint8_t full;
    float stackHeight;  // the members' extents along the axis, summed
    ForceObject* head;  // the top of the stack
    int32_t word;
    CharacterControl* holder;  // the character that moves the group
};

// Type-8 objects of one cluster move together.
struct ForceCluster {
    ForceObject* members[FORCE_CLUSTER_MEMBERS];
    int32_t count;
    ZeVec3 centre;
};

// Everything the force system keeps for one world's level, carved by ForceArenaInit in this order: the
// objects, the groups, the clusters, the partner list, the two word tables, this record, then the name
// index of the scene's specials.
struct ForceArena {
    ForceObject* objects;  // FORCE_OBJECTS_MAX
    int32_t count;
    ForceGroup* groups;      // FORCE_GROUPS
    ForceCluster* clusters;  // FORCE_CLUSTERS
    ForceObject** partners;  // FORCE_PARTNERS_MAX: the type-11 objects with a partner, each once
    int32_t partnerCount;
    uint32_t* wordTables[FORCE_WORD_TABLES];  // FORCE_OBJECTS_MAX words each
    // Each group's movers in list order (object indices, -1 none), for the group's idle test.
    int16_t groupOrder[FORCE_GROUPS][FORCE_GROUP_MEMBERS];
    int16_t groupOrderCount[FORCE_GROUPS];
    // The frame's marks: clusters stepped and worked this frame, per-object marks, centre sums.
    uint8_t clusterHandled[FORCE_CLUSTERS];
    uint8_t clusterWorked[FORCE_CLUSTERS];
    uint8_t marks[FORCE_OBJECTS_MAX];
    ZeVec3 clusterSum[FORCE_CLUSTERS];
    int16_t clusterTally[FORCE_CLUSTERS];
    uint32_t moduleWords[FORCE_MODULE_TABLES][FORCE_OBJECTS_MAX];
    // Which objects' specials were visible at the level's first restart (taken once per level).
    uint32_t visibilityMask[FORCE_MASK_WORDS];
    int32_t visibilityTaken;
    // The name index of the scene's specials (the shadows, decals and partners are found through it), and
    // a buffer for the names made from a special's name.
    int32_t* nameSlots;
    int32_t nameSlotCount;
    char* nameBuffer;
    int32_t nameBufferSize;
};

// A hit's attack: the attacking character and whether the blow is soft (the pad rumbles at 0.4).
struct ForceAttack {
    GameObject* attacker;
    uint8_t soft;
};

// A burst of effects at a force object (no level gives one yet): three sounds, parts spread over the
// character's bounds.
enum { FORCE_EFFECT_PARTS = 8 };
struct ForceEffectPart {
    uint8_t flag;  // particle kind 1169 when set, else 144
    uint8_t bytes[15];
};
static_assert(sizeof(ForceEffectPart) == 16, "a force effect part is 16 bytes");
struct ForceEffect {
    int32_t sounds[3];  // -1 none
    float spread;       // 0: at the position
    float lifetime;
    uint8_t partCount;
    ForceEffectPart parts[FORCE_EFFECT_PARTS];
};

// --- Level load and restart (the world's own; safe on the background worker) ---

// Carves the world's arena and indexes its scene's specials. Room is checked first: when the arena does
// not fit, nothing is carved, the world's no-force flag is set and the shortfall is reported.
void ForceArenaInit(struct WorldInfo* world);
// Rebuilds the world's objects from its special-object list (every record cleared but its sounds).
void ForceObjectsBuild(struct WorldInfo* world);
// At level load: every record's sounds -1, the build (reporting bad records once), the word tables cleared.
void ForceObjectsReset(struct WorldInfo* world);
// Every object back to its start, then the saved state restored (the deferred level events).
void ForceObjectsRestart(struct WorldInfo* world);
// One object back to its start (a level object's part tied to it).
void ForceObjectRestart(struct WorldInfo* world, ForceObject* object);
// The late restart, after ForceObjectsRestart: no level gives it work.
void ForceObjectsLateRestart(struct WorldInfo* world);
// Writes the world's used mask, finished mask and group stacks into its LevelSaveRecord.
void SaveForceObjectStates(struct WorldInfo* world);

// --- Look-ups ---

// With an instance: the object whose special has that special's scene instance; else by name, ignoring
// case. Null when the world has no force objects.
ForceObject* ForceObjectFind(struct WorldInfo* world, const char* name, const ZeSpecial* instance);
// The world's objects in order: null past the last.
ForceObject* ForceObjectAt(struct WorldInfo* world, int index);
// The cluster a type-8 object belongs to (0 to 191), -1 none; a cluster's type (8), -1 for an empty one.
int ForceObjectGroup(struct WorldInfo* world, const ForceObject* object);
int ForceGroupKind(struct WorldInfo* world, int group);
// The world's force list and its count (null and 0 without force objects).
ForceObject* ForceObjectList(struct WorldInfo* world, int* count);

// --- Groups ---

// The object joins group g's stack (unless the group is full): its stack position, offset and the head.
void ForceGroupAdd(ForceObject* object, ForceGroup* groups, int group, int type);
// The head leaves group g's stack.
void ForceGroupRemove(ForceObject* object, ForceGroup* groups, int group, int type);

// --- Placement and motion ---

// The instance at base, moved by amount along the type's axis (10 +y, 22 -y, 20 +x, 21 -x, 23 +z, 24 -z;
// other types not moved). An animated instance's pose is moved the same way (its clip poses it).
void ForceObjectOffsetPosition(ZeGScnInst* instance, ZeGScnInstAnim* anim, const ZeVec3* base, float amount, int type);
// The special's animation plays; 1 when it has one.
int ForceAnimStart(const ZeSpecial* special);
// The object's motion stops: its animation stopped, its speed scale 0, no longer held.
void ForceObjectMotionStop(ForceObject* object);
// Poses the special's clip at the frame into matrix; 0 (matrix untouched) when it has no clip.
int ForceSpecialAnimEvaluate(const ZeSpecial* special, float frame, ZeMtx* matrix);

// --- The characters' use ---

// Whether the character may use the force on the object: its special shown, the object neither disabled,
// used up nor held by another character, and a mover's group not moving for another character.
int ForceObjectTest(const GameObject* character, const ForceObject* object);
// The objects that pass the test (types 0 and 26 only when throwable; only those within their reach of
// the character's position when inRange and a character is given).
int ForceObjectCount(struct WorldInfo* world, const GameObject* character, int throwable, int inRange);
// The nearest object in range that passes the test, or null.
ForceObject* ForceObjectPick(GameObject* character);
// Ends the character's special action (9 to 40): a force hold lets its object go (every member of a
// cluster), a player's camera blends back, a partner link in action 32 is ended, then the action ends.
void CharacterActionCancel(GameObject* character, int flag);
// The object (every member of its cluster) is used up and let go by its holder.
void ForceObjectRelease(ForceObject* object);

// --- The per-frame update and hits (forceupdate.cpp) ---

void ForceObjectsUpdate(struct WorldInfo* world);
void ForceClusterStep(struct WorldInfo* world, ForceObject* object);
void ForceObjectStep(ForceObject* object);
// axisOffset: the object's offset along its axis, which the step moves.
void ForceObjectMoverStep(ForceObject* object, float* axisOffset);
void ForceObjectHit(GameObject* character, ForceObject* object, int heavy, const ForceAttack* attack, int mode);
// The finish step: the object hidden, its decal shown (growing over 0.1 s with effects, else grown), used
// up; with effects the blow-up and completion steps run for the player (-1 none).
void ForceObjectFinish(ForceObject* object, int effects, int player);
// The effects burst at a position (sounds, particles spread over the character's bounds).
void ForceObjectEffects(const ForceEffect* effect, const ZeVec3* position, const GameObject* character);
// Content: the sound a strike by the character of id 113 plays.
extern const char* const ForceGuardImpactSound;
// The sound a strike by the character plays on a force object (its own guard impact for id 113).
const char* ForceHitSound(const GameObject* character);
// The steps of the frame that no level gives work.
void ForceObjectsLateStep(struct WorldInfo* world);
void ForceObjectsDrawPass(struct WorldInfo* world);
void ForceObjectsDraw();
void ForceEffectsDraw();
void ForceObjectsLateDraw();

// --- What level logic sets (main thread), cleared at each level start ---

// Called with the player number (-1 none) when an object completes.
typedef void (*ForceCompletionCallback)(ForceObject* object, int player);
struct ForceLevelState {
    ForceObject* markedObject;  // level 57: its cluster's members reverse at once
    int32_t strongShake;        // a hit shakes the camera with -0.4 instead of -0.2
    ForceCompletionCallback completion;
};
extern ForceLevelState ForceLevel;
void ForceModuleReset();
