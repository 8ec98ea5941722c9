// The menu interface: the installed rows, the stack of levels, the cursor, the fade and the item printer.
#include "frontend/menus/apimenu.h"

#include <cstdio>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zemath.h"
#include "engine/pc/d3dinput.h"
#include "engine/pc/zepad.h"
#include "engine/render/ze2d.h"
#include "engine/render/zetext.h"
#include "frontend/audio/audio.h"
#include "frontend/menus/apisave.h"
#include "frontend/menus/pausemenus.h"
#include "frontend/saves/savelayer.h"
#include "game/objects/levelsave.h"
#include "game/world/gameflow.h"
#include "game/world/gameservices.h"

GameMenuDef GameMenuRows[GAME_MENU_ROWS];
int32_t GameMenuRowsUsed = GAME_MENU_BUILT_IN_ROWS;
GameMenuLevel GameMenuLevels[GAME_MENU_LEVELS];
int32_t GameMenuIndex = -1;
int32_t GameMenuSetting;
GameMenuSlotDrawer GameMenuSlotDraw = SaveSlotsDraw;
GameMenuMessageDrawer GameMenuMessageHook;
int32_t GameMenuFadeSwitch;
float GameMenuFade;
int32_t GameMenuAlpha;
int32_t GameMenuResult;
int32_t GameMenuCounting;
char GameMenuTitle[GAME_MENU_TITLE_SIZE];
int32_t GameMenuTitleColour[3] = {0, 127, 255};
float GameMenuWidthOnce = 1.0f;
float GameMenuScaleOnce = 1.0f;
int32_t GameMenuOverrideColour[3];
int32_t GameMenuOverrideOn;
int32_t GameMenuLatches[MENU_DIRECTIONS];
int32_t GameMenuSoundIds[MENU_SOUNDS] = {-1, -1, -1, -1};

