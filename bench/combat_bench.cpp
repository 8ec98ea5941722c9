// Combat's per-frame paths, their goals at 12,500 instructions a microsecond: the flight of a bolt among 64
// characters over 100 faces 0.8 us; a fire with its first step 1 us; the draw of a bolt 0.25 us; one
// melee step (deflect and combo) 0.2 us; the blades and lights of a character 0.3 us; a thrown piece
// against 64 objects 0.3 us; a wave against 64 objects 0.5 us; the force marker over a force object of 128
// pieces 2 us. The busiest fight (32 bolts, 16 swordsmen, 8 pieces, 4 waves, 2 markers) then takes about
// 50 us of the 334 us headless frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "actors/animslot.h"
#include "actors/chartypes.h"
#include "actors/combat/bolts.h"
#include "actors/combat/combat.h"
#include "actors/combat/forcefx.h"
#include "actors/combat/melee.h"
#include "actors/combat/shockwave.h"
#include "actors/combat/thrown.h"
#include "actors/control.h"
#include "actors/creature.h"
#include "actors/gameobject.h"
#include "actors/parts/parts.h"
#include "bench_device.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zehooks.h"
#include "engine/core/zemath.h"
#include "engine/render/zerndr.h"
#include "engine/scene/apiobject.h"
#include "engine/scene/rtl.h"
#include "game/objects/force.h"
#include "game/objects/objectsounds.h"
#include "game/terrain/terrain.h"
#include "game/terrain/terraincollide.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levelinfo.h"
#include "game/world/worldinfo.h"
#include "support/anim_files.h"
#include "support/capture.h"
#include "support/character_tables.h"
#include "support/scene_files.h"
#include "support/terrain_file.h"
#include "support/terrain_ground.h"

