// The game's screens over the sample world on the real window (run under Xvfb by ctest, each case in a
// process of its own; skipped without a display), looked at where the screens' own layout puts them: the
// story level's coin counter after a coin, the editors' mode chooser over the story level, the pieces of
// chapter one's model found, above its door in the hub and from the chapter pages' camera, and the award of
// chapter one's status screen.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include <cmath>
#include <cstdlib>

#include "actors/gameobject.h"
#include "engine/render/zetext.h"
#include "frontend/hub/hubmodels.h"
#include "frontend/hub/hubpages.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "frontend/menus/menu.h"
#include "frontend/status/status.h"
#include "frontend/status/statusstate.h"
#include "game/objects/obstacle.h"
#include "game/world/areainfo.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "game/world/worldinfo.h"
#include "picture_fixture.h"
#include "picture_points.h"
#include "platform/input/input_null.h"
#include "sampleworld/layout.h"
#include "support/editor_window.h"
#include "support/flowrecorder.h"
#include "support/gl_window_2d.h"

namespace {

constexpr int LEVEL_C01_A = 2;
constexpr uint32_t BLACK = 0x000000;

// A pixel the white text covers whole (its edges are blended), and one the game's picture shows white.
bool Covered(uint32_t p) { return (p >> 16 & 0xFF) >= 240 && (p >> 8 & 0xFF) >= 240 && (p & 0xFF) >= 240; }
bool NearWhite(uint32_t p) { return (p >> 16 & 0xFF) >= 225 && (p >> 8 & 0xFF) >= 225 && (p & 0xFF) >= 225; }

// Key codes of player 1's default map.
enum { KEY_W = 0x11, KEY_S = 0x1F, KEY_D = 0x20, KEY_O = 24, KEY_F9 = 67 };

std::string Hold(int from, int to, int key) {
    return std::to_string(from) + " key " + std::to_string(key) + " down\n" + std::to_string(to) + " key " +
           std::to_string(key) + " up\n";
}

// Where the hub draws a piece of a chapter's model this frame.
ZeVec3 PieceAt(const ChapterModel* model, int piece) {
    ZeMtx m{};
    HubChapterPieceMatrix(model, piece, &m);
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

class SampleWorldScreens : public SampleWorldWindowTest<> {
protected:
    // How far back toward chapter one's door (z) player 1 walks in the hub: short of the door's plane.
    static constexpr float kBackToDoor = HUB.chapterDoorZ + 2.0f;

    // Runs the hub for frames in a game with count of chapter one's pieces found, player 1 walking back
    // (holding S) from frame 20 while it stands in front of backTo (z), and calls look at every frame of the
    // hub (with its number) once its picture was presented.
    template <class Look>
    void RunHub(int count, int frames, float backTo, Look look) {
        FlowRecorder recorder;
        recorder.onStep = [&](const std::string& step, int value) {
            if (step == "StartLevel" && value == LEVEL_HUB) GameState.areas[0].piecesCollected = count;
            if (step != "Frame" || CurrentLevel != LEVEL_HUB) return;
            const GameObject* player = PlayerSlots[0];
            PlatInputNullKeySet(KEY_S, value >= 20 && player && player->pos.z > backTo);
            look(value);
        };
        ReportCapture capture;
        const std::string pads = user.Write("pads.txt", "");  // the key is set as the player walks
        GameRunOptions options = WindowRun(frames, "hub");
        options.padsFile = pads.c_str();
        ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
        EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    }

    // Runs the story level c01_a for frames with the pads script, calling look at every frame of the level
    // (with its number) once its picture was presented.
    template <class Look>
    void RunStoryLevel(int frames, const std::string& pads, Look look) {
        const std::string padsPath = user.Write("pads.txt", pads);
        FlowRecorder recorder;
        recorder.onStep = [&](const std::string& step, int value) {
            if (step == "Frame" && CurrentLevel == LEVEL_C01_A) look(value);
        };
        ReportCapture capture;
        GameRunOptions options = WindowRun(frames);
        options.currentLevel = LEVEL_C01_A;
        options.padsFile = padsPath.c_str();
        ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
        EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    }
};

// Player 1 walks forward through the first coin; once the coin panel shows in full, the counter's box holds
// its line (the coins' word and the count), drawn alone at the counter's place and size: every pixel the
// letters and digits cover is white in the game's picture, every pixel they leave shows the level, not white.
// Beside it the player's icon and hearts show where the HUD's layout puts them.
// The text is drawn at four times its size (the text layer's scale) so that the strokes fill whole pixels of
// the small window; so large, the pieces' and the coin target's lines reach into the counter's box, and the
// pixels they and their shadows cover are left out.
TEST_F(SampleWorldScreens, TheCoinCounterShowsItsDigitsAtItsPlace) {
    struct TextScale {
        TextScale() { ZeTextSetScale(4.0f); }
        ~TextScale() { ZeTextSetScale(1.0f); }
    } textScale;
    bool looked = false;
    int collected = 0, filled = 0, heartPixels = 0, edges = 0, dark = 0;
    int steady = 0, lastCount = -1;  // frames the count and its size have held, and the count
    RunStoryLevel(600, Hold(30, 300, KEY_W), [&](int) {
        const GameObject* player = PlayerSlots[0];
        if (looked || !player) return;
        // The coins come one after another: the counter is looked at once its count and size have held for a
        // few frames, so that the picture read back shows the line drawn now.
        const int count = int(player->control.collected);
        steady = count == lastCount && player->control.counterBump == 1.0f ? steady + 1 : 0;
        lastCount = count;
        if (count <= 0 || steady < 3 || HudCounters.coinPanel < 1.0f) return;
        looked = true;
        collected = int(player->control.collected);
        GlWindowReadBackBuffer();
        const std::vector<uint32_t> game = GlWindowPixels();
        const float x = HudCounterX(0), scale = HudCounterScale(player->control.counterBump);
        const std::string digits = std::to_string(collected);
        const std::vector<uint32_t> alone = GlWindow2DFrame(0xFF000000u, [&] {
            HudCounterPrint(HUD_TEXT_COINS, digits.c_str(), x, HUD_COUNTER_Y, scale, ZE_TEXT_LEFT, 128);
        });
        // What else the overlay draws over the box is left out: the pixels where the whole overlay drawn alone
        // differs from the counter's line drawn alone (both on grey: the shadows are black).
        const std::vector<uint32_t> overlay = GlWindow2DFrame(0xFF808080u, DrawOverlay);
        const std::vector<uint32_t> lineOnGrey = GlWindow2DFrame(0xFF808080u, [&] {
            HudCounterPrint(HUD_TEXT_COINS, digits.c_str(), x, HUD_COUNTER_Y, scale, ZE_TEXT_LEFT, 128);
        });
        const auto others = [&](int px, int py) {
            return GlWindowPixelAt(overlay, px, py) != GlWindowPixelAt(lineOnGrey, px, py);
        };
        ASSERT_NE(GameTextTable[HUD_TEXT_COINS], nullptr) << "the coins' word";
        const std::string line = std::string(GameTextTable[HUD_TEXT_COINS]) + " " + digits;
        const float width = ZeTextMeasure(line.c_str(), -1, scale, scale), height = ZeTextLineHeight(scale);
        const GlWindowBox box = GlWindowTextBox(x, HUD_COUNTER_Y, width, height);
        for (int py = box.top; py <= box.bottom; ++py)
            for (int px = box.left; px <= box.right; ++px) {
                const uint32_t drawn = GlWindowPixelAt(alone, px, py), shown = GlWindowPixelAt(game, px, py);
                if (others(px, py)) continue;
                if (Covered(drawn)) {
                    ++filled;
                    EXPECT_TRUE(NearWhite(shown))
                        << "the line's pixel at " << px << "," << py << ": " << std::hex << shown;
                } else if (drawn == BLACK) {
                    EXPECT_FALSE(NearWhite(shown)) << "no letter at " << px << "," << py << ": " << std::hex << shown;
                }
            }
        // The line's shadow: a pixel the strokes leave untouched, the shadow's offset right and down of a
        // covered one, is dark in the game's picture whatever the level shows there.
        const std::vector<uint32_t> plain = GlWindow2DFrame(0xFF000000u, [&] {
            ZeTextPrint(line.c_str(), x, HUD_COUNTER_Y, 0.0f, scale, scale, 0.0f, ZE_TEXT_LEFT, 255, 255, 255, 128);
        });
        const int d = int(HudShadowPixels());
        for (int py = box.top; py < box.bottom; ++py)
            for (int px = box.left; px < box.right; ++px) {
                if (!Covered(GlWindowPixelAt(plain, px, py)) || GlWindowPixelAt(plain, px + d, py + d) != BLACK ||
                    others(px + d, py + d))
                    continue;
                const uint32_t shown = GlWindowPixelAt(game, px + d, py + d);
                ++edges;
                dark += std::max({shown >> 16 & 0xFF, shown >> 8 & 0xFF, shown & 0xFF}) < 64;
            }

        // Beside the counter, player 1's icon at its place on the row, and the red of its hearts on their row
        // under it.
        const uint32_t icon = GlWindowPixelAt(game, GlWindowColumnOf(HudPlayerIconX(0)), GlWindowRowOf(HUD_COUNTER_Y));
        EXPECT_TRUE(ShowsIconOf(icon, PlayerSlots[0]->typeNumber)) << "player 1's icon: " << std::hex << icon;
        const auto red = [](uint32_t p) {
            return (p >> 16 & 0xFF) > (p >> 8 & 0xFF) + 80 && (p >> 16 & 0xFF) > (p & 0xFF) + 80;
        };
        for (int px = GlWindowColumnOf(HudPlayerIconX(0) - 0.2f); px <= GlWindowColumnOf(HudPlayerIconX(0) + 0.2f);
             ++px)
            heartPixels += red(GlWindowPixelAt(game, px, GlWindowRowOf(HUD_HEARTS_Y)));
    });
    ASSERT_TRUE(looked) << "no coin was counted";
    EXPECT_GT(filled, 5) << "the line of " << collected << " coins fills pixels";
    EXPECT_GT(dark, edges * 3 / 4) << "the line's shadow: " << dark << " of " << edges << " edge pixels dark";
    EXPECT_GT(heartPixels, 0) << "no heart on the hearts' row";
}

// F9 over the story level opens the mode chooser: its title bar, darker than the level beside it, and the
// focus outline on its first row lie where the toolkit's layout puts them; down moves the outline a row.
TEST_F(SampleWorldScreens, TheEditorsChooserDrawsOverTheStoryLevel) {
    EditorChooserLook before, after;
    RunStoryLevel(52, Hold(10, 11, KEY_F9) + Hold(40, 41, KEY_O), [&](int frame) {
        if (frame != 30 && frame != 50) return;
        GlWindowReadBackBuffer();
        (frame == 30 ? before : after) = EditorChooserLookNow();
    });
    ExpectChooserFocusMovedDown(before, after);
}

// A game with two of chapter one's three pieces found: player 1 walks back from the hub's start toward
// chapter one's door and stops short of it, the camera behind and above looking down past the player at the
// chapter's model beside the door. Where the hub draws each piece (turned about the door's middle, moved
// there, lifted and bobbing) the picture shows the first two pieces' colours, red and green, and not the
// third's blue.
TEST_F(SampleWorldScreens, TheHubShowsTheChapterModelsPiecesFound) {
    constexpr int SHOT = 150;
    bool looked = false;
    RunHub(2, SHOT + 1, kBackToDoor, [&](int frame) {
        if (frame != SHOT) return;
        looked = true;
        const ChapterModel* model = WorldInfo ? WorldInfo->chapterModels[0] : nullptr;
        ASSERT_TRUE(model && model->pieces && AreaTable[0].doorObject) << "chapter one has no model or no door";
        ASSERT_GE(model->pieceCount, 3);
        GlWindowReadBackBuffer();
        const auto red = [](GlWindowPixel p) { return p.r > p.g + 60 && p.r > p.b + 60; };
        const auto green = [](GlWindowPixel p) { return p.g > p.r + 60 && p.g > p.b + 60; };
        const auto blue = [](GlWindowPixel p) { return p.b > p.r + 60 && p.b > p.g + 60; };
        for (int i = 0; i < 3; ++i) {
            int x, y;
            ASSERT_TRUE(OnScreen(PieceAt(model, i), &x, &y)) << "piece " << i << " out of view";
            const GlWindowPixel p = GlWindowRead(x, y);
            const bool shown = i == 0 ? red(p) : i == 1 ? green(p) : !blue(p);
            EXPECT_TRUE(shown) << "piece " << i << " at " << x << "," << y << ": " << Describe(p);
        }
    });
    EXPECT_TRUE(looked) << "the hub did not run to the shot";
}

// Chapter one finished, all three pieces of its model found. Standing at the hub's start, and again walking
// back toward the chapter's door (while the door itself still stands below the camera's view of the player),
// the camera behind and above the player, the model floats beside the player and never between it and the
// camera: the picture shows the character's own colour down its middle, from its body to its head, where no
// piece's pure red, green or blue covers it.
TEST_F(SampleWorldScreens, TheChapterModelLeavesThePlayerInView) {
    constexpr int AT_START = 25;
    constexpr float WALKING_BACK = HUB.start.z - 1.5f;
    int looks = 0, walkingFrame = -1;
    RunHub(3, 150, kBackToDoor, [&](int frame) {
        const GameObject* player = PlayerSlots[0];
        ASSERT_NE(player, nullptr);
        if (walkingFrame < 0 && player->pos.z < WALKING_BACK) walkingFrame = frame;
        if (frame != AT_START && frame != walkingFrame) return;
        ++looks;
        GlWindowReadBackBuffer();
        // The character's orange red, lit: its green a fair share of its red (the red piece has little).
        const auto character = [](GlWindowPixel p) {
            return p.r > 150 && p.g * 100 > p.r * 22 && p.g * 20 < p.r * 13 && p.b < p.g;
        };
        for (float up : {0.5f, 1.0f, 1.55f}) {
            int x, y;
            ASSERT_TRUE(OnScreen({player->pos.x, player->pos.y + up, player->pos.z}, &x, &y))
                << "the character is out of view at frame " << frame;
            const GlWindowPixel p = GlWindowRead(x, y);
            EXPECT_TRUE(character(p)) << "frame " << frame << ": the character +" << up << " at " << x << "," << y
                                      << ": " << Describe(p);
        }
    });
    EXPECT_EQ(looks, 2) << "the hub did not run to both shots (walking back from frame " << walkingFrame << ")";
}

// The same game, player 1 walking right to chapter one's control door: its pages hold the game paused, and
// the chapter's area camera ("cam_1_1", looking at the model) frames the chapter. Once the chapter's entry
// page is up and the camera's blend is over, the picture shows the two found pieces from the page camera.
TEST_F(SampleWorldScreens, TheChapterPagesFrameTheModelFromTheAreaCamera) {
    constexpr int SETTLE = 40;  // frames of the entry page before the shot
    FlowRecorder recorder;
    int entry = -1, frame = 0;
    bool looked = false;
    recorder.onStep = [&](const std::string& step, int value) {
        if (step == "StartLevel" && value == LEVEL_HUB) GameState.areas[0].piecesCollected = 2;
        if (step != "Frame" || CurrentLevel != LEVEL_HUB) return;
        ++frame;
        const GameObject* player = PlayerSlots[0];
        PlatInputNullKeySet(KEY_D, player && GameMenuOpenId() == -1 && player->pos.x < HUB.controlDoor.x - 1.0f);
        if (entry < 0 && GameMenuOpenId() == HUB_PAGE_CHAPTER) entry = frame;
        if (looked || entry < 0 || frame != entry + SETTLE) return;
        looked = true;
        const ChapterModel* model = WorldInfo ? WorldInfo->chapterModels[0] : nullptr;
        ASSERT_TRUE(model && model->pieces && AreaTable[0].doorObject) << "chapter one has no model or no door";
        ASSERT_GE(model->pieceCount, 2);
        GlWindowReadBackBuffer();
        for (int i = 0; i < 2; ++i) {
            int x, y;
            ASSERT_TRUE(OnScreen(PieceAt(model, i), &x, &y)) << "piece " << i << " out of the page camera's view";
            const GlWindowPixel p = GlWindowRead(x, y);
            const bool shown = i == 0 ? p.r > p.g + 60 && p.r > p.b + 60 : p.g > p.r + 60 && p.g > p.b + 60;
            EXPECT_TRUE(shown) << "piece " << i << " at " << x << "," << y << ": " << Describe(p);
        }
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the key is set as the player gets to the door
    GameRunOptions options = WindowRun(600, "hub");
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_TRUE(looked) << "the chapter's entry page did not come up (first at frame " << entry << ")";
}

// Chapter one played to the status screen with its coin target reached: player 1 walks forward over the
// first coin, then back through the level's exit. On the status screen the award for the target flies in;
// once it has landed, the award object shows its gold where its place in the status level's scene puts it
// before the status camera.
TEST_F(SampleWorldScreens, TheStatusScreenShowsTheCoinTargetsAward) {
    constexpr int LEVEL_C01_STATUS = 6;
    FlowRecorder recorder;
    int landedFrames = 0, awardItems = 0;
    bool looked = false;
    recorder.onStep = [&](const std::string& step, int) {
        if (step != "Frame") return;
        const GameObject* player = PlayerSlots[0];
        const bool coinTaken = player && player->control.collected > 0;
        PlatInputNullKeySet(KEY_W, CurrentLevel == LEVEL_C01_A && player && !coinTaken);
        PlatInputNullKeySet(KEY_S, CurrentLevel == LEVEL_C01_A && coinTaken);
        const StatusScreen& status = StatusScreenRecord;
        const bool awardItem = status.active && status.items[status.currentItem] == STATUS_TARGET_AWARD;
        if (CurrentLevel != LEVEL_C01_STATUS || !awardItem) return;
        ++awardItems;
        if (status.shownAwards < 1 || ++landedFrames != 5) return;
        looked = true;
        ASSERT_GE(StatusAwardObjectCount, 1) << "the status level's scene has no award";
        const ZeMtx& m = StatusAwardObjects[0].matrix;
        int x, y;
        ASSERT_TRUE(OnScreen({m.m[3][0], m.m[3][1], m.m[3][2]}, &x, &y)) << "the award out of the camera's view";
        GlWindowReadBackBuffer();
        const GlWindowPixel p = GlWindowRead(x, y);
        EXPECT_TRUE(p.r > p.b + 60 && p.g > p.b + 40) << "the award at " << x << "," << y << ": " << Describe(p);
    };
    ReportCapture capture;
    const std::string pads = user.Write("pads.txt", "");  // the keys are set as the game gets to each place
    GameRunOptions options = WindowRun(2400);
    options.currentLevel = LEVEL_C01_A;
    options.padsFile = pads.c_str();
    ASSERT_EQ(RunGameHeadless(options), 0) << capture.All();
    EXPECT_FALSE(capture.Has("ZEERROR")) << capture.All();
    EXPECT_GT(awardItems, 0) << "the status screen gave no award";
    EXPECT_TRUE(looked) << "the award did not land";
}

}  // namespace
