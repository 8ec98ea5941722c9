// The input stand-in's shared working: back-end choice, the input object and the device rules that
// every back end keeps (see platform/dinput.h).
#include <cstdio>
#include <cstring>

#include "platform/input/input_backend.h"
#include "platform/report.h"
#include "platform/sys/backend_table.h"

// Keeps the input rules that do not depend on where input comes from: starting a back end, listing
// and creating its devices, and the cycle of acquiring, reading and losing them.
// DirectInput8Create gets the input object, whose CreateDevice hands out devices that each hold a
// reference on it. A device needs SetDataFormat and then Acquire before GetDeviceState, which
// checks its arguments, then the acquisition, and only then has the back end's ReadState fill the
// data. A device that is lost or unplugged drops its acquisition and must be acquired again.
const GUID GUID_SysKeyboard = {0x6B657962, 0x6F61, 0x7264, {'s', 'y', 's', 't', 'e', 'm', 'k', 'b'}};
const GUID GUID_SysMouse = {0x6D6F7573, 0x6573, 0x7973, {'s', 'y', 's', 't', 'e', 'm', 'm', 's'}};

const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), DI8DEVTYPE_KEYBOARD, DIKEYBOARD_STATE_SIZE};
const DIDATAFORMAT c_dfDIMouse = {sizeof(DIDATAFORMAT), DI8DEVTYPE_MOUSE, sizeof(DIMOUSESTATE)};
const DIDATAFORMAT c_dfDIJoystick2 = {sizeof(DIDATAFORMAT), DI8DEVTYPE_JOYSTICK, sizeof(DIJOYSTATE2)};

// ---------------------------------------------------------------------------------------------------
// Back-end choice: the layer's chooser at every creation; a created object keeps its back end.

namespace {
const PlatBackEnd kRows[] = {
    {"sdl", PlatInputSdlAvailable, PlatInputSdlCreate},
    {"null", nullptr, PlatInputNullCreate},
};
}  // namespace

const PlatBackEndTable PlatInputBackEnds = {"input", "ZE_INPUT_DRIVER", kRows, sizeof kRows / sizeof kRows[0]};

HRESULT DirectInput8Create(void* /*instance*/, DWORD version, IDirectInput8A** out, void* outer) {
    if (!out) return DIERR_INVALIDPARAM;
    *out = nullptr;
    if (version != DIRECTINPUT_VERSION || outer) return DIERR_INVALIDPARAM;
    *out = static_cast<IDirectInput8A*>(PlatBackEndStart(PLAT_INPUT));
    return *out ? DI_OK : DIERR_GENERIC;
}

void PlatJoyStateCentre(DIJOYSTATE2* state) {
    // Zero is the released state of the buttons, but axes and points of view have rest values of
    // their own, set after the clear.
    memset(state, 0, sizeof *state);
    state->lX = state->lY = state->lZ = DIJOY_AXIS_CENTRE;
    state->lRx = state->lRy = state->lRz = DIJOY_AXIS_CENTRE;
    for (DWORD& pov : state->rgdwPOV) pov = DIJOY_POV_CENTRED;
}

// ---------------------------------------------------------------------------------------------------
// The input object.

static int ClassHas(DWORD devClass, DWORD devType) {
    DWORD type = GET_DIDEVICE_TYPE(devType);
    switch (devClass) {
    case DI8DEVCLASS_ALL: return 1;
    case DI8DEVCLASS_GAMECTRL: return type >= DI8DEVTYPE_JOYSTICK && type <= DI8DEVTYPE_1STPERSON;
    default: return 0;  // the keyboard and mouse are created by their system GUIDs, never enumerated here
    }
}

HRESULT PlatInputObject::EnumDevices(DWORD devClass, LPDIENUMDEVICESCALLBACKA callback, void* reference,
                                     DWORD flags) {
    if (!callback) return DIERR_INVALIDPARAM;
    PlatPadInfo pads[PLAT_INPUT_MAX_LISTED_PADS];
    // The pads are listed into a local array first, so what the callback does to the back end's
    // pads cannot disturb this loop.
    int count = ListPads(pads, PLAT_INPUT_MAX_LISTED_PADS);
    for (int i = 0; i < count; ++i) {
        const PlatPadInfo& pad = pads[i];
        if (!ClassHas(devClass, pad.devType)) continue;
        if ((flags & DIEDFL_ATTACHEDONLY) && !pad.attached) continue;
        DIDEVICEINSTANCEA instance;
        memset(&instance, 0, sizeof instance);
        instance.dwSize = sizeof instance;
        instance.guidInstance = pad.guid;
        instance.guidProduct = pad.guid;
        instance.dwDevType = pad.devType;
        snprintf(instance.tszInstanceName, sizeof instance.tszInstanceName, "%s", pad.name);
        snprintf(instance.tszProductName, sizeof instance.tszProductName, "%s", pad.name);
        instance.wUsagePage = 1;  // generic desktop
        // HID usages: 5 is a gamepad, 4 a joystick, which stands for the other controller types
        // too.
        instance.wUsage = GET_DIDEVICE_TYPE(pad.devType) == DI8DEVTYPE_GAMEPAD ? 5 : 4;
        if (callback(&instance, reference) == DIENUM_STOP) break;
    }
    return DI_OK;
}

HRESULT PlatInputObject::CreateDevice(const GUID& guid, IDirectInputDevice8A** device, void* outer) {
    if (!device) return DIERR_INVALIDPARAM;
    *device = nullptr;
    if (outer) return DIERR_INVALIDPARAM;
    if (guid == GUID_SysKeyboard) *device = CreateKeyboard();
    else if (guid == GUID_SysMouse) *device = CreateMouse();
    else *device = CreatePad(guid);
    return *device ? DI_OK : DIERR_DEVICENOTREG;
}

