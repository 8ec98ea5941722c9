// Level objects, turrets, controllers and pickups on the null back ends. Goals per frame, within the
// headless frame's 334 us (2% of 16.7 ms): UpdateDoors with 64 doors and 16 characters under 5 us; door
// triggers and tubes under 1 us; the pickup lists (256 and the ring) under 10 us; PickupCollectNear under
// 1 us; 32 turrets under 4 us; 16 controllers under 1 us; 256 pickups drawn under 25 us. At load (50 ms):
// the object blocks of a typical level (128 obstacles of 2 parts, 16 turrets, 8 doors, 500 specials)
// under 5 ms; InitPickups under 0.5 ms; save plus restore under 50 us.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "bench_device.h"
#include "engine/core/zecarve.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "engine/render/zetexanim.h"
#include "engine/scene/zegscn.h"
#include "game/config/config.h"
#include "game/config/configobjects.h"
#include "game/objects/levelextras.h"
#include "game/objects/levelsave.h"
#include "game/objects/obstacle.h"
#include "game/objects/pickups.h"
#include "game/objects/turret.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/worldinfo.h"
#include "support/capture.h"
#include "support/level_text.h"
#include "support/scene_files.h"

namespace {

// The scene and the level text are both built from these counts and meet only through names made
// from the same indices, such as part5_a or gun3, so a changed count reaches both.
// BM_DoorTriggersAndTubes also needs DOORS + 32 to stay within OBSTACLES.
constexpr int OBSTACLES = 128;
constexpr int DOORS = 64;  // of the obstacles
constexpr int TURRETS = 16;
constexpr int LEVEL_DOORS = 8;
constexpr int PICKUPS = 256;
constexpr int SPECIALS = 500;
constexpr int CHARACTERS = 16;

// 500 specials: 256 animated obstacle parts, 16 turret locators and props. With pickups, the props
// make way for 256 pickup places and the gold coin's model (the world's special slot 220).
FixtureScene LevelScene(bool pickups) {
    std::vector<FixtureThing> things;
    // Obstacles stand on a grid 16 wide with a spacing of 10: number 17 has its first part at x
    // 10, z 10 and its second at x 12, z 10.
    for (int i = 0; i < OBSTACLES; ++i) {
        const float x = float(i % 16) * 10.0f, z = float(i / 16) * 10.0f;
        things.push_back({"part" + std::to_string(i) + "_a", {x, 0, z}, true});
        things.push_back({"part" + std::to_string(i) + "_b", {x + 2, 0, z}, true});
    }
    for (int i = 0; i < TURRETS; ++i) things.push_back({"gun" + std::to_string(i), {float(i) * 10.0f, 3, -20}});
    if (pickups) {
        things.push_back({"pickup_220", {0, -10, 0}});
        for (int i = 0; i < PICKUPS; ++i)
            things.push_back({"pickup0_" + std::to_string(i), {float(i % 20) * 5.0f, 0, float(i / 20) * 5.0f}});
    }
    // SPECIALS is a fill target, not a cap. Without pickups 256 parts and 16 guns leave room for
    // prop0 to prop227; with them the list already holds 256 + 16 + 1 + 256 = 529 things and no
    // prop is added.
    for (int i = 0; int(things.size()) < SPECIALS; ++i)
        things.push_back({"prop" + std::to_string(i), {float(i % 20) * 5.0f, 0, float(i / 20) * 5.0f}});
    // A spline here is four points of three floats, running along x from 0 to 3 at z = i. The door
    // blocks of LevelText name these splines.
    std::vector<FixtureSpline> splines;
    for (int i = 0; i < LEVEL_DOORS; ++i)
        splines.push_back(
            {"exit" + std::to_string(i), {0, 0, float(i), 1, 0, float(i), 2, 0, float(i), 3, 0, float(i)}});
    return FixtureThingScene(things, splines);
}

// The names quoted here must match those of LevelScene letter for letter, since the blocks refer
// to scene things by name alone.
std::string LevelText() {
    LevelTextDesc desc;
    for (int i = 0; i < OBSTACLES; ++i) {
        const std::string n = std::to_string(i);
        LevelTextBlock block{"obstacle",
                             {{"obj=", Quoted("part" + n + "_a")},
                              {"obj=", Quoted("part" + n + "_b") + ",no_collision"},
                              {"name=", Quoted("object" + n)},
                              {"sfx_open=", Quoted("Door open")},
                              {"door_close_delay=", "0.5"}}};
        // Obstacles 0 to 63 become doors and 64 to 127 stay plain, so an object's index tells
        // which kind it is; the door triggers' benchmark picks its objects that way.
        if (i < DOORS) {
            block.values.push_back({"type=door", ""});
            block.values.push_back({"range=", "3"});
        }
        desc.blocks.push_back(block);
    }
    for (int i = 0; i < TURRETS; ++i)
        desc.blocks.push_back({"turret",
                               {{"obj=", Quoted("gun" + std::to_string(i))},
                                {"name=", Quoted("gun" + std::to_string(i))},
                                {"range_y_rot=", "120"},
                                {"range_x_rot=", "40"},
                                {"fire_range=", "30"}}});
    for (int i = 0; i < LEVEL_DOORS; ++i)
        desc.blocks.push_back({"door", {{"spline=", Quoted("exit" + std::to_string(i))}, {"level=", Quoted("c01_b")}}});
    return WriteLevelText(desc).text;
}

// Sets up WorldA and the global character table for one benchmark. The members are built before
// the constructor's body runs and destroyed after the destructor's body, so the directory and the
// characters outlast the calls that use them.
struct Level {
    explicit Level(bool pickups) {
        BenchRenderTierStart(dir.Path().c_str());
        ZeRndrInit(0);
        GameFlowReset();
        WorldsReset();
        LevelTableAreasFill();
        LevelSaveTableReset();
        WorldSetLevel(&WorldA, 2);
        WorldInfo = &WorldA;
        FrameTime = 1.0f / 60.0f;
        dir.Write("level.gsc", WriteGsc(LevelScene(pickups)).bytes);
        WorldA.scene = ZeGScnLoad(&WorldA.memCursor, WorldA.memEnd, "level.gsc");
        SpecialSlotsLoad(&WorldA, &WorldA.memCursor, WorldA.memEnd);
        // Marks the arena just past the scene and its special slots. Rewinding to this point drops
        // the lists built later but keeps the scene they refer to.
        start = WorldA.memCursor;
        text = LevelText();
        // Sized once and not resized afterwards: GameObjectTable, PlayerSlots and LeadCharacter
        // hold pointers into this vector's storage, which a reallocation would leave dangling.
        characters.assign(CHARACTERS, GameObject{});
        for (int i = 0; i < CHARACTERS; ++i) {
            GameObject& c = characters[i];
            c.stateFlags = GOS_USED | GOS_ACTIVE | (i < 2 ? GOS_PLAYER : 0u);
            // Steps of 9 against door columns 10 apart give a spread of distances: character 1 at
            // x 9 is one unit across from the column at 10, character 5 at x 45 is midway between
            // 40 and 50.
            c.pos = {float(i) * 9.0f, 0, 1.0f};
            c.keyId = -1;
            c.control.pickupScale = 1.0f;
            if (i < 2) PlayerSlots[i] = &c;
        }
        LeadCharacter = PlayerSlots[0];
        GameObjectTable = characters.data();
        GameObjectsUsed = CHARACTERS;
    }
    ~Level() {
        // The table is cleared while the characters still exist, as their vector is freed only
        // after this body. The rest undoes the setup from the inside out: scene, queued items,
        // renderer, then the device tier.
        GameObjectTable = nullptr;
        GameObjectsUsed = 0;
        GameFlowReset();
        ZeGScnFreeAll();
        ZeMtlClearBuckets();
        ZeRndrRelease();
        BenchRenderTierStop();
    }
    // The level's lists built afresh from its text.
    void Configure() {
        // Without the rewind, repeated calls would use up the arena towards memEnd. The old lists
        // are then overwritten, so their pointers and counts are cleared before anything is built.
        WorldA.memCursor = start;
        WorldA.levelObjects = nullptr;
        WorldA.levelObjectCount = WorldA.equivalentSetCount = WorldA.teleportCount = WorldA.levelDoorCount = 0;
        WorldA.turrets = nullptr;
        WorldA.objectControllers = nullptr;
        // Configure drops the pickups and does not build them again, so InitPickups has to be
        // called after it, not before.
        WorldA.pickups = nullptr;
        const ConfigRange range = ConfigTextRange(text.data(), int(text.size()));
        ConfigureObstacles(&WorldA, range);
        ConfigureEquivalentObjects(&WorldA, range);
        ConfigureTeleports(&WorldA, range);
        ConfigureTurrets(&WorldA, range);
        ConfigureDoors(&WorldA, range);
        // Pairing takes no text, only the world, and so runs once the lists above are in place.
        LevelObjectsPair(&WorldA);
    }

