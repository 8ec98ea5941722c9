// Inside the window stand-in: what a back end provides, and the record behind every HWND.
#pragma once

#include "platform/winuser.h"

struct PlatWindowClass {
    char name[64];
    WNDPROC procedure;
    UINT style;
};

struct PlatWindow {
    const PlatWindowClass* windowClass;
    int alive;      // 0 once DestroyWindow ran; the handle is then invalid
    int clientWidth, clientHeight;
    DWORD style;    // the style it was made with (the frame AdjustWindowRect adds)
    int x, y;       // the outer rectangle's last position given by MoveWindow
    void* native;   // the back end's own window (SDL_Window* for "sdl"), null for "null"
};

struct PlatWindowOps {
    // Makes the back end's window for w with the client size; returns 0 on failure.
    int (*create)(PlatWindow* window, const char* title, int fullscreen);
    void (*hide)(PlatWindow* window);
    void (*release)(PlatWindow* window);
    void (*show)(PlatWindow* window, int showCommand);
    // Places the window at its x, y with its client size (MoveWindow has set them).
    void (*move)(PlatWindow* window);
    // Turns the window system's pending events into posted messages.
    void (*pump)();
    // Shows a message box when the back end has a display.
    void (*messageBox)(const char* text, const char* caption);
    void (*cursorShow)(int show);
    void (*shutdown)();
};

// The back ends' operation tables (window_null.cpp, window_sdl.cpp).
void* PlatWindowNullCreate();
// The message boxes the null back end was asked to show since the program started (tests read it).
int PlatWindowNullMessageBoxCount();
void* PlatWindowSdlCreate();
int PlatWindowSdlAvailable();

// Posts a message produced by the window system (used by the back ends' pumps).
void PlatWindowPostFromSystem(PlatWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
// The first window that is not destroyed, or null.
PlatWindow* PlatWindowFirstAlive();
// The frame that AdjustWindowRect adds around the client area of an overlapped window.
enum { PLAT_FRAME_LEFT = 8, PLAT_FRAME_TOP = 31, PLAT_FRAME_RIGHT = 8, PLAT_FRAME_BOTTOM = 8 };
