// Levels on the null Direct3D back end. Goals: LoadLevel of a typical level (a 4 MB scene, a 2 MB ".ter",
// a 64 KB level text, a light set and a list of 384 special objects) from the file cache under 50 ms;
// StartLevel under 2 ms; reading the 384 records under 0.2 ms; and per frame, inside the headless frame's
// 334 us: the lighting callback under 0.1 us, 128 fade nodes under 3 us, 32 trails of 32 points under
// 30 us, the timers and an idle load-ahead step under 0.5 us.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "bench_device.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "engine/render/zetexanim.h"
#include "engine/scene/zegscn.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"
#include "game/world/movies.h"
#include "game/world/rtlif.h"
#include "support/anim_files.h"
#include "support/capture.h"
#include "support/level_folder.h"
#include "support/scene_files.h"
#include "support/special_list.h"
#include "support/terrain_file.h"

namespace {

constexpr int kLevel = 2;  // a story level: scene, terrain, lights

// About 4 MB: 2,000 objects of four 8-vertex strips, 10,000 instances.
std::string SceneBytes() {
    FixtureScene s;
    s.materials = {{-1, 0, 0, 0}, {-1, 0, 0, 0}, {-1, 0, 0, 0}, {-1, 0, 0, 0}};
    FixtureGeometry g;
    g.kind = 3;
    for (int v = 0; v < 8; ++v)
        g.vertices.push_back({float(v / 2) * 0.25f, float(v % 2), 0.0f, 0, 0, -1, 0xFFFFFFFF, 0, 0});
    for (int i = 0; i < 8; ++i) g.indices.push_back(uint16_t(i));
    for (int o = 0; o < 2000; ++o) {
        FixtureObject object;
        for (int p = 0; p < 4; ++p) {
            g.material = p;
            object.geometries.push_back(g);
        }
        s.objects.push_back(object);
    }
    for (int i = 0; i < 10000; ++i) {
        FixtureInstance instance;
        instance.translate[0] = float(i % 50) - 25.0f;
        instance.translate[2] = float(i / 50);
        instance.object = i % 2000;
        s.instances.push_back(instance);
    }
    for (int i = 0; i < 384; ++i) s.specials.push_back({i, "special" + std::to_string(i)});
    return WriteGsc(s).bytes;
}

// About 2 MB: 14 x 14 pieces of 10 x 10 faces.
std::string TerrainBytes() {
    TerFileBuilder ground;
    for (int px = 0; px < 14; ++px)
        for (int pz = 0; pz < 14; ++pz) {
            TerRun groups(1);
            for (int fx = 0; fx < 10; ++fx)
                for (int fz = 0; fz < 10; ++fz)
                    groups[0].push_back(TerFloor(fx * 0.2f, fz * 0.2f, fx * 0.2f + 0.2f, fz * 0.2f + 0.2f, 0.0f));
            ground.Piece(0, {px * 2.0f - 14.0f, 0.0f, pz * 2.0f - 14.0f}, groups);
        }
    return ground.Build();
}

// A level text of 64 KB: the settings block and comment lines.
std::string TextBytes() {
    std::string text = "settings_start=1\nbackr_top=20\nbackg_top=40\nbackb_top=60\nsettings_end\n";
    while (text.size() < 65000) text += "; a comment line that the readers pass over as they search for keys\n";
    return text;
}

std::string ListBytes() {
    std::vector<SpecialListEntry> entries(384);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].name = "special" + std::to_string(i);
        entries[i].type = int32_t(i % 12);
    }
    return SpecialListWrite(18, entries).bytes;
}

