// The AI system's level record: the carve from the world's memory, the load of the level's ".ai2" file,
// the look-ups by name and the game's hooks. A load may run on the background worker: it touches only
// the world's memory it is given and reads the hooks, which are set once at start-up.
#include "actors/ai/aisys.h"

#include <cstdio>
#include <cstring>

#include "actors/ai/aifile.h"
#include "actors/ai/aiscript.h"
#include "actors/gameobject_record.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zemem.h"
#include "engine/core/zestring.h"

namespace {
// Static storage starts this zeroed, so every hook reads as null until AISysGameHooksSet runs.
AISysGameHooks s_hooks;
// Must be a power of two, because AISysBufferAlloc builds its rounding mask from it.
constexpr int AI_CARVE_ALIGN = 8;
constexpr int AI_FILE_NAME_SIZE = 256;

// Reads the whole file (the data archive first, then the host) into a block of the engine heap and
// parses it. -> 0 when the file is missing or cannot be read (reported).
void ReadFile(AISysLevel* level, const char* name, uint8_t** cursor, uint8_t** end) {
    const ZeFileHandle file = ZeFileOpen(name, ZE_FILE_READ);
    if (!file) {
        ZE_WARNING("AISysLoadLevel: %s not found; the level has no AI data", name);
        return;
    }
    const int size = ZeFileSize(file);
    uint8_t* bytes = size > 0 ? static_cast<uint8_t*>(ZE_ALLOC(size)) : nullptr;
    const int read = bytes ? ZeFileRead(file, bytes, size) : 0;
    ZeFileClose(file);
    // The size test is needed beside the read count: an empty file gives read 0 and size 0, which
    // would otherwise pass as a complete read.
    if (size <= 0 || read != size)
        ZE_ERROR("AISysLoadLevel: cannot read %s (%d of %d bytes)", name, read, size);
    else if (AIFileParse(level, bytes, size, name, cursor, end))
        ZE_TRACE(
            "AISysLoadLevel: %s: version %d, %d paths, %d trigger areas, %d locators, %d characters, %d level "
            "nodes; %d of %d AI buffer bytes",
            name, level->version, level->pathSet ? level->pathSet->count : 0, level->areaCount, level->locatorCount,
            level->levelCharacterCount, level->levelNodeCount, level->bufferUsed, level->bufferSize);
    // The block goes whether or not the parse succeeded, so nothing the level keeps may point into
    // it.
    if (bytes) ZE_FREE(bytes);
}
}  // namespace

AISysLevel* AISysLoadLevel(uint8_t** cursor, uint8_t** end, int size, ZeGScn* scene, const char* folder,
                           const char* file, const char* aiFolder) {
    char name[AI_FILE_NAME_SIZE];
    char scripts[AI_FILE_NAME_SIZE];
    // snprintf returns the length the full text needs, so a result at or above the array size
    // means a cut-off path. The && chain stops at the first failure and may leave scripts
    // unwritten; both arrays are used only when named is true.
    const bool named =
        folder && file && aiFolder &&
        snprintf(name, sizeof name, "levels\\%s\\%s\\%s.ai2", folder, aiFolder, file) < int(sizeof name) &&
        snprintf(scripts, sizeof scripts, "levels\\%s\\%s", folder, aiFolder) < int(sizeof scripts);
    // The record is carved before its AI buffer. Failure here ends the load, while a failure of
    // the buffer carve still returns a zeroed record whose file is not read.
    AISysLevel* level = static_cast<AISysLevel*>(AISysBufferAlloc(cursor, end, int(sizeof(AISysLevel))));
    if (!level) return nullptr;
    memset(level, 0, sizeof *level);
    level->scene = scene;
    uint8_t* buffer = static_cast<uint8_t*>(AISysBufferAlloc(cursor, end, size));
    if (buffer) {
        memset(buffer, 0, size_t(size));
        level->bufferStart = buffer;
        level->bufferEnd = buffer + size;
        level->bufferSize = size;
    }
    if (!named)
        ZE_ERROR("AISysLoadLevel: bad level name (%s, %s, %s)", folder ? folder : "null", aiFolder ? aiFolder : "null",
                 file ? file : "null");
    else if (buffer)
        ReadFile(level, name, cursor, end);
    // Scripts depend only on the names, so they are loaded even when the buffer carve or the file
    // read failed.
    if (named) AIScriptsLoadLevel(level, scripts, cursor, end);
    return level;
}

// Stores a copy, so the caller's structure need not outlive the call, and the pointer
// AISysGameHooksGet returns stays the same.
void AISysGameHooksSet(const AISysGameHooks* hooks) { s_hooks = hooks ? *hooks : AISysGameHooks{}; }

const AISysGameHooks* AISysGameHooksGet() { return &s_hooks; }

void* AISysBufferAlloc(uint8_t** cursor, uint8_t** end, int size) {
    if (!cursor || !*cursor || !end || !*end) {
        ZE_ERROR("AISysBufferAlloc: No buffer!!!!!");
        return nullptr;
    }
    // Rounds up to the next multiple of 8: an address ending in 0x03 becomes 0x0A after adding 7,
    // and the mask brings it to 0x08.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + AI_CARVE_ALIGN - 1) & ~uintptr_t(AI_CARVE_ALIGN - 1);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(*end);
    // Testing at against limit first keeps the unsigned subtraction from wrapping. At least one
    // byte must remain: with 16 bytes left, a request for 15 succeeds and one for 16 fails. The
    // cursor does not move on failure.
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

int AILevelPathSetByName(AISysLevel* level, const char* name) {
    // A null level or a level without paths gives a null set, which ends the loop before its first
    // pass.
    AIPathSet* set = level ? level->pathSet : nullptr;
    for (int i = 0; set && name && i < set->count; ++i) {
        AIPath* path = set->paths[i];
        if (!path || ZeStrICmp(path->name, name) != 0) continue;
        // Only this pointer changes; the paths array keeps its order, so after a call levelPath
        // need not be paths[0].
        set->levelPath = path;
        return 1;
    }
    return 0;
}

AITriggerArea* AITriggerAreaFind(AISysLevel* level, const char* name) {
    if (!level || !name) return nullptr;
    for (int i = 0; i < level->areaCount; ++i)
        if (ZeStrICmp(level->areas[i].name, name) == 0) return &level->areas[i];
    return nullptr;
}

void AITriggerAreaLeave(AITriggerArea* area, GameObject* object) {
    // The 1 is widened to 64 bits before the shift so that slots 32 to 63 work; the index must
    // stay below 64. Clearing a bit that is not set changes nothing.
    if (area && object) area->occupancy &= ~(uint64_t(1) << object->index);
}
