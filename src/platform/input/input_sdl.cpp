// The SDL input back end: SDL's keyboard state, relative mouse motion, and its game controllers and
// joysticks as pads. SDL's own state is kept current by the message pump (SDL's event pump), which
// also finds pads plugged in or pulled out; this back end only reads that state.
//
// It initialises the SDL subsystems it needs itself (video for the keyboard and mouse, game
// controllers for the pads): SDL counts these initialisations, so it works beside a window made by
// the entry point and alone.
//
// A game controller is reported as a game pad in the layout common to pads of the system's platform:
// left stick X and Y; right stick Z (horizontal) and Rz (vertical); the triggers on Rx and Ry (0 at
// rest); the d-pad as the first point of view; buttons 0 south, 1 east, 2 west, 3 north, 4 and 5 the
// shoulders, 6 and 7 the triggers pressed past half way, 8 back, 9 start, 10 and 11 the stick clicks,
// 12 guide, 13 misc, 14 and 15 the first two paddles. A device SDL knows only as a joystick is reported
// as one: its first six axes in order, the next two as sliders, its buttons and up to four hats.
#include <cstdio>
#include <cstring>

#include "platform/input/input_backend.h"
#include "platform/input/input_sdl_keys.h"
#include "platform/report.h"
#include "platform/window/sdl_library.h"

namespace {

const PlatSdl& sdl = PlatSdlFunctions();

constexpr uint16_t kPadMark = 0x5350;  // "PS"

LONG AxisPosition(Sint16 value) { return (LONG)value + 32768; }

// SDL hat bits to hundredths of a degree clockwise from up.
DWORD HatToPov(Uint8 hat) {
    switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return DIJOY_POV_CENTRED;
    }
}

GUID PadGuid(SDL_JoystickID id) {
    GUID guid = {};
    guid.Data1 = (uint32_t)id;
    guid.Data2 = kPadMark;
    return guid;
}

// The keyboard: the keys SDL holds down, and those whose key-down event came since the last read. SDL's
// state alone loses a key pressed and released between two reads (both events taken by one pump of a
// slow frame); the event watch keeps it for the next read.
class SdlKeyboard : public PlatInputDevice {
public:
    explicit SdlKeyboard(PlatInputObject* owner) : PlatInputDevice(owner, DI8DEVTYPE_KEYBOARD) {
        sdl.SDL_AddEventWatch(Watch, this);
    }

protected:
    ~SdlKeyboard() override { sdl.SDL_DelEventWatch(Watch, this); }
    void ReadState(void* data) override {
        BYTE* keys = static_cast<BYTE*>(data);
        memset(keys, 0, DIKEYBOARD_STATE_SIZE);
        int count = 0;
        const Uint8* down = sdl.SDL_GetKeyboardState(&count);
        for (int scancode = 0; scancode < count; ++scancode) {
            if (!down[scancode]) continue;
            if (int code = PlatSdlScancodeToKey(scancode)) keys[code] = 0x80;
        }
        for (int code = 0; code < DIKEYBOARD_STATE_SIZE; ++code)
            if (pressedSinceRead_[code]) keys[code] = 0x80;
        memset(pressedSinceRead_, 0, sizeof pressedSinceRead_);
    }
    void DescribeCaps(DIDEVCAPS* caps) override { caps->dwButtons = DIKEYBOARD_STATE_SIZE; }
    // Presses from before the device was acquired are not reported.
    void Acquired() override { memset(pressedSinceRead_, 0, sizeof pressedSinceRead_); }

private:
    // Called for each event as SDL queues it: keyboard events come from the event pump, on the main thread.
    static int SDLCALL Watch(void* user, SDL_Event* event) {
        if (event->type != SDL_KEYDOWN) return 1;
        if (int code = PlatSdlScancodeToKey(event->key.keysym.scancode))
            static_cast<SdlKeyboard*>(user)->pressedSinceRead_[code] = 1;
        return 1;
    }

    uint8_t pressedSinceRead_[DIKEYBOARD_STATE_SIZE] = {};
};

