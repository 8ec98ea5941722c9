// The moving-scenery tests' set-up: a level scene of named instances (two of them animated), a terrain
// block whose extra block holds collision models for them, debris types "spark" and "smoke", the data and
// user folders, and recorders for what the attachments emit and play.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "actors/debris/debris.h"
#include "actors/debris/debrisrec.h"
#include "actors/debris/debristime.h"
#include "actors/debris/particlelist.h"
#include "actors/gameobject_record.h"
#include "editors/objects/animparams.h"
#include "editors/objects/attachments.h"
#include "editors/objects/objectedit.h"
#include "editors/toolkit/edmode.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/render/zerndrrec.h"
#include "engine/scene/zeanim.h"
#include "engine/scene/zegscn.h"
#include "game/terrain/terrain.h"
#include "game/terrain/terraincollide.h"
#include "game/world/gameflow.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/ptl_file.h"
#include "support/terrain_file.h"

// Gathers what scenery attachments ask for as plain records a test can inspect. Static functions
// are installed as the emitters and the sound player, and they append to the running test's
// vectors through static pointers. SetUp works in a fixed order: debris types first, then the
// scene, then the terrain, which is given that scene, and the recorders last. TearDown clears the
// edited objects while the scene and terrain still exist, and frees those two at the end.
struct EmitRecord {
    int type;
    ZeVec3 point;
    int count;      // exact emissions; the rate for rated ones
    float seconds;  // -1 for exact emissions
    ZeMtx emission;
};
struct SoundRecord {
    ZeVec3 position;
    int sound;
};

// Much of what is set here is global to the game, not part of the fixture. A derived fixture that
// overrides SetUp or TearDown has to call these versions too.
class ObjectsTest : public ::testing::Test {
protected:
    // Instances: 0 "lift01" (model 0, a 2 x 0.2 x 2 box's top), 1 "door01" and 2 "door02" (animated, clips
    // of 30 frames; models 1 and 2), 3 "crate" (scene object 7: no collision model).
    static constexpr int INSTANCES = 4;
    static constexpr float CLIP_FRAMES = 30.0f;

