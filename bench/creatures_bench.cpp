// The characters' per-frame paths: the creature update of a walking character with and without its
// collide-and-slide, one movement step, one animation choice, the placement of 64 objects, and the
// draw of a 30-joint character besides its pose. Goals: CreatureUpdate under 2 us besides the
// collide-and-slide (7 us with it), MoveCharacter under 0.3 us, an animation choice under 0.2 us,
// CreaturesMatrixUpdate of 64 objects under 10 us, GameObjectsDraw of one 30-joint character besides its
// pose under 3 us (the null device): 16 characters at 7.5 us leave the headless frame's 334 us to the AI,
// the objects and the effects. The whole object update of 24 walking characters 2.4 us a character; a
// shatter of 20 meshes besides the pose 0.32 us a piece, within one frame's slack.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/ai/aiscript.h"
#include "actors/ai/aisys.h"
#include "actors/animselect.h"
#include "actors/blobshadow.h"
#include "actors/chartypes.h"
#include "actors/combat/bolts.h"
#include "actors/control.h"
#include "actors/craft.h"
#include "actors/creature.h"
#include "actors/creaturedraw.h"
#include "actors/creatureupdate.h"
#include "actors/gameai/gameaiactions.h"
#include "actors/gameobject.h"
#include "actors/heads.h"
#include "actors/hits.h"
#include "actors/movement.h"
#include "actors/parts/parts.h"
#include "bench_device.h"
#include "engine/core/zecarve.h"
#include "engine/core/zeconsole.h"
#include "engine/render/zeshadow.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zehooks.h"
#include "engine/render/zegeom.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "engine/render/zetexanim.h"
#include "engine/scene/apiobject.h"
#include "game/terrain/terrain.h"
#include "game/terrain/terraincollide.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"
#include "support/ai_script.h"
#include "support/anim_files.h"
#include "support/capture.h"
#include "support/character_tables.h"
#include "support/scene_files.h"
#include "support/terrain_file.h"
#include "support/terrain_ground.h"

