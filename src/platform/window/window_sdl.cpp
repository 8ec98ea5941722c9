// The SDL window back end: one SDL2 window per HWND; SDL's window and key events become messages.
#include "platform/backend.h"
#include "platform/report.h"
#include "platform/window/sdl_library.h"
#include "platform/window/window_backend.h"
#include "platform/window/window_sdl.h"

namespace {

// Gives each window record an SDL window and feeds SDL's events into the shared message queue. The
// availability check also loads SDL and starts its video; after that the shared part works through
// the operation table. Create links the two sides, the record in the SDL window's data and the SDL
// window in native, so an event's window id leads back to its record. Pump shows each event to the
// listeners and then lets Translate post the message it calls for, if there is one.
const PlatSdl& sdl = PlatSdlFunctions();

enum { MAX_LISTENERS = 8 };

struct Listener {
    PlatSdlEventListener function;
    void* user;
};

// A slot with a null function is free. Removal leaves a gap, which Pump skips and the next
// addition fills.
Listener s_listeners[MAX_LISTENERS];
bool s_videoStarted;

// Null when the id no longer names an SDL window, or names one that Create did not tag with
// "plat".
PlatWindow* WindowOf(Uint32 windowId) {
    SDL_Window* native = sdl.SDL_GetWindowFromID(windowId);
    return native ? static_cast<PlatWindow*>(sdl.SDL_GetWindowData(native, "plat")) : nullptr;
}

// The virtual key of an SDL key, 0 for keys the window procedure has no use for.
WPARAM VirtualKey(SDL_Keycode key) {
    // SDL's letter keys are the lower-case codes and virtual keys the upper-case ones: SDLK_c is 2
    // past SDLK_a and gives 'C'.
    if (key >= SDLK_a && key <= SDLK_z) return static_cast<WPARAM>('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return static_cast<WPARAM>('0' + (key - SDLK_0));
    // Both ranges run without gaps, so F10 gives 0x70 + 9 = 0x79, which is VK_F10.
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<WPARAM>(VK_F1 + (key - SDLK_F1));
    switch (key) {
        case SDLK_BACKSPACE: return VK_BACK;
        case SDLK_TAB: return VK_TAB;
        case SDLK_RETURN: return VK_RETURN;
        case SDLK_ESCAPE: return VK_ESCAPE;
        case SDLK_SPACE: return VK_SPACE;
        case SDLK_LEFT: return VK_LEFT;
        case SDLK_UP: return VK_UP;
        case SDLK_RIGHT: return VK_RIGHT;
        case SDLK_DOWN: return VK_DOWN;
        case SDLK_LSHIFT: case SDLK_RSHIFT: return VK_SHIFT;
        case SDLK_LCTRL: case SDLK_RCTRL: return VK_CONTROL;
        case SDLK_LALT: case SDLK_RALT: return VK_MENU;
        default: return 0;
    }
}

void Translate(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            // With no live window the request is dropped.
            if (PlatWindow* window = PlatWindowFirstAlive()) PlatWindowPostFromSystem(window, WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT: {
            PlatWindow* window = WindowOf(event.window.windowID);
            // A destroyed window keeps its SDL window until shutdown, so events can still name it;
            // they are dropped here.
            if (!window || !window->alive) break;
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: PlatWindowPostFromSystem(window, WM_CLOSE, 0, 0); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED: PlatWindowPostFromSystem(window, WM_ACTIVATE, WA_ACTIVE, 0); break;
                case SDL_WINDOWEVENT_FOCUS_LOST: PlatWindowPostFromSystem(window, WM_ACTIVATE, WA_INACTIVE, 0); break;
                case SDL_WINDOWEVENT_ENTER: PlatWindowPostFromSystem(window, WM_SETCURSOR, 0, 1); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // The record is updated before the message is posted, so GetClientRect already
                    // gives the new size when WM_SIZE is handled.
                    window->clientWidth = event.window.data1;
                    window->clientHeight = event.window.data2;
                    // Width goes in the low 16 bits and height in the high 16: 800 by 600 becomes
                    // 0x02580320.
                    PlatWindowPostFromSystem(window, WM_SIZE, 0,
                                             static_cast<LPARAM>((event.window.data1 & 0xFFFF) |
                                                                 ((event.window.data2 & 0xFFFF) << 16)));
                    break;
                default: break;
            }
            break;
        }
        case SDL_KEYDOWN: {
            PlatWindow* window = WindowOf(event.key.windowID);
            const WPARAM key = VirtualKey(event.key.keysym.sym);
            if (!window || !window->alive || !key) break;
            // Alt with Return arrives as WM_SYSKEYDOWN carrying VK_RETURN; F10 and Alt itself
            // count as system keys even when pressed alone.
            const bool system = (event.key.keysym.mod & KMOD_ALT) || key == VK_F10 || key == VK_MENU;
            // The low bit is a repeat count of 1, and bit 30 says the key was already down, so an
            // auto-repeated key carries 0x40000001.
            const LPARAM repeat = 1 | (event.key.repeat ? (1 << 30) : 0);
            PlatWindowPostFromSystem(window, system ? WM_SYSKEYDOWN : WM_KEYDOWN, key, repeat);
            break;
        }
        default: break;
    }
}

int Create(PlatWindow* window, const char* title, int fullscreen) {
    // The window stays hidden until ShowWindow. The OpenGL flag has to be given now for a context
    // to be created on the window later.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* native = sdl.SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              window->clientWidth, window->clientHeight, flags);
    if (!native) {
        PLAT_WARNING("CreateWindowExA - SDL could not make the window: %s", sdl.SDL_GetError());
        return 0;
    }
    sdl.SDL_SetWindowData(native, "plat", window);
    window->native = native;
    return 1;
}

// Only hides; the SDL window lives on in native until Release.
void Hide(PlatWindow* window) {
    if (window->native) sdl.SDL_HideWindow(static_cast<SDL_Window*>(window->native));
}

void Release(PlatWindow* window) {
    if (!window->native) return;
    sdl.SDL_DestroyWindow(static_cast<SDL_Window*>(window->native));
    // Cleared so that a second release does nothing.
    window->native = nullptr;
}

void Show(PlatWindow* window, int showCommand) {
    if (!window->native) return;
    SDL_Window* native = static_cast<SDL_Window*>(window->native);
    if (showCommand == SW_HIDE) {
        sdl.SDL_HideWindow(native);
    } else {
        // Any command other than SW_HIDE shows the window and brings it to the front.
        sdl.SDL_ShowWindow(native);
        sdl.SDL_RaiseWindow(native);
    }
}

// The outer rectangle's corner at x, y: SDL places a window by its client area, so the frame's width and
// title bar are added, as the stand-in counts them.
void Move(PlatWindow* window) {
    if (!window->native) return;
    SDL_Window* native = static_cast<SDL_Window*>(window->native);
    const bool framed = (window->style & WS_OVERLAPPEDWINDOW) == WS_OVERLAPPEDWINDOW;
    sdl.SDL_SetWindowSize(native, window->clientWidth, window->clientHeight);
    // A framed window moved to 100, 100 gets its client area at 108, 131; an unframed one gets it
    // at 100, 100.
    sdl.SDL_SetWindowPosition(native, window->x + (framed ? PLAT_FRAME_LEFT : 0),
                              window->y + (framed ? PLAT_FRAME_TOP : 0));
}

void Pump() {
    SDL_Event event;
    while (sdl.SDL_PollEvent(&event)) {
        // Listeners also get the events that Translate ignores. The event is a local that the next
        // poll overwrites, so a listener that needs it later must copy it.
        for (const Listener& listener : s_listeners)
            if (listener.function) listener.function(&event, listener.user);
        Translate(event);
    }
}

void MessageBox(const char* text, const char* caption) {
    // SDL takes the title before the text, the reverse of this function's order.
    sdl.SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, nullptr);
}

