// The editor toolkit on the null Direct3D back end, with the solid test font at the editors' size: the draw
// and the input step of a 40-row page of 15-character labels, the text measure, HSV to RGB, the colour
// field's draw and a ramp's export. An editor frame is a level frame plus the overlay: a chooser, an
// options window and a page of about 40 rows should stay near 320,000 instructions (25 µs at 12,500 a
// µs), under a tenth of the frame's 334 µs budget. Targets in bench/instr_targets.txt.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "editors/toolkit/edui.h"
#include "editors/toolkit/eduicolour.h"
#include "engine/core/zeconsole.h"
#include "engine/pc/zepad.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/ze2d.h"
#include "engine/render/zefont.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetex.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"
#include "support/font_file.h"

namespace {

constexpr int kRows = 40;

struct EditorScreen {
    EditorScreen() {
        ZeConsoleEchoSet(0);
        PlatBackEndSelect(PLAT_D3D, "null");
        NullD3DResetScript();
        ZeD3DCoreInit();
        ZeMtlInit();
        ZeTexInit();
        ZeFontInit(nullptr, nullptr);
        ZedxFw_BeginScene(1);
        const SolidFont solid = BuildSolidFont(24);
        font = ZeFontFromMemory(solid.fnt.data(), int(solid.fnt.size()), solid.dds.data(), int(solid.dds.size()));
        ZeFontSet(font);
        ZeFontSetSize(12.0f, 12.0f);
        EdUiReset();
    }
    ~EditorScreen() {
        ZeRndr2DFlush();
        d3dEndScene();
        ZeFontResetPrintState();
        ZeFontFree(font);
        ZeRndr2DReleaseBuffer();
        ZeTexReleaseAll();
        ZeD3DCoreRelease();
    }
    // A page as tall as its rows, each a button with a 15-character label.
    EdUiWindow* Page() {
        EdUiWindow* page = EdUiWindowNew(70, 70, 200, (kRows + 1) * 8, font, nullptr, "Particle Type");
        for (int row = 0; row < kRows; ++row) {
            char label[16];
            snprintf(label, sizeof label, "Emitter Row %03d", row);
            EdUiAddItem(page, EdUiItemNew(row, EdUiStandardColours, 0, 0, nullptr, label));
        }
        return page;
    }
    ZeFont* font = nullptr;
};

// Empties the 2D store outside the measurement when it nears its batch capacity.
void FlushWhenFull(benchmark::State& state, int batchesNext) {
    if (ZeRndr2DBatchCount() + batchesNext < ZE_2D_BATCHES) return;
    state.PauseTiming();
    ZeRndr2DFlush();
    NullD3DClearLog();
    state.ResumeTiming();
}

void BM_EdUiDrawPage40Rows(benchmark::State& state) {
    EditorScreen screen;
    EdUiWindow* page = screen.Page();
    for (auto _ : state) {
        FlushWhenFull(state, kRows * 16 + 4);
        EdUiDraw(page);
    }
    EdUiDelete(page);
    state.counters["rows"] = kRows;
}
BENCHMARK(BM_EdUiDrawPage40Rows);

void BM_EdUiUpdatePage40Rows(benchmark::State& state) {
    EditorScreen screen;
    EdUiWindow* page = screen.Page();
    EdUiDraw(page);
    ZeRndr2DFlush();
    // Down held: the focus walks the page with its repeat, wrapping back to the top at the end.
    ZePad pad{};
    for (uint8_t& byte : pad.analog) byte = 128;
    pad.buttons = ZE_PAD_DOWN;
    for (auto _ : state) {
        EdUiUpdate(page, 1.0f / 60.0f, &pad);
        if (page->current == page->last) page->current = page->top = page->first;
    }
    EdUiDelete(page);
}
BENCHMARK(BM_EdUiUpdatePage40Rows);

void BM_ZeFontTextExtent(benchmark::State& state) {
    EditorScreen screen;
    const char* text = "Emitter Row 012 #0x80ff0000#Rate\tLife 1.500";
    int characters = 0;
    for (const char* p = text; *p; ++p) ++characters;
    for (auto _ : state) benchmark::DoNotOptimize(ZeFontTextExtent(text));
    state.counters["characters"] = characters;
}
BENCHMARK(BM_ZeFontTextExtent);

void BM_EdUiHsvToRgb(benchmark::State& state) {
    float h = 0.0f, r, g, b;
    for (auto _ : state) {
        EdUiHsvToRgb(h, 0.75f, 0.5f, &r, &g, &b);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(g);
        benchmark::DoNotOptimize(b);
        h = h < 359.0f ? h + 7.0f : 0.0f;
    }
}
BENCHMARK(BM_EdUiHsvToRgb);

void BM_EdUiColourFieldDraw(benchmark::State& state) {
    EditorScreen screen;
    EdUiColourField* field = EdUiColourFieldNew(0, EdUiStandardColours, nullptr, nullptr);
    for (auto _ : state) {
        FlushWhenFull(state, 16);
        EdUiDrawItem(field, 80, 110, 160, 1);
    }
    EdUiItemFree(nullptr, field);
}
BENCHMARK(BM_EdUiColourFieldDraw);

void BM_EdUiRampExport8Keys(benchmark::State& state) {
    EditorScreen screen;
    EdUiRamp* ramp = EdUiRampItemNew(0, EdUiStandardColours, nullptr, "Colour Grad");
    for (int key = 0; key < 8; ++key) EdUiRampInsertKey(ramp, key / 7.0f, key * 45.0f, 0.8f, 0.9f);
    EdUiRampExportRecord records[8];
    for (auto _ : state) {
        benchmark::DoNotOptimize(EdUiRampExport(ramp, records, 8));
        benchmark::ClobberMemory();
    }
    EdUiRampFree(nullptr, ramp);
    state.counters["keys"] = 8;
}
BENCHMARK(BM_EdUiRampExport8Keys);

}  // namespace

BENCHMARK_MAIN();
