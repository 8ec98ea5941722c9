// The game's frame and start-up, run as `tamoquorvex -headless` runs them: the entry point, the hardware
// start-up and the device created on the null Direct3D back end, the titles level with no data (an empty
// level), then the frame loop. One iteration of BM_HeadlessFrame is one pass of the program's frame loop
// (messages, device check, world step, the five world passes, the 2D pass and the present) once the
// titles settled, timed from one frame's start to the next. BM_StartupToFirstFrame is the time from the
// entry point to the first frame of the titles level. Both run with empty data and user folders of their
// own, made for the process.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/core/zeconsole.h"
#include "engine/core/zeflow.h"
#include "engine/pc/pcapi.h"
#include "engine/pc/zeoptions.h"
#include "engine/render/d3dcore.h"
#include "game/loop/main.h"
#include "game/world/gameflow.h"
#include "platform/paths.h"
#include "support/capture.h"

namespace {

// The frames before the timed ones: the titles' first frames make their menu and its text (the first a
// thousand times a steady frame), so a run that timed them would time the start, not the frame.
constexpr int kSettleFrames = 120;
// The steady frames timed in a run. The title menu waits 30 s (1,800 frames) before it plays its movie
// (which, with no data, reports it missing): the run ends well before, so nothing is logged.
constexpr int kTimedFrames = 1200;

// The options of a headless run with a fixed frame time; no frame limit (the benchmark closes the window).
void SetHeadlessOptions() {
    ZeOptions options;
    ZeOptionsDefaults(&options);
    options.headless = 1;
    options.step = 1.0f / 60.0f;
    ZeOptionsSet(&options);
    GameHooksInstall();
    // Reports of the stand-in layer reach the console as they do in the program, so the line count below
    // sees them too.
    ZeConsoleInstallPlatformHook();
}

void RunProgram() {
    static TempDir folder;  // empty: no data, and the run's user files kept out of the user's own folder
    PlatDataRootSet(folder.Path().c_str());
    PlatUserRootSet(folder.Path().c_str());
    GameFlowReset();
    WorldsReset();
    char program[] = "tamoquorvex";
    char* argv[] = {program, nullptr};
    ZeEntryRun(1, argv, SW_SHOWDEFAULT);
}

int IsStep(const char* step, const char* name) { return step[0] == name[0] && strcmp(step, name) == 0; }

// What the frame loop did while it was timed: console lines written (a quiet frame writes none), frame
// begins (six a frame when every pass runs: five world passes and the 2D pass) and those that failed
// (each skips a pass), and mode starts (the loop left the level's frames); the full-screen passes' pixels
// at the first timed frame and at the end.
struct FrameRun {
    benchmark::State* state;
    int frames;
    int timing;
    int done;
    long lines;
    long begins;
    long failedBegins;
    long modeStarts;
    ZeFramePassPixels pixelsAtStart;
    ZeFramePassPixels pixelsAtEnd;
};

void CountLine(int, const char*, void* user) {
    FrameRun* run = static_cast<FrameRun*>(user);
    if (run->timing) ++run->lines;
}

// Each frame of the loop announces "Frame" before its work: once the titles settled, one benchmark
// iteration per frame, and the window is closed once the benchmark has its iterations.
void FrameStart(const char* step, int, void* user) {
    FrameRun* run = static_cast<FrameRun*>(user);
    if (run->done) return;
    if (IsStep(step, "ModeStart") && run->timing) ++run->modeStarts;
    if (!IsStep(step, "Frame") || ++run->frames <= kSettleFrames) return;
    if (!run->timing) run->pixelsAtStart = *ZeD3DFramePassPixels();
    run->timing = 1;
    if (run->state->KeepRunning()) return;
    run->pixelsAtEnd = *ZeD3DFramePassPixels();
    run->done = 1;
    run->timing = 0;
    SendMessageA(ze_hwnd, WM_CLOSE, 0, 0);
}

int CountBegins(const char* step, int result, void* user) {
    FrameRun* run = static_cast<FrameRun*>(user);
    if (!run->timing || strncmp(step, "Frame", 5) != 0) return result;
    ++run->begins;
    if (!result) ++run->failedBegins;
    return result;
}

void BM_HeadlessFrame(benchmark::State& state) {
    SetHeadlessOptions();
    FrameRun run{&state, 0, 0, 0, 0, 0, 0, 0, {}, {}};
    ZeConsoleListenerSet(CountLine, &run);
    ZeFlowHooksSet(FrameStart, CountBegins, &run);
    RunProgram();
    ZeFlowHooksSet(nullptr, nullptr, nullptr);
    ZeConsoleListenerSet(nullptr, nullptr);
    state.counters["log_lines"] = (double)run.lines;
    state.counters["begins_per_frame"] = benchmark::Counter((double)run.begins, benchmark::Counter::kAvgIterations);
    state.counters["failed_begins"] = (double)run.failedBegins;
    state.counters["mode_starts"] = (double)run.modeStarts;
    // The full-screen passes' pixels per frame in windows of pixels (the back buffer's size).
    const D3DPRESENT_PARAMETERS& window = ZeD3DCoreGet()->presentation;
    const double frames = (double)state.iterations(),
                 windowPixels = (double)window.BackBufferWidth * window.BackBufferHeight;
    auto perWindow = [&](uint64_t ZeFramePassPixels::*count) {
        return frames > 0 && windowPixels > 0
                   ? (double)(run.pixelsAtEnd.*count - run.pixelsAtStart.*count) / frames / windowPixels
                   : 0.0;
    };
    state.counters["windows_shaded"] = perWindow(&ZeFramePassPixels::shaded);
    state.counters["windows_cleared"] = perWindow(&ZeFramePassPixels::cleared);
    state.counters["windows_copied"] = perWindow(&ZeFramePassPixels::copied);
    if (!run.done) {
        state.SkipWithError("the program's frame loop ended before the benchmark had its frames");
    } else if (run.lines || run.failedBegins || run.modeStarts) {
        char why[160];
        snprintf(why, sizeof why, "not the quiet frame of one level: %ld log lines, %ld failed begins, %ld mode starts",
                 run.lines, run.failedBegins, run.modeStarts);
        state.SkipWithError(why);
    }
}
BENCHMARK(BM_HeadlessFrame)->Iterations(kTimedFrames);

// From the entry point to the first frame of the titles level (start-up, window, device, SuperBuffer,
// the level and mode passes), then a quick quit.
std::chrono::steady_clock::time_point s_firstFrame;
int s_seenFrame;

void StopAtFirstFrame(const char* step, int, void*) {
    if (s_seenFrame || !IsStep(step, "Frame")) return;
    s_seenFrame = 1;
    s_firstFrame = std::chrono::steady_clock::now();
    SendMessageA(ze_hwnd, WM_CLOSE, 0, 0);
}

void BM_StartupToFirstFrame(benchmark::State& state) {
    SetHeadlessOptions();
    for (auto _ : state) {
        s_seenFrame = 0;
        ZeFlowHooksSet(StopAtFirstFrame, nullptr, nullptr);
        const auto start = std::chrono::steady_clock::now();
        RunProgram();
        ZeFlowHooksSet(nullptr, nullptr, nullptr);
        state.SetIterationTime(std::chrono::duration<double>(s_firstFrame - start).count());
    }
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