namespace {

constexpr float kTitleY = 0.6f;
constexpr float kTitleScale = 1.2f;
// Held directions repeat after this long, then at the second interval.
constexpr float kRepeatFirst = 0.4f;
constexpr float kRepeatNext = 0.1f;
// Frame-time sums that should land on a repeat time fall short of it by rounding.
constexpr float kRepeatSlack = 1e-4f;

// The panel behind the menu: opacity of its black against the texts' alpha, and its margins around what it
// holds, in lines of the items' text.
constexpr float kPanelOpacity = 0.85f;
constexpr float kPanelMarginX = 1.5f;
constexpr float kPanelMarginY = 0.6f;

// A box of what a menu printed: normalised units, y up; the most alpha printed in it (0 none).
struct PanelBox {
    float left, top, right, bottom;
    int alpha;
};
// The box the current draw collects, and the 2D batch that darkens it: reserved before the draw prints,
// so that it lies under this frame's texts, and given the box once the draw is done.
PanelBox s_panelCollecting;
int s_panelBatch = -1;

void PanelAdd(PanelBox* box, float left, float top, float right, float bottom, int alpha) {
    if (alpha <= 0 || right <= left || top <= bottom) return;
    if (box->alpha == 0) {
        *box = {left, top, right, bottom, alpha};
        return;
    }
    if (left < box->left) box->left = left;
    if (right > box->right) box->right = right;
    if (top > box->top) box->top = top;
    if (bottom < box->bottom) box->bottom = bottom;
    if (alpha > box->alpha) box->alpha = alpha;
}


// The items' line height in normalised units (the text layer's line at the default item scale).
float ItemLineHeight() {
    return float(ZE_TEXT_LINE_PIXELS) * GAME_MENU_TEXT_SCALE * 2.0f / 480.0f;
}

// Darkens the box in the reserved batch, grown by the margin and kept on the screen.
void PanelDraw(int batch, const PanelBox& box) {
    if (batch < 0 || box.alpha <= 0) return;
    const float marginX = kPanelMarginX * ItemLineHeight(), marginY = kPanelMarginY * ItemLineHeight();
    // The texts' alpha runs to 128, a rectangle's to 255.
    const int alpha = static_cast<int>((box.alpha >= 128 ? 255 : box.alpha * 2) * kPanelOpacity);
    ZeRndr2DReservedBoxSet(batch, box.left - marginX, box.top + marginY, box.right + marginX, box.bottom - marginY,
                           static_cast<uint32_t>(alpha) << 24);
}

// Rows 0 to 14 are the save and load menus from the start: copied in at first use, so that the copy never
// depends on the order in which the program's tables are initialised.
bool s_builtInInstalled;
// Each player's stick directions at the last frame step, for the new presses of the next.
int32_t s_stickHeld[2];
// The player whose pad drives the menus (GameMenuPlayerSet).
int32_t s_menuPlayer;

void BuiltInRowsInstall() {
    if (s_builtInInstalled) return;
    memcpy(GameMenuRows, SaveMenuTable, sizeof(GameMenuDef) * GAME_MENU_BUILT_IN_ROWS);
    s_builtInInstalled = true;
}

// The first row in use with that id; -1 when none. A row of id -1 is never found.
int RowFind(int id) {
    BuiltInRowsInstall();
    if (id == -1) return -1;
    for (int row = 0; row < GameMenuRowsUsed; ++row)
        if (GameMenuRows[row].id == id) return row;
    return -1;
}

GameMenuDef* RowOf(const GameMenuLevel* level) {
    if (!level || level->menu < 0 || level->menu >= GameMenuRowsUsed) return nullptr;
    return &GameMenuRows[level->menu];
}

void Call(GameMenuCallback callback, GameMenuLevel* level) {
    if (callback) callback(level);
}

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

void FadeRestart() {
    GameMenuFade = 0.0f;
    GameMenuAlpha = 0;
}

// The counting pass: the row's draw callback runs with the printers silenced; the count sets the last item.
void CountItems(GameMenuLevel* level, const GameMenuDef& row) {
    GameMenuCounting = 1;
    const int suppressed = ZeTextSuppressed();
    ZeTextSetSuppressed(1);
    if (row.id != -1 && row.draw) row.draw(level);
    ZeTextSetSuppressed(suppressed);
    GameMenuCounting = 0;
    level->lastItem = static_cast<int16_t>(level->drawCounter - 1);
}

// Closes the top level: its close callback, the release, and the level marked free. -> the new index.
void CloseTop() {
    GameMenuLevel* level = &GameMenuLevels[GameMenuIndex];
    const GameMenuDef* row = RowOf(level);
    if (row) Call(row->close, level);
    GameMenuLevelRelease(level);
    --GameMenuIndex;
    if (GameMenuIndex < 0) s_menuPlayer = 0;
    level->menu = -1;
    level->open = 0;
    level->refresh = 1;
    level->stateFourth = 0;
}

void PopLevel(bool enter) {
    if (GameMenuIndex <= 0) return;
    GameMenuLevel* closed = &GameMenuLevels[GameMenuIndex];
    CloseTop();
    // The update that closed the level plays the back sound, unless it chooses another after the pop; a
    // quiet pop (a step inside one flow) plays none.
    if (enter) closed->sound = GameMenuSoundIds[MENU_SOUND_BACK];
    GameMenuLevel* top = &GameMenuLevels[GameMenuIndex];
    top->open = 1;
    top->refresh = 1;
    top->sound = GameMenuSoundIds[MENU_SOUND_BACK];
    top->stateFirst = 0;
    top->stateFifth = 0;
    top->openTime = 0.0f;
    const GameMenuDef* row = RowOf(top);
    if (enter && row) Call(row->enter, top);
    FadeRestart();
}

}  // namespace

void GameMenuInit(const GameMenuDef* rows, int count, int setting, GameMenuSlotDrawer slotDraw, int fadeSwitch) {
    BuiltInRowsInstall();
    if (count < 0 || !rows) count = 0;
    if (count + GAME_MENU_BUILT_IN_ROWS > GAME_MENU_ROWS) count = GAME_MENU_ROWS - GAME_MENU_BUILT_IN_ROWS;
    for (int i = 0; i < count; ++i) GameMenuRows[GAME_MENU_BUILT_IN_ROWS + i] = rows[i];
    GameMenuRowsUsed = count + GAME_MENU_BUILT_IN_ROWS;
    ZE_TRACE("Menus used: %d", GameMenuRowsUsed);
    GameMenuSetting = setting;
    GameMenuTitle[0] = 0;
    GameMenuTitleColour[0] = 0;
    GameMenuTitleColour[1] = 127;
    GameMenuTitleColour[2] = 255;
    if (slotDraw) GameMenuSlotDraw = slotDraw;
    GameMenuFadeSwitch = fadeSwitch;
}

