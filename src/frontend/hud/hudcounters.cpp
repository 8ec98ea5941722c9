// The HUD's counters: each mode's start, the per-frame fades of the counter panels and bumps, the coin
// target, the blink byte, the HUD's step of unpaused frames (the message clock, the countdown's bump) and
// the countdown number; the race panel and the marker texts.
#include <cstdio>

#include "engine/core/zeerror.h"
#include "engine/core/zeflow.h"
#include "engine/core/zemath.h"
#include "engine/render/zecamera.h"
#include "engine/render/zetext.h"
#include "frontend/hub/hub.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "frontend/menus/titlemenus.h"
#include "frontend/status/status.h"
#include "actors/gameobject.h"
#include "game/camera/gamecamera.h"
#include "game/cutscene/cut.h"
#include "game/levels/race.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/levelinfo.h"

HudCounterState HudCounters;
uint8_t HudBlinkByte;
float HudCountdownScale = 1.0f;
int32_t HudCountdownFlag;

namespace {

constexpr float COUNTER_X = 0.6f;  // each player's coin counter, left and right of the centre
constexpr float COUNTDOWN_BUMP = 1.25f;
constexpr int HUB_STATE_PAGE = 5;  // the hub state in which the counters stay hidden

// The number drawn last; -1 makes the next countdown number count as new.
int s_countdownShown = -1;

ZeVec3 s_markerPoints[HUD_MARKER_TEXTS];
int s_markerCount;
// The frame the stored points belong to. HudMarkerText and HudMarkerTextsDraw both compare it with
// ModeFrameCount, so points from an earlier frame are never drawn.
int s_markerFrame = -1;
int s_markerReportedLevel = -1;

// Moves value toward target by step, stopping on it.
void Toward(float& value, float target, float step) {
    // The clamp keeps a long frame from overshooting, so the value settles exactly on the target
    // instead of swinging about it.
    if (value < target) value = value + step > target ? target : value + step;
    else if (value > target) value = value - step < target ? target : value - step;
}

GameObject* PlayerCharacter(int player) { return PlayerSlots[player]; }

}  // namespace

// 0 means that there is no coin target, as in the bonus area or without area data;
// HudCountersUpdate then skips the coin sum.
uint32_t HudCoinTarget() {
    const AreaInfo* area = AreaInfoGet(CurrentArea);
    if (!area || CurrentArea == AREA_BONUS) return 0;
    return FreePlay ? area->freePlayCoinTarget : area->storyCoinTarget;
}

int HudCountsToTotal() { return CurrentArea == AREA_HUB || LevelIsStatus(CurrentLevel); }

float HudCounterX(int player) {
    // The status test comes first, so a status level in the hub's area still uses the status
    // screen's place. There and in the hub both players get the same x.
    if (LevelIsStatus(CurrentLevel)) return STATUS_COIN_TOTAL_X;
    if (CurrentArea == AREA_HUB) return 0.0f;
    return player == 1 ? COUNTER_X : -COUNTER_X;
}

// A bump of 1 prints the plain size.
float HudCounterScale(float bump) { return HUD_FIGURE_SCALE * (1.0f + 0.3f * (bump - 1.0f)); }

int HudFoundPieces() { return HudCounters.piecesFound; }
int HudTargetReached() { return HudCounters.targetReached; }

// Clears the panels, show timers and bumps at each mode start, so that nothing half faded carries
// over. The area's own counts are treated apart, below.
void HudModeStart() {
    HudPanelSlotsFlush();
    HudCounterState& c = HudCounters;
    c.counterPanel = c.coinPanel = c.targetPanel = c.thirdPanel = 0.0f;
    c.coinShow = c.targetShow = c.thirdShow = 0.0f;
    c.pieceBump = c.hubBump = 1.0f;
    for (int player = 0; player < 2; ++player)
        if (GameObject* character = PlayerCharacter(player)) character->control.counterBump = 1.0f;
    // Pieces found, coin total and target reached last as long as the area stays the same, so a
    // move between levels of one area keeps them.
    if (CurrentArea != c.lastArea) {
        c.piecesFound = 0;
        c.targetReached = 0;
        c.coinTotal = 0;
        c.lastArea = CurrentArea;
    }
    HudCountdownScale = 1.0f;
    s_countdownShown = -1;
    HudMarkerTextsReset();
}

void HudUpdate() {
    HudMessagesStep(FrameTime);
    Toward(HudCountdownScale, 1.0f, FrameTime);
}

