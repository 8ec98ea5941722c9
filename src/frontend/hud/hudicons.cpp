// The HUD's icons: the icon scene, icon frames with a character's icon in them, the health hearts, the
// wobbling marker, the icon rows and the number printer.
#include <cmath>
#include <cstdio>

#include "actors/chartypes.h"
#include "actors/gameobject.h"
#include "engine/core/zeerror.h"
#include "engine/core/zefile.h"
#include "engine/core/zeflow.h"
#include "engine/core/zemem.h"
#include "engine/core/zemissing.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zetext.h"
#include "engine/scene/zegscn.h"
#include "engine/scene/zespecial.h"
#include "engine/scene/zespecial2d.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "game/world/gameservices.h"

const char* const GameIconList[] = {"stuff\\icons.gsc", nullptr};

namespace {

constexpr float ICON_BACK_DEPTH = 1.001f;  // the frame lies just behind the character's icon
constexpr float ICON_FRONT_DEPTH = 1.0f;
// A boss's row, centred, spans at most this much of the screen's width (2) between its end hearts.
constexpr float BOSS_HEARTS_SPAN = 1.5f;

// The icon scene: loaded once at start-up, kept for the run; its specials by icon number.
ZeGScn* s_iconScene;
uint8_t* s_iconBlock;
float s_iconSceneScale = 1.0f;
ZeSpecial s_iconSpecials[HUD_ICON_NUMBERS];
int s_fromIconScene;  // the one-shot switch

// The special of an icon number: the icon scene's (with the switch) or the world's numbered slot; null
// for a number outside the slots or an empty one.
const ZeSpecial* IconSpecial(int number, int fromIconScene) {
    if (number < 0 || number >= HUD_ICON_NUMBERS) return nullptr;
    if (fromIconScene) return s_iconSpecials[number].scene ? &s_iconSpecials[number] : nullptr;
    return GameSpecialSlot(number);
}

}  // namespace

void IconName(int number, char* out, int size) { std::snprintf(out, static_cast<size_t>(size), "icon_%d", number); }

void IconSetRelease() {
    if (s_iconScene) ZeGScnFree(s_iconScene);
    if (s_iconBlock) ZE_FREE(s_iconBlock);
    s_iconScene = nullptr;
    s_iconBlock = nullptr;
    for (ZeSpecial& special : s_iconSpecials) special = ZeSpecial{};
    s_iconSceneScale = 1.0f;
    s_fromIconScene = 0;
}

void IconSetLoad(const char* const* icons, int, float scale) {
    IconSetRelease();
    const char* name = icons ? icons[0] : nullptr;
    if (!name || !ZeMissingFileReport("IconSetLoad", name, ZE_MISSING_WARNING)) return;
    const ZeFileHandle file = ZeFileOpen(name, ZE_FILE_READ);
    const int size = file ? ZeFileSize(file) : 0;
    if (file) ZeFileClose(file);
    // The scene's records are carved after its image: twice the image and a margin hold them.
    const int64_t blockSize = static_cast<int64_t>(size) * 2 + 65536;
    if (size <= 0 || blockSize > 0x7FFFFFFF) {
        ZE_ERROR("IconSetLoad - \"%s\" is empty or too large", name);
        return;
    }
    s_iconBlock = static_cast<uint8_t*>(ZE_ALLOC(static_cast<int>(blockSize)));
    if (!s_iconBlock) return;
    uint8_t* cursor = s_iconBlock;
    s_iconScene = ZeGScnLoadScene(&cursor, s_iconBlock + blockSize, name);
    if (!s_iconScene) {
        ZE_ERROR("IconSetLoad - the icon scene \"%s\" did not load; icons from it draw nothing", name);
        ZE_FREE(s_iconBlock);
        s_iconBlock = nullptr;
        return;
    }
    for (int n = 0; n < HUD_ICON_NUMBERS; ++n) {
        char special[16];
        IconName(n, special, sizeof special);
        ZeSpecialFind(s_iconScene, &s_iconSpecials[n], special, 0);
    }
    s_iconSceneScale = scale;
}

void IconDrawFromIconScene() { s_fromIconScene = 1; }

void IconDraw(int type, float x, float y, float depth, float scale, int background, float characterAlpha,
              float backgroundAlpha, int withCharacter) {
    const int fromScene = s_fromIconScene;
    s_fromIconScene = 0;
    // Icon specials are 100 units across: scale 0.002 at depth 1.16 spans 0.17 of the screen.
    const float size = scale * (fromScene ? s_iconSceneScale : 1.0f);
    if (const ZeSpecial* back = IconSpecial(background, fromScene))
        StatusPortraitDraw(x, y, depth + ICON_BACK_DEPTH, size, size, size, 0, 0, 0, back, ZE_SPECIAL2D_PLAIN,
                           backgroundAlpha);
    if (!withCharacter) return;
    int number = -1;
    if (type == -1) number = HUD_ICON_LOCKED;
    else if (type >= 0 && type < CHARACTER_TYPE_COUNT) number = CharacterTypeExtraOf(type)->iconNumber;
    if (const ZeSpecial* icon = IconSpecial(number, fromScene))
        StatusPortraitDraw(x, y, depth + ICON_FRONT_DEPTH, size, size, size, 0, 0, 0, icon, ZE_SPECIAL2D_PLAIN,
                           characterAlpha);
}

