// The HUD's per-frame costs on the null device: 64 moving panel slots updated; the counters' step with the
// HUD's unpaused step; the overlay of the busiest HUD (two players with icons, hearts and coin counters,
// the pieces and the coin target, a message in its box, 64 slots in flight), without the queue's flush of
// what it queued; and a status frame (the coins item with both portraits), flush included. A frame's CPU side has 334 microseconds; the HUD and the overlay take about
// 21 of them, 6%; a status level draws little else.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "actors/chartypes.h"
#include "actors/gameobject.h"
#include "engine/core/zeconsole.h"
#include "engine/core/zemem.h"
#include "engine/render/d3dcalls.h"
#include "engine/render/d3dcore.h"
#include "engine/render/ze2d.h"
#include "engine/render/zemtl.h"
#include "engine/render/zerndr.h"
#include "engine/render/zetex.h"
#include "engine/render/zetext.h"
#include "engine/render/zeviewport.h"
#include "engine/scene/zegscn.h"
#include "engine/core/zehooks.h"
#include "engine/scene/zespecial.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "frontend/status/status.h"
#include "frontend/text/gametext.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "game/world/worldinfo.h"
#include "platform/backend.h"
#include "platform/d3d/d3d_null.h"
#include "platform/paths.h"
#include "support/capture.h"
#include "support/scene_files.h"

namespace {

constexpr int kBufferBytes = 1 << 20;

// The null device with the queue and the text font, a world whose slots hold the HUD's specials, both
// players in a story level of area 0, and the scene hook drawing specials as the game installs it.
struct HudWorld {
    HudWorld() {
        ZeConsoleEchoSet(0);
        PlatDataRootSet(dir.Path().c_str());
        PlatUserRootSet(dir.Path().c_str());
        PlatBackEndSelect(PLAT_D3D, "null");
        NullD3DResetScript();
        ZeD3DCoreInit();
        ZeViewportInit();
        ZeMtlInit();
        ZeTexInit();
        ZeRndrInit(0);
        ZeGobjInit();
        ZeFontInit(nullptr, nullptr);
        ZeHookIndex hooks{};
        hooks.scene.specialDraw = [](void* special, const ZeMtx* matrix) {
            ZeSpecialDraw(static_cast<const ZeSpecial*>(special), matrix);
        };
        ZeHooksInstall(hooks);
        GameFlowReset();
        GameServicesStartupReset();
        LevelTableAreasFill();
        WorldsReset();
        CharacterTypesContentInit();
        GameStateNew(&GameState);
        ZeGScnModuleReset(0);
        buffer = static_cast<uint8_t*>(ZE_ALLOC(kBufferBytes));
        uint8_t* top = buffer;
        FixtureScene s = FixtureSampleScene();
        s.texAnims.clear();
        for (const char* name : {"icon_140", "icon_141", "icon_200", "icon_201", "hud_heart", "hud_marker",
                                 "pickup_220", "pickup_228", "pickup_234"})
            s.specials.push_back({0, name});
        dir.Write("hud.gsc", WriteGsc(s).bytes);
        WorldInfo->scene = ZeGScnLoad(&top, buffer + kBufferBytes, "hud.gsc");
        SpecialSlotsLoad(WorldInfo, &top, buffer + kBufferBytes);
        for (int p = 0; p < 2; ++p) {
            players[p].typeNumber = static_cast<int16_t>(p);
            players[p].controlPtr = &players[p].control;
            players[p].stateFlags = GOS_PLAYER;
            players[p].maxHealth = 4;
            players[p].health = 3;
            players[p].control.collected = 12345u + static_cast<uint32_t>(p);
            players[p].control.counterIcon = 220;
            players[p].control.counterBump = 1.2f;
            PlayerSlots[p] = &players[p];
        }
        CurrentLevel = 2;
        CurrentLevelInfo = LevelInfoGet(2);
        CurrentArea = 0;
        CurrentAreaInfo = AreaInfoGet(0);
        ScreenFade = -0.1f;
        FrameTime = 1.0f / 60.0f;
        HudModeStart();
    }
    ~HudWorld() {
        HudModeStart();
        PlayerSlots[0] = PlayerSlots[1] = nullptr;
        for (const char*& text : GameTextTable) text = nullptr;
        ZeMtlClearBuckets();
        WorldsReset();
        ZeGScnFreeAll();
        ZE_FREE(buffer);
        ZeHooksReset();
        ZeRndr2DFlush();
        ZeTextFontRelease();
        ZeRndr2DReleaseBuffer();
        ZeRndrRelease();
        ZeTexReleaseAll();
        ZeD3DCoreRelease();
        PlatDataRootSet(nullptr);
        PlatUserRootSet(nullptr);
    }
    // 64 coins on their way from the middle of the screen to player 1's counter.
    static void FillSlots() {
        for (int i = 0; i < HUD_PANEL_SLOTS; ++i) {
            HudPanelSlot coin{};
            coin.kind = 220;
            coin.player = 0;
            coin.count = 10;
            coin.duration = 1e9f;  // never arrives while measured
            coin.action = -1;
            coin.source = HUDSLOT_SOURCE_COUNTER;
            coin.flags = HUDSLOT_EASE_IN | HUDSLOT_MOVE | HUDSLOT_DRAW_MOVE | HUDSLOT_DRAW_SCALE;
            coin.start = coin.drawStart = {0.01f * static_cast<float>(i), 0.0f, 1.0f};
            coin.end = {-0.6f, HUD_COUNTER_Y, 1.0f};
            coin.startScale = 0.004f;
            coin.endScale = 0.002f;
            coin.red = coin.green = coin.blue = 255;
            HudPanelSlotAdd(coin);
        }
    }
    // One overlay frame begun and flushed, so the queue and the 2D store start empty each time.
    static void OverlayFrame() {
        ZeRndrBeginFrame(1);
        DrawOverlay();
        ZeRndrEndFrame();
        NullD3DClearLog();
    }

