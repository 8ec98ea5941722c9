// The timing bars: the engine's frame-profiling overlay. Sixteen coloured bars whose lengths show
// measured times; each bar keeps the time measured in this frame (the current half) and in the last,
// its peak and the largest value since the last refresh (the value shown). A null set means the default
// set everywhere.
#pragma once

#include <cstdint>

struct ZeTimeBarEntry {
    float half[2];      // [0] the current half, [1] the other; swapped after each draw
    float peak;
    float shown;        // the largest value since the last refresh
    uint32_t colour;
    const char* label;
    int64_t started;    // platform counter at the bar's start, 0 when not running
};

struct ZeTimeBar {
    int32_t allocated;  // 1 when the set came from ZeMemAlloc (released by ZeTimeBarRelease)
    int32_t reserved[4];
    ZeTimeBarEntry bars[16];
};

enum { ZE_TIMEBAR_COUNT = 16, ZE_TIMEBAR_REFRESH = 30 };

extern const uint32_t ZE_TIMEBAR_DEFAULT_COLOURS[ZE_TIMEBAR_COUNT];

// A new set carved from *cursor (aligned for the set, then advanced past it) or, with a null cursor, allocated. Null colours
// take the default colours.
ZeTimeBar* ZeTimeBarCreate(uint8_t** cursor, const uint32_t* colours);
// Frees a set that was allocated; carved sets and the default set are left alone.
void ZeTimeBarRelease(ZeTimeBar* set);
// Sets up the default set (carved from *cursor when given) and the time scale from the platform timer.
void ZeTimeBarInitDefault(uint8_t** cursor, int argument);
ZeTimeBar* ZeTimeBarDefault();
// The time scale: bar length per counter tick is factor / (counter ticks in 1/60 s).
void ZeTimeBarSetScale(float factor);
float ZeTimeBarScale();
// The current-half value of bar (index & 15).
float ZeTimeBarRead(ZeTimeBar* set, int index);
// Asks the next draw to clear every peak.
void ZeTimeBarResetPeaks();

// The measuring operations of the frame loop: start a bar, give it a label, stop it (adds the time since
// its start to the current half), and reset it (clears both halves).
void ZeTimeBarStart(ZeTimeBar* set, int index);
void ZeTimeBarLabel(ZeTimeBar* set, int index, const char* label);
void ZeTimeBarStop(ZeTimeBar* set, int index);
void ZeTimeBarReset(ZeTimeBar* set, int index);

// A bar with something to show: its row (0 to 15), colour and length in 2D units (sixteenths of the
// virtual screen, a full frame spanning the width of 10,240).
struct ZeTimeBarRow {
    int index;
    uint32_t colour;
    int width;
    int shownValue;  // the shown value and the peak in hundredths of a frame, at most 999
    int peakValue;
    const char* label;
};
enum { ZE_TIMEBAR_FULL_WIDTH = 10240 };

// Advances the bars after a frame: peaks, shown values, the refresh countdown and the half swap. Fills
// rows (room for ZE_TIMEBAR_COUNT) with the bars to show and returns how many; the renderer draws them
// (ZeTimeBarDraw, engine/render/zetimebardraw.h).
int ZeTimeBarAdvance(ZeTimeBar* set, ZeTimeBarRow* rows);
