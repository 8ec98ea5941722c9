// Character pack payloads (game/config/configpack.h) from the fuzzer's bytes, in an allocation of their exact
// size: a payload the check accepts must serve every member inside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "game/config/configpack.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t* payload = static_cast<uint8_t*>(malloc(size + (size == 0)));
    memcpy(payload, data, size);
    if (CharacterPackCheck(payload, static_cast<uint32_t>(size), "fuzz.fpk")) {
        // Every member's name, looked up as a name, must give a text inside the payload.
        uint32_t count;
        memcpy(&count, payload, 4);
        for (uint32_t i = 0; i < count; ++i) {
            char name[CHARACTER_PACK_NAME_SIZE + 1] = {};
            memcpy(name, payload + 4 + size_t(i) * sizeof(CharacterPackEntry), CHARACTER_PACK_NAME_SIZE);
            int length = 0;
            const char* text = CharacterPackFind(payload, name, &length);
            if (!text) abort();
            unsigned sum = 0;
            for (int c = 0; c < length; ++c) sum += static_cast<unsigned char>(text[c]);
            if (sum == 0xFFFFFFFFu) abort();  // keeps the reads
        }
    }
    free(payload);
    return 0;
}
