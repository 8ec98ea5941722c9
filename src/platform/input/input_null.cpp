// The null input back end: devices that read one scripted state (see platform/input/input_null.h).
#include "platform/input/input_null.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/backend.h"
#include "platform/input/input_backend.h"
#include "platform/input/input_padsfile.h"
#include "platform/report.h"

namespace {

// Serves a keyboard, a mouse and pads from one shared state, s_null, which the setters and a
// script change and the devices read. Time is counted in keyboard reads: each first makes the
// script's changes that are due, then copies the keys and moves on one frame, so a script stands
// still while the keyboard is not read. Because the state is shared, a read that empties the
// gathered presses or motion empties them for other devices of the same kind too.
struct NullPad {
    int listed;
    int attached;
    DWORD devType;
    DIJOYSTATE2 state;
};

// Keys and mouse buttons hold until changed, while pressedSinceRead and the mouse axes are emptied
// by a read or an acquisition. PlatInputNullReset clears field by field, so a new field needs a
// line there.
struct NullState {
    BYTE keys[DIKEYBOARD_STATE_SIZE];
    BYTE pressedSinceRead[DIKEYBOARD_STATE_SIZE];  // keys set down since the last keyboard read
    DIMOUSESTATE mouse;  // motion gathered since the last read, and the buttons
    NullPad pads[PLAT_NULL_PAD_SLOTS];
    int keyboardLoss;
    int keyboardRefused;
    int createFails;
    int enumerations;
    int frame;
    std::vector<PlatPadsChange> script;
    size_t nextChange;
    int scriptStart;  // the frame the script's frame 0 falls on: it moves on at each repeat
};

NullState s_null;

// Pads are known by a GUID that names their slot.
constexpr uint16_t kPadMark = 0x4E50;  // "PN"

GUID PadGuid(int slot) {
    GUID guid = {};
    guid.Data1 = (uint32_t)slot;
    guid.Data2 = kPadMark;
    return guid;
}

int PadSlot(const GUID& guid) {
    // A GUID without the mark, or with a slot past the end, gives -1; other results can index the
    // pads directly.
    if (guid.Data2 != kPadMark || guid.Data1 >= PLAT_NULL_PAD_SLOTS) return -1;
    return (int)guid.Data1;
}

// Key and plug changes go through the public setters for their range checks and side effects: a
// press is also latched, and a plug centres the pad.
void ApplyChange(const PlatPadsChange& change) {
    NullPad& pad = s_null.pads[change.slot];
    switch (change.kind) {
    case PLAT_PADS_KEY: PlatInputNullKeySet(change.index, (int)change.value); break;
    case PLAT_PADS_PLUG: PlatInputNullPadPlug(change.slot, change.value); break;
    case PLAT_PADS_UNPLUG: PlatInputNullPadUnplug(change.slot, 0); break;
    case PLAT_PADS_AXIS: {
        LONG* axes[] = {&pad.state.lX, &pad.state.lY, &pad.state.lZ, &pad.state.lRx, &pad.state.lRy, &pad.state.lRz};
        *axes[change.index] = (LONG)change.value;
        break;
    }
    case PLAT_PADS_POV: pad.state.rgdwPOV[0] = change.value; break;
    case PLAT_PADS_BUTTON: pad.state.rgbButtons[change.index] = change.value ? 0x80 : 0; break;
    case PLAT_PADS_REPEAT: break;
    }
}

// Makes the changes of every frame up to the current one; a repeat starts the script again at its frame.
void ApplyScript() {
    // The loop stops at the first change not yet due, so it relies on the script being in frame
    // order.
    while (s_null.nextChange < s_null.script.size() &&
           s_null.script[s_null.nextChange].frame <= s_null.frame - s_null.scriptStart) {
        const PlatPadsChange& change = s_null.script[s_null.nextChange++];
        if (change.kind == PLAT_PADS_REPEAT) {
            // With a repeat at frame 10, scriptStart becomes 10 on reaching it: changes of frame 0
            // are made at once, those of frame 3 at frame 13, and the next repeat comes at 20. Key
            // and pad states carry over.
            s_null.scriptStart += change.frame;
            s_null.nextChange = 0;
        } else {
            ApplyChange(change);
        }
    }
}

class NullKeyboard : public PlatInputDevice {
public:
    explicit NullKeyboard(PlatInputObject* owner) : PlatInputDevice(owner, DI8DEVTYPE_KEYBOARD) {}

protected:
    int TakeLoss() override {
        int lost = s_null.keyboardLoss;
        s_null.keyboardLoss = 0;
        return lost;
    }
    int AcquireRefused() override { return s_null.keyboardRefused; }
    // One read is one frame of the script.
    void ReadState(void* data) override {
        // The changes come before the copy so that this read shows its own frame; the count moves
        // on last, so the first read after a reset is frame 0.
        ApplyScript();
        BYTE* keys = static_cast<BYTE*>(data);
        // A key pressed and released between two reads is 0 in keys but 0x80 in pressedSinceRead,
        // so this read shows it down and the next shows it up.
        for (int code = 0; code < DIKEYBOARD_STATE_SIZE; ++code)
            keys[code] = s_null.keys[code] | s_null.pressedSinceRead[code];
        memset(s_null.pressedSinceRead, 0, sizeof s_null.pressedSinceRead);
        ++s_null.frame;
    }
    void DescribeCaps(DIDEVCAPS* caps) override { caps->dwButtons = DIKEYBOARD_STATE_SIZE; }
    // Presses from before the acquisition are dropped; a key still held shows through keys.
    void Acquired() override { memset(s_null.pressedSinceRead, 0, sizeof s_null.pressedSinceRead); }
};

// Motion adds up until it is read: moves of 3 and -1 read as 2, then 0. Buttons keep their state
// across reads.
class NullMouse : public PlatInputDevice {
public:
    explicit NullMouse(PlatInputObject* owner) : PlatInputDevice(owner, DI8DEVTYPE_MOUSE) {}

protected:
    void ReadState(void* data) override {
        memcpy(data, &s_null.mouse, sizeof s_null.mouse);
        DropMotion();
    }
    void DescribeCaps(DIDEVCAPS* caps) override {
        caps->dwAxes = 3;
        caps->dwButtons = 4;
    }
    void Acquired() override { DropMotion(); }

private:
    static void DropMotion() { s_null.mouse.lX = s_null.mouse.lY = s_null.mouse.lZ = 0; }
};

// Holds only its slot and reads the rest live from s_null, so an unplug makes the next read fail
// with DIERR_INPUTLOST. The device type is fixed at creation, even if another type is plugged in
// later.
class NullPadDevice : public PlatInputDevice {
public:
    NullPadDevice(PlatInputObject* owner, int slot)
        : PlatInputDevice(owner, s_null.pads[slot].devType), slot_(slot) {}

protected:
    int Attached() override { return s_null.pads[slot_].attached; }
    void ReadState(void* data) override { memcpy(data, &s_null.pads[slot_].state, sizeof(DIJOYSTATE2)); }
    void DescribeCaps(DIDEVCAPS* caps) override {
        caps->dwAxes = 6;
        caps->dwButtons = 16;
        caps->dwPOVs = 1;
    }

private:
    int slot_;
};

class NullInput : public PlatInputObject {
protected:
    int ListPads(PlatPadInfo* pads, int max) override {
        ++s_null.enumerations;
        int count = 0;
        for (int slot = 0; slot < PLAT_NULL_PAD_SLOTS && count < max; ++slot) {
            const NullPad& pad = s_null.pads[slot];
            if (!pad.listed) continue;
            PlatPadInfo& info = pads[count++];
            info.guid = PadGuid(slot);
            info.devType = pad.devType;
            info.attached = pad.attached;
            snprintf(info.name, sizeof info.name, "Null pad %d", slot);
        }
        return count;
    }
    IDirectInputDevice8A* CreateKeyboard() override { return new NullKeyboard(this); }
    IDirectInputDevice8A* CreateMouse() override { return new NullMouse(this); }
    IDirectInputDevice8A* CreatePad(const GUID& guid) override {
        int slot = PadSlot(guid);
        // A pad that is listed but unplugged can still be created; its Acquire then fails with
        // DIERR_UNPLUGGED.
        if (slot < 0 || !s_null.pads[slot].listed) return nullptr;
        return new NullPadDevice(this, slot);
    }
};

bool SlotValid(int slot, const char* operation) {
    if (slot >= 0 && slot < PLAT_NULL_PAD_SLOTS) return true;
    PLAT_ERROR("%s - pad slot %d is not 0 to %d", operation, slot, PLAT_NULL_PAD_SLOTS - 1);
    return false;
}

}  // namespace

