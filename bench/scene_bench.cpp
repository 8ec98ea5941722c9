// Scene loading and the instance pass on the null Direct3D back end. Goals: parsing and fixing up a
// synthetic scene of about 4 MB (2,000 objects, 8,000 geometries, 10,000 instances) as ".gsc" and as
// ".zep" at no less than a fifth of memcpy's rate on the same bytes (compare bytes_per_second of the
// three benchmarks of one run: every byte is touched about once, so bandwidth is the limit) and at most
// 1.5 instructions a byte (`make bench-instr`); the instance pass over 2,000 instances under 0.5 ms (3%
// of a 60 Hz frame).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_device.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zecamera.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "engine/render/zetexanim.h"
#include "engine/render/zeviewport.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zexscn.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"
#include "support/capture.h"
#include "support/scene_files.h"

namespace {

constexpr int kBufferBytes = 64 << 20;

// objects x parts geometries of 8-vertex strips, instances spread in front of a camera looking along +z.
FixtureScene Synthetic(int objects, int parts, int instances) {
    FixtureScene s;
    s.fieldNames = false;
    s.materials = {{-1, 0, 0, 0}, {-1, 0, 0, 0}, {-1, 0, 0, 0}, {-1, 0, 0, 0}};
    FixtureGeometry g;
    g.kind = 3;
    for (int v = 0; v < 8; ++v)
        g.vertices.push_back({float(v / 2) * 0.25f, float(v % 2), 0.0f, 0, 0, -1, 0xFFFFFFFF, 0, 0});
    for (int i = 0; i < 8; ++i) g.indices.push_back(uint16_t(i));
    for (int o = 0; o < objects; ++o) {
        FixtureObject object;
        for (int p = 0; p < parts; ++p) {
            g.material = (o + p) % 4;
            object.geometries.push_back(g);
        }
        s.objects.push_back(object);
    }
    for (int i = 0; i < instances; ++i) {
        FixtureInstance instance;
        instance.translate[0] = float(i % 50) - 25.0f;
        instance.translate[1] = float(i / 50 % 8) - 4.0f;
        instance.translate[2] = 40.0f + float(i / 400) * 2.0f;
        instance.object = i % objects;
        s.instances.push_back(instance);
    }
    return s;
}

struct Device {
    Device() {
        BenchRenderTierStart(dir.Path().c_str());
        ZeRndrInit(0);
        BenchCameraAlongZ();
        buffer = static_cast<uint8_t*>(ZE_ALLOC(kBufferBytes));
    }
    ~Device() {
        ZeGScnFreeAll();
        ZE_FREE(buffer);
        ZeMtlClearBuckets();
        ZeRndrRelease();
        BenchRenderTierStop();
    }
    ZeGScn* Load(const char* name) {
        uint8_t* top = buffer;
        return ZeGScnLoadScene(&top, buffer + kBufferBytes, name);
    }
    ReportCapture reports;  // keeps the loaders' traces off the console
    TempDir dir;
    uint8_t* buffer = nullptr;
};

const std::string& SyntheticGsc() {
    static const std::string bytes = WriteGsc(Synthetic(2000, 4, 10000)).bytes;
    return bytes;
}
const std::string& SyntheticZep() {
    static const std::string bytes = WriteZep(Synthetic(2000, 4, 10000)).bytes;
    return bytes;
}

void BM_SceneMemcpy4MB(benchmark::State& state) {
    const std::string& bytes = SyntheticGsc();
    std::vector<uint8_t> to(bytes.size());
    for (auto _ : state) {
        std::memcpy(to.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["file_bytes"] = double(bytes.size());
}
BENCHMARK(BM_SceneMemcpy4MB)->Unit(benchmark::kMillisecond);

// Read from the file cache, parsed, fixed up and given its device buffers; freed outside the timing.
// One load before the timing reaches the steady state: the process's first load takes its blocks and
// buffers from memory never used before, which needs no zero fill, so a run of one iteration (as under
// callgrind) would otherwise count less than every later load costs.
void LoadLoop(benchmark::State& state, const std::string& bytes, const char* file, const char* name) {
    Device device;
    device.dir.Write(file, bytes);
    ZeGScnFree(device.Load(name));
    for (auto _ : state) {
        ZeGScn* scene = device.Load(name);
        state.PauseTiming();
        if (!scene || scene->instanceCount != 10000 || scene->objectCount != 2000) {
            for (const std::string& line : device.reports.Lines()) fprintf(stderr, "%s", line.c_str());
            state.SkipWithError("the synthetic scene did not load");
            break;
        }
        ZeGScnFree(scene);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["file_bytes"] = double(bytes.size());
}

void BM_SceneLoadGsc4MB(benchmark::State& state) { LoadLoop(state, SyntheticGsc(), "bench.gsc", "bench.gsc"); }
BENCHMARK(BM_SceneLoadGsc4MB)->Unit(benchmark::kMillisecond);

void BM_SceneReadZep4MB(benchmark::State& state) { LoadLoop(state, SyntheticZep(), "bench.zep", "bench.gsc"); }
BENCHMARK(BM_SceneReadZep4MB)->Unit(benchmark::kMillisecond);

// The same image fixed up from memory: the file's bytes are copied into a fresh 4,096-aligned image
// outside the timing (the fix-up works in place), then parsed, fixed up and given its device buffers.
void BM_SceneFixZep4MB(benchmark::State& state) {
    Device device;
    const std::string& bytes = SyntheticZep();
    auto* block = static_cast<uint8_t*>(ZE_ALLOC(int(bytes.size()) + 4096));
    auto* image = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(block) + 4095) & ~uintptr_t(4095));
    for (auto _ : state) {
        state.PauseTiming();
        std::memcpy(image, bytes.data(), bytes.size());
        auto* scene = static_cast<ZeGScn*>(ZE_ALLOC(int(sizeof(ZeGScn))));
        std::memset(scene, 0, sizeof *scene);
        state.ResumeTiming();
        const int loaded = ZeXScnLoadZepImage(image, int(bytes.size()), "bench.zep", scene);
        state.PauseTiming();
        if (!loaded || scene->instanceCount != 10000 || scene->objectCount != 2000) {
            state.SkipWithError("the synthetic image did not load");
            break;
        }
        ZeGScnFree(scene);
        state.ResumeTiming();
    }
    ZE_FREE(block);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_SceneFixZep4MB)->Unit(benchmark::kMillisecond);

void BM_SceneDrawInstances2000(benchmark::State& state) {
    Device device;
    device.dir.Write("pass.gsc", WriteGsc(Synthetic(2000, 1, 2000)).bytes);
    ZeGScn* scene = device.Load("pass.gsc");
    if (!scene) {
        state.SkipWithError("the scene did not load");
        return;
    }
    for (auto _ : state) {
        ZeRndrBeginFrame(1);
        ZeGScnDrawInstances(scene);
        state.PauseTiming();
        if (ZeMtlQueuedItems(nullptr, nullptr) != 2000) state.SkipWithError("not every instance was queued");
        ZeMtlClearBuckets();
        ZeRndrEndFrame();
        NullD3DClearLog();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_SceneDrawInstances2000)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
