// A level progress record from the fuzzer's bytes (the first 448, zero-filled when shorter), applied to a
// fixture level: its objects and pickups configured afresh, the record restored into them, the level
// reset, one frame of doors and pickups, and the states saved back. The same record is restored into a
// second world's force objects (stacked movers, breakables with and without decals, a partnered object,
// a cluster) built from a fixed special-object list over a small scene of their own, which run a few
// frames and save their state back into it.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zemath.h"
#include "game/config/config.h"
#include "game/config/configobjects.h"
#include "game/objects/force.h"
#include "game/objects/levelsave.h"
#include "game/objects/obstacle.h"
#include "game/objects/pickups.h"
#include "game/world/gameflow.h"
#include "game/world/movies.h"
#include "game/world/worldinfo.h"
#include "objects_fuzz_common.h"
#include "support/force_scene.h"

namespace {

const char LEVEL_TEXT[] =
    "obstacle_start obj=\"gate\" type=door name=\"gate\" range=4 stay_open lock=interface obstacle_end "
    "obstacle_start obj=\"gate_b\" type=door range=2 door_become_normal locked obstacle_end "
    "obstacle_start obj=\"panel\" type=gadget chain=1,1 auto_start obstacle_end "
    "obstacle_start obj=\"lever\" type=gadget chain=1,2 auto_start obstacle_end "
    "obstacle_start obj=\"lever\" chain=2,1 obstacle_end "
    "obstacle_start obstacle_end "
    "turret_start obj=\"gun\" name=\"gun\" turret_end ";

LevelSaveRecord s_record;

// The force world: its scene, its level memory and its special-object list image.
constexpr int FORCE_MEMORY = 1 << 20;
constexpr int FORCE_FRAMES = 8;
scenefuzz::KeptScene s_forceScene;
uint8_t* s_forceMemory;
std::string s_forceList;

void ForceLevelInit() {
    const std::vector<ForcePiece> pieces = {
        {"crate_a", BOX_ONE, 0, 0, 0, true}, {"crate_b", BOX_TWO, 2, 0, 0, true}, {"crate_c", BOX_HALF, 4, 0, 0, true},
        {"slider", BOX_ONE, 6, 0, 0, true},  {"vase", BOX_TWO, 2, 0, 4},          {"vase_decal", BOX_HALF, 2, 0, 4},
        {"pot", BOX_ONE, 4, 0, 4},           {"door_a", BOX_ONE, 6, 0, 4},        {"door_b", BOX_ONE, 6, 0, 4},
        {"cog1", BOX_ONE, 0, 0, 8, true},    {"cog2", BOX_ONE, 1, 0, 8, true},    {"lever", BOX_ONE, 2, 0, 8, true}};
    s_forceScene.Load("force.gsc", WriteGsc(ForceScene(pieces)).bytes, &objectsfuzz::s_sceneTop);
    s_forceMemory = static_cast<uint8_t*>(ZE_ALLOC(FORCE_MEMORY));
    if (!s_forceMemory) abort();
    s_forceList =
        SpecialListWrite(18, {ForceEntry("crate_a", FORCE_MOVER_UP, 0), ForceEntry("crate_b", FORCE_MOVER_UP, 0),
                              ForceEntry("crate_c", FORCE_MOVER_UP, 0), ForceEntry("slider", FORCE_MOVER_X, 1),
                              ForceEntry("vase", FORCE_BREAKABLE), ForceEntry("pot", FORCE_BREAKABLE_HELD),
                              ForceEntry("door_a", FORCE_PARTNERED, 0, 0.5f),
                              ForceEntry("cog1", FORCE_CLUSTER_MEMBER, 3), ForceEntry("cog2", FORCE_CLUSTER_MEMBER, 3),
                              ForceEntry("lever", FORCE_RETURNING, 0, 0.5f, FORCE_B_FINISH_ON_STRIKE)})
            .bytes;
}

// The record restored into the force world, a few frames, and its force state saved back into it.
void ForceLevelRun(LevelSaveRecord* record) {
    s_forceScene.Restore();
    ForceModuleReset();
    struct WorldInfo& world = WorldB;
    memset(static_cast<void*>(&world), 0, sizeof world);
    world.levelNumber = 3;
    world.scene = s_forceScene.scene;
    world.memCursor = s_forceMemory;
    world.memEnd = s_forceMemory + FORCE_MEMORY;
    world.saveRecord = record;
    ForceArenaInit(&world);
    SpecialObjectsReadImage(&world, reinterpret_cast<const uint8_t*>(s_forceList.data()),
                            static_cast<int>(s_forceList.size()), "force.bin");
    ForceObjectsReset(&world);
    ForceObjectsRestart(&world);
    for (int frame = 0; frame < FORCE_FRAMES; ++frame) {
        ForceObjectsUpdate(&world);
        ZeGScnAnimateScene(s_forceScene.scene, 1.0f);
    }
    SaveForceObjectStates(&world);
    world.forceArena = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    objectsfuzz::Init();
    ForceLevelInit();
    FrameTime = 1.0f / 60.0f;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    memset(&s_record, 0, sizeof s_record);
    memcpy(&s_record, data, size < sizeof s_record ? size : sizeof s_record);
    static struct WorldInfo world;
    memset(&world, 0, sizeof world);
    world.levelNumber = 2;
    world.scene = objectsfuzz::s_scene;
    world.memCursor = objectsfuzz::s_levelMemory;
    world.memEnd = objectsfuzz::s_levelMemory + objectsfuzz::LEVEL_MEMORY;
    world.saveRecord = &s_record;
    WorldInfo = &world;
    const ConfigRange text = ConfigTextRange(LEVEL_TEXT, static_cast<int>(sizeof LEVEL_TEXT - 1));
    ConfigureObstacles(&world, text);
    ConfigureTurrets(&world, text);
    LevelObjectsPair(&world);
    InitPickups(&world);
    LevelObjectsReset(&world);
    PickupsReset(&world);
    ZeGScnAnimateScene(world.scene, 1.0f);
    UpdateDoors(&world);
    PickupListsUpdate(&world);
    LevelSaveWorld(&world);
    ForceLevelRun(&s_record);
    WorldInfo = nullptr;
    return 0;
}
