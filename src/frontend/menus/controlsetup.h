// The controls screen: each of the two players binds the eleven game actions to a key or to a control of
// one of two joysticks. It runs its own loop over the frozen game until the player leaves with Escape, and
// edits the control maps of the input layer (ZeControlMaps) in place; leaving stores them in
// "controls.txt" of the user folder (frontend/menus/controlmaps.h).
//
// While it runs, ControlSetupState (engine/pc/d3dinput.h) holds its binding state and the input layer's
// selection word is -1; the input layer makes the pads wait for their buttons' release at each change of
// the state, so the Escape that leaves the screen does not reach the game.
#pragma once

#include <cstdint>

#include "engine/pc/d3dinput.h"
#include "frontend/menus/controlmaps.h"

// Binding states.
enum { CONTROL_BROWSING = 0, CONTROL_SELECT_HELD = 1, CONTROL_WAITING = 2, CONTROL_BOUND = 3 };
// Exit states.
enum { CONTROL_EXIT_ESC_HELD = 0, CONTROL_EXIT_ARMED = 1, CONTROL_EXIT_LEAVING = 2 };

struct ControlScreen {
    int32_t row;        // the selected action row, 0 to 10
    int32_t player;     // the selected player, 0 or 1
    int32_t bindState;  // CONTROL_BROWSING ...
    int32_t warning;    // 1 while "EMPTY SLOT" shows
    int32_t exitState;  // CONTROL_EXIT_...
    float alpha;        // the covering overlay, 0 to 255
    float alphaSpeed;   // per millisecond; 0 when it rests
    uint32_t ms;        // milliseconds since the screen opened
    int32_t released;   // every key was up once since the screen opened
    int32_t filter;     // the selection word the input layer keeps after the screen
    const ControlScreenTexts* texts;
    ZeControlMap entryMaps[2];  // the maps when the screen opened (F1)
    ZePad pad;                  // player 1's pad as the screen fills it
    int32_t joystick[2];        // the joysticks' newly pressed controls of this pass, -1 none
    int32_t backdrop;           // the backdrop's texture, 0 none
};

// Opens the screen: (0, 0, 0, 0, 1, filter) from the title and pause menus. It returns at once, showing
// nothing, when the second argument is non-zero or the fifth is 0, or without a keyboard record; filter is
// the input layer's selection word kept after the screen. -> 0.
int ControlSetupScreen(int a, int b, int c, int d, int e, int filter);

// The screen in parts, as its loop runs them (tests drive them pass by pass):
// the entry (-> 0 when there is no keyboard record, and nothing was changed);
int ControlSetupEnter(ControlScreen* screen, int filter);
// one pass over input already read: the keyboard record, the screen's pad and the joysticks' presses, and
// elapsedMs milliseconds since the last pass (-> 0 once the screen has ended);
int ControlSetupStep(ControlScreen* screen, uint32_t elapsedMs);
// reading this pass's input (the keyboard poll, the pad fill, the joysticks);
void ControlSetupInput(ControlScreen* screen);
// the frame's drawing (between a frame's begin and end);
void ControlSetupDraw(const ControlScreen* screen);
// and the exit: the state word and the selection word back.
void ControlSetupLeave(ControlScreen* screen);