namespace {

constexpr int kBufferBytes = 16 << 20;
constexpr int kJoints = 30;

// The null device, type 0's 30-joint model with an idle and a run clip, a 40 x 40 floor, and a table of
// 64 objects.
struct World {
    World() {
        BenchSceneStart(dir.Path().c_str());
        buffer = static_cast<uint8_t*>(ZE_ALLOC(kBufferBytes));
        top = buffer;
        CharacterTypesStart();
        APICharacterSysReset();
        APICharacterSysInit(&top, buffer + kBufferBytes, CHARACTER_TYPE_COUNT, 4, ANIMSLOT_COUNT, 16,
                            CharacterTypeTable);
        FixtureModel model = FixtureSampleModel();
        model.joints = kJoints;
        dir.Write("chars/type000/type000.ghg", WriteGhg(model).bytes);
        for (int slot : {ANIMSLOT_IDLE, ANIMSLOT_RUN, ANIMSLOT_WALK, ANIMSLOT_TIPTOE}) {
            dir.Write(std::string("chars/type000/") + AnimSlotNames[slot] + ".ani", AniStillClipFile(kJoints, 0.1f));
        }
        const uint8_t list[] = {0, 1, 255};
        APICharacterLoadModels(list, 0, &top, buffer + kBufferBytes, 1);
        TerrainGroundStart(dir, {{TerFloor(-20, -20, 20, 20, 0.0f)}}, &top, buffer + kBufferBytes);
        CharacterTypeTable[0].params->acceleration = 10.0f;
        CharacterObjectsStart(table);
        FrameTime = 1.0f / 60.0f;
    }
    ~World() {
        GameObjectTable = nullptr;
        GameObjectsUsed = 0;
        TerrainSetCurrent(nullptr);
        APICharacterSysReset();
        ZE_FREE(buffer);
        ZeMtlClearBuckets();
        ZeRndrRelease();
        BenchRenderTierStop();
        ZeHooksReset();
    }
    // A running character on the floor at x, settled.
    GameObject* Runner(float x) {
        const ZeVec3 at = {x, 0.5f, -15.0f};
        CreatureStartPositionSet(&at);
        GameObject* object = AddCreature(0, 1);
        if (!object) return nullptr;
        object->stateFlags |= GOS_ACTIVE | GOS_PLAYER;
        object->control.pad->stick = object->type->params->runSpeed;
        for (int f = 0; f < 60; ++f) Frame(object);
        return object;
    }
    static void Frame(GameObject* object) {
        object->lastPos = object->pos;
        CharacterMoveStep(object);
        CreatureUpdate(object);
        if (object->pos.z > 15.0f) object->pos.z = -15.0f;  // back to the start of the floor
        if (object->frameCounter < 255) ++object->frameCounter;
    }
    ReportCapture reports;  // keeps the loaders' reports off the console
    TempDir dir;
    uint8_t* buffer = nullptr;
    uint8_t* top = nullptr;
    GameObject table[GAME_OBJECT_COUNT];
};

void BM_CreatureUpdateWalking(benchmark::State& state) {
    World world;
    GameObject* runner = world.Runner(0.0f);
    if (!runner) {
        state.SkipWithError("no character");
        return;
    }
    for (auto _ : state) World::Frame(runner);
}
BENCHMARK(BM_CreatureUpdateWalking)->Unit(benchmark::kMicrosecond);

// The same walk through the probe-only move: the update besides its collide-and-slide.
void BM_CreatureUpdateWalkingNoCollision(benchmark::State& state) {
    World world;
    GameObject* runner = world.Runner(0.0f);
    if (!runner) {
        state.SkipWithError("no character");
        return;
    }
    runner->stateFlags |= GOS_PROBE_MOVE;
    for (auto _ : state) World::Frame(runner);
}
BENCHMARK(BM_CreatureUpdateWalkingNoCollision)->Unit(benchmark::kMicrosecond);

void BM_MoveCharacter(benchmark::State& state) {
    World world;
    GameObject* runner = world.Runner(0.0f);
    if (!runner) {
        state.SkipWithError("no character");
        return;
    }
    int angle = 0;
    for (auto _ : state) {
        runner->control.pad->stickAngle = static_cast<int16_t>(angle += 97);
        benchmark::DoNotOptimize(MoveCharacter(0, 0, runner));
    }
}
BENCHMARK(BM_MoveCharacter)->Unit(benchmark::kMicrosecond);

void BM_AnimationChoice(benchmark::State& state) {
    World world;
    GameObject* runner = world.Runner(0.0f);
    if (!runner) {
        state.SkipWithError("no character");
        return;
    }
    for (auto _ : state) {
        CharacterAnimCommon(runner);
        benchmark::DoNotOptimize(runner->anim.curSlot);
    }
}
BENCHMARK(BM_AnimationChoice)->Unit(benchmark::kMicrosecond);

void BM_CreaturesMatrixUpdate64(benchmark::State& state) {
    World world;
    for (int i = 0; i < GAME_OBJECT_COUNT; ++i)
        if (!world.Runner(-16.0f + 0.5f * i)) {
            state.SkipWithError("no character");
            return;
        }
    for (auto _ : state) CreaturesMatrixUpdate();
    state.SetItemsProcessed(state.iterations() * GAME_OBJECT_COUNT);
}
BENCHMARK(BM_CreaturesMatrixUpdate64)->Unit(benchmark::kMicrosecond);

// One 30-joint character in view, its pose suppressed for the draw. A frame holds 16 draws of it (as
// many as the frame's characters) so that the timer reads of the pauses around the frame's begin and end
// weigh little against the draws: the figure is per draw.
void BM_GameObjectsDrawBesidesPose(benchmark::State& state) {
    constexpr int kDrawsPerFrame = 16;
    World world;
    GameObject* runner = world.Runner(0.0f);
    if (!runner) {
        state.SkipWithError("no character");
        return;
    }
    runner->pos = {0, 0, 10};
    CreaturesMatrixUpdate();
    for (auto _ : state) {
        state.PauseTiming();
        ZeRndrBeginFrame(1);
        state.ResumeTiming();
        for (int k = 0; k < kDrawsPerFrame; ++k) {
            APICharacterSysGet()->suppress[1] = 1;  // each draw clears it
            GameObjectsDraw();
        }
        state.PauseTiming();
        ZeMtlClearBuckets();
        ZeRndrEndFrame();
        NullD3DClearLog();
        state.ResumeTiming();
    }
    state.counters["per draw"] = benchmark::Counter(double(state.iterations()) * kDrawsPerFrame,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (!runner->onScreen) state.SkipWithError("the character was not drawn");
}
BENCHMARK(BM_GameObjectsDrawBesidesPose)->Unit(benchmark::kMicrosecond);

// The fighters' control routine of a player's craft in flight with its fire held (a bolt every 0.3 s), its
// flight, motion, force candidate and engine loop. Goal: 0.4 us.
void BM_CraftCallback(benchmark::State& state) {
    World world;
    GameObject* craft = world.Runner(0.0f);
    if (!craft) {
        state.SkipWithError("no character");
        return;
    }
    craft->control.pad->held = PAD_ACTION;
    for (auto _ : state) {
        ControlFighterCraft(craft);
        benchmark::DoNotOptimize(craft->vel);
    }
    BoltsReset();
}
BENCHMARK(BM_CraftCallback)->Unit(benchmark::kMicrosecond);

// Blob shadows gathered into the frame's strip, 200 a frame with the strip queued at the end; the figure
// is per shadow. Goal: 800 instructions.
void BM_BlobShadow(benchmark::State& state) {
    constexpr int kShadowsPerFrame = 200;
    World world;
    if (!ZeShadowsLocatorMaterial()) {
        state.SkipWithError("no shadow material");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        ZeRndrBeginFrame(1);
        state.ResumeTiming();
        for (int k = 0; k < kShadowsPerFrame; ++k) {
            const ZeVec3 ground = {0.01f * static_cast<float>(k), 0.0f, 5.0f};
            BlobShadowDraw(&ground, 0.4f, 96);
        }
        BlobShadowsFlush();
        state.PauseTiming();
        ZeMtlClearBuckets();
        ZeRndrEndFrame();
        NullD3DClearLog();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kShadowsPerFrame);
}
BENCHMARK(BM_BlobShadow)->Unit(benchmark::kMicrosecond);

// The object update of 24 creatures running on the floor (each steered by a player's pad, so that its
// movement step runs), with the AI pass, the contacts and the rest of the frame's order.
void BM_ObjectsUpdate24Walking(benchmark::State& state) {
    constexpr int kWalkers = 24;
    World world;
    for (int i = 0; i < kWalkers; ++i) {
        GameObject* runner = world.Runner(-16.0f + 1.3f * i);
        if (!runner) {
            state.SkipWithError("no character");
            return;
        }
        runner->kindFlags |= GOK_CREATURE;
        runner->control.pad->device = 1;
    }
    for (auto _ : state) {
        GameObjectsUpdate();
        for (int i = 0; i < GameObjectsUsed; ++i)
            if (world.table[i].pos.z > 15.0f) world.table[i].pos.z = -15.0f;
    }
    state.SetItemsProcessed(state.iterations() * kWalkers);
}
BENCHMARK(BM_ObjectsUpdate24Walking)->Unit(benchmark::kMicrosecond);

// A shatter into 20 pieces: type 0's rigid object holds 20 geometries. The pose of the listing stays in
// the figure (the 30-joint model's pose is about a quarter of it); the parts end between iterations.
void BM_Shatter20(benchmark::State& state) {
    constexpr int kPieces = 20;
    World world;
    GameObject* runner = world.Runner(0.0f);
    if (!runner) {
        state.SkipWithError("no character");
        return;
    }
    const APICharacterModel* slot = APICharacterSlotOf(0);
    ZeGobj* rigid = slot->model->layers.get()[0].rigid1.get()[0].get();
    ZeGobj* skinned = slot->model->layers.get()[0].skinned1.get();
    ZeGeom* last = rigid->geoms.get();
    for (int g = 1; g < kPieces - (skinned ? 1 : 0); ++g) {
        auto* copy = static_cast<ZeGeom*>(ZeCarve(&world.top, world.buffer + kBufferBytes, sizeof(ZeGeom), 16));
        *copy = *rigid->geoms.get();
        copy->next = nullptr;
        last->next = copy;
        last = copy;
    }
    for (auto _ : state) {
        GameObjectShatter(runner, -1, -1, 1);
        state.PauseTiming();
        PartsReset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kPieces);
}
BENCHMARK(BM_Shatter20)->Unit(benchmark::kMicrosecond);

// CreateCreatures making a group of 8 of type 0 at a locator (the level's script, the "default" script
// each), per creature: the record, the pad, the type's model and animation, the AI restart, the group
// and the script. Goal 5 us a creature: a wave of 8 in 40 us of one frame.
void BM_CreateCreaturesGroupOfEight(benchmark::State& state) {
    World world;
    static AISysLevel level;
    std::memset(static_cast<void*>(&level), 0, sizeof level);
    AILocator spawn{};
    std::strncpy(spawn.name, "spawn01", AI_NAME_SIZE);
    spawn.pos = {0.0f, 0.5f, 0.0f};
    level.locators = &spawn;
    level.locatorCount = 1;
    std::vector<uint8_t> scriptMemory(16 * 1024);
    uint8_t* cursor = scriptMemory.data();
    uint8_t* end = scriptMemory.data() + scriptMemory.size();
    AiScriptDescription description;
    description.states = {AiScriptState("Base", {{"Idle", {}}})};
    const std::string text = AiScriptWrite(description).text;
    if (!AIScriptParse(&level.scripts, "default", "default.scp", text.data(), int(text.size()), &cursor, &end)) {
        state.SkipWithError("no script");
        return;
    }
    const AISysGameHooks savedHooks = *AISysGameHooksGet();
    AISysGameHooks hooks{};
    hooks.characterType = CharacterIdFromName;
    AISysGameHooksSet(&hooks);
    WorldInfo->ai = &level;
    std::string words[] = {"type=type000", "groupsize=8", "locator=spawn01"};
    char* args[] = {words[0].data(), words[1].data(), words[2].data()};
    int made = 0;
    for (auto _ : state) {
        GameAIActCreateCreatures(&level, nullptr, nullptr, args, 3, 1, FrameTime);
        state.PauseTiming();
        for (GameObject& object : world.table) {
            made += (object.stateFlags & GOS_USED) != 0;
            object.stateFlags = 0;
        }
        CharacterPadsReset();
        std::memset(static_cast<void*>(level.groups), 0, sizeof level.groups);
        state.ResumeTiming();
    }
    WorldInfo->ai = nullptr;
    AISysGameHooksSet(&savedHooks);
    if (made != 8 * int(state.iterations())) state.SkipWithError("not 8 creatures an iteration");
    state.SetItemsProcessed(8 * state.iterations());
}
BENCHMARK(BM_CreateCreaturesGroupOfEight)->Unit(benchmark::kMicrosecond);

// One character's head turn a frame toward a target that moves round it (the target's top, the clamp and
// the follow, the pose override). Goal 1,500 instructions.
void BM_HeadTurn(benchmark::State& state) {
    World world;
    GameObject* runner = world.Runner(0.0f);
    GameObject* target = world.Runner(4.0f);
    if (!runner || !target) {
        state.SkipWithError("no character");
        return;
    }
    CharacterTypeTable[0].params->headJoint = 1;
    runner->ai.target = target;
    int step = 0;
    for (auto _ : state) {
        step = (step + 1) & 63;
        target->at = {4.0f * ZeSin(step * 1024), 0.0f, 4.0f * ZeCos(step * 1024)};
        CharacterHeadTurn(runner);
        benchmark::DoNotOptimize(runner->headYaw);
    }
    CharacterTypeTable[0].params->headJoint = 255;
}
BENCHMARK(BM_HeadTurn)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
