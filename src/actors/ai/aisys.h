// The AI system's level data: the paths AI characters walk, the trigger areas, locators and level nodes
// that scripts test, and the placements of the level's AI characters, read from the level's ".ai2" file
// into a record carved from the world's memory. Every array comes from one AI buffer; the records live
// only in memory (natural structs). Names read as 16 bytes are held with a terminating zero and compared
// without regard to case.
#pragma once

#include <cstdint>

#include "actors/ai/aicharacter.h"
#include "actors/ai/aigroup.h"
#include "engine/core/VuMath.h"
#include "engine/core/zelist.h"
#include "engine/scene/zespecial.h"

struct ZeGScn;
struct AIFileReader;

enum {
    AI_NAME_SIZE = 16,  // a stored name field
    AI_TYPE_NAME_SIZE_V14 = 32,
    // The AI buffer the level loader gives each level: the 32-bit budget of 102,400 bytes grown for
    // 8-byte pointers and the 8-byte alignment of every carve.
    AI_LEVEL_BUFFER_SIZE = 163840,
    AI_ROUTES_MAX = 16,     // the special-route masks hold 16 routes
    AI_NODE_SET_WORDS = 4,  // 256 bits: one per node
    AI_NEXT_NONE = 255,     // a next-connection entry: the node cannot be reached
    AI_VERSION_MIN = 1,
    AI_VERSION_MAX = 14,
};

// --- Paths ---

struct AIPathCnx {
    uint8_t a, b;             // the end nodes
    uint16_t direction;       // binary angle of the offset from a to b
    uint32_t flags[2];        // AICNX_* for a-to-b and b-to-a
    uint32_t loadedFlags[2];  // the two words as loaded, to restore them
    uint16_t routeMask;       // bit r: the connection belongs to special route r
    uint8_t open;             // an obstacle connection: 1 open, 0 closed
    uint8_t pad0;
    float travelLength;  // summed by path distances
    float spanLength;
    float maxLength;     // set by the script action
    uint64_t occupancy;  // the characters whose current connection this is
};

// Connection flags (after old files' conversion).
enum : uint32_t {
    AICNX_JUMP = 0x1,
    AICNX_JUMP2 = 0x2,
    AICNX_LONG_JUMP = 0x4,
    AICNX_ZIP_UP = 0x8,
    AICNX_GLIDE = 0x10,
    AICNX_JUMP3 = 0x20,
    AICNX_HATCH = 0x40,
    AICNX_IGNORE_FAR_OCCUPANCY = 0x200,
    AICNX_NO_WAIT_MOVING = 0x400,
    AICNX_WALK = 0x800,
    AICNX_GAME_MOVED = 0x1000,
    AICNX_TOO_LONG = 0x08000000,
    AICNX_DISABLED = 0x10000000,
    AICNX_OBSTACLE = 0x20000000,
    AICNX_NO_SPECIAL = 0x40000000,
    AICNX_NEVER = 0x80000000,
};

struct AIPathNode {
    char* name;  // in the AI buffer, or null
    ZeVec3 pos;
    float radius, radiusSq;
    float lowY, lowRel;  // the lower height limit, absolute and relative to pos.y
    float highY, highRel;
    uint8_t cnxCount;  // K
    uint8_t kept[2];
    uint8_t flags;  // AINODE_*
    uint16_t keptWord;       // an entry node's route index
    uint8_t cacheTarget[2];  // 255: empty
    AIPathCnx** cnxList;     // K pointers into the path's connections
    float cacheDist[2];
    ZeSpecial special;       // valid when the file names one
    ZeVec3 specialOffset;    // in that object's frame
    uint16_t routeMask;      // bit r: the node lies on special route r
    uint16_t routeExitMask;  // bit r: route r may be left here
};

enum : uint8_t {
    AINODE_ENTRY = 1u << 0,  // where a character coming from the level path joins this path
    AINODE_MOVING = 1u << 1,
    AINODE_INACTIVE = 1u << 2,
};
// An entry node's keptWord is its route index: the level path's connection it is reached along (from that
// connection's node a, across its direction, over its span).

// AIPath::kept
enum : uint8_t { AIPATH_FROM_LEVEL_PATH = 1u << 1 };  // its characters may come back to it over the level path

struct AISpecialRoute {
    char* name;
    uint8_t* nodeToRoute;  // N bytes: each path node's route-local number (255 none)
    uint8_t* routeNodes;   // T path node numbers
    uint8_t* exitNodes;    // U path node numbers
    uint8_t nodeCount;     // T
    uint8_t exitCount;     // U
    uint8_t* table;        // T rows of N bytes: the next-connection table restricted to the route
    uint64_t categoryMask;
    uint64_t categoryMask2;  // the same bits; bit 63 when the route is open to every category
};

