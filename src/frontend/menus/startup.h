// The start-up screens' shared font.
#pragma once

struct ZeFont;

// "stuff\tamo_font_06", loaded once and kept for the run; null when it is missing.
ZeFont* StartupFont();
