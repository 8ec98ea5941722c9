// The 2D overlay of every frame: the message box, the background-loading line, the players' prompts, the
// menus, the level's and the hub's HUD, the level's own 2D drawing, the frame-rate line, and the game
// camera put back for the next frame.
#include <cmath>
#include <cstdio>

#include "actors/debris/debris.h"
#include "actors/gameobject.h"
#include "actors/playerjoin.h"
#include "engine/core/bgprocxbx.h"
#include "engine/render/ze2d.h"
#include "engine/render/zecamera.h"
#include "engine/render/zetext.h"
#include "engine/scene/zespecial2d.h"
#include "frontend/hub/hub.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "frontend/menus/apisave.h"
#include "frontend/menus/menu.h"
#include "frontend/text/gametext.h"
#include "game/camera/gamecamera.h"
#include "game/cutscene/cut.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"
#include "game/world/gamestate.h"
#include "game/world/levelinfo.h"
#include "game/world/levels.h"

namespace {

constexpr float TURN = 6.2831853f;

// Menu pages of the hub that change what the overlay draws.
enum { PAGE_SAVE_OFFER = 12, PAGE_WAITING = 13, PAGE_CHAPTER_ENTRY = 14, PAGE_CHARACTER_CHOICE = 15 };

// The level HUD's layout: one row per player (player 1 on the left).
struct PlayerLayout {
    float iconX;
    int frame;
    int heartsLayout;
    float counterIconX;
    int counterAlign;
};
constexpr PlayerLayout PLAYER_LAYOUT[2] = {
    {-0.775f, HUD_SLOT_FRAME_PLAYER1, 0, -0.66f, ZE_TEXT_LEFT},
    {0.775f, HUD_SLOT_FRAME_PLAYER2, 8, 0.66f, ZE_TEXT_RIGHT},
};
constexpr float PLAYER_ROW_Y = 0.745f;
// Each player's hearts run from under its icon toward the middle, stopping short of the middle's panels;
// a row too long for that shrinks (at most HEARTS_SCALE).
constexpr float HEARTS_SCALE = 0.5f;
constexpr float HEARTS_INNER_X = 0.15f;
constexpr float COUNTER_ICON_SCALE = 0.0015f;

// The player prompts: text, y, colour, and whether the blink adds or takes away.
struct PromptLayout {
    int text;
    float y;
    int red, green, blue;
    float sign;
};
constexpr PromptLayout PROMPTS[2] = {{750, 0.5f, 63, 127, 255, 1.0f}, {818, -0.5f, 0, 255, 0, -1.0f}};
// Player 2's join word: a line above the message box's; on the status screen, between the coin total and
// the select prompt, clear of every figure and choice.
constexpr float JOIN_WORD_Y = -0.4f, JOIN_WORD_STATUS_Y = -0.6f;

void LoadingLineDraw() {
    const LevelInfo* pending = LevelInfoGet(StreamLevel);
    if (!pending || !StreamingDisplay || !bgCurrentRequest()) return;
    char line[128];
    const bool aborting = LevelLoadAbort.load() != 0;
    std::snprintf(line, sizeof line, aborting ? "Aborting ''%s''" : "Loading ''%s''", pending->file ? pending->file : "");
    const float t = LevelLoadClock;
    const float x = 0.035f * std::sin(std::fmod(t, 0.479f) / 0.479f * TURN);
    const float y = 0.035f * std::sin(std::fmod(t, 0.43f) / 0.43f * TURN) - 0.8f;
    ZeTextPrintPlain(line, x, y, 0.0f, 0.3f, 0.3f, 0.0f, 0, aborting ? 255 : 0, aborting ? 0 : 255, 0, 128);
}

// Prints the prompt of each player who may join in; 1 when either was printed.
int PromptsDraw(uint32_t levelFlags) {
    if ((levelFlags & LEVELF_CUT_SCENE) || SaveMenuBusy()) return 0;
    const float blink = 0.25f * std::sin(GameClock.fraction * TURN);
    int printed = 0;
    for (int p = 0; p < 2; ++p) {
        const GameObject* player = PlayerSlots[p];
        const PromptLayout& prompt = PROMPTS[p];
        const char* text = GameTextTable[prompt.text];
        if (!player || !(player->stateFlags & GOS_PLAYER) || !PlayerPromptAllowed[p] || !text) continue;
        const int alpha = static_cast<int>((0.75f + prompt.sign * blink) * 128.0f);
        ZeTextPrintBoxed(text, 0.0f, prompt.y, 0.0f, 0.4f, 0.4f, 0.0f, 0, prompt.red, prompt.green, prompt.blue, 1.5f,
                         0, 0, 0, alpha);
        printed = 1;
    }
    return printed;
}

void FpsLineDraw() {
    // A frame of no time has no rate: it prints 0.
    const int fps = FrameTime > 0.0f ? static_cast<int>(1.0f / FrameTime) : 0;
    char line[32];
    std::snprintf(line, sizeof line, "fps: %d", fps);
    ZeTextPrintPlain(line, 0.85f, -0.85f, 0.0f, 0.4f, 0.4f, 0.0f, 0, 255, 255, 255, 128);
}

int Alpha128(float visibility) { return static_cast<int>(visibility * 128.0f); }

}  // namespace

