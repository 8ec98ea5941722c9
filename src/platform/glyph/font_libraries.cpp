/*
 * Opens the font libraries at run time and fills one static table of function pointers, whose
 * address callers may hold before the load.
 */
#include "platform/glyph/font_libraries.h"

#include "platform/sys/shared_library.h"

namespace {

constexpr const char* kWithout = "the built-in glyphs serve";
// Order must match s_libraries; the names are the first arguments in PLAT_FONT_FUNCTIONS.
enum FontLibrary { fontconfig, freetype, kLibraryCount };
PlatSharedLibrary s_libraries[kLibraryCount] = {
    {"libfontconfig.so.1", "glyphs", kWithout, nullptr},
    {"libfreetype.so.6", "glyphs", kWithout, nullptr},
};

PlatFontLibraries s_fonts;

bool Load() {
    for (PlatSharedLibrary& library : s_libraries)
        if (!PlatSharedLibraryOpen(&library)) return false;
// The leading && chains the lookups, so the first failure leaves later pointers null.
#define PLAT_FONT_FIND(library, function) &&PlatSharedLibraryFind(s_libraries[library], #function, &s_fonts.function)
    return true PLAT_FONT_FUNCTIONS(PLAT_FONT_FIND);
#undef PLAT_FONT_FIND
}

}  // namespace

int PlatFontLibrariesLoad() {
    static const int loaded = Load() ? 1 : 0;  // once, and safely from any thread
    return loaded;
}

const PlatFontLibraries& PlatFontLibrariesFunctions() { return s_fonts; }
