// Parts on the null back ends: world A set to a story level, the random numbers seeded, the debris and
// sound calls of the parts written down (their emitters are numbered handles, their types a name table
// the test fills), a dynamic-light pool, and a floor and a wall from the terrain writer on request.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "actors/parts/effects.h"
#include "actors/parts/partemit.h"
#include "actors/parts/partfile.h"
#include "actors/parts/partmotion.h"
#include "actors/parts/parts.h"
#include "actors/parts/partservices.h"
#include "actors/parts/parttypes.h"
#include "engine/core/zemath.h"
#include "engine/core/zemem.h"
#include "engine/core/zerand.h"
#include "engine/render/zecamera.h"
#include "engine/render/zegeom.h"
#include "engine/render/zeviewport.h"
#include "engine/scene/rtl.h"
#include "engine/scene/zegscn.h"
#include "game/terrain/terrain.h"
#include "game/terrain/terraincollide.h"
#include "game/world/gameflow.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"
#include "support/par_file.h"
#include "support/render_fixture.h"
#include "support/scene_files.h"
#include "support/terrain_file.h"
#include "support/terrain_ground.h"
#include "support/test_seed.h"

// One call a part made of the debris system or the sounds.
struct PartCall {
    std::string what;  // "create", "prewarm", "release", "orient", "move", "hide", "once", "trail", "count",
                       // "mark", "play"
    int32_t handle = -1;
    int type = -1;
    ZeVec3 at{0, 0, 0};
    int value = 0;
    float seconds = 0;
    ZeMtx matrix{};
};

class PartsTest : public RenderTest {
public:  // the helpers serve the tests' case tables too
    static constexpr float DT = 1.0f / 60.0f;
    static constexpr int BUFFER_BYTES = 4 << 20;

