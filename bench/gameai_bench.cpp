// The game's script words: its 91 conditions once each, the baddie count, a step of the collectable
// search, a row's first run, the nearest numbered locator, the walk ahead along the level path and the
// scripts' character look-up. Targets at 12,500 instructions a microsecond: a condition 300 instructions
// (160 a frame stay under 4 us of the busiest level's 334 us headless frame), NumBaddies over 64 objects
// and 32 parts 2,000, a collectable step over 256 pickups 15,000, a first run with four words 1,500,
// SetLocator nearest over 16 of 64 locators 60,000 (first runs only), PlaceAheadOfPlayer 10 units over 20
// connections 5,000, GameCharacterFind over 64 objects 5,000 (level start).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/ai/aifile.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/chartypes.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameai/gameaiscript.h"
#include "actors/gameobject.h"
#include "bench_characters.h"
#include "game/config/chartype.h"
#include "game/objects/pickups.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "support/ai2_file.h"

namespace {

// A full table of 64 characters (the first two the players), a level of 64 locators (post_0 to post_15
// among them) and a parsed level path of 21 nodes in a line (20 connections of 2 units).
struct GameAIBench {
    std::vector<uint8_t> tableMemory;
    AISysLevel level{};
    AILocator locators[64]{};
    std::string file;
    std::vector<uint8_t> buffer, memory;
    AISysLevel parsed{};
    AISysGameHooks savedHooks{};

    GameAIBench() {
        savedHooks = *AISysGameHooksGet();
        AISysGameHooks hooks{};
        hooks.characterType = CharacterIdFromName;
        AISysGameHooksSet(&hooks);
        BenchCharacterGrid(&tableMemory);
        for (int i = 0; i < 64; ++i) {
            const std::string name = i < 16 ? "post_" + std::to_string(i) : "other_" + std::to_string(i);
            std::strncpy(locators[i].name, name.c_str(), AI_NAME_SIZE);
            locators[i].pos = ZeVec3{float(i), 0.0f, float(i % 5)};
        }
        level.locators = locators;
        level.locatorCount = 64;

        Ai2Description d;
        d.paths.push_back(Ai2LinePath(21, "main"));
        file = Ai2Write(d).bytes;
        buffer.assign(AI_LEVEL_BUFFER_SIZE, 0);
        memory.assign(1024, 0);
        parsed.bufferStart = buffer.data();
        parsed.bufferEnd = buffer.data() + buffer.size();
        parsed.bufferSize = int(buffer.size());
        uint8_t* levelCursor = memory.data();
        uint8_t* levelEnd = memory.data() + memory.size();
        AIFileParse(&parsed, reinterpret_cast<const uint8_t*>(file.data()), int(file.size()), "bench.ai2",
                    &levelCursor, &levelEnd);
        FrameTime = 1.0f / 60.0f;
    }
    ~GameAIBench() {
        GameObjectTableSetCurrent(nullptr);
        PlayerSlots[0] = PlayerSlots[1] = LeadCharacter = nullptr;
        AISysGameHooksSet(&savedHooks);
    }
    GameObject* Character() { return &GameObjectTable[5]; }
};

int RowCount(const AIConditionDef* table) {
    int rows = 0;
    while (table[rows].name || table[rows].evaluate) ++rows;
    return rows;
}

const AIConditionDef* ConditionRow(const char* name) {
    for (const AIConditionDef* row = GameAIConditionTable; row->name || row->evaluate; ++row)
        if (row->name && std::strcmp(row->name, name) == 0) return row;
    return nullptr;
}

void BM_GameConditionsOnce(benchmark::State& state) {
    GameAIBench b;
    AICharacter* c = &b.Character()->ai;
    const int rows = RowCount(GameAIConditionTable);
    std::vector<intptr_t> params(size_t(rows), 0);
    for (int i = 0; i < rows; ++i)
        if (GameAIConditionTable[i].parse) params[i] = GameAIConditionTable[i].parse(&b.level, "type002");
    int evaluated = 0;
    for (int i = 0; i < rows; ++i) evaluated += GameAIConditionTable[i].evaluate ? 1 : 0;
    float sum = 0.0f;
    for (auto _ : state)
        for (int i = 0; i < rows; ++i)
            if (GameAIConditionTable[i].evaluate)
                sum += GameAIConditionTable[i].evaluate(&b.level, &c->instance, c, "type002", params[i]);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * evaluated);
    state.counters["conditions"] = evaluated;
}
BENCHMARK(BM_GameConditionsOnce);

