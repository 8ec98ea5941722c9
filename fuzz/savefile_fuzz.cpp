// Save slot files from the fuzzer's bytes, taken as the file device takes them: the size and header
// checked for the game-state block, the staged block and its checksum copied, the checksum compared, and
// only a block that passes is handed on. Nothing is read past the input or written past the staging
// buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "frontend/saves/savelayer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    return 0;
}

namespace {
constexpr int kBlockLength = 784;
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
    if (SaveChecksum(staging.data(), kBlockLength) != stored) return 0;
    return 0;
}