float HudPlayerIconX(int player) { return PLAYER_LAYOUT[player == 1 ? 1 : 0].iconX; }

int HudTargetPercent(int64_t coins, uint32_t target, int reached) {
    if (target == 0) return reached ? 100 : 0;
    const int64_t percent = coins * 100 / target;
    return percent > 100 ? 100 : percent < 0 ? 0 : static_cast<int>(percent);
}

void HudLevelDraw(int) {
    const HudCounterState& c = HudCounters;
    // In the hub the coins are the game's total, which the hub's own line counts (HudHubDraw), and there is
    // no coin target: the players' rows keep their icons and hearts.
    const bool hub = CurrentArea == AREA_HUB;
    for (int p = 0; p < 2; ++p) {
        // A row for each playing player: a party member the AI steers has none.
        const GameObject* character = PlayerSlots[p];
        if (!character || !(character->stateFlags & GOS_PLAYER)) continue;
        const PlayerLayout& row = PLAYER_LAYOUT[p];
        if (c.counterPanel > 0.0f) {
            IconDraw(character->typeNumber, row.iconX, PLAYER_ROW_Y, HUD_ICON_DEPTH, HUD_ICON_SCALE, row.frame,
                     c.counterPanel, c.counterPanel, 1);
            const int hearts = character->maxHealth;
            const float span = std::fabs(row.iconX) - HEARTS_INNER_X;
            const float scale = HudHeartsFitScale(hearts, span, HEARTS_SCALE);
            // Layout 8 ends the row at x; layout 0 centres it on x: either way it starts under the icon.
            const float half = hearts > 1 ? HUD_HEART_STEP * scale * static_cast<float>(hearts - 1) * 0.5f : 0.0f;
            const float x = row.heartsLayout == 8 ? row.iconX : row.iconX + half;
            HudHeartsDraw(character, x, HUD_HEARTS_Y, scale, row.heartsLayout);
        }
        if (c.coinPanel > 0.0f && !hub) {
            // The counter's icon: the kind of the last coin counted (coin kinds only).
            if (character->control.counterIcon >= HUD_SLOT_COIN_GOLD)
                StatusPortraitDraw(row.counterIconX, PLAYER_ROW_Y, HUD_ICON_DEPTH + 1.0f, COUNTER_ICON_SCALE,
                                   COUNTER_ICON_SCALE, COUNTER_ICON_SCALE, 0, 0, 0,
                                   GameSpecialSlot(character->control.counterIcon), ZE_SPECIAL2D_PLAIN, c.coinPanel);
            char figure[16];
            std::snprintf(figure, sizeof figure, "%d", static_cast<int>(character->control.collected));
            HudCounterPrint(HUD_TEXT_COINS, figure, HudCounterX(p), PLAYER_ROW_Y, HudCounterScale(character->control.counterBump),
                            row.counterAlign, Alpha128(c.coinPanel));
        }
    }
    const AreaInfo* area = AreaInfoGet(CurrentArea);
    if (area && area->pieceCount > 0 && CurrentArea != AREA_HUB && c.counterPanel > 0.0f) {
        char figure[32];
        std::snprintf(figure, sizeof figure, "%i/%i", c.piecesFound, area->pieceCount);
        const float scale = HUD_FIGURE_SCALE * c.pieceBump;
        HudCounterPrint(HUD_TEXT_PIECES, figure, 0.0f, HUD_PIECES_Y, scale, ZE_TEXT_LEFT, Alpha128(c.counterPanel));
        StatusPortraitDraw(-0.08f, HUD_PIECES_Y, HUD_ICON_DEPTH + 1.0f, COUNTER_ICON_SCALE, COUNTER_ICON_SCALE,
                           COUNTER_ICON_SCALE, 0, 0, 0, GameSpecialSlot(HUD_SLOT_PIECE), ZE_SPECIAL2D_PLAIN,
                           c.counterPanel);
    }
    if (c.targetPanel > 0.0f && !hub) {
        char figure[16];
        std::snprintf(figure, sizeof figure, "%i%%", HudTargetPercent(c.coinTotal, HudCoinTarget(), c.targetReached));
        HudCounterPrint(HUD_TEXT_COIN_TARGET, figure, 0.0f, HUD_TARGET_Y, HUD_FIGURE_SCALE, 0, Alpha128(c.targetPanel));
    }
}

