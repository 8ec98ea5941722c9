// The effect layer's per-item costs on the null Direct3D back end. Goals: ZeEffectSelect under 30 ns an
// item (4,096 items in 0.12 ms); the set-up and upload of a lit textured item under 1 microsecond (4,096
// items in a quarter of a 60 Hz frame); a 16-bone skin palette under 1 microsecond; the blend positions of
// 2,000 vertices and 4 targets under 30 microseconds (96 KB of offsets read, memory-bound).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_device.h"
#include "engine/core/zearena.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zeapishader.h"
#include "engine/render/zecamera.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "engine/render/zeviewport.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"

namespace {

// Times four steps of the effect layer: choosing an effect for an item, setting up and tearing
// down a shader, filling a skin palette and blending vertex positions. Every benchmark builds its
// own Scene, which starts the null device and the renderer and fills a list of rigid items sharing
// one material and one state block. The first two walk the whole list; the other two copy its
// first item and hang their own skin or blend data on that item's geometry. Preparation stays
// outside the timed loops.
constexpr int kItems = 4096;

// The items hold pointers to the scene's own block, so a Scene has to stay where it was built and
// outlive the use of its items.
struct Scene {
    Scene() {
        BenchNullDeviceStart();
        ZeTexInit();
        ZeMtlInit();
        ZeRndrInit(0);
        BenchCameraAlongZ();
        material = Zeroed<ZeMtl>();
        material->tid = 1;  // textured (the table's first texture)
        material->diffuse[0] = material->diffuse[1] = material->diffuse[2] = 1.0f;
        ZeRndrFillStateBlock(&block);
        ZeMtxIdentity(&at);
        for (int i = 0; i < kItems; ++i) {
            ZeGeom* geometry = Zeroed<ZeGeom>();
            geometry->material = material;
            geometry->vertexType = ZEVT_TC1;
            geometry->vertexCount = 3;
            ZeRndrGeomItem item{};
            ZeRndrFillItem(&item, ZE_RNDR_RIGID, 0, &at, geometry, nullptr, 0);
            item.stateBlock = &block;
            items.push_back(item);
        }
    }
    // The layers stop in the opposite order to their start: renderer, textures, device. Once the
    // blocks are freed, the items' geometry pointers dangle.
    ~Scene() {
        blocks.FreeAll();
        ZeRndrRelease();
        ZeTexReleaseAll();
        ZeD3DCoreRelease();
    }
    // The count is in elements of T, not bytes. The memory belongs to blocks and lasts until the
    // destructor, so callers don't free it.
    template <class T>
    T* Zeroed(int count = 1) {
        return blocks.Zeroed<T>(count);
    }

    ZeMtl* material = nullptr;
    ZeRndrStateBlock block{};
    ZeMtx at;
    std::vector<ZeRndrGeomItem> items;
    BenchBlocks blocks;
};

void BM_EffectSelect4096Items(benchmark::State& state) {
    Scene scene;
    int sum = 0;
    for (auto _ : state) {
        for (const ZeRndrGeomItem& item : scene.items) sum += ZeEffectSelect(&item);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_EffectSelect4096Items)->Unit(benchmark::kMicrosecond);

void BM_ShaderSetupLitTextured4096Items(benchmark::State& state) {
    Scene scene;
    ZeShader* shader = ZeShaderGet(9);
    // After SkipWithError the range loop below makes no pass, so a missing effect needs no return
    // here.
    if (!shader->effect) state.SkipWithError("effect 9 was not created");
    for (auto _ : state) {
        for (ZeRndrGeomItem& item : scene.items) {
            item.effectId = 9;
            ZeShaderSetup(shader, &item);
            ZeShaderTeardown(shader, &item);
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ShaderSetupLitTextured4096Items)->Unit(benchmark::kMicrosecond);

void BM_SkinPalette16Bones(benchmark::State& state) {
    Scene scene;
    ZeShader* shader = ZeShaderGet(15);
    // The record is a count byte, a byte left zero, then a 16-bit index per bone from byte 2: 34
    // bytes for 16 bones.
    uint8_t* skin = scene.Zeroed<uint8_t>(2 + 2 * ZE_SKIN_BONES);
    skin[0] = ZE_SKIN_BONES;
    uint16_t bones[ZE_SKIN_BONES];
    // The indices run backwards, 15 down to 0 for 16 bones, so the palette order differs from the
    // matrix order.
    for (int i = 0; i < ZE_SKIN_BONES; ++i) bones[i] = static_cast<uint16_t>(ZE_SKIN_BONES - 1 - i);
    std::memcpy(skin + 2, bones, sizeof bones);
    std::vector<ZeMtx> matrices(ZE_SKIN_BONES, scene.at);
    ZeRndrGeomItem item = scene.items[0];
    item.geometry->skin = reinterpret_cast<ZeGeomSkin*>(skin);
    item.matrix = matrices.data();
    item.instanceCount = ZE_SKIN_BONES;
    for (auto _ : state) ZeShaderSetSkinMatrices(shader, &item);
    // The item is a copy, but its geometry is still the scene's, so the borrowed skin is taken off
    // again.
    item.geometry->skin = nullptr;
}
BENCHMARK(BM_SkinPalette16Bones);

void BM_BlendPositions2000Vertices4Targets(benchmark::State& state) {
    Scene scene;
    constexpr int kVertices = ZE_BLEND_VERTICES, kTargets = 4;
    ZeVec3* deltas = scene.Zeroed<ZeVec3>(kVertices * kTargets);
    for (int i = 0; i < kVertices * kTargets; ++i) deltas[i] = ZeVec3{0.001f * i, 0.5f, -0.25f};
    uint32_t* words = scene.Zeroed<uint32_t>(kTargets);
    for (int t = 0; t < kTargets; ++t) words[t] = static_cast<uint32_t>(t);
    ZeGeomBlendShapes* set = scene.Zeroed<ZeGeomBlendShapes>();
    set->shapeCount = kTargets;
    set->shapeWords = words;
    set->deltas = deltas;
    // The weights follow the header directly, 4 bytes a target, so four targets add 16 bytes.
    uint8_t* record = scene.Zeroed<uint8_t>(static_cast<int>(sizeof(ZeBlendWeights)) + 4 * kTargets);
    reinterpret_cast<ZeBlendWeights*>(record)->count = kTargets;
    const float weights[kTargets] = {0.25f, 0.5f, 0.75f, 1.0f};
    std::memcpy(record + sizeof(ZeBlendWeights), weights, sizeof weights);
    ZeRndrGeomItem item = scene.items[0];
    item.geometry->vertexCount = kVertices;
    item.geometry->blendShapes = set;
    // The item carries the record as an arena offset, not a pointer.
    item.itemValue = ZeArenaOffsetOf(record);
    ZeShader* shader = ZeShaderGet(19);
    for (auto _ : state)
        if (!ZeShaderBlendPositions(shader, &item)) state.SkipWithError("the positions were not written");
    item.geometry->blendShapes = nullptr;
    // Counts the offsets read, 12 bytes each: 2,000 vertices by 4 targets make 96,000 bytes an
    // iteration.
    state.SetBytesProcessed(state.iterations() * kVertices * kTargets * 12);
}
BENCHMARK(BM_BlendPositions2000Vertices4Targets)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
