// Level objects and doors: the obstacles, doors, panels and gadgets a level text's obstacle blocks make
// (LevelObject, built by ConfigureObstacles into the world's level memory), their lookups, the per-frame
// door logic, chain groups, the pairing of panels, and the saving and restoring of their states in the
// level's LevelSaveRecord. Also the doors to other levels (LevelDoor), the equivalent-object sets and the
// teleports of the same blocks, the object controllers and the module's indicator, door set and markers.
//
// Per world: everything a level owns lives in its world's record and memory, so a level may be
// configured on the background worker while another plays. The module state below (indicators, door
// set, markers, the door handler) is main-thread state, cleared at each level start.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/core/zelist.h"
#include "engine/scene/zespecial.h"

struct WorldInfo;
struct GameObject;
struct ForceObject;
struct ZeGScn;
struct ZeGScnInst;
struct ZeGScnInstAnim;
struct ZeSpline;
struct DoorTrigger;
struct Tube;

enum {
    LEVEL_OBJECT_MAX = 256,
    LEVEL_OBJECT_PART_MAX = 255,
    LEVEL_OBJECT_NAME_SIZE = 16,
    LEVEL_OBJECT_SOUNDS = 6,
    LEVEL_OBJECT_ANY_CHARACTER = 255,
    EQUIVALENT_SET_MAX = 64,
    EQUIVALENT_SET_HANDLES = 64,
    LEVEL_DOOR_NAME_SIZE = 64,
    LEVEL_DOOR_CAMERA_NAME_SIZE = 32,
};

// LevelObject flags: one set for both the configuration's keywords and the run-time states.
enum : uint32_t {
    LOF_ANY_CONTACT = 0x1,          // "any_contact"
    LOF_NO_PLAYER_COLLISION = 0x2,  // "no_player_collision"
    LOF_SFX_LOOP = 0x4,             // "sfx_loop"
    LOF_LOCKED = 0x8,               // "locked": locked, or a close requested
    LOF_INTERFACE_LOCK = 0x10,      // "lock=interface": a candidate for panel pairing
    LOF_FINISHED = 0x20,            // open, latched
    LOF_CHECK_GROUND = 0x40,        // "check_ground"
    LOF_TRIGGERED = 0x80,           // an active trigger object of a door trigger; cleared on close
    LOF_STAY_OPEN = 0x100,          // "stay_open"
    LOF_TYPE_0x10_ONLY = 0x200,     // "cogwen" (a whole word): characters whose type has flag 0x10
    LOF_TYPE_0x20_ONLY = 0x400,     // with 0x200 "protocol": characters whose type has flag 0x20
    LOF_REVERSE_ALWAYS = 0x800,     // "dooranim_waitoff": reverse on close even when not fully open
    LOF_FULLY_OPENED = 0x1000,      // a close waits for the close delay while set
    LOF_OPENING = 0x2000,
    LOF_NON_TIPTOE = 0x4000,              // "non_tiptoe" (read by nothing here)
    LOF_ON_ANIM_START = 0x8000,           // "on_anim_start"
    LOF_RESET_ANIMS = 0x10000,            // "reset_anims"
    LOF_DISABLED = 0x20000,               // not updated; hidden in its chain group
    LOF_AUTO_START = 0x40000,             // "auto_start": the last phase of a chain completes it
    LOF_PLAYERS_ONLY = 0x80000,           // "players_only": carry state not 255
    LOF_ACTIVE_PLAYERS_ONLY = 0x100000,   // "active_players_only": player-controlled, carry state not 255
    LOF_PLAYERS_1_AND_2_ONLY = 0x200000,  // "players_1_and_2_only": carry state 0 or 1
    LOF_RELOCK = 0x400000,                // "relock": with 0x1000, snaps shut and relocks
    LOF_ALL_PLAYERS = 0x800000,           // "all_players": run by the door handler
    LOF_FORCE_COMPLETE = 0x1000000,       // "force_complete"
    LOF_NO_CAMERA_TRIGGER = 0x2000000,    // "no_camera_trigger"
    LOF_DOOR_BECOME_NORMAL = 0x4000000,   // "door_become_normal": saved open once unlocked
    // A trigger object of a door trigger: its open countdown is the claim timer the characters' scripts
    // set while walking to it, which never opens it.
    LOF_TRIGGER_PART = 0x8000000,
    LOF_PAIRED_PANEL = 0x10000000,        // set by LevelObjectsPair: closes with "DPanelDis"
    LOF_KEY_DOOR = 0x20000000,            // set by level logic: opens for the part's key or the key state
    // Either bit keeps the camera's position out of the door's distance test.
    LOF_NO_CAMERA_TEST = LOF_NO_CAMERA_TRIGGER | LOF_KEY_DOOR,
};

