// What the controls screen knows of the two players' control maps: the eleven actions it offers, the
// defaults it resets to, the names of the bindings, the texts of its seven languages, the rules of a
// binding (which keys may be bound, conflicts, the exit check), and the bindings file "controls.txt" of the
// user folder, which keeps the maps between runs.
//
// The bindings file is text: a line "player1" and a line "player2", each with the 24 codes of that
// player's map as whole numbers, blanks between; '#' starts a comment; blank lines are allowed. A code is
// -1 to 255 (a key, -1 and 0 unbound), 256 to 283 (a control of joystick 0) or 512 to 539 (joystick 1). The
// file is at most 4,096 bytes, a line at most 255 characters. A file that breaks any rule is refused whole,
// with the line named, and changes nothing.
#pragma once

#include <cstdint>

#include "engine/pc/d3dinput.h"

enum {
    CONTROL_ACTIONS = 11,
    CONTROL_LANGUAGES = 7,
    CONTROL_HELP_LINES = 5,
    CONTROL_EXTRA_TEXTS = 5,
    CONTROL_KEY_NAMES = 238,       // names of the key codes 0 to 237
    CONTROL_JOYSTICK_NAMES = 28,   // names of a joystick's controls 0 to 27
    CONTROLS_FILE_MAX = 4096,
    CONTROLS_LINE_MAX = 255,
    CONTROLS_ERROR_SIZE = 160,
};

// The map positions the screen offers, in row order: the moves, tag, special, jump, attack, the two
// free-play switches and start.
extern const int ControlActionPositions[CONTROL_ACTIONS];

// The screen's defaults (F2): player 1 on the arrows and I, L, K, J, U, O and Enter; player 2 on W, A, S,
// D and T, H, G, F, R, Y and Tab. The maps the game starts with are the input layer's own.
extern const ZeControlMap ControlSetupDefaults[2];

// A language's texts of the screen.
struct ControlScreenTexts {
    const char* title[2];  // "CONTROL SETUP PLAYER 1" / "... PLAYER 2"
    const char* help[CONTROL_HELP_LINES];
    const char* warning;  // "EMPTY SLOT"
    const char* extra[CONTROL_EXTRA_TEXTS];  // held by every set, not printed by the screen
    const char* labels[CONTROL_ACTIONS];
};
// The texts of a language index; an index outside 0 to 6 takes English.
const ControlScreenTexts* ControlTexts(int language);

// The name of a binding code: a key's name below 238, "J1 ..." for 256 to 283, "J2 ..." for 512 to 539,
// "(empty)" for 0, "?" for any other code or a key without a name.
const char* ControlBindingName(int code);

// 1 when a key may be bound: every named key but Escape, F1, F2 and F9 (the editors' key).
int ControlKeyBindable(int key);
// 1 when a code may stand in a map (what the bindings file accepts).
int ControlCodeValid(int code);

// After player's (0 or 1) action row was bound: every other offered entry of either player that holds
// the same code becomes 0.
void ControlConflictsClear(ZeControlMap maps[2], int player, int row);
// The first offered entry (player 1 as 0 to 10, player 2 as 11 to 21) whose code is 0 or below; -1 when
// every entry is bound.
int ControlMapsCheck(const ZeControlMap maps[2]);

// Reads a bindings text of size bytes into maps (left untouched on a refusal). -> 1, or 0 with the reason
// (naming the line) in error.
int ControlMapsParse(const char* text, int size, ZeControlMap maps[2], char* error, int errorSize);
// Writes the maps as a bindings text into out. -> its length, or -1 when it does not fit.
int ControlMapsFormat(const ZeControlMap maps[2], char* out, int size);
// "controls.txt" of the user folder into ZeControlMaps: 1 read, 0 no file (the maps stay), -1 refused
// (reported, the maps stay).
int ControlMapsLoad();
// ZeControlMaps into "controls.txt" through the replacing write. -> 1, or 0 when the write failed
// (reported; the old file is kept).
int ControlMapsStore();
// The stored maps, once a run (the game's start-up; the screen's entry then finds it done).
void ControlMapsFirstUse();
// Lets the next ControlMapsFirstUse read the file again (a new run in the same process, tests).
void ControlMapsFirstUseReset();
// The game's start-up: the input layer's own maps, then the stored ones read (so a run after another in
// the same process starts from the same maps).
void ControlMapsStartup();