void CursorShow(int show) { sdl.SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void Shutdown() {
    // SDL counts subsystem starts, so this quit pairs with the single start in
    // PlatWindowSdlAvailable; without the flag, a second shutdown would undo a start made
    // elsewhere.
    if (s_videoStarted) sdl.SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s_videoStarted = false;
}

const PlatWindowOps s_ops = {Create, Hide, Release, Show, Move, Pump, MessageBox, CursorShow, Shutdown};

}  // namespace

int PlatWindowSdlAvailable() {
    // The display is tested first, so SDL is not loaded when there is none.
    if (!PlatDisplayPresent() || !PlatSdlLoad()) return 0;
    // More than a query: success leaves SDL video running until Shutdown, and a repeated call does
    // not start it again.
    if (!s_videoStarted) {
        if (sdl.SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            PLAT_WARNING("window: SDL video could not start: %s", sdl.SDL_GetError());
            return 0;
        }
        s_videoStarted = true;
    }
    return 1;
}

void* PlatWindowSdlCreate() { return const_cast<PlatWindowOps*>(&s_ops); }

SDL_Window* PlatWindowSdlHandle(HWND window) {
    // The handle is checked before native is read through it. A destroyed window gives null
    // although its SDL window may still exist.
    if (!IsWindow(window)) return nullptr;
    return static_cast<SDL_Window*>(window->native);
}

// Duplicates are not looked for: the same pair added twice takes two slots and is called twice for
// each event.
int PlatSdlEventListenerAdd(PlatSdlEventListener listener, void* user) {
    for (Listener& slot : s_listeners)
        if (!slot.function) {
            slot = Listener{listener, user};
            return 1;
        }
    PLAT_ERROR("PlatSdlEventListenerAdd - no room for more than %d listeners", MAX_LISTENERS);
    return 0;
}

// Function and user must both match, so one function can serve several users. Duplicates of the
// pair go together, and an unknown pair changes nothing.
void PlatSdlEventListenerRemove(PlatSdlEventListener listener, void* user) {
    for (Listener& slot : s_listeners)
        if (slot.function == listener && slot.user == user) slot = Listener{};
}
