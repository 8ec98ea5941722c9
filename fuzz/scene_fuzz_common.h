// What the scene and model fuzz targets share: a device core on the null back end with the material,
// texture, texture-animation and render-queue modules set up (culling off, so every part is queued), the
// input served from memory (fuzz_support.h), a 4 MiB load buffer, and walks over what loaded. A walk reads
// every record, chain, array and name the game would use (each read is checked by the address sanitizer),
// poses the animation clips, runs the instance animation and draws the scene or model through the queue;
// a scene is also walked through its portals and its sky drawn, as the game does with a level scene.
// After every input the loaded scene or model is released and no geometry device object may be left.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zecamera.h"
#include "engine/render/zegeom.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zerndrrec.h"
#include "engine/render/zetex.h"
#include "engine/render/zetexanim.h"
#include "engine/render/zeviewport.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zeghg.h"
#include "engine/scene/zegscn.h"
#include "fuzz_support.h"
#include "game/world/sky.h"
#include "game/world/worldportals.h"
#include "platform/backend.h"

namespace scenefuzz {

constexpr int BUFFER_BYTES = 4 << 20;
// A chain longer than this has a loop the loaders should have refused.
constexpr int CHAIN_LIMIT = 1 << 16;
inline uint8_t* s_buffer;
inline int s_baseObjects;
inline volatile uint32_t s_sink;

inline void Init() {
    fuzzsupport::TempFolder("scene_fuzz");
    PlatBackEndSelect(PLAT_D3D, "null");
    if (!ZeD3DCoreInit()) __builtin_trap();
    ZeMtlInit();
    ZeTexInit();
    ZeTexAnimInit();
    ZeTexAnimAssembleText("fuzz", "scriptname flicker_script\ntex 0\nend\n", 37, nullptr, nullptr);
    ZeViewportInit();
    ZeCameraStackReset();
    ZeCamera camera{};
    ZeMtxIdentity(&camera.matrix);
    camera.fov = 1.5707964f;
    camera.aspect = 0.75f;
    camera.nearPlane = 0.1f;
    camera.farPlane = 1000.0f;
    camera.viewScale = {1, 1, 1};
    ZeCameraSet(&camera);
    ZeRndrInit(0);
    ZeGobjInit();
    ZeRndrSetCullOff(1);
    s_buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES));
    s_baseObjects = ZeGeomDeviceObjectCount();
}

// A fixture scene kept loaded for a whole campaign: its file served from memory and loaded at *top (which
// moves past it), with its instances and their animations as loaded, which Restore puts back so that every
// input starts from them.
struct KeptScene {
    ZeGScn* scene = nullptr;
    std::vector<uint8_t> instances, anims;

