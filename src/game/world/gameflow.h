// The game-flow globals: how menus, per-level logic, cut scenes and the main routine request level and
// mode changes, and the main routine's own state. All main thread; the background loader reads only
// LevelLoadAbort.
#pragma once

#include <atomic>
#include <cstdint>

#include "game/world/worldinfo.h"

struct GameObject;
struct ScriptMessageTable;
struct ZePad;

// --- Requests and the level being played ---
extern int32_t CurrentLevel;   // 124 (titles) at start
extern int32_t NextLevel;      // -1 none
extern int32_t PreviousLevel;  // -1
extern int32_t CurrentArea;
extern int32_t PreviousArea;     // -1 before the first level
extern int32_t NextMode;         // -1 none
extern int32_t ExitLevelChoice;  // -1: the default successor
extern LevelInfo* CurrentLevelInfo;
extern AreaInfo* CurrentAreaInfo;            // null for area -1
extern std::atomic<int32_t> LevelLoadAbort;  // abandons a level load in progress (read by the worker)
extern int32_t LevelChangeRequested;         // set with NextLevel by RequestLevelChange; cleared each level pass
extern int32_t LevelAbortMarked;             // the once-per-pass abort marker of RequestLevelChange

// --- Frame and fades ---
extern float ScreenFade;      // 1.0 and above covered, -0.1 and below clear
extern float ScreenFadeRate;  // per second: -2.0 silent fade-in, -1.0 wipe, 0 uncovered, +2.0 fade-out
extern uint32_t ScreenFadeColour;
extern float WorldFade;  // 1.0 at each mode start; at or below 0 only the cleared screen is drawn
extern float WorldFadeTarget;
extern float FrameTime;           // seconds of the current frame
extern float ReferenceFrameTime;  // FrameTime at each mode start, and the base of each frame's time
extern int32_t GamePaused;
extern int32_t CurrentMode;
extern int32_t ModeFrameCount;
extern uint32_t ClearColours[2];
extern int32_t WorldViewHidden;  // no 3D passes while set

// --- Party ---
extern ZePad* PlayerPads[2];        // the two players' pad records, stored by the hardware start-up
extern GameObject* PlayerSlots[8];  // slots 0 and 1 are the players
extern GameObject* LeadCharacter;   // player 1's current character
extern GameObject* LeadCharacter2;  // player 2's, null in one-player play
// Where the game flow follows the party: slot 0's position, or its last position while it is on a rail
// (set by the object update).
extern ZeVec3 GameFollowPosition;

// --- Level flow state ---
extern int32_t FreePlay;
extern int32_t FreePlayNext;
extern int32_t NextWorldLoaded;
extern int32_t KeepWorldsInArea;       // 1
extern int32_t StreamLevel;            // level loading in the background, -1 none
extern float StreamWait;               // seconds with StreamLevel set
extern int32_t StreamBusy;             // 1
extern int32_t StreamHold;             // a background load asks the frame update to wait
extern int32_t PendingCharacterModel;  // -1 none
extern int32_t ScreenshotRequest;      // 1 screenshot; 11 and above cube-map face (value - 10)
extern int32_t SoundDisabled;
extern int32_t MusicDisabled;
extern int32_t EditorOpen;
extern int32_t MemReportOnLevel;
extern ScriptMessageTable* AIBuffer;  // the AI system's long-lived buffer: the level-script variables
extern int32_t ForcedAreaChange;  // the next level pass runs the area-change steps
extern int32_t FrameHold;         // keeps the frame loop from ending
extern int32_t StatusCarry;       // the status screen's results carry into the next level
extern int32_t PartySizeWord;     // the party's size word read by the carry-over
extern int32_t PartyMode;         // the carry-over's party mode (1 or 2)
extern int32_t PartyMarker;
extern int32_t StatusChoices[2];  // the status screen's two character choices
extern int32_t StatusChoiceFlags[2];  // 1 when a player played the choice's character
extern int32_t CarriedPlayerBytes[8];
extern int32_t CarriedPlayerFlags[8];
extern int32_t ResultWords[10];
extern int32_t CharacterIdWords[2];  // both players' chosen character ids (-1 when free play begins)
extern int32_t ModeStartUncovered;   // the next mode starts with the screen clear
extern int32_t WipeRequested;        // the next mode starts with a wipe
extern int32_t FadeSkipOnce;         // the next 2D frame draws no fade
extern int32_t ScreenshotSavedPause;

// --- The overlay's and the HUD's words (0; nothing in the game sets them) ---
extern int32_t OverlayModeOverride;     // while non-zero, the overlay's mode word instead of GamePaused
extern int32_t OverlayMenusHidden;      // the overlay draws no menus
extern int32_t OverlayFpsHidden;        // the overlay draws no frame-rate line (nor the level's 2D step)
extern int32_t PlayerPromptAllowed[2];  // each player's join prompt may show
extern float SlotDelayHook;             // a panel slot's delay running out while non-zero sets it to 1.0
extern void (*ChapterCompletionHook)();  // run at a chapter's first completion

// The names the characters, front end and editors use for some of the same state.
inline int32_t& FreePlayFlag = FreePlay;
inline int32_t& SoundOff = SoundDisabled;
inline int32_t& MusicOff = MusicDisabled;
inline float& LevelLoadClock = StreamWait;
inline int32_t& LevelLeaveFlag = LevelChangeRequested;
inline int32_t& LevelLeaveRequested = LevelAbortMarked;

// --- Development switches (the development menu sets them) ---
extern int32_t DebugMenuEnabled;  // the pause menu offers the development menu (-debugmenu)
extern int32_t HudHidden;         // "Panel" off
extern int32_t LiftPlayer;
extern int32_t FpsDisplay;
extern int32_t StreamingDisplay;

// Sets every global above to its value at program start.
void GameFlowReset();
