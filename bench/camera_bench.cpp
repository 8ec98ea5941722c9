// The camera's per-frame costs on the null Direct3D back end: a set (every derived matrix, the frustum
// and the device transforms; several per frame) and the box test the render queue runs on every object
// (a frame culls about 4,096 boxes). Goals: a set under 3 microseconds, a box under 60 ns.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/core/zemath.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zecamera.h"
#include "engine/render/zeviewport.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"

namespace {

struct NullDevice {
    NullDevice() {
        PlatBackEndSelect(PLAT_D3D, "null");
        NullD3DResetScript();
        ZeD3DCoreInit();
        ZeViewportInit();
    }
    ~NullDevice() { ZeD3DCoreRelease(); }
};

ZeCamera GameCamera() {
    ZeCamera camera{};
    const int angles[3] = {0x0400, 0x2345, 0};
    ZeMtxFromAngles(&camera.matrix, angles);
    const ZeVec3 eye = {10, 5, -20};
    ZeMtxTranslate(&camera.matrix, &eye);
    camera.fov = 1.0f;
    camera.aspect = 0.75f;
    camera.nearPlane = 0.1f;
    camera.farPlane = 500.0f;
    camera.viewScale = {1, 1, 1};
    return camera;
}

void BM_ZeCameraSet(benchmark::State& state) {
    NullDevice device;
    ZeCamera camera = GameCamera();
    for (auto _ : state) {
        camera.matrix.m[3][0] += 1e-3f;
        ZeCameraSet(&camera);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ZeCameraSet);

// 4,096 boxes of a level around the camera, each at its own object matrix: some in view, some partly,
// most outside.
void BM_ZeCameraClipBox(benchmark::State& state) {
    NullDevice device;
    const ZeCamera camera = GameCamera();
    ZeCameraSet(&camera);
    constexpr int kBoxes = 4096;
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> position(-200.0f, 200.0f), size(0.5f, 8.0f);
    std::uniform_int_distribution<int> angle(0, 0xFFFF);
    std::vector<ZeVec3> mins(kBoxes), maxs(kBoxes);
    std::vector<ZeMtx> matrices(kBoxes);
    for (int i = 0; i < kBoxes; ++i) {
        const float half = size(rng);
        mins[i] = {-half, -half, -half};
        maxs[i] = {half, half * 2, half};
        const int angles[3] = {0, angle(rng), 0};
        ZeMtxFromAngles(&matrices[i], angles);
        const ZeVec3 at = {position(rng), position(rng) * 0.1f, position(rng)};
        ZeMtxTranslate(&matrices[i], &at);
    }
    for (auto _ : state) {
        int visible = 0;
        for (int i = 0; i < kBoxes; ++i) visible += ZeCameraClipBox(&mins[i], &maxs[i], &matrices[i], 0.0f, 0) != 0;
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_ZeCameraClipBox);

}  // namespace

BENCHMARK_MAIN();
