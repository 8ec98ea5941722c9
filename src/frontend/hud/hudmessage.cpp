// The HUD's message box: hints and notes shown by language text id for a few seconds, some only once per
// saved game (a bit per message row in the game-state block), and the hint queries of the scripts.
#include <cstddef>

#include "engine/core/zeflow.h"
#include "engine/render/ze2d.h"
#include "engine/render/zetext.h"
#include "frontend/hub/hubpages.h"
#include "frontend/hub/shoptables.h"
#include "frontend/hud/hud.h"
#include "frontend/hud/hudstate.h"
#include "frontend/text/gametext.h"
#include "game/world/gamestate.h"

namespace {

constexpr int TEXT_IDS = 1252;
// The box's lines are as high as the HUD's figures, so that a hint reads at a glance at 640 x 480, on a dark
// backing (grown by its margins, in lines) that keeps them clear of whatever the level shows behind them.
constexpr float BOX_X = 0.0f, BOX_Y = -0.6f, BOX_WIDTH = 1.4f, BOX_SCALE = HUD_FIGURE_SCALE;
constexpr float BACKING_MARGIN_X = 0.6f, BACKING_MARGIN_Y = 0.25f, BACKING_OPACITY = 0.75f;
// Over the hub's pages the box stands above the shop's names, prices and answers and the players' prompts.
constexpr float BOX_Y_OVER_PAGES = -0.35f;
constexpr float FADE_IN = 0.25f, FADE_OUT = 0.5f;

// The rows in this order are part of the save format: row n's shown-once bit is bit n of the block's
// messagesShown.
HudMessage s_messages[HUD_MESSAGE_ROWS + 1] = {
    {600, HUDMSG_SHOW_ONCE, 10, 3, 0}, {601, 0, 10, 3, 0}, {602, 0, 10, 3, 0}, {603, 0, 10, 3, 0},
    {604, HUDMSG_SHOW_ONCE, 10, 3, 0}, {605, 0, 10, 3, 0}, {606, 0, 5, 3, 0},  {607, HUDMSG_SHOW_ONCE, 10, 3, 0},
    {608, HUDMSG_SHOW_ONCE, 20, 3, 0}, {619, 0, 10, 0, 0}, {624, 0, 10, 3, 0}, {625, 0, 10, 3, 0},
    {626, 0, 10, 3, 0}, {627, 0, 10, 3, 0}, {628, 0, 10, 3, 0}, {629, 0, 10, 3, 0},
    {630, 0, 10, 3, 0}, {631, 0, 10, 3, 0}, {632, 0, 10, 3, 0}, {633, 0, 10, 3, 0},
    {634, 0, 10, 3, 0}, {635, 0, 10, 3, 0}, {636, 0, 10, 3, 0}, {637, 0, 10, 3, 0},
    {638, 0, 5, 0, 0},  {618, 0, 10, 0, 0}, {639, 0, 10, 3, 0}, {682, 0, 0, 0, 0},
    {-1, 0, 0, 0, 0},
};
static_assert(HUD_MESSAGE_ROWS <= 32, "a shown-once bit per row fits the block's word");

HudMessage* s_current;
float s_clock;
bool s_guarding;  // some message may still be guarded: the frame step walks the table only then

int RowOf(const HudMessage* message) { return static_cast<int>(message - s_messages); }
uint32_t BitOf(const HudMessage* message) { return 1u << RowOf(message); }

}  // namespace

HudMessage* HudMessageFind(int textId) {
    for (HudMessage* message = s_messages; message->textId != -1; ++message)
        if (message->textId == textId) return message;
    return nullptr;
}

const HudMessage* HudMessageTable() { return s_messages; }
float HudMessageClock() { return s_clock; }

void HudMessagesReset() {
    s_current = nullptr;
    s_clock = 0.0f;
    for (HudMessage* message = s_messages; message->textId != -1; ++message) message->guardTimer = 0.0f;
    s_guarding = false;
}

