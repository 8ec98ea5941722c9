// The game's main routine: the start-up, then three nested loops on the main thread — the level loop
// (one pass per level, trace "NewLevel"), the mode loop (one pass per game mode, trace "NewMode") and
// the frame loop (one pass per displayed frame) — and the shut-down. A level or mode change is asked
// for through NextLevel or NextMode; a frame loop ends once the fade-out covers the screen.
//
// The phases announce themselves through the flow hooks (engine/core/zeflow.h): "Startup", "LevelStart"
// (the level number), "ModeStart" (the mode), "Frame" (the frame of the mode), "ModeEnd" (the requested
// mode, -1 none), "LevelEnd" (the next level) and "Shutdown". Each frame begin the loops branch on is
// announced by its pass's name ("Frame1" to "Frame5", "Frame2D", "FadedFrame") and passes through the
// filter, so tests can see the phases in order and make a pass fail.
#pragma once

#include <cstdint>

// Installs the game's members of the engine's hook index (engine/core/zehooks.h): the main routine the
// entry point runs, what the sound device reads, the character lighting. Before the entry point runs.
void GameHooksInstall();
// The whole game; returns when the quit flag ends the level loop (0), or at once when the PC start-up
// fails (1, reported): the program's exit status.
int GameMain(int count, char** list);
// One world step.
void GameUpdate();
// The 3D passes of a normal frame, and the frame while the world is faded out.
void GameRender();
void GameRenderFaded();

// The frame loop's end test: a mode or level is requested, the screen is covered, nothing holds it.
int FrameLoopMayEnd();
// The level end: the next level's numbers, sound stop, status reset, party carry-over, free play and
// the worlds kept or freed.
void GameLevelEnd();
// The fade step of each frame: ScreenFade moves at ScreenFadeRate per second within [-0.1, 1.0].
void ScreenFadeStep();
// Starts the fade-out (a level or mode was requested while the screen is clear).
void ScreenFadeOutStart();

// Ticks missed by the last frame, 0 to 2.
extern int32_t FrameSkipCount;
// The option word handed to the pad read.
extern int32_t PadOptionWord;
// Seconds spent waiting on PendingCharacterModel.
extern float CharacterModelWait;
