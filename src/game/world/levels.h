// Levels: the loader that fills a world with everything a level needs, the level start that makes a
// loaded world the playing one, the world release, the level-load driver with its load ahead on the
// background worker, and the framework the per-level logic is built on (its shared state, the exit
// choice, the level endings and the shared helpers).
//
// LoadLevel and StartLevel run their steps in a fixed order; each step announces itself through the flow
// hooks (engine/core/zeflow.h) by the name of the routine it calls, so tests see the order, and each
// abort check passes LevelLoadAbort through the flow filter as "LevelLoadAbort", so a test can abort at
// any of them.
#pragma once

#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/scene/zespecial.h"

struct WorldInfo;
struct ForceObject;
struct LevelObject;

// --- Loader, start and release ---

// Loads the world's level (its level fields set by WorldSetLevel). On completion the world's loaded flag
// is 1 (the load ran to its end: a step that failed is named by a warning after the finish trace);
// after an abort the world is released and freed. May run on the background worker: it touches only
// the world, its memory, engine tables under their locks and LevelLoadAbort.
void LoadLevel(struct WorldInfo* world);
// LoadLevel's steps without the abort exit: 1 when the load ran to its end, 0 when it was aborted (the
// caller releases and frees the world: on the main thread, since the frame may draw from its tables).
int LoadLevelSteps(struct WorldInfo* world);
// Makes a loaded world the playing one (main thread): module resets, the level's init callback, the
// opening menu, the renderer's level switches.
void StartLevel(struct WorldInfo* world);
// Undoes what the world's systems hold outside its memory, in reverse load order, and clears every
// game-wide pointer into its memory. The world free (WorldFree) follows.
void WorldRelease(struct WorldInfo* world);

// The steps of the last LoadLevel that did not give what they should have (bits of LOADSTEP_*).
enum : uint32_t {
    LOADSTEP_SCENE = 1u << 0,
    LOADSTEP_TERRAIN = 1u << 1,
    LOADSTEP_VEHICLE_MODELS = 1u << 2,
    LOADSTEP_VEHICLE_SCENE = 1u << 3,
    LOADSTEP_SPECIAL_SLOTS = 1u << 4,
    LOADSTEP_RAILS = 1u << 5,
    LOADSTEP_AI = 1u << 6,
    LOADSTEP_GAME_OBJECTS = 1u << 7,
    LOADSTEP_LIGHTS = 1u << 8,
    LOADSTEP_LEVEL_BLOCK = 1u << 9,  // the dogfight's or the races' block did not fit
};

// The character set-up's wish for the shared vehicle scene (on unless the characters code clears it).
extern int32_t VehicleSceneWanted;
// The vehicle models of the five vehicle flags of a level row, in flag order (content names).
extern const char* const LevelVehicleModelNames[5];
// The light group a level start selects, by name (empty: none).
extern char LightGroupSetting[16];
// Where the editors read and write their data: mode 1 the level folder, 2 and 3 a named file.
struct EditorDataPlace {
    int32_t mode;
    char path[128];
};
extern EditorDataPlace EditorDataLocation;

// --- The level-load driver ---

// The level pass: loads the current level into WorldInfoNext (freeing what it held).
void LevelLoadDrive();
// The frame loop: the load ahead. In a two-world area whose level end keeps the worlds, a requested
// next level is loaded into the idle world on the background worker while the current one plays; a
// finished load still wanted sets NextWorldLoaded, an unwanted or aborted one is released here.
void LevelLoadAheadStep();
// Shut-down: a load ahead in flight is aborted, waited for and released.
void LevelLoadAheadQuit();
// 1 while a load ahead runs on the worker.
int LevelLoadAheadRunning();
// The stream-continue word (the stream-end marker): set by the level endings while a level loads ahead,
// cleared at each level pass.
extern int32_t StreamContinue;

// --- Level numbers by name (-level) ---