void* PlatInputNullCreate() {
    if (s_null.createFails) return nullptr;
    // The cast comes before the conversion to void* because DirectInput8Create casts the pointer
    // back to IDirectInput8A*, not to NullInput.
    return static_cast<IDirectInput8A*>(new NullInput);
}

void PlatInputNullReset() {
    memset(s_null.keys, 0, sizeof s_null.keys);
    memset(s_null.pressedSinceRead, 0, sizeof s_null.pressedSinceRead);
    memset(&s_null.mouse, 0, sizeof s_null.mouse);
    for (NullPad& pad : s_null.pads) {
        pad.listed = pad.attached = 0;
        pad.devType = DI8DEVTYPE_GAMEPAD;
        PlatJoyStateCentre(&pad.state);
    }
    s_null.keyboardLoss = s_null.keyboardRefused = s_null.createFails = 0;
    s_null.enumerations = 0;
    s_null.frame = 0;
    s_null.script.clear();
    s_null.nextChange = 0;
    s_null.scriptStart = 0;
}

void PlatInputNullKeySet(int code, int down) {
    if (code < 0 || code >= DIKEYBOARD_STATE_SIZE) {
        PLAT_ERROR("PlatInputNullKeySet - key code %d is not 0 to 255", code);
        return;
    }
    s_null.keys[code] = down ? 0x80 : 0;
    if (down) s_null.pressedSinceRead[code] = 0x80;
}

