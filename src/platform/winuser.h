// The window stand-in: window classes, windows, the thread's message queue and its dispatch to the
// window procedure, message boxes and the cursor, in the shape the entry point calls them. Numbers the
// engine passes (messages, styles, flags) keep the original platform's values.
//
// Two back ends, chosen at the first class registration (platform/backend.h, PLAT_WINDOW, ZE_WINDOW_DRIVER)
// and kept until PlatWindowShutdown: "sdl" makes a real SDL2 window and turns its events into the
// messages below (activate, close, set-cursor, key-down; destroy follows DestroyWindow); "null" makes no
// window at all: its windows are records only and its queue is filled by PostMessageA, so tests script
// it. Either can be told to fail the next registration or creation (PlatWindowFailNext).
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

struct PlatWindow;
struct PlatModule;

typedef PlatWindow* HWND;
typedef PlatModule* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef void* HICON;
typedef void* HCURSOR;
typedef void* HBRUSH;
typedef void* HMENU;
typedef uint32_t WPARAM;
typedef int32_t LPARAM;
typedef int32_t LRESULT;
typedef uint16_t ATOM;

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    const char* lpszMenuName;
    const char* lpszClassName;
    HICON hIconSm;
};

enum : UINT {
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_SETCURSOR = 0x0020,
    WM_KEYDOWN = 0x0100,
    WM_SYSKEYDOWN = 0x0104,
};

enum : WPARAM {
    WA_INACTIVE = 0,
    WA_ACTIVE = 1,
};

// Virtual key codes carried by WM_KEYDOWN and WM_SYSKEYDOWN (letters and digits are their ASCII codes).
enum : WPARAM {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,  // Alt
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_F1 = 0x70,  // F1 to F12 follow on
    VK_F10 = 0x79,
};

enum : UINT {
    CS_VREDRAW = 0x0001,
    CS_HREDRAW = 0x0002,
    WS_OVERLAPPEDWINDOW = 0x00CF0000,
    WS_POPUP = 0x80000000u,
    PM_NOREMOVE = 0x0000,
    PM_REMOVE = 0x0001,
    MB_OK = 0x00000000,
    MB_ICONEXCLAMATION = 0x00000030,
    COLOR_WINDOW = 5,
    IDOK = 1,
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    SW_SHOW = 5,
    SW_SHOWDEFAULT = 10,
};

// Resource ids of the default icon and the arrow cursor.
enum : uintptr_t {
    IDI_APPLICATION = 32512,
    IDC_ARROW = 32512,
};

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
HICON LoadIconA(HINSTANCE instance, uintptr_t resourceId);
HCURSOR LoadCursorA(HINSTANCE instance, uintptr_t resourceId);
// Grows a client rectangle by the frame of a window of that style.
BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, void* parameter);
BOOL ShowWindow(HWND window, int showCommand);
BOOL UpdateWindow(HWND window);
// Sends WM_DESTROY to the window procedure, hides the window and invalidates the handle. The back
// end's own window lives on until PlatWindowShutdown, so a device bound to it can be released first.
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// The client area's size in pixels.
BOOL GetClientRect(HWND window, RECT* rect);
// Moves the window's outer rectangle to (x, y) with the outer size given; the client area is what the
// window's frame leaves of it (GetClientRect answers it at once). Repainting has nothing to do here.
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);

// The queue. PeekMessageA first lets the back end turn its pending events into messages.
BOOL PeekMessageA(MSG* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the window procedure at once and returns its result.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Shows the text: stderr and the log (through the layer's reporter), and an SDL message box when the
// SDL back end runs and the run is attended (PlatUnattended). Returns IDOK.
int MessageBoxA(HWND window, const char* text, const char* caption, UINT type);
// Shows a message box only (no report): for callers that have written the text to the log already. An
// unattended run (PlatUnattended) shows none.
void PlatMessageBoxDisplay(const char* text, const char* caption);
// A null cursor hides the pointer over the window. Returns the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);

// --- Set-up and test hooks of the stand-in (no counterpart on the original platform) ---

// Window options read when a window is created: full screen instead of a framed window.
void PlatWindowFullscreenSet(int fullscreen);
// 1 when the window is on a display where a player can see it; a window of the null back end never is.
BOOL PlatWindowOnDisplay(HWND window);

enum PlatWindowFailure {
    PLAT_WINDOW_FAIL_REGISTER = 1,
    PLAT_WINDOW_FAIL_CREATE = 2,
};
// Makes the next RegisterClassExA or CreateWindowExA fail (tests of the failure paths).
void PlatWindowFailNext(int failure);
// Destroys every window and class, empties the queue and releases the back end. Start-up may then
// choose a back end again (tests run several entry sequences in one process).
void PlatWindowShutdown();
// Messages waiting in the queue (tests).
int PlatWindowQueueCount();
// Makes SIGINT and SIGTERM close the window as its close button does (WM_CLOSE to the first live window
// at the next PeekMessageA; WM_QUIT when there is none), so the program leaves through its normal quit
// path. A second signal before the first was taken ends the program by the default action.
void PlatWindowCloseOnSignals();
