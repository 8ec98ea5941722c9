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
struct BgRequest;
struct GameObject;
struct ZeGCutInstance;
struct ZeGCutDef;
struct ZeGCutCharEntry;
struct ZeGCutCharState;
struct ZeGCutLocSys;
struct ZeGCutLocState;
struct ZeGCutLocEntry;
struct ZeGCutRigidEntry;
struct ZeGCutRigidState;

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
// 1 when the instance has played to its end (finished, or run and no longer running).
int CutSceneEnded(const ZeGCutInstance* instance);

// --- Playing (main thread, the world being played).

// Starts the cut scene: 1 when the level has it and it started, else 0 (nothing happens for -1).
int CutScenePlay(int id);
// The game's two cut-scene channels, each frame: 0 the full cut scene's id, 1 the first other running
// slot's id; -1 idle.
extern int32_t CutScenePlayingIds[2];
// Non-zero once a cut scene of that id has started.
extern uint8_t CutSceneStartedFlags[CUT_SCENE_COUNT];
// The seen counters of full cut scenes (two arrays; saturate at 255): the game's, and the area's, which
// the area reset clears.
enum { CUT_SCENE_SEEN_GAME = 0, CUT_SCENE_SEEN_AREA = 1 };
extern uint8_t CutSceneSeen[2][CUT_SCENE_COUNT];
// Non-zero once the full cut scene id has played in this area.
inline int CutSceneSeenInArea(int id) {
    return id >= 0 && id < CUT_SCENE_COUNT ? CutSceneSeen[CUT_SCENE_SEEN_AREA][id] : 0;
}

// --- The level.

// Sets up the world's cut scenes (its row's list, at most 8): each configured, loaded, fixed up and
// given an instance and a slot. Runs inside LoadLevel, after the world's cast list.
void CutSceneLevelSetup(struct WorldInfo* world);
// Waits for a part load in flight, then destroys the world's instances (before its memory is freed).
void CutScenesRelease(struct WorldInfo* world);

// Fills the cut-scene files' game hooks (characters, locator types, music status); GameHooksInstall
// runs it.
void CutSceneHooksInstall();

// --- Playing, frame by frame (main thread).

// 1 while a full cut scene plays; 1 while one that is not camera-only owns the view; 1 while it draws
// the world (the sky and the level scene too); 1 from a wipe-out end until the next mode start.
int CutScenePlaying();
int CutSceneOwnsView();
int CutSceneAllowsSky();
int CutSceneWipeFlag();
// The world's slot that plays the instance (null: the full cut scene's), null none.
const CutSceneSlot* CutSceneSlotOf(const ZeGCutInstance* instance);
// The cut scene the next mode start plays, -1 none.
extern int32_t CutSceneQueued;
void CutScenesUpdate(int paused);
void CutSceneLetterbox(struct WorldInfo* world);
// The cut scenes' own draws inside the main pass: the rigid entries they draw, their characters and
// their locators' draws.
void CutSceneItemsDraw();
// The mode end: a part load in flight is waited for, the world's instances are reset, the bars go.
void CutSceneModeEnd(struct WorldInfo* world);
// The mode start: a wipe-out end is over.
void CutSceneModeStart();
// Posts the stream job when a part is wanted and no job runs.
void CutSceneModuleStep();
// Stops stream jobs that have not started and waits for one that runs.
void CutScenesStreamWait();
// The stream job's work and completion (background worker).
void BGLoadStreamCutScene(BgRequest* request);
void CutSceneStreamDone(BgRequest* request);

// The bars: 0 none, 1 full.
extern float CutSceneLetterboxAmount;
// One-shot bits 1-4 of the timed events (bit n is 1 << n).
extern uint32_t CutSceneEventBits;
// Set by the end events of 26 and 69 ([0]) and 57 ([1]).
extern uint8_t CutSceneEndBytes[2];
// Raised when the cut scene that played in the last frame has stopped; the game clears it.
extern int32_t CutSceneEndedWord;
// What an ending cut scene asks of the level: finished (1, or 2 for a wipe-out), snapped out, and the
// two words of an episode ending's credits.
struct CutSceneEndWords {
    int32_t levelFinished;
    int32_t snapOut;
    int32_t credits[2];
};
extern CutSceneEndWords CutSceneEnd;

