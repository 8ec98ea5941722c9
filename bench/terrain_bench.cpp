// Terrain and flight splines on their per-frame paths: the ground probe served by a face cache and on a
// cache refill, one collide-and-slide among about 100 gathered faces, the tick with 72 near platforms,
// spline evaluation, and the set-up of a 2 MB ".ter" file. The level is a bumpy floor of 14 x 14 pieces,
// each 2 x 2 units of 10 x 10 faces in four groups.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "game/terrain/flightspline.h"
#include "game/terrain/terrain.h"
#include "game/terrain/terraincollide.h"
#include "platform/paths.h"
#include "support/terrain_file.h"

namespace {

constexpr int PIECES = 14;
constexpr int FACES = 10;
constexpr float FACE_SIZE = 0.2f;
constexpr int PLATFORMS = 72;
constexpr int BUFFER_BYTES = 8 << 20;

float Bump(float x, float z) { return 0.05f * std::sin(x * 3.1f) * std::cos(z * 2.3f); }

// The scene instances the platforms ride on, in the arena.
ZeMtx* s_matrices;
uint32_t* s_flags;
int SceneCount(const ZeGScn*) { return PLATFORMS; }
ZeMtx* SceneMatrix(ZeGScn*, int i) { return &s_matrices[i]; }
uint32_t* SceneFlags(ZeGScn*, int i) { return &s_flags[i]; }
int Camera(ZeMtx* out) {
    ZeMtxIdentity(out);  // at the origin, looking along +z
    return 1;
}
constexpr TerrainEngineReads READS = {SceneCount, SceneMatrix, SceneFlags, Camera};

// A scratch folder with the two levels, a level buffer in the arena and the scene.
struct Level {
    Level() {
        char pattern[] = "/tmp/ze_terrain_bench_XXXXXX";
        folder = mkdtemp(pattern);
        PlatDataRootSet(folder.c_str());
        PlatUserRootSet(folder.c_str());
        ZeConsoleEchoSet(0);
        ZeTraceFilterSet("(no trace)");
        TerFileBuilder ground;
        for (int px = 0; px < PIECES; ++px)
            for (int pz = 0; pz < PIECES; ++pz) {
                // Four groups of 5 x 5 faces, each with its own box.
                TerRun groups(4);
                const float x0 = px * 2.0f - PIECES, z0 = pz * 2.0f - PIECES;
                for (int fx = 0; fx < FACES; ++fx)
                    for (int fz = 0; fz < FACES; ++fz) {
                        const float x = fx * FACE_SIZE, z = fz * FACE_SIZE, s = FACE_SIZE;
                        auto at = [&](float dx, float dz) {
                            return ZeVec3{x + dx, Bump(x0 + x + dx, z0 + z + dz), z + dz};
                        };
                        groups[(fx * 2 / FACES) * 2 + fz * 2 / FACES].push_back(
                            TerQuad(at(0, 0), at(s, 0), at(s, s), at(0, s)));
                    }
                ground.Piece(TERRAIN_FIXED, ZeVec3{x0, 0, z0}, groups);
            }
        groundBytes = ground.Build();
        std::ofstream(folder + "/ground.ter", std::ios::binary) << groundBytes;

        TerFileBuilder platforms;
        for (int i = 0; i < PLATFORMS; ++i)
            platforms.Piece(TERRAIN_PLATFORM, ZeVec3{0, 0, 0}, {{TerFloor(-0.25f, -0.25f, 0.25f, 0.25f, 0)}}, i,
                            i % 3 == 0 ? TERRAIN_PLATFORM_ROTATES : 0);
        std::ofstream(folder + "/platforms.ter", std::ios::binary) << platforms.Build();

        buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES));
        s_matrices = static_cast<ZeMtx*>(ZE_ALLOC(PLATFORMS * int(sizeof(ZeMtx))));
        s_flags = static_cast<uint32_t*>(ZE_ALLOC(PLATFORMS * 4));
        for (int i = 0; i < PLATFORMS; ++i) {
            ZeMtxIdentity(&s_matrices[i]);
            s_matrices[i].m[3][0] = float(i % 9) - 4.0f;  // 9 x 8 inside the view box
            s_matrices[i].m[3][2] = float(i / 9) - 2.5f;
            s_flags[i] = 1;
        }
        TerrainEngineReadsInstall(&READS);
    }
    ~Level() { std::system(("rm -rf " + folder).c_str()); }

    TerrainData* SetUp(const char* name) {
        uint8_t* fill = buffer;
        TerrainData* block = TerrainSetup(0, &fill, buffer + BUFFER_BYTES, 0, name, reinterpret_cast<ZeGScn*>(this), 0,
                                          TERRAIN_MAXTERLIST, TERRAIN_MAXTER, PLATFORMS);
        TerrainSetCurrent(block);
        TerrainLevelReset();
        TerrainReset();
        TerrainUpdate();
        return block;
    }

    std::string folder;
    std::string groundBytes;
    uint8_t* buffer;
};

Level& TheLevel() {
    static Level level;
    return level;
}

void GroundProbeCacheHit(benchmark::State& state) {
    Level& level = TheLevel();
    if (!level.SetUp("ground")) return state.SkipWithError("no terrain");
    const ZeVec3 point{0.33f, 1.0f, 0.41f};
    GroundProbe(&point, nullptr, 5.0f, -1);
    for (auto _ : state) benchmark::DoNotOptimize(GroundProbe(&point, nullptr, 5.0f, -1));
}
BENCHMARK(GroundProbeCacheHit);

