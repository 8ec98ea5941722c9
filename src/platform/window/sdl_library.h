// SDL2, opened when the first SDL back end (window, sound, input, or the OpenGL device on the SDL window)
// starts rather than when the program does: a headless run never maps it, nor the window system's and
// sound servers' libraries it brings in.
#pragma once

#include <SDL.h>

// The SDL functions the back ends call.
#define PLAT_SDL_FUNCTIONS(X)          \
    X(SDL_GetError)                    \
    X(SDL_InitSubSystem)               \
    X(SDL_QuitSubSystem)               \
    X(SDL_WasInit)                     \
    X(SDL_CreateWindow)                \
    X(SDL_DestroyWindow)               \
    X(SDL_GetWindowData)               \
    X(SDL_SetWindowData)               \
    X(SDL_GetWindowFromID)             \
    X(SDL_HideWindow)                  \
    X(SDL_ShowWindow)                  \
    X(SDL_RaiseWindow)                 \
    X(SDL_SetWindowSize)               \
    X(SDL_SetWindowPosition)           \
    X(SDL_SetWindowFullscreen)         \
    X(SDL_SetWindowDisplayMode)        \
    X(SDL_GetWindowFlags)              \
    X(SDL_PollEvent)                   \
    X(SDL_AddEventWatch)               \
    X(SDL_DelEventWatch)               \
    X(SDL_ShowCursor)                  \
    X(SDL_ShowSimpleMessageBox)        \
    X(SDL_GetDesktopDisplayMode)       \
    X(SDL_GetNumDisplayModes)          \
    X(SDL_GetDisplayMode)              \
    X(SDL_GL_SetAttribute)             \
    X(SDL_GL_CreateContext)            \
    X(SDL_GL_DeleteContext)            \
    X(SDL_GL_MakeCurrent)              \
    X(SDL_GL_GetCurrentContext)        \
    X(SDL_GL_SetSwapInterval)          \
    X(SDL_GL_GetDrawableSize)          \
    X(SDL_GL_SwapWindow)               \
    X(SDL_GL_GetProcAddress)           \
    X(SDL_OpenAudioDevice)             \
    X(SDL_PauseAudioDevice)            \
    X(SDL_CloseAudioDevice)            \
    X(SDL_GetKeyboardState)            \
    X(SDL_GetRelativeMouseState)       \
    X(SDL_NumJoysticks)                \
    X(SDL_JoystickGetDeviceInstanceID) \
    X(SDL_JoystickNameForIndex)        \
    X(SDL_JoystickOpen)                \
    X(SDL_JoystickClose)               \
    X(SDL_JoystickGetAttached)         \
    X(SDL_JoystickNumAxes)             \
    X(SDL_JoystickNumButtons)          \
    X(SDL_JoystickNumHats)             \
    X(SDL_JoystickGetAxis)             \
    X(SDL_JoystickGetButton)           \
    X(SDL_JoystickGetHat)              \
    X(SDL_IsGameController)            \
    X(SDL_GameControllerNameForIndex)  \
    X(SDL_GameControllerOpen)          \
    X(SDL_GameControllerClose)         \
    X(SDL_GameControllerGetAttached)   \
    X(SDL_GameControllerGetAxis)       \
    X(SDL_GameControllerGetButton)

struct PlatSdl {
#define PLAT_SDL_POINTER(function) decltype(&::function) function;
    PLAT_SDL_FUNCTIONS(PLAT_SDL_POINTER)
#undef PLAT_SDL_POINTER
};

// Opens the library and finds every function the first time it is called (safe from any thread); later
// calls return the same answer. 0 when the library or a function is missing (reported once): no SDL back
// end starts then.
int PlatSdlLoad();
// The functions, filled by the first successful PlatSdlLoad and unchanged after it.
const PlatSdl& PlatSdlFunctions();