void GameMenuPush(int id, int item) {
    const int row = RowFind(id);
    GameMenuLevel* below = GameMenuIndex >= 0 ? &GameMenuLevels[GameMenuIndex] : nullptr;
    if (below) {
        below->stateFourth = 0;
        if (GameMenuDef* remembering = RowOf(below)) {
            if (remembering->rememberedColumn != -1) remembering->rememberedColumn = below->column;
            if (remembering->rememberedItem != -1) remembering->rememberedItem = below->item;
        }
    }
    if (row == -1) {
        // An id without a row ends all menu activity: the current level keeps no menu.
        if (below) below->menu = -1;
        FadeRestart();
        return;
    }
    const int parentMenu = below ? below->menu : -1;
    if (++GameMenuIndex >= GAME_MENU_LEVELS) GameMenuIndex = GAME_MENU_LEVELS - 1;
    // The level this push opens, also after its enter callback opened further menus.
    const int index = GameMenuIndex;
    GameMenuLevel* level = &GameMenuLevels[index];
    GameMenuDef& def = GameMenuRows[row];
    level->open = 1;
    level->refresh = 1;
    level->openTime = 0.0f;
    level->idleTime = 0.0f;
    level->column = 0;
    level->firstColumn = 0;
    level->firstItem = 0;
    level->lastColumn = 0;
    level->lastItem = 0;
    level->drawCounter = 0;
    level->stateFirst = 0;
    level->stateFifth = 0;
    level->parent = static_cast<int8_t>(parentMenu);
    level->menu = static_cast<int16_t>(row);
    // A reused level's parameter would steer its new menu: an opener sets it after the push.
    level->parameter = 0;
    ZE_TRACE("Checking GameMenuLevel %d", index);
    ZE_TRACE("Checking menu row %d", row);
    ZE_TRACE("Checking menu ID %d", def.id);
    ZE_TRACE("Checking menu pointer %p", reinterpret_cast<void*>(def.draw));
    CountItems(level, def);
    const bool itemGiven = item >= level->firstItem && item <= level->lastItem;
    level->item = static_cast<int16_t>(itemGiven ? item : 0);
    level->column = 0;
    Call(def.enter, level);
    if (def.rememberedColumn != -1)
        level->column = static_cast<int16_t>(Clamp(def.rememberedColumn, level->firstColumn, level->lastColumn));
    if (item >= level->firstItem && item <= level->lastItem)
        level->item = static_cast<int16_t>(item);
    else if (def.rememberedItem != -1)
        level->item = static_cast<int16_t>(Clamp(def.rememberedItem, level->firstItem, level->lastItem));
    level->openTime = 0.0f;
    level->idleTime = 0.0f;
    level->delayTime = 0.0f;
    level->delayLength = 0.0f;
    level->pendingMenu = -1;
    FadeRestart();
}

void GameMenuPop() { PopLevel(true); }

void GameMenuPopQuiet() { PopLevel(false); }

void GameMenuReset() {
    while (GameMenuIndex >= 0) CloseTop();
}

int GameMenuOpenId() {
    const GameMenuDef* row = RowOf(GameMenuCurrentLevel());
    return row ? row->id : -1;
}

GameMenuLevel* GameMenuCurrentLevel() {
    return GameMenuIndex >= 0 && GameMenuIndex < GAME_MENU_LEVELS ? &GameMenuLevels[GameMenuIndex] : nullptr;
}

const GameMenuDef* GameMenuLevelRow(const GameMenuLevel* level) { return RowOf(level); }

void GameMenuLevelRelease(GameMenuLevel* level) {
    if (!level) return;
    level->sound = -1;
    level->parameter = 0;
    level->delayTime = 0.0f;
    level->delayLength = 0.0f;
    level->pendingMenu = -1;
    for (int d = 0; d < MENU_DIRECTIONS; ++d) {
        level->repeatTimer[d] = 0.0f;
        level->repeatCount[d] = 0;
    }
}

