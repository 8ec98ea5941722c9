#include "frontend/menus/startup.h"

#include "engine/core/zeerror.h"
#include "engine/core/zepending.h"
#include "engine/render/zefont.h"

namespace {

constexpr char kFontName[] = "stuff\\tamo_font_06";

ZeFont* s_font;
int s_fontTried;
int s_fontOwned;  // the font is an allocation of its own (not carved from a run's tables, gone with them)

// Loads the font once for the run: into the long-lived tables when the start-up gives them, else (a caller
// before any start-up) into an allocation of its own. A font of an earlier run in this process is let go.
void FontLoad(uint8_t** cursor, uint8_t* end) {
    if (s_font && s_fontOwned) ZeFontFree(s_font);
    s_font = nullptr;
    s_fontOwned = 0;
    s_fontTried = 1;
    if (!ZeMissingFileReport("StartupFont", "stuff\\tamo_font_06.fnt", ZE_MISSING_WARNING)) return;
    if (cursor) s_font = ZeFontLoad(kFontName, cursor, end);
    else s_fontOwned = ZeFontLoad(kFontName, &s_font, nullptr);
    if (!s_font) ZE_WARNING("StartupFont - \"%s\" could not be loaded: no loading caption", kFontName);
}

}  // namespace

ZeFont* StartupFont() {
    if (!s_fontTried) FontLoad(nullptr, nullptr);
    return s_font;
}
