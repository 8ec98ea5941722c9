// The DirectInput 8-shaped input interface of the stand-in layer: the input object, its devices (the
// system keyboard, the system mouse, joysticks and game pads), their state records and the numbers the
// engine passes. Every value the engine passes as a number (device types, cooperative levels, result
// codes, key codes) keeps that number here.
//
// Two back ends stand behind it, chosen by the layer's chooser (platform/backend.h, PLAT_INPUT,
// ZE_INPUT_DRIVER) each time an input object is made; an object keeps its back end:
//   "sdl"   SDL2 keyboard, mouse, game controllers and joysticks, with hot-plug (needs SDL video);
//   "null"  no devices of the machine: key, mouse and pad states are scripted by tests
//           (platform/input/input_null.h) or by a pads file (PlatInputPadsFileLoad below).
//
// Rules every back end keeps:
// - Key codes are PC scan codes (set 1; keys sent with the 0xE0 prefix have bit 7 set): 0x1E is A,
//   0xC8 the Up arrow. The keyboard state is 256 bytes, bit 7 set while the key is down, and also for a
//   key pressed since the previous read and let go before this one: a tap between two reads counts.
// - A joystick state is a DIJOYSTATE2: axes from 0 to 65,535 centred at 32,768; points of view in
//   hundredths of a degree clockwise from up, 0xFFFFFFFF when centred; buttons bit 7 set when down.
// - A device must have its data format set before Acquire; reading an unacquired device fails with
//   DIERR_NOTACQUIRED. A device that loses its input (a pad unplugged, the keyboard taken away) fails
//   its next Poll or GetDeviceState with DIERR_INPUTLOST and is no longer acquired; Acquire gives
//   DI_OK once it can read again (DIERR_UNPLUGGED while a pad is away) and DI_NOEFFECT when the device
//   is acquired already. Keyboards and mice need no polling: their Poll gives DI_NOEFFECT.
// - Mouse axes are relative: each read gives the motion since the previous read.
// - Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

// ---------------------------------------------------------------------------------------------------
// Result codes.

constexpr HRESULT DI_OK = S_OK;
constexpr HRESULT DI_NOEFFECT = S_FALSE;  // nothing to do: acquired already, or not a polled device
constexpr HRESULT DIERR_NOTACQUIRED = (HRESULT)0x8007000Cu;
constexpr HRESULT DIERR_INPUTLOST = (HRESULT)0x8007001Eu;
constexpr HRESULT DIERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DIERR_OTHERAPPHASPRIO = (HRESULT)0x80070005u;
constexpr HRESULT DIERR_ACQUIRED = (HRESULT)0x800700AAu;
constexpr HRESULT DIERR_DEVICENOTREG = (HRESULT)0x80040154u;
constexpr HRESULT DIERR_UNPLUGGED = (HRESULT)0x80040209u;
constexpr HRESULT DIERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DIERR_GENERIC = E_FAIL;

constexpr DWORD DIRECTINPUT_VERSION = 0x0800;

// ---------------------------------------------------------------------------------------------------
// Device identity and classes.

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");

inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

// The system keyboard and mouse, for CreateDevice. Pads are created by the guidInstance that
// enumeration reports.
extern const GUID GUID_SysKeyboard;
extern const GUID GUID_SysMouse;

// EnumDevices device classes.
constexpr DWORD DI8DEVCLASS_ALL = 0;
constexpr DWORD DI8DEVCLASS_DEVICE = 1;
constexpr DWORD DI8DEVCLASS_POINTER = 2;
constexpr DWORD DI8DEVCLASS_KEYBOARD = 3;
constexpr DWORD DI8DEVCLASS_GAMECTRL = 4;

// Device types: the low byte of dwDevType (GET_DIDEVICE_TYPE); the next byte is a sub-type.
constexpr DWORD DI8DEVTYPE_MOUSE = 0x12;
constexpr DWORD DI8DEVTYPE_KEYBOARD = 0x13;
constexpr DWORD DI8DEVTYPE_JOYSTICK = 0x14;
constexpr DWORD DI8DEVTYPE_GAMEPAD = 0x15;
constexpr DWORD DI8DEVTYPE_DRIVING = 0x16;
constexpr DWORD DI8DEVTYPE_FLIGHT = 0x17;
constexpr DWORD DI8DEVTYPE_1STPERSON = 0x18;
constexpr DWORD GET_DIDEVICE_TYPE(DWORD devType) { return devType & 0xFF; }

