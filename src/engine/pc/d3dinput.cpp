// Input devices and control maps: the devices, the keyboard record, the controller table and the pad
// fill from the players' control maps.
#include "engine/pc/d3dinput.h"

#include <emmintrin.h>

#include <bit>
#include <cstring>
#include <initializer_list>

#include "engine/core/zeerror.h"

static_assert(ZE_INPUT_KEYS % 16 == 0, "the keyboard poll steps sixteen keys at a time");

// Key codes the fill reads itself.
enum {
    KEY_ESCAPE = 1,
    KEY_BACKSPACE = 14,
    KEY_RETURN = 28,
    KEY_F1 = 59,
    KEY_F2 = 60,
    KEY_UP = 200,
    KEY_LEFT = 203,
    KEY_RIGHT = 205,
    KEY_DOWN = 208,
};

// Start (entry 20) is each player's own pause key, F1 and F2, which the keyboard extras below also read.
constexpr ZeControlMap ZeControlMapDefaults[2] = {
    {{30, 32, 17, 31, 57, 6, 15, 20, 34, 22, 36, 37, 38, 49, 50, 24, 2, 3, 4, 5, KEY_F1, 5, 5, 5}},
    {{203, 205, 200, 208, 75, 76, 77, 72, 73, 71, 79, 80, 81, 156, 82, 55, 8, 9, 10, 11, KEY_F2, 5, 5, 5}},
};

ZeControlMap ZeControlMaps[2] = {ZeControlMapDefaults[0], ZeControlMapDefaults[1]};

int ControlSetupState = -1;
int ZeInputPlayerFilter = 0;

namespace {

ZeInputDevices s_input;
ZePad s_pads[2];  // what the game reads
ZePad s_live[2];  // what the devices gave
int s_withheld[2];
int s_keyboardPlayer[2];  // the keyboard-player flags of the frame's pad read
int s_releaseWait[2];     // per player: the pad reads neutral until its buttons are released
int s_lastSetupState[2] = {-1, -1};
int s_rescanWait;                            // fills left before a missing controller may be looked for again
uint32_t s_pressMask[ZE_INPUT_CONTROLLERS];  // digital tests at the last ZeJoystickPressedControl

// What map entries 8 to 23 drive: a button bit and its pressure byte (-1 none).
struct ButtonEntry {
    int32_t bit;
    int8_t pressure;
};
const ButtonEntry kButtonEntries[16] = {
    {ZE_PAD_TRIANGLE, ZE_PAD_PRESSURE_TRIANGLE},
    {ZE_PAD_CIRCLE, ZE_PAD_PRESSURE_CIRCLE},
    {ZE_PAD_CROSS, ZE_PAD_PRESSURE_CROSS},
    {ZE_PAD_SQUARE, ZE_PAD_PRESSURE_SQUARE},
    {ZE_PAD_LEFT, ZE_PAD_PRESSURE_LEFT},
    {ZE_PAD_RIGHT, ZE_PAD_PRESSURE_RIGHT},
    {ZE_PAD_UP, ZE_PAD_PRESSURE_UP},
    {ZE_PAD_DOWN, ZE_PAD_PRESSURE_DOWN},
    {ZE_PAD_L1, ZE_PAD_PRESSURE_L1},
    {ZE_PAD_L2, ZE_PAD_PRESSURE_L2},
    {ZE_PAD_R1, ZE_PAD_PRESSURE_R1},
    {ZE_PAD_R2, ZE_PAD_PRESSURE_R2},
    {ZE_PAD_START, -1},
    {ZE_PAD_SELECT, -1},
    {ZE_PAD_L3, -1},
    {ZE_PAD_R3, -1},
};
constexpr int kFirstButtonEntry = 8;

// The analog byte that each pair of stick entries (0-1, 2-3, 4-5, 6-7) drives.
const int kStickEntryByte[4] = {ZE_PAD_ANALOG_STICK1_X, ZE_PAD_ANALOG_STICK1_Y, ZE_PAD_ANALOG_STICK2_X,
                                ZE_PAD_ANALOG_STICK2_Y};

// The frame's inputs as one fill sees them.
struct FillInputs {
    const uint8_t* keys;
    const DIJOYSTATE2* controller[ZE_INPUT_CONTROLLERS];
};

// A map code taken apart: a key, or a control of a controller.
struct Binding {
    int controller;  // -1 a key
    int index;       // the key code or the control
};

bool Decode(int32_t code, Binding* binding) {
    if (code < 0) return false;
    if (code < ZE_CONTROL_CONTROLLER0)
        *binding = {-1, code};
    else if (code < ZE_CONTROL_CONTROLLER1)
        *binding = {0, code - ZE_CONTROL_CONTROLLER0};
    else
        *binding = {1, code - ZE_CONTROL_CONTROLLER1};
    return true;
}

bool KeyDown(const uint8_t* keys, int code) { return (keys[code] & 0x80) != 0; }

bool AnyKeyDown(const uint8_t* keys) {
    __m128i any = _mm_setzero_si128();
    for (int first = 0; first < ZE_INPUT_KEYS; first += 16)
        any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&keys[first])));
    return _mm_movemask_epi8(any) != 0;
}

