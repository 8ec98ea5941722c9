// The story levels' per-frame logic on the null back ends. Each row runs once a frame; the level logic's
// share of the busiest frame's 334 us is 1% (3.3 us), and the costliest row stays within half of it. Goals
// at 12,500 instructions a microsecond: the titles' update and render 0.5 us; level 55's frame with 16
// tiles 1.5 us; level 57's ship frame, its firing averaged, 1 us; level 103 with three boulders and four
// characters on BoulderSection 1 us; level 67's sound windows 0.3 us; a goal test over 12 slots 0.05 us.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/ai/aiscriptvars.h"
#include "actors/ai/aisys.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameobject.h"
#include "actors/parts/parts.h"
#include "bench_device.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "game/levels/boulder.h"
#include "game/levels/episode2.h"
#include "game/levels/levelcontent.h"
#include "game/levels/titles.h"
#include "game/objects/force.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"
#include "game/world/movies.h"
#include "support/capture.h"
#include "support/force_scene.h"

namespace {

// One frame at 60 Hz, about 16.7 ms. It goes into FrameTime and into the BoulderSection calls, so
// the level logic and the AI actions advance by the same step.
constexpr float DT = 1.0f / 60.0f;

// World A on a level with a scene of the pieces and the force objects of the entries.
struct Bench {
    // Builds the global state the rows share. GameObjectTable and AIBuffer are raw pointers into
    // this struct's own members, so neither vector may be resized afterwards, and the destructor
    // clears both pointers again.
    Bench() {
        BenchSceneStart(dir.Path().c_str());
        GameFlowReset();
        WorldsReset();
        LevelTableAreasFill();
        FrameTime = DT;
        variables.assign(32, ScriptMessage{});
        table = ScriptMessageTable{0, 32, variables.data()};
        AIBuffer = &table;
        objects.assign(GAME_OBJECT_COUNT, GameObject{});
        GameObjectTable = objects.data();
        GameObjectsUsed = 0;
    }
    // The level goes first, while the object table and the renderer still exist. The scene pool,
    // material buckets and renderer follow, and the bench tier stops last.
    ~Bench() {
        Drop();
        GameObjectTable = nullptr;
        AIBuffer = nullptr;
        ZeGScnFreeAll();
        ZeMtlClearBuckets();
        ZeRndrRelease();
        BenchRenderTierStop();
    }
    // Replaces the previous row's level with a new one. The scene is loaded before the force arena
    // and the optional object list are set up; with no entries the list is not read. The level's
    // init and modeStart are left to the row, which can then change animations or areas first.
    void Load(int level, const std::vector<ForcePiece>& pieces, const std::vector<SpecialListEntry>& forces = {}) {
        Drop();
        WorldSetLevel(&WorldA, level);
        WorldInfo = &WorldA;
        dir.Write("bench.gsc", WriteGsc(ForceScene(pieces)).bytes);
        WorldA.scene = ZeGScnLoadScene(&WorldA.memCursor, WorldA.memEnd, "bench.gsc");
        ForceArenaInit(&WorldA);
        if (!forces.empty()) {
            const SpecialListFile file = SpecialListWrite(18, forces);
            SpecialObjectsReadImage(&WorldA, reinterpret_cast<const uint8_t*>(file.bytes.data()),
                                    static_cast<int>(file.bytes.size()), "bench.bin");
        }
        ForceObjectsReset(&WorldA);
        ForceObjectsRestart(&WorldA);
        // A fresh AI level for each load, so areas or variables hung on the previous one do not
        // carry over. The struct owns it and WorldA only borrows it.
        ai = std::make_unique<AISysLevel>();
        WorldA.ai = ai.get();
        LevelStateClear();
        GameObjectsUsed = 0;
        // The old pointers lead into objects, whose records Member hands out again from index 0.
        for (GameObject*& slot : PlayerSlots) slot = nullptr;
    }
    // Does nothing when no scene is loaded, as before the first Load. WorldA.ai is cleared before
    // the release because the AI level belongs to the unique_ptr here.
    void Drop() {
        if (!WorldA.scene) return;
        WorldA.ai = nullptr;
        WorldRelease(&WorldA);
        WorldFree(&WorldA, -1);
    }
    // Takes the next record of the table and enters it in PlayerSlots. Its index equals its
    // position in the table, counted from 0 after each Load. Slots 0 and 1 are flagged as players;
    // higher slots, as level 103 uses, are plain active characters.
    GameObject* Member(int slot, ZeVec3 at) {
        GameObject& o = objects[GameObjectsUsed];
        o = GameObject{};
        o.index = uint8_t(GameObjectsUsed++);
        o.stateFlags = GOS_USED | GOS_ACTIVE | (slot < 2 ? GOS_PLAYER : 0u);
        o.partySlot = uint8_t(slot);
        o.groundContact = 1;
        o.pos = at;
        // Points into the record itself, so a copied record would still refer to the original's
        // control.
        o.controlPtr = &o.control;
        PlayerSlots[slot] = &o;
        return &o;
    }
    ZeGScnInstAnim* Anim(const char* name) {
        ZeSpecial handle{};
        ZeSpecialFind(WorldA.scene, &handle, name, 0);
        return ZeSpecialAnimation(&handle);
    }

