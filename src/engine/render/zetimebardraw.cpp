#include "engine/render/zetimebardraw.h"

#include <cstdint>

#include "engine/core/zetimebar.h"
#include "engine/render/ze2d.h"
#include "engine/render/zefont.h"

void ZeTimeBarDraw(ZeTimeBar* set) {
    ZeTimeBarRow rows[ZE_TIMEBAR_COUNT];
    const int count = ZeTimeBarAdvance(set, rows);
    for (int i = 0; i < count; ++i) {
        // One row per bar, 0.075 of the 2D height apart (3584 sixteenths).
        uint32_t colours[4] = {rows[i].colour, rows[i].colour, rows[i].colour, rows[i].colour};
        ZeRndrRect2d(0, static_cast<int>(rows[i].index * 0.075f * 3584.0f), rows[i].width, 128, colours, nullptr);
        // With a font current, the figures and the label at the row's start.
        if (ZeFontGetCurrent())
            ZeFontPrintfAligned(0.0f, rows[i].index * 0.075f * 3584.0f, 0, "%d %d %s", rows[i].shownValue,
                                rows[i].peakValue, rows[i].label ? rows[i].label : "");
    }
}