// Part option flags (",no_collision" ... behind a part's name).
enum : uint8_t {
    LOP_NO_COLLISION = 0x1,
    LOP_TER_COLLISION = 0x2,
    LOP_STOP = 0x4,
    LOP_TRIGGER = 0x8,        // tied to its instance's force object
    LOP_ANIM_TRIGGER = 0x10,  // with 0x8: the part takes no part in door logic
    LOP_CAM_FOLLOW = 0x20,
    LOP_SHOVE = 0x40,
    LOP_NO_DOOR_LOGIC = LOP_TRIGGER | LOP_ANIM_TRIGGER,
};

// Kinds.
enum : uint8_t {
    LEVEL_OBJECT_OBSTACLE = 0,
    LEVEL_OBJECT_DOOR = 1,
    LEVEL_OBJECT_GADGET = 2,  // chained object: its state byte is the gadget-active byte
};

// Sound slots (signed sound ids: -1 none, -2 silent).
enum {
    LOS_OPEN,
    LOS_OPEN_SECOND,
    LOS_CLOSE,
    LOS_LOCKED,
    LOS_ANIMATING,
    LOS_ANIMATING_REVERSE,
};
enum { SOUND_NONE = -1, SOUND_SILENT = -2 };

// One part: a scene special whose instance animation moves it.
struct LevelObjectPart {
    ZeSpecial special;
    ZeGScnInst* instance;
    ZeGScnInstAnim* anim;  // its instance's animation, null none (looked up once)
    ZeVec3 centre;
    float halfWidth;  // in x and z
    float halfHeight;
    ZeVec3 storedPosition;     // where a trigger puts the special back
    ForceObject* forceObject;  // the force object of its instance (",trigger")
    int16_t keyId;             // -1 none
    uint8_t options;           // LOP_*
    uint8_t linked;            // set when the part's force object was triggered
};

// A level object. Records follow one another in the world's list, each recordSize bytes long: the
// header, then its parts.
struct LevelObject {
    char name[LEVEL_OBJECT_NAME_SIZE];
    uint32_t flags;       // LOF_*
    uint16_t recordSize;  // sizeof(LevelObject) + sizeof(LevelObjectPart) x partCount
    uint8_t partCount;
    uint8_t active;                       // kinds other than 1 and 2: set by a trigger (piece-two's finished byte)
    int8_t terrainType;                   // -1 none
    uint8_t kind;                         // LEVEL_OBJECT_*
    uint8_t state;                        // kind 2: 1 once its chain completed or it was activated
    uint8_t requiredCharacter;            // LEVEL_OBJECT_ANY_CHARACTER, or the character type that opens it
    int16_t sounds[LEVEL_OBJECT_SOUNDS];  // LOS_*
    int8_t triggerSock;                   // -1 none
    int8_t cutScene;                      // -1 none
    int8_t chainGroup;                    // -1 none, else 0 .. 63
    int8_t chainPhase;                    // 0 by default (the text's 1)
    int8_t chainThird;                    // -1 none
    int8_t interfaceGroup;                // -1 none
    int8_t interfacePhase;                // 0 by default
    uint8_t pad0;
    ZeSpline* magnetSpline;
    ZeVec3 centre;
    float radius;
    float range;  // the open radius: 0 never opens by proximity
    float rangeSquared;
    ZeSpline* lockSpline;
    ZeSpline* cameraSpline;
    float cameraStartTime, cameraEndTime;
    float cameraBlendIn, cameraBlendOut;
    float extraValue;      // 3.0
    float keyValue;        // 0: no key
    float closeDelay;      // seconds a fully opened door stays open before it closes
    float closeCountdown;  // restarts at each full open
    float triggerSockDistance;
    float startWait;         // the open countdown's start
    float openCountdown;     // counts down to an open
    GameObject* opener;      // the character that opened it
    LevelObjectPart* parts;  // partCount of them, right behind the record
};

// The record after object in its world's list.
inline LevelObject* LevelObjectNext(LevelObject* object) {
    return reinterpret_cast<LevelObject*>(reinterpret_cast<uint8_t*>(object) + object->recordSize);
}

// An equivalent-object set: count special handles right behind the header.
struct EquivalentObjectSet {
    int16_t count;
    int16_t recordSize;  // sizeof(EquivalentObjectSet) + sizeof(ZeSpecial) x count
};
inline ZeSpecial* EquivalentObjectHandles(EquivalentObjectSet* set) { return reinterpret_cast<ZeSpecial*>(set + 1); }
inline EquivalentObjectSet* EquivalentObjectNext(EquivalentObjectSet* set) {
    return reinterpret_cast<EquivalentObjectSet*>(reinterpret_cast<uint8_t*>(set) + set->recordSize);
}