// Every probe misses: the caches are made old again first, so each refills one.
void GroundProbeRefill(benchmark::State& state) {
    Level& level = TheLevel();
    TerrainData* block = level.SetUp("ground");
    if (!block) return state.SkipWithError("no terrain");
    int i = 0;
    for (auto _ : state) {
        for (int c = 0; c < TERRAIN_FACE_CACHES_USED; ++c) block->caches[c].age = 0;
        const ZeVec3 point{float(i % 20) - 10.0f + 0.3f, 1.0f, float((i / 20) % 20) - 10.0f + 0.7f};
        ++i;
        benchmark::DoNotOptimize(GroundProbe(&point, nullptr, 5.0f, -1));
    }
}
BENCHMARK(GroundProbeRefill);

// The character pairs' sight line: 10 units across the bumpy floor half a unit above it, nothing in the
// way (every face under the segment's box is tried: the worst a clear line costs).
void SightLineTest(benchmark::State& state) {
    Level& level = TheLevel();
    if (!level.SetUp("ground")) return state.SkipWithError("no terrain");
    const ZeVec3 from{-5.0f, 0.5f, -5.0f}, offset{10.0f, 0.0f, 10.0f};
    for (auto _ : state) benchmark::DoNotOptimize(TerrainSightLineTest(&from, &offset, nullptr, 0, 100.0f));
}
BENCHMARK(SightLineTest);

void CollideAndSlide(benchmark::State& state) {
    Level& level = TheLevel();
    if (!level.SetUp("ground")) return state.SkipWithError("no terrain");
    uint8_t* record = static_cast<uint8_t*>(ZE_ALLOC(2));
    const ZeVec3 start{0.37f, Bump(0.37f, 0.52f) + 0.02f, 0.52f};
    const ZeVec3 step{0.15f, -0.05f, 0.1f};
    TerrainSlideResult result;
    for (auto _ : state) {
        ZeVec3 foot = start;
        TerrainCollideAndSlide(&foot, &step, record, 0, 0.0f, 0.5f, 1.0f, 0.01f, 0xFF, -1, &result);
        benchmark::DoNotOptimize(foot);
    }
    // The faces the sweep gathers for this step.
    TerrainMover mover;
    const ZeVec3 centre{start.x, start.y + 0.5f, start.z};
    TerrainMoverInit(&mover, &centre, 0.5f, 1.0f);
    mover.step = step;
    TerrainMoverSetCurrent(&mover);
    TerrainSweep(1, 0xFF, 0);
    int faces = 0;
    for (const TerrainFaceListEntry* e = mover.faces; e->header.count; e += 1 + e->header.count)
        faces += e->header.count;
    TerrainMoverSetCurrent(nullptr);
    state.counters["faces"] = faces;

    state.counters["contacts"] = result.contactCount;
    ZE_FREE(record);
}
BENCHMARK(CollideAndSlide);

void UpdateNearPlatforms(benchmark::State& state) {
    Level& level = TheLevel();
    TerrainData* block = level.SetUp("platforms");
    if (!block) return state.SkipWithError("no terrain");
    for (int i = 0; i < PLATFORMS; i += 2) {
        TerrainPlatform& platform = block->platforms[i];
        platform.push = -0.001f;
        platform.stiffness = 0.2f;
        platform.damping = 0.05f;
    }
    int frame = 0;
    for (auto _ : state) {
        if (frame++ % 100 == 0)
            for (int i = 0; i < PLATFORMS; i += 2) block->platforms[i].flags |= TERRAIN_PLATFORM_LANDED;
        TerrainUpdate();
    }
    state.counters["near"] = block->nearCount;
}
BENCHMARK(UpdateNearPlatforms);

void SplineEvaluate64(benchmark::State& state) {
    FlightSpline spline{};
    spline.pointCount = FLIGHT_SPLINE_POINTS;
    for (int i = 0; i < FLIGHT_SPLINE_POINTS; ++i)
        spline.points[i] = ZeVec4{float(i), std::sin(i * 0.3f) * 5.0f, std::cos(i * 0.2f) * 5.0f, float(i)};
    float t = 0.0f;
    for (auto _ : state) {
        ZeVec4 out;
        SplineEvaluate(&spline, &out, t);
        benchmark::DoNotOptimize(out);
        t += 0.0137f;
        if (t > 1.0f) t -= 1.0f;
    }
}
BENCHMARK(SplineEvaluate64);

// The whole set-up of the 2 MB ground file: load, checks, patching, measuring, cells.
void SetUp2MB(benchmark::State& state) {
    Level& level = TheLevel();
    for (auto _ : state) {
        uint8_t* fill = level.buffer;
        benchmark::DoNotOptimize(TerrainSetup(0, &fill, level.buffer + BUFFER_BYTES, 0, "ground", nullptr, 0,
                                              TERRAIN_MAXTERLIST, TERRAIN_MAXTER, TERRAIN_MAXPLATFORMS));
    }
    state.counters["bytes"] = double(level.groundBytes.size());
    TerrainSetCurrent(nullptr);
}
BENCHMARK(SetUp2MB)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