bool EntryDown(const FillInputs& in, int32_t code) {
    Binding binding;
    if (!Decode(code, &binding)) return false;
    if (binding.controller < 0) return KeyDown(in.keys, binding.index);
    return ZeInputDigitalTest(in.controller[binding.controller], binding.index) != 0;
}

// The controllers a map binds (bit i: controller i), kept per player with the map it was taken from:
// maps change only on the set-up screen, so the fill compares the map instead of decoding it.
struct MapControllers {
    ZeControlMap map;
    uint32_t used;
    bool taken;
};
MapControllers s_mapControllers[2];

uint32_t ControllersBound(const ZeControlMap& map, int player) {
    MapControllers& kept = s_mapControllers[player];
    if (kept.taken && memcmp(&kept.map, &map, sizeof map) == 0) return kept.used;
    uint32_t used = 0;
    for (int32_t code : map.code)
        if (code >= ZE_CONTROL_CONTROLLER0) used |= code < ZE_CONTROL_CONTROLLER1 ? 1u : 2u;
    kept = {map, used, true};
    return used;
}

// Whether the player's map binds a controller the fill could not read.
bool MapUsesMissingController(const ZeControlMap& map, int player, const FillInputs& in) {
    uint32_t missing = 0;
    for (int i = 0; i < ZE_INPUT_CONTROLLERS; ++i)
        if (!in.controller[i]) missing |= 1u << i;
    return missing && (ControllersBound(map, player) & missing) != 0;
}

// Hat direction bits of a point of view: bit 0 up, 1 down, 2 left, 3 right (diagonals set two).
int HatBits(DWORD pov) {
    if ((pov & 0xFFFF) == 0xFFFF || pov >= 36000) return 0;
    int bits = 0;
    if (pov > 27000 || pov < 9000) bits |= 1;
    if (pov > 9000 && pov < 27000) bits |= 2;
    if (pov > 18000) bits |= 4;
    if (pov > 0 && pov < 18000) bits |= 8;
    return bits;
}
// Controls 8 to 11 (hat left, right, up, down) take the bits 2, 3, 0, 1.
const int kHatControlBit[4] = {4, 8, 1, 2};

LONG AxisOfControl(const DIJOYSTATE2* state, int control) {
    switch (control >> 1) {
        case 0: return state->lX;
        case 1: return state->lY;
        case 2: return state->lRz;
        default: return state->lZ;
    }
}

int ClampByte(LONG value) { return value < 0 ? 0 : value > 255 ? 255 : (int)value; }

void ReleaseControllers() {
    for (int i = 0; i < ZE_INPUT_CONTROLLERS; ++i) {
        if (IDirectInputDevice8A* device = s_input.controller[i]) {
            device->Unacquire();
            device->Release();
        }
        s_input.controller[i] = nullptr;
    }
    s_input.controllerCount = 0;
}

BOOL KeepController(const DIDEVICEINSTANCEA* instance, void* /*reference*/) {
    DWORD type = GET_DIDEVICE_TYPE(instance->dwDevType);
    int kept = s_input.controllerCount;
    if (kept < ZE_INPUT_CONTROLLERS && (type == DI8DEVTYPE_JOYSTICK || type == DI8DEVTYPE_GAMEPAD)) {
        s_input.controllerInstance[kept] = *instance;
        s_input.controllerGuid[kept] = instance->guidInstance;
        s_input.controllerCount = kept + 1;
    }
    return DIENUM_CONTINUE;
}

