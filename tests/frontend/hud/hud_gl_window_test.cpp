// The HUD drawn by the overlay through the OpenGL back end into the program's window (run under Xvfb by
// ctest; skipped without a display): player 1's coin counter in a paused story level is, pixel for pixel,
// the number printer's 1234 drawn alone at the counter's place; 1239 changes only the last digit's cell;
// with the coin panel faded out the counter's box shows the clear colour.
#include <gtest/gtest.h>

#include <vector>

#include "actors/gameobject.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/ze2d.h"
#include "engine/render/zetext.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "game/world/gameflow.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "game/world/worldinfo.h"
#include "platform/glyphs.h"
#include "support/capture.h"
#include "support/gl_window_2d.h"

namespace {

constexpr uint32_t kClear = 0xFF204060u;  // the clear colour, 0xAARRGGBB

class HudGl : public GlWindow2DSuite {
protected:
    void SetUp() override {
        GlWindow2DSuite::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        PlatGlyphForceBuiltin(1);
        GameFlowReset();
        LevelTableAreasFill();
        WorldsReset();
        GameStateNew(&GameState);
        player_.typeNumber = 0;
        player_.stateFlags = GOS_PLAYER;
        player_.controlPtr = &player_.control;
        player_.control.counterIcon = -1;
        player_.control.counterBump = 1.0f;
        PlayerSlots[0] = &player_;
        CurrentLevel = 2;
        CurrentLevelInfo = LevelInfoGet(2);
        CurrentArea = 0;
        CurrentAreaInfo = AreaInfoGet(0);
        GamePaused = 1;
        ScreenFade = -0.1f;
        HudModeStart();
    }
    void TearDown() override {
        PlayerSlots[0] = nullptr;
        PlatGlyphForceBuiltin(0);
        GlWindow2DSuite::TearDown();
    }

    GameObject player_{};
};

TEST_F(HudGl, TheCoinCounterIsTheNumberPrintersDigitsAtItsPlace) {
    const float x = HudCounterX(0), scale = HudCounterScale(1.0f);
    player_.control.collected = 1234;
    HudCounters.coinPanel = HudCounters.counterPanel = 1.0f;
    const std::vector<uint32_t> overlay = GlWindow2DFrame(kClear, DrawOverlay);
    const std::vector<uint32_t> alone =
        GlWindow2DFrame(kClear, [&] { HudNumberDraw(1234, x, HUD_COUNTER_Y, scale, ZE_TEXT_LEFT, 255, 255, 255, 128); });
    const float width = ZeTextMeasure("1234", -1, scale, scale), height = ZeTextLineHeight(scale);
    const GlWindowBox box = GlWindowTextBox(x, HUD_COUNTER_Y, width, height);
    ASSERT_GT(box.right - box.left, 4);
    int lit = 0;
    for (int py = box.top; py <= box.bottom; ++py)
        for (int px = box.left; px <= box.right; ++px) {
            ASSERT_EQ(GlWindowPixelAt(overlay, px, py), GlWindowPixelAt(alone, px, py)) << px << "," << py;
            lit += GlWindowPixelAt(alone, px, py) != (kClear & 0xFFFFFF);
        }
    EXPECT_GT(lit, 10) << "the digits light pixels";

    // 1239: only the last digit's cell differs.
    player_.control.collected = 1239;
    const std::vector<uint32_t> changed = GlWindow2DFrame(kClear, DrawOverlay);
    const int lastCell = GlWindowTextBox(x + ZeTextMeasure("1234", 3, scale, scale), HUD_COUNTER_Y, 0.0f, height).left;
    int differing = 0;
    for (int py = box.top; py <= box.bottom; ++py)
        for (int px = box.left; px <= box.right; ++px) {
            if (GlWindowPixelAt(changed, px, py) == GlWindowPixelAt(overlay, px, py)) continue;
            ++differing;
            EXPECT_GE(px, lastCell) << px << "," << py;
        }
    EXPECT_GT(differing, 0);

    // Faded out, the box shows the clear colour.
    HudCounters.coinPanel = 0.0f;
    const std::vector<uint32_t> faded = GlWindow2DFrame(kClear, DrawOverlay);
    for (int py = box.top; py <= box.bottom; ++py)
        for (int px = box.left; px <= box.right; ++px)
            ASSERT_EQ(GlWindowPixelAt(faded, px, py), kClear & 0xFFFFFF) << px << "," << py;
}

}  // namespace
