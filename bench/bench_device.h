// The device set-up the render benchmarks share: a device core on the null Direct3D back end, a camera at
// the origin looking along +z, zeroed engine records and a single-triangle object in shared buffers.
#pragma once

#include <cstring>
#include <vector>

#include "engine/core/zeconsole.h"
#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/ze2d.h"
#include "engine/render/zecamera.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "engine/render/zetexanim.h"
#include "engine/render/zetext.h"
#include "engine/render/zeviewport.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"
#include "platform/paths.h"

// Selects the null back end with an empty script, starts the device core on it and sets the viewport.
inline void BenchNullDeviceStart() {
    PlatBackEndSelect(PLAT_D3D, "null");
    NullD3DResetScript();
    ZeD3DCoreInit();
    ZeViewportInit();
}

// What a level's scene needs to load and draw, with the data and user folders at folder: the device core
// (BenchNullDeviceStart), materials, textures and texture animations. BenchRenderTierStop releases the
// textures and the device and forgets the folders (the owner releases the queue and whatever else it
// started first).
inline void BenchRenderTierStart(const char* folder) {
    PlatDataRootSet(folder);
    PlatUserRootSet(folder);
    BenchNullDeviceStart();
    ZeMtlInit();
    ZeTexInit();
    ZeTexAnimInit();
}
inline void BenchRenderTierStop() {
    ZeTexReleaseAll();
    ZeD3DCoreRelease();
    PlatDataRootSet(nullptr);
    PlatUserRootSet(nullptr);
}

// Sets a camera at the origin looking along +z (fov 1.2, 4:3, near 0.5, far 500).
inline void BenchCameraAlongZ() {
    ZeCamera camera{};
    ZeMtxIdentity(&camera.matrix);
    camera.fov = 1.2f;
    camera.aspect = 0.75f;
    camera.nearPlane = 0.5f;
    camera.farPlane = 500.0f;
    camera.viewScale = {1, 1, 1};
    ZeCameraSet(&camera);
}

// A quiet console and the render tier over folder (BenchRenderTierStart) with the render queue and the
// camera along +z: where the benchmarks that load and draw a level's scene or characters start.
inline void BenchSceneStart(const char* folder) {
    ZeConsoleEchoSet(0);
    ZeTraceFilterSet("(no trace)");
    BenchRenderTierStart(folder);
    ZeRndrInit(0);
    BenchCameraAlongZ();
}

// Zeroed engine records on the engine heap, freed together by FreeAll (the owner calls it where the
// release order wants it).
class BenchBlocks {
public:
    ~BenchBlocks() { FreeAll(); }
    template <class T>
    T* Zeroed(int count = 1) {
        void* block = ZE_ALLOC(static_cast<int>(sizeof(T)) * count);
        std::memset(block, 0, sizeof(T) * static_cast<size_t>(count));
        blocks_.push_back(block);
        return static_cast<T*>(block);
    }
    void FreeAll() {
        for (void* block : blocks_) ZE_FREE(block);
        blocks_.clear();
    }

private:
    std::vector<void*> blocks_;
};

// One front-facing triangle (white, normal along -z) in a managed vertex buffer and an index buffer,
// registered as device objects by Create (once the device is up).
struct BenchTriangleBuffers {
    void Create() {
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
    }
    void Release() {
        ZeGeomDeviceObjectRelease(vertexBuffer);
        ZeGeomDeviceObjectRelease(indexBuffer);
    }

    uint32_t vertexBuffer = 0, indexBuffer = 0;
};

// A single-part object drawing the buffers' triangle with a material, its box the unit cube around it.
inline ZeGobj* BenchTriangleObject(BenchBlocks& blocks, ZeMtl* material, const BenchTriangleBuffers& buffers) {
    ZePrim* block = blocks.Zeroed<ZePrim>();
    block->kind = ZEPRIM_LIST;
    block->indices = ZePtr32<uint16_t>::FromOffset(ZE_PRIM_INDEX_MARKER);
    block->d3dType = D3DPT_TRIANGLELIST;
    block->vertexCount = 3;
    block->primitiveCount = 1;
    ZeGeom* geometry = blocks.Zeroed<ZeGeom>();
    geometry->material = material;
    geometry->vertexType = ZEVT_TC1;
    geometry->vertexCount = 3;
    geometry->vertexBuffer = buffers.vertexBuffer;
    geometry->indexBuffer = buffers.indexBuffer;
    geometry->prims = block;
    ZeGobj* object = blocks.Zeroed<ZeGobj>();
    object->geoms = geometry;
    object->boxMin = {-1, -1, -1};
    object->boxMax = {1, 1, 1};
    return object;
}

// The 2D layer and on-screen text on the null device, inside a scene, for the life of the object: the
// device core, materials, textures and the fonts' 2D buffer.
struct BenchNull2D {
    BenchNull2D() {
        ZeConsoleEchoSet(0);
        PlatBackEndSelect(PLAT_D3D, "null");
        NullD3DResetScript();
        ZeD3DCoreInit();
        ZeMtlInit();
        ZeTexInit();
        ZeFontInit(nullptr, nullptr);
        ZedxFw_BeginScene(1);
    }
    ~BenchNull2D() {
        ZeRndr2DFlush();
        d3dEndScene();
        ZeTextFontRelease();
        ZeRndr2DReleaseBuffer();
        ZeTexReleaseAll();
        ZeD3DCoreRelease();
    }
};
