// Game-wide services: the game's 16-bit random generator, angle seeking and ordered rotations, the game
// timers, the world fade and the blink flag, the deferred level events handled at each mode start, the
// per-area sound tuning, the world's numbered special-object slots, the drifting clear colours, the
// trails, the kill-volume check, the choice of the level after a finished one, and the game-flow words
// that menus, level logic and the characters code share. Main thread.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/VuMath.h"
#include "engine/scene/zespecial.h"
#include "game/world/gamestate.h"

struct WorldInfo;

// --- Random numbers and angles ---

// The generator's state (a 16-bit value in a 32-bit word), 12,345 at program start.
extern uint32_t GameRandState;
// state = (state * 9,421 + 1) & 0xFFFF; returns the new state (the first call gives 41,382).
int GameRand();
// Puts the generator back to its first state (start-up and tests).
void GameRandReset();
// Moves current toward target by FrameTime * rate of the way (at most all of it), the short way round:
// the difference of the two 16-bit angles is wrapped into -32,768..32,768 and the result, truncated
// toward zero, is not masked (it may lie one turn outside 0..65,535).
int AngleSeek(int current, int target, float rate);
// Applies the rotations about x by ax, y by ay and z by az (zero angles skipped) to m in the order of
// `order`: 0 x y z, 1 y x z, 2 y z x, 3 z x y; any other order leaves m.
void MatrixRotateOrdered(ZeMtx* m, int order, int ax, int ay, int az);

// --- Timers ---

struct GameTimer {
    float time;      // seconds
    float previous;  // time before the last update
    float fraction;  // time wrapped into [0, 1)
    int32_t frames;
};
// previous = time; time and fraction += FrameTime (fraction minus whole seconds); frames += 1.
void GameTimerUpdate(GameTimer* timer);
void GameTimerReset(GameTimer* timer);

// The game's timers: the pause timer (paused frames only), two play timers and the level timer (unpaused
// frames), the player-time timer (outside cut scenes while the world is shown and a player exists), a
// further play timer, and the two global timers that always run (the second drives the blink flag).
extern GameTimer PauseTimer;
extern GameTimer PlayTimers[2];
extern GameTimer LevelClock;  // the level timer (LevelTimer is the level logic's float)
extern GameTimer PlayerTimeTimer;
extern GameTimer PlayTimerExtra;
extern GameTimer GlobalTimers[2];
// The game clock: the second always-running global timer (the hearts' pulse, the players' prompts, the
// character grid's pulse).
inline GameTimer& GameClock = GlobalTimers[1];
// A plain clock and a frame counter that advance while not paused.
extern float GamePlayClock;
extern int32_t GamePlayFrames;
// 1 during the first 0.1 s of every 0.2 s of the second global timer.
extern int32_t GameBlinkFlag;
// The end of every world step: the timers, the blink flag, the HUD's panel slots and counters, the world
// fade toward its target and one step of the random generator.
void GameTimersTick();

// --- What the script words share ---

// Where the last snap of a script word put a character.
extern ZeVec3 SnapPoint;
// The game-wide area flags of the scripts (bit n: flag n) are AreaFlagWord, the game-state block's
// areaFlags (gamestate.h); cleared with a new game.

// --- Deferred level events ---

// Routines that must not act in the middle of a frame set bits here; the next mode start handles them.
extern uint8_t GameDeferredFlags;
enum : uint8_t {
    DEFER_LEVEL_START = 0x01,
    DEFER_PARTY_AI_RESET = 0x02,
    DEFER_PLAYER_REFILL = 0x04,
    DEFER_PARTY_REPLACE = 0x10,
    DEFER_OBJECTS_RESTORE = 0x20,  // level objects and force objects back to their saved states
    DEFER_FORCE_RESTART = 0x40,
};
// At each mode start: the deferred events in order, the per-level one-shot events, the sound tuning,
// and the flags cleared.
void GameDeferredEventsProcess();

// --- Game-flow words (all cleared at each mode start) ---

extern int32_t GameFailureFlags[2];
// 2: the players' pads do not act.
extern int32_t CutSceneInputLock;
extern int32_t MenuInputLock;
extern int32_t OnePlayerHint;
// Clears the words above (the mode start).
void GameModeWordsClear();
// Asks for the mode to start again: NextMode = mode.
void GameModeRestart(int mode);
// 1 while the playing world holds a vehicle model (set at each level start).
extern int32_t VehicleLevel;
// Set by each level start, cleared by the next mode start: the game objects' activation.
extern int32_t GameObjectsActivating;

// --- Sound tuning ---

// The options record's level values A and B and the positional sound distances, by the world's area.
void LevelTuningSet();

// --- Special slots ---

