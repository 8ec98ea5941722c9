// The 2D layer and on-screen text on the null Direct3D back end: a full 2D store (10,000 vertices as
// 2,500 rectangles) added and flushed (goal under 0.4 ms), and a 40-character ZeTextPrint whose glyphs
// are already in the atlas (goal under 4 microseconds; a menu prints about 100 lines).
#include <benchmark/benchmark.h>

#include "bench_device.h"
#include "engine/core/zeconsole.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/ze2d.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetex.h"
#include "engine/render/zetext.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"

namespace {


void BM_2DFullStoreAddAndFlush(benchmark::State& state) {
    BenchNull2D render;
    const uint32_t colours[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80FFFFFFu};
    for (auto _ : state) {
        for (int i = 0; i < ZE_2D_VERTICES / 4; ++i)
            ZeRndrRect2d((i & 63) * 160, (i >> 6) * 90, 160, 90, colours, nullptr);
        ZeRndr2DFlush();
        NullD3DClearLog();
    }
}
BENCHMARK(BM_2DFullStoreAddAndFlush)->Unit(benchmark::kMicrosecond);

void BM_ZeTextPrint40Cached(benchmark::State& state) {
    BenchNull2D render;
    const char* line = "Press START to continue: 0123456789 ABCD";
    ZeTextPrint(line, -0.9f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, ZE_TEXT_LEFT, 255, 255, 255, 128);
    ZeRndr2DFlush();
    int printed = 0;
    for (auto _ : state) {
        ZeTextPrint(line, -0.9f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, ZE_TEXT_LEFT, 255, 255, 255, 128);
        if (++printed == 30) {
            // The store holds about 40 such lines; empty it outside the measurement.
            state.PauseTiming();
            ZeRndr2DFlush();
            NullD3DClearLog();
            printed = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_ZeTextPrint40Cached);

}  // namespace

BENCHMARK_MAIN();
