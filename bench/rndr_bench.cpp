// The render queue's per-frame costs on the null Direct3D back end. Goals: 4,096 single-part objects
// submitted under 1 ms (a sixteenth of a 60 Hz frame); the same drawn through ZeRndrItem under 4 ms;
// 10,000 dynamic vertices as 4-vertex strips queued and prepared under 0.3 ms; an empty begin, end and
// present under 5 microseconds.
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
#include "engine/render/zerndrstore.h"
#include "engine/render/zeviewport.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"

namespace {

constexpr int kObjects = 4096;

// A null device, a camera looking along +z and 4,096 single-part objects spread in front of it, each
// part an indexed triangle in one shared vertex and index buffer. The objects take the materials in turn;
// materials after the first differ in blending, culling and alpha reference, as a level's do.
struct Scene {
    explicit Scene(int materialCount = 1) {
        BenchNullDeviceStart();
        ZeMtlInit();
        ZeRndrInit(0);
        BenchCameraAlongZ();

        for (int m = 0; m < materialCount; ++m) {
            ZeMtl* made = blocks.Zeroed<ZeMtl>();
            made->attrib.setAtst(1);
            made->attrib.setAlpha(static_cast<uint32_t>(m % 3));
            made->attrib.setCull(static_cast<uint32_t>(m / 3 % 3));
            made->attrib.setAlphaRef(static_cast<uint32_t>(m));
            materials.push_back(made);
        }
        material = materials[0];
        buffers.Create();
        for (int i = 0; i < kObjects; ++i) {
            objects.push_back(BenchTriangleObject(blocks, materials[i % materialCount], buffers));
            ZeMtx at;
            ZeMtxIdentity(&at);
            at.m[3][0] = static_cast<float>(i % 64) - 32.0f;
            at.m[3][1] = static_cast<float>(i / 64 % 8) - 4.0f;
            at.m[3][2] = 40.0f + static_cast<float>(i / 512) * 4.0f;
            matrices.push_back(at);
        }
    }
    ~Scene() {
        ZeMtlClearBuckets();
        buffers.Release();
        ZeRndrRelease();
        blocks.FreeAll();
        ZeD3DCoreRelease();
    }
    void Submit() {
        for (int i = 0; i < kObjects; ++i) ZeRndrGobj(objects[i], &matrices[i], 0);
    }

    ZeMtl* material = nullptr;  // the first
    std::vector<ZeMtl*> materials;
    BenchTriangleBuffers buffers;
    std::vector<ZeGobj*> objects;
    std::vector<ZeMtx> matrices;
    BenchBlocks blocks;
};

void BM_RndrSubmit4096Objects(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        ZeRndrBeginFrame(1);
        scene.Submit();
        state.PauseTiming();
        if (ZeMtlQueuedItems(nullptr, nullptr) != kObjects) state.SkipWithError("not every object was queued");
        ZeMtlClearBuckets();
        ZeRndrEndFrame();
        NullD3DClearLog();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_RndrSubmit4096Objects)->Unit(benchmark::kMicrosecond);

// Frames of the scene's items, only their flush timed.
void FlushFrames(benchmark::State& state, Scene& scene) {
    for (auto _ : state) {
        state.PauseTiming();
        NullD3DClearLog();
        ZeRndrBeginFrame(1);
        scene.Submit();
        state.ResumeTiming();
        ZeRndrEndFrame();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_RndrFlush4096Items(benchmark::State& state) {
    Scene scene;
    FlushFrames(state, scene);
}
BENCHMARK(BM_RndrFlush4096Items)->Unit(benchmark::kMicrosecond);

// The same items over 256 materials: 256 runs of 16 items, each run applying its material.
constexpr int kMaterials = 256;
void BM_RndrFlush4096ItemsOver256Materials(benchmark::State& state) {
    Scene scene(kMaterials);
    FlushFrames(state, scene);
    state.counters["material_switches"] = kMaterials;
}
BENCHMARK(BM_RndrFlush4096ItemsOver256Materials)->Unit(benchmark::kMicrosecond);

// 10,000 vertices as 4-vertex strips: a frame holds 100 dynamic geometries, so 25 frames of 100 strips
// each queue and prepare them.
void BM_RndrDynamic10000Vertices(benchmark::State& state) {
    Scene scene;
    ZeVtxTC1 strip[4];
    for (int i = 0; i < 4; ++i) strip[i] = ZeVtxTC1{{float(i % 2), float(i / 2), 10.0f}, {0, 0, -1}, 0xFF00FF00u, 0, 0};
    for (auto _ : state) {
        for (int frame = 0; frame < 25; ++frame) {
            ZeRndrBeginFrame(1);
            for (int s = 0; s < MAX_DYNAMICGEOMS; ++s) ZeRndrDynGeom(strip, scene.material, nullptr, 4);
            ZeRndrFlushPrepare();
            ZeMtlClearBuckets();
            ZeRndrEndFrame();
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_RndrDynamic10000Vertices)->Unit(benchmark::kMicrosecond);

void BM_RndrEmptyFrame(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        ZeRndrBeginFrame(1);
        ZeRndrEndFrame();
        ZeRndrPresentFrame(1);
    }
}
BENCHMARK(BM_RndrEmptyFrame);

}  // namespace
BENCHMARK_MAIN();
