// Texture-animation scripts from the fuzzer's bytes: the first byte sizes the output buffer (so the
// assembler's room checks are met), the rest is the ".ats" text. A script that assembles runs 32 frames
// with events and elapsed times taken from the text, against a guard that must stay untouched.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemem.h"
#include "engine/render/zemtl.h"
#include "engine/render/zetexanim.h"

namespace {

enum { kGuard = 64, kIds = 6 };
uint8_t* s_buffer;
int16_t* s_ids;
ZeMtl* s_material;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    ZeMtlInit();
    s_material = ZeMtlCreate(1, 0);
    s_buffer = static_cast<uint8_t*>(ZE_ALLOC(ZE_TEXANIM_PROGRAM_SIZE + 2048 + kGuard));
    s_ids = static_cast<int16_t*>(ZE_ALLOC(2 * kIds));
    for (int i = 0; i < kIds; ++i) s_ids[i] = static_cast<int16_t>(i + 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    ZeTexAnimInit();
    const int room = ZE_TEXANIM_PROGRAM_SIZE - 8 + 8 * data[0];
    uint8_t* end = s_buffer + room;
    memset(end, 0xA5, kGuard);
    uint8_t* cursor = s_buffer;
    // A second, no-buffer assembly reaches the 1,024-byte block's limit.
    const bool onHeap = data[0] == 255;
    ZeTexAnimProgram* program = ZeTexAnimAssembleText("fuzz.ats", data + 1, static_cast<int>(size - 1),
                                                      onHeap ? nullptr : &cursor, onHeap ? nullptr : end);
    for (int i = 0; i < kGuard; ++i)
        if (end[i] != 0xA5) __builtin_trap();
    if (cursor > end) __builtin_trap();
    if (!program) return 0;
    ZeTexAnimInstance* instance = ZeTexAnimInstanceNew(nullptr, nullptr, program, s_ids, kIds, s_material);
    for (int frame = 0; frame < 32; ++frame) {
        const uint8_t b = size > 1 ? data[1 + frame % (size - 1)] : 0;
        ZeTexAnimSetEvents(b & 0x80 ? 1u << (b & 31) : 0, b & 0x40 ? 1u << (b & 31) : 0);
        ZeTexAnimSetElapsed(b * 3);
        ZeTexAnimSetScriptMask(0xFFFF);
        ZeTexAnimRun(instance);
        if (instance->callDepth < 0 || instance->callDepth > ZE_TEXANIM_STACK || instance->repeatDepth < 0 ||
            instance->repeatDepth > ZE_TEXANIM_STACK)
            __builtin_trap();
    }
    ZeTexAnimSetEvents(0, 0);
    ZE_FREE(instance);
    ZeTexAnimProgramFree(program);
    return 0;
}
