// A ".ani" clip file from the fuzzer's bytes, read from memory; a clip that reads is evaluated at a few
// times (every channel, constants and curves), written back and released.
#include <cstdint>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/scene/zeanim.h"

namespace {

// The channels a clip evaluates into: the count of every present set's channels.
int ChannelCount(const ZeAnim* clip) {
    int channels = 0;
    for (int n = 0; n < clip->nodeCount; ++n) {
        const ZeAnimNode* node = clip->nodes.get()[n].get();
        for (int s = 0; node && s < node->setCount; ++s)
            if (const ZeAnimChannelSet* set = node->sets.get()[s].get()) channels += set->count;
    }
    return channels;
}

}  // namespace

// Reports are formatted but not shown; traces are filtered out.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1 << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    const ZeFileHandle file = ZeMemFileOpen(bytes.data(), int(bytes.size()));
    if (!file) return 0;
    ZeAnim* clip = ZeAnimRead(file);
    ZeFileClose(file);
    if (!clip) return 0;
    std::vector<float> values(size_t(ChannelCount(clip)) + 1);
    for (float time : {0.0f, 1.0f, 2.5f, 31.0f, 33.0f, 1000.0f}) ZeAnimNodeEvaluate(clip, time, values.data());
    std::vector<uint8_t> written(bytes.size() + 64);
    const ZeFileHandle out = ZeMemFileOpen(written.data(), int(written.size()));
    if (out) {
        ZeAnimWrite(out, clip);
        ZeFileClose(out);
    }
    ZeAnimFree(clip);
    return 0;
}
