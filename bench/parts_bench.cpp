// The parts' per-frame paths and the PART file read, their goals at 12,500 instructions a microsecond: the
// update of a flying part with no impact due 0.2 us; one impact prediction over the test floor 3 us; the
// draw of a part with a model 0.12 us; an idle PART emitter's update 0.05 us; a PART file read 60
// instructions a byte; a PART file's encode for a save 20 instructions a byte (3,820 bytes: 6 us once a
// save). The busiest effects frame (32 parts moving, 16 predicting, all drawn, 32 emitters)
// then takes about 60 us of the 334 us headless frame; the read runs once in a 50 ms level load.
#include <benchmark/benchmark.h>

#include <cstring>

#include "actors/parts/partemit.h"
#include "actors/parts/partfile.h"
#include "actors/parts/partmotion.h"
#include "actors/parts/parts.h"
#include "actors/parts/partservices.h"
#include "actors/parts/parttypes.h"
#include "bench_device.h"
#include "editors/parts/partfilewrite.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/render/zerndr.h"
#include "game/terrain/terrain.h"
#include "game/terrain/terraincollide.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "support/capture.h"
#include "support/par_file.h"
#include "support/terrain_file.h"

namespace {

constexpr int kBufferBytes = 4 << 20;

// The camera stays far from every emitter, so that each one waits outside its cut-off.
float FarAway(const ZeVec3*) { return 1000.0f; }

// The null device, a floor of 100 faces at height 0, and empty part and PART tables.
struct Field {
    Field() {
        ZeConsoleEchoSet(0);
        ZeTraceFilterSet("(no trace)");
        BenchRenderTierStart(dir.Path().c_str());
        ZeRndrInit(0);
        ZeGobjInit();
        BenchCameraAlongZ();
        material = blocks.Zeroed<ZeMtl>();
        material->attrib.setAtst(1);
        buffers.Create();
        object = BenchTriangleObject(blocks, material, buffers);
        buffer = static_cast<uint8_t*>(ZE_ALLOC(kBufferBytes));
        top = buffer;
        dir.Write("lvl.ter", TerFileBuilder().Piece(0, {0, 0, 0}, {TerFloorTiles(-20.0f, -20.0f, 10, 4.0f, 0.0f)}).Build());
        terrain = TerrainSetup(0, &top, buffer + kBufferBytes, 0, "lvl", nullptr, 0, TERRAIN_MAXTERLIST, TERRAIN_MAXTER,
                               TERRAIN_MAXPLATFORMS);
        GameFlowReset();
        WorldsReset();
        services = PartServicesDefault;
        services.cameraDistance = FarAway;
        PartServicesSet(&services);
        PartsReset();
        PartTypesReset();
    }
    ~Field() {
        PartsReset();
        PartTypesReset();
        PartServicesSet(nullptr);
        TerrainSetCurrent(nullptr);
        ZE_FREE(buffer);
        buffers.Release();
        blocks.FreeAll();
        ZeMtlClearBuckets();
        ZeRndrRelease();
        BenchRenderTierStop();
    }
    // 32 parts in a row in front of the camera, moving sideways without gravity; with a model when asked.
    void Row(bool model) {
        for (int i = 0; i < PART_POOL_SIZE; ++i) {
            ZeMtx matrix;
            ZeMtxIdentity(&matrix);
            const ZeVec3 at = {-8.0f + 0.5f * float(i), 2.0f, 20.0f};
            ZeMtxTranslate(&matrix, &at);
            const ZeVec3 velocity = {0.5f, 0.0f, 0.0f};
            PartSpawnDesc desc = PartSpawnTemplate;
            desc.matrix = &matrix;
            desc.velocity = &velocity;
            desc.gravity = 0.0f;
            desc.flags = PARTF_KEEP_OFF_SCREEN;
            desc.object = model ? object : nullptr;
            desc.instance = model ? 1 : -1;
            PartSpawn(&desc);
        }
    }