void HudCounterPrint(int word, const char* figure, float x, float y, float scale, int flags, int alpha) {
    const char* label = word > 0 && word < GAME_TEXT_COUNT ? GameTextTable[word] : nullptr;
    char line[128];
    if (label && label[0]) std::snprintf(line, sizeof line, "%s %s", label, figure);
    else std::snprintf(line, sizeof line, "%s", figure);
    HudShadowedPrint(line, x, y, scale, flags, 255, 255, 255, alpha);
}

void HudCoinTotalDraw(float alpha) {
    const HudCounterState& c = HudCounters;
    if (alpha <= 0.0f) return;
    const float scale = HudCounterScale(c.hubBump);
    char figure[16];
    std::snprintf(figure, sizeof figure, "%d", GameState.coinTotal);
    HudCounterPrint(HUD_TEXT_COINS, figure, 0.0f, HUD_PIECES_Y, scale, ZE_TEXT_LEFT, Alpha128(alpha));
    // The icon of the last coin counted in the hub; the gold coin's before any.
    const int icon = c.hubIcon[0] >= HUD_SLOT_HUB_COIN_GOLD && c.hubIcon[0] <= HUD_SLOT_HUB_COIN_GOLD + 2
                         ? c.hubIcon[0]
                         : HUD_SLOT_HUB_COIN_GOLD;
    StatusPortraitDraw(-0.08f, HUD_PIECES_Y, HUD_ICON_DEPTH + 1.0f, COUNTER_ICON_SCALE, COUNTER_ICON_SCALE,
                       COUNTER_ICON_SCALE, 0, 0, 0, GameSpecialSlot(icon), ZE_SPECIAL2D_PLAIN, alpha);
}

void HudHubDraw(int) { HudCoinTotalDraw(HudCounters.counterPanel); }

void HudJoinWordDraw() {
    const int text = PlayerJoinWordText();
    if (text <= 0 || text >= GAME_TEXT_COUNT) return;
    const PromptLayout& prompt = PROMPTS[1];
    const float y = LevelIsStatus(CurrentLevel) ? JOIN_WORD_STATUS_Y : JOIN_WORD_Y;
    HudBoxedLineDraw(GameTextTable[text], y, prompt.red, prompt.green, prompt.blue, Alpha128(PlayerJoinWordAlpha()));
}

void DrawOverlay() {
    const int menu = GameMenuOpenId();
    Ze2DBegin();
    if (!CutScenePlaying()) HudMessageBoxDraw();
    const int mode = OverlayModeOverride ? OverlayModeOverride : GamePaused;
    const uint32_t flags = CurrentLevelInfo ? CurrentLevelInfo->flags : 0u;
    const bool hudLevel = (flags & LEVELF_HUD) != 0;
    if (HudHidden && mode == 0 && hudLevel) {
        HudJoinWordDraw();
        return;
    }

    // The editors draw their windows in the frame's 3D pass, under this overlay, from the screen's top left
    // where the players' rows and counters lie, and the development menu's lists run down the whole screen
    // through the counters' lines: while either is open the level's HUD steps aside.
    const bool hudShown = !EditorOpen && !GameMenuDevelopmentOpen();
    bool toCamera = false;
    if (StreamLevel != -1) LoadingLineDraw();
    // While a hub page holds the game the pages are what the players look at: no join prompt hides them,
    // and the page rules below say what else shows (the shop's names and prices come from the hub's 2D
    // callback).
    if (HubPageMarker || !PromptsDraw(flags)) {
        if (!OverlayMenusHidden) GameMenuDraw(mode);
        if (LevelIsStatus(CurrentLevel)) {
            HudPanelSlotsDraw();
            DebrisDrawList(nullptr, 4);
            toCamera = true;
        } else if (menu == PAGE_CHAPTER_ENTRY) {
            toCamera = true;
        } else if (hudShown && menu != PAGE_CHARACTER_CHOICE && menu != PAGE_SAVE_OFFER && menu != PAGE_WAITING) {
            HudLevelDraw(mode);
            if (CurrentArea == AREA_HUB) HudHubDraw(mode);
        }
    }
    // Player 2's join word over the menus: their dark panel would hide it where a menu is up (the status
    // screen, the titles).
    HudJoinWordDraw();
    if (!toCamera && menu != PAGE_CHAPTER_ENTRY && !OverlayFpsHidden && hudLevel) {
        if (FpsDisplay) FpsLineDraw();
        DebrisDrawList(nullptr, 4);
        LevelDrawCall();
        if (mode == 0 && hudShown) {
            HudMarkerTextsDraw();
            HudMarkerDraw();
            HudPanelSlotsDraw();
        }
    }
    if (GameCamera) ZeCameraSet(&GameCamera->engine);
}
