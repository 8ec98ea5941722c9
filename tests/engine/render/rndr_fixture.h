// The render queue on a device core with the material system and texture table set up: a camera at the
// origin looking along +z, the queue started, its settings at their defaults, and geometry records made
// in engine memory (as scene images hold them), with vertex and index buffers of the device. What a
// frame queued is read from the material system's per-frame lists (ZeMtlQueuedItems).
#pragma once

#include <cstring>
#include <vector>

#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/zecamera.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zerndritem.h"
#include "engine/render/zerndrstore.h"
#include "engine/render/zetex.h"
#include "engine/render/zeviewport.h"
#include "platform/paths.h"
#include "support/d3d_fixture.h"

class RndrTest : public SharedD3DCoreTest {
public:
    void SetUp() override {
        D3DCoreTest::SetUp();
        PlatDataRootSet(dir_.Path().c_str());
        PlatUserRootSet(dir_.Path().c_str());
        ASSERT_TRUE(SharedD3DDeviceTake());
        ZeMtlInit();
        ZeTexInit();
        StartQueue();
    }

    void StartQueue() {
        ZeViewportInit();
        ZeCameraStackReset();
        ZeCameraSetClipping(1);
        SetCamera({0.0f, 0.0f, 0.0f});
        ZeRndrInit(0);
        ZeGobjInit();
        ZeRndrSetMtlOverride(nullptr);
        ZeRndrSetObjectMtlTable(nullptr);
        ZeRndrSetDefaultMtl(nullptr);
        ZeRndrSetCullOff(0);
        ZeRndrSetLodOff(0);
        ZeRndrSetLocatorRecording(0);
        ZeRndrSetModelDraw(1);
        ZeRndrSetLocatorEmit(1);
        ZeRndrSetDepthSort(0, 0, 0);
        ZeRndrSetItemFlag8(0);
        ZeRndrPauseStep(0);
        ZeRndrTempMtxRelease(ZeRndrTempMtxUsed());
        ZeRndrTempVtxRelease(ZeRndrTempVtxUsed());
        if (ZeRndrBurstOpen()) ZeRndrBurstObjEndNoClip();
        ZeMtlClearBuckets();
        ZeRndrStatsReset();
        NullD3DClearLog();
        reports.Clear();
    }

    void TearDown() override {
        if (ZeRndrInFrame()) ZeRndrEndFrame();
        ZeMtlClearBuckets();
        for (uint32_t handle : handles_) ZeGeomDeviceObjectRelease(handle);
        ZeRndrRelease();
        for (void* block : blocks_) ZE_FREE(block);
        ZeMtlInit();
        ZeTexReleaseAll();
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
        SharedD3DCoreTest::TearDown();
    }

    // The items waiting in the material system's lists, each with the material it was queued under (for
    // items of one material and plane, in queue order).
    struct Queued {
        ZeRndrGeomItem* item;
        ZeMtl* material;
    };
    static std::vector<Queued> QueuedItems() {
        std::vector<Queued> queued;
        ZeMtlQueuedItems(
            [](void* context, ZeRndrGeomItem* item, ZeMtl* material) {
                static_cast<std::vector<Queued>*>(context)->push_back({item, material});
            },
            &queued);
        return queued;
    }
    static int QueuedCount() { return ZeMtlQueuedItems(nullptr, nullptr); }
    static ZeRndrGeomItem* QueuedItem(int index) {
        const std::vector<Queued> queued = QueuedItems();
        return index >= 0 && index < static_cast<int>(queued.size()) ? queued[index].item : nullptr;
    }
    static ZeMtl* QueuedMaterial(int index) {
        const std::vector<Queued> queued = QueuedItems();
        return index >= 0 && index < static_cast<int>(queued.size()) ? queued[index].material : nullptr;
    }

    // A camera at the position looking along +z: 90 degrees, square, near 1, far 1000.
    static void SetCamera(ZeVec3 position) {
        ZeCamera camera{};
        ZeMtxIdentity(&camera.matrix);
        ZeMtxTranslate(&camera.matrix, &position);
        camera.fov = 1.5707964f;
        camera.aspect = 0.75f;
        camera.nearPlane = 1.0f;
        camera.farPlane = 1000.0f;
        camera.viewScale = {1.0f, 1.0f, 1.0f};
        ZeCameraSet(&camera);
    }

    static ZeMtx At(float x, float y, float z, float scale = 1.0f) {
        ZeMtx m;
        ZeMtxIdentity(&m);
        m.m[0][0] = m.m[1][1] = m.m[2][2] = scale;
        m.m[3][0] = x;
        m.m[3][1] = y;
        m.m[3][2] = z;
        return m;
    }