void GameMenuRepeat(int32_t held, float* timer, int32_t* pressed, uint8_t* counter, float frameTime) {
    if (!held) {
        *timer = 0.0f;
        *counter = 0;
        return;
    }
    if (*pressed) {
        // A new press starts the wait for the first repeat.
        *timer = 0.0f;
        *counter = 0;
        return;
    }
    *timer += frameTime;
    const float due = *counter == 0 ? kRepeatFirst : kRepeatNext;
    if (*timer + kRepeatSlack >= due) {
        *timer -= due;
        *pressed = 1;
        if (*counter < 255) ++*counter;
    }
}

int GameMenuUpdate(const ZePad* pad, int32_t held, int32_t pressed, int32_t extraHeld, int32_t extraPressed,
                   float frameTime, int32_t selectMask, int32_t backMask, int32_t mask3, int32_t mask4) {
    // The result and the fade.
    GameMenuResult = 0;
    if (GameMenuFadeSwitch) {
        if (GameMenuFade < 1.0f) {
            GameMenuFade += 2.0f * frameTime;
            if (GameMenuFade > 1.0f) GameMenuFade = 1.0f;
        }
    } else {
        GameMenuFade = 1.0f;
    }
    GameMenuAlpha = static_cast<int>(ZeSin(static_cast<ZeAngle>(GameMenuFade * 16384.0f)) * 128.0f);

    // Nothing more without a menu.
    GameMenuLevel* level = GameMenuCurrentLevel();
    if (!level) return 0;
    level->sound = 0;
    const GameMenuDef* row = RowOf(level);
    if (!row) return 0;

    // The words of this frame.
    if (pad) {
        held = pad->buttons;
        pressed = pad->pressed;
    }
    if (!(held & MENU_BUTTON_DIRECTIONS)) held |= extraHeld;
    if (!(pressed & MENU_BUTTON_DIRECTIONS)) pressed |= extraPressed;

    // Presses and held directions; a latched direction reads released until it is let go.
    int32_t press[MENU_DIRECTIONS] = {(pressed & MENU_BUTTON_UP) != 0, (pressed & MENU_BUTTON_DOWN) != 0,
                                      (pressed & MENU_BUTTON_LEFT) != 0, (pressed & MENU_BUTTON_RIGHT) != 0};
    int32_t hold[MENU_DIRECTIONS] = {(held & MENU_BUTTON_UP) != 0, (held & MENU_BUTTON_DOWN) != 0,
                                     (held & MENU_BUTTON_LEFT) != 0, (held & MENU_BUTTON_RIGHT) != 0};
    for (int d = 0; d < MENU_DIRECTIONS; ++d)
        if (GameMenuLatches[d]) {
            if (hold[d]) hold[d] = 0;
            else GameMenuLatches[d] = 0;
        }
    int32_t pageLeft = (pressed & MENU_BUTTON_PAGE_LEFT) != 0;
    int32_t pageRight = (pressed & MENU_BUTTON_PAGE_RIGHT) != 0;
    int32_t select = pressed & selectMask;
    int32_t back = pressed & backMask;
    const int32_t extra1 = pressed & mask3;
    const int32_t extra2 = pressed & mask4;

    // The first update after a push takes no select or back.
    if (level->idleTime == 0.0f) select = back = 0;

    // Opposite directions cancel.
    if (press[MENU_UP] && press[MENU_DOWN]) press[MENU_UP] = press[MENU_DOWN] = 0;
    if (press[MENU_LEFT] && press[MENU_RIGHT]) press[MENU_LEFT] = press[MENU_RIGHT] = 0;
    if (hold[MENU_UP] && hold[MENU_DOWN]) hold[MENU_UP] = hold[MENU_DOWN] = 0;
    if (hold[MENU_LEFT] && hold[MENU_RIGHT]) hold[MENU_LEFT] = hold[MENU_RIGHT] = 0;
    if (pageLeft && pageRight) pageLeft = pageRight = 0;

    // The vertical lock drops new up and down presses (the copies keep them).
    const int32_t upBeforeLock = press[MENU_UP];
    const int32_t downBeforeLock = press[MENU_DOWN];
    if (level->verticalLock) press[MENU_UP] = press[MENU_DOWN] = 0;

    // Held directions repeat.
    for (int d = 0; d < MENU_DIRECTIONS; ++d)
        GameMenuRepeat(hold[d], &level->repeatTimer[d], &press[d], &level->repeatCount[d], frameTime);

    int sound = -1;
    const int previousColumn = level->column;
    if (level->delayTime < level->delayLength) {
        // A delay holds the cursor and ignores select and back; at its end the pending menu opens.
        level->delayTime += frameTime;
        select = back = 0;
        if (level->delayTime >= level->delayLength) {
            level->delayTime = level->delayLength;
            if (level->pendingMenu != -1) GameMenuPush(level->pendingMenu, -1);
        }
    } else {
        // The item.
        const int before = level->item;
        bool clamped = false;
        if (level->item < level->firstItem || level->item > level->lastItem) {
            level->item = static_cast<int16_t>(Clamp(level->item, level->firstItem, level->lastItem));
            clamped = true;
        } else if (row->wrap & 0xFF) {
            if (press[MENU_DOWN]) level->item = level->item >= level->lastItem ? level->firstItem : level->item + 1;
            else if (press[MENU_UP]) level->item = level->item <= level->firstItem ? level->lastItem : level->item - 1;
        } else {
            if (press[MENU_DOWN] && level->item < level->lastItem) ++level->item;
            else if (press[MENU_UP] && level->item > level->firstItem) --level->item;
        }
        if (level->item != before) {
            level->idleTime = 0.0f;
            if (!clamped) sound = GameMenuSoundIds[MENU_SOUND_MOVE];
        }
        // The column; the closing entry of a list (its last item) ignores left and right.
        if (!(level->item == level->lastItem && level->lastItem > 0)) {
            const int columnBefore = level->column;
            level->column = static_cast<int16_t>(Clamp(level->column, level->firstColumn, level->lastColumn));
            if (press[MENU_RIGHT] && level->column < level->lastColumn) ++level->column;
            else if (press[MENU_LEFT] && level->column > level->firstColumn) --level->column;
            if (level->column != columnBefore) {
                level->idleTime = 0.0f;
                sound = GameMenuSoundIds[MENU_SOUND_MOVE];
            }
        }
    }

    // The clocks and the copies for the callbacks.
    level->openTime += frameTime;
    level->idleTime += frameTime;
    level->columnNow = level->column;
    level->itemNow = level->item;
    level->previousColumn = previousColumn;
    level->held = held;
    level->pressed = pressed;
    level->columnCount = level->lastColumn - level->firstColumn + 1;
    level->itemCount = level->lastItem - level->firstItem + 1;
    level->sound = sound;
    level->upPressed = upBeforeLock;
    level->downPressed = downBeforeLock;
    level->leftPressed = press[MENU_LEFT];
    level->rightPressed = press[MENU_RIGHT];
    level->selectPressed = select;
    level->backPressed = back;
    level->upHeld = hold[MENU_UP];
    level->downHeld = hold[MENU_DOWN];
    level->leftHeld = hold[MENU_LEFT];
    level->rightHeld = hold[MENU_RIGHT];
    level->extra1Pressed = extra1;
    level->extra2Pressed = extra2;
    level->pageLeftPressed = pageLeft;
    level->pageRightPressed = pageRight;

    // The menu's own update, then the sound it chose.
    Call(row->update, level);
    if (level->sound != -1) PlaySfxAt(level->sound, nullptr);
    return GameMenuResult;
}

