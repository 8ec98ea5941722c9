// Inside the input stand-in: the working every back end shares (acquisition, data formats, result codes,
// enumeration filtering, reference counts) and the hooks through which a back end supplies its devices.
// Not for the engine: the engine sees platform/dinput.h only.
#pragma once

#include "platform/dinput.h"

// A pad as a back end lists it.
struct PlatPadInfo {
    GUID guid;
    DWORD devType;  // DI8DEVTYPE_... in the low byte
    int attached;
    char name[64];
};
enum { PLAT_INPUT_MAX_LISTED_PADS = 16 };

class PlatInputObject;

class PlatInputDevice : public IDirectInputDevice8A {
public:
    PlatInputDevice(PlatInputObject* owner, DWORD devType);

    HRESULT SetDataFormat(const DIDATAFORMAT* format) override;
    HRESULT SetCooperativeLevel(void* window, DWORD flags) override;
    HRESULT SetProperty(DWORD property, const DIPROPHEADER* header) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT Poll() override;
    HRESULT GetDeviceState(DWORD size, void* data) override;
    HRESULT GetCapabilities(DIDEVCAPS* caps) override;
    ULONG AddRef() override;
    ULONG Release() override;

protected:
    ~PlatInputDevice() override;

    // What a back end supplies. Attached: the device is there to be read. TakeLoss: 1 once when the
    // device lost its input since the last call (it then has to be acquired again). AcquireRefused: 1
    // while another owner holds the device. ReadState fills the record of the device's data format.
    // DescribeCaps fills axes, buttons and points of view. Acquired is told when reading starts.
    virtual int Attached() { return 1; }
    virtual int TakeLoss() { return 0; }
    virtual int AcquireRefused() { return 0; }
    virtual void ReadState(void* data) = 0;
    virtual void DescribeCaps(DIDEVCAPS* caps) = 0;
    virtual void Acquired() {}

    int IsPad() const;

private:
    HRESULT CheckReadable();

    PlatInputObject* owner_;
    DWORD devType_;
    const DIDATAFORMAT* format_ = nullptr;
    DWORD cooperativeLevel_ = 0;
    int acquired_ = 0;
    ULONG references_ = 1;
};

class PlatInputObject : public IDirectInput8A {
public:
    HRESULT EnumDevices(DWORD devClass, LPDIENUMDEVICESCALLBACKA callback, void* reference,
                        DWORD flags) override;
    HRESULT CreateDevice(const GUID& guid, IDirectInputDevice8A** device, void* outer) override;
    ULONG AddRef() override;
    ULONG Release() override;

protected:
    ~PlatInputObject() override = default;

    // Fills at most max pads (attached or not) and returns how many.
    virtual int ListPads(PlatPadInfo* pads, int max) = 0;
    virtual IDirectInputDevice8A* CreateKeyboard() = 0;
    virtual IDirectInputDevice8A* CreateMouse() = 0;
    // Null when no listed pad has the GUID.
    virtual IDirectInputDevice8A* CreatePad(const GUID& guid) = 0;

private:
    ULONG references_ = 1;
};

// The back ends' rows of the input back-end table (input.cpp); create returns an IDirectInput8A.
int PlatInputSdlAvailable();
void* PlatInputSdlCreate();
void* PlatInputNullCreate();

// Joystick state helpers shared by the back ends.
void PlatJoyStateCentre(DIJOYSTATE2* state);
