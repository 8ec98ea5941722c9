// The status screen's drawing: by the current item, the award panel with the percent bar, the players'
// portraits with their coins and the coin total, the pieces, the new characters' grid, the
// announcements, the choice list and the select prompt; and the reward objects sliding into view.
#include <cmath>
#include <cstdio>

#include "actors/chartypes.h"
#include "actors/creature.h"
#include "engine/render/ze2d.h"
#include "engine/render/zetext.h"
#include "engine/scene/zespecial.h"
#include "engine/scene/zespecial2d.h"
#include "frontend/hud/hud.h"
#include "frontend/menus/apimenu.h"
#include "frontend/menus/apisave.h"
#include "frontend/saves/savelayer.h"
#include "frontend/status/status.h"
#include "frontend/status/statusstate.h"
#include "frontend/text/gametext.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"

namespace {

// The screen's layout: one table. The figures' text is 1.5 lines high: at 0.8 of a line their digits are
// eight pixels high at 640 x 480, too small to read at a glance; the caption heading them is as high.
struct StatusLayout {
    float captionY;
    float awardsY;
    float barLeft, barRight, barY, barHeight;
    float percentY;
    float playerX;  // players 1 and 2 at -x and x
    float portraitY, portraitDepth, portraitScale;
    float coinsY;
    float coinTotalY;
    float piecesY;
    float textScale, captionScale;
    float announceY, announceStep;  // lines from the top, each a step lower
    float choiceY, choiceStep;
    float promptY;
    float gridY, gridScale;
};
constexpr StatusLayout LAYOUT = {0.75f, 0.45f, -0.5f, 0.5f, 0.25f, 0.06f, 0.1f,
                                 STATUS_PLAYER_X, STATUS_PORTRAIT_Y, 0.16f, 0.002f,
                                 STATUS_PLAYER_COINS_Y, STATUS_COIN_TOTAL_Y, 0.3f, 1.5f, 1.5f, 0.2f, 0.15f, 0.0f,
                                 0.15f, -0.75f, 0.2f, CHARACTER_GRID_SCALE};

// A line of the screen in white, with the menu's dark panel behind it: the status level's scene shows
// behind the page.
void Line(const char* text, float x, float y, float scale, int alpha = 128) {
    GameMenuPanelIncludeText(ZeTextPrint(text, x, y, 0.0f, scale, scale, 0.0f, 0, 255, 255, 255, alpha), alpha);
}

void Caption(int text) {
    if (text >= 0 && text < 1252 && GameTextTable[text]) Line(GameTextTable[text], 0.0f, LAYOUT.captionY, LAYOUT.captionScale);
}

// The percent bar: its frame and its filled part, in the 2D layer's units.
void StatusBarDraw(float percent) {
    const auto px = [](float x) { return static_cast<int>((x + 1.0f) * 0.5f * 10240.0f); };
    const auto py = [](float y) { return static_cast<int>((1.0f - y) * 0.5f * 3584.0f); };
    const int left = px(LAYOUT.barLeft), right = px(LAYOUT.barRight);
    const int top = py(LAYOUT.barY + LAYOUT.barHeight * 0.5f), bottom = py(LAYOUT.barY - LAYOUT.barHeight * 0.5f);
    const float fraction = percent < 0.0f ? 0.0f : percent > 100.0f ? 1.0f : percent / 100.0f;
    ZeRndrRectFrame2d(left, top, right - left, bottom - top, 0x80FFFFFFu, nullptr);
    ZeRndrRect2d(left, top, static_cast<int>((right - left) * fraction), bottom - top, 0x8000C0FFu, nullptr);
}

void PercentDraw(const StatusScreen& s) {
    char text[32];
    std::snprintf(text, sizeof text, "%i / %i", s.shownAwards, StatusAwardMaximum());
    Line(text, 0.0f, LAYOUT.awardsY, LAYOUT.textScale);
    StatusBarDraw(s.shownPercent);
    std::snprintf(text, sizeof text, "%i%%", static_cast<int>(s.shownPercent));
    Line(text, 0.0f, LAYOUT.percentY, LAYOUT.textScale);
    StatusObjectSlideDraw(s);
    Caption(STATUS_TEXT_PERCENT);
}

void CoinsDraw(const StatusScreen& s) {
    for (int p = 0; p < 2; ++p) {
        if (!s.playerShown[p]) continue;
        const float x = p == 0 ? -LAYOUT.playerX : LAYOUT.playerX;
        const StatusPlayerDisplay& d = s.displays[p];
        const float size = LAYOUT.portraitScale * d.scale;
        const int icon = s.playerType[p] >= 0 ? CharacterTypeExtraOf(s.playerType[p])->iconNumber : -1;
        if (!d.counter)
            StatusPortraitDraw(x, LAYOUT.portraitY, LAYOUT.portraitDepth + 1.0f, size, size, size, 0, 0, 0,
                               GameSpecialSlot(icon), ZE_SPECIAL2D_PLAIN, 1.0f);
        // The players' coins print without the dark panel: the panel is one box round every line it holds,
        // drawn after the portraits, so reaching out to the players' sides it hid both portraits.
        char text[16];
        std::snprintf(text, sizeof text, "%i", s.coins[p]);
        ZeTextPrint(text, x, LAYOUT.coinsY, 0.0f, LAYOUT.textScale, LAYOUT.textScale, 0.0f, 0, 255, 255, 255, 128);
    }
    const ZeTextBox total = HudNumberDraw(s.coinTotal ? *s.coinTotal : 0, STATUS_COIN_TOTAL_X, LAYOUT.coinTotalY,
                                          LAYOUT.textScale, 0, 255, 255, 255, 128);
    GameMenuPanelIncludeText(total, 128);
    Caption(STATUS_TEXT_COINS);
}

void PiecesDraw(const StatusScreen& s) {
    StatusObjectSlideDrawB(s);
    char text[16];
    std::snprintf(text, sizeof text, "%i/%i", s.zindleShown, s.zindleTotal);
    Line(text, 0.0f, LAYOUT.piecesY, LAYOUT.textScale);
    Caption(STATUS_TEXT_PIECES);
}

void AnnouncementDraw(std::initializer_list<int> texts) {
    float y = LAYOUT.announceY;
    for (int text : texts) {
        if (text >= 0 && text < 1252 && GameTextTable[text]) Line(GameTextTable[text], 0.0f, y, LAYOUT.textScale);
        y -= LAYOUT.announceStep;
    }
}

// The character grid as the shop shows it: each new character appears in it, as bright as the ones held
// before, the moment it becomes available (locked and faint until then).
void NewCharactersGridDraw() { CharacterGridLayout(LAYOUT.gridY, LAYOUT.gridScale, nullptr, 1.0f, 0); }

// The two choices (continue the story, return to the hub), the chosen one bright; only the return when
// continuing is not offered.
void StatusChoiceDraw(const StatusScreen& s) {
    const bool both = !s.freePlay && s.continueOffered;
    const int texts[2] = {STATUS_TEXT_CONTINUE, STATUS_TEXT_RETURN};
    float y = LAYOUT.choiceY;
    for (int i = both ? 0 : 1; i < 2; ++i) {
        const char* text = GameTextTable[texts[i]];
        const int alpha = (both ? s.choice == i : true) ? 128 : 48;
        if (text) Line(text, 0.0f, y, LAYOUT.textScale, alpha);
        y -= LAYOUT.choiceStep;
    }
}

}  // namespace