    void Load(const char* name, const std::string& bytes, uint8_t** top) {
        fuzzsupport::Serve(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        scene = ZeGScnLoad(top, s_buffer + BUFFER_BYTES, name);
        if (!scene) __builtin_trap();
        const auto* loaded = reinterpret_cast<const uint8_t*>(scene->instances.get());
        instances.assign(loaded, loaded + sizeof(ZeGScnInst) * scene->instanceCount);
        const auto* loadedAnims = reinterpret_cast<const uint8_t*>(scene->instanceAnims.get());
        anims.assign(loadedAnims, loadedAnims + sizeof(ZeGScnInstAnim) * scene->instanceAnimCount);
    }
    void Restore() const {
        // A scene without instances or animations has null arrays, which memcpy may not be given.
        if (!instances.empty()) memcpy(scene->instances.get(), instances.data(), instances.size());
        if (!anims.empty()) memcpy(scene->instanceAnims.get(), anims.data(), anims.size());
    }
};

inline void CheckReleased() {
    if (ZeGeomDeviceObjectCount() != s_baseObjects || ZeTexAnimRegisteredCount() != 0) __builtin_trap();
}

// Reads count records at p (nothing for none or a null pointer).
template <class T>
void Touch(const T* p, int64_t count = 1) {
    if (!p || count <= 0) return;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(p);
    uint32_t sum = 0;
    for (int64_t i = 0; i < count * int64_t(sizeof(T)); ++i) sum += bytes[i];
    s_sink = s_sink + sum;
}

inline void TouchName(const char* name) {
    if (name) s_sink = s_sink + uint32_t(strlen(name));
}

inline void WalkMaterial(const ZeMtl* material) {
    Touch(material);
    if (material) Touch(material->layer.get());
}

// A scene object: its geometry parts with their materials and primitive blocks (in-place index arrays where
// a block has its own), or its face-on parts with their quads; then its coarser levels of detail.
inline void WalkObject(const ZeGobj* object) {
    int steps = 0;
    for (const ZeGobj* level = object; level; level = level->nextLod.get()) {
        if (++steps > CHAIN_LIMIT) __builtin_trap();
        Touch(level);
        if (level->kind == 0) {
            for (const ZeGeom* geometry = level->geoms.get(); geometry; geometry = geometry->next.get()) {
                if (++steps > CHAIN_LIMIT) __builtin_trap();
                Touch(geometry);
                WalkMaterial(geometry->material.get());
                Touch(geometry->blendShapes.get());
                for (const ZePrim* block = geometry->prims.get(); block; block = block->next.get()) {
                    if (++steps > CHAIN_LIMIT) __builtin_trap();
                    Touch(block);
                    if (block->indices.offset() != ZE_PRIM_INDEX_MARKER) Touch(block->indices.get(), block->indexCount);
                }
            }
        } else {
            for (const ZeFaceOnPart* part = level->faceOns.get(); part; part = part->next.get()) {
                if (++steps > CHAIN_LIMIT) __builtin_trap();
                Touch(part);
                WalkMaterial(part->material.get());
                Touch(part->items.get(), part->itemCount);
            }
        }
    }
}

// Draws one frame of queued items and ends it, so nothing queued outlives the input.
template <class Queue>
void DrawFrame(Queue queue) {
    if (!ZeRndrBeginFrame(1)) return;
    queue();
    ZeRndrEndFrame();
}

inline void WalkScene(ZeGScn* scene) {
    Touch(scene->names.get(), scene->namesSize);
    for (int i = 0; i < scene->materialCount; ++i) WalkMaterial(scene->materials.get()[i].get());
    Touch(scene->textures.get(), scene->textureCount);
    for (int i = 0; i < scene->objectCount; ++i) WalkObject(scene->objects.get()[i].get());
    for (int i = 0; i < scene->instanceCount; ++i) {
        const ZeGScnInst& instance = scene->instances.get()[i];
        Touch(&instance);
        if (instance.object >= scene->objectCount) __builtin_trap();
        Touch(scene->objects.get()[instance.object].get());
        Touch(instance.overrideMatrix.get());
        TouchName(ZeGScnInstanceName(scene, i));
    }
    for (int i = 0; i < scene->specialCount; ++i) {
        const ZeSpecialObj& special = scene->specials.get()[i];
        Touch(special.instance.get());
        TouchName(special.name.get());
    }
    for (int i = 0; i < scene->splineCount; ++i) {
        const ZeSpline& spline = scene->splines.get()[i];
        TouchName(spline.name.get());
        Touch(spline.points.get(), int64_t(spline.count) * spline.stride);
    }
    for (int i = 0; i < scene->texAnimCount; ++i) {
        const ZeTexAnimSet& set = scene->texAnims.get()[i];
        Touch(set.ids.get(), set.count);
        TouchName(set.name.get());
    }
    ZeMtx pose;
    for (int i = 0; i < scene->animCount; ++i)
        for (float time : {0.0f, 1.0f, 2.5f, 1000.0f}) ZeGScnAnimPose(scene->animLibrary.get()[i].get(), time, &pose);
    ZeGScnAnimateScene(scene, 1.0f);
    ZeGScnAnimateScene(scene, 40.0f);
    const ZeGScnPortalSet* portals = ZeGScnPortals(scene);
    if (portals && portals->constant256) {
        for (int r = 0; r < portals->roomCount; ++r) {
            const ZePortalRoom& room = portals->rooms.get()[r];
            Touch(room.instances.get(), room.instanceCount);
            Touch(room.portals.get(), room.portalCount);
            Touch(room.record.get());
        }
        for (int p = 0; p < portals->portalCount; ++p) {
            const ZePortal& portal = portals->portals.get()[p];
            Touch(portal.vertices.get(), portal.vertexCount);
        }
    }
    Touch(scene->bounds.spheres.get(), int64_t(scene->bounds.count) * 16);
    Touch(scene->bounds.boxes.get(), int64_t(scene->bounds.count) * 32);
    const ZeGScnPrelight& light = scene->prelight;
    Touch(light.indices.get(), light.indexCount);
    Touch(light.lights.get(), int64_t(light.lightCount) * 32);
    for (int g = 0; g < 4; ++g) Touch(light.groups[g].get(), int64_t(light.groupCounts[g]) * 48);
    Touch(light.records.get(), int64_t(light.recordCount) * 112);
    // What the game makes of a level scene: its portal walk (every room asked) and its sky.
    alignas(16) static uint8_t walkRecord[1024];
    uint8_t* cursor = walkRecord;
    ZePortalScene* walk = WorldPortalsMake(nullptr, scene, &cursor, walkRecord + sizeof walkRecord);
    if (!walk) __builtin_trap();
    WorldPortalsWalk(walk);
    const int rooms = portals && portals->constant256 ? portals->roomCount : 0;
    for (int room = -1; room <= rooms; ++room) s_sink = s_sink + uint32_t(WorldPortalRoomSeen(walk, room));
    ZeSpecial sky;
    SkyFind(scene, &sky);
    DrawFrame([scene, &sky] {
        ZeGScnDrawInstances(scene);
        SkyDrawAtEye(&sky);
    });
}

inline void WalkModel(const ZeHGobj* model) {
    for (int i = 0; i < model->materialCount; ++i) WalkMaterial(model->materials.get()[i].get());
    const int joints = model->jointCount;
    for (int j = 0; j < joints; ++j) {
        const ZeJoint& joint = model->joints.get()[j];
        Touch(&joint);
        if (joint.parent != 255 && joint.parent >= j) __builtin_trap();
    }
    Touch(model->bindMatrices.get(), joints);
    Touch(model->jointTable2.get(), joints);
    Touch(model->furtherTable.get(), model->count40);
    for (int l = 0; l < model->layerCount; ++l) {
        const ZeHGobjLayer& layer = model->layers.get()[l];
        TouchName(layer.name.get());
        for (const ZePtr32<ZeGobj>* rigid : {layer.rigid1.get(), layer.rigid2.get()})
            for (int j = 0; rigid && j < joints; ++j) WalkObject(rigid[j].get());
        WalkObject(layer.skinned1.get());
        WalkObject(layer.skinned2.get());
    }
    Touch(model->locators80.get(), model->locatorCount80);
    Touch(model->locators.get(), model->locatorCount);
    Touch(model->table56.get(), model->count56);
    Touch(model->block48.get(), model->value52);
    Touch(model->textures.get(), model->textureCount);
    Touch(model->vertexBuffers.get(), model->vertexBufferCount);
    Touch(model->texAnimRecords.get(), model->texAnimCount);
    std::vector<ZeMtx> pose(size_t(joints) + 1);
    for (ZeMtx& m : pose) ZeMtxIdentity(&m);
    ZeMtx placed;
    for (int l = 0; l < model->locatorCount80; ++l) ZeHGobjLocatorMatrix(model, l, pose.data(), &placed);
    std::vector<int16_t> layers;
    for (int l = 0; l < model->layerCount; ++l) layers.push_back(int16_t(l));
    ZeMtx at;
    ZeMtxIdentity(&at);
    at.m[3][2] = 10.0f;
    DrawFrame([&] { ZeRndrHGobj(model, &at, int(layers.size()), layers.data(), pose.data(), nullptr); });
}

}  // namespace scenefuzz