namespace {

// Takes the panel's place under what the draw prints, and starts collecting this frame's box.
void PanelFrameBegin() {
    s_panelCollecting = PanelBox{};
    s_panelBatch = ZeRndr2DRectReserve(nullptr);
}

// Darkens what the draw printed: the box of this frame's prints, however the draw ended.
void PanelFrameEnd() {
    PanelDraw(s_panelBatch, s_panelCollecting);
    s_panelBatch = -1;
}

}  // namespace

void GameMenuDraw(int argument) {
    if (SaveLayer.autosaveActive || SaveLayer.autosaveDelay > 0.0f || SaveLayer.autosaveNotice > 0.0f) {
        if (!GameMenuMessageHook) return;
        PanelFrameBegin();
        GameMenuMessageHook(argument);
        PanelFrameEnd();
        return;
    }
    GameMenuLevel* level = GameMenuCurrentLevel();
    const GameMenuDef* row = RowOf(level);
    if (!row) return;
    level->drawCounter = level->firstItem;
    level->halfHeight = (level->lastItem - level->firstItem) * GAME_MENU_LINE_STEP * 0.5f;
    level->y = -level->halfHeight;
    level->x = 0.0f;
    level->itemScale = 1.0f;
    level->z = 1.0f;
    level->drawArgument = argument;
    GameMenuTitle[0] = 0;
    PanelFrameBegin();
    Call(row->draw, level);
    GameMenuDrawTitle();
    PanelFrameEnd();
}