    void SetUp() override {
        PlatDataRootSet(data.Path().c_str());
        PlatUserRootSet(user.Path().c_str());
        ZeConsoleEchoSet(0);
        // Debris types.
        debrisMemory.assign(4u << 20, 0);
        // The debris buffers are laid out inside this vector's memory, so the vector must not be
        // resized while a test runs.
        uint8_t* cursor = debrisMemory.data();
        DebrisSetupBuffers(&cursor, &cursor, debrisMemory.data() + debrisMemory.size(), nullptr, 64, 16, 32);
        ParticleListsReset();
        memset(DebrisGlobalSwitches, 0, sizeof DebrisGlobalSwitches);
        PtlDescription types;
        types.types = {PtlSparkType("spark"), PtlSparkType("smoke")};
        const PtlFile file = PtlWrite(types);
        ASSERT_EQ(ParticleListLoadMemory(reinterpret_cast<const uint8_t*>(file.bytes.data()), int(file.bytes.size()), "test.ptl", 0, nullptr), 0);
        // The lookup works only after the particle list above has been loaded. The assertion below
        // takes an index of 0 or less as not found.
        spark = DebrisTypeFind("spark");
        smoke = DebrisTypeFind("smoke");
        ASSERT_GT(spark, 0);
        // The scene.
        SceneBuild();
        // The terrain.
        buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES));
        // A second pointer, because TerrainSetup takes its address and may move it. The start kept
        // in buffer is the one that has to be freed.
        uint8_t* fill = buffer;
        TerFileBuilder builder;
        // The three models follow the scene object numbers 0, 1 and 2: the lift's top at height
        // 0.1, half of its 0.2 thickness, then the two doors at height 2. The crate uses object 7,
        // for which there is no model. The fixed floor spans -20 to 20 at height 0.
        builder.Piece(TERRAIN_FIXED, ZeVec3{0, 0, 0}, {{TerFloor(-20, -20, 20, 20, 0)}})
            .Models({{{TerFloor(-1, -1, 1, 1, 0.1f)}}, {{TerFloor(-0.5f, -0.1f, 0.5f, 0.1f, 2)}},
                     {{TerFloor(-0.5f, -0.1f, 0.5f, 0.1f, 2)}}});
        // TerrainSetup is given only the name "lvl", so the file must be in the data folder before
        // that call.
        data.Write("lvl.ter", builder.Build());
        block = TerrainSetup(0, &fill, buffer + BUFFER_BYTES, 0, "lvl", scene, 0, TERRAIN_MAXTERLIST, 256, 8);
        ASSERT_NE(block, nullptr);
        TerrainSetCurrent(block);
        TerrainLevelReset();
        EditorLevelScene = scene;
        // Recorders.
        emits.clear();
        sounds.clear();
        s_emits = &emits;
        s_sounds = &sounds;
        const SceneryEmitters recorders = {RecordCount, RecordRate};
        SceneryEmittersInstall(&recorders);
        ScenerySoundPlay = RecordSound;
        // A test starts without players; those it needs are added through Player.
        PlayerSlots[0] = PlayerSlots[1] = nullptr;
        ObjectEditFrameCounter = 0.0f;
    }

    void TearDown() override {
        ObjectEditClear();
        AnimParamsClear();
        // The scene is freed further down, so no animation slot may go on referring to it.
        for (int slot = 0; slot < ANIM_SCENE_SLOTS; ++slot) AnimParamsSceneSet(slot, nullptr);
        SceneryEmittersInstall(nullptr);
        // An empty function takes the recorder's place, so a sound played after this test does not
        // reach a vector that is gone.
        ScenerySoundPlay = [](const ZeVec3*, int) {};
        PlayerSlots[0] = PlayerSlots[1] = nullptr;
        EditorLevelScene = nullptr;
        // The terrain data lies inside the buffer, so it stops being current before the buffer is
        // freed.
        TerrainSetCurrent(nullptr);
        ZE_FREE(buffer);
        SceneFree();
    }

    // The scene is zeroed and then given only the parts these tests use. Its arrays and name
    // strings are separate allocations, and SceneFree must release each of them.
    void SceneBuild() {
        scene = static_cast<ZeGScn*>(ZE_ALLOC(int(sizeof(ZeGScn))));
        memset(static_cast<void*>(scene), 0, sizeof *scene);
        auto* instances = static_cast<ZeGScnInst*>(ZE_ALLOC(INSTANCES * int(sizeof(ZeGScnInst))));
        // The entries are 32-bit pointers, so each takes 4 bytes and not the size of a native
        // pointer.
        auto* names = static_cast<ZePtr32<char>*>(ZE_ALLOC(INSTANCES * 4));
        const char* const text[INSTANCES] = {"lift01", "door01", "door02", "crate"};
        const uint16_t objects[INSTANCES] = {0, 1, 2, 7};
        for (int i = 0; i < INSTANCES; ++i) {
            memset(static_cast<void*>(&instances[i]), 0, sizeof(ZeGScnInst));
            ZeMtxIdentity(&instances[i].matrix);
            // Spaces the instances 4 units apart along X, at 0, 4, 8 and 12, so a recorded
            // position tells which instance it belongs to.
            instances[i].matrix.m[3][0] = float(4 * i);
            instances[i].object = objects[i];
            instances[i].flags = 1;
            char* name = static_cast<char*>(ZE_ALLOC(16));
            strcpy(name, text[i]);
            names[i] = name;
        }
        scene->instances = instances;
        scene->instanceCount = INSTANCES;
        scene->instanceNames = names;
        // Instances 1 and 2 animated: clips of 30 frames, stopped at their start.
        auto* anims = static_cast<ZeGScnInstAnim*>(ZE_ALLOC(2 * int(sizeof(ZeGScnInstAnim))));
        memset(static_cast<void*>(anims), 0, 2 * sizeof(ZeGScnInstAnim));
        // Animation a drives instance a + 1: the first moves "door01" at X 4, the second "door02"
        // at X 8. Its matrix starts at the same place as the instance's own.
        for (int a = 0; a < 2; ++a) {
            clips[a] = ZeAnimSetCreate(1);
            clips[a]->length = CLIP_FRAMES;
            anims[a].clip = clips[a];
            anims[a].instance = a + 1;
            anims[a].time = 1.0f;
            anims[a].speed = anims[a].baseSpeed = 1.0f;
            ZeMtxIdentity(&anims[a].matrix);
            anims[a].matrix.m[3][0] = float(4 * (a + 1));
            // The instance points into the animation array, so that array must not be moved or
            // freed while the instance is still in use.
            instances[a + 1].overrideMatrix = &anims[a].matrix;
        }
        scene->instanceAnims = anims;
        scene->instanceAnimCount = 2;
    }
    // Frees from the inside out: the name strings before the array that holds them, and the scene
    // last, since the arrays are reached through it.
    void SceneFree() {
        for (ZeAnim*& clip : clips) {
            ZeAnimFree(clip);
            clip = nullptr;
        }
        for (int i = 0; i < INSTANCES; ++i) ZE_FREE(scene->instanceNames.get()[i].get());
        ZE_FREE(scene->instanceNames.get());
        ZE_FREE(scene->instances.get());
        ZE_FREE(scene->instanceAnims.get());
        ZE_FREE(scene);
        scene = nullptr;
    }
    ZeGScnInst& Instance(int i) { return scene->instances.get()[i]; }
    ZeGScnInstAnim& SceneAnim(int a) { return scene->instanceAnims.get()[a]; }

    // A player character standing at a point (slot 0 or 1).
    GameObject* Player(int slot, ZeVec3 at) {
        players[slot] = std::make_unique<GameObject>();
        players[slot]->pos = at;
        players[slot]->platformId = -1;
        PlayerSlots[slot] = players[slot].get();
        return players[slot].get();
    }

    // The point and the matrix are copied into the record, so it stays valid when the caller's own
    // variables are gone. The second matrix is not recorded.
    static void RecordCount(int type, const ZeVec3* point, int count, const ZeMtx* emission, const ZeMtx*) {
        s_emits->push_back(EmitRecord{type, *point, count, -1.0f, *emission});
    }
    // Here the count field holds the rate, and seconds the time it applies to; a check has to look
    // at seconds to tell the two kinds apart.
    static void RecordRate(int type, const ZeVec3* point, int rate, float seconds, const ZeMtx* emission,
                           const ZeMtx*) {
        s_emits->push_back(EmitRecord{type, *point, rate, seconds, *emission});
    }
    static void RecordSound(const ZeVec3* position, int sound) { s_sounds->push_back(SoundRecord{*position, sound}); }

    static constexpr int BUFFER_BYTES = 4 << 20;
    TempDir data;
    TempDir user;
    std::vector<uint8_t> debrisMemory;
    uint8_t* buffer = nullptr;
    TerrainData* block = nullptr;
    ZeGScn* scene = nullptr;
    ZeAnim* clips[2] = {};
    int spark = -1, smoke = -1;
    std::unique_ptr<GameObject> players[2];
    std::vector<EmitRecord> emits;
    std::vector<SoundRecord> sounds;
    // The emitters and the sound player are plain functions with no access to the test object, so
    // they find its vectors through these pointers. SetUp points them at the current test.
    static inline std::vector<EmitRecord>* s_emits = nullptr;
    static inline std::vector<SoundRecord>* s_sounds = nullptr;
};
