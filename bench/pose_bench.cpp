// Poses of a 64-joint model from packed clips: one clip, and two blended, every joint animated in
// translation and rotation by scaled 4-byte curves and constant scales, at times that sweep the clip.
// Goals: one clip under 20 us, two blended under 40 us per pose (32 poses a frame, for 16 characters
// and their reflections, stay under 8% of the 16.7 ms frame), with no allocation.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zeghg.h"
#include "engine/scene/zepose.h"
#include "support/anim_files.h"

namespace {

constexpr int kJoints = 64;
constexpr int kFrames = 64;

// Two records of kJoints joints; joint j's six moving channels use curves (j + channel) % 6 of the
// buffer's twelve (the second record the other six).
struct Clips {
    uint8_t* buffer = nullptr;
    const ZeAnimPacked* first = nullptr;
    const ZeAnimPacked* second = nullptr;
};

Clips MakeClips() {
    std::vector<PackedCurve> curves;
    for (int c = 0; c < 12; ++c) {
        PackedCurve curve;
        curve.keyType = ZEANIMKEYTYPE_SCALED;
        curve.slopeScale = 0.001f;
        curve.valueScale = 0.001f;
        for (int f = 1; f <= kFrames; f += 2 + c % 3) curve.keys.push_back({f, 0.1f * float((f + c) % 9), 0.01f});
        curves.push_back(curve);
    }
    std::vector<PackedRecord> records(2);
    for (int r = 0; r < 2; ++r) {
        records[r].frames = float(kFrames);
        records[r].joints = kJoints;
        records[r].channels = 9;
        for (int j = 0; j < kJoints; ++j) {
            for (int k = 0; k < 6; ++k)
                records[r].slots.push_back({ZEANIMKEYTYPE_SCALED, 0.0f, 6 * r + (j + k) % 6});
            for (int k = 0; k < 3; ++k) records[r].slots.push_back({0, 1.0f, -1});
            records[r].jointFlags.push_back(0x09);
        }
    }
    const AnimDataBuffer file = AnimDataFile(ZE_ANIMDATA_FORMAT_NEW, records, curves);
    Clips clips;
    clips.buffer = static_cast<uint8_t*>(ZE_ALLOC(int(file.bytes.size())));
    memcpy(clips.buffer, file.bytes.data(), file.bytes.size());
    auto* header = reinterpret_cast<ZeAnimDataHeader*>(clips.buffer);
    const ZeAnimDataRoot* root = ZeAnimDataFixNew(int(file.bytes.size()), &header);
    if (root) {
        clips.first = ZeAnimDataRecord(root, 0);
        clips.second = ZeAnimDataRecord(root, 1);
    }
    return clips;
}

// A model of kJoints joints: a spine with limbs branching every fourth joint.
ZeHGobj* MakeModel() {
    auto* model = static_cast<ZeHGobj*>(ZE_ALLOC(sizeof(ZeHGobj)));
    memset(model, 0, sizeof(ZeHGobj));
    auto* joints = static_cast<ZeJoint*>(ZE_ALLOC(sizeof(ZeJoint) * kJoints));
    memset(joints, 0, sizeof(ZeJoint) * kJoints);
    for (int j = 0; j < kJoints; ++j) {
        ZeMtxIdentity(&joints[j].local);
        joints[j].parent = uint8_t(j == 0 ? 255 : (j % 4 == 0 ? j - 4 : j - 1));
    }
    model->joints = joints;
    model->jointCount = kJoints;
    return model;
}

void FreeModel(ZeHGobj* model) {
    ZE_FREE(model->joints.get());
    ZE_FREE(model);
}

void BM_PoseOneAnim(benchmark::State& state) {
    Clips clips = MakeClips();
    ZeHGobj* model = MakeModel();
    std::vector<ZeMtx> out(kJoints);
    float time = 1.0f;
    if (!clips.first) state.SkipWithError("the buffer did not load");
    for (auto _ : state) {
        if (!clips.first) break;
        PoseOneAnim(model, clips.first, time, out.data(), nullptr, 0, nullptr, nullptr);
        benchmark::DoNotOptimize(out.data());
        time = time + 0.37f < float(kFrames) ? time + 0.37f : 1.0f;
    }
    FreeModel(model);
    ZE_FREE(clips.buffer);
}
BENCHMARK(BM_PoseOneAnim);

void BM_PoseBlendAnims(benchmark::State& state) {
    Clips clips = MakeClips();
    ZeHGobj* model = MakeModel();
    std::vector<ZeMtx> out(kJoints);
    float time = 1.0f;
    if (!clips.first) state.SkipWithError("the buffer did not load");
    for (auto _ : state) {
        if (!clips.first) break;
        PoseBlendAnims(model, clips.first, time, clips.second, float(kFrames) - time, 0.4f, out.data(), nullptr, 0,
                       nullptr, nullptr);
        benchmark::DoNotOptimize(out.data());
        time = time + 0.37f < float(kFrames) ? time + 0.37f : 1.0f;
    }
    FreeModel(model);
    ZE_FREE(clips.buffer);
}
BENCHMARK(BM_PoseBlendAnims);

}  // namespace

BENCHMARK_MAIN();