// EnumDevices flags: every installed device, or only those attached now.
constexpr DWORD DIEDFL_ALLDEVICES = 0;
constexpr DWORD DIEDFL_ATTACHEDONLY = 1;

// What an enumeration callback returns.
constexpr BOOL DIENUM_STOP = 0;
constexpr BOOL DIENUM_CONTINUE = 1;

// Cooperative levels.
constexpr DWORD DISCL_EXCLUSIVE = 0x01;
constexpr DWORD DISCL_NONEXCLUSIVE = 0x02;
constexpr DWORD DISCL_FOREGROUND = 0x04;
constexpr DWORD DISCL_BACKGROUND = 0x08;
constexpr DWORD DISCL_NOWINKEY = 0x10;

// Properties: the mouse's axis mode.
constexpr DWORD DIPROP_AXISMODE = 2;
constexpr DWORD DIPROPAXISMODE_ABS = 0;
constexpr DWORD DIPROPAXISMODE_REL = 1;
constexpr DWORD DIPH_DEVICE = 0;

// DIDEVCAPS flags.
constexpr DWORD DIDC_ATTACHED = 0x00000001;

// ---------------------------------------------------------------------------------------------------
// Records.

// One device as enumeration reports it (dwSize = sizeof(DIDEVICEINSTANCEA)).
struct DIDEVICEINSTANCEA {
    DWORD dwSize;
    GUID guidInstance;
    GUID guidProduct;
    DWORD dwDevType;
    char tszInstanceName[260];
    char tszProductName[260];
    GUID guidFFDriver;
    WORD wUsagePage;
    WORD wUsage;
};
static_assert(sizeof(DIDEVICEINSTANCEA) == 580, "device instance record is 580 bytes");
static_assert(offsetof(DIDEVICEINSTANCEA, dwDevType) == 36, "device type follows the two GUIDs");

// Capabilities (dwSize = sizeof(DIDEVCAPS) on the way in).
struct DIDEVCAPS {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwDevType;
    DWORD dwAxes;
    DWORD dwButtons;
    DWORD dwPOVs;
    DWORD dwFFSamplePeriod;
    DWORD dwFFMinTimeResolution;
    DWORD dwFirmwareRevision;
    DWORD dwHardwareRevision;
    DWORD dwFFDriverVersion;
};
static_assert(sizeof(DIDEVCAPS) == 44, "capabilities record is 44 bytes");

// The joystick state: position axes, two sliders, four points of view and 128 buttons, then the
// velocity, acceleration and force groups (always 0 here).
struct DIJOYSTATE2 {
    LONG lX, lY, lZ;
    LONG lRx, lRy, lRz;
    LONG rglSlider[2];
    DWORD rgdwPOV[4];
    BYTE rgbButtons[128];
    LONG lVX, lVY, lVZ, lVRx, lVRy, lVRz;
    LONG rglVSlider[2];
    LONG lAX, lAY, lAZ, lARx, lARy, lARz;
    LONG rglASlider[2];
    LONG lFX, lFY, lFZ, lFRx, lFRy, lFRz;
    LONG rglFSlider[2];
};
static_assert(sizeof(DIJOYSTATE2) == 272, "joystick state is 272 bytes");
static_assert(offsetof(DIJOYSTATE2, rgdwPOV) == 32, "points of view follow the sliders");
static_assert(offsetof(DIJOYSTATE2, rgbButtons) == 48, "buttons follow the points of view");

constexpr LONG DIJOY_AXIS_CENTRE = 32768;
constexpr DWORD DIJOY_POV_CENTRED = 0xFFFFFFFFu;

// The mouse state: relative motion and four buttons (bit 7 down).
struct DIMOUSESTATE {
    LONG lX, lY, lZ;
    BYTE rgbButtons[4];
};
static_assert(sizeof(DIMOUSESTATE) == 16, "mouse state is 16 bytes");