struct Bench {
    Bench() {
        BenchSceneStart(dir.Path().c_str());
        GameFlowReset();
        WorldsReset();
        LevelTableAreasFill();
        LevelFolder level;
        level.folder = LevelTable[kLevel].folder;
        level.file = LevelTable[kLevel].file;
        level.scene = SceneBytes();
        level.terrain = TerrainBytes();
        level.settings = TextBytes();
        RtlFileLight light;
        light.kind = 1;
        light.outer = 50.0f;
        level.lights = RtlFile(4, {light, light, light});
        level.specialList = ListBytes();
        LevelFolderWrite(dir.Path(), level);
        list = level.specialList;
    }
    ~Bench() {
        WorldRelease(&WorldA);
        WorldFree(&WorldA, -1);
        ZeGScnFreeAll();
        ZeMtlClearBuckets();
        ZeRndrRelease();
        BenchRenderTierStop();
    }
    // The typical level needs more than half the level memory: world A takes all of it (world B is
    // not used here).
    void Load() {
        WorldSetLevel(&WorldA, kLevel);
        WorldA.memEnd = LevelMemory + LEVEL_MEMORY_SIZE;
        LoadLevel(&WorldA);
    }
    void Drop() {
        WorldRelease(&WorldA);
        WorldFree(&WorldA, -1);
    }
    TempDir dir;
    std::string list;
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

void BM_LoadLevel(benchmark::State& state) {
    Bench& bench = TheBench();
    bench.Load();  // the files into the cache
    bench.Drop();
    for (auto _ : state) {
        bench.Load();
        state.PauseTiming();
        const bool whole = WorldA.loaded && WorldA.scene && WorldA.terrain && WorldA.specialObjectCount == 384;
        bench.Drop();
        if (!whole) {
            state.SkipWithError("the level did not load whole");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMillisecond);

void BM_StartLevel(benchmark::State& state) {
    Bench& bench = TheBench();
    bench.Load();
    WorldInfo = &WorldA;
    for (auto _ : state) StartLevel(&WorldA);
    bench.Drop();
}
BENCHMARK(BM_StartLevel)->Unit(benchmark::kMicrosecond);

void BM_SpecialObjectsRead384(benchmark::State& state) {
    Bench& bench = TheBench();
    bench.Load();
    uint8_t* const cursor = WorldA.memCursor;
    for (auto _ : state) {
        WorldA.specialObjects = nullptr;
        WorldA.memCursor = cursor;
        benchmark::DoNotOptimize(SpecialObjectsReadImage(&WorldA, reinterpret_cast<const uint8_t*>(bench.list.data()),
                                                         int(bench.list.size()), "list"));
    }
    bench.Drop();
}
BENCHMARK(BM_SpecialObjectsRead384)->Unit(benchmark::kMicrosecond);

void BM_LightingCallback(benchmark::State& state) {
    static GameObject character{};
    for (int i = 0; i < 3; ++i) character.lightRec.colour[i] = ZeVec3{0.5f, 0.5f, 0.5f};
    character.ai.darkening = 0.5f;
    character.respawnGlow = 1.0f;
    const GameObject* context = &character;
    for (auto _ : state) CharacterLightingCallback(&context);
}
BENCHMARK(BM_LightingCallback);

void BM_FadeNodes128(benchmark::State& state) {
    alignas(16) static uint8_t memory[32 * 1024];
    uint8_t* cursor = memory;
    FadeNodePool* pool = FadeNodePoolCreate(&cursor, memory + sizeof memory, FADE_NODE_COUNT);
    for (int i = 0; i < FADE_NODE_COUNT; ++i) {
        FadeNode* node = FadeNodeNew(pool);
        node->flags = FADE_VALUE | FADE_ALPHA | FADE_COLOUR | FADE_MOVE;
        node->endValue = 1.0f;
        node->endAlpha = 255;
        node->duration = 1e9f;
    }
    FrameTime = 1.0f / 60.0f;
    for (auto _ : state) UpdateFadeNodes(pool);
}
BENCHMARK(BM_FadeNodes128);

// A frame of 32 trails of 32 points: each owner adds a point, the oldest runs out, the strips are queued.
void BM_Trails32x32(benchmark::State& state) {
    TheBench();
    static uint8_t memory[256 * 1024];
    uint8_t* cursor = memory;
    TrailsInit(&cursor, memory + sizeof memory);
    static Trail* owners[32];
    const ZeVec3 a{0, 0, 10}, b{0, 1, 10};
    const float dt = 1.0f / 60.0f;
    for (int point = 0; point < 32; ++point)
        for (Trail*& owner : owners)
            TrailSegmentAdd(&owner, &a, &b, 0xFFFFFFFF, 1, dt * (32 - point) - dt / 2, 0, nullptr, nullptr);
    for (auto _ : state) {
        state.PauseTiming();
        ZeRndrBeginFrame(1);
        state.ResumeTiming();
        for (Trail*& owner : owners)
            TrailSegmentAdd(&owner, &a, &b, 0xFFFFFFFF, 1, dt * 32 - dt / 2, 0, nullptr, nullptr);
        TrailsUpdate(dt);
        TrailsDraw();
        state.PauseTiming();
        ZeRndrEndFrame();
        state.ResumeTiming();
    }
    TrailsDropAll();
}
BENCHMARK(BM_Trails32x32)->Unit(benchmark::kMicrosecond);

void BM_TimersAndIdleLoadAhead(benchmark::State& state) {
    GameFlowReset();
    FrameTime = 1.0f / 60.0f;
    for (auto _ : state) {
        GameTimersTick();
        LevelLoadAheadStep();
    }
}
BENCHMARK(BM_TimersAndIdleLoadAhead);

}  // namespace

BENCHMARK_MAIN();
