// What the game's menus share.
#include "frontend/menus/menuprint.h"

#include <cstdarg>
#include <cstdio>

#include "frontend/audio/audio.h"
#include "frontend/text/gametext.h"

namespace {
constexpr int kTextOn = 722;
constexpr int kTextOff = 723;
}  // namespace

const char* MenuText(int id) {
    // The size is worked out from the array itself, so the table can grow without an edit here.
    // Negative ids are turned away before the lookup.
    if (id < 0 || id >= static_cast<int>(sizeof GameTextTable / sizeof GameTextTable[0])) return "";
    return GameTextTable[id] ? GameTextTable[id] : "";
}

void MenuItem(GameMenuLevel* level, const char* text, int alpha) {
    // The scale travels in a global, not as an argument, so it is set again before each print.
    GameMenuScaleOnce = level->itemScale;
    GameMenuPrintItem(level, text, alpha);
}

void MenuItemf(GameMenuLevel* level, int alpha, const char* format, ...) {
    char line[MENU_LINE_SIZE];
    va_list arguments;
    va_start(arguments, format);
    // At most 127 characters and the terminator fit.
    vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    MenuItem(level, line, alpha);
}

void MenuSound(GameMenuLevel* level, const char* name) { level->sound = SfxFindByName(name); }

const char* MenuOnOff(int on) { return MenuText(on ? kTextOn : kTextOff); }