void BM_NumBaddies(benchmark::State& state) {
    GameAIBench b;
    const AIConditionDef* row = ConditionRow("NumBaddies");
    float sum = 0.0f;
    for (auto _ : state) sum += row->evaluate(&b.level, nullptr, nullptr, nullptr, 0);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NumBaddies);

// 256 pickups present and unclaimed; the character's search is dropped before each step, so every step
// is a full search for the nearest.
void BM_LocatedCollectableStep(benchmark::State& state) {
    GameAIBench b;
    static PickupLists lists;
    std::memset(static_cast<void*>(&lists), 0, sizeof lists);
    for (int i = 0; i < PICKUP_LEVEL_RECORDS; ++i) {
        Pickup& p = lists.records[i];
        p.kind = PICKUP_COIN_GOLD;
        p.active = 1;
        p.position = ZeVec3{float(i % 16) * 1.5f, 0.5f, float(i / 16) * 1.5f};
    }
    lists.total = PICKUP_LEVEL_RECORDS;
    PickupLists* saved = WorldInfo->pickups;
    WorldInfo->pickups = &lists;
    GameObject* o = b.Character();
    const AIConditionDef* row = ConditionRow("LocatedCollectable");
    float sum = 0.0f;
    for (auto _ : state) {
        o->collectSearch.target = nullptr;
        sum += row->evaluate(&b.parsed, &o->ai.instance, &o->ai, nullptr, 0);
    }
    benchmark::DoNotOptimize(sum);
    WorldInfo->pickups = saved;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LocatedCollectableStep);

void BM_RowFirstRunFourWords(benchmark::State& state) {
    GameAIBench b;
    GameObject* o = b.Character();
    char w0[] = "multiply=2", w1[] = "max=5", w2[] = "character=type003", w3[] = "min=1";
    char* words[] = {w0, w1, w2, w3};
    for (auto _ : state) benchmark::DoNotOptimize(GameAIActSetRunSpeed(&b.level, &o->ai.instance, &o->ai, words, 4, 1,
                                                                       FrameTime));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RowFirstRunFourWords);

void BM_SetLocatorNearest(benchmark::State& state) {
    GameAIBench b;
    GameObject* o = b.Character();
    o->ai.aiPos = ZeVec3{7.2f, 0.0f, 1.0f};
    char w0[] = "name=post", w1[] = "nearest";
    char* words[] = {w0, w1};
    for (auto _ : state) {
        GameAIActSetLocator(&b.level, &o->ai.instance, &o->ai, words, 2, 1, FrameTime);
        benchmark::DoNotOptimize(o->ai.currentLocator);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetLocatorNearest);

// Player 1 at the start of the line path: ten units ahead cross five connections.
void BM_PlaceAheadOfPlayer(benchmark::State& state) {
    GameAIBench b;
    AIPath* path = b.parsed.pathSet && b.parsed.pathSet->count ? b.parsed.pathSet->paths[0] : nullptr;
    if (!path) {
        state.SkipWithError("the level path did not load");
        return;
    }
    AIPathPos& start = LeadCharacter->ai.pathRecord;
    start = AIPathPos{};
    start.path = path;
    start.cnx = &path->cnxs[0];
    start.flags = AIPOS_VALID;
    GameObject* o = b.Character();
    char w0[] = "distance=10", w1[] = "forwards";
    char* words[] = {w0, w1};
    for (auto _ : state) {
        GameAIActPlaceAheadOfPlayer(&b.parsed, &o->ai.instance, &o->ai, words, 2, 1, FrameTime);
        benchmark::DoNotOptimize(o->ai.aiPos);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlaceAheadOfPlayer);

// A type name no placement or script has: all three passes over the table.
void BM_GameCharacterFind(benchmark::State& state) {
    GameAIBench b;
    for (auto _ : state) benchmark::DoNotOptimize(GameCharacterFind(&b.level, "type009", 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GameCharacterFind);

}  // namespace

BENCHMARK_MAIN();