// Music, through the audio's cut-scene entries by default; tests put their own in.
struct CutSceneMusicServices {
    void (*start)(int music, int mode, void* instance);
    void (*noMusicStart)(void* instance, int mode);
    int (*ready)();
};
extern CutSceneMusicServices CutSceneMusic;

// The id events that name a level's objects, sounds or routines; the per-level logic fills them.
struct CutSceneEventHooks {
    void (*start)(int id);          // the start events of 5 (a weapon sound), 59 and 69
    void (*routine)(int a, int b);  // the end events' game routine: (3, 1) and (4, 1) after 5, (5, 1) after 45
    int32_t* state51;               // cut scene 51's level state word (1: hold at frame 20, 2: holding)
    const char* sounds51[2];        // its sounds at frames 65 and 155
};
extern CutSceneEventHooks CutSceneEvents;

// The run-time angles (degrees) of the level-placed cut scenes: 30 and 31 in level 29, and 58.
struct CutScenePlacementAngles {
    int angle3031;
    int angle58;
};
extern CutScenePlacementAngles CutScenePlacements;

// --- Characters.

// The character-bind hook of fix-up: marks each character entry as the game's. Its cast model is bound
// when the cut scene starts (CutSceneCharactersBind): a level's cast models are loaded by its start.
void CUT_FindCharacters(ZeGCutDef* def);
// The cast model (castFlag set: in the play world's cast) or live party character with that character
// name (case ignored), or null.
void* CharacterFindByName(int castFlag, const char* name);
// The loaded model of the type in the world's cast list whose name is name (case ignored), or null.
struct APICharacterModel* CutSceneCastModel(const struct WorldInfo* world, const char* name);
// Binds the instance's game characters to their cast models ("cannot fixup" traced for one not found).
void CutSceneCharactersBind(ZeGCutInstance* instance);
// The type whose model a cut scene draws for a scripted model of scriptedType while player 1 plays
// playerType: the player's own in area 10's cut scene 58 (57 for 121), area 13's cut scene 67 (85 for 84)
// and area 3's cut scenes 30 and 31 (34 for 120); else the scripted type.
int CutSceneStandInType(int area, int cutScene, int scriptedType, int playerType);
// 1 while the full cut scene waits for its music (its characters' clips then stand still).
int CutSceneWaitsForMusic();

// A cut-scene character's clip keys at the time: clip 0 follows the cut scene's own time, clip c above
// 0 plays animation slot c - 1 of the character's type; a change fades in over blendTime frames.
struct CutSceneClipKey {
    int clip;
    float clipStart;
    float blendTime;
    float speed;
};
struct CutSceneClipInfo {
    float length;  // frames
    bool looping;
};
typedef CutSceneClipInfo (*CutSceneClipInfoFunc)(const void* model, int clip);
// Advances the state's clips by frames (frame time x 60) to the keys: a new clip starts at its clip
// start; with a blend time (and a clip before it) the old clip keeps playing while the blend rises by
// frames / blend time, and is dropped at 1.0. Each playing clip's time moves by frames x speed, wrapping
// (time - length + 1) when it loops and held at its length otherwise.
void CutSceneClipsStep(ZeGCutCharState* state, const CutSceneClipKey& key, float frames, CutSceneClipInfoFunc info,
                       const void* model);
void CutSceneCharacterBind(ZeGCutCharEntry* entry, ZeGCutCharState* state);
void CutSceneCharacterReset(ZeGCutInstance* instance);
void CutSceneCharacterUpdate(ZeGCutInstance* instance, ZeGCutDef* def, ZeGCutCharState* state, ZeGCutCharEntry* entry,
                             float time);
void CutSceneCharacterDraw(ZeGCutInstance* instance, ZeGCutCharState* state, ZeGCutCharEntry* entry, float time);
void CutSceneRigidReflect(ZeGCutRigidEntry* entry, ZeGCutRigidState* state, const ZeMtx* matrix);
void CutSceneLocatorSlotDraw(ZeGCutInstance* instance, ZeGCutLocSys* system, ZeGCutLocState* state,
                             ZeGCutLocEntry* locator, float time, const ZeMtx* matrix);