ULONG PlatInputObject::AddRef() { return ++references_; }

ULONG PlatInputObject::Release() {
    // The count starts at 1 for the creator and each device adds one, so the object outlives the
    // caller's own release while a device remains. The local is needed because the member is gone
    // after the delete.
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

// ---------------------------------------------------------------------------------------------------
// Devices.

PlatInputDevice::PlatInputDevice(PlatInputObject* owner, DWORD devType) : owner_(owner), devType_(devType) {
    owner_->AddRef();  // a device keeps its back end alive
}

PlatInputDevice::~PlatInputDevice() { owner_->Release(); }

int PlatInputDevice::IsPad() const {
    DWORD type = GET_DIDEVICE_TYPE(devType_);
    return type != DI8DEVTYPE_KEYBOARD && type != DI8DEVTYPE_MOUSE;
}

HRESULT PlatInputDevice::SetDataFormat(const DIDATAFORMAT* format) {
    if (acquired_) return DIERR_ACQUIRED;
    if (!format || format->dwSize != sizeof(DIDATAFORMAT)) return DIERR_INVALIDPARAM;
    DWORD type = GET_DIDEVICE_TYPE(devType_);
    // Pads of whatever type take the joystick format: a DI8DEVTYPE_GAMEPAD device accepts
    // c_dfDIJoystick2 and refuses the keyboard and mouse formats.
    DWORD served = IsPad() ? DI8DEVTYPE_JOYSTICK : type;
    if (format->dwDevType != served) return DIERR_INVALIDPARAM;
    // Only the pointer is kept, so the format must outlive the device, as the global formats above
    // do.
    format_ = format;
    return DI_OK;
}

HRESULT PlatInputDevice::SetCooperativeLevel(void* /*window*/, DWORD flags) {
    DWORD exclusive = flags & (DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE);
    // Exactly one of the two flags must be set; neither or both fails.
    if (exclusive != DISCL_EXCLUSIVE && exclusive != DISCL_NONEXCLUSIVE) return DIERR_INVALIDPARAM;
    cooperativeLevel_ = flags;
    return DI_OK;
}

HRESULT PlatInputDevice::SetProperty(DWORD property, const DIPROPHEADER* header) {
    if (!header || header->dwHeaderSize != sizeof(DIPROPHEADER)) return DIERR_INVALIDPARAM;
    if (property != DIPROP_AXISMODE) return DIERR_UNSUPPORTED;
    // The size is checked before the header is read as the start of a DIPROPDWORD.
    if (header->dwSize != sizeof(DIPROPDWORD) || header->dwHow != DIPH_DEVICE) return DIERR_INVALIDPARAM;
    // Mouse axes are always relative here; pads always report absolute positions.
    DWORD mode = reinterpret_cast<const DIPROPDWORD*>(header)->dwData;
    DWORD supported = GET_DIDEVICE_TYPE(devType_) == DI8DEVTYPE_MOUSE ? DIPROPAXISMODE_REL : DIPROPAXISMODE_ABS;
    // Nothing is stored: the call only confirms the mode the device already has, so asking a mouse
    // for absolute axes gives DIERR_UNSUPPORTED.
    return mode == supported ? DI_OK : DIERR_UNSUPPORTED;
}

HRESULT PlatInputDevice::Acquire() {
    if (!format_) return DIERR_INVALIDPARAM;
    if (acquired_) return DI_NOEFFECT;
    if (!Attached()) return DIERR_UNPLUGGED;
    if (AcquireRefused()) return DIERR_OTHERAPPHASPRIO;
    TakeLoss();  // a loss from before this acquisition is over
    acquired_ = 1;
    Acquired();
    return DI_OK;
}

HRESULT PlatInputDevice::Unacquire() {
    if (!acquired_) return DI_NOEFFECT;
    acquired_ = 0;
    return DI_OK;
}

HRESULT PlatInputDevice::CheckReadable() {
    if (!acquired_) return DIERR_NOTACQUIRED;
    // TakeLoss uses up the loss, so DIERR_INPUTLOST is reported once; with the acquisition
    // dropped, later calls get DIERR_NOTACQUIRED until Acquire succeeds.
    if (TakeLoss() || !Attached()) {
        acquired_ = 0;
        return DIERR_INPUTLOST;
    }
    return DI_OK;
}

HRESULT PlatInputDevice::Poll() {
    HRESULT result = CheckReadable();
    if (FAILED(result)) return result;
    // Both results count as success; DI_NOEFFECT tells the caller that this device needs no
    // polling.
    return IsPad() ? DI_OK : DI_NOEFFECT;
}

HRESULT PlatInputDevice::GetDeviceState(DWORD size, void* data) {
    // The size must match the format's record exactly, since ReadState is not told it. A call
    // refused here does not use up a pending loss.
    if (!data || !format_ || size != format_->dwDataSize) return DIERR_INVALIDPARAM;
    HRESULT result = CheckReadable();
    if (FAILED(result)) return result;
    ReadState(data);
    return DI_OK;
}

HRESULT PlatInputDevice::GetCapabilities(DIDEVCAPS* caps) {
    if (!caps || caps->dwSize != sizeof(DIDEVCAPS)) return DIERR_INVALIDPARAM;
    // Fields that DescribeCaps leaves alone read as zero; the clear also wipes dwSize, so it is
    // written back.
    memset(caps, 0, sizeof *caps);
    caps->dwSize = sizeof *caps;
    caps->dwFlags = Attached() ? DIDC_ATTACHED : 0;
    caps->dwDevType = devType_;
    DescribeCaps(caps);
    return DI_OK;
}

ULONG PlatInputDevice::AddRef() { return ++references_; }

ULONG PlatInputDevice::Release() {
    ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}
