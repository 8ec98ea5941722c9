// The AI scripts' hot paths: a script step, the engine's conditions, the game's AI frame step, script
// loading and resolving. Instruction targets in instr_targets.txt.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "actors/ai/aiconditions.h"
#include "actors/ai/aifile.h"
#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/gameai/gameai.h"
#include "actors/gameobject.h"
#include "game/world/gameflow.h"
#include "support/ai2_file.h"
#include "support/ai_script.h"

namespace {

// A level from the sample file with its buffers, and a character on it.
struct ScriptBench {
    std::string file;
    std::vector<uint8_t> buffer, memory;
    std::unique_ptr<AISysLevel> level;
    std::unique_ptr<GameObject> object;
    uint8_t* cursor = nullptr;
    uint8_t* end = nullptr;

    // The hooks, the script registry and the global scripts are process-wide, so they are cleared
    // before the parse; otherwise a benchmark's figures would depend on which one ran before it.
    explicit ScriptBench(const Ai2Description& d = Ai2SampleLevel(14)) {
        AISysGameHooksSet(nullptr);
        AIScriptRegistryReset();
        AIScriptsGlobalReset();
        file = Ai2Write(d).bytes;
        buffer.assign(AI_LEVEL_BUFFER_SIZE, 0);
        // 4 << 20 is 4,194,304 bytes, kept apart from the level's own buffer. Parse passes the
        // cursor by address, so scripts parsed one after another draw on this one block.
        memory.assign(4 << 20, 0);
        cursor = memory.data();
        end = memory.data() + memory.size();
        level.reset(new AISysLevel{});
        level->bufferStart = buffer.data();
        level->bufferEnd = buffer.data() + buffer.size();
        level->bufferSize = int(buffer.size());
        uint8_t* c = nullptr;
        uint8_t* e = nullptr;
        AIFileParse(level.get(), reinterpret_cast<const uint8_t*>(file.data()), int(file.size()), "b.ai2", &c, &e);
        object.reset(new GameObject{});
        object->ai.gameObject = object.get();
        object->ai.levelCharacterIndex = 0xff;
        // One object is both the benched character and player 1, so a condition on the player
        // measures from the object to itself.
        level->player1 = object.get();
    }
    // The text is a local that ends with this call, while the returned script is used afterwards;
    // nothing in the script may point into it.
    AIScript* Parse(const AiScriptDescription& d, const char* name) {
        const AiScriptText text = AiScriptWrite(d);
        return AIScriptParse(&level->scripts, name, name, text.text.data(), int(text.text.size()), &cursor, &end);
    }
    AICharacter* C() { return &object->ai; }
};

// A state whose four IF lines never fire and whose only action never finishes.
AiScriptStateBlock FourLines(const char* name) {
    // The four lines go to Base, the state they stand in, so a script needs just this one state
    // for its targets to resolve. "post" has to name a locator of the sample level.
    return AiScriptState(name, {{"Idle", {"1000"}}},
                         {AiScriptGoto("Timer", ">", "1000", "Base"), AiScriptGoto("PlayerRange", "<", "-1", "Base"),
                          AiScriptGoto("GotLocator", "=", "2", "Base"),
                          AiScriptGoto("LocatorRange", "<", "-1", "Base", "post")});
}

// The names below tell only two references apart, so the count may be 0, 1 or 2; a third would be
// parsed as "other1" again.
void ScriptStep(benchmark::State& state, int references) {
    ScriptBench b;
    AiScriptDescription main;
    for (int i = 0; i < references; ++i) {
        AiScriptDescription other;
        other.states = {FourLines("Base")};
        // The referenced scripts enter the level's list ahead of main, and main's entry must carry
        // the same name as is given here. With two references the list holds three scripts of four
        // lines, 12 lines in place of 4.
        b.Parse(other, i ? "other1" : "other0");
        main.refs.push_back({i ? "other1" : "other0", "", "", {}});
    }
    main.states = {FourLines("Base")};
    AIScript* script = b.Parse(main, "main");
    // This has to follow the last Parse, since it works on the scripts in the level's list, and
    // come before the first step, which reads the resolved values.
    AIScriptsResolveParams(b.level.get());
    AIScriptAssign(b.level.get(), b.C(), &b.C()->instance, nullptr, script, nullptr);
    // The step is given 0.0 seconds, so no time builds up towards the 1000 of the Timer line or
    // the Idle action, and a late iteration does the same work as the first.
    for (auto _ : state)
        AIScriptStep(b.level.get(), b.object.get(), b.C(), &b.C()->instance, 0.0f);
    state.SetItemsProcessed(state.iterations());
}

void BM_ScriptStepFourLines(benchmark::State& state) { ScriptStep(state, 0); }
BENCHMARK(BM_ScriptStepFourLines);
void BM_ScriptStepTwoReferences(benchmark::State& state) { ScriptStep(state, 2); }
BENCHMARK(BM_ScriptStepTwoReferences);

void BM_EngineConditions(benchmark::State& state) {
    ScriptBench b;
    AICharacter* c = b.C();
    c->currentLocator = AILocatorFind(b.level.get(), "post");
    c->currentArea = AITriggerAreaFind(b.level.get(), "gate");
    // The character is its own opponent, which gives the opponent conditions a real object to read
    // instead of an early way out on null.
    c->opponent = c->nearestOpponent = b.object.get();
    c->levelCharacterIndex = 0;
    // A row without a parse function keeps the 0 set here. The loop below stops at the first row
    // without a name and checks no other bound, so the table must stay within 64 named rows.
    intptr_t params[64] = {};
    int rows = 0;
    for (; AISysConditionTable[rows].name; ++rows)
        if (AISysConditionTable[rows].parse) params[rows] = AISysConditionTable[rows].parse(b.level.get(), nullptr);
    // The results are summed and the sum is handed to DoNotOptimize after the loop, which keeps
    // the compiler from dropping the calls. Parsing is done beforehand, so only evaluate is timed.
    float sum = 0.0f;
    for (auto _ : state)
        for (int i = 0; i < rows; ++i)
            sum += AISysConditionTable[i].evaluate(b.level.get(), &c->instance, c, nullptr, params[i]);
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_EngineConditions);

// 64 objects in play, 32 trigger areas, 4 paths and 16 level nodes; no group, no level script.
void BM_GameAIFrameUpdate(benchmark::State& state) {
    Ai2Description d;
    for (int p = 0; p < 4; ++p) d.paths.push_back(Ai2LinePath(16, "line" + std::to_string(p)));
    for (int a = 0; a < 32; ++a) {
        Ai2Area area;
        area.name = "area" + std::to_string(a);
        // The areas stand 8 to a row, 4 units apart and 3 wide, leaving gaps of 1. Area 9 has x =
        // 4 and z = 4, so its box runs from (4, 0, 4) to (7, 3, 7).
        const float x = float(a % 8) * 4.0f, z = float(a / 8) * 4.0f;
        const float box[6] = {x, 0, z, x + 3, 3, z + 3};
        memcpy(area.box, box, sizeof box);
        d.areas.push_back(area);
    }
    for (int n = 0; n < 16; ++n) {
        Ai2LevelNode node;
        node.x = float(n);
        d.levelNodes.push_back(node);
    }
    ScriptBench b(d);
    std::vector<uint8_t> tableMemory(sizeof(GameObject) * GAME_OBJECT_COUNT + 4096);
    uint8_t* cursor = tableMemory.data();
    GameObjectTableSetCurrent(
        GameObjectTableCreate(int(sizeof(GameObject)), &cursor, tableMemory.data() + tableMemory.size()));
    for (int i = 0; i < GAME_OBJECT_COUNT; ++i) {
        GameObject* object = GameObjectAlloc();
        object->stateFlags |= GOS_ACTIVE;
        // The positions fit the area grid so that each object stands in an area, two to each.
        // Object 9 is at (5, 1, 2), within area 1, which spans x 4 to 7 and z 0 to 3; object 17,
        // at z = 4, is on the edge of area 9.
        object->pos = ZeVec3{float(i % 8) * 4.0f + 1.0f, 1.0f, float(i / 8) * 2.0f};
        object->kindFlags = i & 1 ? uint32_t(GOK_BADDIE) : 0u;
        // Each object opposes the next and the last wraps round to object 0. As odd objects are
        // baddies and the count is even, opponents are always on different sides.
        object->ai.opponent = GameObjectTable + (i + 1) % GAME_OBJECT_COUNT;
    }
    FrameTime = 1.0f / 60.0f;
    for (auto _ : state) GameAIFrameUpdate(b.level.get());
    state.SetItemsProcessed(state.iterations());
    // The table lies in tableMemory, a local, so the global pointer to it is dropped before that
    // memory goes.
    GameObjectTableSetCurrent(nullptr);
}
BENCHMARK(BM_GameAIFrameUpdate);

// A script of 40 states of four IF lines and four actions each.
AiScriptDescription LargeScript() {
    AiScriptDescription d;
    // Each state names wait twice and reach once where a figure could stand, so the 40 states make
    // 120 uses of a parameter for the load and the resolve to deal with.
    d.params = {{0, "reach", "2"}, {1, "wait", "1.5"}};
    for (int s = 0; s < 40; ++s) {
        const std::string next = std::string("S").append(std::to_string((s + 1) % 40));
        d.states.push_back(AiScriptState(
            s ? std::string("S").append(std::to_string(s)) : "Base",
            {{"Idle", {"mintime=1", "maxtime=wait"}}, {"FollowPath", {"WALK"}}, {"SetLocator", {"name=post"}},
             {"FacePlayer", {"2"}}},
            {AiScriptGoto("Timer", ">", "wait", next), AiScriptGoto("LocatorRange", "<", "reach", next, "post"),
             AiScriptGoto("PlayerInTriggerArea", "=", "1", next, "gate"), AiScriptGoto("GotOpponent", "=", "1", next)}));
    }
    return d;
}

void BM_ScriptLoad(benchmark::State& state) {
    ScriptBench b;
    const AiScriptText text = AiScriptWrite(LargeScript());
    for (auto _ : state) {
        // A fresh list and a cursor back at the start let each parse write over the one before.
        // Carried on from one iteration to the next, the list would grow and the memory run out.
        ZeList list{};
        uint8_t* cursor = b.memory.data();
        uint8_t* end = b.memory.data() + b.memory.size();
        benchmark::DoNotOptimize(
            AIScriptParse(&list, "large", "large.scp", text.text.data(), int(text.text.size()), &cursor, &end));
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.text.size()));
    state.counters["script_bytes"] = double(text.text.size());
}
BENCHMARK(BM_ScriptLoad)->Unit(benchmark::kMicrosecond);

void BM_ScriptResolve(benchmark::State& state) {
    ScriptBench b;
    b.Parse(LargeScript(), "large");
    for (auto _ : state) AIScriptsResolveParams(b.level.get());
    // An item is one IF line: 40 states of four make 160 a pass. The actions are resolved too but
    // not counted.
    state.SetItemsProcessed(state.iterations() * 40 * 4);
}
BENCHMARK(BM_ScriptResolve)->Unit(benchmark::kMicrosecond);

}  // namespace

// ai_bench_cnx.cpp and ai_bench_paths.cpp are built into this program and register their
// benchmarks with it, so the single main stands here and they have none.
BENCHMARK_MAIN();