// Creates a device and sets it up; null (reported) when it cannot be made. A device that cannot be
// acquired yet is kept: its poll acquires it later.
IDirectInputDevice8A* OpenDevice(const GUID& guid, const DIDATAFORMAT* format, DWORD cooperativeLevel,
                                 const char* what) {
    IDirectInputDevice8A* device = nullptr;
    HRESULT result = s_input.directInput->CreateDevice(guid, &device, nullptr);
    if (FAILED(result)) {
        ZE_ERROR("ZeInputCreate - the %s cannot be created (0x%08X)", what, (unsigned)result);
        return nullptr;
    }
    device->SetDataFormat(format);
    device->SetCooperativeLevel(s_input.window, cooperativeLevel);
    device->Acquire();
    return device;
}

void ResetKeyboardRecord(ZeKeyboardState* keys) {
    memset(keys->held, 0, sizeof keys->held);
    memset(keys->pressed, 0, sizeof keys->pressed);
    memset(keys->previous, 0, sizeof keys->previous);
    keys->lastKey = 0;
}

void NeutralPad(ZePad* pad) {
    memset(pad, 0, sizeof *pad);
    memset(pad->analog, 128, sizeof pad->analog);
    for (int i = 0; i < 4; ++i) {
        pad->scale[i] = 1.0f;
        pad->threshold[i] = 0.1f;
    }
}

// The player who owns the keyboard on the set-up screen.
int KeyboardOwner() {
    if (s_keyboardPlayer[0] && s_keyboardPlayer[1]) return ZeInputPlayerFilter == 1 ? 1 : 0;
    return s_keyboardPlayer[1] ? 1 : 0;
}

// Reads the controllers for one fill. A controller that the map uses and that is missing starts a
// re-scan when one is due; the controllers are then read again so that a pad just found counts now.
void ReadControllers(const ZeControlMap& map, int player, FillInputs* in) {
    for (int i = 0; i < ZE_INPUT_CONTROLLERS; ++i)
        in->controller[i] = i < s_input.controllerCount ? ZeInputControllerPoll(i) : nullptr;
    if (s_rescanWait > 0) --s_rescanWait;
    if (s_rescanWait > 0 || !s_input.directInput || !MapUsesMissingController(map, player, *in)) return;
    s_rescanWait = ZE_INPUT_RESCAN_FILLS;
    ZeInputRescan();
    for (int i = 0; i < ZE_INPUT_CONTROLLERS; ++i)
        in->controller[i] = i < s_input.controllerCount ? ZeInputControllerPoll(i) : nullptr;
}

}  // namespace

ZeInputDevices* ZeInputDevicesGet() { return &s_input; }

int ZeInputCreate(void* window, void* instance) {
    if (s_input.directInput) ZeInputRelease();
    memset(&s_input, 0, sizeof s_input);
    s_input.window = window;
    HRESULT result = DirectInput8Create(instance, DIRECTINPUT_VERSION, &s_input.directInput, nullptr);
    if (FAILED(result)) {
        ZE_ERROR("ZeInputCreate - the input object cannot be created (0x%08X)", (unsigned)result);
        s_input.directInput = nullptr;
        return 0;
    }
    ZeInputRescan();
    s_input.keyboard = OpenDevice(GUID_SysKeyboard, &c_dfDIKeyboard, DISCL_NONEXCLUSIVE | DISCL_NOWINKEY, "keyboard");
    s_input.mouse = OpenDevice(GUID_SysMouse, &c_dfDIMouse, DISCL_NONEXCLUSIVE, "mouse");
    if (s_input.mouse) {
        DIPROPDWORD axisMode = {{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, DIPROPAXISMODE_REL};
        s_input.mouse->SetProperty(DIPROP_AXISMODE, &axisMode.diph);
    }
    return 1;
}

void ZeInputRelease() {
    ReleaseControllers();
    for (IDirectInputDevice8A** device : {&s_input.keyboard, &s_input.mouse}) {
        if (!*device) continue;
        (*device)->Unacquire();
        (*device)->Release();
        *device = nullptr;
    }
    if (s_input.directInput) s_input.directInput->Release();
    memset(&s_input, 0, sizeof s_input);
    memset(s_pressMask, 0, sizeof s_pressMask);
    s_rescanWait = 0;
}

int ZeInputRescan() {
    ReleaseControllers();
    if (!s_input.directInput) return 0;
    s_input.directInput->EnumDevices(DI8DEVCLASS_GAMECTRL, KeepController, nullptr, DIEDFL_ALLDEVICES);
    for (int i = 0; i < s_input.controllerCount; ++i)
        s_input.controller[i] =
            OpenDevice(s_input.controllerGuid[i], &c_dfDIJoystick2, DISCL_EXCLUSIVE | DISCL_BACKGROUND, "controller");
    return s_input.controllerCount;
}

const uint8_t* ZeInputKeyboardPoll() {
    ZeKeyboardState* keys = &s_input.keys;
    IDirectInputDevice8A* keyboard = s_input.keyboard;
    bool read = false;
    if (keyboard) {
        HRESULT result = keyboard->Poll();
        if (FAILED(result) && SUCCEEDED(keyboard->Acquire())) result = keyboard->Poll();
        read = SUCCEEDED(result) && SUCCEEDED(keyboard->GetDeviceState(sizeof keys->held, keys->held));
    }
    if (!read) {
        ResetKeyboardRecord(keys);
        return nullptr;
    }
    // Sixteen keys a step: a key is down when its byte's top bit is set, and the highest key down is the
    // top bit of the last step's mask that has one.
    const __m128i downBit = _mm_set1_epi8(static_cast<char>(0x80));
    int highest = 0;
    for (int first = 0; first < ZE_INPUT_KEYS; first += 16) {
        const __m128i held = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&keys->held[first]));
        const __m128i previous = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&keys->previous[first]));
        const __m128i pressed = _mm_andnot_si128(previous, _mm_and_si128(held, downBit));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&keys->pressed[first]), pressed);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(&keys->previous[first]), held);
        if (const unsigned down = static_cast<unsigned>(_mm_movemask_epi8(held)))
            highest = first + std::bit_width(down) - 1;
    }
    keys->lastKey = highest;
    if (highest) keys->lastKeySeen = highest;
    return keys->held;
}

