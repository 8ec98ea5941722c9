// The start-up screens: before the first level, in a loop of their own, the font and the language text are
// loaded, the player may choose a language, the legal screen fades in and out, the intro movie plays and a
// short loading caption ends the sequence.
#pragma once

struct ZeFont;

// The start-up font "stuff\tamo_font_06": loaded once a run (by the start-up screens, or by the first
// caller) and kept for the run; null when the file is missing (reported once).
ZeFont* StartupFont();
