// A level progress record from the fuzzer's bytes (the first 448, zero-filled when shorter), applied to a
// fixture level: its objects and pickups configured afresh, the record restored into them, the level
// reset, one frame of doors and pickups, and the states saved back.
#include <cstring>

#include "engine/core/zemath.h"
#include "game/config/config.h"
#include "game/config/configobjects.h"
#include "game/objects/levelsave.h"
#include "game/objects/obstacle.h"
#include "game/objects/pickups.h"
#include "game/world/gameflow.h"
#include "game/world/worldinfo.h"
#include "objects_fuzz_common.h"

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

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    objectsfuzz::Init();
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
    WorldInfo = nullptr;
    return 0;
}
