// Assembled texture-animation program files from the fuzzer's bytes, loaded into engine memory and, when
// accepted, run for 32 frames with every event in turn: positions, labels and lengths from the file must
// never lead outside the code.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetexanim.h"

namespace {

enum { kIds = 4 };
int16_t* s_ids;
ZeMtl* s_material;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    ZeMtlInit();
    s_material = ZeMtlCreate(1, 0);
    s_ids = static_cast<int16_t*>(ZE_ALLOC(2 * kIds));
    for (int i = 0; i < kIds; ++i) s_ids[i] = static_cast<int16_t>(i + 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ZeTexAnimInit();
    uint8_t* exact = static_cast<uint8_t*>(malloc(size ? size : 1));
    memcpy(exact, data, size);
    ZeTexAnimProgram* program = ZeTexAnimProgramFromBytes(nullptr, nullptr, exact, static_cast<int>(size), "fuzz.tap");
    free(exact);
    if (!program) return 0;
    ZeTexAnimInstance* instance = ZeTexAnimInstanceNew(nullptr, nullptr, program, s_ids, kIds, s_material);
    for (int frame = 0; frame < 32; ++frame) {
        ZeTexAnimSetEvents(frame & 1 ? 1u << frame : 0, frame & 2 ? 1u << (31 - frame) : 0);
        ZeTexAnimSetElapsed(100);
        ZeTexAnimSetScriptMask(0xFFFF);
        ZeTexAnimRun(instance);
    }
    ZeTexAnimSetEvents(0, 0);
    ZE_FREE(instance);
    ZeTexAnimProgramFree(program);
    return 0;
}