    TempDir dir;
    uint8_t* buffer = nullptr;
    GameObject players[2]{};
};

void BM_HudPanelSlotsUpdate64(benchmark::State& state) {
    HudWorld world;
    HudWorld::FillSlots();
    for (auto _ : state) HudPanelSlotsUpdate();
    benchmark::DoNotOptimize(HudPanelSlots()[0].current);
}
BENCHMARK(BM_HudPanelSlotsUpdate64);

void BM_HudCountersAndUpdate(benchmark::State& state) {
    HudWorld world;
    const uint32_t saved = AreaTable[0].storyCoinTarget;
    AreaTable[0].storyCoinTarget = 1000000;
    GameTextTable[601] = "A hint in the message box";
    ShowMessageText(601, 0);
    for (auto _ : state) {
        HudCountersUpdate();
        HudUpdate();
    }
    AreaTable[0].storyCoinTarget = saved;
    benchmark::DoNotOptimize(HudCounters.counterPanel);
}
BENCHMARK(BM_HudCountersAndUpdate);

void BM_DrawOverlayBusiestHud(benchmark::State& state) {
    HudWorld world;
    const uint32_t saved = AreaTable[0].storyCoinTarget;
    AreaTable[0].storyCoinTarget = 1000000;
    GameTextTable[601] = "A hint in the message box, long enough to wrap onto a second line of the box";
    ShowMessageText(601, 0);
    HudMessagesStep(1.0f);
    HudCounters.counterPanel = HudCounters.coinPanel = HudCounters.targetPanel = 1.0f;
    HudCounters.piecesFound = 3;
    HudWorld::FillSlots();
    HudWorld::OverlayFrame();  // the font's glyphs in the atlas before measuring
    // The overlay's own work: the queue's flush of what it queued is the render tier's, left out.
    for (auto _ : state) {
        state.PauseTiming();
        ZeRndrBeginFrame(1);
        state.ResumeTiming();
        DrawOverlay();
        state.PauseTiming();
        ZeRndrEndFrame();
        NullD3DClearLog();
        state.ResumeTiming();
    }
    AreaTable[0].storyCoinTarget = saved;
}
BENCHMARK(BM_DrawOverlayBusiestHud)->Unit(benchmark::kMicrosecond);

void BM_StatusFrameCoins(benchmark::State& state) {
    HudWorld world;
    CurrentLevel = LEVEL_STATUS;
    CurrentLevelInfo = LevelInfoGet(LEVEL_STATUS);
    GameState.areas[1].completed = 1;
    GameTextTable[852] = "Coins";
    StatusScreenReset(1, 0);
    StatusScreen& s = StatusScreenRecord;
    while (s.items[s.currentItem] != STATUS_COINS && s.items[s.currentItem] != STATUS_END) StatusScreenAdvance(&s);
    // A first frame outside the measurement: the font's glyphs into the atlas.
    auto frame = [&s] {
        // The counting step with coins left, then the drawing: a status frame's own work.
        s.phase = 2;
        s.coins[0] = s.coins[1] = 1000000;
        StatusScreenUpdate();
        ZeRndrBeginFrame(1);
        StatusScreenDraw();
        ZeRndrEndFrame();
        NullD3DClearLog();
    };
    frame();
    // Every digit in the atlas before measuring: the coin total grows through them.
    ZeRndrBeginFrame(1);
    ZeTextPrint("0123456789", 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0, 255, 255, 255, 128);
    ZeRndrEndFrame();
    for (auto _ : state) frame();
}
BENCHMARK(BM_StatusFrameCoins)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
