// Force objects on the null Direct3D back end, over a scene of 1,000 specials of which the level's list
// makes 384 force objects: 64 movers in 8 groups, 4 clusters of 32, 100 animated objects and the rest
// at rest. Goals: ForceObjectsUpdate under 30 us of the headless frame's 334 us; ForceObjectsBuild and
// ForceObjectsRestart under 2 ms each (mode starts, and the build inside the 50 ms level load);
// SaveForceObjectStates under 10 us; ForceObjectCount for one character under 3 us.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "actors/gameobject_record.h"
#include "bench_device.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/render/zetex.h"
#include "engine/render/zetexanim.h"
#include "engine/scene/zegscn.h"
#include "game/objects/force.h"
#include "game/objects/levelsave.h"
#include "game/world/gameflow.h"
#include "game/world/levels.h"
#include "game/world/movies.h"
#include "game/world/worldinfo.h"
#include "support/capture.h"
#include "support/force_scene.h"

namespace {

// Builds one level in WorldA from a generated scene and special list, then times the force
// objects' update, build, restart, state save and range count on it. The level is made once, on
// the first call of TheBench, and shared by the benchmarks, so what one leaves in WorldA is what
// the next finds. Those that need a known state therefore call ForceObjectsRestart or Work before
// their timed loop. A level that did not build leaves ready false, and each benchmark then skips
// itself.
constexpr int kSpecials = 1000;
// These counts cut the piece indices into runs: movers 0 to 63, cluster members 64 to 191,
// animated objects 192 to 291. Work flags objects by the same runs, so their sum must stay within
// FORCE_OBJECTS_MAX.
constexpr int kMovers = 64, kClusterMembers = 128, kAnimated = 100;

struct Bench {
    Bench() {
        ZeConsoleEchoSet(0);
        ZeTraceFilterSet("(no trace)");
        BenchRenderTierStart(dir.Path().c_str());
        GameFlowReset();
        WorldsReset();
        LevelSaveTableReset();
        FrameTime = 1.0f / 60.0f;
        std::vector<ForcePiece> pieces;
        std::vector<SpecialListEntry> list;
        for (int i = 0; i < kSpecials; ++i) {
            const bool moving = i < kMovers + kClusterMembers + kAnimated;
            // Pieces stand on a grid 40 wide, one unit apart: piece 170 is at x 10, z 4.
            pieces.push_back({"piece" + std::to_string(i), i % 3, float(i % 40), 0.0f, float(i / 40), moving});
            // The piece is already in the scene by now; only its list entry is left out. Entries
            // are added in piece order, so list entry i names piece i.
            if (i >= FORCE_OBJECTS_MAX) continue;
            if (i < kMovers)
                list.push_back(ForceEntry(pieces.back().name, FORCE_MOVER_UP, i / 8));
            else if (i < kMovers + kClusterMembers)
                list.push_back(ForceEntry(pieces.back().name, FORCE_CLUSTER_MEMBER, (i - kMovers) / 32, 1.0f, 0,
                                          FORCE_C_CLUSTER_IDLE));
            else if (i < kMovers + kClusterMembers + kAnimated)
                list.push_back(ForceEntry(pieces.back().name, FORCE_RETURNING, 0, 1.0f));
            else
                list.push_back(ForceEntry(pieces.back().name, i % 2 ? FORCE_PLAIN : FORCE_BREAKABLE));
        }
        dir.Write("force.gsc", WriteGsc(ForceScene(pieces)).bytes);
        listBytes = SpecialListWrite(18, list).bytes;
        WorldSetLevel(&WorldA, 2);
        WorldA.scene = ZeGScnLoadScene(&WorldA.memCursor, WorldA.memEnd, "force.gsc");
        ForceArenaInit(&WorldA);
        SpecialObjectsReadImage(&WorldA, reinterpret_cast<const uint8_t*>(listBytes.data()), int(listBytes.size()),
                                "force.bin");
        ForceObjectsReset(&WorldA);
        ForceObjectsRestart(&WorldA);
        int count = 0;
        ForceObjectList(&WorldA, &count);
        // The count falls short if list entries did not become force objects, which would make the
        // timings describe a smaller level.
        ready = WorldA.scene && count == FORCE_OBJECTS_MAX;
    }
    // The frame's work: half the movers of each group sliding, the clusters and the animated objects
    // playing, the rest at rest.
    void Work() {
        // Relies on force object i coming from list entry i.
        for (int i = 0; i < kMovers + kClusterMembers + kAnimated; ++i) {
            ForceObject* object = ForceObjectAt(&WorldA, i);
            // Keeps the first four movers of each group of eight: index 3 is flagged, 4 to 7 are
            // passed over, 8 is flagged again. With the clusters and animated objects that makes
            // 32 + 128 + 100 = 260 flagged objects.
            if (i < kMovers && i % 8 >= 4) continue;
            object->flags |= FOF_WORKED | FOF_HELD;
        }
        // Four frames of update and animation let the flags take effect before a caller starts
        // timing.
        for (int f = 0; f < 4; ++f) {
            ForceObjectsUpdate(&WorldA);
            ZeGScnAnimateScene(WorldA.scene, 1.0f);
        }
    }
    // The members go after this body, so the folder and the list bytes outlive the world and the
    // render tier.
    ~Bench() {
        WorldRelease(&WorldA);
        WorldFree(&WorldA, -1);
        ZeGScnFreeAll();
        BenchRenderTierStop();
    }
    TempDir dir;
    std::string listBytes;
    bool ready = false;
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

void BM_ForceObjectsUpdate384(benchmark::State& state) {
    Bench& bench = TheBench();
    if (!bench.ready) return state.SkipWithError("the level did not build");
    ForceObjectsRestart(&WorldA);
    bench.Work();
    // Leaves out the scene animation that Work pairs with each update, so the figure is for the
    // force objects alone.
    for (auto _ : state) ForceObjectsUpdate(&WorldA);
}
BENCHMARK(BM_ForceObjectsUpdate384)->Unit(benchmark::kMicrosecond);

void BM_ForceObjectsBuild1000Specials(benchmark::State& state) {
    Bench& bench = TheBench();
    if (!bench.ready) return state.SkipWithError("the level did not build");
    for (auto _ : state) ForceObjectsBuild(&WorldA);
    // Untimed: leaves the shared level restarted, not freshly built, for the next benchmark.
    ForceObjectsRestart(&WorldA);
}
BENCHMARK(BM_ForceObjectsBuild1000Specials)->Unit(benchmark::kMicrosecond);

void BM_ForceObjectsRestart1000Specials(benchmark::State& state) {
    Bench& bench = TheBench();
    if (!bench.ready) return state.SkipWithError("the level did not build");
    for (auto _ : state) ForceObjectsRestart(&WorldA);
}
BENCHMARK(BM_ForceObjectsRestart1000Specials)->Unit(benchmark::kMicrosecond);

void BM_SaveForceObjectStates(benchmark::State& state) {
    Bench& bench = TheBench();
    if (!bench.ready) return state.SkipWithError("the level did not build");
    bench.Work();
    for (auto _ : state) SaveForceObjectStates(&WorldA);
}
BENCHMARK(BM_SaveForceObjectStates)->Unit(benchmark::kMicrosecond);

void BM_ForceObjectCountInRange(benchmark::State& state) {
    Bench& bench = TheBench();
    if (!bench.ready) return state.SkipWithError("the level did not build");
    ForceObjectsRestart(&WorldA);
    // Zeroed, with controlPtr aimed at the object's own control, so code following the pointer
    // finds a zeroed control instead of null.
    static GameObject character{};
    character.controlPtr = &character.control;
    // Half a unit above piece 170, a member of the last cluster, with other pieces all round.
    character.pos = {10.0f, 0.5f, 4.0f};
    for (auto _ : state) benchmark::DoNotOptimize(ForceObjectCount(&WorldA, &character, 0, 1));
}
BENCHMARK(BM_ForceObjectCountInRange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