enum : uint8_t {
    TELEPORT_ONE_WAY = 0x1,
    TELEPORT_RANGE_GIVEN = 0x2,
};
struct Teleport {
    ZeSpline* spline;  // 4 points
    float duration;    // 5.0 by default
    float rangeSquared;
    uint8_t flags;     // TELEPORT_*
    ZeSpecial target;  // zero when no "obj=" was given
};

// A door to another level.
enum : uint8_t {
    LEVEL_DOOR_ONE_WAY = 0x1,
    LEVEL_DOOR_LOOK_AT_PLAYERS = 0x4,
    LEVEL_DOOR_DO_NOT_USE = 0x8,
};
// The plane a door's spline spans: the mean of its first four points, the normal of the first three,
// the largest distance from the mean to them. A degenerate spline is never crossed.
struct LevelDoorPlane {
    ZeVec3 point;
    ZeVec3 normal;
    float radiusSq;
    uint8_t valid;
};
struct LevelDoor {
    char name[LEVEL_DOOR_NAME_SIZE];                     // the door spline's name
    char cameraSplineName[LEVEL_DOOR_CAMERA_NAME_SIZE];  // a camera spline the scene did not hold
    ZeSpline* spline;                                    // at least 4 points
    int16_t targetLevel;
    int8_t nextSock;  // -1 none
    uint8_t flags;    // LEVEL_DOOR_*
    int8_t cutScene;  // -1 none
    int8_t targetArea;
    int8_t targetEpisode;  // -1 when no area
    ZeSpline* cameraSpline;
    float cameraWait;
    float cameraBlendTime;
    LevelDoorPlane plane;  // made when the door is configured
};
// The plane of a door spline of at least four points (doorcross.cpp); -> plane->valid.
int LevelDoorPlaneMake(const ZeSpline* spline, LevelDoorPlane* plane);

// --- Look-ups (names compare ignoring case) ---
LevelObject* FindLevelObject(struct WorldInfo* world, const char* name);
// The index of an object in its world's list, -1 when it is not there.
int LevelObjectIndex(struct WorldInfo* world, const LevelObject* object);
// The enabled obstacle (kind 0) not yet triggered one of whose part boxes, grown by grow on every side,
// holds the point: what a shot breaks. Null when none does (doors and gadgets never do).
LevelObject* ObstacleHitAt(struct WorldInfo* world, const ZeVec3* point, float grow);

// --- Set-up ---
// The run-time defaults of a record the configuration has just filled.
void LevelObjectInit(LevelObject* object);
// At level load: each door with "lock=interface" pairs the nearest object at its first part's anchor.
void LevelObjectsPair(struct WorldInfo* world);

// --- Opening, closing, triggering ---
// Opens the object (or the one of that name): the parts play forward, flags gain 0x2000 and 0x80;
// announce plays the open and second sounds; it latches 0x20 when the object stays open or stay is set
// (which also sets 0x100); a gadget takes state 1.
void OpenLevelObject(const char* name, LevelObject* object, int zero, int announce, int stay);
void CloseLevelObject(const char* name, LevelObject* object);
void LevelObjectTrigger(LevelObject* object, GameObject* character);
// Back to the start state: parts at their first frame, specials at their stored positions, the opening
// states cleared, countdowns restarted.
void LevelObjectResetState(LevelObject* object, const char* name);
void LevelObjectHide(LevelObject* object);
void LevelObjectShow(LevelObject* object);
// Snapped to its end state, silently: a door fully open, a gadget's chain complete, an obstacle active.
void LevelObjectSetOpen(LevelObject* object);
void LevelObjectSetActive(LevelObject* object);
void LevelObjectChainComplete(struct WorldInfo* world, LevelObject* object, int zero);

// --- Per frame ---
void UpdateDoors(struct WorldInfo* world);
// The door handler of "all_players" doors; level logic may replace it (null restores the built-in rule:
// open when every present player is within 0.9 r, close when one is at or beyond 1.1 r).
typedef void (*LevelDoorHandler)(struct WorldInfo* world, LevelObject* door);
void LevelDoorHandlerSet(LevelDoorHandler handler);

// --- Door triggers and tubes (records in levelextras.h) ---
// A door trigger by its door's name, a tube by its name (ignoring case).
DoorTrigger* FindDoorTrigger(struct WorldInfo* world, const char* name);
Tube* FindTube(struct WorldInfo* world, const char* name);
void DoorTriggersUpdate(struct WorldInfo* world);
void TubesUpdate(struct WorldInfo* world);
// The trigger objects' triggered states and countdowns cleared, and the door reset.
void DoorTriggerReset(struct WorldInfo* world, const char* name);