void GameMenuDrawTitle() {
    if (!GameMenuTitle[0]) return;
    const ZeTextBox printed =
        ZeTextPrint(GameMenuTitle, 0.0f, kTitleY, 1.0f, kTitleScale, kTitleScale, 0.0f, 0, GameMenuTitleColour[0],
                    GameMenuTitleColour[1], GameMenuTitleColour[2], GameMenuAlpha);
    GameMenuPanelIncludeText(printed, GameMenuAlpha);
}

void GameMenuPrintItem(GameMenuLevel* level, const char* text, int alpha) {
    if (!level) return;
    if (alpha > 128) alpha = 128;
    const float scale = (level->textScale != 0.0f ? level->textScale : GAME_MENU_TEXT_SCALE) * GameMenuScaleOnce;
    const float step = (level->lineStep != 0.0f ? level->lineStep : GAME_MENU_LINE_STEP) * GameMenuScaleOnce;
    if (text && !GameMenuCounting) {
        if (level->shadowOffset) {
            const float dx = level->shadowOffset[0] * level->shadowScale;
            const float dy = level->shadowOffset[1] * level->shadowScale;
            ZeTextPrint(text, level->x + dx, level->y + dy, level->z, scale * GameMenuWidthOnce, scale, 0.0f, 0, 0, 0, 0,
                        alpha / 4);
        }
        if (level->drawCounter >= level->firstItem && level->drawCounter <= level->lastItem) {
            const int* colour = GameMenuItemColour(level->drawCounter == level->item, GameBlinkFlag);
            if (level->drawCounter != level->item && GameMenuOverrideOn) colour = GameMenuOverrideColour;
            const ZeTextBox printed = ZeTextPrint(text, level->x, level->y, level->z, scale * GameMenuWidthOnce, scale,
                                                  0.0f, 0, colour[0], colour[1], colour[2], alpha);
            GameMenuPanelIncludeText(printed, alpha);
        }
    }
    ++level->drawCounter;
    level->y += step;
    GameMenuWidthOnce = 1.0f;
    GameMenuScaleOnce = 1.0f;
    GameMenuOverrideOn = 0;
}

void GameMenuInterfaceReset() {
    s_builtInInstalled = false;
    memset(GameMenuRows, 0, sizeof GameMenuRows);
    BuiltInRowsInstall();
    GameMenuRowsUsed = GAME_MENU_BUILT_IN_ROWS;
    memset(GameMenuLevels, 0, sizeof GameMenuLevels);
    for (GameMenuLevel& level : GameMenuLevels) {
        level.menu = -1;
        level.pendingMenu = -1;
        level.sound = -1;
    }
    GameMenuIndex = -1;
    GameMenuSetting = 0;
    GameMenuSlotDraw = SaveSlotsDraw;
    GameMenuMessageHook = nullptr;
    GameMenuFadeSwitch = 0;
    GameMenuFade = 0.0f;
    GameMenuAlpha = 0;
    GameMenuResult = 0;
    GameMenuCounting = 0;
    GameMenuTitle[0] = 0;
    GameMenuTitleColour[0] = 0;
    GameMenuTitleColour[1] = 127;
    GameMenuTitleColour[2] = 255;
    GameMenuWidthOnce = GameMenuScaleOnce = 1.0f;
    s_panelBatch = -1;
    GameMenuOverrideOn = 0;
    memset(GameMenuOverrideColour, 0, sizeof GameMenuOverrideColour);
    memset(GameMenuLatches, 0, sizeof GameMenuLatches);
    for (int32_t& sound : GameMenuSoundIds) sound = -1;
    s_stickHeld[0] = s_stickHeld[1] = 0;
    s_menuPlayer = 0;
}