float HudShadowPixels() {
    return ZeScreenHeight > 0 ? std::fmax(1.0f, std::round(static_cast<float>(ZeScreenHeight) / 480.0f)) : 1.0f;
}

ZeTextBox HudShadowedPrint(const char* text, float x, float y, float scale, int flags, int red, int green, int blue,
                           int alpha) {
    // The shadow: the text in black a pixel at 640 x 480 (two at 1024 x 768) right and down, drawn first, so
    // that small light text stands out from a light backdrop. Offset to one side only, it leaves a thin
    // stroke's own pixels over the backdrop, where an outline all round would darken them.
    if (ZeScreenWidth > 0 && ZeScreenHeight > 0) {
        const float pixels = HudShadowPixels();
        const float dx = pixels * 2.0f / static_cast<float>(ZeScreenWidth);
        const float dy = pixels * 2.0f / static_cast<float>(ZeScreenHeight);
        ZeTextPrint(text, x + dx, y - dy, 0.0f, scale, scale, 0.0f, flags, 0, 0, 0, alpha);
    }
    return ZeTextPrint(text, x, y, 0.0f, scale, scale, 0.0f, flags, red, green, blue, alpha);
}

ZeTextBox HudNumberDraw(int value, float x, float y, float scale, int flags, int red, int green, int blue, int alpha) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", value);
    return HudShadowedPrint(digits, x, y, scale, flags, red, green, blue, alpha);
}

// --- Hearts and the marker ---

void HudHeartsDraw(const GameObject* character, float x, float y, float scale, int layout) {
    const ZeSpecial* heart = GameSpecialSlot(HUD_SLOT_HEART);
    if (!heart || !character) return;
    const int capacity = character->maxHealth;
    if (capacity <= 0) return;
    int full = character->health < 0 ? 0 : character->health > capacity ? capacity : character->health;
    const bool hitState = character->lifeState <= LIFE_DYING && full > 1 && (character->flagsA & GOA_JUST_HIT) &&
                          character->hitTimer > 0.0f && character->hitTimer < 1.0f;
    if (hitState) full = static_cast<int>((1.0f - character->hitTimer) * static_cast<float>(capacity));
    const float step = HUD_HEART_STEP * scale;
    // Layout 0 centres the row on x; layout 8 runs it to the left of x.
    const float first = layout == 8 ? x - step * static_cast<float>(capacity - 1)
                                    : x - step * static_cast<float>(capacity - 1) * 0.5f;
    for (int i = 0; i < capacity; ++i) {
        float size = scale * HUD_HEART_MODEL_SCALE;
        if (!hitState && i == full - 1) {
            // The last full heart pulses, the more when it is the only one.
            const float s = full == 1 ? 0.5f : 0.2f;
            const float phase = std::fmod(GameClock.time, 0.5f) / 0.5f;
            size *= 1.0f + s - s * phase;
        }
        StatusPortraitDraw(first + step * static_cast<float>(i), y, HUD_HEART_DEPTH, size, size, size, 0, 0, 0, heart,
                           ZE_SPECIAL2D_PLAIN, i < full ? 1.0f : 0.5f);
    }
}

float HudHeartsFitScale(int count, float span, float scale) {
    if (count <= 1 || span <= 0.0f) return scale;
    const float fit = span / (HUD_HEART_STEP * static_cast<float>(count - 1));
    return fit < scale ? fit : scale;
}

void HudBossHeartsDraw(GameObject* object) {
    // The note carries the hearts the row shows full (before the hit-state share).
    ZeFlowNote("HudBossHeartsDraw", object ? object->health : -1);
    const float scale = HudHeartsFitScale(object ? object->maxHealth : 0, BOSS_HEARTS_SPAN, 1.0f);
    HudHeartsDraw(object, 0.0f, 0.62f, scale, 0);
}

void HudMarkerDraw() {
    const ZeSpecial* marker = GameSpecialSlot(HUD_SLOT_MARKER);
    if (!marker) return;
    const float c1 = GameClock.time, c2 = GlobalTimers[0].time;
    constexpr float TURN = 6.2831853f;
    const float x = 0.01f * std::sin(std::fmod(c1, 1.1f) / 1.1f * TURN);
    const float y = 0.01f * std::sin((std::fmod(c2, 0.77f) / 0.77f + 0.25f) * TURN) - 0.05f;
    StatusPortraitDraw(x, y, 1.0f, 0.075f, 0.075f, 0.075f, 0, 0, 0, marker, ZE_SPECIAL2D_PLAIN, 1.0f);
}

void HudIconRowDraw(const int* icons, const int* states, int count) {
    ZeFlowNote("HudIconRowDraw", count);
    if (!icons) return;
    if (count > HUD_ICON_ROW_MAX) count = HUD_ICON_ROW_MAX;
    const float first = -HUD_ICON_ROW_STEP * static_cast<float>(count - 1) * 0.5f;
    for (int i = 0; i < count; ++i) {
        const float alpha = states && states[i] == 1 ? 0.3f : 1.0f;
        IconDraw(icons[i], first + HUD_ICON_ROW_STEP * static_cast<float>(i), HUD_ICON_ROW_Y, HUD_ICON_DEPTH,
                 HUD_ICON_SCALE, HUD_SLOT_FRAME_PLAIN, alpha, alpha, 1);
    }
}