// --- Chains ---
void SetLevelObjectChainPhase(struct WorldInfo* world, int group, int phase, int flags);

// --- Force links, reset, save and restore ---
void LevelObjectForceLinksRestart(struct WorldInfo* world, LevelObject* object);
// Every object back to its start state, then the saved states restored.
void LevelObjectsReset(struct WorldInfo* world);
void SaveLevelObjectStates(struct WorldInfo* world);
void RestoreLevelObjectStates(struct WorldInfo* world);

// --- The other piece's names ---
inline void LevelObjectOpen(const char* name, LevelObject* object, int zero, int announce, int stay) {
    OpenLevelObject(name, object, zero, announce, stay);
}
// Lock: 0x8 set, then a close. Unlock: 0x8 cleared. With a null name they act on the object given.
void LevelObjectLock(const char* name, LevelObject* object);
void LevelObjectUnlock(const char* name, LevelObject* object);
inline void LevelObjectReset(LevelObject* object, const char* name) { LevelObjectResetState(object, name); }
// A trigger without a character; a gadget also takes state 1.
void LevelObjectActivate(LevelObject* object, int zero);
// Ends the looping of each part's instance animation.
void LevelObjectEndLoop(LevelObject* object, int a, int b);
// The nearest enabled paired panel whose radius reaches the character, or null.
LevelObject* LevelObjectPanelFind(struct WorldInfo* world, const GameObject* character);

// --- Module state (main thread) ---
enum { OBSTACLE_INDICATORS = 3, OBSTACLE_DOOR_SET = 3, OBSTACLE_MARKERS = 16 };
// The three indicator specials and the three doors level logic fills.
extern ZeSpecial ObstacleIndicators[OBSTACLE_INDICATORS];
extern LevelObject* ObstacleDoorSet[OBSTACLE_DOOR_SET];
// Shows indicator index (0 .. 2) after hiding all three; other indices do nothing.
void ObstacleIndicatorShow(int index);
// The index of the first door of the set that is fully opened (with a door: the first other one), -1 none.
int ObstacleDoorOpenIndex(const LevelObject* door);
// Markers: up to 16 matrices drawn with one shared special. Returns 0 when the list is full.
void ObstacleMarkerSpecialSet(const ZeSpecial* special);
int ObstacleMarkerAdd(const ZeMtx* matrix);
void ObstacleMarkersClear();
void ObstacleMarkersDraw();
// Clears the module state (the level start).
void ObstacleModuleReset();

// --- Object controllers ---
// A controller binds a target special: while the target's animation frame lies in one of its ranges
// (with checkVisible, while the target is visible too) the controller is on: the objects of its on mask
// are shown and those of its off mask hidden; while off, the reverse. Scripts fill the objects, masks
// and option directly.
enum { OBJECT_CONTROLLER_OBJECTS = 16, OBJECT_CONTROLLER_RANGES = 8 };
struct ObjectController {
    ZeListLink link;  // the pool's free or used list
    ZeSpecial target;
    ZeGScnInstAnim* targetAnim;  // the target's animation, null none
    ZeSpecial objects[OBJECT_CONTROLLER_OBJECTS];
    int32_t objectCount;
    uint16_t onMask;   // bit i: objects[i] is shown while on
    uint16_t offMask;  // bit i: objects[i] is shown while off
    uint8_t checkVisible;
    uint8_t rangeCount;
    float ranges[OBJECT_CONTROLLER_RANGES][2];  // first and last frame
};
struct ObjectControllerPool {
    int32_t capacity;
    ZeList freeList;
    ZeList usedList;
    ZeGScn* scene;
};
// Carves a pool of count controllers for the scene; null (reported) when it does not fit.
ObjectControllerPool* ObjectControllerPoolCreate(uint8_t** cursor, uint8_t* end, ZeGScn* scene, int count);
ObjectController* ObjectControllerCreate(ObjectControllerPool* pool, const char* name);
// Adds the scene special of that name to the controller's objects, shown while the controller is on
// (shownWhenOn) or while it is off; 0 when it is not found or the 16 places are used.
int ObjectControllerAddObject(ObjectControllerPool* pool, ObjectController* controller, const char* name,
                              int shownWhenOn);
// Adds a range of the target's frames in which the controller is on; 0 when its 8 ranges are used.
int ObjectControllerAddFrames(ObjectController* controller, float first, float last);
// 1 when time lies in one of count ranges {first, last} (inclusive); -1 in a range stands for lastFrame,
// the clip's last frame.
int FrameRangesHold(const float (*ranges)[2], int count, float time, float lastFrame);
void ObjectControllerRelease(ObjectControllerPool* pool, ObjectController* controller);
void ObjectControllersUpdate(struct WorldInfo* world);
