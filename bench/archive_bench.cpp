// Unpacking, archive member loads and text parsing, in bytes per second of output.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/rnc.h"
#include "support/rnc_pack.h"

namespace {

// A few megabytes of mixed data: settings-like text, binary records of floats and small ints, and noise.
std::string MixedData(size_t size) {
    std::mt19937 random(11);
    std::string data;
    const char* words[] = {"scale=1.25 ", "fog=new ", "\"stuff\\general.par\" ", "character_start\r\n",
                           "anim \"walk\" 0.5, 12\r\n", "; comment line\r\n", "colour=255,128,64\r\n"};
    while (data.size() < size) {
        int kind = int(random() % 10);
        if (kind < 5) {
            data += words[random() % 7];
        } else if (kind < 9) {
            for (int i = 0; i < 16; ++i) {
                float f = float(random() % 1000) * 0.25f;
                data.append(reinterpret_cast<const char*>(&f), 4);
                uint16_t s = uint16_t(random() % 64);
                data.append(reinterpret_cast<const char*>(&s), 2);
            }
        } else {
            for (int i = 0; i < 64; ++i) data += char(random());
        }
    }
    data.resize(size);
    return data;
}

void BM_RncUnpack(benchmark::State& state) {
    static const std::string data = MixedData(4 << 20);
    static const std::string image = RncPack(data);
    std::vector<char> out(data.size());
    for (auto _ : state) {
        int n = ZeRncUnpack(image.data(), int(image.size()), out.data(), int(out.size()));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
    state.counters["ratio"] = double(image.size()) / double(data.size());
}
BENCHMARK(BM_RncUnpack)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