// The level a command-line value names: a number 0 to 126, or a row's file name in any case ("c02_b").
// -1 when it names none.
int LevelFromName(const char* text);
// 1 when the data hold the level's scene ("<level path>.gsc" in the user or data folder or the archive), or
// when its row has no scene to hold; else 0, the missing file traced once under the caller's name. A data
// set may end its story early: the flow goes on only into levels it has.
int LevelSceneFound(int level, const char* caller);
// The name of the level's scene file ("levels\<folder>\<file>.gsc") into name; 0 when the level has none.
int LevelSceneName(int level, char* name, int size);

// --- The level state all per-level logic shares ---

enum { LEVEL_PICKUP_GROUPS = 128 };
struct LevelState {
    ForceObject* forceSlots[32];
    LevelObject* objectSlots[32];
    ZeSpecial specials[24];
    uint8_t pickupGroupReleased[LEVEL_PICKUP_GROUPS];  // 0 hidden, 1 released
    uint8_t step[4];                                   // byte 0 the level's step; bytes 1 to 3 level flags
    ZeSpecial fadeSpecials[8];                         // drawn by FadeSpecialsDraw, hidden from the scene's own draw
    int32_t forceHandles[16];
    // Not cleared at the level start: set by the callbacks that use them.
    float timer;
    uint32_t soundLatches;
};
extern LevelState LevelShared;
inline auto& LevelForceSlots = LevelShared.forceSlots;
inline auto& LevelObjectSlots = LevelShared.objectSlots;
inline auto& LevelSpecials = LevelShared.specials;
inline auto& PickupGroupReleased = LevelShared.pickupGroupReleased;
inline auto& LevelStep = LevelShared.step;
inline auto& FadeSpecials = LevelShared.fadeSpecials;
inline auto& LevelForceHandles = LevelShared.forceHandles;
inline auto& LevelTimer = LevelShared.timer;
inline auto& LevelSoundLatches = LevelShared.soundLatches;
// Clears the seven items StartLevel clears before the init callback, the records of the goal, boss and
// cut-scene tests (LevelPatternsClear) and the story levels' own state.
void LevelStateClear();
void LevelPatternsClear();
// The level's current switch value (0: none), which the placed debris emitters' group ids are compared
// with; 0 at each level start, written by the level logic.
extern int32_t DebrisLevelSwitch;

// --- Callback trampolines and per-frame helpers ---

void LevelUpdateCall();
void LevelRenderCall();
// The fade specials, drawn with an alpha that grows with the camera's distance.
void FadeSpecialsDraw();
// Deletes the material of each of the world's ripple effects.
void RippleEffectsRelease(struct WorldInfo* world);
// One water splash near the party over a water surface (kinds 24 and 25) without a second surface.
void RippleSplashSpawn();

// --- Exits and endings ---

// The exit record the exit query gives (no level fills one yet).
struct LevelExitRecord {
    uint8_t section;  // 255 none
    uint8_t flags;
    float value;
};
// The point at which the party leaves the level (the lead player's position). With record non-null it
// also asks for the exit record. -> 0 when there is nothing to give.
int LevelExitQuery(ZeVec3* position, LevelExitRecord* record);
int PointInRectXZ(float x, float z, float minX, float minZ, float maxX, float maxZ);
// ExitLevelChoice = a when the position (null: LevelExitQuery's) lies in the world's back-exit box,
// else b; unchanged without a box or a position.
void ExitChooseByArea(const ZeVec3* position, int a, int b);
// The back-exit rows: the exit choice of the late update of each story level that has one.
struct LevelBackExitRow {
    int16_t level;
    int16_t inside;
    int16_t outside;
    int16_t freePlayStep;  // added to outside in free play (F or 2F)
};
enum { LEVEL_BACK_EXIT_ROWS = 30 };
extern const LevelBackExitRow LevelBackExitTable[LEVEL_BACK_EXIT_ROWS];
// The row of a level, null when it has none.
const LevelBackExitRow* LevelBackExitFind(int level);
// Applies the level's row through ExitChooseByArea; 0 when the level has none.
int LevelBackExitChoose(int level);
// Story ending with a fixed target: NextLevel = level, the level-finished word, the stream-continue word.
void LevelEndDirect(int level);
// The level completed at its normal exit: NextLevel = ExitLevelChoice, or for -1 the area list's next
// level (the hub after the last; 126 with no area).
void LevelCompleteAtExit();
// Releases pickup group g once, the first time condition holds.
void PickupGroupReleaseOnce(int group, int condition);

