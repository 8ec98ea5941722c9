// The world record: everything one loaded level is made of. There are two, world A and world B, each
// carving from its own share of the 10,485,760-byte level memory with its own {cursor, end}; the global
// WorldInfo names the world being played and WorldInfoNext the one the loader fills.
//
// The type and the global pointer share the system's name, so code names the type "struct WorldInfo".
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/scene/zespecial.h"
#include "frontend/audio/sfxset.h"
#include "game/world/areainfo.h"
#include "game/world/levelinfo.h"
#include "game/world/surfaces.h"

struct ZeGScn;
struct ZeSpecial;
struct TerrainData;
struct SockSys;
struct AISysLevel;
struct AIPathCnxControllerSet;
struct ObjectControllerPool;
struct TurretSys;
struct CharPairs;
struct GameObjectTableRecord;
struct RtlLightSet;
struct LevelObject;
struct EquivalentObjectSet;
struct Teleport;
struct LevelDoor;
struct DoorTrigger;
struct Tube;
struct LevelSaveRecord;
struct PickupLists;
struct ForceArena;
struct CutSceneSlot;
struct BlowUp;
struct ZipUp;
struct RippleEffect;
struct VehicleModel;
struct StatusRecord;
struct EffectList;
struct ChapterModel;
struct SpecialObjectRecord;
struct RtlLightGroup;
struct DogfightBlock;
struct RaceBlock;

enum {
    LEVEL_MEMORY_SIZE = 10485760,
    WORLD_PATH_SIZE = 128,
    WORLD_CHAIN_GROUPS = 64,
    WORLD_SPECIAL_SLOTS = 287,
    WORLD_VEHICLE_MODELS = 5,
    WORLD_SOUND_LIST_SIZE = 512,
    WORLD_CAST_PAIRS = 64,
    WORLD_SPECIAL_OBJECTS = 384,
    WORLD_CUT_SCENE_IDS = 96,
    WORLD_RIPPLE_TYPES = 8,
};

// A sound the level uses (LevelSfxAdd), at a position or none.
struct WorldSoundEntry {
    int16_t sample;
    int16_t positioned;
    float position[3];
};

// A numbered special slot of the world: the special of its GameSpecialTable row and its terrain link.
struct WorldSpecialSlot {
    ZeSpecial handle;     // empty (null scene) when the level has no special of the row's name
    int32_t terrainLink;  // the terrain entry of the special's instance; -1 none
};