enum { DIKEYBOARD_STATE_SIZE = 256 };

// A data format names the state record a device's GetDeviceState fills.
struct DIDATAFORMAT {
    DWORD dwSize;      // sizeof(DIDATAFORMAT)
    DWORD dwDevType;   // the device type it serves: keyboard, mouse or joystick (pads too)
    DWORD dwDataSize;  // the size of the state record
};
extern const DIDATAFORMAT c_dfDIKeyboard;
extern const DIDATAFORMAT c_dfDIMouse;
extern const DIDATAFORMAT c_dfDIJoystick2;

struct DIPROPHEADER {
    DWORD dwSize;        // the size of the whole property record
    DWORD dwHeaderSize;  // sizeof(DIPROPHEADER)
    DWORD dwObj;
    DWORD dwHow;         // DIPH_DEVICE
};
struct DIPROPDWORD {
    DIPROPHEADER diph;
    DWORD dwData;
};

// ---------------------------------------------------------------------------------------------------
// Objects. A new object has one reference; Release frees it when the count reaches 0.

class IDirectInputDevice8A {
public:
    virtual HRESULT SetDataFormat(const DIDATAFORMAT* format) = 0;
    // The window is accepted and not used: keys and pads are read for the whole program.
    virtual HRESULT SetCooperativeLevel(void* window, DWORD flags) = 0;
    virtual HRESULT SetProperty(DWORD property, const DIPROPHEADER* header) = 0;
    virtual HRESULT Acquire() = 0;
    virtual HRESULT Unacquire() = 0;
    virtual HRESULT Poll() = 0;
    // size must be the data format's size.
    virtual HRESULT GetDeviceState(DWORD size, void* data) = 0;
    virtual HRESULT GetCapabilities(DIDEVCAPS* caps) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IDirectInputDevice8A() = default;
};

typedef BOOL (*LPDIENUMDEVICESCALLBACKA)(const DIDEVICEINSTANCEA* instance, void* reference);

class IDirectInput8A {
public:
    // Calls back once per device of the class, in the back end's order, until the callback stops.
    virtual HRESULT EnumDevices(DWORD devClass, LPDIENUMDEVICESCALLBACKA callback, void* reference,
                                DWORD flags) = 0;
    // guid: GUID_SysKeyboard, GUID_SysMouse or a pad's guidInstance. DIERR_DEVICENOTREG when the
    // device is not known (a pad that left since it was enumerated).
    virtual HRESULT CreateDevice(const GUID& guid, IDirectInputDevice8A** device, void* outer) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IDirectInput8A() = default;
};

// Creates the input object on the chosen back end. version must be DIRECTINPUT_VERSION.
HRESULT DirectInput8Create(void* instance, DWORD version, IDirectInput8A** out, void* outer);

// ---------------------------------------------------------------------------------------------------
// Scripted input.

// The pads file (-pads FILE): a text script of key and pad changes by frame. One change per line, words
// separated by blanks, "#" starts a comment; numbers are decimal or 0x hexadecimal:
//   FRAME key CODE down|up                 a key by its PC scan code (0 to 255)
//   FRAME pad SLOT plug [gamepad|joystick] a pad comes (slot 0 to 3; a game pad unless named)
//   FRAME pad SLOT unplug                  the pad goes
//   FRAME pad SLOT axis x|y|z|rx|ry|rz V   an axis position, 0 to 65535 (32768 is the centre)
//   FRAME pad SLOT pov centre|HUNDREDTHS   the point of view, 0 to 35999 hundredths of a degree
//   FRAME pad SLOT button B down|up        button 0 to 127
// A change holds until another changes it; a key down and up at the same frame is read down at that frame
// only (a tap). Frame 0 is the first keyboard read; the changes of frame 0
// are made when the file is loaded. Lines need not be in frame order. Loading chooses the null input
// back end (platform/backend.h) and resets its state, so the script drives the devices made from then
// on. A bad file (unreadable, a bad line, a line over 255 characters, more than 65,536 changes) is
// reported with its line and ignored, leaving the state as it was: returns 0. Returns 1 when the script
// was loaded.
int PlatInputPadsFileLoad(const char* path);
