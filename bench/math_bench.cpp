// Hot paths of the math and random modules: the affine matrix product and the random float.
#include <benchmark/benchmark.h>

#include "engine/core/zemath.h"
#include "engine/core/zerand.h"

static void BM_ZeMtxMul(benchmark::State& state) {
    const int angles[3] = {0x1234, 0x5678, 0x9ABC};
    ZeMtx a, b, out;
    ZeMtxFromAngles(&a, angles);
    ZeMtxFromAngles(&b, angles);
    const ZeVec3 t = {1, 2, 3};
    ZeMtxTranslate(&a, &t);
    for (auto _ : state) {
        benchmark::DoNotOptimize(&a);
        benchmark::DoNotOptimize(&b);
        ZeMtxMul(&out, &a, &b);
        benchmark::DoNotOptimize(&out);
    }
}
BENCHMARK(BM_ZeMtxMul);

static void BM_ZeRandFloat(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ZeRandFloat());
}
BENCHMARK(BM_ZeRandFloat);

BENCHMARK_MAIN();
