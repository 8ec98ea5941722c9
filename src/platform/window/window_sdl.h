// What the other SDL back ends of the layer need of the SDL window back end: the SDL window behind an
// HWND (the OpenGL Direct3D back end creates its context on it), and every SDL event the message pump takes from
// SDL's queue (input devices read keys, mouse and controllers from them).
#pragma once

#include "platform/winuser.h"

struct SDL_Window;
union SDL_Event;

// The SDL window of a live window made by the "sdl" back end; null for the null back end or for a handle
// that is not a live window.
SDL_Window* PlatWindowSdlHandle(HWND window);

// Listeners see each SDL event as the pump takes it, before it is turned into a message. At most 8.
typedef void (*PlatSdlEventListener)(const SDL_Event* event, void* user);
int PlatSdlEventListenerAdd(PlatSdlEventListener listener, void* user);
void PlatSdlEventListenerRemove(PlatSdlEventListener listener, void* user);
