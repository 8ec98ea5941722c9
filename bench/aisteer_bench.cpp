// The AI characters' per-frame paths besides the path queries: one character's update without a script,
// the separation pass over 32 characters and 32 obstacles, one jump traversal step and one group step.
// Instruction targets in instr_targets.txt.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "actors/ai/ai_parsed_level.h"
#include "actors/ai/ai_standing_character.h"
#include "actors/ai/aigroup.h"
#include "actors/ai/aisys.h"
#include "actors/gameai/gameai.h"
#include "actors/gameobject.h"
#include "game/world/gameflow.h"
#include "support/ai2_file.h"

namespace {

constexpr int kEast = 0x4000;

// A line of 8 nodes 2.0 apart along x, 16 level nodes, and characters standing on the line.
struct SteerBench {
    TestAILevel ai;
    AISysLevel* level = nullptr;
    std::vector<std::unique_ptr<GameObject>> objects;

    SteerBench() {
        AISysGameHooksSet(nullptr);
        Ai2Description d;
        Ai2Path line = Ai2LinePath(8);
        for (Ai2Cnx& cnx : line.cnxs) cnx.direction = kEast;
        d.paths = {line};
        for (int n = 0; n < 16; ++n) {
            Ai2LevelNode node;
            node.x = float(n) * 0.9f;
            node.z = 1.0f;
            node.radius = 0.4f;
            d.levelNodes.push_back(node);
        }
        ai.Load(Ai2Write(d).bytes, "bench.ai2");
        level = ai.level.get();
        for (int n = 0; n < level->levelNodeCount; ++n) level->levelNodes[n].active = 1;
        FrameTime = 1.0f / 60.0f;
    }
    AIPath* Path() { return level->pathSet->levelPath; }
    GameObject* Add(float x, float z) {
        objects.push_back(std::make_unique<GameObject>());
        GameObject* o = objects.back().get();
        AIStandingCharacterInit(o, int(objects.size() - 1), x, 1.0f, z);
        o->ai.movePoint = o->ai.aiPos;
        o->facingNow = kEast;
        AIPathPos& p = o->ai.pathRecord;
        p.path = Path();
        p.cnx = &Path()->cnxs[int(x / 2.0f) % Path()->cnxCount];
        p.flags = AIPOS_VALID;
        p.fraction = 0.5f;
        return o;
    }
};

// One character on the line following the path (command 4), without a script.
void BM_AISysUpdateCharacter(benchmark::State& state) {
    SteerBench b;
    GameObject* o = b.Add(3.0f, 0.0f);
    const ZeVec3 here = o->ai.aiPos;
    for (auto _ : state) {
        AICharacterSteer(&o->ai, &here, 0.0f, nullptr, AIF_STEER_FOLLOW_PATH, 0.0f);
        AISysUpdateCharacter(b.level, o, &o->ai, 1, FrameTime, nullptr, 0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AISysUpdateCharacter);

// 32 characters close together among 16 level nodes and 16 dynamic obstacles.
void BM_SeparateThirtyTwo(benchmark::State& state) {
    SteerBench b;
    std::vector<GameObject*> list;
    for (int i = 0; i < 32; ++i) {
        GameObject* o = b.Add(float(i % 8) * 0.9f, float(i / 8) * 0.9f);
        o->pairFlags = uint16_t(i % 3);
        list.push_back(o);
    }
    for (int n = 0; n < AI_DYNAMIC_OBSTACLES; ++n) {
        AILevelNode& ob = b.level->dynamicObstacles[n];
        ob.centre = {float(n) * 0.9f, 0.0f, 2.5f};
        ob.radius = 0.3f;
        ob.lowY = -1.0f;
        ob.highY = 2.0f;
        ob.active = 1;
    }
    std::vector<ZeVec3> start;
    for (GameObject* o : list) start.push_back(o->ai.movePoint);
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < list.size(); ++i) {
            list[i]->ai.movePoint = start[i];
            list[i]->pushedPriority = 0;
        }
        state.ResumeTiming();
        AICharactersSeparate(b.level, int(list.size()), list.data(), nullptr, FrameTime);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SeparateThirtyTwo);

// A character walking to the take-off point of a jump connection.
void BM_JumpTraversal(benchmark::State& state) {
    SteerBench b;
    GameObject* o = b.Add(1.5f, 0.0f);
    CharacterPad pad{};
    o->controlPtr = &o->control;
    o->control.pad = &pad;
    o->ai.pathRecord.cnx = &b.Path()->cnxs[0];
    o->ai.pathRecord.fraction = 0.75f;
    b.Path()->cnxs[0].flags[0] = AICNX_JUMP;
    o->ai.allowedCnxFlags = AICNX_JUMP;
    int sum = 0;
    for (auto _ : state) {
        o->ai.routeProgress = 1;
        sum += GameAIConnectionTraverse(&o->ai, o, FrameTime);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_JumpTraversal);

// One moving group of four rows wandering along the line.
void BM_GroupStep(benchmark::State& state) {
    SteerBench b;
    AISysGameHooks hooks{};
    hooks.movementSpeed = [](GameObject*) { return 0.0f; };  // the points stay put: every step alike
    AISysGameHooksSet(&hooks);
    AIGroup* g = AIGroupCreate(b.level, 2, 0.5f, 1.0f, 2.0f);
    for (int i = 0; i < 8; ++i) AIGroupJoin(g, b.Add(7.0f - float(i / 2), 0.0f));
    g->flags |= AIGROUP_MOVING;
    for (auto _ : state) AIGroupsUpdate(b.level);
    state.SetItemsProcessed(state.iterations());
    AISysGameHooksSet(nullptr);
}
BENCHMARK(BM_GroupStep);

}  // namespace

BENCHMARK_MAIN();
