// The program's window over two whole runs in one process (run under Xvfb by ctest; skipped without a
// display): the story level's floor, a checker image seen from the game camera, shows its squares in the
// picture of the first run and again in the picture of the second, each run making its window and device
// afresh. A spark fountain in view has the debris drawing make its device buffer in each run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "actors/gameobject.h"
#include "engine/render/zecamera.h"
#include "game/world/gameflow.h"
#include "platform/backend.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/gl_window.h"
#include "support/images.h"
#include "support/level_text.h"
#include "support/ptl_file.h"
#include "support/scene_files.h"

namespace {

constexpr int kShotFrame = 120;
constexpr float kFloorHalf = 20.0f, kSquare = 2.0f;  // the checker's squares on the floor
constexpr uint32_t kLight = 0xFFC8C8C8u, kDark = 0xFF383838u;

// A 16 x 16 image of four 8 x 8 squares, light at the top left and bottom right.
std::string CheckerDds() {
    std::string texels;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t c = ((x / 8) ^ (y / 8)) ? kDark : kLight;
            texels.append(reinterpret_cast<const char*>(&c), 4);
        }
    return BuildDds(16, 16, 1, "A8R8G8B8", false, texels);
}

// One face-up floor quad over the level, its checker image repeating every two squares from the corner
// at (-kFloorHalf, -kFloorHalf), drawn with the level's lights.
FixtureScene FloorScene() {
    FixtureScene s;
    s.textureColours = {0xFF808080u};
    s.textureImages = {CheckerDds()};
    s.materials = {{-1, int16_t(0x8001), 0, 0}};
    FixtureGeometry floor;
    floor.material = 0;
    floor.kind = 2;
    const float f = kFloorHalf, repeat = 2.0f * kFloorHalf / (2.0f * kSquare);
    floor.vertices = {{-f, 0, -f, 0, 1, 0, 0xFFFFFFFFu, 0, 0},
                      {-f, 0, f, 0, 1, 0, 0xFFFFFFFFu, 0, repeat},
                      {f, 0, f, 0, 1, 0, 0xFFFFFFFFu, repeat, repeat},
                      {f, 0, -f, 0, 1, 0, 0xFFFFFFFFu, repeat, 0}};
    floor.indices = {0, 1, 2, 0, 2, 3};
    FixtureObject object;
    object.geometries = {floor};
    object.boxMin[0] = object.boxMin[2] = -f;
    object.boxMax[0] = object.boxMax[2] = f;
    s.objects = {object};
    s.instances = {{{0.0f, 0.0f, 0.0f}, 0, 0x5, "floor"}};
    // Camera rail 0: a tube along +z over the floor, its camera spline 6 above and 9 behind, so the game
    // camera looks down on the floor ahead of the player.
    auto line = [&](const char* name, float x, float y, float back) {
        FixtureSpline spline{name, {}};
        for (int i = 0; i < 10; ++i) spline.points.insert(spline.points.end(), {x, y, -16.0f + 4.0f * float(i) - back});
        s.splines.push_back(spline);
    };
    line("sock_cam_00", 0.0f, 6.0f, 9.0f);
    line("sock_a_00", -12.0f, 7.0f, 0.0f);
    line("sock_b_00", 12.0f, 7.0f, 0.0f);
    line("sock_c_00", 12.0f, -1.0f, 0.0f);
    line("sock_d_00", -12.0f, -1.0f, 0.0f);
    return s;
}

// Whether the floor's square under (x, z) is a light one.
bool LightSquare(float x, float z) {
    const int column = int(std::floor((x + kFloorHalf) / kSquare)), row = int(std::floor((z + kFloorHalf) / kSquare));
    return (column + row) % 2 == 0;
}

