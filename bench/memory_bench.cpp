// The debug allocator's cost per allocation: a guarded, listed block taken and given back.
#include <benchmark/benchmark.h>

#include "engine/core/zemem.h"

static void BM_MemAllocFree64(benchmark::State& state) {
    for (auto _ : state) {
        void* block = ZeMemAlloc(64, __FILE__, __LINE__);
        // The block is handed over as a value: under AddressSanitizer at -O2 and above, GCC 12 turns the
        // library's read-write form of DoNotOptimize on this pointer into a garbage address for the free.
        benchmark::DoNotOptimize(static_cast<const void*>(block));
        ZeMemFree(block, __FILE__, __LINE__);
    }
}
BENCHMARK(BM_MemAllocFree64)->Repetitions(9)->ReportAggregatesOnly(true);

// The same pair with other blocks live, so the list links touch their neighbours.
static void BM_MemAllocFree64WithLiveBlocks(benchmark::State& state) {
    void* live[64];
    for (void*& block : live) block = ZeMemAlloc(64, __FILE__, __LINE__);
    for (auto _ : state) {
        void* block = ZeMemAlloc(64, __FILE__, __LINE__);
        benchmark::DoNotOptimize(static_cast<const void*>(block));
        ZeMemFree(block, __FILE__, __LINE__);
    }
    for (void* block : live) ZeMemFree(block, __FILE__, __LINE__);
}
BENCHMARK(BM_MemAllocFree64WithLiveBlocks)->Repetitions(9)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
