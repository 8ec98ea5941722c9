// The scenery draw pass on the null Direct3D back end. Goal: 512 draw slots of 16 copies each (8,192
// copies, twelve of each slot's sixteen inside the far distance and five of those inside the near one)
// queued under 0.5 ms.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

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
        PlatBackEndSelect(PLAT_D3D, "null");
        NullD3DResetScript();
        ZeD3DCoreInit();
        ZeViewportInit();
        ZeRndrInit(0);
        ZeCamera camera{};
        ZeMtxIdentity(&camera.matrix);
        camera.fov = 1.2f;
        camera.aspect = 0.75f;
        camera.nearPlane = 0.5f;
        camera.farPlane = 500.0f;
        camera.viewScale = {1, 1, 1};
        ZeCameraSet(&camera);

        material = Zeroed<ZeMtl>();
        material->attrib.setAtst(1);
        const ZeVtxTC1 vertices[3] = {{{-1, -1, 0}, {0, 0, -1}, 0xFFFFFFFFu, 0, 0},
                                      {{0, 1, 0}, {0, 0, -1}, 0xFFFFFFFFu, 0, 0},
                                      {{1, -1, 0}, {0, 0, -1}, 0xFFFFFFFFu, 0, 0}};
        const uint16_t indices[3] = {0, 1, 2};
        IDirect3DVertexBuffer9* vb = nullptr;
        IDirect3DIndexBuffer9* ib = nullptr;
        void* data = nullptr;
        d3dCreateVertexBuffer(sizeof vertices, 0, 0, D3DPOOL_MANAGED, &vb, nullptr);
        vb->Lock(0, 0, &data, 0);
        std::memcpy(data, vertices, sizeof vertices);
        vb->Unlock();
        d3dCreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr);
        ib->Lock(0, 0, &data, 0);
        std::memcpy(data, indices, sizeof indices);
        ib->Unlock();
        vertexBuffer = ZeGeomDeviceObjectAdd(vb);
        indexBuffer = ZeGeomDeviceObjectAdd(ib);
        ZePrim* block = Zeroed<ZePrim>();
        block->kind = ZEPRIM_LIST;
        block->indices = ZePtr32<uint16_t>::FromOffset(ZE_PRIM_INDEX_MARKER);
        block->d3dType = D3DPT_TRIANGLELIST;
        block->vertexCount = 3;
        block->primitiveCount = 1;
        ZeGeom* geometry = Zeroed<ZeGeom>();
        geometry->material = material;
        geometry->vertexType = ZEVT_TC1;
        geometry->vertexCount = 3;
        geometry->vertexBuffer = vertexBuffer;
        geometry->indexBuffer = indexBuffer;
        geometry->prims = block;
        object = Zeroed<ZeGobj>();
        object->geoms = geometry;
        object->boxMin = {-1, -1, -1};
        object->boxMax = {1, 1, 1};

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
        ZeGeomDeviceObjectRelease(vertexBuffer);
        ZeGeomDeviceObjectRelease(indexBuffer);
        ZeRndrRelease();
        for (void* block : blocks) ZE_FREE(block);
        ZeD3DCoreRelease();
    }
    template <class T>
    T* Zeroed() {
        void* block = ZE_ALLOC(sizeof(T));
        std::memset(block, 0, sizeof(T));
        blocks.push_back(block);
        return static_cast<T*>(block);
    }

    ZeMtl* material = nullptr;
    ZeGobj* object = nullptr;
    uint32_t vertexBuffer = 0, indexBuffer = 0;
    std::vector<ZeMtx> matrices;
    std::vector<ZeSceneryDrawSlot> draw;
    std::vector<void*> blocks;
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
