// Input devices and control maps. The engine reads the system keyboard, the system mouse and the first
// two attached joysticks or game pads through the DirectInput-shaped layer, and fills each player's pad
// record (engine/pc/zepad.h) from them through the player's control map.
//
// Each frame: ZePadRead polls the keyboard once and fills both players' pads with PadMapRead, which
// polls the controllers. A controller that a map uses but that is missing is looked for again, at most
// once every ZE_INPUT_RESCAN_FILLS fills; meanwhile its controls read neutral and everything else
// (the keyboard, the other controller) is read as usual.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/pc/zepad.h"
#include "platform/dinput.h"

enum {
    ZE_INPUT_CONTROLLERS = 2,
    ZE_INPUT_KEYS = 256,
    ZE_CONTROL_MAP_ENTRIES = 24,
    // Control codes: below 0 unbound; below 256 a key code; 256 + n control n of controller 0;
    // 512 + n control n of controller 1.
    ZE_CONTROL_CONTROLLER0 = 256,
    ZE_CONTROL_CONTROLLER1 = 512,
    // Controller controls: 0 to 7 axis directions, 8 to 11 hat directions, 12 and up the buttons.
    ZE_CONTROL_AXES = 8,
    ZE_CONTROL_HAT = 8,
    ZE_CONTROL_BUTTON0 = 12,
    ZE_CONTROLLER_CONTROLS = ZE_CONTROL_BUTTON0 + 128,
    // The controls ZeJoystickPressedControl looks at: the axis and hat directions and 16 buttons.
    ZE_JOYSTICK_PRESS_CONTROLS = ZE_CONTROL_BUTTON0 + 16,
    // A missing controller that a map uses is looked for again at most once in this many fills (about
    // one second at 60 frames with two players).
    ZE_INPUT_RESCAN_FILLS = 120,
};

// Axis thresholds of the digital test: below the low one is the negative direction, above the high one
// the positive direction.
enum {
    ZE_AXIS_DIGITAL_LOW = 12000,
    ZE_AXIS_DIGITAL_HIGH = 52000,
};

// A player's control map: the code bound to each entry.
//   0 to 7    stick 1 X (left, right), stick 1 Y (up, down), stick 2 X, stick 2 Y
//   8 to 11   triangle, circle, cross, square (with their pressures)
//   12 to 15  d-pad left, right, up, down (with their pressures)
//   16 to 19  L1, L2, R1, R2 (with their pressures)
//   20 to 23  start, select, L3, R3
struct ZeControlMap {
    int32_t code[ZE_CONTROL_MAP_ENTRIES];
};
static_assert(sizeof(ZeControlMap) == 96, "a control map is 24 ints");

// The two players' maps, read by every fill and edited in place by the control set-up; they start as
// the defaults.
extern ZeControlMap ZeControlMaps[2];
extern const ZeControlMap ZeControlMapDefaults[2];

// The keyboard record, filled by each keyboard poll: 256 bytes each, bit 7 set for a key down. lastKey
// is the highest key code down at this poll (0 when none is down); lastKeySeen keeps it from the last
// poll at which a key was down.
struct ZeKeyboardState {
    uint8_t held[ZE_INPUT_KEYS];
    uint8_t pressed[ZE_INPUT_KEYS];  // down now and not at the previous poll
    uint8_t previous[ZE_INPUT_KEYS];
    int32_t lastKeySeen;
    int32_t lastKey;
};

// The one input object.
struct ZeInputDevices {
    IDirectInput8A* directInput;
    IDirectInputDevice8A* controller[ZE_INPUT_CONTROLLERS];
    DIDEVICEINSTANCEA controllerInstance[ZE_INPUT_CONTROLLERS];
    GUID controllerGuid[ZE_INPUT_CONTROLLERS];
    int32_t controllerCount;  // 0 to 2
    IDirectInputDevice8A* keyboard;
    ZeKeyboardState keys;
    IDirectInputDevice8A* mouse;
    DIJOYSTATE2 controllerState[ZE_INPUT_CONTROLLERS];  // the last state read
    DIDEVCAPS controllerCaps[ZE_INPUT_CONTROLLERS];
    void* window;
};

