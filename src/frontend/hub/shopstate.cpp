/*
 * Holds the records that the shop's selector and pages share, and the steps they have in common.
 * ShopTransitionStart sets the time left, ShopEase turns it into a curve from 0 to 1, and
 * ShopPageSlideStep makes the page's slide from that curve. Nothing here counts Shop.transition
 * down, and an opening page settles only once it has reached zero.
 */
#include "frontend/hub/shopstate.h"

#include "engine/core/zemath.h"
#include "engine/render/zetext.h"
#include "frontend/audio/audio.h"
#include "frontend/text/gametext.h"
#include "game/camera/gamecamera.h"

ShopState Shop;
ShopSection ShopSections[SHOP_SECTIONS];
ShopItem ShopHintItems[SHOP_HINT_COUNT];
ShopItem ShopCharacterItems[SHOP_CODE_LIST_SIZE];
ShopItem ShopExtraItems[SHOP_EXTRAS_COUNT];
int32_t ShopCharacterItemCount;
const char* ShopCodeList[SHOP_CODE_LIST_SIZE];
int32_t ShopCodeCount;

namespace {

// Content: the sections' title texts, and where the title stands.
constexpr int SECTION_TEXTS[SHOP_SECTIONS] = {649, 662, 663, 658};
constexpr float TITLE_Y = 0.6f, TITLE_SCALE = 1.0f;
constexpr float PAGE_RETURN_BLEND = 0.5f;

}  // namespace

float ShopEase() {
    float p = 1.0f - Shop.transition / SHOP_TRANSITION;
    p = p < 0.0f ? 0.0f : p > 1.0f ? 1.0f : p;
    // The angle runs from 16384 to 49152, a quarter turn to three quarters, so the sine falls from
    // 1 to -1 and e rises from 0 to 1, slow at both ends. With 0.0625 s left, e is 0.5.
    const float e = (1.0f - ZeSin(static_cast<int>(p * 32768.0f) + 16384)) * 0.5f;
    return e < 0.0f ? 0.0f : e > 1.0f ? 1.0f : e;
}

void ShopTransitionStart() { Shop.transition = SHOP_TRANSITION; }

void ShopPageSlideStep() {
    if (Shop.pageEntering && Shop.transition <= 0.0f) Shop.pageEntering = 0;
    if (Shop.pageEntering) Shop.pageSlide = ShopEase();
    else if (Shop.leaving) Shop.pageSlide = 1.0f - ShopEase();
    else Shop.pageSlide = 1.0f;
}

int ShopPageLeave() {
    Shop.leaving = 0;
    Shop.pageEntering = 0;
    Shop.previousSection = 0;
    // Only the three item pages keep a selection; the code page, section 3, would index past the
    // array.
    if (Shop.page >= 0 && Shop.page < 3) Shop.selection[Shop.page] = 0;
    ShopTransitionStart();
    GameCameraBlend(GameCamera, PAGE_RETURN_BLEND, 0.0f);
    Shop.alpha = 0.0f;
    Shop.answerText = -1;
    Shop.answerTimer = 0.0f;
    return SHOP_BACK;
}

const char* ShopText(int id) { return id >= 0 && id < GAME_TEXT_COUNT ? GameTextTable[id] : nullptr; }

void ShopTitleDraw() {
    // While the selector runs, its own section gives the title; that is -1 as the icons slide out,
    // and nothing is printed.
    const int section = Shop.page >= 0 ? Shop.page : Shop.section;
    if (section < 0 || section >= SHOP_SECTIONS) return;
    const char* title = ShopText(SECTION_TEXTS[section]);
    if (!title) title = ShopSections[section].title;
    ZeTextPrint(title, 0.0f, TITLE_Y, 1.0f, TITLE_SCALE, TITLE_SCALE, 0.0f, 0, 255, 255, 255,
                static_cast<int>(Shop.alpha * 128.0f));
}

void ShopSound(const char* name) { PlaySfxByName(name, Shop.hasCamera ? &Shop.camera.m[3][0] : nullptr); }
