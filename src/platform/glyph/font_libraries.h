// fontconfig and FreeType, opened at run time when the first face is searched for or asked for (the text
// font's search starts with the device; tests that force the built-in face never map them).
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

// The functions the glyph source calls, as (library, function).
#define PLAT_FONT_FUNCTIONS(X)              \
    X(fontconfig, FcInitLoadConfigAndFonts) \
    X(fontconfig, FcConfigDestroy)          \
    X(fontconfig, FcConfigSubstitute)       \
    X(fontconfig, FcDefaultSubstitute)      \
    X(fontconfig, FcNameParse)              \
    X(fontconfig, FcFontMatch)              \
    X(fontconfig, FcPatternGetString)       \
    X(fontconfig, FcPatternGetInteger)      \
    X(fontconfig, FcPatternDestroy)         \
    X(fontconfig, FcConfigGetCacheDirs)     \
    X(fontconfig, FcConfigGetConfigFiles)   \
    X(fontconfig, FcConfigGetFontDirs)      \
    X(fontconfig, FcStrListNext)            \
    X(fontconfig, FcStrListDone)            \
    X(freetype, FT_Init_FreeType)           \
    X(freetype, FT_New_Face)                \
    X(freetype, FT_Done_Face)               \
    X(freetype, FT_Set_Pixel_Sizes)         \
    X(freetype, FT_Get_Char_Index)          \
    X(freetype, FT_Load_Glyph)              \
    X(freetype, FT_Load_Char)

struct PlatFontLibraries {
#define PLAT_FONT_POINTER(library, function) decltype(&::function) function;
    PLAT_FONT_FUNCTIONS(PLAT_FONT_POINTER)
#undef PLAT_FONT_POINTER
};

// Opens both libraries and finds every function the first time it is called (safe from any thread);
// later calls return the same answer. 0 when a library or a function is missing (reported once): the
// built-in face serves then.
int PlatFontLibrariesLoad();
// The functions, filled by the first successful PlatFontLibrariesLoad and unchanged after it.
const PlatFontLibraries& PlatFontLibrariesFunctions();