namespace {

constexpr int kBufferBytes = 16 << 20;
constexpr int kDynamicLights = 16;
constexpr int kSword = 3;

void Silent(const char*, const float*) {}
void SilentLoop(const char*, const float*, float) {}

// The null device, a bladed type's model, a floor of 100 faces, and 64 characters standing in an 8 by 8
// grid on it, none of them near the bolts' lane.
struct Arena {
    Arena() {
        BenchSceneStart(dir.Path().c_str());
        buffer = static_cast<uint8_t*>(ZE_ALLOC(kBufferBytes));
        top = buffer;
        RtlInitDynamicLights(&top, buffer + kBufferBytes, kDynamicLights);  // as many as the game's
        CharacterTypesStart();
        APICharacterSysReset();
        APICharacterSysInit(&top, buffer + kBufferBytes, CHARACTER_TYPE_COUNT, 4, ANIMSLOT_COUNT, 16,
                            CharacterTypeTable);
        dir.Write("chars/type003/type003.ghg", WriteGhg(FixtureSampleModel()).bytes);
        for (int slot : {int{ANIMSLOT_IDLE}, 59, int{ANIMSLOT_BLOCK1}}) {
            dir.Write(std::string("chars/type003/") + AnimSlotNames[slot] + ".ani", AniStillClipFile(4, 0.1f));
        }
        const uint8_t list[] = {kSword, 1, 255};
        APICharacterLoadModels(list, 0, &top, buffer + kBufferBytes, 1);
        TerrainGroundStart(dir, {TerFloorTiles(-20.0f, -20.0f, 10, 4.0f, 0.0f)}, &top, buffer + kBufferBytes);
        CharacterObjectsStart(table);
        WorldInfo->levelInfo = &level;
        WorldInfo->levelNumber = 2;
        FrameTime = 1.0f / 60.0f;
        CombatLevelReset(WorldInfo);
        PartsReset();
        savedSounds = ObjectSounds;
        ObjectSounds.playByName = Silent;
        ObjectSounds.playLoop = SilentLoop;
        for (int i = 0; i < GAME_OBJECT_COUNT; ++i) {
            const ZeVec3 at = {-14.0f + 4.0f * (i % 8), 0.5f, -14.0f + 4.0f * (i / 8)};
            CreatureStartPositionSet(&at);
            GameObject* object = AddCreature(kSword, 1);
            if (!object) break;
            object->stateFlags |= GOS_ACTIVE;
            object->at = object->pos = at;
            object->health = 100;
            object->partySlot = i == 0 ? 0 : 0xff;
            object->control.weaponOut = 1;
            object->control.weaponScale = 1.0f;
            object->type->params->streakLocators[0][0] = 0;
            object->type->params->streakLocators[0][1] = 1;
        }
    }
    ~Arena() {
        ObjectSounds = savedSounds;
        CombatLevelReset(WorldInfo);
        PartsReset();
        WorldInfo->levelInfo = nullptr;
        GameObjectTable = nullptr;
        GameObjectsUsed = 0;
        TerrainSetCurrent(nullptr);
        APICharacterSysReset();
        RtlInitDynamicLights(nullptr, nullptr, 0);
        ZE_FREE(buffer);
        ZeMtlClearBuckets();
        ZeRndrRelease();
        BenchRenderTierStop();
        ZeHooksReset();
    }
    // A bolt flying along x in the lane between the grid's rows, from x = -18.
    static int Fire(int lane) {
        const ZeVec3 muzzle = {-18.0f, 0.5f, -12.0f + 4.0f * (lane % 8)};
        ZeMtx aim;
        const int angles[3] = {0, 16384, 0};
        ZeMtxFromAngles(&aim, angles);
        BoltNextMute();
        return BoltFire(nullptr, &muzzle, &aim, 20.0f, 1.5f, 0, 0, 3, 0);
    }
    ReportCapture reports;
    TempDir dir;
    LevelInfo level{};
    ObjectSoundServices savedSounds{};
    uint8_t* buffer = nullptr;
    uint8_t* top = nullptr;
    GameObject table[GAME_OBJECT_COUNT];
};

void BM_BoltFlight(benchmark::State& state) {
    Arena arena;
    for (int b = 0; b < BOLT_POOL_SIZE; ++b) Arena::Fire(b);
    for (auto _ : state) {
        CombatUpdate();
        for (int b = 0; b < BOLT_POOL_SIZE; ++b)
            if (!BoltPool()[b].active || BoltPool()[b].position.x > 18.0f) {
                state.PauseTiming();
                BoltPool()[b].active = 0;
                Arena::Fire(b);
                state.ResumeTiming();
            }
    }
    state.SetItemsProcessed(state.iterations() * BOLT_POOL_SIZE);
}
BENCHMARK(BM_BoltFlight)->Unit(benchmark::kMicrosecond);

void BM_BoltFire(benchmark::State& state) {
    Arena arena;
    int lane = 0;
    for (auto _ : state) benchmark::DoNotOptimize(Arena::Fire(lane++));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BoltFire)->Unit(benchmark::kMicrosecond);

void BM_BoltsDraw(benchmark::State& state) {
    Arena arena;
    for (int b = 0; b < BOLT_POOL_SIZE; ++b) Arena::Fire(b);
    for (auto _ : state) BoltsDraw();
    state.SetItemsProcessed(state.iterations() * BOLT_POOL_SIZE);
}
BENCHMARK(BM_BoltsDraw)->Unit(benchmark::kMicrosecond);

// The deflect and combo step of a swordsman among 63 others, mid-combo.
void BM_MeleeStep(benchmark::State& state) {
    Arena arena;
    GameObject* sword = &GameObjectTable[9];
    for (auto _ : state) {
        MeleeBlockUpdate(sword, 1, 1);
        UpdateMeleeAttack(sword, 0, 1, 1, 0, 1);
        sword->control.action = ACTION_MELEE;
        sword->control.queued = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MeleeStep)->Unit(benchmark::kMicrosecond);

void BM_BladesAndLights(benchmark::State& state) {
    Arena arena;
    GameObject* sword = &GameObjectTable[0];
    sword->stateFlags |= GOS_PLAYER;
    sword->control.action = 4;
    for (auto _ : state) {
        benchmark::DoNotOptimize(SaberBladeUpdate(sword, 0));
        SaberBladeLights(sword);
        // The frame's trails and its one-frame lights go, as the next frame's start would drop them:
        // a pool full of lights would have every later call report the shortage.
        state.PauseTiming();
        TrailsDropAll();
        RtlModuleReset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BladesAndLights)->Unit(benchmark::kMicrosecond);

// A piece in flight past the 64 characters, touching none.
void BM_ThrownPieceHitTest(benchmark::State& state) {
    Arena arena;
    Part& part = PartPool()[0];
    part = Part{};
    part.state = PARTS_ALIVE;
    part.radius = 0.2f;
    part.flags = PARTF_DAMAGE_CHARACTERS;
    ZeMtxIdentity(&part.matrix);
    PartSetPosition(&part, {0.0f, 0.5f, -12.0f});
    for (auto _ : state) ThrownPieceHitTest(&part);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ThrownPieceHitTest)->Unit(benchmark::kMicrosecond);

// A growing sphere wave among the 64 characters that reaches a few of them (all invulnerable, so it
// goes on testing them).
void BM_WaveHit(benchmark::State& state) {
    Arena arena;
    for (int i = 0; i < GameObjectsUsed; ++i) GameObjectTable[i].flagsB |= GOB_INVULNERABLE;
    const ZeVec3 centre = {0.0f, 0.5f, 0.0f};
    ShockWaveStart(nullptr, ShockWaveHit, &centre, 6.0f, 1.0f, 0, 0, 1);
    ShockWave& wave = ShockWaveSlots()[0];
    wave.time = 0.5f;
    for (auto _ : state) ShockWaveHit(&wave);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WaveHit)->Unit(benchmark::kMicrosecond);

// The marker's box and size over a force object of 128 pieces.
void BM_ForceMarker(benchmark::State& state) {
    Arena arena;
    static ForceObject pieces[FORCE_CLUSTER_MEMBERS];
    static ForceCluster cluster;
    cluster.count = FORCE_CLUSTER_MEMBERS;
    for (int m = 0; m < FORCE_CLUSTER_MEMBERS; ++m) {
        pieces[m] = ForceObject{};
        pieces[m].centre = {static_cast<float>(m % 8), static_cast<float>(m / 64), static_cast<float>((m / 8) % 8)};
        pieces[m].extents = {1, 1, 1};
        pieces[m].cluster = &cluster;
        cluster.members[m] = &pieces[m];
    }
    CharacterControl& control = GameObjectTable[0].control;
    control.markerTarget = &pieces[0];
    control.markerKind = COMBAT_MARKER_FORCE;
    for (auto _ : state) ForceMarkerPlace(&control);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ForceMarker)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