void PlatInputNullMouseMove(int dx, int dy, int dz) {
    s_null.mouse.lX += dx;
    s_null.mouse.lY += dy;
    s_null.mouse.lZ += dz;
}

void PlatInputNullMouseButtonSet(int button, int down) {
    if (button < 0 || button >= 4) {
        PLAT_ERROR("PlatInputNullMouseButtonSet - mouse button %d is not 0 to 3", button);
        return;
    }
    s_null.mouse.rgbButtons[button] = down ? 0x80 : 0;
}

void PlatInputNullPadPlug(int slot, DWORD devType) {
    if (!SlotValid(slot, "PlatInputNullPadPlug")) return;
    NullPad& pad = s_null.pads[slot];
    pad.listed = pad.attached = 1;
    pad.devType = devType;
    PlatJoyStateCentre(&pad.state);
}

void PlatInputNullPadUnplug(int slot, int stayListed) {
    if (!SlotValid(slot, "PlatInputNullPadUnplug")) return;
    s_null.pads[slot].attached = 0;
    // stayListed keeps the listing as it was; it does not list a slot that was unlisted.
    s_null.pads[slot].listed = stayListed ? s_null.pads[slot].listed : 0;
}

DIJOYSTATE2* PlatInputNullPadState(int slot) {
    if (!SlotValid(slot, "PlatInputNullPadState")) return nullptr;
    return &s_null.pads[slot].state;
}

void PlatInputNullKeyboardLose() { s_null.keyboardLoss = 1; }
void PlatInputNullKeyboardRefuse(int refuse) { s_null.keyboardRefused = refuse; }
void PlatInputNullCreateFail(int fail) { s_null.createFails = fail; }
int PlatInputNullEnumerations() { return s_null.enumerations; }
int PlatInputNullFrame() { return s_null.frame; }

int PlatInputPadsFileLoad(const char* path) {
    // Reading into a local leaves the current state, script and back-end choice untouched when the
    // file fails to load.
    std::vector<PlatPadsChange> script;
    if (!PlatPadsFileRead(path, &script)) return 0;
    PlatInputNullReset();
    s_null.script.swap(script);
    // Frame 0 is made here so that pads it plugs in are there before the first keyboard read.
    // nextChange has then passed those changes, so that read does not make them again.
    ApplyScript();
    PlatBackEndSelect(PLAT_INPUT, "null");
    PLAT_TRACE("pads file \"%s\": %d changes", path, (int)s_null.script.size());
    return 1;
}
