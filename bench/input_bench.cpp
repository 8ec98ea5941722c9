// The frame's pad read: one keyboard poll and both players' pad fills, with player 1 on a pad and
// player 2 on the keyboard.
#include <benchmark/benchmark.h>

#include "engine/pc/d3dinput.h"
#include "platform/backend.h"
#include "platform/input/input_null.h"

// Input state is set once, before the loop, so each timed pass reads the same held stick, button
// and keys; the maps and the null back end are global, so they are put back at the end.
static void BM_PadReadPerFrame(benchmark::State& state) {
    PlatBackEndSelect(PLAT_INPUT, "null");
    PlatInputNullReset();
    PlatInputNullPadPlug(0, DI8DEVTYPE_GAMEPAD);
    ZeInputCreate(nullptr, nullptr);
    for (int entry = 0; entry < 8; ++entry) ZeControlMaps[0].code[entry] = ZE_CONTROL_CONTROLLER0 + entry;
    // The remaining entries take hat codes counted from zero: entry 8 gets ZE_CONTROL_HAT + 0,
    // entry 9 gets + 1.
    for (int entry = 8; entry < ZE_CONTROL_MAP_ENTRIES; ++entry)
        ZeControlMaps[0].code[entry] = ZE_CONTROL_CONTROLLER0 + ZE_CONTROL_HAT + (entry - 8);
    PlatInputNullPadState(0)->lX = 60000;
    PlatInputNullPadState(0)->rgbButtons[2] = 0x80;
    PlatInputNullKeySet(203, 1);
    PlatInputNullKeySet(73, 1);
    ZePad* pads[2] = {ZePadSetup(0, 0), ZePadSetup(1, 0)};
    for (auto _ : state) {
        ZePadRead(1, 1, 0);
        // Keeps the compiler from discarding the pad results as unused.
        benchmark::DoNotOptimize(pads[0]->buttons);
        benchmark::DoNotOptimize(pads[1]->buttons);
    }
    ZeInputRelease();
    ZeControlMaps[0] = ZeControlMapDefaults[0];
    PlatInputNullReset();
}
BENCHMARK(BM_PadReadPerFrame);

BENCHMARK_MAIN();
