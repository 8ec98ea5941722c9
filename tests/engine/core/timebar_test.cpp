// The timing bars: carving, the draw's peaks, shown values, refresh and half swap.
#include <gtest/gtest.h>

#include "engine/core/zetimebar.h"

namespace {

TEST(TimeBar, CarvedSetsAdvanceTheCursorAndTakeTheDefaultColours) {
    alignas(16) uint8_t buffer[2 * sizeof(ZeTimeBar) + 16];
    uint8_t* cursor = buffer;
    ZeTimeBar* set = ZeTimeBarCreate(&cursor, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(set), buffer);
    EXPECT_EQ(cursor, buffer + sizeof(ZeTimeBar));
    cursor += 1;  // a cursor left off the grid by an earlier carve
    ZeTimeBar* next = ZeTimeBarCreate(&cursor, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(next) % alignof(ZeTimeBar), 0u);
    EXPECT_GT(reinterpret_cast<uint8_t*>(next), buffer + sizeof(ZeTimeBar));
    EXPECT_EQ(cursor, reinterpret_cast<uint8_t*>(next) + sizeof(ZeTimeBar));
    EXPECT_EQ(set->bars[1].colour, 0x22222240u);
    EXPECT_EQ(set->bars[15].colour, 0x88888840u);
    ZeTimeBarRelease(set);  // carved: nothing to free
    ZeTimeBar* allocated = ZeTimeBarCreate(nullptr, ZE_TIMEBAR_DEFAULT_COLOURS);
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(allocated->allocated, 1);
    ZeTimeBarRelease(allocated);
}

TEST(TimeBar, DrawKeepsPeaksAndTheLargestValueUntilTheRefresh) {
    ZeTimeBarInitDefault(nullptr, 0);
    ZeTimeBar* bars = ZeTimeBarDefault();
    ZeTimeBarRow rows[ZE_TIMEBAR_COUNT];
    int shownRows = 0;
    auto frame = [&](float value) {
        bars->bars[3].half[0] = value;
        shownRows = ZeTimeBarAdvance(nullptr, rows);
    };
    frame(5.0f);  // the first draw refreshes: countdown 1 -> 0 -> reloaded next time round
    EXPECT_EQ(bars->bars[3].shown, 5.0f);
    ASSERT_EQ(shownRows, 1);  // only the bar with a value is shown, at its row, in its colour
    EXPECT_EQ(rows[0].index, 3);
    EXPECT_EQ(rows[0].colour, bars->bars[3].colour);
    const float full = float(ZE_TIMEBAR_FULL_WIDTH);
    const float length = 5.0f * ZeTimeBarScale() * full;  // cut to the full width
    EXPECT_EQ(rows[0].width, length > full ? int(ZE_TIMEBAR_FULL_WIDTH) : int(length));
    EXPECT_EQ(bars->bars[3].peak, 5.0f);
    EXPECT_EQ(bars->bars[3].half[0], 0.0f);  // the halves swapped, the new current half cleared
    EXPECT_EQ(bars->bars[3].half[1], 5.0f);
    EXPECT_EQ(ZeTimeBarRead(nullptr, 3 + 16), 0.0f);
    frame(2.0f);  // countdown 0: the shown value restarts at this frame's value
    EXPECT_EQ(bars->bars[3].shown, 2.0f);
    EXPECT_EQ(bars->bars[3].peak, 5.0f);
    frame(1.0f);
    EXPECT_EQ(bars->bars[3].shown, 2.0f);  // the largest since the refresh
    ZeTimeBarResetPeaks();
    frame(1.5f);
    EXPECT_EQ(bars->bars[3].peak, 0.0f);
    frame(1.0f);
    EXPECT_EQ(bars->bars[3].peak, 1.0f);
}

TEST(TimeBar, StartAndStopAddTheTimeBetweenToTheCurrentHalf) {
    ZeTimeBarInitDefault(nullptr, 0);
    ZeTimeBar* bars = ZeTimeBarDefault();
    auto measure = [] {
        ZeTimeBarStart(nullptr, 2);
        volatile unsigned spin = 0;
        for (unsigned i = 0; i < 100000; ++i) spin = spin + i;
        ZeTimeBarStop(nullptr, 2);
    };
    ZeTimeBarStop(nullptr, 2);  // not started: nothing
    EXPECT_EQ(ZeTimeBarRead(nullptr, 2), 0.0f);
    measure();
    const float first = ZeTimeBarRead(nullptr, 2);
    EXPECT_GT(first, 0.0f);
    ZeTimeBarStop(nullptr, 2);  // stopped already: nothing more
    EXPECT_EQ(ZeTimeBarRead(nullptr, 2), first);
    measure();
    EXPECT_GT(ZeTimeBarRead(nullptr, 2), first);  // added to, not replaced
    EXPECT_EQ(ZeTimeBarRead(nullptr, 2 + ZE_TIMEBAR_COUNT), ZeTimeBarRead(nullptr, 2));  // indices wrap at 16

    // A reset clears both halves and drops a measure under way.
    ZeTimeBarRow rows[ZE_TIMEBAR_COUNT];
    ZeTimeBarAdvance(nullptr, rows);
    EXPECT_GT(bars->bars[2].half[1], 0.0f);
    ZeTimeBarStart(nullptr, 2);
    ZeTimeBarReset(nullptr, 2 + ZE_TIMEBAR_COUNT);
    ZeTimeBarStop(nullptr, 2);
    EXPECT_EQ(bars->bars[2].half[0], 0.0f);
    EXPECT_EQ(bars->bars[2].half[1], 0.0f);
}

}  // namespace
