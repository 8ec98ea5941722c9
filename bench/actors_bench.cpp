// The game objects' per-frame passes over a full table, and the parse of a large ".ai2" file from memory.
// Targets: the respawn pass over 64 objects in mixed states under 3 us, GameObjectUngroup with 64 used
// under 0.5 us (the whole headless frame has 334 us), a 150 KB ".ai2" parsed under 1.5 ms (a level load
// has 50 ms). The frame's meeting passes over 64 objects near 15 us in all: the AI pass 0.1 us an object
// besides its callees, a pair of the character pairs 16 ns without its sight line, a pair test of the
// target pass 24 ns, the overlap walk 2 ns a pair apart and 32 ns a touching pair.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "actors/ai/aifile.h"
#include "actors/ai/aisys.h"
#include "actors/contacts.h"
#include "actors/gameobject.h"
#include "actors/interact.h"
#include "actors/pairs.h"
#include "actors/targets.h"
#include "engine/core/zeerror.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "support/ai2_file.h"

namespace {

constexpr float NEVER = 1.0e9f;

struct Table {
    std::vector<uint8_t> memory;
    AISysLevel level{};
    AILevelCharacter records[4]{};
    AITriggerArea areas[8]{};

    Table() {
        memory.assign(sizeof(GameObject) * GAME_OBJECT_COUNT + 4096, 0);
        uint8_t* cursor = memory.data();
        GameObjectTableSetCurrent(
            GameObjectTableCreate(int(sizeof(GameObject)), &cursor, memory.data() + memory.size()));
        level.levelCharacters = records;
        level.levelCharacterCount = 4;
        level.areas = areas;
        level.areaCount = 8;
        records[0].triggerKind = AITRIGGER_AREA;
        records[0].area = &areas[0];
        records[1].triggerKind = AITRIGGER_NOW;
        records[1].maxRespawns = -1;
        WorldInfo->ai = &level;
        FrameTime = 1.0f / 60.0f;
    }
    ~Table() {
        GameObjectTableSetCurrent(nullptr);
        WorldInfo->ai = nullptr;
    }

    // A steady mix: every state the pass branches on, each set so that it stays in that state.
    void Mix() {
        for (int i = 0; i < GAME_OBJECT_COUNT; ++i) {
            GameObject* o = GameObjectAlloc();
            o->stateFlags |= GOS_ACTIVE;
            switch (i % 6) {
                case 0: break;  // alive
                case 1:         // dying slowly
                    o->lifeState = LIFE_DYING;
                    o->downDuration = NEVER;
                    break;
                case 2:  // a party character's respawn timer
                    o->lifeState = LIFE_DYING;
                    o->respawnTimer = NEVER;
                    break;
                case 3:  // a level creature waiting for the lead in its area
                    o->stateFlags &= ~GOS_ACTIVE;
                    o->ai.levelCharacterIndex = 0;
                    break;
                case 4:  // a level creature counting down its return
                    o->stateFlags &= ~GOS_ACTIVE;
                    o->ai.levelCharacterIndex = 1;
                    o->ai.spawnState = AISPAWN_WAITING;
                    o->respawnDelay = NEVER;
                    break;
                case 5:  // finished: released from the masks, kept in its slot
                    o->lifeState = LIFE_DEAD;
                    o->releasedFromMasks = 1;
                    break;
            }
        }
    }
};

void BM_RespawnPass(benchmark::State& state) {
    Table table;
    table.Mix();
    for (auto _ : state) GameObjectsRespawnUpdate();
    state.counters["used"] = GameObjectsUsed;
}
BENCHMARK(BM_RespawnPass);

void BM_Ungroup(benchmark::State& state) {
    Table table;
    table.Mix();
    GameObject* object = &GameObjectTable[10];
    for (auto _ : state) {
        GameObjectUngroup(object);
        benchmark::DoNotOptimize(GameObjectTable[20].seenMask);
    }
}
BENCHMARK(BM_Ungroup);

// 32 goodies and 32 baddies on a ring of radius 8, facing its centre, each seeing every other through the
// pairs: the AI pass, the pairs and the target pass all have work. The AI pass is counted with its callees
// (the AI steps and the separation too), more than its own target asks.
struct Meeting {
    Table table;
    CharPairs pairs{};
    GameObject* goodies[32];
    GameObject* baddies[32];
    GameObject* all[GAME_OBJECT_COUNT];

