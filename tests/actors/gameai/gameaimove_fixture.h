// The game's script words on the small world of gameai_fixture.h, with a written scene of splines and a
// camera rail: a straight sock 0 of four 10-unit segments along x (its mid line at y 1, z 0) and the
// splines a test names, loaded into a level buffer and made the world's scene and rails.
#pragma once

#include <vector>

#include "actors/gameai/gameai_fixture.h"
#include "engine/core/zemem.h"
#include "engine/scene/zegscn.h"
#include "game/camera/gamecamera.h"
#include "game/camera/rails_fixture.h"
#include "game/camera/socksys.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/scene_files.h"

// Writes the scene with a straight sock 0 of four segments of `segment` units along x added to its
// splines, loads it from [*top, end) and makes it the world's scene and rails.
inline void RowsWorldLoad(TempDir& dir, ReportCapture& reports, uint8_t** top, uint8_t* end, FixtureScene scene,
                          float segment) {
    RailSpec spec;
    spec.step = segment;
    RailSplines(spec, &scene.splines);
    dir.Write("rows.gsc", WriteGsc(scene).bytes);
    ZeGScn* loaded = ZeGScnLoad(top, end, "rows.gsc");
    ASSERT_NE(loaded, nullptr) << reports.All();
    SockSys* rails = SockSysCreate(top, end, loaded);
    ASSERT_NE(rails, nullptr);
    SockSysReadBlocks(rails, ConfigTextRange("", 0), SockPlayTypeKeys);
    SockSysBuildInfo(rails, top, end);
    WorldInfo->scene = loaded;
    WorldInfo->rails = rails;
}

class GameAIWorldRows : public GameAITest {
protected:
    static constexpr int BUFFER_BYTES = 2 << 20;
    static constexpr float SEGMENT = 10.0f;

    void SetUp() override {
        GameAITest::SetUp();
        PlatDataRootSet(dir.Path().c_str());
        ZeGScnModuleReset(0);
        ZeGScnBufferSetTempArea(nullptr, nullptr);
        buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES));
        ASSERT_NE(buffer, nullptr);
        top = buffer;
        end = buffer + BUFFER_BYTES;
        SockRailListClear();
        savedCamera = *GameCamera;
        GameCamera->railPos = SockPos{};
        GameCamera->railPos.sock = -1;
        for (int i = 0; i < OBJECTS; ++i) {
            table[i].railPos.sock = -1;
            table[i].pushFactor = 1.0f;
        }
    }
    void TearDown() override {
        *GameCamera = savedCamera;
        WorldInfo->scene = nullptr;
        WorldInfo->rails = nullptr;
        SockRailListClear();
        ZeGScnFreeAll();
        ZE_FREE(buffer);
        PlatDataRootSet(nullptr);
        GameAITest::TearDown();
    }

    // Loads the splines with the sock's and makes them the world's scene and rails.
    void LoadWorld(const std::vector<FixtureSpline>& splines) {
        FixtureScene scene;
        scene.splines = splines;
        RowsWorldLoad(dir, reports, &top, end, scene, SEGMENT);
    }

    // The object placed on sock 0 at a distance along it.
    void OnSock(int object, float distance) {
        SockPos start;
        SockSnap(WorldInfo->rails, &start, 0, 0, 0.0f);
        SockMoveAlong(WorldInfo->rails, &start, distance, &table[object].railPos);
        table[object].pos = {distance, 1.0f, 0.0f};
    }

    TempDir dir;
    ReportCapture reports;
    uint8_t* buffer = nullptr;
    uint8_t* top = nullptr;
    uint8_t* end = nullptr;
    struct GameCamera savedCamera{};
};
