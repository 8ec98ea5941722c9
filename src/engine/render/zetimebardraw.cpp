#include "engine/render/zetimebardraw.h"

#include <cstdint>

#include "engine/core/zetimebar.h"
#include "engine/render/ze2d.h"

void ZeTimeBarDraw(ZeTimeBar* set) {
    ZeTimeBarRow rows[ZE_TIMEBAR_COUNT];
    const int count = ZeTimeBarAdvance(set, rows);
    for (int i = 0; i < count; ++i) {
        // One row per bar, 0.075 of the 2D height apart (3584 sixteenths).
        uint32_t colours[4] = {rows[i].colour, rows[i].colour, rows[i].colour, rows[i].colour};
        ZeRndrRect2d(0, static_cast<int>(rows[i].index * 0.075f * 3584.0f), rows[i].width, 128, colours, nullptr);
        // pending: the debug font prints the shown value (at most 999), the peak and the label
    }
}