    TempDir dir;
    std::vector<ScriptMessage> variables;
    ScriptMessageTable table{};
    std::vector<GameObject> objects;
    std::unique_ptr<AISysLevel> ai;
};

// Built on first use and shared by the rows that call it, so whatever a row leaves in the globals
// lasts until the next Load.
Bench& TheBench() {
    static Bench bench;
    return bench;
}

// One frame of a level through its table row. Either hook may be null, and update runs before
// lateUpdate.
void Frame(int level) {
    const LevelInfo& row = LevelTable[level];
    if (row.update) row.update();
    if (row.lateUpdate) row.lateUpdate();
}

void BM_TitlesUpdateRender(benchmark::State& state) {
    Bench& bench = TheBench();
    bench.Load(LEVEL_TITLES, {{"title", BOX_TWO, 2.0f, 3.0f, 4.0f}});
    TitleLevelInit();
    PlayTimers[0].time = 1.5f;  // sliding in
    for (auto _ : state) {
        TitleLevelUpdate();
        TitleLevelRender();
    }
}
BENCHMARK(BM_TitlesUpdateRender);

void BM_Level55Frame16Tiles(benchmark::State& state) {
    Bench& bench = TheBench();
    std::vector<ForcePiece> pieces;
    // Four pieces for each of 16 tiles, 64 in all, with a tile's four variants at the same spot:
    // tile 1 at x = 2, tile 16 at x = 32.
    for (int n = 1; n <= 16; ++n)
        for (const char* prefix : {"dot_off_", "dot_flash_", "dot_select_", "dot_on_"}) {
            char name[32];
            // Numbers have two digits: 3 gives "dot_off_03" and 16 gives "dot_off_16".
            snprintf(name, sizeof name, n < 10 ? "%s0%d" : "%s%d", prefix, n);
            pieces.push_back({name, BOX_ONE, float(n) * 2.0f, 0.0f, 0.0f});
        }
    bench.Load(55, pieces);
    // A local that the AI level points to, so the area list is good for this row only.
    AITriggerArea disco{};
    strcpy(disco.name, "DISCO");
    bench.ai->areas = &disco;
    bench.ai->areaCount = 1;
    LevelTable[55].init();
    LevelTable[55].modeStart();
    // Both players stand at x = -50, well away from the tiles at x = 2 to 32.
    GameObject* player = bench.Member(0, {-50.0f, 0.0f, 0.0f});
    bench.Member(1, {-50.0f, 0.0f, 0.0f});
    // One bit for each object index. The player is the first member after Load, index 0, so the
    // mask is 1; the second member is not entered.
    disco.occupancy = uint64_t(1) << player->index;
    Frame(55);  // the puzzle runs: a pair flashes, nobody on it
    for (auto _ : state) Frame(55);
    // Tested after the loop, so a puzzle that stopped during the measurement is reported as well
    // as one that never started.
    if (Level55PuzzleState() != 1) state.SkipWithError("the puzzle does not run");
}
BENCHMARK(BM_Level55Frame16Tiles);

void BM_Level57ShipFrame(benchmark::State& state) {
    Bench& bench = TheBench();
    bench.Load(57, {{StoryContent.level57Ship, BOX_TWO, 56.5f, -2.8f, 8.0f}});
    {
        ReportCapture quiet;  // the missing turrets and doors are reported
        LevelTable[57].init();
        LevelTable[57].modeStart();
    }
    bench.Member(0, {40.0f, 0.0f, 20.0f});
    ScriptVarSet(AIBuffer, StoryContent.level57FightVar, 1.0f, nullptr);
    ScriptVarSet(AIBuffer, StoryContent.level57FireVar, 1.0f, nullptr);
    // 17 * 60 = 1,020 frames, 17 seconds of game time, run before the measurement.
    for (int i = 0; i < 17 * 60; ++i) Frame(57);  // in combat, firing
    for (auto _ : state) Frame(57);
}
BENCHMARK(BM_Level57ShipFrame);

void BM_Level103BouldersAndFourCharacters(benchmark::State& state) {
    Bench& bench = TheBench();
    bench.Load(103, {{"ball1", BOX_ONE, 0, 0, 0, true}, {"ball2", BOX_ONE, 4, 0, 0, true}, {"ball3", BOX_ONE, 8, 0, 0, true}});
    PartsReset();
    // A clip length this large keeps the balls from reaching the end of their animation, however
    // many iterations the benchmark chooses.
    for (const char* name : {"ball1", "ball2", "ball3"})
        if (ZeGScnInstAnim* anim = bench.Anim(name)) anim->clip->length = 1.0e9f;
    LevelTable[103].init();
    for (int i = 0; i < 17 * 60; ++i) Frame(103);  // three boulders roll
    std::vector<GameObject*> characters;
    CharacterPad pads[4]{};
    for (int i = 0; i < 4; ++i) {
        GameObject* c = bench.Member(2 + i, {float(i) * 3.0f, 0.0f, 0.0f});
        c->ai.gameObject = c;
        c->control.pad = &pads[i];
        characters.push_back(c);
    }
    // A writable array, because the action takes its words as char* and a string literal would not
    // convert.
    char range[] = "boulder_range=5";
    char* words[] = {range};
    // The first call for each character passes the range word, with both final integers 1. The
    // measured calls below pass no words and zeros, so handling the word stays out of the timing.
    for (GameObject* c : characters) GameAIActBoulderSection(WorldA.ai, &c->ai.instance, &c->ai, words, 1, 1, DT);
    for (auto _ : state) {
        Frame(103);
        // Runs at most once, since the step clears part; it serves as a null test for boulder 0.
        // The next loop takes the others from 1.
        for (Part* part = BoulderPart(0); part; part = nullptr) BoulderObjectCallback(part);
        for (int i = 1; i < BOULDERS; ++i)
            if (Part* part = BoulderPart(i)) BoulderObjectCallback(part);
        for (GameObject* c : characters) GameAIActBoulderSection(WorldA.ai, &c->ai.instance, &c->ai, nullptr, 0, 0, DT);
    }
}
BENCHMARK(BM_Level103BouldersAndFourCharacters);

void BM_Level67SoundWindows(benchmark::State& state) {
    Bench& bench = TheBench();
    std::vector<ForcePiece> pieces;
    for (const char* name : {"pot_a", "pot_b", "pot_a1", "pot_a2", "pot_a3", "pot_a4"})
        pieces.push_back({name, BOX_ONE, 0, 0, 0, true});
    bench.Load(67, pieces);
    LevelTable[67].init();
    // The animations start a third of the way in, at 200 of 600. The row calls update alone, not
    // Frame, so lateUpdate is not part of the figure.
    for (const char* name : {"pot_b", "pot_a1", "pot_a2", "pot_a3", "pot_a4"})
        if (ZeGScnInstAnim* anim = bench.Anim(name)) {
            anim->clip->length = 600.0f;
            anim->time = 200.0f;
            anim->flags |= 0x1u;
        }
    for (auto _ : state) LevelTable[67].update();
}
BENCHMARK(BM_Level67SoundWindows);

void BM_LevelGoalReached12Slots(benchmark::State& state) {
    // Static because LevelForceSlots keeps pointers to these objects after the function returns.
    static ForceObject objects[12];
    LevelStateClear();
    for (int i = 0; i < 12; ++i) {
        objects[i] = ForceObject{};
        objects[i].flags = i == 11 ? 0 : FOF_COMPLETED;  // the last one not yet: the test reads all twelve
        LevelForceSlots[i] = &objects[i];
    }
    for (auto _ : state) benchmark::DoNotOptimize(LevelGoalReached(12, 0, 1, 1.0f));
}
BENCHMARK(BM_LevelGoalReached12Slots);

}  // namespace

BENCHMARK_MAIN();
