// The debris system's paths, their goals in instructions: a Normal birth 300, a Radial one 450; a live
// particle drawn 200; a particle list parsed at 10 a byte; a busy frame's debris (64 placed emitters near
// 2,000 live particles, 100 births, the update and both draw lists) 600,000. The headless frame's 334 us
// are about 4.2 million instructions, of which that busy debris frame takes 14 %; a 500 KB list costs
// 5 million of a 50 ms level load.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "actors/debris/debris.h"
#include "actors/debris/debrisdraw.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/debristime.h"
#include "actors/debris/particlelist.h"
#include "editors/particles/particlelistwrite.h"
#include "bench_device.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/render/zerndr.h"
#include "support/capture.h"
#include "support/images.h"
#include "support/ptl_file.h"

namespace {

constexpr size_t kTableBytes = 8u << 20;

// The null device with the particle page, the debris tables set up once per benchmark, and their state
// kept so that a benchmark puts them back between its rounds.
struct Debris {
    Debris() {
        ZeConsoleEchoSet(0);
        ZeTraceFilterSet("(no trace)");
        dir.Write("stuff/particle.dds", BuildDds(256, 256, 1, "A8R8G8B8", false, std::string(256 * 256 * 4, '\xff')));
        BenchRenderTierStart(dir.Path().c_str());
        BenchCameraAlongZ();
        memory.assign(kTableBytes, 0);
        uint8_t* cursor = memory.data();
        DebrisSetupBuffers(&cursor, &cursor, memory.data() + memory.size(), "stuff\\particle.pnt", 2048, 256, 512);
        ParticleListsReset();
        DebrisCameraPosition = nullptr;
    }
    ~Debris() {
        DebrisDrawReset();
        DebrisPcRelease();
        BenchRenderTierStop();
    }
    // Loads the types as the General list. -> the index of the first.
    static int Load(const std::vector<PtlType>& types) {
        PtlDescription d;
        d.types = types;
        const PtlFile file = PtlWrite(d);
        ParticleListLoadMemory(reinterpret_cast<const uint8_t*>(file.bytes.data()), int(file.bytes.size()), "bench.ptl",
                               PARTICLE_LIST_GENERAL, nullptr);
        return DebrisTypeFind(types[0].name.c_str());
    }
    // Keeps the tables' state now; Restore puts it back.
    void Keep() {
        kept = memory;
        tables.assign(reinterpret_cast<const uint8_t*>(&DebrisSys),
                      reinterpret_cast<const uint8_t*>(&DebrisSys) + offsetof(DebrisTables, lock));
        std::memcpy(static_cast<void*>(&lists), &ParticleListState, sizeof lists);
    }
    void Restore() {
        std::memcpy(memory.data(), kept.data(), memory.size());
        std::memcpy(static_cast<void*>(&DebrisSys), tables.data(), tables.size());
        std::memcpy(static_cast<void*>(&ParticleListState), &lists, sizeof lists);
        DebrisDrawReset();
    }

