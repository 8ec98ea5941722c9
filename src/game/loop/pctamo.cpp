#include "game/loop/pctamo.h"

#include "engine/core/zearena.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/core/zetimebar.h"
#include "engine/core/zetimer.h"
#include "engine/pc/pcapi.h"
#include "engine/pc/zeoptions.h"
#include "game/world/gameflow.h"

uint8_t* SuperBuffer = nullptr;
uint8_t* SuperBufferCursor = nullptr;
uint8_t* SuperBufferEnd = nullptr;

// The engine's long-lived tables of the hardware start-up (fonts, joint tables) come from here. They
// live in the arena: fonts are images used in place.
namespace {
uint8_t* s_engineTables;
}  // namespace

void AllocSuperBuffer() {
    SuperBuffer = static_cast<uint8_t*>(ZE_ALLOC(SUPER_BUFFER_SIZE));
    if (!SuperBuffer) {
        ZE_ERROR("Cannot allocate SuperBuffer!");
        SuperBufferCursor = SuperBufferEnd = nullptr;
        return;
    }
    SuperBufferCursor = SuperBuffer;
    SuperBufferEnd = SuperBuffer + SUPER_BUFFER_SIZE;
}

void FreeSuperBuffer() {
    if (SuperBuffer) ZE_FREE(SuperBuffer);
    SuperBuffer = SuperBufferCursor = SuperBufferEnd = nullptr;
}

int PcStartup(int, char**) {
    const ZeOptions* options = ZeOptionsGet();
    // The screen values, the two players' pad addresses and the two stream tracks' reservations.
    const intptr_t tokens[] = {
        25, 640, 224,
        10, reinterpret_cast<intptr_t>(&PlayerPads[0]),
        11, reinterpret_cast<intptr_t>(&PlayerPads[1]),
        27, 0, 65536,
        27, 1, 65536,
        0,
    };
    if (!s_engineTables)
        s_engineTables = static_cast<uint8_t*>(ZeArenaAllocPermanent(ENGINE_TABLE_BUFFER_SIZE, 64, "the engine tables"));
    uint8_t* cursor = s_engineTables;
    // Without a device the game cannot run: the device layer has shown why.
    uint8_t* tablesEnd = s_engineTables ? s_engineTables + ENGINE_TABLE_BUFFER_SIZE : nullptr;
    if (ZeInitHardware(&cursor, tablesEnd, tokens) != 0) return 0;
    ZeTimeBarInitDefault(nullptr, 0);
    ZeFrameTimeFixedSet(options->step);
    AllocSuperBuffer();
    if (!SuperBuffer) {
        ZE_ERROR("PcStartup - the game cannot run without its %d-byte SuperBuffer", SUPER_BUFFER_SIZE);
        return 0;
    }
    return 1;
}
