/*
 * Defines one pointer per listed OpenGL function, null at first, and fills them through SDL; Load
 * has to return 1 before calls go through them.
 */
#include "platform/d3d/gl_functions.h"

#include "platform/report.h"
#include "platform/window/sdl_library.h"

namespace platgl {

#define PLAT_GL_POINTER(function) decltype(&::function) function = nullptr;
PLAT_GL_FUNCTIONS(PLAT_GL_POINTER)
#undef PLAT_GL_POINTER

namespace {

template <typename Function>
bool Find(const char* name, Function* slot) {
    *slot = reinterpret_cast<Function>(PlatSdlFunctions().SDL_GL_GetProcAddress(name));
    if (!*slot) PLAT_ERROR("gl: the OpenGL library has no %s; the gl back end cannot start", name);
    return *slot != nullptr;
}

}  // namespace

int Load() {
#define PLAT_GL_FIND(function) &&Find(#function, &function)
    // The macro builds one && chain, so the search ends at the first missing function and the
    // pointers after it stay null.
    static const int loaded = (true PLAT_GL_FUNCTIONS(PLAT_GL_FIND)) ? 1 : 0;  // once, and safely from any thread
#undef PLAT_GL_FIND
    return loaded;
}

}  // namespace platgl