    ReportCapture reports;
    TempDir dir;
    std::vector<uint8_t> memory, kept, tables;
    ParticleLists lists{};
};

// A long-lived type that never emits on its own timer (the benchmarks emit counts).
PtlType Steady(const char* name, uint8_t shape) {
    PtlType type = PtlSparkType(name);
    type.emitShape = shape;
    type.life = 30.0f;
    type.onTime = 1.0f;
    type.offTime = 0.0f;
    type.rate = 60;
    return type;
}

void Births(benchmark::State& state, uint8_t shape) {
    Debris debris;
    const int type = Debris::Load({Steady("births", shape)});
    debris.Keep();
    const ZeVec3 at = {0.0f, 0.0f, 10.0f};
    int round = 0;
    for (auto _ : state) {
        if (++round % 16 == 0) {
            state.PauseTiming();
            debris.Restore();
            state.ResumeTiming();
        }
        DebrisEmitCount(type, &at, 64, nullptr, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}

void BM_DebrisBirthsNormal(benchmark::State& state) { Births(state, 0); }
BENCHMARK(BM_DebrisBirthsNormal)->Unit(benchmark::kMicrosecond);
void BM_DebrisBirthsRadial(benchmark::State& state) { Births(state, 6); }
BENCHMARK(BM_DebrisBirthsRadial)->Unit(benchmark::kMicrosecond);

// 1,980 live particles in 20 one-off emitters, drawn by both lists of the main pass.
void BM_DebrisDrawLive(benchmark::State& state) {
    Debris debris;
    const int type = Debris::Load({Steady("drawn", 0)});
    for (int i = 0; i < 20; ++i) {
        const ZeVec3 at = {float(i % 5) - 2.0f, float(i / 5), 10.0f};
        DebrisEmitCount(type, &at, 99, nullptr, nullptr);
    }
    DebrisUpdate(0);
    for (auto _ : state) {
        DebrisDrawList(nullptr, 1);
        DebrisDrawList(nullptr, 0);
        state.PauseTiming();
        DebrisDrawReset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1980);
}
BENCHMARK(BM_DebrisDrawLive)->Unit(benchmark::kMicrosecond);

// A level list of 64 types and 256 placements, parsed into the tables as they were before it.
void BM_DebrisListParse(benchmark::State& state) {
    Debris debris;
    debris.Keep();
    PtlDescription d;
    for (int i = 0; i < 64; ++i) d.types.push_back(Steady(("type" + std::to_string(i)).c_str(), uint8_t(i % 13)));
    d.withPlacements = true;
    for (int i = 0; i < 256; ++i) {
        PtlPlacement p;
        p.type = "type" + std::to_string(i % 64);
        p.position[0] = float(i);
        d.placements.push_back(p);
    }
    const PtlFile file = PtlWrite(d);
    for (auto _ : state) {
        state.PauseTiming();
        debris.Restore();
        state.ResumeTiming();
        benchmark::DoNotOptimize(ParticleListLoadMemory(reinterpret_cast<const uint8_t*>(file.bytes.data()),
                                                        int(file.bytes.size()), "bench.ptl", PARTICLE_LIST_LEVEL,
                                                        nullptr));
    }
    state.counters["file_bytes"] = double(file.bytes.size());
    state.SetBytesProcessed(state.iterations() * int64_t(file.bytes.size()));
}
BENCHMARK(BM_DebrisListParse)->Unit(benchmark::kMicrosecond);

// The editor's save of a full level list: 511 types and 512 placements (about 540 KB) encoded from the
// tables, once per save.
void BM_ParticleListEncode(benchmark::State& state) {
    Debris debris;
    PtlDescription d;
    for (int i = 0; i < 511; ++i) d.types.push_back(Steady(("type" + std::to_string(i)).c_str(), uint8_t(i % 13)));
    d.withPlacements = true;
    for (int i = 0; i < 512; ++i) {
        PtlPlacement p;
        p.type = "type" + std::to_string(i % 511);
        p.position[0] = float(i);
        d.placements.push_back(p);
    }
    const PtlFile file = PtlWrite(d);
    const int slot = ParticleListLoadMemory(reinterpret_cast<const uint8_t*>(file.bytes.data()), int(file.bytes.size()),
                                            "bench.ptl", PARTICLE_LIST_LEVEL, nullptr);
    const int size = ParticleListEncode(PARTICLE_LIST_LEVEL, slot, nullptr, 0);
    std::vector<uint8_t> bytes(size_t(size > 0 ? size : 1));
    for (auto _ : state) benchmark::DoNotOptimize(ParticleListEncode(PARTICLE_LIST_LEVEL, slot, bytes.data(), size));
    state.counters["file_bytes"] = double(size);
    state.SetBytesProcessed(state.iterations() * int64_t(size));
}
BENCHMARK(BM_ParticleListEncode)->Unit(benchmark::kMicrosecond);

// The busy frame: 64 placed fountains of 30 particles a second living 1 s (near 2,000 live), 100 births
// of a one-off burst, the update and both draw lists of the main pass.
void BM_DebrisBusyFrame(benchmark::State& state) {
    Debris debris;
    PtlType fountain = PtlSparkType("fountain");
    fountain.onTime = 1.0f;
    fountain.offTime = 0.0f;
    PtlDescription d;
    d.types = {fountain, Steady("burst", 0)};
    d.withPlacements = true;
    for (int i = 0; i < 64; ++i) {
        PtlPlacement p;
        p.type = "fountain";
        p.position[0] = float(i % 8) - 4.0f;
        p.position[1] = float(i / 8) - 4.0f;
        p.position[2] = 20.0f;
        d.placements.push_back(p);
    }
    const PtlFile file = PtlWrite(d);
    const int slot = ParticleListLoadMemory(reinterpret_cast<const uint8_t*>(file.bytes.data()), int(file.bytes.size()),
                                            "bench.ptl", PARTICLE_LIST_LEVEL, nullptr);
    ParticleListStart(slot);
    const int burst = DebrisTypeFindInSlot("burst", slot);
    for (int frame = 0; frame < 90; ++frame) DebrisUpdate(0);  // past a particle's life: a steady state
    debris.Keep();
    const ZeVec3 at = {0.0f, 0.0f, 15.0f};
    int round = 0;
    for (auto _ : state) {
        if (++round % 16 == 0) {
            state.PauseTiming();
            debris.Restore();
            state.ResumeTiming();
        }
        DebrisEmitCount(burst, &at, 50, nullptr, nullptr);
        DebrisEmitCount(burst, &at, 50, nullptr, nullptr);
        DebrisUpdate(0);
        DebrisDrawList(nullptr, 1);
        DebrisDrawList(nullptr, 0);
        state.PauseTiming();
        DebrisDrawReset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DebrisBusyFrame)->Unit(benchmark::kMicrosecond);

// The kill volumes of a frame (KillVolumesCheck's debris work): 64 damaging placed emitters near the
// camera, half with 8 collision spheres, half with a torus; the two sets refreshed, then both tests for
// two players standing clear of them. Goal 20,000 instructions.
void BM_KillVolumesCheck64(benchmark::State& state) {
    Debris debris;
    PtlType spheres = Steady("spheres", 0);
    spheres.spheres = 8;
    spheres.damageFlags = 1;
    spheres.collision[0] = {0.0f, 0.5f};
    spheres.collision[1] = {1.0f, 0.5f};
    PtlType ring = Steady("ring", 0);
    ring.damageFlags = 1;
    ring.torusLife = 1000.0f;
    ring.torusMajor = 2.0f;
    ring.torusMinor = 0.3f;
    const int first = Debris::Load({spheres, ring});
    for (int i = 0; i < 64; ++i) {
        int32_t handle = -1;
        DebrisEmitterCreate(&handle, first + (i & 1), float(i % 8) * 4.0f, 0.0f, float(i / 8) * 4.0f + 10.0f);
    }
    for (int frame = 0; frame < 60; ++frame) DebrisUpdate(0);  // the spheres take their births
    const float camera[3] = {14.0f, 2.0f, 0.0f};
    const float players[2][3] = {{14.0f, 0.0f, 2.0f}, {-20.0f, 0.0f, 0.0f}};
    int hits = 0;
    for (auto _ : state) {
        DebrisKillVolumesRefresh(camera, 50.0f);
        for (const auto& at : players) {
            hits += DebrisKillVolumeTest(at, 0, 0.5f) != -1;
            hits += DebrisKillVolumeTest2(at, 0, 0.5f) != -1;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["sphere rows"] = DebrisSys.hitTestRows;
    state.counters["torus rows"] = DebrisSys.torusRows;
}
BENCHMARK(BM_KillVolumesCheck64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
