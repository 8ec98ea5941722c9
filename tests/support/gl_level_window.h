// The base fixture of the window tests that load a level and draw it: the program's window on the OpenGL
// back end with the render tier over a fresh folder, a fresh game flow and worlds and the level table's
// areas; a test writes the story level "c01_a" (a scene and a settings text) and starts it in world A.
// Skipped without a display. Also the unlit quads and boxes those scenes are made of. Header-only: it
// stands on the game tier, which the support library does not link.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/zemath.h"
#include "engine/scene/zegscn.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levelinfo.h"
#include "game/world/levels.h"
#include "game/world/worldinfo.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/gl_window.h"
#include "support/scene_files.h"

// Material word 1 of an unlit material drawing both faces: it shows its texture's colour whatever the
// lights, from either side.
inline constexpr uint32_t kGlUnlitBothFaces = 2u << 12 | 2u << 16;

// A quad of material drawn as a strip over its corners a, b, c, d.
inline FixtureGeometry GlQuad(int material, ZeVec3 a, ZeVec3 b, ZeVec3 c, ZeVec3 d) {
    FixtureGeometry g;
    g.material = material;
    g.vertices = {{a.x, a.y, a.z}, {b.x, b.y, b.z}, {c.x, c.y, c.z}, {d.x, d.y, d.z}};
    g.indices = {0, 1, 2, 3};
    return g;
}

// An object of the geometries whose bounding box reaches half on each side of its origin.
inline FixtureObject GlBoxObject(std::vector<FixtureGeometry> geometries, float half) {
    FixtureObject object;
    object.geometries = std::move(geometries);
    for (int axis = 0; axis < 3; ++axis) object.boxMin[axis] = -half, object.boxMax[axis] = half;
    return object;
}

// The program's window on the OpenGL back end with the render tier over folder and a fresh scene module;
// and its close, which gives back the data and user roots. A window fixture calls the open after its
// display test.
inline void GlSceneWindowOpen(const std::string& folder, HWND* window) {
    PlatHeadlessSet(0);
    ASSERT_NO_FATAL_FAILURE(GlWindowOpen(true, window));
    GlWindowRenderStart(folder.c_str());
    ZeGScnModuleReset(0);
}
inline void GlSceneWindowClose(HWND window) {
    if (window) {
        GlWindowRenderStop();
        PlatWindowShutdown();
    }
    PlatDataRootSet(nullptr);
    PlatUserRootSet(nullptr);
}

class GlLevelWindow : public ::testing::Test {
protected:
    static constexpr int kStoryLevel = 2;  // "c01_a"

    void SetUp() override {
        if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
        ASSERT_NO_FATAL_FAILURE(GlSceneWindowOpen(dir.Path(), &window));
        GameFlowReset();
        WorldsReset();
        ASSERT_EQ(LevelTableAreasFill(), 1);
    }
    void TearDown() override {
        if (WorldA.loaded) {
            WorldRelease(&WorldA);
            WorldFree(&WorldA, -1);
        }
        WorldsReset();
        GameFlowReset();
        GlSceneWindowClose(window);
    }

    // Writes the story level's scene and settings text, then loads it into world A, makes that the
    // current world and level, starts it and runs the events its start deferred.
    void StartStoryLevel(const FixtureScene& scene, const std::string& settings) {
        dir.Write("levels/chapter01/c01_a.gsc", WriteGsc(scene).bytes);
        dir.Write("levels/chapter01/c01_a_settings.txt", settings);
        WorldSetLevel(&WorldA, kStoryLevel);
        WorldInfo = &WorldA;
        CurrentLevel = kStoryLevel;
        LoadLevel(&WorldA);
        ASSERT_EQ(WorldA.loaded, 1) << reports.All();
        StartLevel(&WorldA);
        GameDeferredEventsProcess();
    }

    HWND window = nullptr;
    TempDir dir;
    ReportCapture reports;
};