    // Zeroed records in engine memory, freed at the end.
    template <class T>
    T* New(int count = 1) {
        void* block = ZE_ALLOC(static_cast<int>(sizeof(T)) * count);
        std::memset(block, 0, sizeof(T) * static_cast<size_t>(count));
        blocks_.push_back(block);
        return static_cast<T*>(block);
    }

    ZeMtl* Material(int16_t tid = 0) {
        ZeMtl* material = New<ZeMtl>();
        material->tid = tid;
        material->attrib.setAtst(1);
        return material;
    }

    uint32_t VertexBuffer(const void* data, int bytes) {
        IDirect3DVertexBuffer9* buffer = nullptr;
        EXPECT_TRUE(SUCCEEDED(d3dCreateVertexBuffer(bytes, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr)));
        void* locked = nullptr;
        if (data && SUCCEEDED(buffer->Lock(0, 0, &locked, 0))) {
            std::memcpy(locked, data, static_cast<size_t>(bytes));
            buffer->Unlock();
        }
        const uint32_t handle = ZeGeomDeviceObjectAdd(buffer);
        handles_.push_back(handle);
        return handle;
    }

    uint32_t IndexBuffer(const uint16_t* indices, int count) {
        IDirect3DIndexBuffer9* buffer = nullptr;
        EXPECT_TRUE(SUCCEEDED(d3dCreateIndexBuffer(count * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &buffer, nullptr)));
        void* locked = nullptr;
        if (SUCCEEDED(buffer->Lock(0, 0, &locked, 0))) {
            std::memcpy(locked, indices, static_cast<size_t>(count) * 2);
            buffer->Unlock();
        }
        const uint32_t handle = ZeGeomDeviceObjectAdd(buffer);
        handles_.push_back(handle);
        return handle;
    }

    // An indexed triangle-list block over the whole vertex range, as scene readers leave them.
    ZePrim* ListBlock(int vertexCount, int indexCount, int firstVertex = 0) {
        ZePrim* block = New<ZePrim>();
        block->kind = ZEPRIM_LIST;
        block->indexCount = block->indexCapacity = static_cast<uint16_t>(indexCount);
        block->indices = ZePtr32<uint16_t>::FromOffset(ZE_PRIM_INDEX_MARKER);
        block->d3dType = D3DPT_TRIANGLELIST;
        block->firstVertex = firstVertex;
        block->minIndex = 0;
        block->vertexCount = vertexCount;
        block->startIndex = 0;
        block->primitiveCount = indexCount / 3;
        return block;
    }

    // A geometry part of three ZEVT_TC1 vertices (a triangle facing -z in the xy plane) in a buffer of
    // its own, drawn by an indexed list.
    // The buffers have room for 16 vertices and 16 indices, so tests may draw other ranges of them.
    ZeGeom* Triangle(ZeMtl* material, uint32_t colour = 0xFF0000FFu, float size = 1.0f) {
        ZeVtxTC1 vertices[16] = {{{-size, -size, 0.0f}, {0, 0, -1}, colour, 0.0f, 0.0f},
                                 {{0.0f, size, 0.0f}, {0, 0, -1}, colour, 0.5f, 1.0f},
                                 {{size, -size, 0.0f}, {0, 0, -1}, colour, 1.0f, 0.0f}};
        uint16_t indices[16] = {0, 1, 2};
        ZeGeom* geometry = New<ZeGeom>();
        geometry->material = material;
        geometry->vertexType = ZEVT_TC1;
        geometry->vertexCount = 3;
        geometry->vertexBuffer = VertexBuffer(vertices, sizeof vertices);
        geometry->indexBuffer = IndexBuffer(indices, 16);
        geometry->prims = ListBlock(3, 3);
        return geometry;
    }

    // A scene object over the geometry parts (linked in order), box -1 to 1.
    ZeGobj* Object(std::initializer_list<ZeGeom*> parts) {
        ZeGobj* object = New<ZeGobj>();
        ZePtr32<ZeGeom>* link = &object->geoms;
        for (ZeGeom* part : parts) {
            *link = part;
            link = &part->next;
        }
        object->boxMin = {-1.0f, -1.0f, -1.0f};
        object->boxMax = {1.0f, 1.0f, 1.0f};
        return object;
    }

    // Parts that need no buffers (queue tests).
    ZeGeom* Part(ZeMtl* material) {
        ZeGeom* geometry = New<ZeGeom>();
        geometry->material = material;
        geometry->vertexType = ZEVT_TC1;
        return geometry;
    }

    static int DrawsOf(NullD3DCall call) {
        int count = 0;
        for (int i = 0; i < NullD3DDrawCount(); ++i) count += NullD3DDrawAt(i)->call == call;
        return count;
    }

    TempDir dir_;
    std::vector<void*> blocks_;
    std::vector<uint32_t> handles_;
};