    ReportCapture reports;
    TempDir dir;
    BenchBlocks blocks;
    BenchTriangleBuffers buffers;
    ZeMtl* material = nullptr;
    ZeGobj* object = nullptr;
    uint8_t* buffer = nullptr;
    uint8_t* top = nullptr;
    TerrainData* terrain = nullptr;
    PartServices services{};
};

void BM_PartUpdate32Flying(benchmark::State& state) {
    Field field;
    field.Row(false);
    for (auto _ : state) PartUpdate(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * PART_POOL_SIZE);
}
BENCHMARK(BM_PartUpdate32Flying)->Unit(benchmark::kMicrosecond);

// A part falling onto the floor, predicted over the next 0.1 s.
void BM_PartPredictImpact(benchmark::State& state) {
    Field field;
    TerrainSetCurrent(field.terrain);
    Part part{};
    ZeMtxIdentity(&part.matrix);
    PartSetPosition(&part, {1.0f, 0.3f, 1.0f});
    part.velocity = {1.0f, -4.0f, 0.5f};
    part.radius = part.currentRadius = 0.1f;
    part.gravity = -10.0f;
    part.state = PARTS_ALIVE;
    for (auto _ : state) {
        PartPredictImpact(&part, 0.1f);
        benchmark::DoNotOptimize(part.timeToImpact);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PartPredictImpact)->Unit(benchmark::kMicrosecond);

void BM_PartDraw32Boxed(benchmark::State& state) {
    Field field;
    field.Row(true);
    for (auto _ : state) {
        ZeRndrBeginFrame(1);
        PartDraw(0);
        state.PauseTiming();
        ZeRndrEndFrame();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * PART_POOL_SIZE);
}
BENCHMARK(BM_PartDraw32Boxed)->Unit(benchmark::kMicrosecond);

// 32 emitters of two types, each outside its cut-off: their periods run, nothing is thrown.
void BM_PartEmittersUpdate32Idle(benchmark::State& state) {
    Field field;
    ParDescription file;
    file.types = {ParBoxType("a", 9999), ParBoxType("b", 9999)};
    for (ParType& type : file.types) type.cutOffRadius = 10.0f;
    for (int i = 0; i < PART_EMITTERS; ++i) {
        ParEmitter emitter;
        emitter.type = i % 2 ? "a" : "b";
        emitter.position[0] = float(i);
        file.emitters.push_back(emitter);
    }
    const ParFile bytes = ParWrite(file);
    PartFileReadImage(reinterpret_cast<const uint8_t*>(bytes.bytes.data()), int(bytes.bytes.size()), "bench.par", 0,
                      nullptr);
    for (auto _ : state) PartEmittersUpdate(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * PART_EMITTERS);
}
BENCHMARK(BM_PartEmittersUpdate32Idle)->Unit(benchmark::kMicrosecond);

// A full file: 16 box types and 32 emitters naming them in turn.
ParFile FullParFile() {
    ParDescription file;
    for (int i = 0; i < PART_TYPES; ++i) file.types.push_back(ParBoxType("type" + std::to_string(i), 9999));
    for (int i = 0; i < PART_EMITTERS; ++i) {
        ParEmitter emitter;
        emitter.type = "type" + std::to_string(i % PART_TYPES);
        file.emitters.push_back(emitter);
    }
    return ParWrite(file);
}

// A full file (16 types, 32 emitters) read from memory into emptied tables.
void BM_PartFileReadFull(benchmark::State& state) {
    Field field;
    const ParFile bytes = FullParFile();
    for (auto _ : state) {
        state.PauseTiming();
        PartTypesReset();
        state.ResumeTiming();
        benchmark::DoNotOptimize(PartFileReadImage(reinterpret_cast<const uint8_t*>(bytes.bytes.data()),
                                                   int(bytes.bytes.size()), "bench.par", 0, nullptr));
    }
    state.counters["file_bytes"] = double(bytes.bytes.size());
    state.SetBytesProcessed(state.iterations() * int64_t(bytes.bytes.size()));
}
BENCHMARK(BM_PartFileReadFull)->Unit(benchmark::kMicrosecond);

// A full slot (16 types, 32 emitters) encoded as the save writes it.
void BM_PartFileEncodeFull(benchmark::State& state) {
    Field field;
    const ParFile bytes = FullParFile();
    PartTypesReset();
    PartFileReadImage(reinterpret_cast<const uint8_t*>(bytes.bytes.data()), int(bytes.bytes.size()), "bench.par", 0,
                      nullptr);
    uint8_t out[PART_FILE_ENCODE_MAX];
    int size = 0;
    for (auto _ : state) {
        size = PartFileEncode(0, out, int(sizeof out));
        benchmark::DoNotOptimize(out);
    }
    state.counters["file_bytes"] = double(size);
    state.SetBytesProcessed(state.iterations() * int64_t(size));
}
BENCHMARK(BM_PartFileEncodeFull)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
