// The two world records, their shares of level memory, and the world steps of the level pass.
#include <cstdio>
#include <cstring>

#include "engine/core/zearena.h"
#include "game/config/chartype.h"
#include "game/objects/levelsave.h"
#include "game/world/flowservices.h"
#include "game/world/gameflow.h"

struct WorldInfo WorldA;
struct WorldInfo WorldB;
struct WorldInfo* WorldInfo = &WorldA;
struct WorldInfo* WorldInfoNext = &WorldA;

uint8_t* LevelMemory = nullptr;
uint8_t* LevelMemoryCursor = nullptr;

// The start of each world's share: the lower or the upper half.
namespace {
uint8_t* s_shareStart[2];
}  // namespace

// Level memory lives in the engine arena, so that what the levels carve from it can be referred to by
// the 4-byte slots of loaded images. It is taken at its first use and kept for the whole run; without
// it (reported) the worlds have no memory and every carve is refused.
static uint8_t* LevelMemoryBase() {
    if (!LevelMemory) {
        LevelMemory = static_cast<uint8_t*>(ZeArenaAllocPermanent(LEVEL_MEMORY_SIZE, 128, "level memory"));
        LevelMemoryCursor = LevelMemory;
    }
    return LevelMemory;
}

static uint8_t* LowerHalf() { return LevelMemoryBase(); }
static uint8_t* UpperHalf() { return LevelMemoryBase() ? LevelMemory + LEVEL_MEMORY_SIZE / 2 : nullptr; }

static void WorldShareSet(struct WorldInfo* world, uint8_t* start) {
    s_shareStart[world == &WorldB] = start;
    world->memCursor = start;
    world->memEnd = start ? start + LEVEL_MEMORY_SIZE / 2 : nullptr;
}

static void WorldClear(struct WorldInfo* world) {
    memset(world, 0, sizeof *world);
    world->levelNumber = -1;
    world->areaNumber = -1;
    world->particlePlacementSet = world->emitterSet = world->debrisTypeSet = -1;
    world->lightGroup = -1;
    for (int32_t& sound : world->defaultSounds) sound = -1;
    world->castList[0] = 255;
    memset(world->cutSceneSlotOfId, 0xFF, sizeof world->cutSceneSlotOfId);
}

void LevelMemoryClear() {
    // A block taken here comes zero-filled from the arena and nothing can have written it yet: the first
    // clear of the run leaves its 10 MiB alone, and their pages untouched until a level uses them.
    if (!LevelMemory) {
        LevelMemoryBase();
        return;
    }
    CharacterEffectsDrop(LevelMemory, LevelMemory + LEVEL_MEMORY_SIZE);
    // Its pages go back to the system, which hands out zero pages at their next touch: the clear costs
    // what the levels used (their pages faulted in again as the next level writes them), not the 10 MiB
    // written through each time.
    ZeArenaZero(LevelMemory, LEVEL_MEMORY_SIZE);
    LevelMemoryCursor = LevelMemory;
}

void WorldSharesPrepare() {
    if (!s_shareStart[0]) WorldShareSet(&WorldA, LowerHalf());
    if (!s_shareStart[1]) WorldShareSet(&WorldB, UpperHalf());
}

void WorldChoose(int areaChanged) {
    const AreaInfo* area = AreaInfoGet(CurrentArea);
    const bool twoWorld = area && (area->flags & AREAF_TWO_WORLD);
    uint8_t* wanted = twoWorld ? UpperHalf() : LowerHalf();
    if (s_shareStart[0] != wanted) {
        // The worlds trade halves; only an area change gets here, and the worlds were freed then.
        uint8_t* other = s_shareStart[0];
        WorldShareSet(&WorldA, wanted);
        WorldShareSet(&WorldB, other);
    }
    if (twoWorld && areaChanged) {
        WorldInfo = &WorldA;
        WorldInfoNext = &WorldA;
    }
}

void WorldSetLevel(struct WorldInfo* world, int level) {
    LevelInfo* row = LevelInfoGet(level);
    world->levelNumber = level;
    world->levelInfo = row;
    world->areaNumber = row ? row->area : -1;
    world->areaInfo = AreaInfoGet(world->areaNumber);
    world->saveRecord = LevelSaveRecordOf(level);
    if (row)
        snprintf(world->levelPath, sizeof world->levelPath, "levels\\%s\\%s", row->folder, row->file);
    else
        world->levelPath[0] = 0;
}

void WorldFree(struct WorldInfo* world, int) {
    if (!world) return;
    uint8_t* start = s_shareStart[world == &WorldB];
    // The character types' effect lists carved from this share go with it.
    if (start) CharacterEffectsDrop(start, start + LEVEL_MEMORY_SIZE / 2);
    WorldClear(world);
    if (start) WorldShareSet(world, start);
}

void WorldsReset() {
    s_shareStart[0] = s_shareStart[1] = nullptr;
    WorldClear(&WorldA);
    WorldClear(&WorldB);
    WorldInfo = WorldInfoNext = &WorldA;
    LevelMemoryCursor = LevelMemoryBase();
    WorldSharesPrepare();
}

int WorldLevelKind(const struct WorldInfo* world) { return world ? world->areaNumber : -1; }
