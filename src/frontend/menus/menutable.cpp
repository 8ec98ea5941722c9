// The game's menu rows, indexed by menu id (GameMenuInit installs them behind the save and load menus).
#include "frontend/hub/hubpages.h"
#include "frontend/menus/menus.h"

namespace {
constexpr GameMenuDef kNoRow = {-1, nullptr, nullptr, nullptr, nullptr, -1, -1, 0};
}  // namespace

const GameMenuDef GameMenuTable[GAME_MENU_TABLE_ROWS] = {
    kNoRow,  // not part of this game
    TitleMenuRow,
    // pending: the pause, confirmation and development menus (the menus issue)
    {MENU_ID_PAUSE, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},
    {MENU_ID_RESTART, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},
    OptionsMenuRow,
    ExtrasMenuRow,
    {MENU_ID_QUIT, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},
    {MENU_ID_DEVELOPMENT, nullptr, nullptr, nullptr, nullptr, 0, 0, 1},
    {MENU_ID_SPECIAL_LEVELS, nullptr, nullptr, nullptr, nullptr, -1, -1, 1},
    {MENU_ID_CHAPTERS, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},
    {MENU_ID_DOORS, nullptr, nullptr, nullptr, nullptr, 0, 0, 1},
    {MENU_ID_DIFFICULTY, nullptr, nullptr, nullptr, nullptr, -1, -1, 0},
    // The hub's pages, the credits and the status page.
    {MENU_ID_SAVE_OFFER, nullptr, HubSaveOfferDraw, HubSaveOfferUpdate, nullptr, -1, -1, 0},
    {MENU_ID_HUB_WAITING, nullptr, HubWaitingDraw, HubWaitingUpdate, nullptr, -1, -1, 0},
    {MENU_ID_CHAPTER_ENTRY, HubChapterEnter, HubChapterDraw, HubChapterUpdate, nullptr, -1, -1, 0},
    {MENU_ID_CHARACTER_CHOICE, nullptr, HubChoiceDraw, HubChoiceUpdate, nullptr, -1, -1, 0},
    {MENU_ID_CREDITS, HubCreditsEnter, HubCreditsDraw, HubCreditsUpdate, nullptr, -1, -1, 0},
    {MENU_ID_STATUS, nullptr, HubStatusDraw, HubStatusUpdate, nullptr, -1, -1, 0},
    ResolutionMenuRow,
    KeepResolutionMenuRow,
    VideoMenuRow,
    SwitchesMenuRow,
    SwitchesLowerMenuRow,
    ExitMenuRow,
};
