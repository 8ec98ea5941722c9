// The titles level's logo (see titles.h).
#include "game/levels/titles.h"

#include "engine/core/zeflow.h"
#include "engine/core/zemath.h"
#include "engine/render/zerndr.h"
#include "frontend/menus/menu.h"
#include "game/levels/storyhelpers.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"

// Init captures the logo's resting matrix and start point, update moves the fade, and render
// builds the drawn matrix and alpha from them. Init must run first; without a valid special the
// other two do nothing.
TitleLogoState TitleLogo;

namespace {

constexpr float kSlideSeconds = 3.0f;
constexpr float kFadeRate = 2.0f;
constexpr int kQuarterTurn = 16384;

}  // namespace

float TitleFadeStep(float fade, int menu, float frameTime) {
    const float target = menu == -1 || menu == 0 || menu == 1 || menu == 4 ? 1.0f : 0.0f;
    const float step = kFadeRate * frameTime;
    // Clamping lands exactly on the target: 0.01 less a step of 0.03 gives 0.0, which lets the
    // render skip the draw.
    if (fade > target) return fade - step < target ? target : fade - step;
    if (fade < target) return fade + step > target ? target : fade + step;
    return fade;
}

ZeMtx TitleLogoMatrix(float t) {
    ZeMtx m = TitleLogo.matrix;
    if (t < kSlideSeconds) {
        // The quarter sine starts fast and settles gently: at 1.5 seconds the logo has covered
        // about 71% of the way.
        const float s = ZeSin(static_cast<ZeAngle>(t / kSlideSeconds * kQuarterTurn));
        const ZeVec3& from = TitleLogo.start;
        m.m[3][0] = from.x + (m.m[3][0] - from.x) * s;
        m.m[3][1] = from.y + (m.m[3][1] - from.y) * s;
        m.m[3][2] = from.z + (m.m[3][2] - from.z) * s;
    }
    return m;
}

float TitleLogoAlpha(float fade, float sceneFade) {
    // Fade 1.0 gives sine 0 and full alpha, 0.0 gives sine 1 and none, and 0.5 gives only about
    // 0.29.
    return (1.0f - ZeSin(static_cast<ZeAngle>(fade * kQuarterTurn + kQuarterTurn))) * sceneFade;
}

void TitleLevelInit() {
    TitleLogo = TitleLogoState{};
    TitleLogo.fade = 1.0f;
    if (!SpecialFind("title", &TitleLogo.special)) return;
    if (const ZeMtx* matrix = ZeSpecialMatrix(&TitleLogo.special)) TitleLogo.matrix = *matrix;
    ZeSpecialSetVisible(&TitleLogo.special, 0);
    // Only height and depth slide, as x equals the resting x.
    TitleLogo.start = ZeVec3{TitleLogo.matrix.m[3][0], 0.0f, TitleLogo.matrix.m[3][2] - 0.5f};
}

void TitleLevelUpdate() {
    if (!ZeSpecialValid(&TitleLogo.special)) return;
    TitleLogo.fade = TitleFadeStep(TitleLogo.fade, GameMenuOpenId(), FrameTime);
}

void TitleLevelRender() {
    if (!ZeSpecialValid(&TitleLogo.special) || !(TitleLogo.fade > 0.0f)) return;
    TitleLogo.drawn = TitleLogoMatrix(PlayTimers[0].time);
    ZeSpecialDrawAlpha(&TitleLogo.special, &TitleLogo.drawn, TitleLogoAlpha(TitleLogo.fade, MenuSceneFade()));
    ZeFlowNote("TitleLogoDraw");
}