ZeKeyboardState* ZeInputKeyboardState() { return s_input.keyboard ? &s_input.keys : nullptr; }

const DIJOYSTATE2* ZeInputControllerPoll(int index) {
    if (index < 0 || index >= s_input.controllerCount) {
        ZE_ERROR("no pad to poll");
        return nullptr;
    }
    if (!ZeInputControllerCaps(index)) return nullptr;
    IDirectInputDevice8A* device = s_input.controller[index];
    if (FAILED(device->Poll())) {
        if (device->Acquire() != DI_NOEFFECT) {
            device->Acquire();
            return nullptr;
        }
    }
    DIJOYSTATE2* state = &s_input.controllerState[index];
    if (FAILED(device->GetDeviceState(sizeof *state, state))) return nullptr;
    return state;
}

const DIDEVCAPS* ZeInputControllerCaps(int index) {
    if (index < 0 || index >= s_input.controllerCount || !s_input.controller[index]) return nullptr;
    DIDEVCAPS* caps = &s_input.controllerCaps[index];
    caps->dwSize = sizeof *caps;
    if (FAILED(s_input.controller[index]->GetCapabilities(caps))) return nullptr;
    return (caps->dwFlags & DIDC_ATTACHED) ? caps : nullptr;
}

int ZeInputAnalogValue(const DIJOYSTATE2* state, int control, int negative) {
    if (!state || control < 0 || control >= ZE_CONTROLLER_CONTROLS) return 128;
    if (control < ZE_CONTROL_AXES) return ClampByte(AxisOfControl(state, control) / 256);
    if (control < ZE_CONTROL_BUTTON0) {
        if (!(HatBits(state->rgdwPOV[0]) & kHatControlBit[control - ZE_CONTROL_HAT])) return 128;
        return negative ? 0 : 255;
    }
    if (state->rgbButtons[control - ZE_CONTROL_BUTTON0]) return negative ? 0 : 255;
    return negative ? 128 : 127;
}

int ZeInputDigitalTest(const DIJOYSTATE2* state, int control) {
    if (!state || control < 0 || control >= ZE_CONTROLLER_CONTROLS) return 0;
    if (control < ZE_CONTROL_AXES) {
        // Each pair of controls tests the axis its analog value comes from.
        LONG axis = AxisOfControl(state, control);
        return (control & 1) ? axis > ZE_AXIS_DIGITAL_HIGH : axis < ZE_AXIS_DIGITAL_LOW;
    }
    if (control < ZE_CONTROL_BUTTON0)
        return (HatBits(state->rgdwPOV[0]) & kHatControlBit[control - ZE_CONTROL_HAT]) != 0;
    return state->rgbButtons[control - ZE_CONTROL_BUTTON0] != 0;
}

