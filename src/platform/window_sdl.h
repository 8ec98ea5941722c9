// What the other SDL back ends of the layer need of the SDL window back end: the SDL window behind an
// HWND (the OpenGL device creates its context on it), and every SDL event the message pump takes from
// SDL's queue (input devices read keys, mouse and controllers from them).
#pragma once

#include "platform/winuser.h"

struct SDL_Window;
union SDL_Event;

// The SDL window of a window made by the "sdl" back end; null for the null back end or a bad handle.
SDL_Window* PlatWindowSdlHandle(HWND window);

// The same two facts in the untyped shape the Direct3D stand-in's window hooks take (a void* handle):
// the SDL window behind a window handle, and its client size (1 when the handle is a live window).
void* PlatWindowSdlOf(void* window);
int PlatWindowClientSize(void* window, int* width, int* height);

// Listeners see each SDL event as the pump takes it, before it is turned into a message. At most 8.
typedef void (*PlatSdlEventListener)(const SDL_Event* event, void* user);
int PlatSdlEventListenerAdd(PlatSdlEventListener listener, void* user);
void PlatSdlEventListenerRemove(PlatSdlEventListener listener, void* user);
