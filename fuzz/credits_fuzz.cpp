// Credits files from the fuzzer's bytes, laid out in a buffer with room for the line records and a little
// text: every record used afterwards has a type of -1 to 4 and a text that is null or ended inside the
// buffer, and the lines go down the list.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "frontend/text/credits.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> buffer(CREDIT_LINE_COUNT * sizeof(CreditLine) + 512 + alignof(CreditLine));
    uint8_t* cursor = buffer.data();
    uint8_t* end = buffer.data() + buffer.size();
    const int used = CreditsLoadMemory(data, static_cast<int>(size), "fuzz", &cursor, &end);
    if (used < 0 || used > CREDIT_LINE_COUNT || cursor > end) abort();
    float last = 0.0f;
    for (int i = 0; i < used; ++i) {
        const CreditLine& line = CreditLines[i];
        if (line.type < -1 || line.type > 4) abort();
        if (line.text) {
            const uint8_t* at = reinterpret_cast<const uint8_t*>(line.text);
            if (at < buffer.data() || at >= end || !memchr(at, 0, end - at)) abort();
            if (line.y < last) abort();
            last = line.y;
        }
    }
    return 0;
}