    Meeting() {
        for (int i = 0; i < GAME_OBJECT_COUNT; ++i) {
            GameObject* o = GameObjectAlloc();
            o->stateFlags |= GOS_ACTIVE;
            const float a = float(i) * 6.2831853f / float(GAME_OBJECT_COUNT);
            o->pos = o->at = ZeVec3{8.0f * std::cos(a), 0.0f, 8.0f * std::sin(a)};
            o->facing = ZeVec3{-std::cos(a), 0.0f, -std::sin(a)};
            o->reach = 20.0f;
            o->alertRadius = 2.0f;
            o->heightTop = 1.0f;
            o->heightBottom = -1.0f;
            o->kindFlags = GOK_CREATURE | ((i & 1) ? GOK_BADDIE : 0u);
            o->ai.nearestOpponentDist = o->ai.chosenTargetDist = 3.4e38f;
            if (i & 1)
                baddies[i / 2] = o;
            else
                goodies[i / 2] = o;
            all[i] = o;
        }
        pairs.flags = CHARPAIRS_NO_SIGHT_LINE;
        for (GameObject* g : goodies)
            for (GameObject* b : baddies) {
                pairs.masks[g->index] |= uint64_t(1) << b->index;
                pairs.masks[b->index] |= uint64_t(1) << g->index;
            }
        WorldInfo->charPairs = &pairs;
    }
    ~Meeting() { WorldInfo->charPairs = nullptr; }
};

void BM_Interact64(benchmark::State& state) {
    Meeting meeting;
    for (auto _ : state) GameObjectsInteract();
    state.SetItemsProcessed(state.iterations() * GAME_OBJECT_COUNT);
}
BENCHMARK(BM_Interact64)->Unit(benchmark::kMicrosecond);

// 64 pairs a call of the 1,024, without the sight line.
void BM_CharPairsUpdate(benchmark::State& state) {
    Meeting meeting;
    for (auto _ : state) CharPairsUpdate(&meeting.pairs, 64, 32, meeting.goodies, 32, meeting.baddies);
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_CharPairsUpdate)->Unit(benchmark::kMicrosecond);

// A frame's budget of 32 pair tests: two goodies against 16 baddies each.
void BM_TargetPass(benchmark::State& state) {
    Meeting meeting;
    AISysLevel level{};
    for (auto _ : state)
        GameObjectsTargetPass(&level, GAME_OBJECT_COUNT, meeting.all, 32, meeting.goodies, 16, meeting.baddies, 0,
                              1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * 32);
}
BENCHMARK(BM_TargetPass)->Unit(benchmark::kMicrosecond);

// The overlap walk over 64 objects: spread 3 units apart (no pair touches), or all in one heap (every pair
// touches and is pushed apart).
void OverlapWalk(benchmark::State& state, float spacing) {
    Meeting meeting;
    ZeVec3 minima[GAME_OBJECT_COUNT], maxima[GAME_OBJECT_COUNT];
    for (int i = 0; i < GAME_OBJECT_COUNT; ++i) {
        GameObject* o = meeting.all[i];
        o->pos = o->viewPos = ZeVec3{spacing * float(i % 8), 0.0f, spacing * float(i / 8)};
        o->contactRadius = 0.5f;
        o->contactHeight = 1.0f;
        o->pairVel[0] = float(i % 3);
        minima[i] = ZeVec3{o->pos.x - 0.5f, -1.0f, o->pos.z - 0.5f};
        maxima[i] = ZeVec3{o->pos.x + 0.5f, 1.0f, o->pos.z + 0.5f};
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(
            GameObjectsOverlapWalk(GAME_OBJECT_COUNT, meeting.all, minima, maxima, GameObjectsPushApart));
    state.SetItemsProcessed(state.iterations() * GAME_OBJECT_COUNT * (GAME_OBJECT_COUNT - 1) / 2);
}
void BM_OverlapWalk64Apart(benchmark::State& state) { OverlapWalk(state, 3.0f); }
BENCHMARK(BM_OverlapWalk64Apart)->Unit(benchmark::kMicrosecond);
void BM_OverlapWalk64Touching(benchmark::State& state) { OverlapWalk(state, 0.01f); }
BENCHMARK(BM_OverlapWalk64Touching)->Unit(benchmark::kMicrosecond);

// A 255-node path with 600 connections (a ring and two rings of chords), 8 special routes of 24 nodes,
// 64 characters, 32 areas and 64 locators: about 150 KB.
Ai2Description LargeLevel() {
    constexpr int N = 255, C = 600, ROUTES = 8, T = 24;
    Ai2Description d;
    Ai2Path path;
    path.name = "level";
    path.nodes.resize(N);
    for (int c = 0; c < C; ++c) {
        Ai2Cnx cnx;
        cnx.a = uint8_t(c % N);
        cnx.b = uint8_t((c % N + 1 + (c / N) * 13) % N);
        cnx.flags[0] = c % 5 == 0 ? 0x1 : 0;
        path.cnxs.push_back(cnx);
        path.nodes[cnx.a].cnxs.push_back(int16_t(c));
        path.nodes[cnx.b].cnxs.push_back(int16_t(c));
    }
    for (int i = 0; i < N; ++i) {
        path.nodes[i].name = "node" + std::to_string(i);
        path.nodes[i].x = float(i);
    }
    path.next.assign(size_t(N) * N, 0);
    for (int r = 0; r < ROUTES; ++r) {
        Ai2Route route;
        route.name = "route" + std::to_string(r);
        route.nodeToRoute.assign(N, 0xFF);
        for (int t = 0; t < T; ++t) {
            route.routeNodes.push_back(uint8_t(r * T + t));
            route.nodeToRoute[r * T + t] = uint8_t(t);
        }
        route.table.assign(size_t(T) * N, 0);
        route.exitNodes = {route.routeNodes.back()};
        route.categories = {"Hero", "Droid"};
        path.routes.push_back(route);
    }
    d.paths.push_back(path);
    for (int i = 0; i < 32; ++i) {
        Ai2Area area;
        area.name = "area" + std::to_string(i);
        d.areas.push_back(area);
    }
    for (int i = 0; i < 64; ++i) {
        Ai2Locator locator;
        locator.name = "locator" + std::to_string(i);
        locator.cnx = uint16_t(i);
        d.locators.push_back(locator);
    }
    for (int i = 0; i < 64; ++i) {
        Ai2Character character;
        character.name = "creature" + std::to_string(i);
        character.script = "patrol";
        character.cnx = uint16_t(i * 9);
        character.area = "area" + std::to_string(i % 32);
        character.locator = "locator" + std::to_string(i);
        d.characters.push_back(character);
    }
    return d;
}

void BM_ParseLargeAi2(benchmark::State& state) {
    ZeTraceFilterSet("(no trace)");
    const Ai2File file = Ai2Write(LargeLevel());
    constexpr int BUFFER = 512 * 1024;
    std::vector<uint8_t> buffer(BUFFER + 8);
    AISysLevel level{};
    uint8_t* cursor = nullptr;
    uint8_t* end = nullptr;
    for (auto _ : state) {
        level = AISysLevel{};
        level.bufferStart = buffer.data();
        level.bufferEnd = buffer.data() + BUFFER;
        level.bufferSize = BUFFER;
        if (!AIFileParse(&level, reinterpret_cast<const uint8_t*>(file.bytes.data()), int(file.bytes.size()),
                         "large.ai2", &cursor, &end))
            state.SkipWithError("the large file was refused");
    }
    state.counters["file_bytes"] = double(file.bytes.size());
    state.counters["buffer_bytes"] = level.bufferUsed;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(file.bytes.size()));
}
BENCHMARK(BM_ParseLargeAi2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