ZeInputDevices* ZeInputDevicesGet();

// Creates the input object, the controllers, the keyboard and the mouse and acquires them. Returns 1,
// or 0 when the input object cannot be made (reported); a missing keyboard or mouse is reported and
// the rest goes on. Creating again releases what was there first.
int ZeInputCreate(void* window, void* instance);
// Releases every device and the input object.
void ZeInputRelease();
// Enumerates the game controllers again and re-creates their devices. Returns how many were kept.
int ZeInputRescan();

// Polls the keyboard into the keyboard record. Returns the current state, or null when the keyboard
// cannot be read (the record then reads every key up).
const uint8_t* ZeInputKeyboardPoll();
// The keyboard record, or null when there is no keyboard device.
ZeKeyboardState* ZeInputKeyboardState();

// Polls controller index. Returns its state, or null when it is not attached or cannot be acquired;
// an index that is not a kept controller is the error "no pad to poll".
const DIJOYSTATE2* ZeInputControllerPoll(int index);
// The controller's capabilities, or null when it is not attached (or not a kept controller).
const DIDEVCAPS* ZeInputControllerCaps(int index);

// A controller control's value from 0 to 255 (negative: the negative direction is asked), and its
// digital test (0 or 1). A null state or a control out of range reads neutral: 128 and 0.
int ZeInputAnalogValue(const DIJOYSTATE2* state, int control, int negative);
int ZeInputDigitalTest(const DIJOYSTATE2* state, int control);

// The control of joystick 0 or 1 (0 to ZE_JOYSTICK_PRESS_CONTROLS - 1) whose digital test turned on
// since the previous call for that joystick (the lowest when several did), or -1. It polls the
// joystick itself, so a loop of its own (the control set-up screen) can call it once per pass.
int ZeJoystickPressedControl(int joystick);

// The control set-up screen's state word: -1 while the screen is not active. While it is active the
// player who owns the keyboard gets the set-up keys, and each change of the word makes both pads wait
// until their buttons are released.
extern int ControlSetupState;
// The selection word: while the set-up screen is active and both players use the keyboard, 1 gives
// the keyboard to player 2 and any other value to player 1. The front end's controls screen sets it
// to -1 while it runs and restores it afterwards; -1 does not stop the bindings being read.
extern int ZeInputPlayerFilter;

// Fills the player's (0 or 1) pad from the player's control map, the keyboard state of the last
// keyboard poll and the controllers.
void PadMapRead(ZePad* pad, int player);

// The players' pad records (player 0 or 1), neutral until the first fill. The option is not used on
// this platform.
ZePad* ZePadSetup(int player, int option);
// The player's (0 or 1) pad record as the last fill left it; null for another player. While the player is
// withheld (ZePadWithhold) it reads neutral: no buttons, sticks at rest, no pressure.
const ZePad* ZePadRecord(int player);
// Withholds the player's (0 or 1) pad from the game (on 1) or gives it back (on 0). The withheld record,
// which ZePadRecord and ZePadSetup give the characters, camera and menus, reads neutral from the next
// fill; its edges go on from what it last held, so a button held when it is given back counts as newly
// pressed then. ZePadLive still reads the devices.
void ZePadWithhold(int player, int on);
int ZePadWithheld(int player);
// The player's (0 or 1) pad as the devices gave it at the last fill, withheld or not (the in-game editors
// read player 1 through it); null for another player.
const ZePad* ZePadLive(int player);
// The frame's pad read: the two activity flags tell which players use the keyboard's extra keys (the
// keyboard-player flags); polls the keyboard once and fills both pads. The option is not used on this
// platform.
void ZePadRead(int player1Active, int player2Active, int option);

// The pad-record step of the paused and unpaused frame update.
void ZePadRecordsStep();