void StatusScreenDraw() {
    const StatusScreen& s = StatusScreenRecord;
    if (ScreenFade > -0.1f || !s.active) return;
    const uint8_t item = s.items[s.currentItem];
    switch (item) {
        case STATUS_TARGET_AWARD:
        case STATUS_PERCENT_BAR: PercentDraw(s); break;
        case STATUS_COINS: CoinsDraw(s); break;
        case STATUS_PIECES: PiecesDraw(s); break;
        case STATUS_NEW_CHARACTERS_ITEM:
        case STATUS_PAUSE_AFTER_NEW: NewCharactersGridDraw(); break;
        case STATUS_FIRST_COMPLETION:
            AnnouncementDraw({STATUS_TEXT_FIRST_COMPLETION, STATUS_TEXT_FIRST_COMPLETION + 1});
            break;
        case STATUS_ALL_AWARDS: AnnouncementDraw({STATUS_TEXT_ALL_AWARDS}); break;
        case STATUS_EPISODE_1:
        case STATUS_EPISODE_1 + 1:
        case STATUS_EPISODE_1 + 2: AnnouncementDraw({STATUS_TEXT_EPISODE_1 + item - STATUS_EPISODE_1}); break;
        case STATUS_ENDING: AnnouncementDraw({STATUS_TEXT_ENDING}); break;
        case STATUS_CHOICE:
        case STATUS_SAVE_PROMPT:
            // Once the save prompt has had its turn (choice state 3) the choice is made and the screen only
            // waits to leave: the choice would flash back between the save screen and the next level.
            if (item == STATUS_SAVE_PROMPT && s.choiceState >= 3) break;
            StatusChoiceDraw(s);
            if (!SaveLayer.savingIndicator && GameTextTable[STATUS_TEXT_SELECT])
                Line(GameTextTable[STATUS_TEXT_SELECT], 0.0f, LAYOUT.promptY, LAYOUT.textScale);
            break;
        default: break;
    }
}
