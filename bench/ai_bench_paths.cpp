// The path network's hot paths, built into ai_bench: distances (cached, a long walk, through a route's
// exits), the next connection on a route, a full locate sweep, a moving node's refresh, a placement and
// one go-to-point step. Instruction targets in instr_targets.txt.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "actors/ai/aifile.h"
#include "actors/ai/aigotopoint.h"
#include "actors/ai/aipath.h"
#include "actors/ai/aisys.h"
#include "actors/gameobject_record.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zespecial.h"
#include "support/ai2_file.h"

namespace {

// One path read by the real reader into buffers of its own, and a character on it.
struct PathBench {
    std::string file;
    std::vector<uint8_t> buffer;
    AISysLevel level{};
    std::unique_ptr<GameObject> object;
    AIPath* path = nullptr;

    explicit PathBench(const Ai2Path& description) {
        AISysGameHooksSet(nullptr);
        Ai2Description d;
        d.paths = {description};
        file = Ai2Write(d).bytes;
        buffer.assign(AI_LEVEL_BUFFER_SIZE * 4, 0);
        level.bufferStart = buffer.data();
        level.bufferEnd = buffer.data() + buffer.size();
        level.bufferSize = int(buffer.size());
        uint8_t* c = nullptr;
        uint8_t* e = nullptr;
        if (AIFileParse(&level, reinterpret_cast<const uint8_t*>(file.data()), int(file.size()), "b.ai2", &c, &e))
            path = level.pathSet->paths[0];
        object = std::make_unique<GameObject>();
        memset(static_cast<void*>(object.get()), 0, sizeof(GameObject));
        object->ai.gameObject = object.get();
        object->index = 3;
        object->platformId = -1;
        object->ai.specialRoute = AI_ROUTE_NONE;
        AICharacterSetPath(&object->ai, path);
    }
    // The character at a point between two nodes, its foot on the ground.
    void Stand(int a, int b, float fraction) {
        const ZeVec3& pa = path->nodes[a].pos;
        const ZeVec3& pb = path->nodes[b].pos;
        object->pos = ZeVec3{pa.x + (pb.x - pa.x) * fraction, 0.5f, pa.z + (pb.z - pa.z) * fraction};
        object->lowPoint = 0.0f;
        object->ai.aiPos = ZeVec3{object->pos.x, 0.0f, object->pos.z};
    }
    void OnCnx(int c, int direction, float fraction) {
        AIPathPos& record = object->ai.pathRecord;
        record.cnx = &path->cnxs[c];
        record.direction = uint8_t(direction);
        record.fraction = fraction;
        record.flags = AIPOS_VALID;
    }
};

void BM_PathDistanceCached(benchmark::State& state) {
    PathBench b(Ai2RingWithSpurPath());
    AIPathNodeDistanceToPathNode(b.path, 0, 3, AI_ROUTE_NONE, 0);
    for (auto _ : state) benchmark::DoNotOptimize(AIPathNodeDistanceToPathNode(b.path, 0, 3, AI_ROUTE_NONE, 0));
}
BENCHMARK(BM_PathDistanceCached);

// 254 steps along a line of 255 nodes; a mask the line never meets keeps the cache out of it.
void BM_PathDistanceWalk254(benchmark::State& state) {
    PathBench b(Ai2LinePath(255));
    for (auto _ : state) benchmark::DoNotOptimize(AIPathNodeDistanceToPathNode(b.path, 0, 254, AI_ROUTE_NONE, 0x8000));
}
BENCHMARK(BM_PathDistanceWalk254);

// A line of 64 with route 0 over its first 32 nodes, left at four exits for a node near the far end.
void BM_PathDistanceViaFourExits(benchmark::State& state) {
    Ai2Path line = Ai2LinePath(64);
    std::vector<uint8_t> nodes;
    for (int i = 0; i < 32; ++i) nodes.push_back(uint8_t(i));
    Ai2RouteFill(line, 0, nodes, {8, 16, 24, 31});
    PathBench b(line);
    for (auto _ : state) benchmark::DoNotOptimize(AIPathNodeDistanceToPathNode(b.path, 0, 60, 0, 0));
}
BENCHMARK(BM_PathDistanceViaFourExits);

void BM_PathNextOnRoute(benchmark::State& state) {
    PathBench b(Ai2RingWithSpurPath());
    b.OnCnx(0, 0, 0.5f);
    b.object->ai.specialRoute = 0;
    b.object->ai.targetNode = &b.path->nodes[3];
    int direction = 0;
    for (auto _ : state) benchmark::DoNotOptimize(AIPathNextConnection(&b.object->ai, &direction));
}
BENCHMARK(BM_PathNextOnRoute);

// 255 nodes on a grid of 15 columns, 600 connections (the rows, the columns and 106 diagonals); a point
// off the network sweeps them all.
Ai2Path Grid() {
    Ai2Path path;
    path.name = "grid";
    const int n = 255, columns = 15;
    path.nodes.resize(n);
    for (int i = 0; i < n; ++i) {
        path.nodes[i].x = float(i % columns) * 4.0f;
        path.nodes[i].z = float(i / columns) * 4.0f;
    }
    auto join = [&](int a, int b) {
        Ai2Cnx cnx;
        cnx.a = uint8_t(a);
        cnx.b = uint8_t(b);
        path.nodes[a].cnxs.push_back(int16_t(path.cnxs.size()));
        path.nodes[b].cnxs.push_back(int16_t(path.cnxs.size()));
        path.cnxs.push_back(cnx);
    };
    for (int i = 0; i < n; ++i)
        if (i % columns + 1 < columns) join(i, i + 1);
    for (int i = 0; i + columns < n; ++i) join(i, i + columns);
    for (int i = 0; path.cnxs.size() < 600 && i + columns + 1 < n; ++i)
        if (i % columns + 1 < columns) join(i, i + columns + 1);
    return path;
}

void BM_PathLocateSweep255Nodes600Cnx(benchmark::State& state) {
    PathBench b(Grid());
    const ZeVec3 away{-50.0f, 0.0f, -50.0f};
    AIPathPos pos{};
    for (auto _ : state) benchmark::DoNotOptimize(AIPathLocate(&b.level, &away, b.path, &pos, 255));
    state.counters["connections"] = b.path ? b.path->cnxCount : 0;
}
BENCHMARK(BM_PathLocateSweep255Nodes600Cnx);

// A ring node riding on a newer-form special that moves every frame.
void BM_PathNodeRefreshMoving(benchmark::State& state) {
    PathBench b(Ai2RingWithSpurPath());
    // The handle's words are arena offsets: the scene and record come from the engine's memory.
    auto* scene = static_cast<ZeGScn*>(ZE_ALLOC(int(sizeof(ZeGScn))));
    auto* record = static_cast<ZeSpecialObjNew*>(ZE_ALLOC(int(sizeof(ZeSpecialObjNew))));
    ZeMtxIdentity(&record->matrix);
    record->flags = 2;
    AIPathNode& node = b.path->nodes[0];
    node.special.scene = scene;
    node.special.objNew = record;
    node.specialOffset = node.pos;
    float x = 0.0f;
    for (auto _ : state) {
        x = x > 1.0f ? 0.0f : x + 0.01f;
        record->matrix.m[3][0] = x;
        memset(b.path->refreshed, 0, sizeof b.path->refreshed);
        AIPathNodeRefresh(&b.level, b.path, 0);
    }
    ZE_FREE(record);
    ZE_FREE(scene);
}
BENCHMARK(BM_PathNodeRefreshMoving);

void BM_PathPlaceDepth1(benchmark::State& state) {
    PathBench b(Ai2RingWithSpurPath());
    b.Stand(1, 2, 0.5f);  // on connection 1, while the record names connection 0
    for (auto _ : state) {
        b.OnCnx(0, 0, 0.5f);
        benchmark::DoNotOptimize(AICharacterPathPlace(&b.level, b.object.get(), &b.object->ai, 1, 1));
    }
}
BENCHMARK(BM_PathPlaceDepth1);

void BM_GoToPointStep(benchmark::State& state) {
    PathBench b(Ai2RingWithSpurPath());
    b.Stand(0, 1, 0.5f);
    b.OnCnx(0, 0, 0.5f);
    AICharacter& ai = b.object->ai;
    const ZeVec3& a = b.path->nodes[3].pos;
    const ZeVec3& c = b.path->nodes[4].pos;
    ai.targetPoint = ZeVec3{(a.x + c.x) / 2, 0.0f, (a.z + c.z) / 2};
    ai.targetPathPos.path = b.path;
    ai.targetPathPos.cnx = &b.path->cnxs[3];
    ai.targetPathPos.fraction = 0.5f;
    ai.targetPathPos.flags = AIPOS_VALID;
    for (auto _ : state) {
        AICharacterGoToPointStep(&b.level, &ai, b.object.get(), 1.0f / 30.0f);
        benchmark::DoNotOptimize(ai.moveTarget);
    }
}
BENCHMARK(BM_GoToPointStep);

}  // namespace
