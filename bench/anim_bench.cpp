// Curve evaluation, the inner step of every pose: a keyed curve of a clip file and packed curves of an
// animation data buffer (the float and the scaled 4-byte key types) at times that sweep a 64-frame
// clip, the time context built for each time as a pose builder does once per joint set. Goal: under
// 40 ns per curve value, with no allocation.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/core/zearena.h"
#include "engine/core/zemem.h"
#include "engine/scene/zeanim.h"
#include "support/anim_files.h"

namespace {

constexpr int kFrames = 64;

// Times at every quarter frame of the clip.
std::vector<float> SweepTimes() {
    std::vector<float> times;
    for (float t = 1.0f; t < float(kFrames); t += 0.25f) times.push_back(t);
    return times;
}

void BM_ZeAnimCurveCalcVal(benchmark::State& state) {
    // A key every 4 frames of the first 32 (the keyed curve's mask covers them), then every 8.
    std::vector<float> frames;
    for (int f = 1; f <= 32; f += 4) frames.push_back(float(f));
    for (int f = 40; f <= kFrames; f += 8) frames.push_back(float(f));
    ZeAnimCurve* curve = ZeAnimCurveCreate(int(frames.size()));
    ZeAnimKey* keys = curve->keys.get();
    uint32_t mask = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        keys[i].time = frames[i];
        keys[i].invDuration = i + 1 < frames.size() ? 1.0f / (frames[i + 1] - frames[i]) : 0.0f;
        keys[i].slope = 0.1f * float(i % 3);
        keys[i].value = float(i * i);
        if (frames[i] <= 32.0f) mask |= 1u << (int(frames[i]) - 1);
    }
    memcpy(curve->mask, &mask, 4);
    const std::vector<float> times = SweepTimes();
    size_t next = 0;
    for (auto _ : state) {
        ZeAnimTimeContext context;
        ZeAnimTimeContextSet(&context, times[next]);
        benchmark::DoNotOptimize(ZeAnimCurveCalcVal(curve, &context));
        next = next + 1 == times.size() ? 0 : next + 1;
    }
    ZeAnimCurveFree(curve);
}
BENCHMARK(BM_ZeAnimCurveCalcVal);

// A newer-form buffer with one record whose one channel is a curve of the key type, keys every 3 frames.
void BM_ZeAnimCurve2CalcVal(benchmark::State& state) {
    const int keyType = int(state.range(0));
    PackedCurve curve;
    curve.keyType = keyType;
    curve.slopeScale = 0.01f;
    curve.valueScale = 0.01f;
    for (int f = 1; f <= kFrames; f += 3) curve.keys.push_back({f, float(f % 7), 0.1f * float(f % 5)});
    PackedRecord record;
    record.frames = float(kFrames);
    record.joints = 1;
    record.channels = 1;
    record.slots = {PackedChannel{keyType, 0.0f, 0}};
    record.jointFlags = {0};
    const AnimDataBuffer file = AnimDataFile(ZE_ANIMDATA_FORMAT_NEW, {record}, {curve});
    auto* buffer = static_cast<uint8_t*>(ZE_ALLOC(int(file.bytes.size())));
    memcpy(buffer, file.bytes.data(), file.bytes.size());
    auto* header = reinterpret_cast<ZeAnimDataHeader*>(buffer);
    const ZeAnimDataRoot* root = ZeAnimDataFixNew(int(file.bytes.size()), &header);
    if (!root) {
        state.SkipWithError("the buffer did not load");
        ZE_FREE(buffer);
        return;
    }
    const ZeAnimPackedCurve* packed = ZeAnimPackedSlotCurve(ZeAnimDataRecord(root, 0), 0);
    const std::vector<float> times = SweepTimes();
    size_t next = 0;
    for (auto _ : state) {
        ZeAnimTimeContext context;
        ZeAnimTimeContextSet(&context, times[next]);
        benchmark::DoNotOptimize(ZeAnimCurve2CalcVal(packed, &context, keyType));
        next = next + 1 == times.size() ? 0 : next + 1;
    }
    ZE_FREE(buffer);
}
BENCHMARK(BM_ZeAnimCurve2CalcVal)->Arg(ZEANIMKEYTYPE_FLOAT)->Arg(ZEANIMKEYTYPE_SCALED);

}  // namespace

BENCHMARK_MAIN();