// Where the frame's camera puts a world point, when that is well inside the window.
bool OnScreen(const ZeVec3& world, int* x, int* y) {
    ZeVec4 screen;
    ZeCameraToScreen4(&screen, &world, 1, nullptr);
    if (screen.w <= 0.0f) return false;
    *x = int(std::floor(screen.x / screen.w));
    *y = int(std::floor(screen.y / screen.w));
    return *x >= 4 && *y >= 4 && *x < kGlWindowWidth - 4 && *y < kGlWindowHeight - 4;
}

class WindowRun : public StoryRunTest {
protected:
    void SetUp() override {
        if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
        StoryRunTest::SetUp();
        LevelTextDesc text;
        text.head = "start_x=1 start_y=0.5 start_z=-5\n";
        text.blocks = {{"sock", {{"sock=", "0"}, {"position_seek=", "5"}, {"angle_seek=", "5"}}}};
        LevelFolder level = StoryLevel(WriteLevelText(text).text);
        level.scene = WriteGsc(FloorScene()).bytes;
        PtlDescription sparks;
        sparks.types = {PtlSparkType("spark")};
        sparks.withPlacements = true;
        PtlPlacement fountain;
        fountain.type = "spark";
        fountain.position[0] = 1.0f, fountain.position[2] = 2.0f;
        sparks.placements = {fountain};
        level.particles = PtlWrite(sparks).bytes;
        // The particles' texture page: plain white, so the sparks draw.
        std::string white;
        for (int i = 0; i < 16; ++i) white += std::string("\xff\xff\xff\xff", 4);
        dir.Write("stuff/particle.dds", BuildDds(4, 4, 1, "A8R8G8B8", false, white));
        ASSERT_FALSE(LevelFolderWrite(dir.Path(), level).empty());
        WriteCharacterType(0, kStoryBody);
    }

    // What the picture of the shot frame showed of the floor: the squares' centres around the player that
    // were in view, and whether each showed as its square (grey, the light ones brighter than the dark).
    struct Floor {
        int inView = 0, grey = 0;
        int lightLeast = 255, darkMost = 0;
    };
    static Floor LookAtTheFloor() {
        Floor seen;
        const GameObject* player = PlayerSlots[0];
        if (!player) return seen;
        GlWindowReadBackBuffer();
        const float cx = kSquare * (std::floor(player->pos.x / kSquare) + 0.5f);
        const float cz = kSquare * (std::floor(player->pos.z / kSquare) + 0.5f);
        for (int i = -4; i <= 4; ++i)
            for (int j = -4; j <= 4; ++j) {
                const float x = cx + kSquare * float(i), z = cz + kSquare * float(j);
                int px, py;
                if (std::fabs(i) + std::fabs(j) < 2 || !OnScreen({x, 0.0f, z}, &px, &py)) continue;
                const GlWindowPixel p = GlWindowRead(px, py);
                ++seen.inView;
                if (std::abs(p.r - p.g) < 16 && std::abs(p.g - p.b) < 16) ++seen.grey;
                if (LightSquare(x, z))
                    seen.lightLeast = std::min(seen.lightLeast, p.g);
                else
                    seen.darkMost = std::max(seen.darkMost, p.g);
            }
        return seen;
    }

    Floor RunAndLook() {
        Floor seen;
        FlowRecorder recorder;
        recorder.onStep = [&](const std::string& step, int value) {
            if (step == "Frame" && value == kShotFrame) seen = LookAtTheFloor();
        };
        ReportCapture reports;
        EXPECT_EQ(RunGameHeadless(WindowRunOptions(kShotFrame + 1, "c01_a")), 0) << reports.All();
        EXPECT_FALSE(reports.Has("ZEERROR")) << reports.All();
        return seen;
    }
};

TEST_F(WindowRun, TheSecondRunInTheProcessDrawsTheFloorAsTheFirstDoes) {
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const Floor seen = RunAndLook();
        ASSERT_GE(seen.inView, 8) << "too little of the floor in view";
        EXPECT_EQ(seen.grey, seen.inView) << "floor squares showing something else";
        EXPECT_GT(seen.lightLeast, seen.darkMost + 30) << "the checker's squares are not where the floor puts them";
    }
}

}  // namespace
