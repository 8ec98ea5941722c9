// Rails over a written scene: the scene writer's splines loaded into a level buffer of the engine arena on
// the null device, then SockSysCreate, SockSysReadBlocks and SockSysBuildInfo as the level loader runs
// them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/zemem.h"
#include "engine/scene/zegscn.h"
#include "game/camera/socksys.h"
#include "game/config/configlevel.h"
#include "support/render_fixture.h"
#include "support/scene_files.h"

// A straight sock along x: points at x = 0, step, 2 step, ...; the tube's corners a (top left), b (top
// right), c (bottom right), d (bottom left) at z = -1 / +1 and y = 0 / 2 around the mid line (y 1, z 0);
// the camera spline 3 above and 6 behind it.
struct RailSpec {
    int sock = 0;
    int points = 5;
    float step = 2.0f;
    float z = 0.0f;  // the sock's offset in z
    float y = 0.0f;  // and in y
    bool cd = true;
    bool mid = false;
    bool camera = true;
    bool b = true;
};

inline std::string SockName(const char* prefix, int sock) {
    char name[32];
    snprintf(name, sizeof name, "%s%.2i", prefix, sock);
    return name;
}

inline void RailSplines(const RailSpec& spec, std::vector<FixtureSpline>* out) {
    auto line = [&](const char* prefix, float y, float z) {
        FixtureSpline spline{SockName(prefix, spec.sock), {}};
        for (int i = 0; i < spec.points; ++i) {
            spline.points.insert(spline.points.end(), {float(i) * spec.step, spec.y + y, spec.z + z});
        }
        out->push_back(spline);
    };
    if (spec.camera) line("sock_cam_", 4.0f, -6.0f);
    line("sock_a_", 2.0f, -1.0f);
    if (spec.b) line("sock_b_", 2.0f, 1.0f);
    if (spec.cd) {
        line("sock_c_", 0.0f, 1.0f);
        line("sock_d_", 0.0f, -1.0f);
    }
    if (spec.mid) line("sock_mid_", 1.0f, 0.0f);
}

class RailsTest : public RenderTest {
protected:
    static constexpr int BUFFER_BYTES = 2 << 20;

    void SetUp() override {
        RenderTest::SetUp();
        ZeGScnModuleReset(0);
        ZeGScnBufferSetTempArea(nullptr, nullptr);
        buffer = static_cast<uint8_t*>(ZE_ALLOC(BUFFER_BYTES));
        ASSERT_NE(buffer, nullptr);
        top = buffer;
        end = buffer + BUFFER_BYTES;
        SockRailListClear();
    }
    void TearDown() override {
        SockRailListClear();
        ZeGScnFreeAll();
        ZE_FREE(buffer);
        RenderTest::TearDown();
    }

    ZeGScn* LoadSplines(const std::vector<FixtureSpline>& splines) {
        FixtureScene scene;
        scene.splines = splines;
        dir.Write("rails.gsc", WriteGsc(scene).bytes);
        ZeGScn* loaded = ZeGScnLoad(&top, end, "rails.gsc");
        EXPECT_NE(loaded, nullptr) << reports.All();
        return loaded;
    }
    ZeGScn* LoadRails(const std::vector<RailSpec>& specs, std::vector<FixtureSpline> extra = {}) {
        for (const RailSpec& spec : specs) RailSplines(spec, &extra);
        return LoadSplines(extra);
    }
    // Create, read the text's sock blocks, build.
    SockSys* Build(ZeGScn* scene, const std::string& text = "") {
        SockSys* rails = SockSysCreate(&top, end, scene);
        if (!rails) return nullptr;
        SockSysReadBlocks(rails, ConfigTextRange(text.c_str(), static_cast<int>(text.size())), SockPlayTypeKeys);
        SockSysBuildInfo(rails, &top, end);
        return rails;
    }
    SockSys* BuildRails(const std::vector<RailSpec>& specs, const std::string& text = "") {
        return Build(LoadRails(specs), text);
    }

    uint8_t* buffer = nullptr;
    uint8_t* top = nullptr;
    uint8_t* end = nullptr;
};

inline ZeVec3 PosMid(const SockPos& p) { return {p.mid[0], p.mid[1], p.mid[2]}; }
inline ZeVec3 PosRail(const SockPos& p) { return {p.rail[0], p.rail[1], p.rail[2]}; }
