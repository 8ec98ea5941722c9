/*
 * Collects counter ticks for sixteen bars between start and stop, then turns them once a frame
 * into rows for a renderer. A stop adds to the current half; the advance folds that into the peak
 * and the shown value, fills the rows, then moves it to the other half and zeroes it. The time
 * scale, refresh countdown and peak-reset request are shared by all sets, so advancing two sets
 * steps the countdown twice and the first one uses up the request.
 */
#include "engine/core/zetimebar.h"

#include <cstring>

#include "engine/core/zemem.h"
#include "platform/threads.h"

const uint32_t ZE_TIMEBAR_DEFAULT_COLOURS[ZE_TIMEBAR_COUNT] = {
    0x00000040, 0x22222240, 0x00004440, 0x00008840, 0x44000040, 0x88000040, 0x44004440, 0x88008840,
    0x00440040, 0x00880040, 0x00444440, 0x00888840, 0x44440040, 0x88880040, 0x44444440, 0x88888840,
};

namespace {
ZeTimeBar s_default;
float s_timeScale = 1.0f;
int s_refreshCountdown = 1;
int s_resetPeaks;
}  // namespace

static ZeTimeBar* SetOf(ZeTimeBar* set) { return set ? set : &s_default; }

static void Fill(ZeTimeBar* set, const uint32_t* colours, int allocated) {
    memset(set, 0, sizeof *set);
    set->allocated = allocated;
    for (int i = 0; i < ZE_TIMEBAR_COUNT; ++i) set->bars[i].colour = (colours ? colours : ZE_TIMEBAR_DEFAULT_COLOURS)[i];
}

ZeTimeBar* ZeTimeBarCreate(uint8_t** cursor, const uint32_t* colours) {
    ZeTimeBar* set = nullptr;
    if (cursor && *cursor) {
        // The set holds pointers and 64-bit counters: the carve keeps their alignment.
        const uintptr_t at = reinterpret_cast<uintptr_t>(*cursor);
        // Rounds up to the set's alignment: with 8, address 0x1003 becomes 0x1008. No end is known
        // here, so the caller's buffer must have room for the padding and the set.
        const uintptr_t aligned = (at + alignof(ZeTimeBar) - 1) & ~uintptr_t(alignof(ZeTimeBar) - 1);
        set = reinterpret_cast<ZeTimeBar*>(aligned);
        *cursor = reinterpret_cast<uint8_t*>(aligned + sizeof(ZeTimeBar));
        Fill(set, colours, 0);
    } else {
        set = static_cast<ZeTimeBar*>(ZE_ALLOC(static_cast<int>(sizeof(ZeTimeBar))));
        if (set) Fill(set, colours, 1);
    }
    return set;
}

void ZeTimeBarRelease(ZeTimeBar* set) {
    if (set && set != &s_default && set->allocated) ZE_FREE(set);
}

void ZeTimeBarInitDefault(uint8_t**, int) {
    Fill(&s_default, nullptr, 0);
    s_refreshCountdown = 1;
    s_resetPeaks = 0;
    ZeTimeBarSetScale(1.0f);
}

ZeTimeBar* ZeTimeBarDefault() { return &s_default; }

void ZeTimeBarSetScale(float factor) {
    int64_t frequency = 0;
    QueryPerformanceFrequency(&frequency);
    // At 10,000,000 ticks a second and a factor of 1, a frame of 1/60 s is about 166,667 ticks and
    // scales to 1.0.
    s_timeScale = frequency > 0 ? factor * 60.0f / static_cast<float>(frequency) : factor;
}

float ZeTimeBarScale() { return s_timeScale; }

float ZeTimeBarRead(ZeTimeBar* set, int index) { return SetOf(set)->bars[index & 15].half[0]; }

void ZeTimeBarResetPeaks() { s_resetPeaks = 1; }

void ZeTimeBarStart(ZeTimeBar* set, int index) {
    int64_t now = 0;
    QueryPerformanceCounter(&now);
    // 0 means not running, so a counter reading of 0 is stored as 1.
    SetOf(set)->bars[index & 15].started = now ? now : 1;
}

// Only the pointer is kept, so the text must outlive its use in the rows.
void ZeTimeBarLabel(ZeTimeBar* set, int index, const char* label) { SetOf(set)->bars[index & 15].label = label; }

void ZeTimeBarStop(ZeTimeBar* set, int index) {
    ZeTimeBarEntry& bar = SetOf(set)->bars[index & 15];
    if (!bar.started) return;
    int64_t now = 0;
    QueryPerformanceCounter(&now);
    // Several start and stop pairs in one frame add up; a bar left running across an advance puts
    // its whole span into the frame that stops it.
    bar.half[0] += static_cast<float>(now - bar.started);
    bar.started = 0;
}

void ZeTimeBarReset(ZeTimeBar* set, int index) {
    ZeTimeBarEntry& bar = SetOf(set)->bars[index & 15];
    bar.half[0] = bar.half[1] = 0.0f;
    bar.started = 0;
}

namespace {
// A measured value as hundredths of a frame for the printed figures, at most 999.
int Hundredths(float value) {
    const float hundredths = value * s_timeScale * 100.0f;
    return hundredths >= 999.0f ? 999 : (hundredths > 0.0f ? static_cast<int>(hundredths) : 0);
}
}  // namespace

int ZeTimeBarAdvance(ZeTimeBar* set, ZeTimeBarRow* rows) {
    ZeTimeBar* bars = SetOf(set);
    int shown = 0;
    for (int i = 0; i < ZE_TIMEBAR_COUNT; ++i) {
        ZeTimeBarEntry& bar = bars->bars[i];
        const float value = bar.half[0];
        if (value > bar.peak) bar.peak = value;
        if (s_refreshCountdown == 0) bar.shown = 0.0f;
        if (value > bar.shown) bar.shown = value;
        if (bar.shown != 0.0f) {
            // The length from the shown value times the time scale, a full frame spanning the width.
            const float length = bar.shown * s_timeScale * float(ZE_TIMEBAR_FULL_WIDTH);
            const int width = length > float(ZE_TIMEBAR_FULL_WIDTH) ? int(ZE_TIMEBAR_FULL_WIDTH) : static_cast<int>(length);
            rows[shown++] = ZeTimeBarRow{i, bar.colour, width, Hundredths(bar.shown), Hundredths(bar.peak), bar.label};
        }
        bar.half[1] = bar.half[0];
        bar.half[0] = 0.0f;
        // Cleared after the row is filled, so this call's row still carries the old peak.
        if (s_resetPeaks) bar.peak = 0.0f;
    }
    // Counts 30 down to 0, so a refresh comes every 31 calls; from the starting 1, on calls 2, 33
    // and 64.
    if (--s_refreshCountdown < 0) s_refreshCountdown = ZE_TIMEBAR_REFRESH;
    s_resetPeaks = 0;
    return shown;
}