    // The level's 256 pickups placed and reset, and the drop ring filled with 32 coins.
    void Pickups() {
        // The places are built and reset before the coins are spawned, so the reset cannot undo
        // the spawns.
        InitPickups(&WorldA);
        PickupsReset(&WorldA);
        for (int i = 0; i < PICKUP_DROP_RING; ++i) {
            const ZeVec3 at = {float(i) * 2.0f, 0.0f, -40.0f};
            PickupSpawnCollected(PICKUP_COIN_GOLD, &at);
        }
    }

    ReportCapture reports;
    TempDir dir;
    uint8_t* start = nullptr;
    std::string text;
    std::vector<GameObject> characters;
};

void BM_ObjectBlocksTypicalLevel(benchmark::State& state) {
    Level level(false);
    for (auto _ : state) level.Configure();
    // Read after the loop, this is the count of the last build alone, because Configure sets it to
    // zero on every pass.
    state.counters["objects"] = WorldA.levelObjectCount;
}
BENCHMARK(BM_ObjectBlocksTypicalLevel)->Unit(benchmark::kMicrosecond);

void BM_UpdateDoors64Doors16Characters(benchmark::State& state) {
    Level level(false);
    level.Configure();
    LevelObjectsReset(&WorldA);
    // Nothing is reset between iterations, so door state carries over from one update to the next
    // as it would in play.
    for (auto _ : state) UpdateDoors(&WorldA);
}
BENCHMARK(BM_UpdateDoors64Doors16Characters)->Unit(benchmark::kMicrosecond);

void BM_DoorTriggersAndTubes(benchmark::State& state) {
    Level level(false);
    level.Configure();
    // Eight door triggers of four trigger objects each, eight tubes.
    const int size = int(sizeof(DoorTrigger) + 4 * sizeof(LevelObject*));
    // Level objects are reached one after another through LevelObjectNext; copying the pointers
    // out once allows picking them by index below.
    LevelObject* objects[OBSTACLES];
    LevelObject* object = WorldA.levelObjects;
    for (int i = 0; i < OBSTACLES; ++i, object = LevelObjectNext(object)) objects[i] = object;
    DoorTrigger* first = nullptr;
    for (int t = 0; t < 8; ++t) {
        // A trigger record is the DoorTrigger header with its four object pointers directly behind
        // it, hence the computed size, which recordSize also stores. The records are carved one
        // after another and the world keeps only the first and the count.
        auto* trigger = static_cast<DoorTrigger*>(ZeCarve(&WorldA.memCursor, WorldA.memEnd, size, 8));
        std::memset(trigger, 0, size);
        trigger->door = objects[t];
        trigger->recordSize = uint16_t(size);
        trigger->triggerCount = 4;
        // The triggering objects come from the plain obstacles: trigger 0 takes 64 to 67 and
        // trigger 7 takes 92 to 95, while the doors they work are 0 to 7.
        for (int i = 0; i < 4; ++i) DoorTriggerObjects(trigger)[i] = objects[DOORS + t * 4 + i];
        if (!first) first = trigger;
    }
    WorldA.doorTriggers = first;
    WorldA.doorTriggerCount = 8;
    Tube tubes[8] = {};
    for (Tube& tube : tubes) tube.chainGroup = 1;
    WorldA.tubes = tubes;
    WorldA.tubeCount = 8;
    for (auto _ : state) {
        DoorTriggersUpdate(&WorldA);
        TubesUpdate(&WorldA);
    }
    // The tubes live on this function's stack, so the world must let go of them before returning;
    // this also comes ahead of Level's destructor.
    WorldA.tubes = nullptr;
    WorldA.doorTriggers = nullptr;
}
BENCHMARK(BM_DoorTriggersAndTubes)->Unit(benchmark::kNanosecond);

void BM_Turrets32(benchmark::State& state) {
    Level level(false);
    level.Configure();
    // The text supplies 16 turrets and this loop fills the table up to TURRET_MAX. The scene has
    // only 16 gun locators, so the names wrap round: turret 16 shares gun0 and turret 17 shares
    // gun1.
    for (int i = TURRETS; i < TURRET_MAX; ++i)
        TurretAdd(WorldA.turrets, ("gun" + std::to_string(i % TURRETS)).c_str(), 0);
    TurretsLevelReset(&WorldA);
    for (auto _ : state) TurretsUpdate(&WorldA, FrameTime);
}
BENCHMARK(BM_Turrets32)->Unit(benchmark::kMicrosecond);

void BM_Controllers16(benchmark::State& state) {
    Level level(false);
    level.Configure();
    // The pool is made after Configure because that call rewinds the arena and clears
    // objectControllers.
    WorldA.objectControllers = ObjectControllerPoolCreate(&WorldA.memCursor, WorldA.memEnd, WorldA.scene, 16);
    for (int c = 0; c < 16; ++c) {
        ObjectController* controller =
            ObjectControllerCreate(WorldA.objectControllers, ("part" + std::to_string(c) + "_a").c_str());
        // Controller 0 takes prop0 to prop3 and controller 15 takes prop60 to prop63. These exist
        // only in the scene without pickups, so the Level above has to be made with false.
        for (int i = 0; i < 4; ++i)
            ObjectControllerAddObject(WorldA.objectControllers, controller,
                                      ("prop" + std::to_string(c * 4 + i)).c_str(), i & 1);
        ObjectControllerAddFrames(controller, 2.0f, 4.0f);
        ObjectControllerAddFrames(controller, 6.0f, 8.0f);
    }
    for (auto _ : state) ObjectControllersUpdate(&WorldA);
}
BENCHMARK(BM_Controllers16)->Unit(benchmark::kNanosecond);

void BM_InitPickups(benchmark::State& state) {
    Level level(true);
    for (auto _ : state) {
        // Rewinding first makes every pass build the pickups in the same memory, so the figure is
        // for one build and the arena does not fill up however many iterations run.
        WorldA.memCursor = level.start;
        WorldA.noPickups = 0;
        InitPickups(&WorldA);
    }
    state.counters["pickups"] = WorldA.pickups ? WorldA.pickups->total : 0;
}
BENCHMARK(BM_InitPickups)->Unit(benchmark::kMicrosecond);

void BM_PickupListsUpdate(benchmark::State& state) {
    Level level(true);
    level.Pickups();
    for (auto _ : state) PickupListsUpdate(&WorldA);
}
BENCHMARK(BM_PickupListsUpdate)->Unit(benchmark::kMicrosecond);

void BM_PickupCollectNear(benchmark::State& state) {
    Level level(true);
    level.Pickups();
    GameObject* player = PlayerSlots[0];
    // The pickup places end at x 95, z 60 and the dropped coins lie along z -40, so this point is
    // hundreds of units from them all.
    player->pos = {1000, 0, 1000};  // nothing in reach: every list searched to its end
    for (auto _ : state) benchmark::DoNotOptimize(PickupCollectNear(player));
}
BENCHMARK(BM_PickupCollectNear)->Unit(benchmark::kNanosecond);

void BM_PickupsDraw256(benchmark::State& state) {
    Level level(true);
    level.Pickups();
    // Each iteration is a frame of its own, so the queue's matrix slots never run out.
    for (auto _ : state) {
        state.PauseTiming();
        ZeRndrBeginFrame(1);
        state.ResumeTiming();
        PickupListDraw(&WorldA, 0);
        PickupDropRingDraw(&WorldA);
        state.PauseTiming();
        // The queued items are thrown away undrawn and outside the timing, so the figure covers
        // the queueing by the two draw calls alone. Clearing the null device's log keeps it from
        // growing over the run.
        ZeMtlClearBuckets();
        ZeRndrEndFrame();
        NullD3DClearLog();
        state.ResumeTiming();
    }
    // The coin's model comes from pickup_220 in the scene. If its slot is empty the run is
    // reported as an error, not as a misleadingly quick time.
    if (!GameSpecialSlot(220)) state.SkipWithError("no coin model in slot 220");
}
BENCHMARK(BM_PickupsDraw256)->Unit(benchmark::kMicrosecond);

void BM_SaveAndRestore(benchmark::State& state) {
    Level level(true);
    // Configure comes first, then InitPickups, which carves behind the level's lists; the other
    // order would lose the pickups.
    level.Configure();
    InitPickups(&WorldA);
    PickupsReset(&WorldA);
    for (auto _ : state) {
        LevelSaveWorld(&WorldA);
        // The restore half has no call of its own: it is timed through these two resets, which
        // follow the save in the same pass.
        LevelObjectsReset(&WorldA);
        PickupsReset(&WorldA);
    }
}
BENCHMARK(BM_SaveAndRestore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