int ZeJoystickPressedControl(int joystick) {
    if (joystick < 0 || joystick >= ZE_INPUT_CONTROLLERS) {
        ZE_ERROR("ZeJoystickPressedControl - no joystick %d", joystick);
        return -1;
    }
    const DIJOYSTATE2* state = joystick < s_input.controllerCount ? ZeInputControllerPoll(joystick) : nullptr;
    uint32_t down = 0;
    for (int control = 0; control < ZE_JOYSTICK_PRESS_CONTROLS; ++control)
        if (ZeInputDigitalTest(state, control)) down |= 1u << control;
    uint32_t fresh = down & ~s_pressMask[joystick];
    s_pressMask[joystick] = down;
    return fresh ? __builtin_ctz(fresh) : -1;
}

namespace {

// The map's entries read from the fill's inputs: the sticks into analog, the button word returned, the
// pressures into pressure (both arrays come at rest).
int32_t ReadEntries(const ZeControlMap& map, int player, const FillInputs& in, uint8_t analog[4],
                    uint8_t pressure[ZE_PAD_PRESSURES]) {
    int32_t word = 0;
    // Sticks: the negative entry first; the positive one only while the value is still at rest.
    for (int pair = 0; pair < 4; ++pair) {
        int value = 128;
        Binding binding;
        if (Decode(map.code[pair * 2], &binding)) {
            if (binding.controller < 0)
                value = KeyDown(in.keys, binding.index) ? 0 : 128;
            else
                value = ZeInputAnalogValue(in.controller[binding.controller], binding.index, 1);
        }
        if (value == 128 && Decode(map.code[pair * 2 + 1], &binding)) {
            if (binding.controller < 0)
                value = KeyDown(in.keys, binding.index) ? 255 : 128;
            else
                value = ZeInputAnalogValue(in.controller[binding.controller], binding.index, 0);
        }
        analog[kStickEntryByte[pair]] = (uint8_t)value;
    }

    // Buttons, each entry by its own code.
    for (int i = 0; i < 16; ++i) {
        if (!EntryDown(in, map.code[kFirstButtonEntry + i])) continue;
        word |= kButtonEntries[i].bit;
        if (kButtonEntries[i].pressure >= 0) pressure[kButtonEntries[i].pressure] = 255;
    }

    // Keyboard extras: Escape is start for the first keyboard player, and for player 1 while nobody plays
    // at the keyboard (a level without a party still pauses on it); F1 and F2 are start for players 1 and 2.
    if (player == 0) {
        if ((s_keyboardPlayer[0] || !s_keyboardPlayer[1]) && KeyDown(in.keys, KEY_ESCAPE)) word |= ZE_PAD_START;
        if (KeyDown(in.keys, KEY_F1)) word |= ZE_PAD_START;
    } else {
        if (s_keyboardPlayer[1] && !s_keyboardPlayer[0] && KeyDown(in.keys, KEY_ESCAPE)) word |= ZE_PAD_START;
        if (KeyDown(in.keys, KEY_F2)) word |= ZE_PAD_START;
    }

    // The set-up screen's keys, for the player who owns the keyboard there.
    if (ControlSetupState != -1 && player == KeyboardOwner()) {
        pressure[ZE_PAD_PRESSURE_RIGHT] = pressure[ZE_PAD_PRESSURE_LEFT] = 0;
        pressure[ZE_PAD_PRESSURE_UP] = pressure[ZE_PAD_PRESSURE_DOWN] = 0;
        struct SetupKey {
            int key;
            int32_t bit;
            int pressure;
        };
        static const SetupKey kSetupKeys[] = {
            {KEY_RETURN, ZE_PAD_CROSS, ZE_PAD_PRESSURE_CROSS}, {KEY_ESCAPE, ZE_PAD_START, ZE_PAD_PRESSURE_CIRCLE},
            {KEY_UP, ZE_PAD_UP, ZE_PAD_PRESSURE_UP},           {KEY_DOWN, ZE_PAD_DOWN, ZE_PAD_PRESSURE_DOWN},
            {KEY_LEFT, ZE_PAD_LEFT, ZE_PAD_PRESSURE_LEFT},     {KEY_RIGHT, ZE_PAD_RIGHT, ZE_PAD_PRESSURE_RIGHT},
        };
        for (const SetupKey& setupKey : kSetupKeys) {
            if (!KeyDown(in.keys, setupKey.key)) continue;
            word |= setupKey.bit;
            pressure[setupKey.pressure] = 255;
        }
        if (player == 0 && KeyDown(in.keys, KEY_BACKSPACE)) word |= ZE_PAD_START;
    }
    return word;
}

}  // namespace

