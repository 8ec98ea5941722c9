// The scenery draw pass on the null Direct3D back end. Goal: 512 draw slots of 16 copies each (8,192
// copies, twelve of each slot's sixteen inside the far distance and five of those inside the near one)
// queued under 0.5 ms.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_device.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zecamera.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zeviewport.h"
#include "engine/scene/zescenery.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"

namespace {

constexpr int kCopies = 16;

// A null device, a camera at the origin looking along +z and one single-triangle object that every slot
// draws at copies spread in front of the camera.
struct Scenery {
    Scenery() {
        BenchNullDeviceStart();
        ZeMtlInit();
        ZeRndrInit(0);
        BenchCameraAlongZ();

        material = blocks.Zeroed<ZeMtl>();
        material->attrib.setAtst(1);
        buffers.Create();
        object = BenchTriangleObject(blocks, material, buffers);

        matrices.resize(static_cast<size_t>(ZE_SCENERY_SLOTS) * kCopies);
        draw.assign(ZE_SCENERY_SLOTS, ZeSceneryDrawSlot{});
        for (int s = 0; s < ZE_SCENERY_SLOTS; ++s) {
            for (int c = 0; c < kCopies; ++c) {
                ZeMtx& at = matrices[static_cast<size_t>(s) * kCopies + c];
                ZeMtxIdentity(&at);
                at.m[3][0] = static_cast<float>(s % 32) - 16.0f;
                at.m[3][1] = static_cast<float>(s / 32 % 8) - 4.0f;
                at.m[3][2] = 30.0f + 10.0f * static_cast<float>(c);  // 30 to 180
            }
            draw[s] = ZeSceneryDrawSlot{1, object, &matrices[static_cast<size_t>(s) * kCopies], 0, 1, kCopies,
                                        80.0f, 150.0f};
        }
        ZeSceneryInstInstall(nullptr, draw.data());
    }
    ~Scenery() {
        ZeSceneryInstInstall(nullptr, nullptr);
        ZeMtlClearBuckets();
        buffers.Release();
        ZeRndrRelease();
        blocks.FreeAll();
        ZeD3DCoreRelease();
    }

    ZeMtl* material = nullptr;
    ZeGobj* object = nullptr;
    BenchTriangleBuffers buffers;
    std::vector<ZeMtx> matrices;
    std::vector<ZeSceneryDrawSlot> draw;
    BenchBlocks blocks;
};

void BM_SceneryDraw512Slots16Copies(benchmark::State& state) {
    Scenery scenery;
    for (auto _ : state) {
        ZeRndrBeginFrame(1);
        ZeSceneryInstDraw();
        state.PauseTiming();
        if (ZeMtlQueuedItems(nullptr, nullptr) != ZE_SCENERY_SLOTS) state.SkipWithError("not every slot was queued");
        ZeMtlClearBuckets();
        ZeRndrEndFrame();
        NullD3DClearLog();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * ZE_SCENERY_SLOTS * kCopies);
}
BENCHMARK(BM_SceneryDraw512Slots16Copies)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
