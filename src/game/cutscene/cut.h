// The game's side of cut scenes: the table of every cut scene, the slots a level holds its cut scenes
// in, starting them, running them every frame with their timed events, what happens when one ends, the
// letterbox bars and the background streaming of long cut scenes.
//
// A level's cut scenes are set up with the level (CutSceneLevelSetup, from LoadLevel; it may run on the
// background worker into the world being loaded, so it touches only that world); everything else runs
// on the main thread against the world being played.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"

struct WorldInfo;
struct ZeGCutInstance;
struct ZeGCutDef;

enum {
    CUT_SCENE_COUNT = 96,
    CUT_SCENE_SLOTS = 8,   // per world
    CUT_SCENE_NONE = 255,  // the id table's "not in this level"
    CUT_SCENE_DOOR_NAME_SIZE = 16,
    CUT_SCENE_CAST_MAX = 64,
};

// Row flags.
enum : uint32_t {
    CUTF_FULL = 0x1,  // pauses the game and other cut scenes, counts as seen
    CUTF_DEFAULT = 0x2,
    CUTF_DRAW_WORLD = 0x4,
    CUTF_TRANSLATE = 0x8,        // placed away from the level
    CUTF_NOT_CONFIGURED = 0x10,  // the text is not applied
    CUTF_LOCK_FOG = 0x20,
    CUTF_NO_FOG = 0x40,
    CUTF_DEBRIS_LEVEL = 0x80,
    CUTF_SNAP_OUT = 0x100,
    CUTF_CAMERA_ONLY = 0x200,
    CUTF_REPLACE_PLAYERS = 0x400,
    CUTF_BURNOUT = 0x800,
    CUTF_WIPE_OUT = 0x1000,
    CUTF_LOOPING = 0x2000,
    CUTF_NEW_MODE = 0x4000,
};

// One row of the table.
struct CutSceneInfo {
    const char* name;                               // base name of the cut scene's files
    int16_t music;                                  // -1 none
    int16_t musicMode;                              // non-zero: music mode 13, else 11
    uint8_t renderGroup;                            // 2
    int8_t next;                                    // the cut scene to play when this one ends, -1 none
    uint16_t rotation;                              // placement yaw, 0 none
    float framesPerSecond;                          // 30.0
    uint8_t byte;                                   // 255
    uint8_t blobShadowAlpha;                        // 0-254, 255 take the level's
    int16_t gotoLevel;                              // -1 none
    float blobFadeNear, blobFadeFar, reflectRange;  // -1.0 take the level's
    float burnoutThreshold, burnoutIntensity, burnoutFlare;
    char doorName[CUT_SCENE_DOOR_NAME_SIZE];
    uint32_t flags;  // CUTF_*
};

extern CutSceneInfo CutSceneTable[CUT_SCENE_COUNT];

// One of a world's cut scenes.
struct CutSceneSlot {
    int32_t word;
    ZeGCutInstance* instance;
    CutSceneInfo info;  // the slot's own copy of its row
    float rateFactor;   // multiplies the frame time into the play rate (the row's frames per second)
    uint8_t byte;
    int8_t id;
    float time;  // the instance's time, copied every frame
    ZeGCutDef* def;
};

// --- Look-ups.

// The id of the row whose name equals name (case-insensitive), -1 none.
int CutSceneFindByName(const char* name);
// The same, for the script side.
int CutSceneIdFromName(const char* name);
// The instance of the world's first slot carrying the id, or null.
ZeGCutInstance* CutSceneFindById(struct WorldInfo* world, int id);

// --- Playing (main thread, the world being played).

// Starts the cut scene: 1 when the level has it and it started, else 0 (nothing happens for -1).
int CutScenePlay(int id);
// The game's two cut-scene channels, each frame: 0 the full cut scene's id, 1 the first other running
// slot's id; -1 idle.
extern int32_t CutScenePlayingIds[2];
// Non-zero once a cut scene of that id has started.
extern uint8_t CutSceneStartedFlags[CUT_SCENE_COUNT];
// The seen counters of full cut scenes (two arrays; saturate at 255).
extern uint8_t CutSceneSeen[2][CUT_SCENE_COUNT];

// --- The level.

// Sets up the world's cut scenes (its row's list, at most 8): each configured, loaded, fixed up and
// given an instance and a slot. Runs inside LoadLevel, after the world's cast list.
void CutSceneLevelSetup(struct WorldInfo* world);
// Waits for a part load in flight, then destroys the world's instances (before its memory is freed).
void CutScenesRelease(struct WorldInfo* world);
