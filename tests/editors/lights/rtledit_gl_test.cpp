// The light editor's markers through the OpenGL back end into the program's window (run under Xvfb by
// ctest; skipped without a display): a red point light of fall-off 4 before a fixed camera shows its
// fall-off sphere's outline where the radius projects, and nothing red once its kind is hidden; a
// directional light's box turns with its direction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "editors/lights/rtledit.h"
#include "engine/render/zecamera.h"
#include "engine/render/zerndr.h"
#include "support/gl_level_window.h"

namespace {

constexpr float kFalloff = 4.0f;

class RtlMarkersGlWindow : public GlLevelWindow {
protected:
    void SetUp() override {
        GlLevelWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        memset(&set, 0, sizeof set);
        RtlLight& red = set.lights[0];
        red.kind = RTL_POINT;
        red.inner = 0.5f;
        red.outer = kFalloff;
        red.direction = ZeVec3{0, -1, 0};
        red.colourA = ZeVec3{1, 0, 0};
        RtlEdit.set = &set;
        RtlEdit.selected = RtlEdit.fog = -1;
        RtlEdit.noZBuffer = 0;
        memset(RtlEdit.hidden, 0, sizeof RtlEdit.hidden);
        GlWindowCameraAlongZ(-10.0f);
    }
    void TearDown() override {
        RtlEdit.set = nullptr;
        memset(RtlEdit.hidden, 0, sizeof RtlEdit.hidden);
        GlLevelWindow::TearDown();
    }
    static bool Red(GlWindowPixel p) { return p.r > 60 && p.g < 40 && p.b < 40; }
    // Whether a red pixel lies within reach pixels of where a world point projects.
    static bool RedNear(const ZeVec3& world, int reach) {
        const ZeVec3 at = GlWindowScreenOf(world);
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (Red(GlWindowRead(int(std::floor(at.x)) + dx, int(std::floor(at.y)) + dy))) return true;
        return false;
    }
    static int RedCount() {
        int count = 0;
        for (int y = 0; y < kGlWindowHeight; ++y)
            for (int x = 0; x < kGlWindowWidth; ++x) count += Red(GlWindowRead(x, y));
        return count;
    }

    RtlLightSet set;
};

TEST_F(RtlMarkersGlWindow, AFallOffSphereShowsAtItsProjectedRadiusAndNotWhenHidden) {
    ASSERT_NO_FATAL_FAILURE(GlWindowFrame(0xFF000000u, [] { RtlLightMarkersDraw(); }));
    // On the diagonal only the circle facing the camera is drawn (the other two are seen edge-on).
    const float d = kFalloff * 0.70710678f;
    EXPECT_TRUE(RedNear({d, d, 0}, 2)) << "the outline at the fall-off radius";
    EXPECT_TRUE(RedNear({-d, -d, 0}, 2));
    EXPECT_FALSE(RedNear({d * 0.85f, d * 0.85f, 0}, 1)) << "nothing inside it";
    EXPECT_FALSE(RedNear({d * 1.15f, d * 1.15f, 0}, 1)) << "nothing outside it";

    RtlEdit.hidden[RTL_POINT] = 1;
    ASSERT_NO_FATAL_FAILURE(GlWindowFrame(0xFF000000u, [] { RtlLightMarkersDraw(); }));
    EXPECT_EQ(RedCount(), 0);
}

// A directional light pointing up and to the right, half-way between the two: its box of side 2 turns so
// that the face towards the camera is a diamond (corners 1.41 out along the axes), not a square with
// corners at (+-1, +-1).
TEST_F(RtlMarkersGlWindow, ADirectionalLightsBoxTurnsWithItsDirection) {
    RtlLight& red = set.lights[0];
    red.kind = RTL_DIRECTIONAL;
    red.direction = ZeVec3{0.70710678f, 0.70710678f, 0};
    ASSERT_NO_FATAL_FAILURE(GlWindowFrame(0xFF000000u, [] { RtlLightMarkersDraw(); }));
    const float corner = 1.41421356f;
    for (float z : {-1.0f, 1.0f}) {
        EXPECT_TRUE(RedNear({0, corner, z}, 2)) << "the diamond's top corner, face at z " << z;
        EXPECT_TRUE(RedNear({-corner, 0, z}, 2)) << "its left corner, face at z " << z;
        EXPECT_TRUE(RedNear({-corner * 0.5f, corner * 0.5f, z}, 2)) << "the edge between them, face at z " << z;
    }
    // The near face's corners of an unturned box (the far face's lie too close to the near diamond's edges
    // to tell apart at this size).
    EXPECT_FALSE(RedNear({-1, 1, -1}, 1));
    EXPECT_FALSE(RedNear({-1, -1, -1}, 1));
}

}  // namespace
