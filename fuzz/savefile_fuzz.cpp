// Save slot files from the fuzzer's bytes, taken as the file device takes them: the size and header
// checked for the game-state block, the staged block and its checksum copied and the checksum compared.
// Whatever the checksum says, the staged block then goes through GameStateValidate (so its every byte is
// tried, not only those of blocks whose checksum the fuzzer happened to match), and the mended block is
// walked: every character entry -1 or its own type, the flags known, the pieces within their goals.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zeflow.h"
#include "frontend/saves/savelayer.h"
#include "game/world/areainfo.h"
#include "game/world/gamestate.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    return 0;
}

namespace {
constexpr int kBlockLength = static_cast<int>(sizeof(GameStateBlock));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> staging(kBlockLength + 4);
    char reason[128];
    const int fileSize = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
    const int error = SaveFileHeaderCheck(data, fileSize, fileSize, kBlockLength + 4, reason, sizeof reason);
    if (error != SAVE_ERROR_NONE) {
        if (strnlen(reason, sizeof reason) == sizeof reason) abort();
        return 0;
    }
    memcpy(staging.data(), data + SAVE_FILE_HEADER_SIZE, staging.size());
    uint32_t stored;
    memcpy(&stored, staging.data() + kBlockLength, 4);
    // A block whose checksum matches is what a load would take; the rest are mended all the same.
    if (SaveChecksum(staging.data(), kBlockLength) == stored) ZeFlowNote("SaveFileChecksumMatched");
    GameStateBlock block;
    memcpy(&block, staging.data(), sizeof block);
    GameStateValidate(&block);
    for (int type = 0; type < GAMESTATE_CHARACTERS; ++type)
        if (block.characters[type] != -1 && block.characters[type] != type) abort();
    if (block.flags & ~GAMESTATE_FLAGS_KNOWN) abort();
    for (int area = 0; area < AREA_COUNT; ++area)
        if (block.areas[area].piecesCollected > AreaTable[area].pieceGoal) abort();
    return 0;
}
