// Millisecond timer and the frame-time step.
#pragma once

#include <cstdint>

// A millisecond counter from an arbitrary start; it wraps after 49.7 days.
uint32_t ZeTimerMs();
// The milliseconds since an earlier ZeTimerMs value, correct across the counter's wrap.
uint32_t ZeTimerElapsedMs(uint32_t earlier);

// The next frame time in seconds: the real time since the previous call, at most upperLimit.
// The first call, and a call when no measurable time has passed, return previousFrameTime.
// With a fixed step set, every call returns that step (headless runs and tests).
float ZeFrameTimeNext(float previousFrameTime, float upperLimit);
// Sets a fixed frame step in seconds; 0 returns to measured time.
void ZeFrameTimeFixedSet(float seconds);
// The game's clock: the sum of the frame times ZeFrameTimeNext has returned, in whole milliseconds. It
// runs with the frames, faster or slower than real time, and never goes back.
uint64_t ZeFrameClockMs();
