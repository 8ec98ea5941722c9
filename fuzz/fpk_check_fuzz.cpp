// ".fpk" packs from the fuzzer's bytes. The first byte chooses which header fields are made consistent
// (size word, first checksum) and whether a key is given, so that every step of the check is reached.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefilepak.h"

// Reports are formatted but not shown; traces are filtered out.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    // A buffer of the pack's exact size (malloc aligns it for the header's words), so overreads show.
    const int length = int(size - 1);
    uint8_t* pack = static_cast<uint8_t*>(malloc(size_t(length) + (length == 0)));
    memcpy(pack, data + 1, size_t(length));
    if (length >= FPK_HEADER_SIZE) {
        FpkHeader* header = reinterpret_cast<FpkHeader*>(pack);
        if (mode & 1) header->size = uint32_t(length);
        if (mode & 2) header->version = (mode & 4) ? FPK_VERSION_SCRAMBLED : FPK_VERSION_CHECKSUM;
        if (mode & 8) {
            header->checksum = 0;
            header->checksum = FpkChecksum(pack, length);
        }
    }
    int keyLength = 0;
    const uint8_t* key = (mode & 16) ? FpkCharacterKey(&keyLength) : nullptr;
    FpkCheckLoaded(pack, length, key, keyLength);
    free(pack);
    return 0;
}
