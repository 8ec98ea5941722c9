/*
 * Resolves SDL's functions by name into one static table that all callers share by reference.
 */
#include "platform/window/sdl_library.h"

#include "platform/sys/shared_library.h"

namespace {

PlatSdl s_sdl;

bool Load() {
    static PlatSharedLibrary library = {"libSDL2-2.0.so.0", "SDL", "the SDL back ends cannot start", nullptr};
    if (!PlatSharedLibraryOpen(&library)) return false;
#define PLAT_SDL_FIND(function) &&PlatSharedLibraryFind(library, #function, &s_sdl.function)
    // Expands to true && find(SDL_GetError) && ..., so the first missing function stops the search
    // and leaves later pointers null.
    return true PLAT_SDL_FUNCTIONS(PLAT_SDL_FIND);
#undef PLAT_SDL_FIND
}

}  // namespace

int PlatSdlLoad() {
    static const int loaded = Load() ? 1 : 0;  // once, and safely from any thread
    return loaded;
}

// The reference may be taken before loading; its pointers are null until then.
const PlatSdl& PlatSdlFunctions() { return s_sdl; }
