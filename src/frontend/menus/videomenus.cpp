// The video menus: the resolution list with its ten-second question, the combined list, the renderer
// switch lists, and the exit question.
#include <cstdio>
#include <cstring>

#include "engine/core/zeerror.h"
#include "engine/core/zetimer.h"
#include "engine/pc/pcapi.h"
#include "engine/render/d3dcore.h"
#include "engine/render/zeapieffects.h"
#include "engine/render/zetext.h"
#include "frontend/menus/menuprint.h"
#include "frontend/menus/menus.h"
#include "frontend/menus/videomenus.h"

VideoMenuState VideoMenu = {{0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0, 0, 0, {}, 0};
uint32_t (*VideoMenuClock)() = ZeTimerMs;

namespace {

// The sizes offered: width, height, and the texts of the size when it is current and when it is not.
struct VideoSize {
    int width, height;
    int currentText, otherText;
};
constexpr VideoSize kSizes[VIDEO_SIZES] = {
    {640, 480, 917, 913}, {800, 600, 918, 914}, {1024, 768, 919, 915}, {1280, 1024, 920, 916}, {1600, 1200, 1251, 1250},
};
// The combined list offers the first four.
constexpr int kCombinedSizes = 4;

// The renderer switches: the option that makes the row available, the option it switches and its label.
struct RendererSwitch {
    int availability, state;
    int text;             // -1: the literal label
    const char* literal;  // when text is -1
};
constexpr RendererSwitch kSwitches[] = {
    {8, 4, 1234, nullptr},  {12, 1, 1230, nullptr}, {7, 5, 1233, nullptr},
    {9, 3, 1232, nullptr},  {15, 16, 1231, nullptr}, {17, 18, -1, "HDR"},
};
constexpr int kSwitchCount = static_cast<int>(sizeof kSwitches / sizeof kSwitches[0]);
static_assert(kSwitchCount <= VIDEO_VISIBLE_MAX, "the visible table holds every switch");

constexpr int kSwitchesText = 1238;
constexpr int kBackText = 727;
constexpr int kKeepQuestionText = 1216;
constexpr int kKeepText = 1217;
constexpr int kKeepItem = 1;  // the question's second line, under the count-down
constexpr uint32_t kKeepMs = 10000;
// How long the size lists say that the display refused a size, and the colour they say it in (the
// questions' orange). The line is the program's own: the language texts have none for it.
constexpr uint32_t kRefusedMs = 4000;
constexpr int kRefusedColour[3] = {255, 191, 0};

int CurrentSizeIs(const VideoSize& size) { return ZeDisplayWidth() == size.width && ZeDisplayHeight() == size.height; }

const char* SizeText(const VideoSize& size) {
    return MenuText(size.width == ZeDisplayWidth() ? size.currentText : size.otherText);
}

const char* SwitchLabel(const RendererSwitch& row) { return row.text == -1 ? row.literal : MenuText(row.text); }

// The visible switches, as lines "label on" / "label off".
void SwitchLines(GameMenuLevel* level) {
    for (int i = 0; i < VideoMenu.visibleCount; ++i)
        MenuItemf(level, GameMenuAlpha, "%s %s", VideoMenuSwitchLabel(i),
                  MenuOnOff(ZeWin32GetRenderOption(VideoMenuSwitchOption(i))));
}

void SwitchFlip(int visibleRow) {
    const int option = VideoMenuSwitchOption(visibleRow);
    if (option != -1) ZeWin32SetRenderOption(option, !ZeWin32GetRenderOption(option));
}

void PreviousModeRecord() {
    VideoMenu.previous.width = ZeDisplayWidth();
    VideoMenu.previous.height = ZeDisplayHeight();
    VideoMenu.previous.refresh = ZeDisplayRefreshGet();
    if (!VideoMenu.previous.refresh) VideoMenu.previous.refresh = ZeDisplayModeFind(640, 480);
    VideoMenu.previous.windowed = ZeDisplayWindowed();
}

// A size that neither fits the desktop as a window (in a windowed game) nor is listed as a full-screen mode
// is refused: nothing changes and nothing is asked; the list says so.
void SizeRefuse(const VideoSize& size) {
    ZE_TRACE("VideoMenu - the display lists no %d x %d mode; the size is refused", size.width, size.height);
    VideoMenu.refusedWidth = size.width;
    VideoMenu.refusedHeight = size.height;
    VideoMenu.refusedAt = VideoMenuClock();
}

// A new size, then the question with its clock: a windowed game's window takes any size the desktop holds
// (the display's full-screen modes do not matter to a window); a larger size, or any size in a full-screen
// game, is set full screen when the display lists it. A size that is current, or that is refused, asks
// nothing. -> 1 when the question opened.
int SizeChoose(const VideoSize& size) {
    if (CurrentSizeIs(size)) return 0;
    const int window = ZeDisplayWindowed() && ZeDisplayWindowFits(size.width, size.height);
    if (!window && !ZeDisplayModeOffered(size.width, size.height)) {
        SizeRefuse(size);
        return 0;
    }
    VideoMenu.refusedAt = 0;
    VideoMenu.refusedWidth = VideoMenu.refusedHeight = 0;
    VideoMenu.chosen = {size.width, size.height, window ? 0 : ZeDisplayModeFind(size.width, size.height), window};
    ZeD3DSetResolution(VideoMenu.chosen.width, VideoMenu.chosen.height, VideoMenu.chosen.refresh, window);
    // The cursor starts on the answer that keeps the size: the question's own line reverts, and a player who
    // chose a size and selects again at once means to keep it.
    GameMenuPush(MENU_ID_KEEP_RESOLUTION, kKeepItem);
    VideoMenu.questionStart = VideoMenuClock();
    return 1;
}

// The mode before the choice comes back, windowed when it was (a window's size can always be set).
void PreviousModeRestore() {
    if (!VideoMenu.previous.windowed && !ZeDisplayCanChangeMode()) return;
    ZeD3DSetResolution(VideoMenu.previous.width, VideoMenu.previous.height, VideoMenu.previous.refresh,
                       VideoMenu.previous.windowed);
}

// The refused size's line, centred a line and a half above the list's first item.
void RefusedLineDraw(const GameMenuLevel* level) {
    char line[MENU_LINE_SIZE];
    VideoRefusedLine(line, sizeof line);
    if (!line[0] || GameMenuCounting) return;
    const float step = GAME_MENU_LINE_STEP * level->itemScale;
    const float y = level->y - 1.5f * step, scale = GAME_MENU_TEXT_SCALE;
    const ZeTextBox printed = ZeTextPrint(line, 0.0f, y, level->z, scale, scale, 0.0f, 0, kRefusedColour[0],
                                          kRefusedColour[1], kRefusedColour[2], GameMenuAlpha);
    GameMenuPanelIncludeText(printed, GameMenuAlpha);
}

// --- Resolution list (18) ---

// The cursor starts on the current size, the one the list marks; on the first when no size is current.
void ResolutionEnter(GameMenuLevel* level) {
    for (int item = 0; item < VIDEO_SIZES; ++item)
        if (CurrentSizeIs(kSizes[item])) level->item = static_cast<int16_t>(item);
}

void ResolutionDraw(GameMenuLevel* level) {
    VideoMenusPrepare();
    level->y = GameMenuListTop(level, -0.5f - level->halfHeight);
    RefusedLineDraw(level);
    for (const VideoSize& size : kSizes) MenuItem(level, SizeText(size), GameMenuAlpha);
    if (VideoMenu.visibleCount > 0) MenuItem(level, MenuText(kSwitchesText), GameMenuAlpha);
    MenuItem(level, MenuText(kBackText), GameMenuAlpha);
}

void ResolutionUpdate(GameMenuLevel* level) {
    if (GameMenuBackLeaves(level) || !level->selectPressed) return;
    PreviousModeRecord();
    const int item = level->itemNow;
    if (item == level->lastItem) {
        GameMenuPop();
    } else if (item < VIDEO_SIZES) {
        SizeChoose(kSizes[item]);
        MenuSound(level, "MenuSelect");
    } else {
        GameMenuPush(MENU_ID_SWITCHES_LOWER, -1);
        MenuSound(level, "MenuBack");
    }
}

// --- Keep resolution (19) ---

void KeepDraw(GameMenuLevel* level) {
    char line[MENU_LINE_SIZE];
    VideoQuestionLine(line, sizeof line);
    MenuItem(level, line, GameMenuAlpha);
    MenuItem(level, MenuText(kKeepText), GameMenuAlpha);
}

void KeepUpdate(GameMenuLevel* level) {
    if (VideoMenuClock() - VideoMenu.questionStart > kKeepMs) {
        // The question ends by itself: no sound.
        PreviousModeRestore();
        GameMenuPop();
        level->sound = -1;
        return;
    }
    // Back answers as the first item does: the previous mode comes back.
    if (level->backPressed) {
        PreviousModeRestore();
        GameMenuBackLeaves(level);
        return;
    }
    if (!level->selectPressed) return;
    if (level->itemNow == kKeepItem) {
        DisplayModeKeep(VideoMenu.chosen.width, VideoMenu.chosen.height, VideoMenu.chosen.refresh);
    } else {
        PreviousModeRestore();
    }
    GameMenuPop();
    MenuSound(level, "MenuSelect");
}

// --- Combined list (20) ---

void CombinedDraw(GameMenuLevel* level) {
    VideoMenusPrepare();
    RefusedLineDraw(level);
    MenuItem(level, SizeText(kSizes[VideoMenu.choice]), GameMenuAlpha);
    SwitchLines(level);
    MenuItem(level, MenuText(kBackText), GameMenuAlpha);
}

void CombinedUpdate(GameMenuLevel* level) {
    const int item = level->itemNow;
    if (item == 0) {
        if (level->leftPressed && VideoMenu.choice > 0) --VideoMenu.choice;
        if (level->rightPressed && VideoMenu.choice < kCombinedSizes - 1) ++VideoMenu.choice;
    }
    if (GameMenuBackLeaves(level) || !level->selectPressed) return;
    if (item == level->lastItem) {
        GameMenuPop();
        return;
    }
    if (item == 0) {
        // The previous mode's refresh stays what was last recorded.
        VideoMenu.previous.width = ZeDisplayWidth();
        VideoMenu.previous.height = ZeDisplayHeight();
        VideoMenu.previous.windowed = ZeDisplayWindowed();
        SizeChoose(kSizes[VideoMenu.choice]);
    } else {
        SwitchFlip(item - 1);
    }
    MenuSound(level, "MenuSelect");
}

// --- Switch lists (21, 22) ---

void SwitchList(GameMenuLevel* level, float y) {
    VideoMenusPrepare();
    level->y = GameMenuListTop(level, y);
    SwitchLines(level);
    MenuItem(level, MenuText(kBackText), GameMenuAlpha);
}

void SwitchesDraw(GameMenuLevel* level) { SwitchList(level, 0.0f); }
void SwitchesLowerDraw(GameMenuLevel* level) { SwitchList(level, -0.5f); }

void SwitchesUpdate(GameMenuLevel* level) {
    if (GameMenuBackLeaves(level) || !level->selectPressed) return;
    if (level->itemNow == level->lastItem) {
        GameMenuPop();
        return;
    }
    SwitchFlip(level->itemNow);
    MenuSound(level, "MenuSelect");
}

// --- Exit question (23) ---

void ExitDraw(GameMenuLevel* level) {
    level->y = GameMenuListTop(level, -0.5f - level->halfHeight);
    MenuItem(level, MenuText(728), GameMenuAlpha);
    MenuItem(level, MenuText(910), GameMenuAlpha);
}

void ExitUpdate(GameMenuLevel* level) {
    // Back answers as the first item (Cancel) does.
    if (GameMenuBackLeaves(level) || !level->selectPressed) return;
    if (level->itemNow == 0) {
        GameMenuPop();
    } else {
        MenuSound(level, "MenuSelect");
        ZeWindowCloseRequest();
    }
}

}  // namespace

void VideoQuestionLine(char* line, int size) {
    if (size < 1) return;
    snprintf(line, static_cast<size_t>(size), "%s 10", MenuText(kKeepQuestionText));
    const uint32_t seconds = (VideoMenuClock() - VideoMenu.questionStart) / 1000u;
    const size_t length = strlen(line);
    if (seconds < 10 && length >= 2) {
        line[length - 2] = static_cast<char>('9' - seconds);
        line[length - 1] = ' ';
    }
}

void VideoRefusedLine(char* line, int size) {
    if (size < 1) return;
    line[0] = 0;
    if (!VideoMenu.refusedWidth || VideoMenuClock() - VideoMenu.refusedAt >= kRefusedMs) return;
    snprintf(line, static_cast<size_t>(size), "This display cannot show %d x %d", VideoMenu.refusedWidth,
             VideoMenu.refusedHeight);
}

int VideoMenuSwitchOption(int visibleRow) {
    if (visibleRow < 0 || visibleRow >= VideoMenu.visibleCount) return -1;
    return kSwitches[VideoMenu.visible[visibleRow]].state;
}

const char* VideoMenuSwitchLabel(int visibleRow) {
    if (visibleRow < 0 || visibleRow >= VideoMenu.visibleCount) return "";
    return SwitchLabel(kSwitches[VideoMenu.visible[visibleRow]]);
}

void VideoMenusPrepare() {
    VideoMenu.visibleCount = 0;
    for (int row = 0; row < kSwitchCount; ++row)
        if (ZeWin32GetRenderOption(kSwitches[row].availability)) VideoMenu.visible[VideoMenu.visibleCount++] = row;
}

const GameMenuDef ResolutionMenuRow = {MENU_ID_RESOLUTION, ResolutionEnter, ResolutionDraw, ResolutionUpdate, nullptr,
                                       -1, -1, 0};
const GameMenuDef KeepResolutionMenuRow = {MENU_ID_KEEP_RESOLUTION, nullptr, KeepDraw, KeepUpdate, nullptr, -1, -1, 0};
const GameMenuDef VideoMenuRow = {MENU_ID_VIDEO, nullptr, CombinedDraw, CombinedUpdate, nullptr, -1, -1, 0};
const GameMenuDef SwitchesMenuRow = {MENU_ID_SWITCHES, nullptr, SwitchesDraw, SwitchesUpdate, nullptr, -1, -1, 0};
const GameMenuDef SwitchesLowerMenuRow = {MENU_ID_SWITCHES_LOWER, nullptr, SwitchesLowerDraw, SwitchesUpdate, nullptr,
                                          -1, -1, 0};
const GameMenuDef ExitMenuRow = {MENU_ID_EXIT, nullptr, ExitDraw, ExitUpdate, nullptr, -1, -1, 0};
