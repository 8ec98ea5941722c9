// The joint-locator shadow pass on the null Direct3D back end: a full frame of 280 locator records, each
// with one box shape, turned into octagons and queued (goal under 0.3 ms).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zemem.h"
#include "engine/core/zeptr32.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zecamera.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zeshadow.h"
#include "engine/render/zeviewport.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"

namespace {

void BM_LocatorShadows280(benchmark::State& state) {
    ZeConsoleEchoSet(0);
    PlatBackEndSelect(PLAT_D3D, "null");
    NullD3DResetScript();
    ZeD3DCoreInit();
    ZeViewportInit();
    ZeMtlInit();
    ZeRndrInit(0);
    ZeCameraSetCurrent(nullptr);
    ZeMtx* shape = static_cast<ZeMtx*>(ZE_ALLOC(sizeof(ZeMtx)));
    ZeMtxIdentity(shape);
    std::vector<ZeRndrJointLocator> records(ZE_RNDR_JOINT_LOCATORS);
    for (int i = 0; i < ZE_RNDR_JOINT_LOCATORS; ++i) {
        ZeRndrJointLocator& r = records[size_t(i)];
        r = ZeRndrJointLocator{};
        ZeMtxIdentity(&r.world);
        r.world.m[3][0] = float(i % 20) - 10.0f;
        r.world.m[3][2] = 10.0f + float(i / 20);
        r.words[1] = ZePtr32<ZeMtx>::FromPointer(shape).offset();
        r.counts[1] = 1;
        r.direction = {0.0f, -0.75f, -0.75f};
        r.nearValue = 4.0f;
        r.farValue = 6.0f;
        r.group = uint8_t(i / 2);
    }
    ZeRndrBeginFrame(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ZeShadowsDrawLocators(records.data(), int(records.size()), 0, 0));
        // A new frame for the next pass, outside the measurement.
        state.PauseTiming();
        ZeMtlClearBuckets();
        ZeRndrEndFrame();
        ZeRndrBeginFrame(1);
        state.ResumeTiming();
    }
    ZeMtlClearBuckets();
    ZeRndrEndFrame();
    ZE_FREE(shape);
    ZeRndrRelease();
    ZeD3DCoreRelease();
}
BENCHMARK(BM_LocatorShadows280)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
