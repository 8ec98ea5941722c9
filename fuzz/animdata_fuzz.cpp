// An animation data buffer from the fuzzer's bytes, served from memory and loaded in the form its format
// word names (older, or newer then copied); a buffer that loads has every slot of every record evaluated
// at a few times, and every joint's channels together. Behind the loaded buffer the room is off limits
// to the address sanitizer, so the evaluation may read only what the load checked.
#include <cstdint>
#include <cstring>

#include "engine/core/zemem.h"
#include "engine/core/zesanitize.h"
#include "engine/scene/zeanim.h"
#include "fuzz_support.h"

namespace {

constexpr int BUFFER_BYTES = 1 << 20;

uint8_t* s_buffer;
float s_values[32768];  // a joint's channels (the count is a 16-bit field)

void EvaluateAll(const ZeAnimDataRoot* root) {
    for (float time : {0.0f, 1.0f, 7.5f, 33.0f, 64.0f, 5000.0f}) {
        ZeAnimTimeContext context;
        ZeAnimTimeContextSet(&context, time);
        for (uint32_t r = 0; r < root->count; ++r) {
            const ZeAnimPacked* record = ZeAnimDataRecord(root, int(r));
            const int slots = record->jointCount * record->channelCount;
            for (int s = 0; s < slots; ++s) {
                const int keyType = record->keyTypes.get()[s];
                if (keyType == ZEANIMKEYTYPE_NONE)
                    ZeAnimPackedSlotValue(record, s);
                else
                    ZeAnimCurve2CalcVal(ZeAnimPackedSlotCurve(record, s), &context, keyType);
            }
            for (int j = 0; j < record->jointCount; ++j) {
                (void)record->jointFlags.get()[j];
                ZeAnimPackedJointValues(record, &context, j, record->channelCount, s_values);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::TempFolder("animdata_fuzz");
    s_buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > size_t(BUFFER_BYTES / 2)) return 0;
    fuzzsupport::Serve("f.dat", data, size);
    uint32_t format = 0;
    if (size >= 4) memcpy(&format, data, 4);
    uint8_t* cursor = s_buffer;
    uint8_t* const end = s_buffer + BUFFER_BYTES;
    const ZeAnimDataRoot* root;
    if (format == ZE_ANIMDATA_FORMAT_OLD) {
        root = ZeAnimDataLoadBuff("f.dat", &cursor, end);
    } else {
        ZeAnimDataHeader* header = nullptr;
        root = ZeAnimDataLoadBuff2("f.dat", &cursor, end, &header);
        if (root) root = ZeAnimDataCopy(&header, &cursor, end);
    }
    if (!root) return 0;
    ZeAsanPoison(cursor, size_t(end - cursor));
    EvaluateAll(root);
    ZeAsanUnpoison(cursor, size_t(end - cursor));
    return 0;
}
