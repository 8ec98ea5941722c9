// The null input back end: no device of the machine is read. What its keyboard, mouse and pads report
// is set here by tests, or by a pads file (PlatInputPadsFileLoad, platform/dinput.h), so that headless
// runs are driven and repeatable.
//
// The state is one set for the whole program; devices created from it read it live. Its clock is the
// keyboard: every keyboard GetDeviceState is one frame (the engine reads the keyboard once per frame),
// and a loaded pads file changes the state at the frames it names.
#pragma once

#include "platform/dinput.h"

enum { PLAT_NULL_PAD_SLOTS = 4 };

// Everything up and centred, no pads, no failures, no script, frame 0.
void PlatInputNullReset();

// A key set down and up again before the next keyboard read reads down at that read (a tap).
void PlatInputNullKeySet(int code, int down);
// Adds motion that the next mouse read reports.
void PlatInputNullMouseMove(int dx, int dy, int dz);
void PlatInputNullMouseButtonSet(int button, int down);

// Pads sit in slots 0 to 3 and are listed in slot order. A plugged pad is listed and attached, with a
// centred state; devType is its DI8DEVTYPE_... type (a type the engine does not take can be listed too).
void PlatInputNullPadPlug(int slot, DWORD devType);
// Unplugs a pad: it is no longer attached. With stayListed it is still listed by enumerations of every
// installed device (DIEDFL_ALLDEVICES), as an installed pad that is away; otherwise it is gone.
void PlatInputNullPadUnplug(int slot, int stayListed);
// The state a plugged pad's device reads, for the caller to change. Null for a slot out of range.
DIJOYSTATE2* PlatInputNullPadState(int slot);

// Failures. The keyboard loses its input once (its next read fails; acquiring again works). While
// refused, acquiring the keyboard fails. While creation fails, DirectInput8Create fails.
void PlatInputNullKeyboardLose();
void PlatInputNullKeyboardRefuse(int refuse);
void PlatInputNullCreateFail(int fail);

// What happened: enumerations since the reset, and frames (keyboard reads) since the reset.
int PlatInputNullEnumerations();
int PlatInputNullFrame();