struct WorldInfo {
    char levelPath[WORLD_PATH_SIZE];  // "levels\" + folder + "\" + file
    void* backgroundLoad;             // used only by the platform's load hook
    uint8_t* memCursor;               // this world's share of level memory
    uint8_t* memEnd;
    const char* settingsText;  // the level's settings text (this world's buffer), settingsSize long
    int32_t settingsSize;      // length of the level's settings text
    int32_t loaded;            // set when LoadLevel finishes
    int32_t started;           // set by StartLevel
    int32_t levelNumber;       // -1 none
    int32_t areaNumber;        // -1 none
    LevelInfo* levelInfo;
    AreaInfo* areaInfo;  // null for area -1
    ZeGScn* scene;
    struct ZePortalScene* portals;  // the scene's portal walk (worldportals.h), made at the level start
    TerrainData* terrain;
    ZeGScn* vehicleScene;  // "stuff\vehicle_things.gsc"
    VehicleModel* vehicleModels[WORLD_VEHICLE_MODELS];
    StatusRecord* statusRecords[2];
    Tube* tubes;
    int32_t tubeCount;
    LevelObject* levelObjects;  // records of LevelObjectNext's sizes
    int32_t levelObjectCount;
    EquivalentObjectSet* equivalentSets;
    int32_t equivalentSetCount;
    Teleport* teleports;
    int32_t teleportCount;
    LevelDoor* levelDoors;
    int32_t levelDoorCount;
    DoorTrigger* doorTriggers;
    int32_t doorTriggerCount;
    uint8_t chainPhases[WORLD_CHAIN_GROUPS];
    uint8_t chainPhaseCounts[WORLD_CHAIN_GROUPS];
    LevelSaveRecord* saveRecord;  // kept across visits
    int32_t noRails;
    SockSys* rails;
    GameObjectTableRecord* gameObjects;
    int32_t noAI;
    AISysLevel* ai;
    AIPathCnxControllerSet* pathControllers;
    CharPairs* charPairs;
    ObjectControllerPool* objectControllers;
    TurretSys* turrets;
    int32_t noForce;
    int32_t particlePlacementSet;  // the level's particle list slot; -1 none
    int32_t emitterSet;            // -1 none
    int32_t debrisTypeSet;         // -1 none
    int32_t noPickups;
    PickupLists* pickups;
    int32_t pieceCount;    // collectible pieces (kind 4) collected in this level
    int32_t specialCount;  // special collectibles (kind 5) collected in this level
    RtlLightSet* lights;
    int32_t lightGroup;              // -1 none
    RtlLightGroup* lightGroupData;   // the selected group's lights; null none
    WorldSpecialSlot* specialSlots;  // WORLD_SPECIAL_SLOTS, carved at level load
    ZeSpecial sky;  // the scene's special "sky" (sky.h), found at the level start; empty (null scene) when none
    ForceArena* forceArena;
    int32_t forceLock;
    CutSceneSlot* cutSceneSlots;  // the level's cut scenes (at most 8), null none
    int32_t cutSceneCount;
    uint8_t cutSceneSlotOfId[WORLD_CUT_SCENE_IDS];  // slot of each cut-scene id, 255 when the level lacks it
    BlowUp* blowUps;                                // variable-size records (levelextras.h)
    int32_t blowUpCount;
    int32_t collectibleBlowUpCount;
    ZipUp* zipUps;
    int32_t zipUpCount;
    CollisionSurfaceSet surfaces;  // made from the scene at each level start
    RippleEffect* rippleEffects;
    int32_t rippleEffectCount;
    int8_t rippleTypes[WORLD_RIPPLE_TYPES];  // the ripple record of each ripple type (0 unless named)
    EffectList* effects;                     // the world's effect lists (the characters code owns them)
    EffectList* effects2;
    EffectList* explosions;
    EffectList* explosionDebris;
    EffectList* levelDebris;
    uint64_t* lineOfSight;  // one mask per game-object index, filled by the target pass
    ChapterModel* chapterModels[AREA_COUNT];
    int32_t soundListCount;
    WorldSoundEntry soundList[WORLD_SOUND_LIST_SIZE];  // each sound once
    SfxSampleSet sampleSet;                            // the file rows of the sounds in the list
    int32_t defaultSounds[4];                          // -1 none
    // The level's cast as {character type, flag} pairs ended by 255 (flag 1 for the first group).
    uint8_t castList[WORLD_CAST_PAIRS * 2 + 1];
    // The level's special-object list: 384 records carved at the first read (a free record's special
    // index is -1), how many are held and how many of them are of type 6.
    SpecialObjectRecord* specialObjects;
    int32_t specialObjectCount;
    int32_t specialObjectType6Count;
    int32_t specialObjectLast;  // the record the free search starts after
    // The bounds of the scene's special "back_exit", when it has one.
    int32_t hasBackExit;
    ZeVec3 backExitMin;
    ZeVec3 backExitMax;
    uint32_t loadFailures;  // LOADSTEP_* bits of the steps that failed at the last load
    int32_t creaturesMade;  // the level creatures of this load have been made
    // The per-level blocks carved at load: the dogfight's (level 86) and the races' (27 to 29); null
    // elsewhere.
    DogfightBlock* dogfight;
    RaceBlock* race;
};

// World A and world B, and the global pointers (both name world A at program start).
extern struct WorldInfo WorldA;
extern struct WorldInfo WorldB;
extern struct WorldInfo* WorldInfo;
extern struct WorldInfo* WorldInfoNext;

// Level memory: one block cleared when the area changes.
extern uint8_t* LevelMemory;  // LEVEL_MEMORY_SIZE bytes
extern uint8_t* LevelMemoryCursor;

// Clears the level memory and resets its cursor (the area changed or there is none).
void LevelMemoryClear();
// The level-pass preparation: gives the worlds their shares of level memory (each half is one world's;
// a world's cursor starts at its share's start).
void WorldSharesPrepare();
// The world choice at each level pass: in a two-world area, entering makes world A both current and next
// and gives it the upper share; otherwise world A has the lower share.
void WorldChoose(int areaChanged);
// Fills a world's level fields for a level (number, area, rows, path); the level is not loaded.
void WorldSetLevel(struct WorldInfo* world, int level);
// The world free step: empties the world's share and clears its loaded and started flags. The level
// argument (-1 at every call) is kept as the callers pass it.
void WorldFree(struct WorldInfo* world, int level);
// Resets both worlds and the level memory to their state at program start (start-up and tests).
void WorldsReset();
// The world's level kind: its area number (-1 for none or no world).
int WorldLevelKind(const struct WorldInfo* world);
