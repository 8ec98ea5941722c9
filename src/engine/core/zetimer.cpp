/*
 * Gives each frame its time step, fixed or measured from the performance counter, and sums the
 * returned steps into a clock that advances only through ZeFrameTimeNext.
 */
#include "engine/core/zetimer.h"

#include "platform/threads.h"

namespace {
int64_t s_lastCount;
bool s_haveLast;
float s_fixedStep;
double s_clockSeconds;  // the frame times handed out so far

float MeasuredFrameTime(float previousFrameTime, float upperLimit) {
    int64_t now = 0, frequency = 1;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    if (!s_haveLast) {
        s_haveLast = true;
        s_lastCount = now;
        return previousFrameTime;
    }
    int64_t elapsed = now - s_lastCount;
    s_lastCount = now;
    if (elapsed <= 0) return previousFrameTime;
    float seconds = static_cast<float>(static_cast<double>(elapsed) / static_cast<double>(frequency));
    // Time above the limit is dropped, since s_lastCount has already moved on: with a limit of
    // 0.1, a 2 second stall yields 0.1.
    return seconds > upperLimit ? upperLimit : seconds;
}
}  // namespace

uint32_t ZeTimerMs() { return GetTickCount(); }

// Unsigned subtraction carries across the wrap: from 0xFFFFFFF0 to 0x10 gives 32.
uint32_t ZeTimerElapsedMs(uint32_t earlier) { return ZeTimerMs() - earlier; }

float ZeFrameTimeNext(float previousFrameTime, float upperLimit) {
    const float seconds = s_fixedStep > 0.0f ? s_fixedStep : MeasuredFrameTime(previousFrameTime, upperLimit);
    s_clockSeconds += seconds;
    return seconds;
}

void ZeFrameTimeFixedSet(float seconds) { s_fixedStep = seconds > 0.0f ? seconds : 0.0f; }

// Truncates the running total, not each step, so fractions carry over: two 16.6 ms steps read 16,
// then 33.
uint64_t ZeFrameClockMs() { return static_cast<uint64_t>(s_clockSeconds * 1000.0); }