const int* GameMenuItemColour(int current, int blinkOn) {
    // The normal blue; the cursor blinks between cyan and a light violet, each brighter than the items
    // around it on the dark panel.
    static constexpr int kNormal[3] = {0, 127, 255};
    static constexpr int kCurrentBlinkOn[3] = {0, 255, 255};
    static constexpr int kCurrentBlinkOff[3] = {191, 143, 255};
    if (!current) return kNormal;
    return blinkOn ? kCurrentBlinkOn : kCurrentBlinkOff;
}

void GameMenuPanelInclude(float left, float top, float right, float bottom, int alpha) {
    if (GameMenuCounting) return;
    PanelAdd(&s_panelCollecting, left, top, right, bottom, alpha);
}

void GameMenuPanelIncludeText(const ZeTextBox& printed, int alpha) {
    if (printed.lines > 0) GameMenuPanelInclude(printed.left, printed.top, printed.right, printed.bottom, alpha);
}

float GameMenuListTop(const GameMenuLevel* level, float top) {
    const float step = (level->lineStep != 0.0f ? level->lineStep : GAME_MENU_LINE_STEP) * level->itemScale;
    const float span = (level->lastItem - level->firstItem) * -step;  // first centre to last centre
    if (top - span < -GAME_MENU_LIST_EDGE) top = -GAME_MENU_LIST_EDGE + span;
    if (top > GAME_MENU_LIST_EDGE) top = GAME_MENU_LIST_EDGE;
    return top;
}

int GameMenuBackLeaves(GameMenuLevel* level) {
    if (!level || !level->backPressed) return 0;
    GameMenuPop();
    return 1;
}

void GameMenuTitleSet(const char* text) { snprintf(GameMenuTitle, sizeof GameMenuTitle, "%s", text ? text : ""); }

void GameMenuStartup() {
    GameMenuInterfaceReset();
    GameMenuInit(GameMenuTable, GAME_MENU_TABLE_ROWS, 0, nullptr, 1);
    GameMenuSoundIds[MENU_SOUND_MOVE] = SfxFindByName("MenuMove");
    GameMenuSoundIds[MENU_SOUND_BACK] = SfxFindByName("MenuBack");
}

// --- The frame's menu step ---

// The stick's directions are the pad's bits, which the menus' words share.
static_assert(int32_t(MENU_BUTTON_UP) == ZE_PAD_UP && int32_t(MENU_BUTTON_RIGHT) == ZE_PAD_RIGHT &&
                  int32_t(MENU_BUTTON_DOWN) == ZE_PAD_DOWN && int32_t(MENU_BUTTON_LEFT) == ZE_PAD_LEFT,
              "the menus' directions are the pad's");

void GameMenuFrameStep() {
    SaveLayerStep(FrameTime);
    PauseMenuStep();
    int32_t held[2], pressed[2];
    for (int player = 0; player < 2; ++player) {
        held[player] = ZePadStickDirections(ZePadRecord(player));
        pressed[player] = held[player] & ~s_stickHeld[player];
        s_stickHeld[player] = held[player];
    }
    const int player = s_menuPlayer;
    GameMenuUpdate(ZePadRecord(player), 0, 0, held[player], pressed[player], FrameTime, ZE_PAD_CROSS, ZE_PAD_TRIANGLE,
                   ZE_PAD_SQUARE, ZE_PAD_CIRCLE);
}

void GameMenuPlayerSet(int player) { s_menuPlayer = player == 1 && GameMenuIndex >= 0 ? 1 : 0; }

int GameMenuPlayer() { return s_menuPlayer; }

// --- The level request ---

void RequestLevelChange(int level) {
    if (!LevelLeaveRequested) {
        LevelLoadAbort = 1;
        LevelLeaveRequested = 1;
    }
    LevelLeavePrepare();
    NextLevel = level;
    LevelLeaveFlag = 1;
}
