// The editor modes in the running game: the list of modes, the chooser window that F9 opens, entering and
// leaving a mode, the frame step and the overlay draw; the editors' file locations and their messages.
//
// F9 opens the editors over a level (not over the title screen): player 1's pad is withheld from the game (it reads neutral to the characters,
// camera and menus) and the editors read it live; the chooser "Editors" lists every linked mode (cross
// enters one). While a mode is active its update runs each frame with the live pad; update returning 1
// leaves it, back to the chooser. Triangle on the chooser, or F9, closes the editors. Main thread only.
#pragma once

#include <cstdint>

#include "editors/toolkit/editors.h"

struct EdUiWindow;
struct ZeGScn;

enum {
    EDITOR_KEY = 0x43,  // F9 in the engine's key table
    EDITOR_FILE_FIELD = 256,
};

// Links the five modes of the game in their order after any linked by EditorModeRegister (start-up).
void EditorModesInit();
// Links a mode at the end of the list (tests add their own). A mode already linked stays where it is.
void EditorModeRegister(EditorDef* mode);
// Unlinks every mode (the editors must be closed).
void EditorModesReset();
// The first linked mode, and the mode of a tag, or null.
EditorDef* EditorModeFirst();
EditorDef* EditorModeFind(uint32_t tag);

// Opens the editors: EditorOpen, player 1 withheld, the chooser. Returns 1, or 0 when they are open
// already.
int EditorsOpen();
// Leaves the active mode, closes the windows of every mode opened since the editors opened, deletes the
// chooser, gives player 1 back and clears EditorOpen. Nothing happens when they are closed.
void EditorsClose();
// The run's end, while the device is up: the editors closed and the editor font freed.
void EditorsShutdown();
// Makes the mode current and active: its open routine the first time since the editors opened, then its
// enter; its first update comes next frame. Returns 1, or 0 when it has no update (or is null).
int EditorModeEnter(EditorDef* mode);
// Leaves the active mode (its leave routine when set) for the chooser, its current item on that mode.
void EditorModeLeave();

// Once a frame, after the pad read and the frame time: the key, then the active mode's update and its
// further routine, else the chooser's input step.
void EditorsFrameStep(float frameTime);
// The overlay draw: the active mode's draw when it has one, else the chooser chain at font size 12 × 12.
void EditorsOverlayDraw();
// The chooser chain: EdUiDraw of the root window, when there is one.
void EdUiChainDraw();

EditorDef* EditorModeCurrent();
int EditorModeActive();
EdUiWindow* EditorRootWindow();

// ---------------------------------------------------------------------------------------------------
// Where the editors read and write their files, filled at each level start.

struct EditorFileLocation {
    char folder[EDITOR_FILE_FIELD];
    char name[EDITOR_FILE_FIELD];
    char extension[EDITOR_FILE_FIELD];
};
// [0] the shared files ("stuff", "general"), [1] the level's ("levels\<folder>", its file name).
extern EditorFileLocation EditorFileLocations[2];
// The current level's scene, handed to the readers of level files; null outside a level.
extern ZeGScn* EditorLevelScene;
extern int32_t EditorAltSource;
extern int32_t EditorNoBackup;
// The two records for a level (folder and file as the level table names them) and its scene; the flags
// cleared. Null folder or file: empty fields.
void EditorFileLocationsSet(const char* levelFolder, const char* levelFile, ZeGScn* scene);
// field, or fallback when field is empty (or null).
const char* EditorFileField(const char* field, const char* fallback);

// A result message: the message box under the last input step's innermost window, else under the chooser,
// else a trace. Success (1) writes in green. Every message is also logged.
void EditorMessageShow(int success, const char* text);
