// A level buffer in the engine arena, a data folder for ".ter" files, and a small scene and camera the
// terrain reads through its engine reads.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/core/zeconsole.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "game/terrain/terrain.h"
#include "game/terrain/terraincollide.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/terrain_file.h"

// Scene instances whose matrices and flags words lie in the arena, as a level scene's do.
struct FakeScene {
    // The number of entries in both arrays; an index passed to the callbacks below must be less
    // than this.
    int count = 0;
    ZeMtx* matrices = nullptr;
    uint32_t* flags = nullptr;
};

// SetUp allocates the buffer and scene, installs the callbacks and resets the terrain's global
// state, so tests don't inherit it from one another. A derived fixture calls this SetUp before its
// own work and this TearDown after it.
class TerrainTest : public ::testing::Test {
protected:
    static constexpr int BUFFER_BYTES = 6 << 20;
    static constexpr int SCENE_INSTANCES = 100;

    void SetUp() override {
        PlatDataRootSet(data.Path().c_str());
        PlatUserRootSet(user.Path().c_str());
        ZeConsoleEchoSet(0);
        buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES));
        fill = buffer;
        sceneStore.count = SCENE_INSTANCES;
        sceneStore.matrices = static_cast<ZeMtx*>(ZE_ALLOC(SCENE_INSTANCES * int(sizeof(ZeMtx))));
        sceneStore.flags = static_cast<uint32_t*>(ZE_ALLOC(SCENE_INSTANCES * 4));
        for (int i = 0; i < SCENE_INSTANCES; ++i) {
            ZeMtxIdentity(&sceneStore.matrices[i]);
            sceneStore.flags[i] = 1;
        }
        // The pointer is static and outlives a test, so it is cleared before it can refer to an
        // earlier test's matrix.
        s_camera = nullptr;
        TerrainEngineReadsInstall(&READS);
        TerrainHooksInstall(nullptr);
        TerrainSetCurrent(nullptr);
        TerrainLevelReset();
        TerrainMoverSetCurrent(nullptr);
        TerrainContactsSet(nullptr, 0);
        TerrainDefaultSurfaceSet(0, 0, 0);
        while (TerrainWallRecord* held = TerrainWallRecordTake()) TerrainWallRecordRelease(held);
    }
    void TearDown() override {
        // The current block lies in the buffer and the callbacks read the scene arrays, so both
        // are let go before the memory is freed.
        TerrainSetCurrent(nullptr);
        TerrainEngineReadsInstall(nullptr);
        TerrainHooksInstall(nullptr);
        ZE_FREE(sceneStore.flags);
        ZE_FREE(sceneStore.matrices);
        ZE_FREE(buffer);
    }

    // The handle is really a FakeScene, so only the callbacks in READS can interpret it.
    ZeGScn* Scene() { return reinterpret_cast<ZeGScn*>(&sceneStore); }

    // Writes "lvl.ter" and sets it up at the fill pointer; the block is made current.
    TerrainData* Load(const std::string& bytes, ZeGScn* scene, int maxTerList = TERRAIN_MAXTERLIST,
                      int maxTer = TERRAIN_MAXTER, int maxPlatforms = TERRAIN_MAXPLATFORMS) {
        data.Write("lvl.ter", bytes);
        TerrainData* block =
            TerrainSetup(0, &fill, buffer + BUFFER_BYTES, 0, "lvl", scene, 0, maxTerList, maxTer, maxPlatforms);
        // A failed setup is made current too, as null, and returned for the test to check.
        TerrainSetCurrent(block);
        return block;
    }
    TerrainData* Load(const TerFileBuilder& builder) { return Load(builder.Build(), Scene()); }

    // Keeps the pointer, not a copy, so the matrix must live as long as the terrain may read it.
    // Null means no camera.
    static void CameraSet(const ZeMtx* camera) { s_camera = camera; }

    TempDir data;
    TempDir user;
    uint8_t* buffer = nullptr;
    uint8_t* fill = nullptr;
    FakeScene sceneStore;

private:
    static int Count(const ZeGScn* scene) { return reinterpret_cast<const FakeScene*>(scene)->count; }
    static ZeMtx* Matrix(ZeGScn* scene, int i) { return &reinterpret_cast<FakeScene*>(scene)->matrices[i]; }
    static uint32_t* Flags(ZeGScn* scene, int i) { return &reinterpret_cast<FakeScene*>(scene)->flags[i]; }
    // With no camera set it returns 0 and leaves out unwritten.
    static int Camera(ZeMtx* out) {
        if (!s_camera) return 0;
        *out = *s_camera;
        return 1;
    }
    static constexpr TerrainEngineReads READS = {Count, Matrix, Flags, Camera};
    // Static because the callbacks are plain functions with no fixture to reach through.
    static inline const ZeMtx* s_camera = nullptr;
};

// The first face of a piece's first group.
inline const TerrainFace* TerrainGroupFacesOf(const TerrainData* block, int instance) {
    // Adding 1 steps over the whole group header, and the faces start right behind it.
    return reinterpret_cast<const TerrainFace*>(block->instances[instance].data.get() + 1);
}

// The faces of a list, flattened: {instance, face} pairs.
struct ListedFace {
    int instance;
    const TerrainFace* face;
};
// Each run is a header entry followed by its faces, and a count of 0 ends the list. A negative
// count still gives the number of faces by its size: counts 2, -1, 0 put headers at entries 0, 3
// and 5 and yield three faces.
inline std::vector<ListedFace> ListedFaces(const TerrainFaceListEntry* list) {
    std::vector<ListedFace> out;
    while (list->header.count != 0) {
        const int count = list->header.count < 0 ? -list->header.count : list->header.count;
        for (int f = 1; f <= count; ++f) out.push_back(ListedFace{list->header.instance, list[f].face.get()});
        list += 1 + count;
    }
    return out;
}