struct AIPath {
    char name[AI_NAME_SIZE + 1];
    uint8_t nodeCount;  // N
    uint8_t kept;                             // AIPATH_*
    uint16_t cnxCount;                        // C
    uint8_t routeCount;                       // R, at most AI_ROUTES_MAX kept
    uint64_t refreshed[AI_NODE_SET_WORDS];    // nodes refreshed this frame
    uint64_t occupied[AI_NODE_SET_WORDS];     // as the game's traversal reads them
    uint64_t occupiedNow[AI_NODE_SET_WORDS];  // marked by this frame's AI update
    AIPathNode* nodes;
    AIPathCnx* cnxs;
    uint8_t* next;  // N rows of N bytes: slot in node i's list towards node j, 255 none
    AISpecialRoute* routes;
    uint8_t cycleWarned;  // a distance walk went round in circles: reported once
};

struct AIPathSet {
    uint8_t count;
    AIPath** paths;
    AIPath* levelPath;  // the first path
};

// --- Areas, locators, level nodes and level characters ---

struct AITriggerArea {
    char name[AI_NAME_SIZE + 1];
    float box[6];
    int16_t value;
    uint8_t flags;       // AIAREA_*, kept by the game's AI frame step
    uint64_t occupancy;  // the objects inside it, by table slot
};

enum : uint8_t {
    AIAREA_GOODY_INSIDE = 1u << 1,
    AIAREA_BADDY_INSIDE = 1u << 2,
};

struct AILocator {
    char name[AI_NAME_SIZE + 1];
    ZeVec3 pos;
    int32_t yaw;  // a binary angle
    AIPathPos pathPos;
};

// A round obstacle of the level.
struct AILevelNode {
    ZeVec3 centre;
    float radius;
    float lowY, lowRel;
    float highY, highRel;
    ZeSpecial special;
    float offset[3];
    uint8_t flags;   // AILNODE_*
    uint8_t active;  // only active nodes are obstacles
};

enum : uint8_t { AILNODE_NO_AVOID_REFRESH = 1u << 1 };

// One placement of an AI character.
struct AILevelCharacter {
    char name[AI_NAME_SIZE + 1];
    char scriptName[AI_NAME_SIZE + 1];  // "default" when the file leaves it empty
    ZeVec3 pos;
    int32_t yaw;
    AIPathPos pathPos;
    int32_t keptWord;
    uint8_t type;           // the game's answer for the type name; 255 unknown
    uint8_t minDifficulty;  // Difficulty below it: never spawned
    uint8_t groupSize;
    int32_t unlimitedRespawn;
    float keptFloats[2];
    float keptFloats2[4];
    AITriggerArea* secondArea;
    AITriggerArea* area;
    AILocator* locator;
    uint8_t triggerKind;  // AITRIGGER_*
    int8_t minRespawns;
    int8_t maxRespawns;      // -1: always comes back
    uint8_t secondAreaFlag;  // 1: a second trigger area follows
    float firstDelay;        // the wait at Difficulty 10
    float secondDelay;       // the wait at Difficulty 1
    float staggerDelay;      // per slot of a group
    float viewDistance, hearingDistance, maxViewHeight, minViewHeight;
};

enum : uint8_t {
    AITRIGGER_NOW = 0,     // spawned at once
    AITRIGGER_AREA = 1,    // when the lead character enters the area
    AITRIGGER_SCRIPT = 2,  // the script spawns it
};

// --- The level record ---

enum { AI_DYNAMIC_OBSTACLES = 16 };

// The AI frame step's per-level state: the record whose instance runs the level's own script (its game
// object is null).
struct AIFrameState {
    AICharacter levelScript;
};

struct AISysLevel {
    uint8_t* bufferStart;
    uint8_t* bufferEnd;
    int32_t bufferSize;
    AIPathSet* pathSet;  // null when the file has no paths
    int32_t levelCharacterCount;
    AILevelCharacter* levelCharacters;
    ZeList scripts;  // the level's scripts
    int32_t locatorCount;
    AILocator* locators;
    int32_t areaCount;
    AITriggerArea* areas;
    AIFrameState frameState;
    int32_t levelNodeCount;
    AILevelNode* levelNodes;
    void* gameData;  // the game's extra chunk
    GameObject* player1;
    GameObject* player2;
    ZeGScn* scene;
    int32_t version;     // of the file read, 0 none
    int32_t bufferUsed;  // bytes of the AI buffer the file's arrays take
    // Round obstacles besides the level nodes: an entry takes part while its radius is above 0 and its
    // active byte is set. Zero at load; the separation pass only reads them.
    AILevelNode dynamicObstacles[AI_DYNAMIC_OBSTACLES];
    AIGroup groups[AI_GROUP_POOL];  // the level's formations, zero at load
    uint8_t groupsMade;             // how many of them were ever made (a group is never given back)
    // The target pass's sweep: the goodie it resumes at, and whether a chosen target changed this sweep.
    uint8_t targetCursor;
    uint8_t targetChanged;
};