    void SetUp() override {
        RenderTest::SetUp();
        GameFlowReset();
        WorldsReset();
        WorldSetLevel(&WorldA, 2);
        WorldInfo = &WorldA;
        ZeRandStateSet(TestSeed(42));
        Calls().clear();
        DebrisTypes().clear();
        Distance() = 0.0f;
        NextHandle() = 100;
        static const PartServices recorder = {Create, Prewarm, Release,  Orient,    Move, Hide, Once,
                                              Trail,  Count,   TypeFind, Distance_, Mark, Play};
        PartServicesSet(&recorder);
        PartsReset();
        PartTypesReset();
        PartLightHook(nullptr);
        buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES));
        top = buffer;
        end = buffer + BUFFER_BYTES;
        static uint8_t* lights = nullptr;  // the pool stays for the program: carved once
        if (!lights) {
            static uint8_t store[16 * sizeof(RtlLight) + 16];
            lights = store;
            uint8_t* at = store;
            RtlInitDynamicLights(&at, store + sizeof store, 16);
        }
        for (int id = 0; id < 16; ++id) RtlDynamicLightSetType(id, RTL_NONE);
        TerrainSetCurrent(nullptr);
        TerrainLevelReset();
        Calls().clear();
    }
    void TearDown() override {
        if (queue_) {
            if (ZeRndrInFrame()) ZeRndrEndFrame();
            ZeMtlClearBuckets();
            ZeRndrRelease();
        }
        PartsReset();
        PartTypesReset();
        PartServicesSet(nullptr);
        PartLightHook(nullptr);
        TerrainSetCurrent(nullptr);
        ZeGScnFreeAll();
        WorldA.scene = WorldA.vehicleScene = nullptr;
        ZE_FREE(buffer);
        RenderTest::TearDown();
    }

    // --- The recorder ---
    static std::vector<PartCall>& Calls() {
        static std::vector<PartCall> calls;
        return calls;
    }
    static std::map<std::string, int>& DebrisTypes() {
        static std::map<std::string, int> types;
        return types;
    }
    static float& Distance() {
        static float distance = 0.0f;
        return distance;
    }
    static int32_t& NextHandle() {
        static int32_t next = 100;
        return next;
    }
    static void Add(PartCall call) { Calls().push_back(call); }
    static int32_t Create(int32_t* handle, int type, float x, float y, float z) {
        *handle = NextHandle()++;
        Add({"create", *handle, type, {x, y, z}});
        return *handle;
    }
    static void Prewarm(int32_t emitter, float seconds) { Add({"prewarm", emitter, -1, {}, 0, seconds}); }
    static int Release(int32_t* handle) {
        Add({"release", *handle});
        *handle = -1;
        return 1;
    }
    static void Orient(int32_t emitter, const ZeMtx* m) {
        PartCall call{"orient", emitter};
        call.matrix = *m;
        Add(call);
    }
    static void Move(int32_t emitter, float x, float y, float z) { Add({"move", emitter, -1, {x, y, z}}); }
    static void Hide(int32_t emitter, int hidden) { Add({"hide", emitter, -1, {}, hidden}); }
    static void Once(int32_t* handle, int type, const ZeVec3* at, int count) {
        *handle = NextHandle()++;
        Add({"once", *handle, type, *at, count});
    }
    static void Trail(int type, const ZeVec3* at, int rate, float seconds, const ZeVec3*, const ZeMtx*, const ZeMtx*) {
        Add({"trail", -1, type, *at, rate, seconds});
    }
    static void Count(int type, const ZeVec3* at, int count, const ZeMtx*, const ZeMtx*) {
        Add({"count", -1, type, *at, count});
    }
    static int TypeFind(const char* name) {
        const auto found = DebrisTypes().find(name);
        return found == DebrisTypes().end() ? -1 : found->second;
    }
    static float Distance_(const ZeVec3*) { return Distance(); }
    static void Mark(int sample) { Add({"mark", -1, sample}); }
    static void Play(int sample, const float* at) { Add({"play", -1, sample, {at[0], at[1], at[2]}}); }

    // The recorded calls of one kind.
    static std::vector<PartCall> Of(const std::string& what) {
        std::vector<PartCall> out;
        for (const PartCall& call : Calls())
            if (call.what == what) out.push_back(call);
        return out;
    }

    // --- Set-ups ---

    // A descriptor at the point with the velocity (kept by the fixture).
    PartSpawnDesc At(ZeVec3 position, ZeVec3 velocity = {0, 0, 0}) {
        ZeMtxIdentity(&matrix_);
        ZeMtxTranslate(&matrix_, &position);
        velocity_ = velocity;
        PartSpawnDesc desc = PartSpawnTemplate;
        desc.matrix = &matrix_;
        desc.velocity = &velocity_;
        return desc;
    }
    static Part* Spawn(const PartSpawnDesc& desc) { return PartSpawn(&desc); }
    static void Frames(int n, float dt = DT) {
        for (int i = 0; i < n; ++i) PartUpdate(dt);
    }
    static int Live() {
        int live = 0;
        for (int i = 0; i < PART_POOL_SIZE; ++i) live += (PartPool()[i].state & PARTS_ALIVE) ? 1 : 0;
        return live;
    }
    static ZeVec3 Position(const Part* part) { return PartPosition(part); }

    // A floor at height 0 from -50 to 50, and a wall facing -x at x = 5 when asked.
    TerrainData* Ground(bool wall = false) {
        TerGroup faces = {TerFloor(-50, -50, 50, 50, 0.0f)};
        if (wall) faces.push_back(TerQuad({5, 0, -50}, {5, 10, -50}, {5, 0, 50}, {5, 10, 50}));
        return TerrainGroundStart(dir, {faces}, &top, end);
    }

    // A scene of boxes into world A (its scene, or its things scene).
    ZeGScn* Scene(int boxes, bool things = false) {
        std::vector<FixtureThing> list;
        for (int i = 0; i < boxes; ++i) list.push_back({"box" + std::to_string(i), {float(i), 0, 0}});
        const std::string name = things ? "things.gsc" : "level.gsc";
        dir.Write(name, WriteGsc(FixtureThingScene(list)).bytes);
        ZeGScn* scene = ZeGScnLoad(&WorldA.memCursor, WorldA.memEnd, name.c_str());
        EXPECT_NE(scene, nullptr) << reports.All();
        (things ? WorldA.vehicleScene : WorldA.scene) = scene;
        return scene;
    }

    // The render queue with a camera at the origin looking along +z.
    void RenderQueue() {
        ZeViewportInit();
        ZeCameraStackReset();
        ZeCameraSetClipping(1);
        ZeCameraSetCurrent(nullptr);
        ZeCameraSetMatrix(nullptr);
        ZeRndrInit(0);
        ZeGobjInit();
        queue_ = true;
    }
    // One frame of the parts' draw.
    static void DrawFrame(int keep) {
        ASSERT_EQ(ZeRndrBeginFrame(1), 1);
        PartDraw(keep);
        ZeRndrEndFrame();
    }

    // Reads a described file into the tables. -> the slot.
    static int Read(const ParDescription& description, int level = 0, ZeGScn* scene = nullptr) {
        const ExactBlock exact = ExactBytes(ParWrite(description).bytes);
        return PartFileReadImage(exact.data(), int(exact.size()), "test.par", level, scene);
    }

    uint8_t* buffer = nullptr;
    uint8_t* top = nullptr;
    uint8_t* end = nullptr;

private:
    bool queue_ = false;
    ZeMtx matrix_{};
    ZeVec3 velocity_{};
};
