// The game's frame and start-up: one headless frame of an empty level (the whole GameUpdate and
// GameRender path with the services that are not built yet), and the time from the entry point to the
// first frame of the titles level.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/zeflow.h"
#include "engine/pc/pcapi.h"
#include "engine/pc/zeoptions.h"
#include "game/gameflow.h"
#include "game/main.h"
#include "platform/backend.h"

static void EmptyTitlesLevel() {
    GameFlowReset();
    WorldsReset();
    LevelTableAreasFill();
    CurrentLevel = LEVEL_TITLES;
    CurrentLevelInfo = LevelInfoGet(LEVEL_TITLES);
    WorldSetLevel(WorldInfo, LEVEL_TITLES);
    ScreenFade = -0.1f;
}

static int AllBeginsSucceed(const char*, int, void*) { return 1; }

// As the program runs today: the render queue cannot begin a frame yet, so the passes that depend on
// a frame are skipped.
static void BM_HeadlessFrame(benchmark::State& state) {
    EmptyTitlesLevel();
    for (auto _ : state) {
        GameUpdate();
        GameRender();
    }
}
BENCHMARK(BM_HeadlessFrame);

// Every frame begin succeeding: all five render frames run their steps.
static void BM_HeadlessFrameAllPasses(benchmark::State& state) {
    EmptyTitlesLevel();
    ZeFlowHooksSet(nullptr, AllBeginsSucceed, nullptr);
    for (auto _ : state) {
        GameUpdate();
        GameRender();
    }
    ZeFlowHooksSet(nullptr, nullptr, nullptr);
}
BENCHMARK(BM_HeadlessFrameAllPasses);

// From the entry point to the first frame of the titles level (start-up, window, SuperBuffer, the
// level and mode passes), then a quick quit.
static std::chrono::steady_clock::time_point s_firstFrame;
static int s_seenFrame;

static void StopAtFirstFrame(const char* step, int, void*) {
    if (s_seenFrame || step[0] != 'F' || std::string_view(step) != "Frame") return;
    s_seenFrame = 1;
    s_firstFrame = std::chrono::steady_clock::now();
    SendMessageA(ze_hwnd, WM_CLOSE, 0, 0);
}

static void BM_StartupToFirstFrame(benchmark::State& state) {
    ZeOptions options;
    ZeOptionsDefaults(&options);
    options.headless = 1;
    options.step = 1.0f / 60.0f;
    ZeOptionsSet(&options);
    ZeEntryGameMainSet(GameMain);
    char program[] = "tamoquorvex";
    char* argv[] = {program, nullptr};
    for (auto _ : state) {
        GameFlowReset();
        WorldsReset();
        s_seenFrame = 0;
        ZeFlowHooksSet(StopAtFirstFrame, nullptr, nullptr);
        const auto start = std::chrono::steady_clock::now();
        ZeEntryRun(1, argv, SW_SHOWDEFAULT);
        ZeFlowHooksSet(nullptr, nullptr, nullptr);
        state.SetIterationTime(std::chrono::duration<double>(s_firstFrame - start).count());
    }
}
BENCHMARK(BM_StartupToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