void PadMapRead(ZePad* pad, int player) {
    if (!pad || player < 0 || player > 1) {
        ZE_ERROR("PadMapRead - no pad record or player %d is not 0 or 1", player);
        return;
    }
    static const uint8_t kNoKeys[ZE_INPUT_KEYS] = {};
    const ZeControlMap& map = ZeControlMaps[player];
    FillInputs in;
    in.keys = s_input.keyboard ? s_input.keys.held : kNoKeys;
    ReadControllers(map, player, &in);

    // With no key down and no controller read every entry reads at rest.
    uint8_t analog[4] = {128, 128, 128, 128};
    uint8_t pressure[ZE_PAD_PRESSURES] = {};
    int32_t word = 0;
    if (in.controller[0] || in.controller[1] || AnyKeyDown(in.keys))
        word = ReadEntries(map, player, in, analog, pressure);

    // After the set-up state changes, the pad reads neutral until its buttons are released.
    if (ControlSetupState != s_lastSetupState[player]) s_releaseWait[player] = 1;
    s_lastSetupState[player] = ControlSetupState;
    if (s_releaseWait[player]) {
        if (word != 0) {
            word = 0;
            memset(pressure, 0, sizeof pressure);
            memset(analog, 128, sizeof analog);
        } else {
            s_releaseWait[player] = 0;
        }
    }

    int32_t previous = pad->buttons;
    pad->buttons = word;
    pad->pressed = word & ~previous;
    pad->previous = previous;
    memcpy(pad->analog, analog, sizeof analog);
    pad->stick[ZE_PAD_STICK1_X] = analog[ZE_PAD_ANALOG_STICK1_X] - 128;
    pad->stick[ZE_PAD_STICK1_Y] = analog[ZE_PAD_ANALOG_STICK1_Y] - 128;
    pad->stick[ZE_PAD_STICK2_X] = analog[ZE_PAD_ANALOG_STICK2_X] - 128;
    pad->stick[ZE_PAD_STICK2_Y] = analog[ZE_PAD_ANALOG_STICK2_Y] - 128;
    memcpy(pad->pressure, pressure, sizeof pressure);
    for (int i = 0; i < 4; ++i) {
        pad->scale[i] = 1.0f;
        pad->threshold[i] = 0.1f;
    }
    pad->flags |= ZE_PAD_FLAG_MAPPED;
}

const ZePad* ZePadRecord(int player) { return player == 0 || player == 1 ? &s_pads[player] : nullptr; }
const ZePad* ZePadLive(int player) { return player == 0 || player == 1 ? &s_live[player] : nullptr; }

void ZePadWithhold(int player, int on) {
    if (player == 0 || player == 1) s_withheld[player] = on ? 1 : 0;
}

int ZePadWithheld(int player) { return (player == 0 || player == 1) && s_withheld[player]; }

namespace {

// The game's record after a fill: the live one, or neutral while withheld; either way its edges follow
// its own history.
void GameRecordFromLive(int player) {
    ZePad* pad = &s_pads[player];
    const int32_t previous = pad->buttons;
    const uint32_t flags = pad->flags;
    if (s_withheld[player]) {
        NeutralPad(pad);
        pad->flags = flags | ZE_PAD_FLAG_MAPPED;
    } else {
        *pad = s_live[player];
    }
    pad->previous = previous;
    pad->pressed = pad->buttons & ~previous;
}

}  // namespace

ZePad* ZePadSetup(int player, int /*option*/) {
    if (player < 0 || player > 1) {
        ZE_ERROR("ZePadSetup - player %d is not 0 or 1", player);
        return nullptr;
    }
    NeutralPad(&s_pads[player]);
    NeutralPad(&s_live[player]);
    s_releaseWait[player] = 0;
    s_lastSetupState[player] = ControlSetupState;
    return &s_pads[player];
}

void ZePadRead(int player1Active, int player2Active, int /*option*/) {
    s_keyboardPlayer[0] = player1Active != 0;
    s_keyboardPlayer[1] = player2Active != 0;
    ZeInputKeyboardPoll();
    for (int player = 0; player < 2; ++player) {
        PadMapRead(&s_live[player], player);
        GameRecordFromLive(player);
    }
}

// The frame's pad words are final here: ZePadRead filled the records at the frame's start, and the steps
// after this one (the menus' frame step first) read them as they stand. There is nothing to do.
void ZePadRecordsStep() {}