// --- The game's hooks: each is tested for null before it is called ---

struct AISysGameHooks {
    int (*category)(const char* name);  // bit number 0 to 63; 64 or more everyone; 255 unknown
    const char* (*castSlotName)(int slot);
    int (*characterType)(const char* name);  // type number; 255 unknown
    void (*actionStart)(AISysLevel* level, AICharacter* character, AIScriptInstance* instance);
    int (*movementMode)(const char* word, uint8_t* mode);
    int (*updateOverride)(GameObject* object);
    // The game's part of the file, read from the reader at the end of the AI data (version 7 on).
    void (*extraData)(AISysLevel* level, int version, ZeGScn* scene, uint8_t** cursor, uint8_t** end,
                      AIFileReader* file);
    int (*steering)(AISysLevel* level, AICharacter* character, GameObject* object);
    int (*cnxTraversal)(AICharacter* character, GameObject* object, float frameTime);
    float (*movementSpeed)(GameObject* leader);
    float (*viewDistance)(int type);
    float (*hearingDistance)(int type);
    float (*maxViewHeight)(int type);
    float (*minViewHeight)(int type);
    int (*specialNode)(ZeSpecial* handle);
};

// The hooks the AI system calls; registered once at start-up (null clears them all).
void AISysGameHooksSet(const AISysGameHooks* hooks);
const AISysGameHooks* AISysGameHooksGet();

// --- Loading and look-ups ---

// Loads "levels\<folder>\<aiFolder>\<file>.ai2" into a record carved from the world's memory, with an
// AI buffer of size bytes. A missing, truncated or inconsistent file is reported and leaves the zeroed
// record (the level goes on without AI data); null only when the world's memory runs out.
AISysLevel* AISysLoadLevel(uint8_t** cursor, uint8_t** end, int size, ZeGScn* scene, const char* folder,
                           const char* file, const char* aiFolder);
// Hands out size bytes at *cursor aligned to 8; null with a report when there is no buffer or the block
// would reach the end.
void* AISysBufferAlloc(uint8_t** cursor, uint8_t** end, int size);
// The first of that name (case ignored), or null (also for a null level).
AILocator* AILocatorFind(AISysLevel* level, const char* name);
AITriggerArea* AITriggerAreaFind(AISysLevel* level, const char* name);
// Makes the path of that name (case ignored) the level path. -> 1 when the level has it, else 0 (the level
// path stays).
int AILevelPathSetByName(AISysLevel* level, const char* name);

// An object left a trigger area: its bit leaves the area's occupancy (the goody and baddy flags are the
// frame step's).
void AITriggerAreaLeave(AITriggerArea* area, GameObject* object);

// --- The character update (built with the AI update) ---

// Restarts a character's AI (placement 0xff: none) after it comes back or is re-placed.
void AICharacterRestart(AISysLevel* level, GameObject* object, AICharacter* character, int placement, int flag);
// Puts the character on its placement's path (else the level path) and on the connection it stands on,
// searching the whole path (part of the restart; level start gives the party only this).
void AICharacterPathStart(AISysLevel* level, GameObject* object, AICharacter* character);
// The per-frame update of one character (the flat flag measures horizontally); the caller's hook, when
// given, runs before the script and a non-zero answer skips the script's step.
typedef int (*AISysUpdateHook)(AISysLevel* level, GameObject* object, AICharacter* character);
void AISysUpdateCharacter(AISysLevel* level, GameObject* object, AICharacter* character, int onGround, float frameTime,
                          AISysUpdateHook hook, int flat);
// The separation of the frame's AI characters (per-object push-all flags, or null); the flat twin
// measures horizontally.
void AICharactersSeparate(AISysLevel* level, int count, GameObject* const* objects, const uint8_t* flags,
                          float frameTime);
void AICharactersSeparateFlat(AISysLevel* level, int count, GameObject* const* objects, const uint8_t* flags,
                              float frameTime);
// This frame's steering command (AIF_STEER_*): the target point, its slack (radius), the steering range
// and the target's place on the path network (null: none, so that command 1 goes straight to the point).
void AICharacterSteer(AICharacter* character, const ZeVec3* target, float radius, const AIPathPos* pathPos, int mode,
                      float range);
