// The render tier's per-frame material and texture work on the null Direct3D back end: a frame of 4,096
// queued items sorted into buckets and drawn plane by plane (the item draws themselves left out, so only
// the material passes and their device states are measured; goal under 0.5 ms), the UV animation of a
// full pool of 1,800 materials (goal under 50 us), texture animation of 1,000 script instances (goal
// under 100 us), a 1,024 x 1,024 24-bit bitmap read and turned top row first (goal under 5 ms), and a
// 1,024 x 256 DXT1 picture without mip levels loaded as a texture whose levels the loader makes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "engine/render/zetexanim.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/images.h"

namespace {

int DrawNothing(ZeRndrGeomItem*) { return 0; }
float NoDepth(const ZeRndrGeomItem*) { return 0.0f; }

// The device core on the null back end with materials and textures set up.
struct NullRender {
    NullRender() {
        ZeConsoleEchoSet(0);  // the missing reference textures are reported once; not on the terminal
        PlatBackEndSelect(PLAT_D3D, "null");
        NullD3DResetScript();
        ZeD3DCoreInit();
        ZeMtlInit();
        ZeTexInit();
        static const ZeMtlItemCalls calls = {DrawNothing, NoDepth};
        ZeMtlSetItemCalls(&calls);
    }
    ~NullRender() {
        ZeMtlSetItemCalls(nullptr);
        ZeMtlInit();
        ZeTexReleaseAll();
        ZeD3DCoreRelease();
    }
};

// 4,096 items over 256 materials in planes 0 to 15, a quarter of them alpha-tested (two passes), one item
// in sixteen depth-sorted, then the frame's draw.
void BM_QueueAndFlush4096Items(benchmark::State& state) {
    NullRender render;
    ZeTexDesc desc{};
    desc.type = 3;
    desc.width = desc.height = 4;
    std::vector<ZeMtl*> materials;
    for (int i = 0; i < 256; ++i) {
        ZeMtl* material = ZeMtlCreate(1, i % 16);
        material->sortId = static_cast<int16_t>(i);
        material->tid = static_cast<int16_t>(i % 8 ? ZeTexCreate(&desc) : 0);
        material->attrib.setAtst(i % 4 ? 1 : 5);
        ZeMtlRefresh(material);
        materials.push_back(material);
    }
    std::vector<ZeRndrGeomItem> items(4096);
    for (auto _ : state) {
        for (int i = 0; i < 4096; ++i) {
            items[i] = ZeRndrGeomItem{};
            items[i].flags = i % 16 == 0 ? ZE_RNDR_ITEM_DEPTH_SORTED : 0;
            ZeMtlAddItem(materials[(i * 7) % 256], &items[i]);
        }
        ZeMtlFlushPlanes();
        NullD3DClearLog();
    }
}
BENCHMARK(BM_QueueAndFlush4096Items)->Unit(benchmark::kMicrosecond);

void BM_AnimateUV1800Materials(benchmark::State& state) {
    NullRender render;
    ZeMtl* last = ZeMtlCreate(ZE_MTL_POOL_SIZE - 2, 3);
    for (ZeMtl* m = last; m; m = m->layer.get()) {
        m->uMode = static_cast<uint8_t>(1 + m->sortId % 4);
        m->vMode = 2;
        m->uValue = m->vValue = 0.5f;
        m->uSpeed = m->vSpeed = 0.25f;
    }
    for (auto _ : state) ZeMtlAnimateUV(1.0f / 60, 0xFFFF);
    benchmark::DoNotOptimize(last->uOffset);
}
BENCHMARK(BM_AnimateUV1800Materials)->Unit(benchmark::kMicrosecond);

// 1,000 instances in 16 registered lists, each script stepping a frame every frame.
void BM_TexAnimUpdate1000Instances(benchmark::State& state) {
    NullRender render;
    ZeTexAnimInit();
    const std::string script = "rate 1 0\ntop:\ntexadj 1 0 7\nbtex = 7 wrap\ngoto top\nwrap:\ntex 0\ngoto top";
    ZeTexAnimProgram* program =
        ZeTexAnimAssembleText("bench.ats", script.data(), static_cast<int>(script.size()), nullptr, nullptr);
    int16_t* ids = static_cast<int16_t*>(ZE_ALLOC(16));
    for (int i = 0; i < 8; ++i) ids[i] = static_cast<int16_t>(i + 1);
    ZeMtl* material = ZeMtlCreate(1, 0);
    std::vector<ZeTexAnimSet*> sets;
    for (int list = 0; list < 16; ++list) {
        ZeTexAnimSet* head = nullptr;
        ZeTexAnimSet* tail = nullptr;
        for (int i = list; i < 1000; i += 16) {
            ZeTexAnimSet* set = ZeTexAnimSetNew(nullptr, nullptr, material, program, ids, 8);
            if (tail)
                tail->next = set;
            else
                head = set;
            tail = set;
            sets.push_back(set);
        }
        ZeTexAnimRegister(head);
    }
    ZeTexAnimSetElapsed(68);
    for (auto _ : state) ZeTexAnimUpdate();
    benchmark::DoNotOptimize(material->tid);
    ZeTexAnimInit();
    for (ZeTexAnimSet* set : sets) ZeTexAnimSetFree(set);
    ZeTexAnimProgramFree(program);
    ZE_FREE(ids);
}
BENCHMARK(BM_TexAnimUpdate1000Instances)->Unit(benchmark::kMicrosecond);

void BM_Bitmap1024x1024Read(benchmark::State& state) {
    TempDir dir;
    PlatDataRootSet(dir.Path().c_str());
    PlatUserRootSet(dir.Path().c_str());
    BitmapSpec spec;
    spec.width = spec.height = 1024;
    spec.pixels.resize(1024 * 1024);
    for (size_t i = 0; i < spec.pixels.size(); ++i) spec.pixels[i] = static_cast<uint32_t>(i * 2654435761u);
    dir.Write("big.bmp", BuildBitmap(spec));
    for (auto _ : state) {
        ZeTexDesc desc;
        ZeTexLoadBitmap("big.bmp", 0, &desc);
        benchmark::DoNotOptimize(desc.pixels.get()[0]);
        ZE_FREE(desc.pixels.get());
    }
    PlatDataRootSet(nullptr);
    PlatUserRootSet(nullptr);
}
BENCHMARK(BM_Bitmap1024x1024Read)->Unit(benchmark::kMillisecond);

// A DXT1 picture of one level, 1,024 x 256 (a legal screen's words), loaded the way the scene loader takes
// its pictures (a 32-bit texture, argument 0) and the way a sprite material does (DXT1, argument 1): level 0
// converted or copied, the other ten levels made by the loader, each averaging the level above. Per pixel
// of the picture.
void BM_Dxt1PictureMipLevelsMade(benchmark::State& state) {
    NullRender render;
    constexpr int kWidth = 1024, kHeight = 256;
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Light strokes on a dark ground, the ground's colour drifting across.
            const bool stroke = ((x / 3) * 7 + (y / 5) * 13) % 11 < 3;
            pixels[size_t(y) * kWidth + x] =
                stroke ? 0xFFF0F0F0u : 0xFF000000u | uint32_t(x / 8) << 16 | uint32_t(y / 4) << 8 | 0x30u;
        }
    const std::string dds = BuildDds(kWidth, kHeight, 1, "DXT1", false, BuildDxt1(kWidth, kHeight, pixels));
    const D3DFORMAT format = state.range(0) == 0 ? D3DFMT_A8R8G8B8 : D3DFMT_DXT1;
    for (auto _ : state) {
        const int tid = ZeTexLoadDDSMemory(dds.data(), int(dds.size()), format);
        if (tid <= 0) {
            state.SkipWithError("the picture did not load");
            break;
        }
        state.PauseTiming();
        ZeTexDelete(tid);
        state.ResumeTiming();
    }
    state.counters["pixels"] = kWidth * kHeight;
}
BENCHMARK(BM_Dxt1PictureMipLevelsMade)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