class SdlMouse : public PlatInputDevice {
public:
    explicit SdlMouse(PlatInputObject* owner) : PlatInputDevice(owner, DI8DEVTYPE_MOUSE) {}

protected:
    void ReadState(void* data) override {
        DIMOUSESTATE* mouse = static_cast<DIMOUSESTATE*>(data);
        int dx = 0, dy = 0;
        Uint32 buttons = sdl.SDL_GetRelativeMouseState(&dx, &dy);
        mouse->lX = dx;
        mouse->lY = dy;
        mouse->lZ = 0;
        static const Uint32 kMasks[4] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK, SDL_BUTTON_X1MASK};
        for (int i = 0; i < 4; ++i) mouse->rgbButtons[i] = (buttons & kMasks[i]) ? 0x80 : 0;
    }
    void DescribeCaps(DIDEVCAPS* caps) override {
        caps->dwAxes = 3;
        caps->dwButtons = 4;
    }
    // Motion from before the device was acquired is not reported.
    void Acquired() override { sdl.SDL_GetRelativeMouseState(nullptr, nullptr); }
};

class SdlPad : public PlatInputDevice {
public:
    SdlPad(PlatInputObject* owner, SDL_GameController* controller)
        : PlatInputDevice(owner, DI8DEVTYPE_GAMEPAD), controller_(controller) {}
    SdlPad(PlatInputObject* owner, SDL_Joystick* joystick)
        : PlatInputDevice(owner, DI8DEVTYPE_JOYSTICK), joystick_(joystick) {}

protected:
    ~SdlPad() override {
        if (controller_) sdl.SDL_GameControllerClose(controller_);
        if (joystick_) sdl.SDL_JoystickClose(joystick_);
    }
    int Attached() override {
        return controller_ ? sdl.SDL_GameControllerGetAttached(controller_) : sdl.SDL_JoystickGetAttached(joystick_);
    }
    void ReadState(void* data) override {
        DIJOYSTATE2* state = static_cast<DIJOYSTATE2*>(data);
        PlatJoyStateCentre(state);
        if (controller_) ReadController(state);
        else ReadJoystick(state);
    }
    void DescribeCaps(DIDEVCAPS* caps) override {
        if (controller_) {
            caps->dwAxes = 6;
            caps->dwButtons = 16;
            caps->dwPOVs = 1;
            return;
        }
        caps->dwAxes = (DWORD)SDL_max(sdl.SDL_JoystickNumAxes(joystick_), 0);
        caps->dwButtons = (DWORD)SDL_min(SDL_max(sdl.SDL_JoystickNumButtons(joystick_), 0), 128);
        caps->dwPOVs = (DWORD)SDL_min(SDL_max(sdl.SDL_JoystickNumHats(joystick_), 0), 4);
    }

private:
    void ReadController(DIJOYSTATE2* state) {
        SDL_GameController* c = controller_;
        state->lX = AxisPosition(sdl.SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
        state->lY = AxisPosition(sdl.SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        state->lZ = AxisPosition(sdl.SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX));
        state->lRz = AxisPosition(sdl.SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
        Sint16 leftTrigger = sdl.SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
        Sint16 rightTrigger = sdl.SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
        state->lRx = SDL_max(leftTrigger, 0) * 2;
        state->lRy = SDL_max(rightTrigger, 0) * 2;
        static const SDL_GameControllerButton kButtons[16] = {
            SDL_CONTROLLER_BUTTON_A,          SDL_CONTROLLER_BUTTON_B,
            SDL_CONTROLLER_BUTTON_X,          SDL_CONTROLLER_BUTTON_Y,
            SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
            SDL_CONTROLLER_BUTTON_INVALID,    SDL_CONTROLLER_BUTTON_INVALID,  // the triggers
            SDL_CONTROLLER_BUTTON_BACK,       SDL_CONTROLLER_BUTTON_START,
            SDL_CONTROLLER_BUTTON_LEFTSTICK,  SDL_CONTROLLER_BUTTON_RIGHTSTICK,
            SDL_CONTROLLER_BUTTON_GUIDE,      SDL_CONTROLLER_BUTTON_MISC1,
            SDL_CONTROLLER_BUTTON_PADDLE1,    SDL_CONTROLLER_BUTTON_PADDLE2,
        };
        for (int i = 0; i < 16; ++i)
            if (kButtons[i] != SDL_CONTROLLER_BUTTON_INVALID && sdl.SDL_GameControllerGetButton(c, kButtons[i]))
                state->rgbButtons[i] = 0x80;
        if (leftTrigger > 16383) state->rgbButtons[6] = 0x80;
        if (rightTrigger > 16383) state->rgbButtons[7] = 0x80;
        Uint8 hat = SDL_HAT_CENTERED;
        if (sdl.SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_UP)) hat |= SDL_HAT_UP;
        if (sdl.SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) hat |= SDL_HAT_RIGHT;
        if (sdl.SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) hat |= SDL_HAT_DOWN;
        if (sdl.SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) hat |= SDL_HAT_LEFT;
        state->rgdwPOV[0] = HatToPov(hat);
    }

    void ReadJoystick(DIJOYSTATE2* state) {
        SDL_Joystick* j = joystick_;
        LONG* axes[8] = {&state->lX,  &state->lY,  &state->lZ,           &state->lRx,
                         &state->lRy, &state->lRz, &state->rglSlider[0], &state->rglSlider[1]};
        int axisCount = SDL_min(sdl.SDL_JoystickNumAxes(j), 8);
        for (int i = 0; i < axisCount; ++i) *axes[i] = AxisPosition(sdl.SDL_JoystickGetAxis(j, i));
        int buttonCount = SDL_min(sdl.SDL_JoystickNumButtons(j), 128);
        for (int i = 0; i < buttonCount; ++i)
            if (sdl.SDL_JoystickGetButton(j, i)) state->rgbButtons[i] = 0x80;
        int hatCount = SDL_min(sdl.SDL_JoystickNumHats(j), 4);
        for (int i = 0; i < hatCount; ++i) state->rgdwPOV[i] = HatToPov(sdl.SDL_JoystickGetHat(j, i));
    }

    SDL_GameController* controller_ = nullptr;
    SDL_Joystick* joystick_ = nullptr;
};

class SdlInput : public PlatInputObject {
public:
    // ok() tells whether SDL's video came up; pads are optional.
    SdlInput() {
        video_ = sdl.SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        if (!video_) {
            PLAT_ERROR("SDL input - video could not be started: %s", sdl.SDL_GetError());
            return;
        }
        pads_ = sdl.SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
        if (!pads_) PLAT_WARNING("SDL input - game controllers could not be started: %s", sdl.SDL_GetError());
    }
    int ok() const { return video_; }

protected:
    ~SdlInput() override {
        if (pads_) sdl.SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (video_) sdl.SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    int ListPads(PlatPadInfo* pads, int max) override {
        if (!pads_) return 0;
        int count = 0;
        int joysticks = sdl.SDL_NumJoysticks();
        for (int i = 0; i < joysticks && count < max; ++i) {
            SDL_JoystickID id = sdl.SDL_JoystickGetDeviceInstanceID(i);
            if (id < 0) continue;
            PlatPadInfo& info = pads[count++];
            int controller = sdl.SDL_IsGameController(i);
            info.guid = PadGuid(id);
            info.devType = controller ? DI8DEVTYPE_GAMEPAD : DI8DEVTYPE_JOYSTICK;
            info.attached = 1;
            const char* name = controller ? sdl.SDL_GameControllerNameForIndex(i) : sdl.SDL_JoystickNameForIndex(i);
            snprintf(info.name, sizeof info.name, "%s", name ? name : "SDL pad");
        }
        return count;
    }

    IDirectInputDevice8A* CreateKeyboard() override { return new SdlKeyboard(this); }
    IDirectInputDevice8A* CreateMouse() override { return new SdlMouse(this); }

    IDirectInputDevice8A* CreatePad(const GUID& guid) override {
        if (!pads_ || guid.Data2 != kPadMark) return nullptr;
        int joysticks = sdl.SDL_NumJoysticks();
        for (int i = 0; i < joysticks; ++i) {
            if ((uint32_t)sdl.SDL_JoystickGetDeviceInstanceID(i) != guid.Data1) continue;
            if (sdl.SDL_IsGameController(i)) {
                if (SDL_GameController* controller = sdl.SDL_GameControllerOpen(i)) return new SdlPad(this, controller);
            } else if (SDL_Joystick* joystick = sdl.SDL_JoystickOpen(i)) {
                return new SdlPad(this, joystick);
            }
            PLAT_WARNING("SDL input - pad %d could not be opened: %s", i, sdl.SDL_GetError());
            return nullptr;
        }
        return nullptr;
    }

private:
    int video_ = 0;
    int pads_ = 0;
};

}  // namespace

// Available when SDL's video runs already (the entry point made a window) or can be started here.
int PlatInputSdlAvailable() {
    if (!PlatSdlLoad()) return 0;
    if (sdl.SDL_WasInit(SDL_INIT_VIDEO)) return 1;
    if (sdl.SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
    sdl.SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 1;
}

void* PlatInputSdlCreate() {
    SdlInput* input = new SdlInput;
    if (input->ok()) return static_cast<IDirectInput8A*>(input);
    input->Release();
    return nullptr;
}
