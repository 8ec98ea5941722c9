// The menus' per-frame costs: the interface's update of a 24-item wrapping menu with a direction held, the
// development menu's update and draw (20 items printed) on the null device, one pass of the controls
// screen (input, step and draw), and the bindings file's reader per byte.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/zeconsole.h"
#include "engine/pc/d3dinput.h"
#include "engine/pc/zepad.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/ze2d.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetex.h"
#include "engine/render/zetext.h"
#include "frontend/menus/controlsetup.h"
#include "frontend/menus/menus.h"
#include "game/world/gameflow.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"
#include "platform/input/input_null.h"
#include "support/controls_text.h"

namespace {

struct NullRender {
    NullRender() {
        ZeConsoleEchoSet(0);
        PlatBackEndSelect(PLAT_D3D, "null");
        NullD3DResetScript();

        ZeD3DCoreInit();
        ZeMtlInit();
        ZeTexInit();
        ZeFontInit(nullptr, nullptr);
        ZedxFw_BeginScene(1);
    }
    ~NullRender() {
        ZeRndr2DFlush();
        ZeTextFontRelease();
        ZeRndr2DReleaseBuffer();
        ZeTexReleaseAll();
        ZeD3DCoreRelease();

    }
};

void TwentyFourItems(GameMenuLevel* level) {
    for (int i = 0; i < 24; ++i) GameMenuPrintItem(level, "item", GameMenuAlpha);
}

void BM_MenuUpdateHeldDirection(benchmark::State& state) {
    ZeConsoleEchoSet(0);
    GameFlowReset();
    GameMenuInterfaceReset();
    static const GameMenuDef row = {40, nullptr, TwentyFourItems, nullptr, nullptr, -1, -1, 1};
    GameMenuInit(&row, 1, 0, nullptr, 1);
    GameMenuPush(40, -1);
    for (auto _ : state)
        benchmark::DoNotOptimize(GameMenuUpdate(nullptr, ZE_PAD_DOWN, 0, 0, 0, 1.0f / 60.0f, ZE_PAD_CROSS,
                                                ZE_PAD_TRIANGLE, ZE_PAD_SQUARE, ZE_PAD_CIRCLE));
    GameMenuReset();
    GameMenuInterfaceReset();
}
BENCHMARK(BM_MenuUpdateHeldDirection);

// A paused frame's menu: the development menu's update and its draw of 20 items; the printer's share is
// the second benchmark's figure.
void DevelopmentMenuFrame(benchmark::State& state, bool print) {
    NullRender render;
    GameFlowReset();
    GameMenuStartup();
    GameMenuPush(MENU_ID_DEVELOPMENT, -1);
    ZeTextSetSwitch(print ? 1 : 0);
    // The glyphs go into the text font's atlas at their first print, once a run.
    GameMenuDraw(0);
    ZeRndr2DFlush();
    for (auto _ : state) {
        GameMenuUpdate(nullptr, 0, 0, 0, 0, 1.0f / 60.0f, ZE_PAD_CROSS, ZE_PAD_TRIANGLE, ZE_PAD_SQUARE, ZE_PAD_CIRCLE);
        GameMenuDraw(0);
        state.PauseTiming();
        ZeRndr2DFlush();
        state.ResumeTiming();
    }
    ZeTextSetSwitch(1);
    GameMenuReset();
    GameMenuInterfaceReset();
}
void BM_DevelopmentMenuFrame(benchmark::State& state) { DevelopmentMenuFrame(state, true); }
BENCHMARK(BM_DevelopmentMenuFrame);
void BM_DevelopmentMenuFrameNoPrint(benchmark::State& state) { DevelopmentMenuFrame(state, false); }
BENCHMARK(BM_DevelopmentMenuFrameNoPrint);

void BM_ControlsScreenPass(benchmark::State& state) {
    NullRender render;
    PlatBackEndSelect(PLAT_INPUT, "null");
    PlatInputNullReset();
    ZeInputCreate(nullptr, nullptr);
    ZePadSetup(0, 0);
    ZeInputKeyboardPoll();
    ControlScreen screen;
    ControlSetupEnter(&screen, 0);
    ControlSetupDraw(&screen);
    ZeRndr2DFlush();
    for (auto _ : state) {
        ControlSetupInput(&screen);
        ControlSetupStep(&screen, 16);
        ControlSetupDraw(&screen);
        state.PauseTiming();
        ZeRndr2DFlush();
        state.ResumeTiming();
    }
    ControlSetupLeave(&screen);
    ZeInputRelease();
    PlatInputNullReset();
    ZeControlMaps[0] = ZeControlMapDefaults[0];
    ZeControlMaps[1] = ZeControlMapDefaults[1];
}
BENCHMARK(BM_ControlsScreenPass);

void BM_ControlsFileRead(benchmark::State& state) {
    ControlsCodes codes = ControlsCodesFilled(203);
    codes[1][3] = 539;
    const std::string text = ControlsTextWrite(codes).text;
    ZeControlMap maps[2];
    for (auto _ : state)
        benchmark::DoNotOptimize(ControlMapsParse(text.data(), static_cast<int>(text.size()), maps, nullptr, 0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ControlsFileRead);

}  // namespace

BENCHMARK_MAIN();