// Eases each panel toward 1 or 0 by the frame time, so a full fade takes one second, and each bump
// back to 1 at its own faster rate. Then it sums the players' coins against the target. In levels
// with neither the HUD nor the status flag, only the race fades and the blink byte are updated.
void HudCountersUpdate() {
    // The race panel's fades run every frame, ahead of the gate, so that their first step can zero them.
    RaceHudFadeUpdate();
    HudBlinkByte = GameBlinkFlag ? 255 : 0;
    const uint32_t flags = CurrentLevelInfo ? CurrentLevelInfo->flags : 0u;
    if (!(flags & (LEVELF_HUD | LEVELF_STATUS))) return;
    const float dt = FrameTime;
    HudCounterState& c = HudCounters;
    // The fades store exactly -0.1 when the screen is clear.
    const bool clear = ScreenFade == -0.1f && !CutScenePlaying();
    const bool newGame = NewGameFlags[0] || NewGameFlags[1];
    const bool hubPage = CurrentArea == AREA_HUB && HubState == HUB_STATE_PAGE;
    const uint32_t target = HudCoinTarget();

    Toward(c.counterPanel, clear && !newGame && !hubPage ? 1.0f : 0.0f, dt);
    Toward(c.coinPanel, clear && (GamePaused || c.coinShow > 0.0f) ? 1.0f : 0.0f, dt);
    Toward(c.pieceBump, 1.0f, 5.0f * dt);
    Toward(c.targetPanel, clear && (GamePaused || c.targetShow > 0.0f || c.targetReached) ? 1.0f : 0.0f, dt);
    if (target > 0)
        for (int player = 0; player < 2; ++player)
            if (GameObject* character = PlayerCharacter(player)) Toward(character->control.counterBump, 1.0f, 3.0f * dt);
    Toward(c.thirdPanel, clear && (GamePaused || c.thirdShow > 0.0f) ? 1.0f : 0.0f, dt);
    Toward(c.hubBump, 1.0f, 3.0f * dt);
    // The timers run on below zero, which does no harm as the panels only test for more than 0.
    // They are lowered after the panels have read them, so a newly set timer counts in full for
    // this frame.
    for (float* timer : {&c.coinShow, &c.targetShow, &c.thirdShow}) *timer -= dt;

    // Reaching the target latches: the sum is then no longer taken, and coinTotal keeps its value
    // until HudModeStart sees another area.
    if (target > 0 && !c.targetReached) {
        // Summed in 64 bits, so two large counts cannot overflow before the total is held at
        // INT32_MAX.
        int64_t total = 0;
        for (int player = 0; player < 2; ++player)
            if (const GameObject* character = PlayerCharacter(player)) total += character->control.collected;
        c.coinTotal = total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
        if (total >= target) c.targetReached = 1;
    }
}

// --- Countdown, race panel, marker texts ---

void HudCountdownDraw(int seconds, int highlight, int reset) {
    ZeFlowNote("HudCountdownDraw", seconds);
    if (reset) {
        s_countdownShown = -1;
        return;
    }
    if (seconds != s_countdownShown) {
        s_countdownShown = seconds;
        HudCountdownScale = COUNTDOWN_BUMP;
    }
    const bool green = highlight || HudCountdownFlag;
    HudNumberDraw(seconds, 0.0f, 0.7f, 0.8f * HudCountdownScale, 0, green ? 0 : 255, 255, green ? 0 : 255, 128);
}

void HudRacePanelDraw(int stage, float fade) {
    ZeFlowNote("HudRacePanelDraw", stage);
    // The lap of the three a full line high, as the other counters, with the word of what it counts.
    char figure[16];
    // The longest int takes 11 characters, so with "/3" and the end mark 14 of the 16 are used.
    std::snprintf(figure, sizeof figure, "%i/3", stage);
    HudCounterPrint(HUD_TEXT_LAP, figure, HUD_LAP_RIGHT_X, HUD_PIECES_Y, HUD_FIGURE_SCALE, ZE_TEXT_RIGHT,
                    static_cast<int>(fade * 128.0f));
}

void HudMarkerTextsReset() { s_markerCount = 0; }

// Only stores the point; HudMarkerTextsDraw prints it later in the same frame. The first call of a
// new frame empties the list, so a marker must be asked for again every frame it is to show.
void HudMarkerText(const float* position) {
    if (!position) return;
    if (s_markerFrame != ModeFrameCount) {
        s_markerFrame = ModeFrameCount;
        s_markerCount = 0;
    }
    if (s_markerCount >= HUD_MARKER_TEXTS) {
        // Warns once, not on every frame, until another level overflows the list.
        if (s_markerReportedLevel != CurrentLevel) {
            s_markerReportedLevel = CurrentLevel;
            ZE_WARNING("HudMarkerText - more than %d marker texts in a frame; the rest are not drawn", HUD_MARKER_TEXTS);
        }
        return;
    }
    s_markerPoints[s_markerCount++] = {position[0], position[1], position[2]};
}

int HudGameViewProjection(ZeMtx* out) {
    if (!GameCamera) return 0;
    const ZeCamera& camera = GameCamera->engine;
    ZeMtx view, projection;
    // The camera's matrix places it in the world; its inverse takes world points into view space.
    // A matrix that cannot be inverted gives 0, and out is left unwritten.
    if (!ZeMtxInvert(&view, &camera.matrix)) return 0;
    ZeCameraPerspective(&projection, camera.fov, camera.aspect, camera.nearPlane, camera.farPlane);
    // View first, then projection: HudProjectPoint applies the product to a world point in one
    // step.
    ZeMtxMul(out, &view, &projection);
    return 1;
}

int HudProjectPoint(const ZeMtx& viewProjection, const ZeVec3& world, float* x, float* y) {
    const ZeVec4 point{world.x, world.y, world.z, 1.0f};
    ZeVec4 clip;
    ZeVec4MtxTransform(&clip, &point, &viewProjection);
    // Rejects points behind the camera or level with it, and keeps the division below from
    // dividing by zero. x and y are then left unset, so callers must test the result. A point
    // beyond the screen's edges still returns 1.
    if (clip.w <= 0.0f) return 0;
    *x = clip.x / clip.w;
    *y = clip.y / clip.w;
    return 1;
}

void HudMarkerTextsDraw() {
    ZeMtx viewProjection;
    // The matrix is built once for all the markers, and only when this frame has stored some.
    if (s_markerFrame != ModeFrameCount || s_markerCount == 0 || !HudGameViewProjection(&viewProjection)) return;
    for (int i = 0; i < s_markerCount; ++i) {
        float x, y;
        if (HudProjectPoint(viewProjection, s_markerPoints[i], &x, &y))
            ZeTextPrint("#", x, y, 0.0f, 0.4f, 0.4f, 0.0f, 0, 255, 255, 255, 128);
    }
}

int HudWorldToScreen(const ZeVec3& world, float* x, float* y) {
    ZeMtx viewProjection;
    return HudGameViewProjection(&viewProjection) && HudProjectPoint(viewProjection, world, x, y);
}
