// The sample world on the real window (run under Xvfb by ctest; skipped without a display): the story
// level's walk drawn through the OpenGL back end, the window read back at fixed frames and looked at where
// the frame's camera puts the level's known geometry: the checker floor's squares beside the ramp, the lit
// wall behind the platform, and the character. The engine's own screenshot of the frame must be the
// picture the window shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "actors/gameobject.h"
#include "engine/render/zecamera.h"
#include "engine/render/zescreenshot.h"
#include "game/world/gameflow.h"
#include "game/world/levelinfo.h"
#include "game/world/worldinfo.h"
#include "sampleworld/layout.h"
#include "support/capture.h"
#include "support/flowrecorder.h"
#include "support/game_run/game_run.h"
#include "support/gl_window.h"
#include "picture_fixture.h"
#include "picture_points.h"

namespace {

constexpr int LEVEL_C01_A = 2;
// Player 1 holds W from frame 30: by the first shot the character walks the floor between the door and
// the ramp, by the second it climbs the ramp toward the wall.
const char* const WALK = "30 key 0x11 down\n600 key 0x11 up\n";
constexpr int SHOT_FRAMES[] = {300, 420};

// What a pixel shows. The frame's tone mapping and glow move the colours about, so the tests are by hue
// and by brightness against each other, not by value.
bool Grey(GlWindowPixel p) { return std::abs(p.r - p.g) < 20 && std::abs(p.g - p.b) < 20 && std::abs(p.r - p.b) < 20; }
bool Blue(GlWindowPixel p) { return p.b > 60 && p.b > p.r + 40 && p.b > p.g + 30; }
// The sky is brighter than the picture's average: exposed for the whole picture it lightens toward cyan,
// blue still its strongest channel and far above red.
bool SkyBlue(GlWindowPixel p) { return p.b > 60 && p.b >= p.g && p.b > p.r + 100; }
// The character's orange, lit by the level's lights, is the brightest red of the level (the ramp's brown
// is darker).
bool CharacterColour(GlWindowPixel p) { return p.r > 230 && p.g * 20 < p.r * 11 && p.b * 20 < p.r * 9; }

// The floor's checker: the image (light squares at its top left and bottom right) repeats every
// checkerRepeat units from the floor's corner at (-floorHalf, +floorHalf), its rows running toward -z.
bool LightSquare(float x, float z) {
    const Story& s = STORY;
    const float square = s.checkerRepeat / 2.0f;
    const int column = static_cast<int>(std::floor((x + s.floorHalf) / square));
    const int row = static_cast<int>(std::floor((s.floorHalf - z) / square));
    return (column + row) % 2 == 0;
}

// The window's pixels, as a BMP's rows hold them (bottom row first, B, G, R, A).
std::vector<uint8_t> WindowAsBitmapRows() {
    std::vector<uint8_t> rgba(size_t(kGlWindowWidth) * kGlWindowHeight * 4);
    glReadPixels(0, 0, kGlWindowWidth, kGlWindowHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (size_t i = 0; i < rgba.size(); i += 4) std::swap(rgba[i], rgba[i + 2]);
    return rgba;
}

class SampleWorldPicture : public SampleWorldRenderPathTest {
protected:
    // Looks at the window at one shot frame (the picture the last frame presented, drawn with the camera
    // the frame left set).
    void LookAt(int frame) {
        SCOPED_TRACE("frame " + std::to_string(frame));
        const Story& s = STORY;
        const GameObject* player = PlayerSlots[0];
        ASSERT_NE(player, nullptr);
        GlWindowReadBackBuffer();
        int x, y;

        // The floor's squares beside the ramp, on both sides, short of the wall (whose glow tints the floor
        // in front of it): every centre in view is grey, and the light squares are all brighter than the
        // dark ones.
        int lightLeast = 255, darkMost = 0, lights = 0, darks = 0;
        for (float cx : {-9.0f, -7.0f, -5.0f, 5.0f, 7.0f, 9.0f})
            for (float cz = 1.0f; cz < s.rampEndZ - 2.0f; cz += 2.0f) {
                if (!OnScreen({cx, 0.0f, cz}, &x, &y)) continue;
                const GlWindowPixel p = GlWindowRead(x, y);
                EXPECT_TRUE(Grey(p)) << "floor (" << cx << ", " << cz << ") at " << x << "," << y << ": "
                                     << Describe(p);
                if (LightSquare(cx, cz)) {
                    lightLeast = std::min(lightLeast, p.g);
                    ++lights;
                } else {
                    darkMost = std::max(darkMost, p.g);
                    ++darks;
                }
            }
        EXPECT_GE(lights, 3) << "too little of the floor in view";
        EXPECT_GE(darks, 3) << "too little of the floor in view";
        EXPECT_GT(lightLeast, darkMost + 30) << "the checker's squares are not where the floor's texture puts them";

        // The wall behind the platform, to both sides of the character: blue.
        int wall = 0;
        for (float wx : {-9.0f, -7.0f, -5.0f, 5.0f, 7.0f, 9.0f})
            for (float wy : {s.platformHeight + 0.6f, s.wallHeight - 0.3f}) {
                if (!OnScreen({wx, wy, s.wallZ}, &x, &y)) continue;
                const GlWindowPixel p = GlWindowRead(x, y);
                EXPECT_TRUE(Blue(p)) << "wall (" << wx << ", " << wy << ") at " << x << "," << y << ": " << Describe(p);
                ++wall;
            }
        EXPECT_GE(wall, 6) << "too little of the wall in view";

        // Over the wall's top edge, the level's background: its blue.
        int sky = 0;
        for (float wx : {-9.0f, -5.0f, 5.0f, 9.0f}) {
            if (!OnScreen({wx, s.wallHeight + 2.0f, s.wallZ + 1.0f}, &x, &y)) continue;
            const GlWindowPixel p = GlWindowRead(x, y);
            EXPECT_TRUE(SkyBlue(p)) << "background over the wall (" << wx << ") at " << x << "," << y << ": "
                                 << Describe(p);
            ++sky;
        }
        EXPECT_GE(sky, 2) << "no background in view";

        // The character's body and head, where it stands.
        for (float up : {0.5f, 1.0f, 1.55f}) {
            const ZeVec3 at = {player->pos.x, player->pos.y + up, player->pos.z};
            ASSERT_TRUE(OnScreen(at, &x, &y)) << "the character is out of view";
            const GlWindowPixel p = GlWindowRead(x, y);
            EXPECT_TRUE(CharacterColour(p)) << "character +" << up << " at " << x << "," << y << ": " << Describe(p);
        }

        // The engine's screenshot of the frame is the window's picture.
        const std::string name = "shot" + std::to_string(frame) + ".bmp";
        ASSERT_EQ(ZeScreenShotFile(name.c_str()), 0);
        const std::string bmp = TempDir::Read(user.File(name));
        const std::vector<uint8_t> window = WindowAsBitmapRows();
        ASSERT_EQ(bmp.size(), 54 + window.size());
        int differing = 0;
        for (size_t i = 0; i < window.size(); i += 4) differing += std::memcmp(&bmp[54 + i], &window[i], 3) != 0;
        EXPECT_EQ(differing, 0) << "pixels of the screenshot that the window does not show";
        ++looked;
    }

    int looked = 0;
};

TEST_P(SampleWorldPicture, TheWalkShowsTheCheckerFloorTheLitWallAndTheCharacter) {
    const std::string pads = user.Write("pads.txt", WALK);
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame") return;
        HudHidden = 1;  // the panel off (as the development menu turns it off): the HUD covers none of the level
        for (int frame : SHOT_FRAMES)
            if (value == frame) LookAt(frame);
    };
    ReportCapture capture;
    GameRunOptions options = WindowRun(SHOT_FRAMES[1] + 1);
    options.currentLevel = LEVEL_C01_A;
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_EQ(looked, 2);
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
}

INSTANTIATE_TEST_SUITE_P(RenderPaths, SampleWorldPicture, kRenderPaths, RenderPathName);

// The window's box round a character's ground: the ground under its middle and reach units round it there,
// as the frame's camera puts them; false when part of it is off the window.
struct ScreenBox {
    int left = 0, top = 0, right = -1, bottom = -1;
};
bool GroundBox(const GameObject* character, float reach, int width, int height, ScreenBox* box) {
    *box = ScreenBox{width, height, -1, -1};
    for (const float dx : {-reach, reach})
        for (const float dz : {-reach, reach}) {
            const ZeVec3 ground = {character->pos.x + dx, character->groundY, character->pos.z + dz};
            int x, y;
            if (!WindowPoint(ground, &x, &y) || x < 0 || y < 0 || x >= width || y >= height) return false;
            box->left = std::min(box->left, x), box->right = std::max(box->right, x);
            box->top = std::min(box->top, y), box->bottom = std::max(box->bottom, y);
        }
    return true;
}

using SampleWorldBlobShadow = SampleWorldWindowTest<>;

// Chapter one's story level as it starts, the party standing on its floor: under each character lies its
// blob shadow, the floor round its feet darkened. Seen against the same frame drawn with the level's shadows
// at no strength: round the player's character's feet the floor shows through the shadow at between a quarter
// and a half of its brightness (the level's shadows are black at some five eighths strength), over more than
// a few hundred pixels of the window, and the shadow is wider than the character.
TEST_F(SampleWorldBlobShadow, ThePlayersCharacterStandsOnItsShadow) {
    constexpr int LOOK = 120, AFTER = 122;  // 2 s in, and the frame drawn after the shadows went
    constexpr int WIDTH = 1024, HEIGHT = 768;
    std::vector<uint32_t> shadowed, plain;
    ScreenBox feet, body;
    bool boxed = false;
    uint8_t alphaWas = 0;
    FlowRecorder recorder;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step != "Frame" || CurrentLevel != LEVEL_C01_A || !WorldInfo || !WorldInfo->levelInfo) return;
        HudHidden = 1;
        int width, height;
        if (value == LOOK) {
            GlWindowReadBackBuffer();
            shadowed = WindowPicture(&width, &height);
            const GameObject* player = PlayerSlots[0];
            boxed = player && GroundBox(player, 1.0f, width, height, &feet) &&
                    GroundBox(player, 0.4f, width, height, &body);
            alphaWas = WorldInfo->levelInfo->blobShadowAlpha;
            WorldInfo->levelInfo->blobShadowAlpha = 0;
        } else if (value == AFTER) {
            GlWindowReadBackBuffer();
            plain = WindowPicture(&width, &height);
            WorldInfo->levelInfo->blobShadowAlpha = alphaWas;
        }
    };
    ReportCapture capture;
    GameRunOptions options = WindowRun(AFTER + 1);
    options.currentLevel = LEVEL_C01_A;
    options.windowWidth = WIDTH;
    options.windowHeight = HEIGHT;
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    ASSERT_TRUE(boxed) << "the player's character's feet are not in view";
    ASSERT_EQ(shadowed.size(), size_t(WIDTH) * HEIGHT);
    ASSERT_EQ(plain.size(), shadowed.size());
    int shade = 0, beside = 0;
    for (int y = feet.top; y <= feet.bottom; ++y)
        for (int x = feet.left; x <= feet.right; ++x) {
            const size_t at = size_t(y) * WIDTH + x;
            const int lit = Brightest(plain[at]), under = Brightest(shadowed[at]);
            if (lit < 64 || under * 4 < lit || under * 2 > lit) continue;
            ++shade;
            beside += x < body.left || x > body.right;
        }
    EXPECT_GT(shade, 300) << "the floor round the feet is not darkened";
    EXPECT_GT(beside, 30) << "the shadow is no wider than the character";
}

}  // namespace