void ShowMessageText(int textId, int force) {
    if (s_current && s_current->textId == textId) return;
    if (textId < 0 || textId >= TEXT_IDS || !GameTextTable[textId]) {
        s_current = nullptr;
        return;
    }
    HudMessage* message = HudMessageFind(textId);
    if (!message) return;
    if (!force && ((GameState.messagesShown & BitOf(message)) || message->guardTimer > 0.0f)) return;
    s_current = message;
    s_clock = 0.0f;
    if (!force && (message->flags & HUDMSG_SHOW_ONCE)) GameState.messagesShown |= BitOf(message);
    message->guardTimer = message->guardTime;
    if (message->guardTimer > 0.0f) s_guarding = true;
    ZeFlowNote("ShowMessageText", textId);
}

void HideMessageText() {
    if (!s_current) return;
    // A message shown until hidden ends at once; another keeps its closing half second.
    if (s_current->displayTime == 0.0f) {
        s_current->guardTimer = 0.0f;
        s_current = nullptr;
        return;
    }
    if (s_clock < s_current->displayTime - FADE_OUT) s_clock = s_current->displayTime - FADE_OUT;
    s_current->guardTimer = 0.0f;
}

int HintCurrentId() { return s_current ? s_current->textId : -1; }

void HintSetComplete(int textId) {
    if (const HudMessage* message = HudMessageFind(textId)) GameState.messagesShown |= BitOf(message);
}

int HintIsComplete(int textId) {
    const HudMessage* message = HudMessageFind(textId);
    return message && (GameState.messagesShown & BitOf(message)) ? 1 : 0;
}

int HintIsAvailable(int textId) {
    // A hint the shop sells is available once owned; any other known message always.
    for (int hint = 0; hint < SHOP_HINT_COUNT; ++hint)
        if (ShopHintTexts[hint] == textId) return ShopHintOwned(hint);
    return HudMessageFind(textId) ? 1 : 0;
}

void HudMessagesStep(float dt) {
    s_clock += dt;
    if (s_guarding) {
        s_guarding = false;
        for (HudMessage* message = s_messages; message->textId != -1; ++message) {
            if (message->guardTimer <= 0.0f) continue;
            message->guardTimer -= dt;
            if (message->guardTimer < 0.0f) message->guardTimer = 0.0f;
            else s_guarding = true;
        }
    }
    if (s_current && s_current->displayTime > 0.0f && s_clock > s_current->displayTime) s_current = nullptr;
}

float HudMessageAlpha() {
    if (!s_current) return 0.0f;
    float alpha = s_clock < FADE_IN ? s_clock / FADE_IN : 1.0f;
    if (s_current->displayTime > 0.0f) {
        const float left = s_current->displayTime - s_clock;
        if (left < FADE_OUT) alpha = alpha < left / FADE_OUT ? alpha : left / FADE_OUT;
    }
    return alpha < 0.0f ? 0.0f : alpha;
}

void HudBoxedLineDraw(const char* text, float y, int red, int green, int blue, int alpha) {
    if (!text || alpha <= 0) return;
    // The backing takes its place in the drawing order before the lines print over it; its size is what
    // they covered.
    const int backing = ZeRndr2DRectReserve(nullptr);
    const ZeTextBox printed = ZeTextPrintBoxed(text, BOX_X, y, 0.0f, BOX_SCALE, BOX_SCALE, 0.0f, 0, red, green, blue,
                                               BOX_WIDTH, 0, 0, 0, alpha);
    if (backing < 0 || printed.lines <= 0) return;
    const float line = (printed.top - printed.bottom) / static_cast<float>(printed.lines);
    // The text's alpha runs to 128, a rectangle's to 255.
    const uint32_t backingAlpha = static_cast<uint32_t>(static_cast<float>(alpha * 2 > 255 ? 255 : alpha * 2) * BACKING_OPACITY);
    ZeRndr2DReservedBoxSet(backing, printed.left - BACKING_MARGIN_X * line, printed.top + BACKING_MARGIN_Y * line,
                           printed.right + BACKING_MARGIN_X * line, printed.bottom - BACKING_MARGIN_Y * line,
                           backingAlpha << 24);
}

void HudMessageBoxDraw() {
    if (!s_current) return;
    HudBoxedLineDraw(GameTextTable[s_current->textId], HubPageMarker ? BOX_Y_OVER_PAGES : BOX_Y, 255, 255, 255,
                     static_cast<int>(HudMessageAlpha() * 128.0f));
}
