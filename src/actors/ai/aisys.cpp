// The AI system's level record: the carve from the world's memory, the load of the level's ".ai2" file,
// the look-ups by name and the game's hooks. A load may run on the background worker: it touches only
// the world's memory it is given and reads the hooks, which are set once at start-up.
#include "actors/ai/aisys.h"

#include <cstdio>
#include <cstring>

#include "actors/gameobject_record.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemem.h"
#include "engine/core/zestring.h"

namespace {
AISysGameHooks s_hooks;
constexpr int AI_CARVE_ALIGN = 8;
}  // namespace

void AISysGameHooksSet(const AISysGameHooks* hooks) { s_hooks = hooks ? *hooks : AISysGameHooks{}; }

const AISysGameHooks* AISysGameHooksGet() { return &s_hooks; }

void* AISysBufferAlloc(uint8_t** cursor, uint8_t** end, int size) {
    if (!cursor || !*cursor || !end || !*end) {
        ZE_ERROR("AISysBufferAlloc: No buffer!!!!!");
        return nullptr;
    }
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + AI_CARVE_ALIGN - 1) & ~uintptr_t(AI_CARVE_ALIGN - 1);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(*end);
    if (size < 0 || at >= limit || limit - at <= uintptr_t(size)) {
        ZE_ERROR("AISysBufferAlloc: Level buffer not big enough!!!!!!!!!!!!");
        return nullptr;
    }
    *cursor = reinterpret_cast<uint8_t*>(at + uintptr_t(size));
    return reinterpret_cast<void*>(at);
}

AILocator* AILocatorFind(AISysLevel* level, const char* name) {
    if (!level || !name) return nullptr;
    for (int i = 0; i < level->locatorCount; ++i)
        if (ZeStrICmp(level->locators[i].name, name) == 0) return &level->locators[i];
    return nullptr;
}

AITriggerArea* AITriggerAreaFind(AISysLevel* level, const char* name) {
    if (!level || !name) return nullptr;
    for (int i = 0; i < level->areaCount; ++i)
        if (ZeStrICmp(level->areas[i].name, name) == 0) return &level->areas[i];
    return nullptr;
}

void AITriggerAreaLeave(AITriggerArea* area, GameObject* object) {
    if (area && object) area->occupancy &= ~(uint64_t(1) << object->index);
}
