// A level's background colours on the real window (run under Xvfb by ctest; skipped without a display):
// a level whose settings block sets the background's top and bottom colours is loaded, and the frame the
// world draws while faded out (its clear with the level's clear colours) shows them in the top and bottom
// rows of the picture read back, within the drift's 16 above them.
#include <gtest/gtest.h>

#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "engine/render/zeviewport.h"
#include "game/loop/main.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levels.h"
#include "platform/backend.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/gl_window.h"
#include "support/level_folder.h"

namespace {

bool Within(GlWindowPixel p, const uint8_t base[3]) {
    const int got[3] = {p.r, p.g, p.b};
    for (int c = 0; c < 3; ++c)
        if (got[c] < base[c] - 2 || got[c] > base[c] + 16 + 2) return false;
    return true;
}

TEST(LevelClearGlWindow, TheLevelsBackgroundColoursFillTheTopAndBottomRows) {
    if (!PlatDisplayPresent()) GTEST_SKIP() << "no display";
    PlatHeadlessSet(0);
    HWND window = nullptr;
    ASSERT_NO_FATAL_FAILURE(GlWindowOpen(true, &window));
    TempDir dir;
    PlatDataRootSet(dir.Path().c_str());
    PlatUserRootSet(dir.Path().c_str());
    ZeViewportInit();
    ZeMtlInit();
    ZeTexInit();
    ZeRndrInit(0);
    GameFlowReset();
    WorldsReset();
    ASSERT_EQ(LevelTableAreasFill(), 1);
    const uint8_t top[3] = {200, 40, 20}, bottom[3] = {20, 90, 190};
    ASSERT_FALSE(LevelFolderWrite(dir.Path(), LevelFolderTypical("chapter01", "c01_a", top, bottom)).empty());
    WorldSetLevel(&WorldA, 2);
    LoadLevel(&WorldA);
    ASSERT_EQ(WorldA.loaded, 1);
    WorldInfo = &WorldA;
    ClearColourDriftReset();
    FrameTime = 0.5f;
    for (int frame = 0; frame < 3; ++frame) {
        ClearColourDriftUpdate();
        ClearColoursRefresh();
        WorldFade = 0.0f;
        WorldFadeTarget = 0.0f;
        GameRenderFaded();
        ASSERT_EQ(ZeRndrPresentFrame(1), 1);
        GlWindowReadBackBuffer();
        for (int x : {10, kGlWindowWidth / 2, kGlWindowWidth - 10}) {
            const GlWindowPixel high = GlWindowRead(x, 0), low = GlWindowRead(x, kGlWindowHeight - 1);
            EXPECT_TRUE(Within(high, top)) << frame << ": " << high.r << "," << high.g << "," << high.b;
            EXPECT_TRUE(Within(low, bottom)) << frame << ": " << low.r << "," << low.g << "," << low.b;
        }
    }
    WorldRelease(&WorldA);
    WorldFree(&WorldA, -1);
    ZeRndrRelease();
    ZeMtlInit();
    ZeTexReleaseAll();
    ZeD3DCoreRelease();
    PlatWindowShutdown();
    PlatDataRootSet(nullptr);
    PlatUserRootSet(nullptr);
}

}  // namespace