enum { GAME_SPECIAL_SLOTS = 287 };
// A numbered special: its terrain-link word (0: the slot may be linked to terrain) and its name in the
// level scene and the shared vehicle scene (null or empty: no special).
struct GameSpecialRow {
    int32_t terrainWord;
    const char* name;
};
extern const std::array<GameSpecialRow, GAME_SPECIAL_SLOTS> GameSpecialTable;
// Carves the world's 287 slots and fills each named row from the level scene, then from the shared
// vehicle scene. 0 (reported, no slots) when they do not fit.
int SpecialSlotsLoad(struct WorldInfo* world, uint8_t** cursor, uint8_t* end);
// At each level start: each slot's terrain link from the terrain's platform of its special's instance.
void SpecialSlotsReset(struct WorldInfo* world);
// Draws a slot's special at the matrix: ZeSpecialDraw's result; slot -1 (the first-person path) and an
// empty slot or one outside -1..286 draw nothing and give 0.
int GameSpecialSlotDraw(int slot, const ZeMtx* matrix);
// A slot's special handle in the playing world, null when empty or outside the table.
const ZeSpecial* GameSpecialSlot(int slot);

// --- Program start ---

// The generator, the game timers and the clear-colour drift back to their values at program start (the
// drift at rest, with no targets drawn). The game's start-up runs it, so that a run after another in the
// same process draws the same numbers and ticks the same timers as the first.
void GameServicesStartupReset();

// --- Clear colours ---

void ClearColourDriftReset();
void ClearColourTargetsPick();
void ClearColourDriftUpdate();
// The six drift values (red, green, blue of the top colour, then of the bottom one), each 0..16.
extern float ClearColourDrift[6];
// The level's background top and bottom colours plus the drift, clamped, opaque, into ClearColours.
void ClearColoursRefresh();

// --- Trails ---

enum {
    TRAIL_COUNT = 32,
    TRAIL_POINT_COUNT = 1024,
    TRAIL_SUBSEGMENTS = 4,
};
struct TrailPoint {
    TrailPoint* next;
    TrailPoint* previous;
    ZeVec3 ends[2];
    int32_t subCount;
    ZeVec3 sub[2][TRAIL_SUBSEGMENTS];
    float life;
};
struct Trail {
    Trail* next;
    Trail* previous;
    TrailPoint* points;  // the head (newest); the tail has no next
    int32_t updated;
    Trail** owner;    // the owner's pointer to this trail
    uint32_t colour;  // top byte: alpha
    uint8_t additive;
};
// Carves the trails and their points from the SuperBuffer and loads the two trail materials
// ("stuff\streak.pnt"). 0 (reported) when they do not fit.
int TrailsInit(uint8_t** cursor, uint8_t* end);
// Adds a point at the head of the owner's trail (taking a free trail when *owner is null): two end
// positions, a colour, the additive choice, a life in seconds and up to 4 intermediate positions per
// end (count 0 to 4, the two arrays of `count` positions; null for none). -> 0 when no trail or point is
// free.
int TrailSegmentAdd(Trail** owner, const ZeVec3* end0, const ZeVec3* end1, uint32_t colour, int additive, float life,
                    int count, const ZeVec3* sub0, const ZeVec3* sub1);
void TrailsUpdate(float dt);
void TrailsDraw();
// Drops every trail (each level start and a world release), clearing the owners' links.
void TrailsDropAll();
extern float TrailAlphaScale;

// --- Kill volumes, mode effects ---

void KillVolumesCheck();
void ModeEffectsRelease();

// --- Level ends and level switches ---

// The level is finished: NextLevel = the area's status level, the hub when it has none, 126 with no area.
void LevelEndPickNext();
// The level-finished word and the stream-end marker the endings set.
extern int32_t LevelFinished;
// 1 when each of count entries of LevelObjectSlots from first is set with its flags word's bit 0 or 8;
// 0 otherwise, and for a range outside the 32 slots.
int LevelSwitchesAllSet(int first, int count);

// --- Main-module routines ---

void MenuBackAction();
void ApplyOptionSettings();
// The two live settings ApplyOptionSettings copies from the options record.
extern int32_t LiveOptionSettings[2];
// The backdrop picture: a full-screen rectangle of the backdrop material while the flag is set.
void BackdropDraw();
extern int32_t BackdropFlag;
extern struct ZeMtl* BackdropMaterial;
// The texture-animation scripts the start-up loads (content), ended by null.
enum { ANIM_TEX_SCRIPTS = 23 };
extern const char* const AnimTexScriptNames[ANIM_TEX_SCRIPTS + 1];
// Loads each listed script into the buffer (start-up): aligned to 64, a failure traced.
void LoadAnimTexScripts(uint8_t** cursor, uint8_t* end);
// The module word the race levels' deferred events reset (-1).
extern int32_t RaceModuleWord;
void RaceModuleWordReset();
