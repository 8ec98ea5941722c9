// The timing bars drawn over the frame: one row per bar that has something to show.
#pragma once

struct ZeTimeBar;

// Advances the set (engine/core/zetimebar.h) and draws its rows.
void ZeTimeBarDraw(ZeTimeBar* set);
