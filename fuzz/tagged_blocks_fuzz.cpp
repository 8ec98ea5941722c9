// Fuzz target: a tagged-block tree read from a memory file. Every block begun is ended, blocks whose
// tag has bit 8 set are walked into, and a few bytes of each are read, so that nesting, sizes past
// parents and files, truncated headers and the stack's depth are all met with any bytes.
#include <cstddef>
#include <cstdint>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"

static void Walk(ZeFileHandle file, int depth) {
    const int expected = depth & 1 ? 0x4C444843 : 0;  // "CHLD" on odd levels: mismatches are reported
    while (int tag = ZeFileBeginBlkRead(file, expected)) {
        uint8_t bytes[16];
        ZeFileRead(file, bytes, tag & 15);
        if (tag & 0x100) Walk(file, depth + 1);
        ZeFileendBlockRead(file);
    }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    ZeFileHandle file = ZeMemFileOpen(const_cast<uint8_t*>(data), (int)size);
    if (!file) return 0;
    Walk(file, 0);
    ZeFileClose(file);
    return 0;
}
