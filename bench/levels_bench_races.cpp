// The arena's, the dogfight's and the races' hot paths (in levels_bench). Goals at 12,500 instructions a
// microsecond, inside the 334 us frame: the crowd over 120 placement points 24 us (7%); 96 flying fighters
// 96 us (29%, the dogfight frame's main work); the proximity shake 20 us; 64 mines among 64 objects 10 us;
// the race steps with 16 racers and the rival 20 us; a later rival frame 0.5 us. At a level start: the
// placement ring 1 ms.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "actors/ai/aisys.h"
#include "actors/ai/aiscriptvars.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameobject.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "game/camera/gamecamera.h"
#include "game/levels/arenalevel.h"
#include "game/levels/dogfight.h"
#include "game/levels/levelsteps.h"
#include "game/levels/racelevels.h"
#include "game/terrain/terrain.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "platform/paths.h"
#include "support/ai2_file.h"
#include "support/capture.h"
#include "support/terrain_ground.h"

namespace {

constexpr float DT = 1.0f / 60.0f;

// A table of 64 used, active objects in a 16 x 4 grid about the origin, the first two the players.
struct Objects {
    GameObject table[GAME_OBJECT_COUNT];
    Objects() {
        std::memset(static_cast<void*>(table), 0, sizeof table);
        for (int i = 0; i < GAME_OBJECT_COUNT; ++i) {
            GameObject& o = table[i];
            o.owner = &o;
            o.index = uint8_t(i);
            o.stateFlags = GOS_USED | GOS_ACTIVE;
            o.pos = {float(i % 16) * 2.0f - 16.0f, 0.0f, float(i / 16) * 2.0f + 5.0f};
            o.radius = 0.5f;
            o.markByte = 0xfe;  // neither knocked out nor a racer: the mines test every one every frame
            o.ai.currentNode = 0;
        }
        GameObjectTable = table;
        GameObjectsUsed = GAME_OBJECT_COUNT;
        PlayerSlots[0] = LeadCharacter = &table[0];
        PlayerSlots[1] = &table[1];
    }
    ~Objects() {
        GameObjectTable = nullptr;
        GameObjectsUsed = 0;
        PlayerSlots[0] = PlayerSlots[1] = LeadCharacter = nullptr;
    }
};

// The game camera at the origin looking along +z.
void CameraAlongZ() {
    GameCamera->position = {0.0f, 0.0f, 0.0f};
    GameCamera->forward = {0.0f, 0.0f, 1.0f};
    ZeCamera& lens = GameCamera->engine;
    ZeMtxIdentity(&lens.matrix);
    lens.fov = 1.0f;
    lens.aspect = 0.75f;
    lens.nearPlane = 0.1f;
    lens.farPlane = 200.0f;
    lens.viewScale = {1.0f, 1.0f, 1.0f};
}

// A straight spline along +x of n points 10 apart, measured.
void Line(FlightSpline* s, int points, float z) {
    *s = FlightSpline{};
    s->pointCount = points;
    for (int i = 0; i < points; ++i) s->points[i] = {10.0f * float(i), 0.0f, z, 0.0f};
    s->totalLength = SplineMeasureSegments(s);
}

void BM_ArenaCrowd120Points(benchmark::State& state) {
    GameFlowReset();
    WorldsReset();
    FrameTime = DT;
    CameraAlongZ();
    Objects objects;
    Arena = ArenaState{};
    // 120 points on a ring behind the camera, each with its creature, none highlighted.
    Arena.pointCount = 120;
    for (int i = 0; i < 120; ++i) {
        ArenaPoint& p = Arena.points[i];
        p.position = {float(i % 12) - 6.0f, 0.0f, -5.0f - float(i / 12)};
        p.kind = 64;
        p.creature = &objects.table[2 + i % 60];
    }
    Arena.phase = 1;
    Arena.subState = ARENA_PHASE_RUN;
    for (auto _ : state) ArenaLevelUpdate();
    state.SetItemsProcessed(state.iterations() * 120);
    Arena = ArenaState{};
}
BENCHMARK(BM_ArenaCrowd120Points)->Unit(benchmark::kMicrosecond);

void BM_ArenaPlacementRing(benchmark::State& state) {
    GameFlowReset();
    WorldsReset();
    TempDir dir;
    PlatDataRootSet(dir.Path().c_str());
    Ai2Description d;
    d.paths = {Ai2RingPath(12, 5.5f)};
    dir.Write("levels/chapter09/ai/c09_arena.ai2", Ai2Write(d).bytes);
    constexpr int BYTES = 1 << 20;
    uint8_t* memory = static_cast<uint8_t*>(ZE_ALLOC(BYTES));
    uint8_t* top = memory;
    uint8_t* end = memory + BYTES;
    WorldSetLevel(WorldInfo, ARENA_LEVEL);
    WorldInfo->ai = AISysLoadLevel(&top, &end, AI_LEVEL_BUFFER_SIZE, nullptr, "chapter09", "c09_arena", "ai");
    for (auto _ : state) ArenaLevelInit();
    state.counters["points"] = float(Arena.pointCount);
    WorldInfo->ai = nullptr;
    Arena = ArenaState{};
    ZE_FREE(memory);
    PlatDataRootSet(nullptr);
}
BENCHMARK(BM_ArenaPlacementRing)->Unit(benchmark::kMicrosecond);

void BM_DogfightFighters96(benchmark::State& state) {
    GameFlowReset();
    WorldsReset();
    FrameTime = DT;
    CameraAlongZ();
    Objects objects;
    auto block = std::make_unique<DogfightBlock>();
    WorldInfo->dogfight = block.get();
    DogfightReset(block.get());
    // 96 fighters on 96 long splines, spread in z so that none locks on a player.
    for (int i = 0; i < DOGFIGHT_FIGHTERS; ++i) Line(&block->splines[i], 64, 500.0f + 10.0f * float(i));
    auto launch = [&] {
        for (int i = 0; i < DOGFIGHT_FIGHTERS; ++i) {
            DogfightFighter& f = block->fighters[i];
            f = DogfightFighter{};
            ZeMtxIdentity(&f.matrix);
            f.spline = &block->splines[i];
            f.target = f.spline->points[0];
            f.matrix.m[3][2] = f.target.z;
            f.speed = 20.0f;
            f.type = int16_t(DOGFIGHT_TYPE_FIRST + i % 4);
            f.hitCounter = 1;
            f.active = 1;
        }
    };
    launch();
    int frames = 0;
    for (auto _ : state) {
        DogfightFightersUpdate(block.get());
        if (++frames == 1800) {  // their paths take some 50 s: start them again before they end
            state.PauseTiming();
            launch();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * DOGFIGHT_FIGHTERS);
    WorldInfo->dogfight = nullptr;
}
BENCHMARK(BM_DogfightFighters96)->Unit(benchmark::kMicrosecond);

void BM_DogfightProximityShake(benchmark::State& state) {
    GameFlowReset();
    WorldsReset();
    FrameTime = DT;
    CameraAlongZ();
    Objects objects;
    TempDir dir;
    PlatDataRootSet(dir.Path().c_str());
    constexpr int BYTES = 4 << 20;
    uint8_t* memory = static_cast<uint8_t*>(ZE_ALLOC(BYTES));
    uint8_t* top = memory;
    TerrainLevelReset();
    TerrainGroundStart(dir, {TerFloorTiles(-40, -40, 16, 5.0f, 0.0f)}, &top, memory + BYTES);
    auto block = std::make_unique<DogfightBlock>();
    WorldInfo->dogfight = block.get();
    DogfightReset(block.get());
    objects.table[0].stateFlags |= GOS_PLAYER;
    objects.table[0].pos = {0.0f, 20.0f, 0.0f};
    for (auto _ : state) {
        block->shakeCountdown = 100.0f;
        DogfightProximityShake();
    }
    WorldInfo->dogfight = nullptr;
    TerrainSetCurrent(nullptr);
    ZE_FREE(memory);
    PlatDataRootSet(nullptr);
}
BENCHMARK(BM_DogfightProximityShake)->Unit(benchmark::kMicrosecond);

void BM_RaceMines64Among64Objects(benchmark::State& state) {
    GameFlowReset();
    WorldsReset();
    FrameTime = DT;
    CameraAlongZ();
    Objects objects;
    Race = RaceGlobals{};
    // 64 grown mines in front of the camera, out of every object's reach.
    for (int i = 0; i < RACE_MINES; ++i)
        Race.mines[i] = RaceMine{1, float(i % 8) * 4.0f - 16.0f, 0.0f, 60.0f + float(i / 8) * 4.0f, 5.0f, 1.0f, {0, 0}};
    Race.liveMines = RACE_MINES;
    for (auto _ : state) RaceMinesUpdate();
    state.SetItemsProcessed(state.iterations() * RACE_MINES);
    Race = RaceGlobals{};
}
BENCHMARK(BM_RaceMines64Among64Objects)->Unit(benchmark::kMicrosecond);

// A race world with 16 racers on splines and the rival, the clock running.
struct RaceWorld {
    Objects objects;
    std::unique_ptr<RaceBlock> block = std::make_unique<RaceBlock>();
    RaceWorld() {
        GameFlowReset();
        WorldsReset();
        FrameTime = DT;
        CameraAlongZ();
        WorldSetLevel(WorldInfo, RACE_LEVEL_MINES);
        WorldInfo->race = block.get();
        Race = RaceGlobals{};
        block->lapTime = 1000.0f;
        for (int i = 0; i < RACE_RACERS; ++i) {
            Line(&block->splines[i], 64, 3.0f * float(i));
            RaceRacer& r = block->mode.racers[i];
            r.active = 1;
            r.spline = &block->splines[i];
            r.start = 0.0f;
            r.end = 1.0f;
            r.speed = 10.0f;
            r.character = &objects.table[2 + i];
        }
    }
    ~RaceWorld() {
        WorldInfo->race = nullptr;
        Race = RaceGlobals{};
    }
    void Restart() {
        for (RaceRacer& r : block->mode.racers) r.distance = 0.0f;
        block->mode.timer = 0.0f;
    }
};

void BM_RaceSteps16RacersAndRival(benchmark::State& state) {
    RaceWorld world;
    GameObject& rival = world.objects.table[20];
    AICharacter* ai = &rival.ai;
    ai->gameObject = &rival;
    rival.controlPtr = &rival.control;
    GameAIActZorvak(nullptr, &ai->instance, ai, nullptr, 0, 1, DT);
    int frames = 0;
    for (auto _ : state) {
        RaceClockStep();
        RaceRacersStep();
        for (int i = 0; i < RACE_RACERS; ++i) LevelKind3Step(&world.objects.table[2 + i]);
        GameAIActZorvak(nullptr, &ai->instance, ai, nullptr, 0, 0, DT);
        if (++frames == 3000) {
            state.PauseTiming();
            world.Restart();
            frames = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_RaceSteps16RacersAndRival)->Unit(benchmark::kMicrosecond);

void BM_ZorvakLaterFrame(benchmark::State& state) {
    RaceWorld world;
    GameObject& rival = world.objects.table[20];
    AICharacter* ai = &rival.ai;
    ai->gameObject = &rival;
    rival.controlPtr = &rival.control;
    GameAIActZorvak(nullptr, &ai->instance, ai, nullptr, 0, 1, DT);
    for (auto _ : state) GameAIActZorvak(nullptr, &ai->instance, ai, nullptr, 0, 0, DT);
}
BENCHMARK(BM_ZorvakLaterFrame);

}  // namespace