// --- Goals, bosses, cut scenes and variables the per-level logic tests ---

enum {
    LEVEL_GOAL_RECORDS = 4,  // goal records a level's goal tests latch in
    LEVEL_BOSS_LATCHES = 8,  // boss types a level remembers as beaten
    LEVEL_FORCE_SLOTS = 32,
};
// 1 once the goal of the force slots [first, first + count) has held for delay seconds: it holds while at
// least one of those slots is set and each set one is completed or used up (flags 0x1 or 0x100); count 0
// takes the slots from first up to the first empty one. Goal record `slot` latches when the goal first
// holds and times from then. A range past the 32 slots or a record past 3 is reported once and gives 0.
int LevelGoalReached(int count, int first, int slot, float delay);
// 1 once the boss of that character type (outside the party) has been found down (not alive, or no
// health) or, after it was seen, gone from the table; latched per type until the next level start. A boss
// never seen gives 0. BossDefeated's second argument is 0 at every call.
int BossDefeated(int type, int zero);
int LevelBossCheck(int type);
// Starts the level's cut scene id once: 1 while it plays or once this call started it since the level
// start; otherwise CutScenePlay's result. A cut scene that played to its end is never started again.
int CutSceneStart(int id);
// The level-script variable of that name, created at 0.0 when it is missing (null without a store).
struct ScriptMessage* LevelVarDeclare(const char* name);

// --- The 2D overlay's level slot and the HUD patterns ---

// The level's 2D callback (slot 6), when it has one; the overlay calls it every frame.
void LevelDrawCall();
// The hearts of the boss of that type (alive, outside the party) while the variable is 1.0.
void LevelBossHeartsDraw(int type, const struct ScriptMessage* variable);
// A row of min(total, cap) icons, the first min(left, cap) of state 0 and the rest of state 1; each count
// is taken only from a variable that exists and is above 0. At most LEVEL_ICON_ROW_MAX icons.
enum { LEVEL_ICON_ROW_MAX = 8 };
void LevelCounterIconsDraw(const struct ScriptMessage* total, const struct ScriptMessage* left, int icon, int cap);

// --- Latched sounds on animated specials ---

// The animation a sound pattern reads: frame, playing, the clip's last frame; 0 when the special has no
// animation.
struct LevelSpecialAnim {
    float frame;
    int playing;
    float lastFrame;
};
int LevelSpecialAnimGet(const ZeSpecial* special, LevelSpecialAnim* out);
// The four patterns; each latch is a bit of *latches. A sound id below 0 plays nothing but still latches.
// Start: while playing with the latch clear, play once and latch; the latch clears at frame 1.0 or below,
// or at the clip's last frame and beyond.
void LevelSoundStart(const ZeSpecial* special, int sound, uint32_t* latches, uint32_t bit);
// Loop: while playing, the looping sound at the special every frame.
void LevelSoundLoop(const ZeSpecial* special, const char* loop);
// End: stopped at or beyond the last frame with the latch clear, play once and latch; the latch clears at
// frame 1.0 or below.
void LevelSoundEnd(const ZeSpecial* special, int sound, uint32_t* latches, uint32_t bit);
// Window: while the frame lies in [a, b], the looping sound at the special every frame. 1 while it does.
int LevelSoundWindow(const ZeSpecial* special, float a, float b, const char* loop);
// Cue: once when the frame first reaches the value (latched; the row re-arms it where it says).
void LevelSoundCue(const ZeSpecial* special, float frame, int sound, uint32_t* latches, uint32_t bit);
